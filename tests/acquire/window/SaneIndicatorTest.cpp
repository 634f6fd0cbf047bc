// The source's own progress window with SANE's test device, slowed down so
// that a scan takes seconds: it shows while the picture arrives when the
// program asks for indicators, and its Cancel ends the picture after the
// strip that is arriving. A fixture of its own, since SANE reads its
// configuration once per run.
#include "AcquireFixture.h"

#include "acquire/view/ImageIO.h"
#include "acquire/view/ImageView.h"
#include "acquire/window/ScanForm.h"
#include "platform/twain/SourceManager.h"
#include "platform/twain/window/SourceForm.h"
#include "platform/twain/window/SourceIndicatorForm.h"
#include "tests/support/Fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace {

class SaneIndicatorTest : public AcquireFixture {
protected:
    void SetUp() override
    {
        // Each buffer of the picture comes 0.15 s after the last.
        qputenv("SANE_CONFIG_DIR", FixtureFile(QStringLiteral("sane-slow")).toLocal8Bit());
        InstallSourceDialog();
        InstallSourceIndicator();
        AcquireFixture::SetUp();
        ShowFolder(Shown);
    }
    void TearDown() override
    {
        twain::SourceManager::Instance().SetSourceDialog(nullptr);
        twain::SourceManager::Instance().SetSourceIndicator(nullptr);
        qunsetenv("SANE_CONFIG_DIR");
        AcquireFixture::TearDown();
    }
};

std::vector<TSourceIndicatorForm*> Indicators()
{
    std::vector<TSourceIndicatorForm*> found;
    for (QWidget* window : QApplication::allWidgets()) {
        if (auto* indicator = qobject_cast<TSourceIndicatorForm*>(window))
            found.push_back(indicator);
    }
    return found;
}

TEST_F(SaneIndicatorTest, CancelInTheSourcesIndicatorEndsTheScanAfterItsStripAndKeepsTheViewAsItWas)
{
    QString caption, sizeBefore = QStringLiteral("as before"), sizeAfter;
    int atCancel = -1, last = -1, shown = 0;
    bool closed = false, blank = false;
    dialogs->OnFormOf<TScanForm>([&](TScanForm& f) {
        f.Label5->setText(sizeBefore);
        QPointer<TSourceIndicatorForm> indicator;
        QTimer watch;
        watch.setInterval(20);
        // Once a strip or two have come, the user presses the indicator's Cancel.
        QObject::connect(&watch, &QTimer::timeout, &f, [&] {
            if (atCancel >= 0)
                return;
            if (!indicator) {
                const auto found = Indicators();
                if (found.empty())
                    return;
                indicator = found.front();
                ++shown;
                caption = indicator->windowTitle();
                QObject::connect(indicator->ProgressBar, &QProgressBar::valueChanged, &f, [&](int v) { last = v; });
            }
            if (indicator->isVisible() && indicator->ProgressBar->value() > 0) {
                atCancel = last = indicator->ProgressBar->value();
                indicator->CancelButton->click();
            }
        });
        watch.start();
        f.BitBtn3->click();
        closed = indicator.isNull();
        blank = f.ImageView1->ViewPicture().PixelColor(0, 0) == RGB(128, 128, 128);  // the view's grey
        sizeAfter = f.Label5->text();
        f.BitBtn1->click();
    });
    dialogs->OnFormOf<TSourceForm>([](TSourceForm& f) {
        f.ModeBox->setCurrentIndex(2);
        f.ResolutionBox->setCurrentIndex(f.ResolutionBox->findData(75));
        f.ScanButton->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton50Click")));
    EXPECT_EQ(dialogs->Unused(), 0u);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Office-scanner-first-floor-left"))) << caption.toStdString();
    // Stopped after the strip that was arriving: no strip came after it.
    ASSERT_GT(atCancel, 0);
    EXPECT_LT(atCancel, 100);
    EXPECT_EQ(last, atCancel);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(blank);
    EXPECT_EQ(sizeAfter, sizeBefore);
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('|').toStdString();
    EXPECT_TRUE(FilesIn(Shown).isEmpty());
}

TEST_F(SaneIndicatorTest, NoIndicatorShowsWhenTheProgramAsksForNone)
{
    for (const bool asked : {false, true}) {
        TImageView view;
        TImageIO& io = view.ViewIO();
        // The source's own settings are read first, then the program's set.
        io.TWainParams().FillCapabilities();
        io.TWainParams().ShowSourceUI = false;
        io.TWainParams().ProgressIndicators = asked;
        size_t seen = 0;
        int strips = 0;
        // The first strip: the indicator is there or not; then the program stops the scan.
        io.OnProgress = [&](QObject*, int) {
            if (strips++ == 0)
                seen = Indicators().size();
            io.WaitIOThreads(true);
        };
        EXPECT_FALSE(io.Acquire(0));
        EXPECT_EQ(seen, asked ? 1u : 0u) << asked;
        EXPECT_TRUE(Indicators().empty()) << asked;
    }
}

}  // namespace
