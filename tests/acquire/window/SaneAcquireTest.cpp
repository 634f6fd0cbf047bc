// "Acquire..." with SANE's test device: the saved picture equals what
// scanimage gives for the same device. A fixture of its own, since SANE reads
// its configuration once per run.
#include "AcquireFixture.h"

#include "acquire/view/ImageView.h"
#include "acquire/window/ScanForm.h"
#include "tests/support/Tools.h"

#include <QComboBox>
#include <QImage>
#include <QStandardPaths>

namespace {

class SaneAcquireTest : public AcquireFixture {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("scanimage").isEmpty())
            GTEST_SKIP() << "scanimage is not installed";
        qputenv("SANE_CONFIG_DIR", PIXVALE_FIXTURES "/sane");
        AcquireFixture::SetUp();
    }
    void TearDown() override
    {
        qunsetenv("SANE_CONFIG_DIR");
        AcquireFixture::TearDown();
    }
};

TEST_F(SaneAcquireTest, TheSavedScanEqualsScanimagesFrame)
{
    ShowFolder(Shown);
    QStringList sources;
    int dpi = 0;
    dialogs->OnFormOf<TScanForm>([&](TScanForm& f) {
        for (int i = 0; i < f.ComboBox2->count(); ++i)
            sources << f.ComboBox2->itemText(i);
        f.BitBtn3->click();
        dpi = f.ImageView1->DpiX();
        f.ComboBox1->setCurrentIndex(3);
        f.BitBtn2->click();
    });
    ChooseFolder(Shown);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton50Click")));
    EXPECT_EQ(sources, QStringList{"Noname frontend-tester (test:0)"});

    // The scan comes in colour at the resolution the view shows.
    const QByteArray pnm
        = RunTool(QStringLiteral("scanimage"),
                  {"-d", "test:0", "--format=pnm", "--mode", "Color", "--resolution", QString::number(dpi)});
    const QImage expected = QImage::fromData(pnm).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull());
    const RgbImage written = PillowDecode({Native(Shown + QStringLiteral("\\Image.png"))}).at(0);
    ASSERT_EQ(written.width, expected.width());
    ASSERT_EQ(written.height, expected.height());
    int differences = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            differences += written.At(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differences, 0);
}

}  // namespace
