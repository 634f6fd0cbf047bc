// "Acquire..." as a user meets it with scripted scanners and with none: the
// source list, the picture acquired and saved, the
// size shown while it arrives, and the names it is saved under.
#include "AcquireFixture.h"

#include "acquire/view/ImageView.h"
#include "acquire/window/ScanForm.h"
#include "tests/support/Tools.h"
#include "tests/support/twain/ScriptedSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <optional>

using namespace twain;

namespace {

// A scan whose first pixel is (first, first + 10, first + 20) and every other
// byte first.
test::Script Flatbed(const std::string& name, uint8_t first)
{
    std::array<unsigned char, 18> bytes;
    bytes.fill(first);
    bytes[1] = uint8_t(first + 10);
    bytes[2] = uint8_t(first + 20);
    return test::ThreeStrips(name, bytes);
}

class ScanTest : public AcquireFixture {
protected:
    void UseSources(std::vector<test::Script> scripts) { sources_.emplace(std::move(scripts)); }
    // Runs "Acquire..." with the dialog scripted; Save To into folder unless it is empty.
    void Scan(const QString& folder, const std::function<void(TScanForm&)>& script)
    {
        dialogs->OnFormOf<TScanForm>([&](TScanForm& f) {
            script(f);
            (folder.isEmpty() ? f.BitBtn1 : f.BitBtn2)->click();
        });
        if (!folder.isEmpty())
            ChooseFolder(folder);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton50Click")));
    }
    static QStringList Items(const QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

private:
    std::optional<test::ScopedSources> sources_;
};

TEST_F(ScanTest, WithoutAScannerTheMessageComesOnceAndOnlyCancelIsLeft)
{
    UseSources({});
    SourceManager::Instance().SetInstalled(false);
    ShowFolder(Shown);
    form->setWindowTitle(QStringLiteral("Scanning"));
    bool acquireOn = true, saveOn = true;
    Scan(QString(), [&](TScanForm& f) {
        f.FormActivate();  // again, as when the message box closes
        acquireOn = f.BitBtn3->isEnabled();
        saveOn = f.BitBtn2->isEnabled();
    });
    EXPECT_EQ(MessageTexts(), QStringList{"   TWAIN interface not detected!   "});
    EXPECT_FALSE(acquireOn);
    EXPECT_FALSE(saveOn);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pixvale"));
    EXPECT_TRUE(FilesIn(Shown).isEmpty());

    Scan(QString(), [](TScanForm&) {});  // a new opening tells it again
    EXPECT_EQ(MessageTexts().size(), 2);
}

TEST_F(ScanTest, AScanIsSavedWithItsPixels)
{
    UseSources({Flatbed("Flatbed", 10)});
    ShowFolder(Shown);
    QString sizeText, name;
    Scan(Shown, [&](TScanForm& f) {
        name = f.Edit1->text();
        f.BitBtn3->click();
        sizeText = f.Label5->text();
        f.ComboBox1->setCurrentIndex(3);
    });
    EXPECT_EQ(name, QStringLiteral("Image"));
    EXPECT_EQ(sizeText, QStringLiteral("Image Size: W= 2, H= 3"));
    const RgbImage written = PillowDecode({Native(Shown + QStringLiteral("\\Image.png"))}).at(0);
    ASSERT_EQ(written.width, 2);
    ASSERT_EQ(written.height, 3);
    EXPECT_EQ(written.At(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(written.At(1, 2), qRgb(10, 10, 10));
    EXPECT_EQ(SelectedNames(), QStringList{"Image.png"});
    EXPECT_TRUE(form->Panel19->isHidden());
}

TEST_F(ScanTest, TheSizeIsShownOnlyWithRealTimeDisplay)
{
    UseSources({Flatbed("Flatbed", 10)});
    ShowFolder(Shown);
    for (const bool realTime : {false, true}) {
        QString sizeText = QStringLiteral("unset");
        Scan(QString(), [&](TScanForm& f) {
            f.Label5->clear();
            f.CheckBox3->setChecked(realTime);
            f.BitBtn3->click();
            sizeText = f.Label5->text();
        });
        EXPECT_EQ(sizeText, realTime ? QStringLiteral("Image Size: W= 2, H= 3") : QString()) << realTime;
    }
}

TEST_F(ScanTest, NamesCountUpPastTheFilesThereAndSourceNamesAreCut)
{
    WriteBytes(Shown + QStringLiteral("\\Image.jpg"), "x");
    WriteBytes(Shown + QStringLiteral("\\Image1.jpg"), "x");
    UseSources({Flatbed(std::string(40, 'S'), 10)});
    MakeFolder(Other);
    ShowFolder(Other);
    QStringList names;
    Scan(Shown, [&](TScanForm& f) {
        names = Items(f.ComboBox2);
        f.BitBtn3->click();
        f.ComboBox1->setCurrentIndex(1);
    });
    EXPECT_EQ(names, QStringList{QString(33, QLatin1Char('S'))});
    EXPECT_EQ(FilesIn(Shown), (QStringList{"Image.jpg", "Image1.jpg", "Image2.jpg"}));
    EXPECT_EQ(RunTool(QStringLiteral("identify"),
                      {QStringLiteral("-format"), QStringLiteral("%m %w %h"),
                       Native(Shown + QStringLiteral("\\Image2.jpg"))}),
              QByteArray("JPEG 2 3"));
}

TEST_F(ScanTest, TheChosenSourceStaysWhenTheDialogIsActivatedAgain)
{
    UseSources({Flatbed("First", 10), Flatbed("Second", 100)});
    ShowFolder(Shown);
    QStringList names;
    int shownIndex = -1;
    TColor firstPixel = 0;
    Scan(QString(), [&](TScanForm& f) {
        names = Items(f.ComboBox2);
        f.ComboBox2->setCurrentIndex(1);
        f.ComboBox2Change();
        f.FormActivate();  // as when a message box over the dialog closes
        shownIndex = f.ComboBox2->currentIndex();
        f.BitBtn3->click();
        firstPixel = f.ImageView1->ViewPicture().PixelColor(0, 0);
    });
    EXPECT_EQ(names, (QStringList{"First", "Second"}));
    EXPECT_EQ(shownIndex, 1);
    EXPECT_EQ(firstPixel, RGB(100, 110, 120));
}

TEST_F(ScanTest, SaveToBeforeAnyScanWritesTheViewsBackground)
{
    UseSources({Flatbed("Flatbed", 10)});
    ShowFolder(Shown);
    Scan(Shown, [](TScanForm&) {});
    const RgbImage written = PillowDecode({Native(Shown + QStringLiteral("\\Image.bmp"))}).at(0);
    ASSERT_GE(written.width, 1);
    ASSERT_GE(written.height, 1);
    EXPECT_EQ(written.At(0, 0), qRgb(0x80, 0x80, 0x80));
}

}  // namespace
