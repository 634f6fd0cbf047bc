// The rename, save, open and archive creation dialogs and the folder
// properties window, driven through the modal seam on a drive table of
// temporary folders.

#include "FolderFixture.h"

#include "main/dialogs/CreateFolderForm.h"
#include "main/dialogs/DialogShared.h"
#include "main/dialogs/FileNameForm.h"
#include "main/dialogs/FolderPropertiesForm.h"
#include "main/dialogs/OpenUserForm.h"
#include "main/dialogs/SaveUserForm.h"
#include "main/folders/Archive.h"
#include "main/foldertree/ShellTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTest>

namespace {

const QString ArchiveFolder = QStringLiteral("C:\\My Daviv Archive Vorna");

// An extension's position in the list is its index, so valid indexes run from 0 to 8, and the
// neighbours -1 and 9 must give an empty string.
TEST(FileExtensions, MapIndexesToExtensions)
{
    const QStringList extensions = {".bmp", ".jpg", ".jpeg", ".png", ".gif", ".tga", ".tif", ".psd", ".emf"};
    // A fatal check, because the loop below indexes the captions by the positions of this list.
    ASSERT_EQ(FileExtensionCaptions().size(), extensions.size());
    for (int i = 0; i < extensions.size(); ++i) {
        EXPECT_EQ(FileExtensionOf(i), extensions[i]);
        EXPECT_TRUE(FileExtensionCaptions()[i].endsWith("(*" + extensions[i] + ")")) << i;
    }
    EXPECT_EQ(FileExtensionCaptions()[0], "Windows Bitmap (*.bmp)");
    EXPECT_EQ(FileExtensionCaptions()[8], "Windows EMF Image (*.emf)");
    EXPECT_EQ(FileExtensionOf(-1), QString());
    EXPECT_EQ(FileExtensionOf(9), QString());
}

TEST_F(FolderFixture, RenameDialogStartsOnTheFirstTemplate)
{
    TFileNameForm form;
    form.EnsureContents();  // the controls are made on the dialog's first show
    // The controls are moved off their starting values first, so the checks in the script prove
    // that showing the dialog resets them.
    form.Edit1->setText("old");
    form.CheckBox1->setChecked(true);
    form.ComboBox1->setCurrentIndex(5);
    dialogs.OnFormOf<TFileNameForm>([](TFileNameForm& f) {
        EXPECT_EQ(f.windowTitle(), "Rename File(s)");
        EXPECT_EQ(f.ComboBox1->count(), 21);
        EXPECT_EQ(f.ComboBox1->itemText(15), "Daviv technology");
        EXPECT_EQ(f.Edit1->text(), "Image");
        EXPECT_FALSE(f.CheckBox1->isChecked());
        // Selecting a template from code is followed by its click handler, which puts the text
        // into Edit1: entry 14 becomes "People". The form keeps the values after closing, where
        // they are read below.
        f.ComboBox1->setCurrentIndex(14);
        f.ComboBox1Click();
        f.CheckBox1->setChecked(true);
        f.ModalResult = mrOk;
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.Edit1->text(), "People");
    EXPECT_TRUE(form.CheckBox1->isChecked());
}

TEST_F(FolderFixture, SaveDialogTakesTheHighlightedFolderNameAndFormat)
{
    TSaveUserForm form;
    // The closing backslash is accepted on the way in, while the selected path and the returned
    // folder come without it.
    SaveUserFolder = ArchiveFolder + "\\";
    dialogs.OnFormOf<TSaveUserForm>([](TSaveUserForm& f) {
        EXPECT_EQ(f.DirectTree2->SelectedPath(), ArchiveFolder);
        EXPECT_EQ(f.Edit1->text(), "My New Folder");
        EXPECT_EQ(f.ComboBox2->currentText(), "JPEG Image (*.jpg)");
        EXPECT_EQ(f.Edit2->text(), "Image");
        QTest::keyClick(f.DirectTree2, Qt::Key_Down);  // highlighted by keyboard only
        f.ComboBox1->setCurrentIndex(20);
        f.ComboBox1Click();
        // Index 3 counts from 0 in the extension list, giving ".png"; the starting index 1 is
        // ".jpg".
        f.ComboBox2->setCurrentIndex(3);
        f.ModalResult = mrOk;
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(SaveUserFolder, ArchiveFolder + "\\Landscapes");
    EXPECT_EQ(SaveUserName, "Travel");
    EXPECT_EQ(SaveUserExt, ".png");

    // Cancel takes the values too; the caller ignores them.
    dialogs.OnFormOf<TSaveUserForm>([](TSaveUserForm& f) {
        // The second showing starts from the default format and name again, not from the last
        // choice. As the script changes neither, SaveUserExt and SaveUserName end as ".jpg" and
        // "Image" even though the dialog is cancelled.
        EXPECT_EQ(f.ComboBox2->currentIndex(), 1);
        f.ModalResult = mrCancel;
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(SaveUserExt, ".jpg");
    EXPECT_EQ(SaveUserName, "Image");
}

TEST_F(FolderFixture, SaveDialogCreatesAFolderAndChoosesIt)
{
    TSaveUserForm form;
    SaveUserFolder = "E:\\";
    dialogs.OnFormOf<TSaveUserForm>([](TSaveUserForm& f) {
        f.Edit1->setText("Scans");
        // The new folder becomes the chosen one without a further click, so OK turns the start
        // folder "E:\" into "E:\Scans".
        f.SpeedButton1Click();
        f.ModalResult = mrOk;
    });
    form.ShowModal();
    EXPECT_EQ(SaveUserFolder, "E:\\Scans");
    EXPECT_TRUE(Exists("E:\\Scans"));
}

// Fills C:\pics with one entry for each listing rule: an upper-case extension, a file that is
// listed but cannot be decoded, a video, an unsupported type, a hidden name, and a folder named
// like a picture. Changing these entries shifts the row numbers the tests select by.
class OpenDialogTest : public FolderFixture {
protected:
    void SetUp() override
    {
        FolderFixture::SetUp();
        // A folder whose name ends in a supported extension is expected in the list and in the
        // count, just like a file.
        MakeFolder("C:\\pics\\folder.jpg");
        MakeFolder("C:\\empty");
        WritePicture("C:\\pics\\a.BMP", 20, 10, Qt::red);
        WritePicture("C:\\pics\\b.bmp", 300, 150, Qt::blue);
        WriteFile("C:\\pics\\broken.bmp", "not a bitmap");
        WriteFile("C:\\pics\\v.avi", "RIFF");
        WriteFile("C:\\pics\\notes.txt");
        WriteFile("C:\\pics\\.hidden.jpg");
    }
    static void WritePicture(const QString& path, int width, int height, Qt::GlobalColor colour)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        // The format is named explicitly, so it does not depend on how the extension is written.
        // On failure ASSERT_TRUE leaves this helper alone, not the calling SetUp.
        ASSERT_TRUE(image.save(Native(path), "BMP"));
    }
    // The picture the preview shows (null when none), at its shown size.
    static QImage Shown(const TOpenUserForm& f) { return f.Image1->pixmap().toImage(); }
    static QStringList Rows(const QListWidget& list)
    {
        QStringList rows;
        for (int i = 0; i < list.count(); ++i)
            rows.append(list.item(i)->text());
        return rows;
    }
    TOpenUserForm form;
};

TEST_F(OpenDialogTest, ListsOpenableFilesAndPreviewsThem)
{
    OpenUserFileName = "C:\\pics";
    dialogs.OnFormOf<TOpenUserForm>([this](TOpenUserForm& f) {
        EXPECT_EQ(f.windowTitle(), "Open File");
        // Five of the seven entries remain: notes.txt is dropped for its type and .hidden.jpg for
        // its leading dot. broken.bmp stays, because its contents are not looked at until it is
        // previewed.
        EXPECT_EQ(Rows(*f.ListBox1), (QStringList{"a.BMP", "b.bmp", "broken.bmp", "folder.jpg", "v.avi"}));
        EXPECT_EQ(f.CountLabel->text(), "Files Count: 5");
        EXPECT_EQ(OpenableFileCount, 5);
        EXPECT_FALSE(f.NoFilesPanel->isVisibleTo(&f));

        // The first file is selected and shown at its own size.
        EXPECT_EQ(OpenUserFileName, "C:\\pics\\a.BMP");
        EXPECT_EQ(Shown(f).size(), QSize(20, 10));
        EXPECT_EQ(Shown(f).pixelColor(5, 5), QColor(Qt::red));
        EXPECT_EQ(f.SizeLabel->text(), "Width: 20; Height: 10");

        // A larger picture is scaled down keeping its proportions.
        f.ListBox1->setCurrentRow(1);
        // The width is brought down to 260, and the height follows: 150 * 260 / 300 = 130. The
        // size label keeps reporting the picture's own 300 by 150.
        EXPECT_EQ(Shown(f).size(), QSize(260, 130));
        EXPECT_EQ(Shown(f).pixelColor(130, 65), QColor(Qt::blue));
        EXPECT_EQ(f.SizeLabel->text(), "Width: 300; Height: 150");

        // A video shows the video picture.
        f.ListBox1->setCurrentRow(4);
        // The file holds just the four bytes "RIFF", so this picture cannot come from its
        // contents.
        EXPECT_EQ(Shown(f).size(), QSize(133, 133));
        EXPECT_EQ(f.SizeLabel->text(), "Width: 133; Height: 133");

        // A file that cannot be read: the error is shown and the preview stays empty.
        f.ListBox1->setCurrentRow(2);
        EXPECT_TRUE(Shown(f).isNull());
        // The failure gives a single message, and the loading text must be cleared on this path
        // too.
        EXPECT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(f.LoadingLabel->text(), QString());

        f.ListBox1->setCurrentRow(1);
        // The script sets no ModalResult: the double click itself has to close the dialog with
        // mrOk.
        f.ListBox1DblClick();
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(OpenUserFileName, "C:\\pics\\b.bmp");

    // Opened again on the file chosen last: its folder, with that file selected.
    dialogs.OnFormOf<TOpenUserForm>([](TOpenUserForm& f) {
        EXPECT_EQ(f.ExplorerTree1->SelectedPath(), "C:\\pics");
        EXPECT_EQ(f.ListBox1->currentRow(), 1);
        EXPECT_EQ(Shown(f).size(), QSize(260, 130));
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(OpenUserFileName, "C:\\pics\\b.bmp");
}

TEST_F(OpenDialogTest, FolderWithoutOpenableFilesSaysSo)
{
    // With no file to select, OpenUserFileName stays the folder path even after mrOk, so callers
    // can get back a folder instead of a file.
    OpenUserFileName = "C:\\empty\\";
    dialogs.OnFormOf<TOpenUserForm>([](TOpenUserForm& f) {
        EXPECT_TRUE(f.NoFilesPanel->isVisibleTo(&f));
        EXPECT_EQ(f.NoFilesPanel->text(), "No supported files in the selected folder");
        EXPECT_EQ(f.CountLabel->text(), "Files Count: 0");
        f.ModalResult = mrOk;
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(OpenUserFileName, "C:\\empty\\");
}

TEST_F(OpenDialogTest, ListItemsAreDrawnWithTheirTypeIcons)
{
    form.EnsureContents();  // the list is made on the dialog's first show
    form.ListOpenableFiles("C:\\pics\\", *form.ListBox1);
    QImage row(200, 18, QImage::Format_RGB32);
    // Black serves as a marker: pixels the delegate fails to fill stay black and are found by the
    // count over columns 0 and 1.
    row.fill(Qt::black);
    QPainter painter(&row);
    QStyleOptionViewItem option;
    option.rect = row.rect();
    // Row 3 follows the sorted listing a.BMP, b.bmp, broken.bmp, folder.jpg. The entry is a folder
    // on disk, yet it gets the JPEG icon from its name.
    form.ListBox1->itemDelegate()->paint(&painter, option, form.ListBox1->model()->index(3, 0));  // "folder.jpg"
    painter.end();
    // The JPEG-coloured band of the type icon at the item's left, the name after it.
    const auto count = [&](int left, int right, auto test) {
        int n = 0;
        for (int y = 0; y < row.height(); ++y) {
            for (int x = left; x < right; ++x)
                n += test(row.pixelColor(x, y));
        }
        return n;
    };
    EXPECT_GT(count(2, 18, [](QColor c) { return c == QColor(0xD0, 0x60, 0x10); }), 20);
    EXPECT_EQ(count(0, 2, [](QColor c) { return c == QColor(Qt::black); }), 0);   // the whole rectangle is filled
    EXPECT_GT(count(20, 200, [](QColor c) { return c.lightness() < 128; }), 10);  // the name's letters
}

TEST_F(FolderFixture, ArchiveDialogChoosesAFixedDrive)
{
    // The two scripts are used in the order they are registered, one for each showing of the
    // dialog, so the first must belong to the refused drive C:.
    TCreateFolderForm archiveDialog;
    // C: holds an archive already: the dialog comes again and G: is chosen.
    dialogs.OnFormOf<TCreateFolderForm>([](TCreateFolderForm& f) {
        EXPECT_EQ(f.windowTitle(), "Create Daviv Archive Folder");
        EXPECT_EQ(f.ComboBox1->count(), 3);
        EXPECT_EQ(f.ComboBox1->itemText(0), "C:\\ (SYSTEM)");
        EXPECT_EQ(f.ChosenDriveRoot, "C:\\");
        f.OKButton->click();
    });
    dialogs.OnFormOf<TCreateFolderForm>([](TCreateFolderForm& f) {
        f.ComboBox1->setCurrentIndex(1);
        // Changing the index from code is followed by the select handler, after which
        // ChosenDriveRoot names the new drive.
        f.ComboBox1Select();
        EXPECT_EQ(f.ChosenDriveRoot, "G:\\");
        f.ModalResult = mrOk;
    });
    // CreateNewArchive calls the chooser again after reporting that the folder exists. It returns
    // the drive's root, not the path of the archive made beneath it.
    EXPECT_EQ(CreateNewArchive([&] { return ChooseArchiveDrive(archiveDialog); }), "G:\\");
    EXPECT_EQ(MessageTexts(), QStringList{"This Folder Exists!"});
    EXPECT_TRUE(Exists("G:\\My Daviv Archive Vorna"));
    EXPECT_EQ(archiveDialog.ComboBox1->count(), 0);  // emptied on closing
}

TEST_F(FolderFixture, PropertiesWindowShowsSizeAndContents)
{
    // The files lie at two depths, so the totals must include subfolders: 1000 + 2048 = 3,048
    // bytes. The two folders are Landscapes and City; the archive folder itself is not counted.
    WriteFile(ArchiveFolder + "\\Landscapes\\a.jpg", QByteArray(1000, 'x'));
    WriteFile(ArchiveFolder + "\\Landscapes\\City\\b.jpg", QByteArray(2048, 'y'));
    TFolderPropertiesForm form;
    form.ShowFolder(ArchiveFolder + "\\");
    EXPECT_EQ(form.windowTitle(), "My Daviv Archive Vorna Properties");
    EXPECT_EQ(form.PathLabel->text(), "Location: " + ArchiveFolder);
    EXPECT_EQ(form.SizeLabel->text(), "Size: 3.0 kB (3,048 bytes)");
    EXPECT_EQ(form.ContentsLabel->text(), "Contains: 2 Files, 2 Folders");
    EXPECT_TRUE(form.ModifiedLabel->text().startsWith("Modified: "));

    // The same window is used again, so the contents text of the previous folder has to be
    // cleared, not left beside the message.
    form.ShowFolder("C:\\Gone");
    EXPECT_EQ(form.SizeLabel->text(), "The folder is missing.");
    EXPECT_EQ(form.ContentsLabel->text(), QString());
}

}  // namespace
