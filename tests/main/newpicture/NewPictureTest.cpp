// A new picture from outside the catalogue saved through its road: the free
// name, the shown folder or another folder's cache, a cancelled folder
// dialog, and a save that fails.
#include "tests/editing/window/EditingFixture.h"

#include "main/catalogue/CacheFiles.h"
#include "main/dialogs/DirectoryDialog.h"
#include "main/newpicture/NewPicture.h"
#include "main/newpicture/ResultRoad.h"
#include "platform/forms/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QDir>

namespace {

// Neither path ends in a backslash, so the tests add one where a folder name or a cache path needs
// it.
const QString Shown = QStringLiteral("C:\\shown");
const QString Other = QStringLiteral("C:\\other");

// The shown folder already holds Clipboard.bmp, so a new bitmap of that name has to move on to
// Clipboard1.bmp, while a PNG may keep the bare name.
class NewPictureTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        MakeFolder(Shown);
        MakeFolder(Other);
        WritePicture(Shown + QStringLiteral("\\a.bmp"), 4, 4, Qt::red);
        WritePicture(Shown + QStringLiteral("\\Clipboard.bmp"), 4, 4, Qt::blue);
        // Both pictures are on disk before the folder is shown, so the list starts with exactly
        // these two rows.
        ShowFolder(Shown);
        picture.FromQImage(Pattern(50, 40));
    }
    // Runs the road as a command does, errors shown as a click shows them.
    QString Save(int modalResult, const QString& text, int extensionIndex)
    {
        // Stays empty when SaveNewPicture throws, because the assignment is then never reached.
        QString name;
        Application->HandleExceptions([&] {
            name = SaveNewPicture(*form, modalResult, picture, text, QStringLiteral("Clipboard"), extensionIndex);
        });
        return name;
    }
    // Checked after a save, a cancel and a failure alike, since each way out has to unlock the
    // folder trees and hide the panel again.
    void ExpectWindowFree()
    {
        EXPECT_FALSE(Door(*form).FolderTreesLocked());
        EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
    }
    TBitmap picture;
};

TEST_F(NewPictureTest, FreeNamesCountUpFromTheBareName)
{
    struct Case {
        QStringList present;
        QString text;
        QString extension;
        QString name;
    };
    // The number starts at 1 and goes up to the first free name: with Clipboard.png and
    // Clipboard1.png present the result is Clipboard2.png. A file with another extension does not
    // count as taken, and an empty or blank text falls back to the default name.
    const std::vector<Case> cases = {
        {{}, "Clipboard", ".png", "Clipboard.png"},
        {{"Clipboard.png"}, "Clipboard", ".png", "Clipboard1.png"},
        {{"Clipboard.png", "Clipboard1.png"}, "Clipboard", ".png", "Clipboard2.png"},
        {{"Clipboard.png"}, "Clipboard", ".bmp", "Clipboard.bmp"},
        {{"Image.jpg", "Image1.jpg"}, "Image", ".jpg", "Image2.jpg"},
        {{}, "", ".bmp", "Clipboard.bmp"},
        {{}, "   ", ".bmp", "Clipboard.bmp"},
    };
    for (const Case& c : cases) {
        // The position in the vector gives each case a folder of its own, so files of one case
        // cannot occupy names in the next. This works only while c is a reference into cases.
        const QString folder = QStringLiteral("C:\\names%1").arg(&c - cases.data());
        MakeFolder(folder);
        for (const QString& present : c.present)
            WriteBytes(folder + QStringLiteral("\\") + present, "x");
        EXPECT_EQ(NewPictureName(folder + QStringLiteral("\\"), c.text, QStringLiteral("Clipboard"), c.extension),
                  c.name)
            << c.text.toStdString() << c.present.join(',').toStdString();
    }
}

TEST_F(NewPictureTest, IntoTheShownFolderTheEntryIsAddedFocusedAndPreviewed)
{
    // The answer has to be set up before Save, because the dialog opens during that call.
    ChooseFolder(Shown);
    // Index 0 selects .bmp, and Clipboard.bmp is taken.
    EXPECT_EQ(Save(mrSaveTo, QStringLiteral("Clipboard"), 0), QStringLiteral("Clipboard1.bmp"));
    EXPECT_EQ(ReadImage(Shown + QStringLiteral("\\Clipboard1.bmp")), Pattern(50, 40));
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), Shown + QStringLiteral("\\"));
    EXPECT_EQ(RowNames(), (QStringList{"a.bmp", "Clipboard.bmp", "Clipboard1.bmp"}));
    EXPECT_EQ(SelectedNames(), QStringList{"Clipboard1.bmp"});
    EXPECT_EQ(form->RowText(form->ItemIndex()), QStringLiteral("Clipboard1.bmp"));
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("Clipboard1.bmp"));
    // Images of different formats never compare equal, so both sides are brought to the same one
    // first.
    EXPECT_EQ(Control<TImage>(*form, "Image1")->Picture.Bitmap().ToQImage().convertToFormat(QImage::Format_RGB32),
              Pattern(50, 40).convertToFormat(QImage::Format_RGB32));
    ExpectWindowFree();
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(NewPictureTest, IntoAnotherFolderOnlyItsCacheGainsTheEntry)
{
    // Two entries are selected beforehand, so that a dropped selection can be told from one left
    // as it was.
    Select({"a.bmp", "Clipboard.bmp"});
    ChooseFolder(Other);
    // Index 3 selects .png; the other folder is empty, so the name needs no number.
    EXPECT_EQ(Save(mrSaveTo, QStringLiteral("Clipboard"), 3), QStringLiteral("Clipboard.png"));
    EXPECT_EQ(ReadImage(Other + QStringLiteral("\\Clipboard.png")), Pattern(50, 40));
    EXPECT_EQ(CacheLines(Other + QStringLiteral("\\"), CacheFiles::BitMap), QStringList{"Clipboard.png"});
    EXPECT_EQ(CacheLines(Other + QStringLiteral("\\"), CacheFiles::ImageWidth), QStringList{"50"});
    EXPECT_EQ(RowNames(), (QStringList{"a.bmp", "Clipboard.bmp"}));
    // The selection is dropped; the preview shows the focused entry, selected again.
    EXPECT_EQ(SelectedNames(), QStringList{"a.bmp"});
    ExpectWindowFree();
}

TEST_F(NewPictureTest, CancelRefusalAndOtherResultsWriteNothing)
{
    dialogs->OnFormOf<TDirectoryDialogForm>([](TDirectoryDialogForm&) {});  // closed by its close box
    EXPECT_TRUE(Save(mrSaveTo, QStringLiteral("Clipboard"), 0).isEmpty());
    ExpectWindowFree();
    // Another modal result ends the road without a message, as the closed dialog did; the single
    // message counted below belongs to the refused name.
    EXPECT_TRUE(Save(mrCancel, QStringLiteral("Clipboard"), 0).isEmpty());
    EXPECT_TRUE(Save(mrSaveTo, QStringLiteral(".hidden"), 0).isEmpty());
    EXPECT_EQ(MessageTexts().size(), 1);
    // An emptied "File Name" is asked for, as every name field asks for it.
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        EXPECT_TRUE(Save(mrSaveTo, blank, 0).isEmpty());
        EXPECT_EQ(MessageTexts().last(), QStringLiteral("Enter a file name, please."));
        ExpectWindowFree();
    }
    // One message for the refused name and one for each of the two blank names.
    EXPECT_EQ(MessageTexts().size(), 3);
    // The files come sorted with capitals first, the rows without regard to case; both lists hold
    // the same two pictures.
    EXPECT_EQ(FilesIn(Shown), (QStringList{"Clipboard.bmp", "a.bmp"}));
    EXPECT_EQ(RowNames(), (QStringList{"a.bmp", "Clipboard.bmp"}));
}

TEST_F(NewPictureTest, AFailedSaveIsReportedOnceAndFreesTheWindow)
{
    // A folder under the name the road takes: the writer cannot open it.
    MakeFolder(Shown + QStringLiteral("\\Clipboard1.bmp"));
    ChooseFolder(Shown);
    Save(mrSaveTo, QStringLiteral("Clipboard"), 0);
    // Exactly one message: the error must neither vanish on its way up nor be shown a second time
    // by an outer handler.
    EXPECT_EQ(MessageTexts().size(), 1);
    ExpectWindowFree();
    EXPECT_EQ(RowNames(), (QStringList{"a.bmp", "Clipboard.bmp"}));
}

}  // namespace
