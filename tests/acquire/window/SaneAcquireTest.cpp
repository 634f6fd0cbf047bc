// "Acquire..." with SANE's test device and its own dialog: the picture saved
// equals what scanimage gives for the same device and the options chosen in
// that dialog. A fixture of its own, since SANE reads its configuration once
// per run.
#include "AcquireFixture.h"

#include "acquire/view/ImageView.h"
#include "acquire/window/ScanForm.h"
#include "platform/twain/SourceManager.h"
#include "platform/twain/window/SourceForm.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ModuleAbsence.h"
#include "tests/support/Tools.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStandardPaths>

namespace {

// The environment and the source dialog are put in place before the base fixture starts the
// program. TearDown undoes both, as they live in the process and not in the fixture.
class SaneAcquireTest : public AcquireFixture {
protected:
    void SetUp() override
    {
        // GoogleTest still calls TearDown after a skip, at a point where the dialogs were not
        // made.
        if (QStandardPaths::findExecutable("scanimage").isEmpty())
            GTEST_SKIP() << "scanimage is not installed";
        // Must come before the first use of SANE, which would otherwise settle on the machine's
        // own configuration for the rest of the run.
        qputenv("SANE_CONFIG_DIR", FixtureFile(QStringLiteral("sane")).toLocal8Bit());
        InstallSourceDialog();
        AcquireFixture::SetUp();
    }
    void TearDown() override
    {
        // The manager is shared by the whole process, so the dialog would otherwise stay installed
        // for later tests.
        twain::SourceManager::Instance().SetSourceDialog(nullptr);
        qunsetenv("SANE_CONFIG_DIR");
        AcquireFixture::TearDown();
    }
};

// The device's first scan in the run: the program has asked the source for
// its depth before any was chosen, and the dialog still offers a real depth;
// colour chosen alone scans the device's colours. Kept first, so that no
// earlier scan of the same device has chosen a depth.
TEST_F(SaneAcquireTest, AFirstScanOffersARealDepthAndColourAloneScansColours)
{
    ShowFolder(Shown);
    int depthOffered = -1;
    // The two dialogs nest: the click on BitBtn3 brings up the source's dialog and returns when
    // the scan is over, and only then are name and format set. Both handlers are therefore lined
    // up before the command.
    dialogs->OnFormOf<TScanForm>([&](TScanForm& f) {
        f.BitBtn3->click();
        f.Edit1->setText(QStringLiteral("first"));
        f.ComboBox1->setCurrentIndex(3);
        f.BitBtn2->click();
    });
    dialogs->OnFormOf<TSourceForm>([&](TSourceForm& f) {
        // Read before the mode is touched, so it is the depth the dialog came up with. The depth
        // is then left alone on purpose.
        depthOffered = f.DepthBox->currentData().toInt();
        f.ModeBox->setCurrentIndex(2);
        // The list is searched by value, so its order does not matter.
        f.ResolutionBox->setCurrentIndex(f.ResolutionBox->findData(75));
        f.ScanButton->click();
    });
    ChooseFolder(Shown);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton50Click")));
    // Nothing left over means that both dialogs and the folder question really came up.
    EXPECT_EQ(dialogs->Unused(), 0u);
    EXPECT_EQ(depthOffered, 8);

    TempFolder frames;
    // The same device is scanned a second time from the command line, with the dialog's choices
    // spelled out as options.
    frames.write(QStringLiteral("first.pnm"),
                 RunTool(QStringLiteral("scanimage"),
                         {"-d", "test:0", "--format=pnm", "--mode", "Color", "--depth", "8", "--resolution", "75"}));
    const std::vector<RgbImage> decoded
        = PillowDecode({Native(Shown + QStringLiteral("\\first.png")), frames.native(QStringLiteral("first.pnm"))});
    // Without this, two empty pictures would count as equal.
    ASSERT_GT(decoded.at(1).width, 0);
    EXPECT_EQ(decoded.at(0).width, decoded.at(1).width);
    EXPECT_EQ(decoded.at(0).height, decoded.at(1).height);
    EXPECT_TRUE(decoded.at(0).pixels == decoded.at(1).pixels);
}

TEST_F(SaneAcquireTest, TheSavedScanEqualsScanimagesFrameWithTheOptionsChosenInTheSourcesDialog)
{
    struct Case {
        const char* name;
        int mode, depth, resolution;
        QStringList options;
    };
    // The numbers are what the dialog is given, the options what scanimage is given for the same
    // frame. Lineart is mode 0 in the dialog but grey at one bit for scanimage.
    const Case cases[] = {
        {"colour", 2, 8, 75, {"--mode", "Color", "--depth", "8", "--resolution", "75"}},
        {"grey", 1, 8, 50, {"--mode", "Gray", "--depth", "8", "--resolution", "50"}},
        {"lineart", 0, 1, 100, {"--mode", "Gray", "--depth", "1", "--resolution", "100"}},
    };
    ShowFolder(Shown);
    TempFolder frames;
    for (const Case& c : cases) {
        QStringList sources;
        QString sourceCaption;
        int dpi = 0;
        dialogs->OnFormOf<TScanForm>([&](TScanForm& f) {
            // Collected before the scan, as the list stands when the dialog opens.
            for (int i = 0; i < f.ComboBox2->count(); ++i)
                sources << f.ComboBox2->itemText(i);
            f.BitBtn3->click();
            // Read after the scan, when the view has taken over the resolution of the new picture,
            // for example 75 in the first case.
            dpi = f.ImageView1->DpiX();
            f.Edit1->setText(QString::fromLatin1(c.name));
            f.ComboBox1->setCurrentIndex(3);
            f.BitBtn2->click();
        });
        dialogs->OnFormOf<TSourceForm>([&](TSourceForm& f) {
            sourceCaption = f.windowTitle();
            // The mode goes first because changing it can change the depth, as the switch to
            // colour does with one bit.
            f.ModeBox->setCurrentIndex(c.mode);
            f.DepthBox->setCurrentIndex(f.DepthBox->findData(c.depth));
            f.ResolutionBox->setCurrentIndex(f.ResolutionBox->findData(c.resolution));
            f.ScanButton->click();
        });
        ChooseFolder(Shown);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton50Click"))) << c.name;
        EXPECT_EQ(dialogs->Unused(), 0u) << c.name;
        EXPECT_EQ(sources, QStringList{"Noname frontend-tester (test:0)"}) << c.name;
        EXPECT_EQ(sourceCaption, QStringLiteral("Noname frontend-tester (test:0)")) << c.name;
        EXPECT_EQ(dpi, c.resolution) << c.name;

        const QString frame = frames.native(QString::fromLatin1(c.name) + QStringLiteral(".pnm"));
        frames.write(QString::fromLatin1(c.name) + QStringLiteral(".pnm"),
                     RunTool(QStringLiteral("scanimage"), QStringList{"-d", "test:0", "--format=pnm"} + c.options));
        // Both files go through the same decoder, so the PNG and the PNM are compared as plain
        // pixels.
        const std::vector<RgbImage> decoded = PillowDecode(
            {Native(Shown + QStringLiteral("\\") + QString::fromLatin1(c.name) + QStringLiteral(".png")), frame});
        const RgbImage &written = decoded.at(0), &expected = decoded.at(1);
        ASSERT_GT(expected.width, 0) << c.name;
        ASSERT_EQ(written.width, expected.width) << c.name;
        ASSERT_EQ(written.height, expected.height) << c.name;
        int differences = 0;
        // at() throws if the saved picture holds fewer pixels than its size promises.
        for (size_t i = 0; i < expected.pixels.size(); ++i)
            differences += written.pixels.at(i) != expected.pixels[i];
        EXPECT_EQ(differences, 0) << c.name;
    }
    // The cases share one folder, so this also shows that no stray file came with them.
    EXPECT_EQ(FilesIn(Shown), (QStringList{"colour.png", "grey.png", "lineart.png"}));
}

TEST_F(SaneAcquireTest, CancelInTheSourcesDialogLeavesTheViewBlankWithoutAMessage)
{
    ShowFolder(Shown);
    bool blank = false;
    dialogs->OnFormOf<TScanForm>([&](TScanForm& f) {
        f.BitBtn3->click();
        // BitBtn3 has returned by now, so this is the view after the cancelled scan. Cancelling
        // counts as a choice and not as an error, hence no message either.
        blank = f.ImageView1->ViewPicture().PixelColor(0, 0) == RGB(128, 128, 128);  // the view's grey
        f.BitBtn1->click();
    });
    dialogs->OnFormOf<TSourceForm>([](TSourceForm& f) { f.CancelButton->click(); });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton50Click")));
    EXPECT_EQ(dialogs->Unused(), 0u);
    EXPECT_TRUE(blank);
    EXPECT_TRUE(FilesIn(Shown).isEmpty());
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// What the user chose in the source's dialog is offered again at the next
// scan, also from a new opening of "Acquire..."; colour takes no 1-bit depth.
TEST_F(SaneAcquireTest, TheSourcesChoicesStayForTheNextScanAndColourRefusesOneBit)
{
    ShowFolder(Shown);
    // Declared after ShowFolder, since from here on the type hides the fixture's folder of the
    // same name.
    struct Shown {
        int mode = -1, depth = -1, resolution = -1;
    } offered[2];
    bool oneBitWithColour = true;
    int depthAfterColour = -1;
    // The first round leaves grey, 16 bits and 50 dpi behind, and the second must be offered them.
    // What the first was offered is not checked, as earlier tests in the run may have left their
    // own choices.
    for (Shown& seen : offered) {
        dialogs->OnFormOf<TScanForm>([](TScanForm& f) {
            f.BitBtn3->click();
            f.BitBtn1->click();
        });
        dialogs->OnFormOf<TSourceForm>([&](TSourceForm& f) {
            seen = {f.ModeBox->currentIndex(), f.DepthBox->currentData().toInt(),
                    f.ResolutionBox->currentData().toInt()};
            f.ModeBox->setCurrentIndex(1);
            // One bit is chosen under grey, where it is allowed, so that the switch to colour has
            // something to push out: the depth moves from 1 to 8.
            f.DepthBox->setCurrentIndex(f.DepthBox->findData(1));
            f.ModeBox->setCurrentIndex(2);  // colour: the 1-bit depth goes
            depthAfterColour = f.DepthBox->currentData().toInt();
            const auto* items = qobject_cast<QStandardItemModel*>(f.DepthBox->model());
            // The entry stays in the list but is disabled, so findData still finds it.
            oneBitWithColour = items->item(f.DepthBox->findData(1))->isEnabled();
            f.ModeBox->setCurrentIndex(1);
            // 16 differs from the 8 that a fresh device offers, so a remembered value cannot be
            // mistaken for the default.
            f.DepthBox->setCurrentIndex(f.DepthBox->findData(16));
            f.ResolutionBox->setCurrentIndex(f.ResolutionBox->findData(50));
            f.ScanButton->click();
        });
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton50Click")));
    }
    EXPECT_EQ(dialogs->Unused(), 0u);
    EXPECT_EQ(offered[1].mode, 1);
    EXPECT_EQ(offered[1].depth, 16);
    EXPECT_EQ(offered[1].resolution, 50);
    EXPECT_FALSE(oneBitWithColour);
    EXPECT_EQ(depthAfterColour, 8);
}

// Without SANE's module "Acquire..." says what it says when no scanner is
// found, and nothing can be scanned or saved.
class SaneAcquireWithoutModule : public SaneAcquireTest {
protected:
    // As a member it takes effect before SetUp and lasts until after TearDown, so the program also
    // starts without the modules.
    WithoutModules noModules;
};

TEST_F(SaneAcquireWithoutModule, TheScanDialogSaysNoScannerIsThereAndListsNone)
{
    ShowFolder(Shown);
    // The starting values are the opposite of what is expected, so the checks fail if the dialog
    // was not shown.
    int listed = -1;
    bool acquireOn = true, saveOn = true;
    dialogs->OnFormOf<TScanForm>([&](TScanForm& f) {
        listed = f.ComboBox2->count();
        acquireOn = f.BitBtn3->isEnabled();
        saveOn = f.BitBtn2->isEnabled();
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton50Click")));
    EXPECT_EQ(dialogs->Unused(), 0u);
    EXPECT_EQ(MessageTexts(), QStringList{"   TWAIN interface not detected!   "});
    EXPECT_EQ(listed, 0);
    EXPECT_FALSE(acquireOn);
    EXPECT_FALSE(saveOn);
    EXPECT_TRUE(FilesIn(Shown).isEmpty());
}

}  // namespace
