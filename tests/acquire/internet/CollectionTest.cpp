// The pictures the search window collects and the numbered files that
// "Find in Internet..." writes from them.
#include "SearchFixture.h"

#include "main/dialogs/DirectoryDialog.h"
#include "main/foldertree/ShellTree.h"
#include "main/shared/ThumbList.h"
#include "platform/core/SafeWrite.h"
#include "platform/win/Clipboard.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/Tools.h"
#include "tests/support/WindowControls.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <cerrno>

namespace {

using SearchCollection = SearchFixture;

// Passed to ColourPage as "#3366cc", so a browser pixel can be compared with this same constant.
const QColor PageColour(0x33, 0x66, 0xCC);

// Gives the entries in row order, so one comparison checks the names, their count and their order.
QStringList Items(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

// Returns a QColor because the expected values are QColors too, so EXPECT_EQ compares like with
// like.
QColor Pixel(const RgbImage& image, int x, int y) { return QColor(image.At(x, y)); }

}  // namespace

// The shorter side is scaled by 100 over the longer one. 800 x 100 gives 12.5, which goes to the
// even 12, while 600 x 100 gives 16.67 and so 17. A very thin picture may end with a side of 0: 1
// x 1000 gives 0.1.
TEST(PreviewSize, TheLongerSideIsAHundredAndTheOtherRoundsHalvesToEven)
{
    const struct {
        int width, height, previewWidth, previewHeight;
    } cases[] = {
        {800, 100, 100, 12},  {100, 800, 12, 100}, {600, 100, 100, 17}, {300, 200, 100, 67},
        {200, 200, 100, 100}, {200, 300, 67, 100}, {25, 200, 12, 100},  {1, 1000, 0, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewSize(c.width, c.height), QSize(c.previewWidth, c.previewHeight))
            << c.width << " x " << c.height;
}

// Follows three pictures from the collection to the disk. The list counts from 0 and the files
// from 1, so "Image 0" becomes Image001.png. The checks on the files come after RunCommand, when
// the command has finished saving.
TEST_F(SearchCollection, TwoCopiesAndACaptureAreSavedAsNumberedFiles)
{
    server.Serve(QStringLiteral("/blue.html"), "text/html", ColourPage(QStringLiteral("Blue"), PageColour.name()));
    MakeFolder(QStringLiteral("C:\\photos"));
    MakeFolder(QStringLiteral("C:\\found"));
    ShowFolder(QStringLiteral("C:\\photos"));
    const QImage first = Pattern(40, 30);
    const QImage second = Pattern(800, 100);
    QString size;
    // The script captures locals by reference, which works because RunCommand has run it before
    // returning. A failing ASSERT leaves only the script, so RunCommand still hides the window and
    // the checks after it still run.
    RunCommand([&](TInternetSearchForm& f) {
        Go(QStringLiteral("/blue.html"));
        Copy(first);
        Copy(second);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("Size: W=800; H=100"));
        // Captured once the page shows on the screen, as a person would.
        ASSERT_TRUE(WaitFor([&] { return ScreenColourAt(*f.WebBrowser1) == PageColour; }));
        // The capture joins the same list as the copies and becomes the current row, so the size
        // label now tells the size of the browser's view.
        f.ToolButton1Click();
        EXPECT_EQ(Items(*f.ListBox1), (QStringList{"Image 0", "Image 1", "Image 2"}));
        EXPECT_EQ(f.ListBox1->currentRow(), 2);
        size = f.Label4->text();
        f.ComboBox3->setCurrentIndex(3);
        // The answer for the folder dialog has to be in place before the click that leads to that
        // dialog.
        ChooseFolder(QStringLiteral("C:\\found"));
        f.SaveButton->click();
    });
    // The capture has no fixed size to expect, so the label and the third file are both measured
    // against the browser widget itself.
    const QSize view = search->WebBrowser1->size();
    EXPECT_EQ(size, QStringLiteral("Size: W=%1; H=%2").arg(view.width()).arg(view.height()));
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\found")), (QStringList{"Image001.png", "Image002.png", "Image003.png"}));
    const std::vector<RgbImage> saved = PillowDecode({Native(QStringLiteral("C:\\found\\Image001.png")),
                                                      Native(QStringLiteral("C:\\found\\Image002.png")),
                                                      Native(QStringLiteral("C:\\found\\Image003.png"))});
    // Has to be an ASSERT, because the checks below index into the vector.
    ASSERT_EQ(saved.size(), 3u);
    // Samples every seventh pixel both ways, which is enough to show a shift, a swap of channels
    // or a mix-up of files. The 40 x 30 picture gives 6 x 5 = 30 samples and the 800 x 100 one 115
    // x 15 = 1725.
    for (int i = 0; i < 2; ++i) {
        const QImage& expected = i == 0 ? first : second;
        ASSERT_EQ(saved[i].width, expected.width());
        ASSERT_EQ(saved[i].height, expected.height());
        for (int y = 0; y < expected.height(); y += 7)
            for (int x = 0; x < expected.width(); x += 7)
                ASSERT_EQ(Pixel(saved[i], x, y), QColor(expected.pixel(x, y))) << i << ": " << x << ", " << y;
    }
    EXPECT_EQ(saved[2].width, view.width());
    EXPECT_EQ(saved[2].height, view.height());
    EXPECT_EQ(Pixel(saved[2], view.width() / 2, view.height() / 2), PageColour);
    // A point near the corner as well as the middle shows that the capture is filled by the page
    // up to its edge, which works because the page has no margin.
    EXPECT_EQ(Pixel(saved[2], 5, 5), PageColour);
    // The shown folder is left as it was; the busy panel and the gauge are gone.
    EXPECT_EQ(RowNames(), QStringList());
    EXPECT_FALSE(Control<TPanel>(*form, "Panel19")->isVisible());
    EXPECT_FALSE(Control<QProgressBar>(*form, "ProgressBar")->isVisible());
    EXPECT_FALSE(Door(*form).FolderTreesLocked());
}

// Picture 1 would be Image001.png, which exists, so it becomes Image_1_001.png, and picture 2
// likewise becomes Image_2_002.png. Picture 3 finds Image003.png free and keeps the plain name.
TEST_F(SearchCollection, NamesThatClashTakeTheBatchCounter)
{
    MakeFolder(QStringLiteral("C:\\photos"));
    WritePattern(QStringLiteral("C:\\photos\\Image001.png"), 5, 5, "PNG");
    WritePattern(QStringLiteral("C:\\photos\\Image002.png"), 6, 6, "PNG");
    ShowFolder(QStringLiteral("C:\\photos"));
    // Read before the command runs, so the comparison afterwards shows that the files already
    // there were not overwritten.
    const QByteArray old1 = ReadBytes(QStringLiteral("C:\\photos\\Image001.png"));
    const QByteArray old2 = ReadBytes(QStringLiteral("C:\\photos\\Image002.png"));
    RunCommand([&](TInternetSearchForm& f) {
        Copy(Pattern(20, 10));
        Copy(Pattern(10, 20));
        Copy(Pattern(30, 30));
        f.ComboBox3->setCurrentIndex(3);
        ChooseFolder(QStringLiteral("C:\\photos"));
        // Setting the result directly makes the command go on to save, with no click on
        // SaveButton.
        f.ModalResult = 10;
    });
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\photos")),
              (QStringList{"Image001.png", "Image002.png", "Image003.png", "Image_1_001.png", "Image_2_002.png"}));
    EXPECT_EQ(ReadBytes(QStringLiteral("C:\\photos\\Image001.png")), old1);
    EXPECT_EQ(ReadBytes(QStringLiteral("C:\\photos\\Image002.png")), old2);
    // The second picture is the only one of 10 x 20, so this ties the number in the name to the
    // order of copying.
    EXPECT_EQ(ReadImage(QStringLiteral("C:\\photos\\Image_2_002.png")), Pattern(10, 20));
    // Saved into the shown folder: the entries are there and the last one is focused and selected.
    EXPECT_EQ(RowNames(),
              (QStringList{"Image001.png", "Image002.png", "Image003.png", "Image_1_001.png", "Image_2_002.png"}));
    // The last one means the last written, not the last row: Image003.png stands third of the five
    // names.
    EXPECT_EQ(SelectedNames(), QStringList{"Image003.png"});
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("Image003.png"));
}

TEST_F(SearchCollection, OnlyPicturesCopiedWhileTheWindowIsOpenAreCollected)
{
    MakeFolder(QStringLiteral("C:\\photos"));
    ShowFolder(QStringLiteral("C:\\photos"));
    // Put on the clipboard before the window opens. The script then finds no picture there, as
    // opening the window has emptied the clipboard.
    QGuiApplication::clipboard()->setImage(Pattern(30, 20));
    RunCommand([&](TInternetSearchForm& f) {
        EXPECT_FALSE(Win::ClipboardHasPicture());
        Win::SetClipboardText(QStringLiteral("just text"));
        Copy(Pattern(12, 12));
        Win::SetClipboardText(QStringLiteral("more text"));
        // There is no event to wait for when nothing should happen, so a fixed pause gives an
        // unwanted entry time to appear before the list is checked.
        QTest::qWait(200);
        EXPECT_EQ(Items(*f.ListBox1), QStringList{"Image 0"});
        // "Refresh Clipboard" empties the clipboard and goes on following it.
        QGuiApplication::clipboard()->setImage(Pattern(8, 8));
        ASSERT_TRUE(WaitFor([&] { return f.ListBox1->count() == 2; }));
        f.ToolButton4Click();
        EXPECT_FALSE(Win::ClipboardHasPicture());
        // Copy waits for the list to grow by one, so it fails here if the window no longer follows
        // the clipboard after being emptied.
        Copy(Pattern(9, 9));
        EXPECT_EQ(f.ListBox1->count(), 3);
        f.CancelButton->click();
    });
    // Cancel writes nothing and asks for no folder.
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\photos")), QStringList());
    // The one form is the search window itself, so no folder dialog was shown. This has to be
    // checked before the next RunCommand, which shows the window again.
    ASSERT_EQ(dialogs->Forms().size(), 1u);
    // The second opening starts afresh: the three collected pictures are gone, and so is the 9 x 9
    // one that was left on the clipboard.
    RunCommand([&](TInternetSearchForm& f) {
        EXPECT_EQ(f.ListBox1->count(), 0);
        EXPECT_FALSE(Win::ClipboardHasPicture());
    });
}

// The widths 20 and 30 tell the pictures apart, so the size label shows which one is really
// selected after each deletion, whatever its name.
TEST_F(SearchCollection, DeletingKeepsTheNamesAndSelectsTheNeighbour)
{
    RunCommand([&](TInternetSearchForm& f) {
        Copy(Pattern(10, 10));
        Copy(Pattern(20, 10));
        Copy(Pattern(30, 10));
        f.ListBox1->setCurrentRow(0);
        f.DeleteImage1Click();
        EXPECT_EQ(Items(*f.ListBox1), (QStringList{"Image 1", "Image 2"}));
        // With row 0 gone, "Image 1" moves up to row 0 and "Image 2" to row 1. The selection lands
        // on row 1, hence the width of 30.
        EXPECT_EQ(f.ListBox1->currentRow(), 1);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("Size: W=30; H=10"));
        ASSERT_EQ(f.CollectedImages->size(), 2u);
        // The pictures must stay in step with the rows: entry 0 is now the one 20 wide, which is
        // "Image 1".
        EXPECT_EQ((*f.CollectedImages)[0].picture->Width(), 20);
        f.ListBox1->setCurrentRow(1);
        f.DeleteImage1Click();
        // Deleting the last row leaves no row 1 to select, so the selection falls back to row 0.
        EXPECT_EQ(f.ListBox1->currentRow(), 0);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("Size: W=20; H=10"));
        f.ListBox1Click();
        EXPECT_EQ(f.Label4->text(), QStringLiteral("Size: W=20; H=10"));
        // A new picture is named by the count before it.
        Copy(Pattern(40, 10));
        // One picture was left, so the new one is also called "Image 1". Names may repeat, and
        // only the row tells two entries apart.
        EXPECT_EQ(Items(*f.ListBox1), (QStringList{"Image 1", "Image 1"}));

        // clearSelection leaves the current row set, so this is the case of a current row with
        // nothing selected: the button then removes nothing. With a row selected, the same button
        // empties the whole list, not just that row.
        f.ListBox1->clearSelection();
        f.ToolButton3Click();
        EXPECT_EQ(f.ListBox1->count(), 2);
        EXPECT_TRUE(f.Label4->text().isEmpty());
        f.ListBox1->setCurrentRow(0);
        f.ToolButton3Click();
        EXPECT_EQ(f.ListBox1->count(), 0);
        EXPECT_TRUE(f.CollectedImages->empty());
        f.ModalResult = 10;
    });
    // Nothing left: nothing asked, nothing written.
    EXPECT_EQ(dialogs->Forms().size(), 1u);
}

// Goes through the browser's own context menu instead of setting the clipboard from the test, so
// the picture takes the same way as one a user copies from a page.
TEST_F(SearchCollection, ThePagesOwnCopyImageIsCollected)
{
    QImage picture = Pattern(64, 48);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    server.Serve(QStringLiteral("/picture.png"), "image/png", png);
    server.Serve(QStringLiteral("/gallery.html"), "text/html",
                 "<html><body style=\"margin:0\"><img src=\"/picture.png\" width=\"64\" height=\"48\"></body></html>");
    MakeFolder(QStringLiteral("C:\\photos"));
    ShowFolder(QStringLiteral("C:\\photos"));
    RunCommand([&](TInternetSearchForm& f) {
        Go(QStringLiteral("/gallery.html"));
        // The click has to go to the widget that takes the browser's input, not to the browser
        // widget around it.
        QWidget* input = f.WebBrowser1->InputWidget();
        ASSERT_NE(input, nullptr);
        // With no margin the 64 x 48 picture sits in the top left corner, so (20, 20) lies on it
        // and the menu offers the picture's entries.
        QTest::mouseClick(input, Qt::RightButton, {}, QPoint(20, 20));
        QMenu* menu = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
        QAction* copyImage = nullptr;
        // The ampersand that marks the shortcut letter is taken out and case is ignored, so only
        // the wording of the entry has to match.
        for (QAction* action : menu->actions())
            if (action->text().remove('&').compare(QStringLiteral("Copy image"), Qt::CaseInsensitive) == 0)
                copyImage = action;
        ASSERT_NE(copyImage, nullptr);
        copyImage->trigger();
        // Triggering an action from code does not close its menu, so the popup is closed here.
        menu->close();
        ASSERT_TRUE(WaitFor([&] { return f.ListBox1->count() == 1; }));
        f.ComboBox3->setCurrentIndex(3);
        ChooseFolder(QStringLiteral("C:\\photos"));
        f.ModalResult = 10;
    });
    ASSERT_EQ(RowNames(), QStringList{"Image001.png"});
    // QImage's comparison includes the pixel format, so the original is brought to RGB32 first.
    EXPECT_EQ(ReadImage(QStringLiteral("C:\\photos\\Image001.png")), picture.convertToFormat(QImage::Format_RGB32));
}

// The first picture is written, the second fails and the third is still to come, so two stay
// collected. They go to the second folder under the numbers they already had.
TEST_F(SearchCollection, AFailedSaveKeepsTheRestForAnotherFolder)
{
    MakeFolder(QStringLiteral("C:\\photos"));
    MakeFolder(QStringLiteral("C:\\found"));
    ShowFolder(QStringLiteral("C:\\photos"));
    // A known caption shows whether the save changes it, and to what.
    Control<TPanel>(*form, "Panel24")->SetCaption(QStringLiteral("before"));
    // The path includes the folder, so the fault hits Image002.png in photos but not the file of
    // the same name in found.
    const WriteFault fault(ENOSPC, QStringLiteral("photos\\Image002.png"));
    QString captionAtRetry;
    RunCommand([&](TInternetSearchForm& f) {
        Copy(Pattern(10, 10));
        Copy(Pattern(20, 10));
        Copy(Pattern(30, 10));
        f.ComboBox3->setCurrentIndex(3);
        ChooseFolder(QStringLiteral("C:\\photos"));
        // The second folder dialog, after the failure: the user picks another folder.
        dialogs->OnFormOf<TDirectoryDialogForm>([&](TDirectoryDialogForm& d) {
            // Read while the second dialog is open, between the failure and the retry, since the
            // later saves could change the caption.
            captionAtRetry = Control<TPanel>(*form, "Panel24")->Caption();
            d.DirectTree->BrowseTo(QStringLiteral("C:\\found"));
            d.OKButton->click();
        });
        f.ModalResult = 10;
    });
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts()[0].contains(QStringLiteral("Image002.png"))) << MessageTexts()[0].toStdString();
    EXPECT_TRUE(MessageTexts()[0].endsWith(
        "\r\r2 picture(s) not saved stay collected: choose another folder for them, or Cancel to discard them."))
        << MessageTexts()[0].toStdString();
    EXPECT_EQ(captionAtRetry, QStringLiteral("Image001.png"));  // the file not written is not named
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\photos")), QStringList{"Image001.png"});
    // The numbering goes on at 2 and does not start again at Image001.png in the new folder.
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\found")), (QStringList{"Image002.png", "Image003.png"}));
    const std::vector<RgbImage> saved = PillowDecode(
        {Native(QStringLiteral("C:\\found\\Image002.png")), Native(QStringLiteral("C:\\found\\Image003.png"))});
    ASSERT_EQ(saved.size(), 2u);
    // Widths of 20 and 30 show that the failed picture was kept and written again, and that
    // neither changed places.
    EXPECT_EQ(saved[0].width, 20);
    EXPECT_EQ(saved[1].width, 30);
    EXPECT_FALSE(Control<TPanel>(*form, "Panel19")->isVisible());
    EXPECT_FALSE(Control<QProgressBar>(*form, "ProgressBar")->isVisible());
    EXPECT_FALSE(Door(*form).FolderTreesLocked());
    // The rest went to found, so the shown folder gains only the file written before the failure.
    EXPECT_EQ(RowNames(), QStringList{"Image001.png"});
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(SearchCollection, APictureTooLargeIsRefusedAndTheSizeGoesWithTheList)
{
    // The small picture comes first so that the refusal can be seen to leave the list and the size
    // label alone.
    RunCommand([&](TInternetSearchForm& f) {
        Copy(Pattern(20, 10));
        // 16,385 x 16,385 pixels lie past the program's cap of 2^28.
        QImage huge(16385, 16385, QImage::Format_Mono);
        // A new QImage holds undefined pixels until filled. One bit per pixel keeps it near 34 MB,
        // where 32 bits would take about 1 GB.
        huge.fill(0);
        // 16,385 squared is 268,468,225, just above 2^28 = 268,435,456, which is 16,384 squared.
        // The picture is handed over directly, without the clipboard.
        f.AddPicture(huge);
        EXPECT_EQ(MessageTexts(), QStringList{"The picture of 16385 x 16385 pixels is too large to collect."});
        EXPECT_EQ(Items(*f.ListBox1), QStringList{"Image 0"});
        EXPECT_EQ(f.Label4->text(), QStringLiteral("Size: W=20; H=10"));
    });
    // Opened again: an empty list and no size of a picture no longer there.
    RunCommand([&](TInternetSearchForm& f) {
        EXPECT_EQ(f.ListBox1->count(), 0);
        EXPECT_EQ(f.Label4->text(), QString());
    });
}
