/*
 * Lays out the thumbnails of the shown folder or albums on sheets, small for the preview and at
 * the printer's resolution for printing. DrawThumbSheetPreview and DrawThumbSheetPage each fill a
 * Sheet with pixel measures and hand it to DrawSheet, so both follow the same arrangement. The
 * sliders set rows and columns, TrackBar3Change derives the page count from them, and Redraw
 * repaints. Redraw has to run DrawPageFrame first, as it sets paper_ and the preview scales by
 * which the sheet is placed. The print run moves CurrentPage, and the preview follows it.
 */
#include "output/print/PrintThumbForm.h"

#include "main/catalogue/Catalogue.h"
#include "main/shared/MainWindowDoor.h"
#include "output/print/PrintPages.h"
#include "platform/classes/Texts.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Canvas.h"
#include "platform/print/PrintDialogs.h"
#include "platform/print/Printer.h"

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QSlider* Bar(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* bar = Named(new QSlider(Qt::Horizontal, parent), name);
    bar->setRange(minimum, maximum);
    bar->setTickPosition(QSlider::TicksBelow);
    return bar;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption)
{
    auto* box = Named(new QCheckBox(QString::fromLatin1(caption), parent), name);
    // The tick is set before BuildContents connects the box, so it causes no redraw.
    box->setChecked(true);
    return box;
}

}  // namespace

// Gives exactly six lines, the number DrawSheet loops over. The megapixels are rounded to two
// places: 4032 x 3024 is 12.192768 million, times 100 rounds to 1219, which gives 12.19. A size
// text that is no whole number counts as 0.
QStringList ThumbAttributeLines(const FolderCatalogue& lists, int item)
{
    const long double width = lists.slImageWidth[item].toLongLong();
    const long double height = lists.slImageHeight[item].toLongLong();
    return {
        QStringLiteral("File: ") + lists.slBitMap[item],
        QStringLiteral("File Size: ") + lists.slFileSize[item],
        QStringLiteral("File Date: ") + lists.slFileDateTime[item],
        QStringLiteral("Image Width(pixels): ") + lists.slImageWidth[item],
        QStringLiteral("Image Height(pixels): ") + lists.slImageHeight[item],
        QStringLiteral("Pixels (MP): ") + FloatToStr(Round(width * height / 1000000 * 100) / 100.0L),
    };
}

// The numbers of one sheet, in the pixels of the bitmap it is drawn on.
struct TPrintForm::Sheet {
    // contentLeft and contentTop are positions on the target; the header, number and cell
    // positions are relative to the content's own corner.
    int contentLeft, contentTop, contentWidth, contentHeight;
    int cellWidth, cellHeight;
    int headerX, headerY, headerHeight;
    int numberX, numberY, numberHeight;
    int cellsTop, attributesGap, attributesTop;
};

TPrintForm::TPrintForm(QWidget* parent)
    : TPrintPagesForm(QStringLiteral("Print Thumbnails"), "PrintForm", {568, 622}, {568, 492}, "Label7", parent,
                      [this] { BuildContents(); })
{}

void TPrintForm::BuildContents()
{
    Label7 = PreviewLabel;
    QVBoxLayout* layout = Layout;

    SpeedButton1->setArrowType(Qt::LeftArrow);
    SpeedButton2->setArrowType(Qt::RightArrow);
    TrackBar2 = Bar(this, "TrackBar2", 1, 1);
    AddPageRow({SpeedButton1, SpeedButton2, TrackBar2}, {});

    auto* layoutRow = new QHBoxLayout;
    GroupBox1 = Named(new QGroupBox(QStringLiteral("Thumbnails on Page"), this), "GroupBox1");
    auto* group1 = new QHBoxLayout(GroupBox1);
    TrackBar1 = Bar(GroupBox1, "TrackBar1", 1, 10);
    Label5 = Named(new QLabel(GroupBox1), "Label5");
    group1->addWidget(TrackBar1);
    group1->addWidget(Label5);
    GroupBox2 = Named(new QGroupBox(QStringLiteral("Columns on Page"), this), "GroupBox2");
    auto* group2 = new QHBoxLayout(GroupBox2);
    // The slider holds the columns less one, so 0 to 4 means 1 to 5 columns.
    TrackBar3 = Bar(GroupBox2, "TrackBar3", 0, 4);
    Label6 = Named(new QLabel(GroupBox2), "Label6");
    group2->addWidget(TrackBar3);
    group2->addWidget(Label6);
    layoutRow->addWidget(GroupBox1);
    layoutRow->addWidget(GroupBox2);
    auto* checks = new QVBoxLayout;
    CheckBox3 = Check(this, "CheckBox3", "Add header");
    CheckBox2 = Check(this, "CheckBox2", "Add date to header");
    CheckBox5 = Check(this, "CheckBox5", "Add file attributes");
    CheckBox4 = Check(this, "CheckBox4", "Add page number");
    for (QCheckBox* box : {CheckBox3, CheckBox2, CheckBox5, CheckBox4})
        checks->addWidget(box);
    layoutRow->addLayout(checks);
    layout->addLayout(layoutRow);
    auto* buttons = new QHBoxLayout;
    AddButtons(buttons);
    layout->addLayout(buttons);

    Handle(TrackBar1, &QSlider::valueChanged, [this] { TrackBar1Change(); });
    Handle(TrackBar2, &QSlider::valueChanged, [this] { TrackBar2Change(); });
    Handle(TrackBar3, &QSlider::valueChanged, [this] { TrackBar3Change(); });
    for (QCheckBox* box : {CheckBox2, CheckBox3, CheckBox4, CheckBox5})
        Handle(box, &QCheckBox::toggled, [this] { Redraw(); });
}

TPrintForm::~TPrintForm() = default;

void TPrintForm::FormShow()
{
    // The base call makes the controls on the first show, so it has to come before Image1 and the
    // sliders are used.
    TFirstShowForm::FormShow();
    PreviewBitmap = TBitmap(Image1->width(), Image1->height());
    CurrentPage = 0;
    ThumbsInColumn = 4;
    {
        // Without the blocker a changed value would lay out and draw the sheet here and again in
        // TrackBar3Change below.
        const QSignalBlocker quiet(TrackBar1);
        TrackBar1->setValue(ThumbsInColumn);
    }
    Label3->setText(QStringLiteral("1"));
    TrackBar3Change();
}

void TPrintForm::FormClose()
{
    // An empty bitmap makes Redraw return at once, so a late signal draws nothing after the close.
    PreviewBitmap = TBitmap();
    Image1->ClearPicture();
}

void TPrintForm::ShowPage()
{
    TPrintPagesForm::ShowPage();
    // Setting the range or value could otherwise call TrackBar2Change and draw a second time. The
    // maximum goes first, because a slider cuts a value to its current range; it stays at 1 when
    // there are no pages.
    const QSignalBlocker quiet(TrackBar2);
    TrackBar2->setMaximum(std::max(1, PageCount));
    TrackBar2->setValue(CurrentPage + 1);
}

void TPrintForm::Redraw()
{
    if (PreviewBitmap.Empty())
        return;
    DrawPageFrame();
    DrawThumbSheetPreview();
}

void TPrintForm::PrintingPage()
{
    ShowPage();
    Redraw();
}

void TPrintForm::TrackBar1Change()
{
    ThumbsInColumn = TrackBar1->value();
    Label5->setText(QString::number(ColumnsOnPage * ThumbsInColumn));
    TrackBar3Change();
}

void TPrintForm::TrackBar3Change()
{
    ColumnsOnPage = TrackBar3->value() + 1;
    const int perPage = ColumnsOnPage * ThumbsInColumn;
    // Rounds up: 10 pictures at 8 per page give (10 + 7) / 8 = 2 pages, and no pictures give 0.
    PageCount = (folder_->ShownCatalogue().Count() + perPage - 1) / perPage;
    Label6->setText(QString::number(ColumnsOnPage));
    Label4->setText(QString::number(PageCount));
    Label5->setText(QString::number(perPage));
    // Fewer pages can leave CurrentPage past the end. The inner max keeps the upper bound at 0
    // when there are no pages, as clamp needs its low bound not above its high one.
    CurrentPage = std::clamp(CurrentPage, 0, std::max(0, PageCount - 1));
    ShowPage();
    Redraw();
}

void TPrintForm::TrackBar2Change()
{
    CurrentPage = TrackBar2->value() - 1;
    Label3->setText(QString::number(CurrentPage + 1));
    Redraw();
}

void TPrintForm::DrawPageFrame()
{
    // Below 48 dots per inch the quotient rounds to 0: one hundredth of a
    // millimetre per pixel is the finest preview there is.
    TPrinter& printer = Printer();
    // Hundredths of a millimetre per preview pixel, in whole numbers. At 600 dots per inch 600 /
    // 96 rounds to 6, and 25 * 6 / 2 = 75, so a paper of 21000 x 29700 becomes 280 x 396 pixels.
    PreviewScaleX = std::max(1, 25 * RoundInt(printer.PixelsPerInchX() / double(DialogPixelsPerInch)) / 2);
    PreviewScaleY = std::max(1, 25 * RoundInt(printer.PixelsPerInchY() / double(DialogPixelsPerInch)) / 2);
    paper_ = PaperInPreview(PreviewBitmap.Width(), PreviewBitmap.Height(), PageSetupDialog1().PageWidth / PreviewScaleX,
                            PageSetupDialog1().PageHeight / PreviewScaleY);
    DrawPaper(PreviewBitmap, paper_);
}

void TPrintForm::DrawThumbSheetPreview()
{
    const TPageSetupDialog& setup = PageSetupDialog1();
    const TRect margin
        = Rect(paper_.Left + setup.MarginLeft / PreviewScaleX, paper_.Top + setup.MarginTop / PreviewScaleY,
               paper_.Right - setup.MarginRight / PreviewScaleX, paper_.Bottom - setup.MarginBottom / PreviewScaleY);
    if (CheckBox1->isChecked())
        DrawMarginRect(PreviewBitmap.Canvas(), margin);
    Sheet sheet{};
    sheet.contentLeft = margin.Left + 5;
    sheet.contentTop = margin.Top + 1;
    sheet.contentWidth = margin.Width() - 6;
    sheet.contentHeight = margin.Height() - 2;
    // The 30 pixels cover the 20 above the cells and some room below them. A margin height of 370
    // with 4 rows gives 340 / 4 = 85.
    sheet.cellHeight = RoundInt((margin.Height() - 30) / (long double)ThumbsInColumn);
    sheet.cellWidth = sheet.cellHeight;
    sheet.headerX = 5;
    sheet.headerY = 2;
    sheet.headerHeight = 8;
    sheet.numberX = sheet.contentWidth - 10;
    sheet.numberY = sheet.contentHeight - 8;
    sheet.numberHeight = 6;
    sheet.cellsTop = 20;
    sheet.attributesGap = 3;
    sheet.attributesTop = 21;
    DrawSheet(PreviewBitmap, sheet);
    Image1->Picture.Assign(&PreviewBitmap);
    Image1->update();
}

// Needs PrinterScaleX and PrinterScaleY, which the print run sets before it draws a page. mmX and
// mmY take millimetres: at 600 dots per inch sx is about 0.2362, so mmX(5) is 118 pixels.
TBitmap TPrintForm::DrawThumbSheetPage()
{
    const double sx = PrinterScaleX, sy = PrinterScaleY;
    const TPageSetupDialog& setup = PageSetupDialog1();
    const auto mmX = [sx](double mm) { return RoundInt(mm * 100 * sx); };
    const auto mmY = [sy](double mm) { return RoundInt(mm * 100 * sy); };
    TBitmap page(RoundInt(setup.PageWidth * sx), RoundInt(setup.PageHeight * sy));
    const int left = RoundInt(setup.MarginLeft * sx), top = RoundInt(setup.MarginTop * sy);
    const int right = RoundInt(setup.MarginRight * sx), bottom = RoundInt(setup.MarginBottom * sy);
    Sheet sheet{};
    sheet.contentLeft = left + mmX(5);
    sheet.contentTop = top + mmY(1);
    // Height from the content's top to 1 mm above the bottom margin. Both cell sizes come from it,
    // so more rows make the cells narrower as well as lower.
    const int rest = page.Height() - bottom - mmY(1) - sheet.contentTop;
    sheet.contentWidth = page.Width() - right - mmX(5) - sheet.contentLeft - mmX(6);
    sheet.contentHeight = rest - mmY(2);
    sheet.cellHeight = RoundInt((rest - mmY(30)) / (long double)ThumbsInColumn);
    sheet.cellWidth = RoundInt((rest - mmX(30)) / (long double)ThumbsInColumn);
    sheet.headerX = mmX(5);
    sheet.headerY = mmY(2);
    sheet.headerHeight = mmY(8);
    sheet.numberX = sheet.contentWidth - mmX(10);
    sheet.numberY = sheet.contentHeight - mmY(8);
    sheet.numberHeight = mmY(6);
    sheet.cellsTop = mmY(20);
    sheet.attributesGap = mmX(3);
    sheet.attributesTop = mmY(21);
    DrawSheet(page, sheet);
    return page;
}

// Draws onto a bitmap of the content's size first, which cuts off whatever runs past it, then
// copies that to the target. If the margins leave no room, the target stays as it was.
void TPrintForm::DrawSheet(TBitmap& target, const Sheet& sheet)
{
    if (sheet.contentWidth <= 0 || sheet.contentHeight <= 0)
        return;
    TBitmap content(sheet.contentWidth, sheet.contentHeight);
    TCanvas& canvas = content.Canvas();
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Color = clBlack;
    canvas.Brush.Style = bsClear;
    if (CheckBox3->isChecked()) {
        SetFontHeight(canvas.Font, sheet.headerHeight);
        QString header = (folder_->FoldersPageShowing() ? QStringLiteral("Folder: ") : QStringLiteral("Albums: "))
            + folder_->SelectedPlaceName();
        // The date is part of the header text, so this box has no effect while the header is off.
        if (CheckBox2->isChecked()) {
            const QDate today = QDate::currentDate();
            header += QStringLiteral(" (Date: %1/%2/%3)")
                          .arg(today.day())
                          .arg(today.month())
                          .arg(today.year(), 4, 10, QLatin1Char('0'));
        }
        canvas.TextOut(sheet.headerX, sheet.headerY, header);
    }
    if (CheckBox4->isChecked()) {
        SetFontHeight(canvas.Font, sheet.numberHeight);
        canvas.TextOut(sheet.numberX, sheet.numberY, QString::number(CurrentPage + 1));
    }
    const int lineHeight = sheet.cellHeight / 10;
    SetFontHeight(canvas.Font, lineHeight);
    const int columnWidth = ColumnsOnPage > 1 ? RoundInt(sheet.contentWidth / (long double)ColumnsOnPage) : 0;
    const FolderCatalogue& lists = folder_->ShownCatalogue().Lists();
    const int perPage = ColumnsOnPage * ThumbsInColumn;
    for (int c = 0; c < ColumnsOnPage; ++c) {
        for (int r = 0; r < ThumbsInColumn; ++r) {
            // Fills one column downwards before the next: on the second page with 2 columns of 4,
            // column 1, row 2 is item 8 + 4 + 2 = 14.
            const int item = CurrentPage * perPage + c * ThumbsInColumn + r;
            if (item >= lists.Count())
                break;
            if (sheet.cellWidth > 0 && sheet.cellHeight > 0) {
                TBitmap cell(sheet.cellWidth, sheet.cellHeight);
                TCanvas& cellCanvas = cell.Canvas();
                cellCanvas.Pen.Color = preferences_->CellColours().Rect;
                cellCanvas.Brush.Color = preferences_->CellColours().Back;
                const TRect whole = Rect(0, 0, cell.Width(), cell.Height());
                cellCanvas.Rectangle(whole);
                if (TBitmap* thumbnail = lists.Cell(item))
                    cellCanvas.StretchDraw(whole, *thumbnail);
                // The thumbnail covers the frame drawn before it, so the frame is drawn again,
                // with a clear brush that leaves the picture visible. Where Cell gives null, the
                // plain background stays.
                cellCanvas.Brush.Style = bsClear;
                cellCanvas.Rectangle(whole);
                canvas.Draw(columnWidth * c, sheet.cellsTop + sheet.cellHeight * r, cell);
            }
            if (!CheckBox5->isChecked())
                continue;
            // Each line is cut at its column's right edge (the content's
            // edge for the last column), never drawn over the next cell.
            const QStringList lines = ThumbAttributeLines(lists, item);
            const int x = sheet.cellWidth + sheet.attributesGap + columnWidth * c;
            // With a content width of 248 and 2 columns, columnWidth is 124: column 0 cuts its
            // text at 124 and column 1 at 248. A single column has columnWidth 0 and takes the
            // content's width.
            const int columnRight = columnWidth > 0 && c < ColumnsOnPage - 1 ? columnWidth * (c + 1) : content.Width();
            for (int k = 0; k < 6; ++k) {
                const int y = sheet.attributesTop + sheet.cellHeight * r + k * lineHeight;
                canvas.TextRect(Rect(x, y, columnRight, content.Height()), x, y, lines[k]);
            }
        }
    }
    target.Canvas().Draw(sheet.contentLeft, sheet.contentTop, content);
}
