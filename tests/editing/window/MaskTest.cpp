// Mask Effects as a user meets it: the default circle saved under free names,
// a shape and bars changed in the dialog, a picture used as a mask with its
// threshold, and a start-up load that fails.
#include "EditingFixture.h"

#include "editing/masks/MaskForm.h"
#include "main/dialogs/OpenUserForm.h"
#include "main/foldertree/ShellTree.h"
#include "platform/forms/Controls.h"
#include "tests/support/WindowControls.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTabWidget>

namespace {

// Drives the Mask Effects command through its TMaskForm and compares pixels of the saved result.
// The dialog loads its pictures from Timer1, so a script calls the timer's handler itself before
// it does anything else. MaskAndSave wraps the usual run of load, script, folder answer and save;
// the tests that cancel, fail to load or are refused queue their own script instead. An answer for
// a dialog opened from the mask dialog must be queued before the click that opens it, because the
// click returns after that dialog has closed.
class MaskTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        Make<TMaskForm>();
        MakeFolder(Folder);
    }
    QString Path(const QString& name) const { return Folder + QStringLiteral("\\") + name; }
    // Runs the command: the timer's load, the script, Save To into the shown folder.
    void MaskAndSave(const std::function<void(TMaskForm&)>& script)
    {
        // The folder answer is queued inside the handler so that it stands behind the colour or
        // open answers the script has queued, in the order in which the dialogs appear.
        dialogs->OnFormOf<TMaskForm>([this, script](TMaskForm& f) {
            f.Timer1.OnTimer.get()();
            script(f);
            ChooseFolder(Folder);  // after the dialogs the script opens
            f.BitBtn8->click();
        });
        // A failed ASSERT leaves this helper and not the test, which then goes on to read a result
        // that may not exist.
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton21Click")));
    }
    // One channel is enough where picture and background are both grey, as 100 and 255 are.
    int Red(const QImage& image, int x, int y) { return PixelOf(image, x, y).red(); }
};

TEST_F(MaskTest, DefaultCircleOverWhiteIntoFreeNames)
{
    WritePicture(Path(QStringLiteral("fg.bmp")), 60, 80, QColor(100, 100, 100));
    ShowFolder(Folder);
    // In the second pass Edit1 still offers Image_M, but that file now exists, so the save has to
    // take Image_M1.
    for (const QString& expected : {QStringLiteral("Image_M.bmp"), QStringLiteral("Image_M1.bmp")}) {
        Select({"fg.bmp"});
        MaskAndSave([](TMaskForm& f) {
            EXPECT_EQ(f.Edit1->text(), QStringLiteral("Image_M"));
            EXPECT_EQ(f.Label2->text(), QStringLiteral("50"));
            EXPECT_TRUE(f.PageControl1->isEnabled());
        });
        const QImage result = ReadImage(Path(expected));
        ASSERT_EQ(result.size(), QSize(60, 80)) << expected.toStdString();
        // Along row 40 the picture is whole up to 41 and then fades into white. Of the 155 between
        // 100 and 255, the value 124 has gone 24, about 15 percent, and 180 has gone 80, about 52
        // percent; at 47 nothing of the picture is left.
        EXPECT_EQ(Red(result, 30, 40), 100);
        EXPECT_EQ(Red(result, 41, 40), 100);
        EXPECT_EQ(Red(result, 42, 40), 124);
        EXPECT_EQ(Red(result, 44, 40), 180);
        EXPECT_EQ(Red(result, 47, 40), 255);
        EXPECT_EQ(Red(result, 0, 0), 255);
        EXPECT_EQ(SelectedNames(), QStringList{expected});
    }
    EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(MaskTest, ShapeBarsAndColourRebuildTheResult)
{
    WritePicture(Path(QStringLiteral("fg.bmp")), 100, 10, QColor(100, 100, 100));
    ShowFolder(Folder);
    Select({"fg.bmp"});
    MaskAndSave([this](TMaskForm& f) {
        f.MaskRadioItems->button(4)->click();  // "Vertical"
        f.MaskSizeBar->setValue(5);
        f.MaskWidthBar->setValue(1);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("1"));
        // setValue moves a bar without any mouse release, so the release handler is called by
        // hand.
        f.MaskSizeBarMouseUp();
        dialogs->OnFormOf<TColorDialog>([](TColorDialog& colours) {
            colours.SetShownColor(clRed);
            colours.ModalResult = mrOk;
        });
        f.ColorBtn->click();
    });
    // A band of 5 columns from 47 without ramps, its first column background.
    const QImage result = ReadImage(Path(QStringLiteral("Image_M.bmp")));
    // The band starts at (100 - 5) / 2 = 47 and ends before 52. As 47 is already background, the
    // picture shows in 48 to 51, and the points 47, 48, 51 and 52 fix both edges.
    for (int x : {0, 46, 47, 52, 99})
        EXPECT_EQ(PixelOf(result, x, 5), QColor(Qt::red)) << x;
    for (int x : {48, 51})
        EXPECT_EQ(PixelOf(result, x, 5), QColor(100, 100, 100)) << x;
}

TEST_F(MaskTest, APictureAsMaskShowsWhereItIsNotDark)
{
    WritePicture(Path(QStringLiteral("fg.bmp")), 4, 2, QColor(100, 100, 100));
    // The mask has the picture's own size, so a mask pixel and its result pixel share coordinates.
    // (0, 0) and (1, 0) differ by a single step of red, which puts them on the two sides of the
    // threshold.
    QImage mask(4, 2, QImage::Format_RGB32);
    mask.fill(QColor(24, 24, 24));
    mask.setPixel(1, 0, qRgb(25, 24, 24));
    mask.setPixel(2, 1, qRgb(250, 250, 250));
    MakeFolder(QStringLiteral("C:\\masks"));
    ASSERT_TRUE(mask.save(Native(QStringLiteral("C:\\masks\\m.bmp")), "BMP"));
    ShowFolder(Folder);
    Select({"fg.bmp"});
    MaskAndSave([this](TMaskForm& f) {
        f.PageControl1->setCurrentIndex(1);
        // Nothing loaded: the white fill is the mask, and white shows everywhere.
        EXPECT_EQ(PixelOf(f.Image3->Picture.Bitmap().ToQImage(), 0, 0), QColor(Qt::white));
        dialogs->OnFormOf<TOpenUserForm>([](TOpenUserForm& open) {
            // The chosen file travels in OpenUserFileName, outside the form, and mrOk tells the
            // caller to take it. The script sets both, so nothing has to be clicked in the
            // dialog's list.
            OpenUserFileName = QStringLiteral("C:\\masks\\m.bmp");
            open.ModalResult = mrOk;
        });
        f.BitBtn1->click();
    });
    const QImage result = ReadImage(Path(QStringLiteral("Image_M.bmp")));
    EXPECT_EQ(PixelOf(result, 0, 0), QColor(100, 100, 100));  // 255 - 30 is not below 225
    EXPECT_EQ(PixelOf(result, 1, 0), QColor(25, 24, 24));     // 255 - 31 is
    EXPECT_EQ(PixelOf(result, 2, 1), QColor(250, 250, 250));
}

TEST_F(MaskTest, PicturesAreLookedForInTheAlbumSelectedInTheArchive)
{
    const QString album = QStringLiteral("C:\\My Daviv Archive Vorna\\Travel\\Cities");
    MakeFolder(album);
    WritePicture(album + QStringLiteral("\\fg.bmp"), 4, 2, QColor(100, 100, 100));
    StartUp();
    // The album has to be the folder in view before the command runs, and the list has to be built
    // before Select can find fg.bmp.
    Control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(Control<QWidget>(*form, "TabSheet2"));
    ASSERT_TRUE(Control<TShellTree>(*form, "ExplorerTree")->BrowseTo(album));
    FinishBuild();
    Select({"fg.bmp"});
    // The inner script fills these and the checks read them after the command. If the open dialog
    // never appeared they would stay empty and the checks would fail.
    QString shownFolder, listed;
    dialogs->OnFormOf<TMaskForm>([&](TMaskForm& f) {
        f.Timer1.OnTimer.get()();
        f.PageControl1->setCurrentIndex(1);
        dialogs->OnFormOf<TOpenUserForm>([&](TOpenUserForm& open) {
            shownFolder = open.ExplorerTree1->SelectedPath();
            // Any count other than 1 leaves the text empty, so one check covers both the number of
            // files and the name.
            listed = open.ListBox1->count() == 1 ? open.ListBox1->item(0)->text() : QString();
            open.ModalResult = mrCancel;
        });
        f.BitBtn1->click();
        f.BitBtn5->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton21Click")));
    EXPECT_EQ(shownFolder, album);
    EXPECT_EQ(listed, QStringLiteral("fg.bmp"));
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(MaskTest, AFailingLoadIsReportedOnceAndNothingCanBeSaved)
{
    WriteBytes(Path(QStringLiteral("v.avi")), MakeAvi(8, 8, {Qt::red}));
    ShowFolder(Folder);
    Select({"v.avi"});
    dialogs->OnFormOf<TMaskForm>([](TMaskForm& f) {
        f.Timer1.OnTimer.get()();
        // The timer has to stop even when the load fails, or it would load and report again; the
        // single message below depends on it.
        EXPECT_FALSE(f.Timer1.Enabled);
        EXPECT_FALSE(f.BitBtn8->isEnabled());
        EXPECT_FALSE(f.PageControl1->isEnabled());
        f.PageControl2->setCurrentIndex(1);  // no picture: nothing is made
        f.BitBtn5->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton21Click")));
    EXPECT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(FilesIn(Folder), QStringList{"v.avi"});
}

TEST_F(MaskTest, ANameThatWouldLeaveTheFolderOrHideTheFileIsRefused)
{
    WritePicture(Path(QStringLiteral("fg.bmp")), 60, 80, QColor(100, 100, 100));
    ShowFolder(Folder);
    const QString climbing = QStringLiteral("A file name cannot hold \"\\\", \"/\", \":\" or \"..\".");
    const QString empty = QStringLiteral("Enter a file name, please.");
    struct Case {
        QString name;
        QString message;
    };
    // Three kinds of refusal: names that climb or hold a separator, names with nothing in them,
    // where a single space counts as empty, and a leading dot.
    const Case cases[] = {
        {"../x", climbing}, {"a/b", climbing},
        {"..", climbing},   {"", empty},
        {" ", empty},       {".x", QStringLiteral("A file name cannot begin with \".\": the file would be hidden.")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Select({"fg.bmp"});
        dialogs->OnFormOf<TMaskForm>([&](TMaskForm& f) {
            f.Timer1.OnTimer.get()();
            f.Edit1->setText(c.name);
            f.BitBtn8->click();
        });
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton21Click")));
        // QDir leaves out dot files unless Hidden is given, so without it a saved .x.bmp would go
        // unnoticed.
        EXPECT_EQ(QDir(Native(Folder)).entryList(QDir::Files | QDir::Hidden), QStringList{"fg.bmp"});
        // From C:\pics the name ../x would lead to this file.
        EXPECT_FALSE(QFile::exists(Native(QStringLiteral("C:\\x.bmp"))));
        ASSERT_FALSE(MessageTexts().isEmpty());
        // Messages pile up over the cases, so the last one belongs to the present case.
        EXPECT_EQ(MessageTexts().last(), c.message);
    }
    EXPECT_EQ(dialogs->Unused(), 0u);  // no folder was asked for
    // A name in any script is taken as it is.
    Select({"fg.bmp"});
    MaskAndSave([](TMaskForm& f) { f.Edit1->setText(QStringLiteral("Köln Zoë")); });
    EXPECT_EQ(FilesIn(Folder), (QStringList{"Köln Zoë.bmp", "fg.bmp"}));
}

}  // namespace
