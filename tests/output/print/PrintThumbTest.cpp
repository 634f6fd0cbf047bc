// "Print Thumbnails": the contact sheet's layout, its preview on the paper,
// the attribute lines, and pages printed into a PDF file that poppler reads
// back as the pages the window drew.

#include "PrintFixture.h"

#include "main/catalogue/Catalogue.h"
#include "output/print/PrintThumbForm.h"
#include "platform/print/PrintDialogs.h"
#include "platform/print/Printer.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace {

using PrintThumbTest = PrintFixture;

// Items fill one column downwards before the next starts, so the top of the second column is item
// 4 and not item 1. At 4 to a page 17 items take 5 pages; a second column makes it 8 to a page and
// 3 pages.
TEST_F(PrintThumbTest, SeventeenItemsRunDownTwoColumnsOfFourOnThreePages)
{
    ShowNumbered(17);
    InWindow<TPrintForm>("ToolButton30Click", [&](TPrintForm& f) {
        EXPECT_EQ(f.windowTitle(), "Print Thumbnails");
        EXPECT_EQ(f.Label4->text(), "5");
        f.TrackBar3->setValue(1);
        EXPECT_EQ(f.Label6->text(), "2");
        EXPECT_EQ(f.Label5->text(), "8");
        EXPECT_EQ(f.Label4->text(), "3");

        // Page 1 at 300 dpi: A4 is 2480 x 3508; the content starts 5 mm
        // inside the 25 mm margin (354, 307), cells start 20 mm lower and
        // are 635 pixels square; the second column starts at 354 + 850.
        const TBitmap first = PageAt300(f, 1);
        ASSERT_EQ(first.Width(), 2480);
        ASSERT_EQ(first.Height(), 3508);
        // 236 pixels are 20 mm at 300 dpi (20 / 25.4 * 300 = 236.2), so the first cell starts at
        // row 543. Half of 635 is 317, and adding it to a cell's corner samples the middle of the
        // thumbnail.
        const int cellTop = 307 + 236, cellMiddle = 317;
        EXPECT_EQ(PagePixel(first, 354 + cellMiddle, cellTop + cellMiddle), ColourOf(0).rgb());
        EXPECT_EQ(PagePixel(first, 354 + cellMiddle, cellTop + 635 + cellMiddle), ColourOf(1).rgb());
        EXPECT_EQ(PagePixel(first, 1204 + cellMiddle, cellTop + cellMiddle), ColourOf(4).rgb());
        // The cell's black frame starts exactly at column 1204. The first column's cells end
        // before 354 + 635 = 989, so 1203 still lies in the white gap.
        EXPECT_EQ(PagePixel(first, 1204, cellTop + cellMiddle), qRgb(0, 0, 0));
        EXPECT_EQ(PagePixel(first, 1203, cellTop + cellMiddle), qRgb(255, 255, 255));

        f.SpeedButton2->click();
        f.SpeedButton2->click();
        f.SpeedButton2->click();  // already on the last page
        EXPECT_EQ(f.Label3->text(), "3");
        EXPECT_EQ(f.TrackBar2->value(), 3);
        const TBitmap third = PageAt300(f, 3);
        // Pages start at items 0, 8 and 16. The third therefore has a single thumbnail, and the
        // cells below and beside it stay blank paper.
        EXPECT_EQ(PagePixel(third, 354 + cellMiddle, cellTop + cellMiddle), ColourOf(16).rgb());
        EXPECT_EQ(PagePixel(third, 354 + cellMiddle, cellTop + 635 + cellMiddle), qRgb(255, 255, 255));
        EXPECT_EQ(PagePixel(third, 1204 + cellMiddle, cellTop + cellMiddle), qRgb(255, 255, 255));

        // Fewer pages than the current one: the last page is shown.
        f.TrackBar1->setValue(10);
        // Ten rows in two columns make 20 cells, which hold the 17 items on one page. Page 3 no
        // longer exists, so the window has to come back to page 1.
        EXPECT_EQ(f.Label4->text(), "1");
        EXPECT_EQ(f.Label3->text(), "1");
        EXPECT_EQ(f.Label5->text(), "20");
        f.SpeedButton1->click();
        // CurrentPage counts from 0 while Label3 counts from 1, so stepping back on the first page
        // must leave 0, not -1.
        EXPECT_EQ(f.CurrentPage, 0);
        f.ModalResult = mrOk;
    });
}

TEST_F(PrintThumbTest, PagesTwoToThreeOfFivePrintIntoPdfAsDrawn)
{
    ShowNumbered(17);
    const QString pdf = PdfPath(QStringLiteral("sheet.pdf"));
    std::vector<QImage> drawn;
    InWindow<TPrintForm>("ToolButton30Click", [&](TPrintForm& f) {
        EXPECT_EQ(f.Label4->text(), "5");
        // The script has to be in place before BitBtn3Click, because it acts on the print dialog
        // which that call opens.
        dialogs->OnFormOf<TPrintDialog>([&](TPrintDialog& d) {
            EXPECT_EQ(d.FromBox->minimum(), 1);
            EXPECT_EQ(d.ToBox->maximum(), 5);
            EXPECT_TRUE(d.AllButton->isChecked());
            d.PrinterBox->setCurrentText(TPrintDialog::PdfEntry());
            d.FileEdit->setText(pdf);
            // Nothing here clicks PagesButton. Changing the range boxes is what moves the choice
            // away from AllButton, which was checked until now.
            d.FromBox->setValue(2);
            d.ToBox->setValue(3);
            EXPECT_TRUE(d.PagesButton->isChecked());
            d.ModalResult = mrOk;
        });
        f.BitBtn3Click();
        EXPECT_EQ(f.Label3->text(), "3");
        EXPECT_EQ(f.TrackBar2->value(), 3);
        for (int page : {2, 3})
            drawn.push_back(PageAt300(f, page).ToQImage().convertToFormat(QImage::Format_RGB32));
    });
    const QMap<QString, QString> info = PdfInfo(pdf);
    EXPECT_EQ(info.value("Pages"), "2");
    EXPECT_TRUE(info.value("Page size").endsWith("(A4)")) << info.value("Page size").toStdString();
    const std::vector<QImage> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_NEAR(pages[i].width(), 2480, 1);
        EXPECT_NEAR(pages[i].height(), 3508, 1);
        EXPECT_GT(ShareAlike(pages[i], drawn[i], 24), 0.99) << "page " << i + 2;
    }
    // The first thumbnail of each page printed: items 4 and 8.
    const auto near = [](QRgb printed, QColor colour) {
        return std::abs(qRed(printed) - colour.red()) <= 16 && std::abs(qGreen(printed) - colour.green()) <= 16
            && std::abs(qBlue(printed) - colour.blue()) <= 16;
    };
    // Checks against known colours, as the comparison above would also pass if window and printer
    // drew the same wrong item. At 4 to a page, page 2 starts with item 4 and page 3 with item 8.
    EXPECT_TRUE(near(pages[0].pixel(354 + 317, 543 + 317), ColourOf(4)));
    EXPECT_TRUE(near(pages[1].pixel(354 + 317, 543 + 317), ColourOf(8)));
    // No working file may be left behind. The names looked for start with a dot, so without
    // QDir::Hidden the list would skip them and be empty in any case.
    EXPECT_EQ(QDir(temp.path()).entryList({QStringLiteral(".~pixvale*")}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(PrintThumbTest, CancelledPrintDialogPrintsNothing)
{
    ShowNumbered(2);
    InWindow<TPrintForm>("ToolButton30Click", [&](TPrintForm& f) {
        dialogs->OnFormOf<TPrintDialog>([&](TPrintDialog& d) { d.ModalResult = mrCancel; });
        f.BitBtn3Click();
    });
    EXPECT_FALSE(QFile::exists(PdfPath(QStringLiteral("default.pdf"))));
}

TEST_F(PrintThumbTest, PdfInAMissingFolderIsRefusedWithoutAFile)
{
    ShowNumbered(2);
    const QString pdf = PdfPath(QStringLiteral("missing/sheet.pdf"));
    InWindow<TPrintForm>("ToolButton30Click", [&](TPrintForm& f) {
        dialogs->OnFormOf<TPrintDialog>([&](TPrintDialog& d) {
            d.FileEdit->setText(pdf);
            d.ModalResult = mrOk;
        });
        f.BitBtn3->click();
        EXPECT_FALSE(Printer().Printing());
    });
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts()[0].contains(pdf)) << MessageTexts()[0].toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

// One resolution with the scale and paper size expected from it. The paper's sides are A4 in
// hundredths of a millimetre divided by the scale: 21000 / 150 = 140 and 29700 / 150 = 198. At
// half the resolution the scale is halved to 75 and the paper doubles to 280 x 396.
struct PreviewCase {
    int dotsPerInch;
    int previewScale;
    int paperWidth;
    int paperHeight;
};

TEST_F(PrintThumbTest, PreviewPaperFollowsThePrinterResolution)
{
    ShowNumbered(1);
    for (const PreviewCase& c : {PreviewCase{1200, 150, 140, 198}, PreviewCase{600, 75, 280, 396}}) {
        Printer().SetPdfDotsPerInch(c.dotsPerInch);
        InWindow<TPrintForm>("ToolButton30Click", [&](TPrintForm& f) {
            EXPECT_EQ(f.PreviewScaleX, c.previewScale);
            EXPECT_EQ(f.PreviewScaleY, c.previewScale);
            const QImage preview = f.PreviewBitmap.ToQImage();
            ASSERT_EQ(preview.size(), QSize(568, 492));
            // The paper sits in the middle of the preview. For 140 x 198 that gives left 214, top
            // 147, right 353 and bottom 344; the - 1 makes right and bottom the outline's own last
            // pixels.
            const int left = (568 - c.paperWidth) / 2, top = (492 - c.paperHeight) / 2;
            const int right = left + c.paperWidth - 1, bottom = top + c.paperHeight - 1;
            EXPECT_EQ(PixelOf(preview, left - 1, top), QColor(0xC0, 0xC0, 0xC0));
            EXPECT_EQ(PixelOf(preview, left, top), QColor(Qt::black));
            EXPECT_EQ(PixelOf(preview, right, bottom), QColor(Qt::black));
            EXPECT_EQ(PixelOf(preview, left + 2, top + 2), QColor(Qt::white));
            EXPECT_EQ(PixelOf(preview, right + 5, bottom + 5), QColor(Qt::black));  // shadow
            EXPECT_EQ(PixelOf(preview, right + 3, bottom + 3), QColor(0x80, 0x80, 0x80));
            EXPECT_EQ(PixelOf(preview, right + 6, bottom + 6), QColor(0xC0, 0xC0, 0xC0));
        });
    }
}

// A print window made at start-up holds no print or page-setup dialog until it
// needs one; its first preview makes the page setup, whose landscape paper then
// turns the preview's paper.
TEST_F(PrintThumbTest, PageSetupIsMadeOnFirstUseAndItsLandscapeTurnsThePaper)
{
    ShowNumbered(1);
    EXPECT_TRUE(printForm->findChildren<TPageSetupDialog*>().isEmpty());
    EXPECT_TRUE(printForm->findChildren<TPrintDialog*>().isEmpty());
    Printer().SetPdfDotsPerInch(1200);
    InWindow<TPrintForm>("ToolButton30Click", [&](TPrintForm& f) {
        dialogs->OnFormOf<TPageSetupDialog>([](TPageSetupDialog& d) {
            d.LandscapeButton->setChecked(true);
            d.ModalResult = mrOk;
        });
        f.BitBtn2->click();
        const QImage preview = f.PreviewBitmap.ToQImage();
        ASSERT_EQ(preview.size(), QSize(568, 492));
        // Landscape swaps the sides to 198 x 140, so the paper now starts at (185, 176) and its
        // far corner is (382, 315).
        const int left = (568 - 198) / 2, top = (492 - 140) / 2;
        EXPECT_EQ(PixelOf(preview, left - 1, top), QColor(0xC0, 0xC0, 0xC0));
        EXPECT_EQ(PixelOf(preview, left, top), QColor(Qt::black));
        EXPECT_EQ(PixelOf(preview, left + 197, top + 139), QColor(Qt::black));
        EXPECT_EQ(PixelOf(preview, left + 2, top + 2), QColor(Qt::white));
    });
    EXPECT_EQ(printForm->findChildren<TPageSetupDialog*>().size(), 1);
    EXPECT_TRUE(printForm->findChildren<TPrintDialog*>().isEmpty());
}

TEST_F(PrintThumbTest, LowResolutionPrinterStillGivesAPreview)
{
    ShowNumbered(1);
    Printer().SetPdfDotsPerInch(40);
    InWindow<TPrintForm>("ToolButton30Click", [&](TPrintForm& f) {
        // The scale stops at 1 on so coarse a printer. (284, 246) is the middle of the preview,
        // where white means that paper was drawn and not just the grey background.
        EXPECT_EQ(f.PreviewScaleX, 1);
        EXPECT_EQ(PixelOf(f.PreviewBitmap.ToQImage(), 284, 246), QColor(Qt::white));
    });
}

TEST_F(PrintThumbTest, WithoutCheckBoxesThePageHoldsCellsTwentyMillimetresDown)
{
    ShowNumbered(3);
    InWindow<TPrintForm>("ToolButton30Click", [&](TPrintForm& f) {
        // Draws the page anew at each call, so it sees the check boxes as they are at that moment.
        // Rows are scanned from the top, the mask drops the alpha byte, and a blank page gives -1.
        const auto firstInkRow = [&] {
            const QImage page = PageAt300(f, 1).ToQImage().convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    if ((page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                        return y;
            return -1;
        };
        EXPECT_LT(firstInkRow(), 307 + 236);  // the header
        for (QCheckBox* box : {f.CheckBox1, f.CheckBox2, f.CheckBox3, f.CheckBox4, f.CheckBox5})
            box->setChecked(false);
        // With the boxes off, the first ink is the cells' top frame at row 543: the cells keep
        // their place and do not move up into the free space.
        EXPECT_EQ(firstInkRow(), 307 + 236);
    });
}

TEST(ThumbAttributeLines, NameSizesAndMegapixels)
{
    FolderCatalogue lists;
    // Megapixels are width times height in millions, to two decimals without trailing zeros: 2592
    // x 1944 = 5038848 gives 5.04, 640 x 480 = 307200 gives 0.31, and 3000 x 2000 gives plain 6.
    const struct {
        const char* width;
        const char* height;
        const char* megapixels;
    } cases[] = {
        {"3000", "2000", "Pixels (MP): 6"}, {"2592", "1944", "Pixels (MP): 5.04"}, {"640", "480", "Pixels (MP): 0.31"}};
    for (const auto& c : cases) {
        lists.slBitMap.Add(QStringLiteral("a.jpg"));
        lists.slFileSize.Add(QStringLiteral("1,234 KB"));
        lists.slFileDateTime.Add(QStringLiteral("05.03.2024 10:00:00"));
        lists.slImageWidth.Add(QLatin1String(c.width));
        lists.slImageHeight.Add(QLatin1String(c.height));
        const QStringList lines = ThumbAttributeLines(lists, lists.Count() - 1);
        EXPECT_EQ(lines,
                  QStringList({"File: a.jpg", "File Size: 1,234 KB", "File Date: 05.03.2024 10:00:00",
                               QStringLiteral("Image Width(pixels): ") + c.width,
                               QStringLiteral("Image Height(pixels): ") + c.height, c.megapixels}));
    }
}

}  // namespace
