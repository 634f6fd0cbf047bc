// "Print Image(s)": the pictures of the selection fitted into columns and
// rows, the page buttons, the refusal of video files, the preview paper, and
// pages printed into a PDF file as drawn.

#include "PrintFixture.h"
#include "main/foldertree/ShellTree.h"

#include "output/print/PrintImageForm.h"
#include "platform/forms/Controls.h"
#include "platform/print/PrintDialogs.h"
#include "platform/print/Printer.h"
#include "tests/support/WindowControls.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Drives the "Print Image(s)" window through its command and checks its labels, its drawn pages,
// its preview and the PDF it prints. Most tests show numbered pictures of known colours, select
// rows, and then work inside InWindow, whose script runs while the window is open. The expected
// pixels follow from the picture and cell sizes, so a change to margins, gaps or fill order shows
// up as a wrong colour at a named point. The two JPEG tests call LoadImage directly, without
// opening the window.
class PrintImageTest : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        // Made here so that LoadImage can be called before any main window exists;
        // AttachPrintWindows later keeps this one.
        printImageForm = std::make_unique<TPrintImageForm>();
    }
};

TEST(FitPicture, KeepsProportionsWithinTheCell)
{
    // The smaller of the two scales wins: 3000 x 2000 in 900 x 1000 takes 0.3 and gives 900 x 600.
    // The second case rounds 666.7 up to 667, and the last shows that small pictures are enlarged.
    const struct {
        int w, h, cw, ch;
        QSize fitted;
    } cases[] = {
        {3000, 2000, 900, 1000, {900, 600}}, {2000, 3000, 900, 1000, {667, 1000}}, {100, 100, 50, 80, {50, 50}},
        {4000, 1000, 900, 100, {400, 100}},  {10, 10, 900, 1000, {900, 900}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitPicture(c.w, c.h, c.cw, c.ch), c.fitted) << c.w << "x" << c.h;
}

TEST_F(PrintImageTest, ThreePicturesInTwoColumnsOfTwoFitOnOnePage)
{
    ShowNumbered(3, 300, 200);
    SelectAll();
    InWindow<TPrintImageForm>("ToolButton37Click", [&](TPrintImageForm& f) {
        EXPECT_EQ(f.windowTitle(), "Print Image(s)");
        EXPECT_EQ(f.Label5->text(), "Print 3 image(s)");
        EXPECT_EQ(f.Label4->text(), "3");
        EXPECT_FALSE(f.Panel4->isVisible());
        // One picture a page gave three pages; two rows by two columns make four cells, enough for
        // all three pictures.
        f.UpDown1->setValue(2);
        f.UpDown2->setValue(2);
        EXPECT_EQ(f.Label4->text(), "1");
        EXPECT_EQ(f.StaticText1->text(), "2");
        EXPECT_EQ(f.StaticText2->text(), "2");
        // At 300 dpi the content is 1890 x 2918 from (295, 295): cells of
        // 945 x 1459, the pictures 945 x 630, the second 638 lower.
        const TBitmap page = PageAt300(f, 1);
        EXPECT_EQ(PagePixel(page, 295 + 5, 295 + 5), ColourOf(0).rgb());
        // The last pixel of the first picture: 300 x 200 scaled by 945 / 300 = 3.15 is 945 x 630.
        EXPECT_EQ(PagePixel(page, 295 + 944, 295 + 629), ColourOf(0).rgb());
        EXPECT_EQ(PagePixel(page, 295 + 5, 295 + 632), qRgb(255, 255, 255));
        // The second picture starts 8 pixels below the first one's end (630 + 8), not at the next
        // cell's top, 1459.
        EXPECT_EQ(PagePixel(page, 295 + 5, 295 + 638), ColourOf(1).rgb());
        EXPECT_EQ(PagePixel(page, 295 + 5, 295 + 637), qRgb(255, 255, 255));
        // The third picture heads the second column, so the cells fill downwards before they fill
        // across.
        EXPECT_EQ(PagePixel(page, 295 + 945, 295 + 5), ColourOf(2).rgb());
        EXPECT_EQ(PagePixel(page, 295 + 945, 295 + 638 + 5), qRgb(255, 255, 255));
    });
}

TEST_F(PrintImageTest, PageButtonsStayWithinThePages)
{
    ShowNumbered(3, 4, 3);
    SelectAll();
    InWindow<TPrintImageForm>("ToolButton37Click", [&](TPrintImageForm& f) {
        // Button 4 goes to the last page, 2 forward, 1 back and 3 to the first. Label3 counts from
        // 1 and CurrentPage from 0, and a step past either end leaves the page as it is.
        f.SpeedButton4->click();
        EXPECT_EQ(f.Label3->text(), "3");
        f.SpeedButton2->click();
        EXPECT_EQ(f.Label3->text(), "3");
        f.SpeedButton1->click();
        EXPECT_EQ(f.Label3->text(), "2");
        f.SpeedButton3->click();
        EXPECT_EQ(f.Label3->text(), "1");
        f.SpeedButton1->click();
        EXPECT_EQ(f.CurrentPage, 0);
    });
}

TEST_F(PrintImageTest, PreviewPaperAt600DotsPerInch)
{
    ShowNumbered(1, 4, 3);
    // Set before the window opens, because the preview is examined as soon as the script starts.
    Printer().SetPdfDotsPerInch(600);
    InWindow<TPrintImageForm>("ToolButton37Click", [&](TPrintImageForm& f) {
        const QImage preview = f.PreviewBitmap.ToQImage();
        ASSERT_EQ(preview.size(), QSize(515, 485));
        // The paper, 258 x 365 with its black border, sits in the middle of the preview: left is
        // 257 / 2 = 128 and top is 120 / 2 = 60.
        const int left = (515 - 258) / 2, top = (485 - 365) / 2;
        EXPECT_EQ(PixelOf(preview, left - 1, top + 10), QColor(0xC0, 0xC0, 0xC0));
        EXPECT_EQ(PixelOf(preview, left, top + 10), QColor(Qt::black));
        EXPECT_EQ(PixelOf(preview, left + 257, top + 364), QColor(Qt::black));
        EXPECT_EQ(PixelOf(preview, left + 258, top + 10), QColor(0x80, 0x80, 0x80));  // the shadow
        // The shadow covers the 5 columns from 258 to 262 right of the paper, so the background
        // begins again here.
        EXPECT_EQ(PixelOf(preview, left + 263, top + 10), QColor(0xC0, 0xC0, 0xC0));
        EXPECT_EQ(PixelOf(preview, left + 262, top + 369), QColor(Qt::black));  // the shadow's corner
    });
}

TEST_F(PrintImageTest, SelectionWithAVideoIsRefused)
{
    MakeFolder(QStringLiteral("C:\\photos"));
    WritePicture(QStringLiteral("C:\\photos\\a.bmp"), 8, 8, Qt::red);
    WriteBytes(QStringLiteral("C:\\photos\\b.avi"), MakeAvi(8, 8, {Qt::blue}));
    StartUp();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
    FinishBuild();
    // The windows are attached by hand because this folder is not made by ShowNumbered; StartUp
    // has to come first, as attaching needs the main window.
    AttachPrintWindows();
    SelectAll();
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton37Click")));
    EXPECT_EQ(MessageTexts(),
              QStringList({"The selected items contains video files.\rDeselect item with video file and "
                           "try again, please!"}));
    // The message comes in place of the print window, so no form may have opened.
    EXPECT_TRUE(dialogs->Forms().empty());
}

TEST_F(PrintImageTest, EmptySelectionPrintsNothing)
{
    ShowNumbered(2, 4, 3);
    Select({});
    InWindow<TPrintImageForm>("ToolButton37Click", [&](TPrintImageForm& f) {
        EXPECT_EQ(f.Label5->text(), "Print 0 image(s)");
        EXPECT_EQ(f.Label4->text(), "0");
        // The page number still reads 1 with no pages, and the last-page button must not take
        // CurrentPage to -1.
        EXPECT_EQ(f.Label3->text(), "1");
        f.SpeedButton4->click();
        EXPECT_EQ(f.CurrentPage, 0);
        // The dialog is answered with OK, so the absent file below comes from the empty selection
        // and not from a cancelled dialog.
        AnswerPrintToPdf(PdfPath(QStringLiteral("none.pdf")));
        f.BitBtn3Click();
    });
    EXPECT_FALSE(QFile::exists(PdfPath(QStringLiteral("none.pdf"))));
}

TEST_F(PrintImageTest, PagesPrintIntoPdfAsDrawn)
{
    ShowNumbered(2, 300, 200);
    SelectAll();
    const QString pdf = PdfPath(QStringLiteral("pictures.pdf"));
    std::vector<QImage> drawn;
    InWindow<TPrintImageForm>("ToolButton37Click", [&](TPrintImageForm& f) {
        AnswerPrintToPdf(pdf);
        f.BitBtn3Click();
        // Drawn after printing, since PageAt300 changes the window's page and scales.
        for (int page : {1, 2})
            drawn.push_back(PageAt300(f, page).ToQImage().convertToFormat(QImage::Format_RGB32));
    });
    EXPECT_EQ(PdfInfo(pdf).value("Pages"), "2");
    const std::vector<QImage> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    // JPEG compression in the PDF shifts single pixels, so block means are compared, with up to 24
    // levels of difference per channel.
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_GT(ShareAlike(pages[i], drawn[i], 24), 0.99) << "page " << i + 1;
    // Shows that the measure can tell the pages apart. The white paper matches on both, so the
    // share drops only by the picture's area, where the green of the two colours differs by about
    // 97.
    EXPECT_LT(ShareAlike(pages[0], drawn[1], 24), 0.9);
}

TEST_F(PrintImageTest, JpegReadingHidesPreparingNearItsEnd)
{
    ShowNumbered(1, 4, 3);
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(Native(QStringLiteral("C:\\photos\\big.jpg")), "JPG"));
    printImageForm->EnsureContents();  // the controls are made on the window's first show
    printImageForm->Panel4->show();
    TBitmap bitmap;
    // The result is the photo's own size, while the bitmap holds the reduced picture: 640 x 480 at
    // 1/8 is 80 x 60, which just fills the cell's width.
    const QSize own = printImageForm->LoadImage(bitmap, QStringLiteral("C:\\photos\\big.jpg"), {80, 80});
    EXPECT_EQ(own, QSize(640, 480));
    EXPECT_EQ(bitmap.Width(), 80);  // decoded at 1/8
    EXPECT_EQ(bitmap.Height(), 60);
    EXPECT_FALSE(printImageForm->Panel4->isVisible());
    printImageForm->JpegProgress(50);
    // isHidden() reads the panel's own state, whereas isVisible() also depends on its window being
    // shown.
    EXPECT_FALSE(printImageForm->Panel4->isHidden());
    printImageForm->JpegProgress(95);
    EXPECT_TRUE(printImageForm->Panel4->isHidden());
}

TEST_F(PrintImageTest, JpegReadBeforeTheFirstShowMakesNoControls)
{
    MakeFolder(QStringLiteral("C:\\photos"));
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(Native(QStringLiteral("C:\\photos\\big.jpg")), "JPG"));
    TBitmap bitmap;
    // No EnsureContents comes before this call, so LoadImage has to report progress without a
    // panel to hide.
    EXPECT_EQ(printImageForm->LoadImage(bitmap, QStringLiteral("C:\\photos\\big.jpg"), {80, 80}), QSize(640, 480));
    EXPECT_EQ(bitmap.Width(), 80);
    EXPECT_EQ(bitmap.Height(), 60);
    // Looked up by name among the children, which finds nothing as long as the read has not
    // created the controls.
    EXPECT_EQ(printImageForm->findChild<TPanel*>(QStringLiteral("Panel4")), nullptr);
}

}  // namespace
