// Copy and paste of pictures through the clipboard as a user meets them: the
// paste dialog's wording and names, the file written, the folder it goes to,
// the refusals, and the copy of the previewed picture.
#include "AcquireFixture.h"

#include "acquire/window/PasteClipboardForm.h"
#include "main/catalogue/CacheFiles.h"
#include "platform/win/Clipboard.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/Tools.h"
#include "tests/support/WindowControls.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>

namespace {

// The fixture keeps one paste dialog for the whole test, so whatever a showing leaves in it meets
// the next showing. Paste therefore copies the texts into seen while the dialog is up, and the
// tests compare them once it has closed.
class PasteTest : public AcquireFixture {
protected:
    // Pastes with the dialog scripted; Save To into folder unless it is empty.
    void Paste(const QString& folder, const std::function<void(TPasteClipboardForm&)>& script = {})
    {
        // Lined up before the command, since the dialog appears while RunCommand is running. The
        // captured references stay valid because the command returns before Paste does.
        dialogs->OnFormOf<TPasteClipboardForm>([&](TPasteClipboardForm& f) {
            // Read before the script runs, so seen holds what the dialog proposed and not what the
            // script changed.
            seen = {f.windowTitle(), f.Label2->text(), f.Edit1->text(), f.Label5->text()};
            if (script)
                script(f);
            (folder.isEmpty() ? f.BitBtn1 : f.BitBtn8)->click();
        });
        // A folder is asked for after BitBtn8 but not after BitBtn1, so no answer is lined up for
        // a cancelled paste.
        if (!folder.isEmpty())
            ChooseFolder(folder);
        // A failed ASSERT leaves Paste alone; the calling test still goes on to its own checks.
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton43Click")));
    }
    // Decodes outside Qt, so a mistake shared by Qt's writer and reader would not pass unseen. An
    // empty result makes at(0) throw.
    RgbImage Pillow(const QString& drivePath) { return PillowDecode({Native(drivePath)}).at(0); }
    // What the dialog showed: caption, Label2, the proposed name, the size.
    QStringList seen;
};

TEST_F(PasteTest, APastedPictureIsWrittenAsTheDialogProposesAndEnteredIntoTheShownFolder)
{
    ShowFolder(Shown);
    QGuiApplication::clipboard()->setImage(Pattern(50, 40));
    Paste(Shown);
    EXPECT_EQ(
        seen,
        (QStringList{"Paste Image from Clipboard", "Image in Clipboard:", "Clipboard", "Image Size: W= 50, H= 40"}));
    // The name field held "Clipboard" without an extension; the chosen format adds ".bmp" when the
    // file is written.
    const RgbImage written = Pillow(Shown + QStringLiteral("\\Clipboard.bmp"));
    // The size is settled first, so that the loops below stay inside the decoded picture.
    ASSERT_EQ(written.width, 50);
    ASSERT_EQ(written.height, 40);
    const QImage pattern = Pattern(50, 40);
    // Setting the top byte makes both sides opaque: 0x00102030 would be compared as 0xFF102030.
    // The ASSERT stops at the first wrong pixel instead of reporting up to 2000 of them.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(written.At(x, y), pattern.pixel(x, y) | 0xFF000000u) << x << "," << y;
    // The folder is not shown a second time, so the row must have been entered by the paste
    // itself, which also selects it and puts its name in Panel24.
    EXPECT_EQ(RowNames(), QStringList{"Clipboard.bmp"});
    EXPECT_EQ(SelectedNames(), QStringList{"Clipboard.bmp"});
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("Clipboard.bmp"));
    // The form outlives its showing, so the picture has to be dropped when it closes.
    EXPECT_TRUE(paste->Image1->Picture.Graphic() == nullptr);
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// The clipboard holds the same picture throughout; only the window's screenshot state changes the
// wording and the name. The field proposes the bare name every time, and the number is added on
// saving.
TEST_F(PasteTest, NamesCountUpAndAScreenshotIsProposedAsSuch)
{
    ShowFolder(Shown);
    QGuiApplication::clipboard()->setImage(Pattern(8, 6));
    struct Case {
        bool screenshot;
        QString caption, label, proposed, written;
    };
    // The rows build on each other's files. Each name counts by itself: the last row gives
    // Clipboard2.bmp, as Clipboard.bmp and Clipboard1.bmp exist and the two Screenshot files do
    // not matter.
    const std::vector<Case> cases = {
        {false, "Paste Image from Clipboard", "Image in Clipboard:", "Clipboard", "Clipboard.bmp"},
        {false, "Paste Image from Clipboard", "Image in Clipboard:", "Clipboard", "Clipboard1.bmp"},
        {true, "Paste ScreenShot from Clipboard", "ScreenShot in Clipboard:", "Screenshot", "Screenshot.bmp"},
        {true, "Paste ScreenShot from Clipboard", "ScreenShot in Clipboard:", "Screenshot", "Screenshot1.bmp"},
        {false, "Paste Image from Clipboard", "Image in Clipboard:", "Clipboard", "Clipboard2.bmp"},
    };
    QStringList expected;
    for (const Case& c : cases) {
        if (c.screenshot)
            Door(*form).StepAsideForScreenshot();
        else
            Door(*form).ComeBackFromScreenshot();
        Paste(Shown);
        // The fourth text, the size, is left out because the picture is 8 x 6 in every row.
        EXPECT_EQ(seen.mid(0, 3), (QStringList{c.caption, c.label, c.proposed}));
        expected << c.written;
        EXPECT_EQ(SelectedNames(), QStringList{c.written});
    }
    Door(*form).ComeBackFromScreenshot();
    // The names were gathered in the order of pasting, while the folder is compared in sorted
    // order: the three Clipboard files first, then the two Screenshot files.
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(FilesIn(Shown), expected);
}

TEST_F(PasteTest, TextOnTheClipboardIsNoPicture)
{
    ShowFolder(Shown);
    Win::SetClipboardText(QStringLiteral("abc"));
    bool shown = false;
    // Nothing in this handler closes the dialog; it is there to raise the flag should the dialog
    // appear against expectation.
    dialogs->OnFormOf<TPasteClipboardForm>([&](TPasteClipboardForm&) { shown = true; });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton43Click")));
    EXPECT_FALSE(shown);
    // The blanks around the text belong to the message and are compared too.
    EXPECT_EQ(MessageTexts(), QStringList{"     Not Image in Clipboard!     "});
    EXPECT_TRUE(FilesIn(Shown).isEmpty());
}

// A picture is on the clipboard, so the missing folder alone stops the paste. RunCommand still
// returns true, and unlike the refusal of text this one is silent.
TEST_F(PasteTest, WithoutAShownFolderNothingHappens)
{
    QGuiApplication::clipboard()->setImage(Pattern(8, 6));
    bool shown = false;
    dialogs->OnFormOf<TPasteClipboardForm>([&](TPasteClipboardForm&) { shown = true; });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton43Click")));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// The shown folder and the target differ here: the file and its cache lines go to Other, while the
// rows on screen stay those of Shown.
TEST_F(PasteTest, AnotherFolderGainsTheCacheEntryAndTheListNothing)
{
    WritePicture(Shown + QStringLiteral("\\a.bmp"), 4, 4, Qt::red);
    ShowFolder(Shown);
    QGuiApplication::clipboard()->setImage(Pattern(50, 40));
    Paste(Other);
    EXPECT_EQ(FilesIn(Other), QStringList{"Clipboard.bmp"});
    // Other starts empty, so a single line in each cache file is the pasted picture's own: its
    // name, and 40 for the height of a 50 x 40 picture.
    EXPECT_EQ(CacheLines(Other + QStringLiteral("\\"), CacheFiles::BitMap), QStringList{"Clipboard.bmp"});
    EXPECT_EQ(CacheLines(Other + QStringLiteral("\\"), CacheFiles::ImageHeight), QStringList{"40"});
    EXPECT_EQ(RowNames(), QStringList{"a.bmp"});
}

TEST_F(PasteTest, TheChosenFormatStaysWhileTheNameIsProposedAnew)
{
    ShowFolder(Shown);
    QGuiApplication::clipboard()->setImage(Pattern(20, 10));
    // Index 2 of the format list writes a .jpeg file.
    Paste(Shown, [](TPasteClipboardForm& f) { f.ComboBox1->setCurrentIndex(2); });
    // Asks for the format found in the bytes, so a bitmap merely named .jpeg would fail.
    EXPECT_EQ(RunTool(QStringLiteral("identify"),
                      {QStringLiteral("-format"), QStringLiteral("%m %w %h"),
                       Native(Shown + QStringLiteral("\\Clipboard.jpeg"))}),
              QByteArray("JPEG 20 10"));
    int index = -1;
    // Written out instead of calling Paste, because the name is emptied and no folder answer may
    // be lined up.
    dialogs->OnFormOf<TPasteClipboardForm>([&](TPasteClipboardForm& f) {
        index = f.ComboBox1->currentIndex();
        seen = {f.windowTitle(), f.Label2->text(), f.Edit1->text(), f.Label5->text()};
        f.Edit1->setText(QString());
        f.BitBtn8->click();  // "Save To..." with the name emptied
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton43Click")));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(seen.at(2), QStringLiteral("Clipboard"));
    // The emptied name is asked for, as every name field asks; no folder is asked, nothing written.
    EXPECT_EQ(dialogs->Messages().back().text, QStringLiteral("Enter a file name, please."));
    // The first paste's file is still the only one, so the refused save wrote nothing.
    EXPECT_EQ(FilesIn(Shown), QStringList{"Clipboard.jpeg"});
    EXPECT_EQ(dialogs->Unused(), 0u);
}

// An empty folder makes Paste click BitBtn1. The dialog must let go of its picture, and the folder
// trees must be unlocked once it has closed.
TEST_F(PasteTest, CancelWritesNothingAndEmptiesTheDialog)
{
    ShowFolder(Shown);
    QGuiApplication::clipboard()->setImage(Pattern(20, 10));
    Paste(QString());
    EXPECT_TRUE(FilesIn(Shown).isEmpty());
    EXPECT_TRUE(paste->Image1->Picture.Graphic() == nullptr);
    EXPECT_FALSE(Door(*form).FolderTreesLocked());
}

TEST_F(PasteTest, UntickingStretchShowsThePictureAtItsOwnSize)
{
    ShowFolder(Shown);
    QGuiApplication::clipboard()->setImage(Pattern(900, 700));
    QSize fitted, own;
    // Starts as true so that the check for false fails if the script did not run.
    bool resizable = true;
    Paste(QString(), [&](TPasteClipboardForm& f) {
        // The box is still ticked here, so this is the fitted size: a picture 900 wide is shown at
        // most 441 wide. The first click then gives the true size, and the second ticks the box
        // again, which the last check reads from the closed form.
        fitted = f.Image1->size();
        f.CheckBox1->click();
        own = f.Image1->size();
        resizable = f.ScrollBox1->widgetResizable();
        f.CheckBox1->click();
    });
    EXPECT_LE(fitted.width(), 441);
    EXPECT_EQ(own, QSize(900, 700));
    EXPECT_FALSE(resizable);
    EXPECT_TRUE(paste->CheckBox1->isChecked());
}

TEST_F(PasteTest, PictureBytesOfOtherProgramsPasteAndKeepPasteImageEnabled)
{
    ShowFolder(Shown);
    struct Case {
        const char* mime;
        const char* format;
        QString written;
    };
    const std::vector<Case> cases = {{"image/png", "PNG", "Clipboard.bmp"}, {"image/gif", "GIF", "Clipboard1.bmp"}};
    for (const Case& c : cases) {
        // A picture in two colours, which GIF keeps exactly.
        QImage picture(6, 4, QImage::Format_RGB32);
        // Red with one blue pixel off the centre, so a flipped or shifted picture would also
        // differ.
        picture.fill(Qt::red);
        picture.setPixel(1, 2, qRgb(0, 0, 255));
        // Written by ImageMagick, as another program puts it there.
        const QString source = temp.filePath(QStringLiteral("source.png"));
        // The tool picks its output format by the extension, giving made.png and made.gif.
        const QString made = temp.filePath(QStringLiteral("made.") + QString::fromLatin1(c.format).toLower());
        ASSERT_TRUE(picture.save(source));
        RunTool(QStringLiteral("convert"), {source, made});
        QFile file(made);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The clipboard takes ownership in setMimeData, so the object is not deleted here.
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(c.mime), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        // Lets pending clipboard notices reach the window before the action's state is read.
        QCoreApplication::processEvents();
        EXPECT_TRUE(Control<QAction>(*form, "PasteImage1")->isEnabled()) << c.mime;
        Paste(Shown);
        const QImage written = ReadImage(Shown + QStringLiteral("\\") + c.written);
        // Brought to the format of picture first, since QImage counts images of different formats
        // as unequal.
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), picture) << c.mime;
    }
    // The counterpart: with text in place of the picture the action must go off again.
    Win::SetClipboardText(QStringLiteral("abc"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Control<QAction>(*form, "PasteImage1")->isEnabled());
}

TEST_F(PasteTest, CopyPutsThePreviewedPictureOutAndAnEmptyListLeavesTheClipboard)
{
    ShowFolder(Shown);
    // The text acts as a marker: with no picture to copy, the command must leave it where it is.
    Win::SetClipboardText(QStringLiteral("abc"));
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton18Click")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
    EXPECT_FALSE(Win::ClipboardHasPicture());

    struct Case {
        const char* name;
        const char* format;
    };
    for (const Case c : {Case{"p.png", "PNG"}, Case{"b.bmp", "BMP"}, Case{"j.jpg", "JPEG"}}) {
        WritePattern(Shown + QStringLiteral("\\") + QString::fromLatin1(c.name), 12, 9, c.format);
    }
    // The files were written behind the list's back, so the folder is shown again to get their
    // rows.
    ShowFolder(Shown);
    for (const Case c : {Case{"p.png", "PNG"}, Case{"b.bmp", "BMP"}, Case{"j.jpg", "JPEG"}}) {
        // Select marks the row; the list's click handler is then called by hand, as a user's click
        // would, ahead of the copy.
        Select({QString::fromLatin1(c.name)});
        form->ThumbListViewClick();
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton18Click")));
        // Compared with the decoded file and not with the pattern, because JPEG does not keep the
        // pattern exactly.
        const QImage copied = Win::ClipboardPicture().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(
            copied,
            ReadImage(Shown + QStringLiteral("\\") + QString::fromLatin1(c.name)).convertToFormat(QImage::Format_RGB32))
            << c.name;
    }
}

// Pictures made by Pillow: one with transparency that hides colours, one of
// 6000 x 6000 (past Qt's own reading limit) and the header of one past the
// program's pixel cap; each offered on the clipboard as another program does.
class PastedPngTest : public PasteTest {
protected:
    void SetUp() override
    {
        PasteTest::SetUp();
        // The pixel at x=3, y=2 gets colour (111, 106, 6) with alpha 14, so on the F0 ground of
        // shown.png its red comes out near 233. The big picture has 36 million pixels, with one
        // odd pixel in its last corner. The huge one claims 20000 x 20000 in its header but
        // carries only 61 bytes of pixel data.
        RunTool(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral(R"(
import struct, sys, zlib
from PIL import Image
folder = sys.argv[1]
picture = Image.new('RGBA', (64, 48))
picture.putdata([((x * 37) % 256, (y * 53) % 256, (x * y) % 256, (x * 4 + y) % 256)
                 for y in range(48) for x in range(64)])
picture.save(folder + '/clear.png')
ground = Image.new('RGB', picture.size, (0xF0, 0xF0, 0xF0))
Image.composite(picture.convert('RGB'), ground, picture.getchannel('A')).save(folder + '/shown.png')
big = Image.new('RGB', (6000, 6000), (10, 20, 30))
big.putpixel((5999, 5999), (200, 100, 50))
big.save(folder + '/big.png', compress_level=1)
header = struct.pack('>IIBBBBB', 20000, 20000, 8, 2, 0, 0, 0)
chunk = lambda kind, data: (struct.pack('>I', len(data)) + kind + data
                            + struct.pack('>I', zlib.crc32(kind + data)))
open(folder + '/huge.png', 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
                                       + chunk(b'IDAT', zlib.compress(bytes(61))) + chunk(b'IEND', b''))
)"),
                 temp.path()});
    }
    // Hands over the file's bytes undecoded, so the colours under transparent pixels reach the
    // program as well.
    void Offer(const char* name)
    {
        QFile file(temp.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), file.readAll());
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

TEST_F(PastedPngTest, APictureWithTransparencyIsSavedAsTheDialogShowedIt)
{
    ShowFolder(Shown);
    Offer("clear.png");
    QImage shown;
    Paste(Shown, [&](TPasteClipboardForm& f) {
        // setChecked does not emit clicked, so the handler is called directly. At its own size the
        // picture can be grabbed pixel for pixel.
        f.CheckBox1->setChecked(false);
        f.CheckBox1Click();
        shown = f.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Index 3 writes PNG, which loses nothing, so exact equality can be asked for.
        f.ComboBox1->setCurrentIndex(3);
    });
    const std::vector<RgbImage> decoded
        = PillowDecode({Native(Shown + QStringLiteral("\\Clipboard.png")), temp.filePath(QStringLiteral("shown.png"))});
    const RgbImage &written = decoded.at(0), &expected = decoded.at(1);
    ASSERT_EQ(written.width, 64);
    ASSERT_EQ(written.height, 48);
    ASSERT_EQ(shown.size(), QSize(64, 48));
    // Counted instead of asserted, so a failure tells how many of the 3072 pixels differ. One
    // count ties the file to Pillow's blend, the other to what the dialog painted.
    int differences = 0, unlikeShown = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            differences += written.At(x, y) != expected.At(x, y);
            unlikeShown += written.At(x, y) != shown.pixel(x, y);
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(unlikeShown, 0);
}

TEST_F(PastedPngTest, ALargePicturePastesAndOnePastTheCapIsSaidToBeTooLarge)
{
    ShowFolder(Shown);
    Offer("big.png");
    Paste(QString());
    // value(3) gives an empty string if the dialog was not shown, where at(3) would stop the run.
    EXPECT_EQ(seen.value(3), QStringLiteral("Image Size: W= 6000, H= 6000"));
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('|').toStdString();

    // No dialog is scripted this time: the refusal comes as a message that names the size from the
    // header.
    Offer("huge.png");
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton43Click")));
    EXPECT_EQ(MessageTexts(), QStringList{"The picture in the clipboard is too large: 20000 x 20000 pixels"});
    EXPECT_TRUE(FilesIn(Shown).isEmpty());
}

}  // namespace
