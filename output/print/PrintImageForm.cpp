/*
 * Lays the selected pictures out in columns on pages and draws a page either into the preview or
 * into a bitmap at printer scale. FormShow takes the selected rows into PrintList and resets the
 * layout; a layout change goes through LayoutChanged, which counts the pages and calls Redraw.
 * Preview and print share DrawContent, but the preview keeps decoded pictures in decoded_ while
 * printing reads the files afresh. Both add unreadable files to LeftOut.
 */
#include "output/print/PrintImageForm.h"

#include "main/catalogue/Catalogue.h"
#include "main/shared/MainWindowDoor.h"
#include "output/print/PrintPages.h"
#include "platform/classes/FileSearch.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"
#include "platform/print/PrintDialogs.h"
#include "platform/print/Printer.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QToolButton* PageButton(QWidget* parent, const char* name, const char* caption, const char* hint)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setText(QString::fromLatin1(caption));
    button->setToolTip(QString::fromLatin1(hint));
    return button;
}

QSpinBox* UpDown(QWidget* parent, const char* name, int maximum)
{
    auto* box = Named(new QSpinBox(parent), name);
    // The minimum of 1 matters: the product of both boxes is the divisor in LayoutChanged.
    box->setRange(1, maximum);
    return box;
}

}  // namespace

// The longer side is fitted first, and the other side takes over if the result does not fit. A 400
// x 200 picture in a 100 x 40 cell first becomes 100 x 50, which is too high, and so ends as 80 x
// 40. Small pictures are enlarged: 10 x 5 in 100 x 100 gives 100 x 50.
QSize FitPicture(int w, int h, int cw, int ch)
{
    if (w <= 0 || h <= 0)
        return {0, 0};
    int width, height;
    if (h < w) {
        width = cw;
        // The long double keeps the product out of int range limits and the quotient from being
        // cut. A very flat picture can still round to height 0, which DrawContent skips as an
        // empty size.
        height = RoundInt((long double)cw * h / w);
        if (height > ch) {
            height = ch;
            width = RoundInt((long double)ch * w / h);
        }
    } else {
        height = ch;
        width = RoundInt((long double)ch * w / h);
        if (width > cw) {
            width = cw;
            height = RoundInt((long double)cw * h / w);
        }
    }
    return {width, height};
}

// The callback uses members of this class, so it must not run before construction is complete.
TPrintImageForm::TPrintImageForm(QWidget* parent)
    : TPrintPagesForm(QStringLiteral("Print Image(s)"), "PrintImageForm", {515, 567}, {515, 485}, "Label6", parent,
                      [this] { BuildContents(); })
{}

void TPrintImageForm::BuildContents()
{
    Label6 = PreviewLabel;
    QVBoxLayout* layout = Layout;
    Panel4 = Named(new TPanel(QStringLiteral("Preparing..."), this), "Panel4");
    Panel4->SetColors(Qt::white, Qt::black);
    Panel4->resize(160, 40);
    Panel4->hide();

    Label5 = Named(new QLabel(this), "Label5");
    SpeedButton3 = PageButton(this, "SpeedButton3", "|<", "First Page");
    // SpeedButton1 and SpeedButton2 come from the base class and only get new captions here, so
    // that the row reads |<, <, >, >|.
    SpeedButton1->setText(QStringLiteral("<"));
    SpeedButton2->setText(QStringLiteral(">"));
    SpeedButton4 = PageButton(this, "SpeedButton4", ">|", "Last Page");
    AddPageRow({Label5, SpeedButton3, SpeedButton1, SpeedButton2, SpeedButton4}, {});

    auto* lower = new QHBoxLayout;
    GroupBox1 = Named(new QGroupBox(QStringLiteral("Images in Column"), this), "GroupBox1");
    auto* group1 = new QHBoxLayout(GroupBox1);
    StaticText1 = Named(new QLabel(QStringLiteral("1"), GroupBox1), "StaticText1");
    UpDown1 = UpDown(GroupBox1, "UpDown1", 10);
    group1->addWidget(StaticText1);
    group1->addWidget(UpDown1);
    GroupBox2 = Named(new QGroupBox(QStringLiteral("Column(s) on Page"), this), "GroupBox2");
    auto* group2 = new QHBoxLayout(GroupBox2);
    StaticText2 = Named(new QLabel(QStringLiteral("1"), GroupBox2), "StaticText2");
    UpDown2 = UpDown(GroupBox2, "UpDown2", 5);
    group2->addWidget(StaticText2);
    group2->addWidget(UpDown2);
    lower->addWidget(GroupBox1);
    lower->addWidget(GroupBox2);
    AddButtons(lower);
    layout->addLayout(lower);

    Handle(SpeedButton3, &QToolButton::clicked, [this] { SpeedButton3Click(); });
    Handle(SpeedButton4, &QToolButton::clicked, [this] { SpeedButton4Click(); });
    Handle(UpDown1, &QSpinBox::valueChanged, [this] { UpDown1Click(); });
    Handle(UpDown2, &QSpinBox::valueChanged, [this] { UpDown2Click(); });
}

TPrintImageForm::~TPrintImageForm() = default;

void TPrintImageForm::FormShow()
{
    TFirstShowForm::FormShow();
    // Centred over the preview at each show, as Image1 may have another place or size by then.
    Panel4->move(Image1->x() + (Image1->width() - Panel4->width()) / 2,
                 Image1->y() + (Image1->height() - Panel4->height()) / 2);
    PreviewBitmap = TBitmap(Image1->width(), Image1->height());
    decoded_.clear();
    PrintList.clear();
    for (int row : folder_->SelectedRows())
        PrintList << QString::number(row);
    CurrentPage = 0;
    ImagesInColumn = 1;
    ColumnsOnPage = 1;
    for (QSpinBox* box : {UpDown1, UpDown2}) {
        // Without the blocker setValue would run the UpDown handlers and draw the page for a
        // changed box; LayoutChanged below does it once for both.
        const QSignalBlocker quiet(box);
        box->setValue(1);
    }
    Label5->setText(QStringLiteral("Print %1 image(s)").arg(PrintList.size()));
    LayoutChanged();
    Application->ProcessMessages();
}

void TPrintImageForm::FormClose()
{
    // The empty bitmap also makes Redraw return at once until the next FormShow.
    PreviewBitmap = TBitmap();
    decoded_.clear();
    PrintList.clear();
    Image1->ClearPicture();
}

void TPrintImageForm::Redraw()
{
    if (PreviewBitmap.Empty())
        return;
    // LeftOut is filled by printing as well, so it is cleared before the drawing and again after
    // the message.
    LeftOut.clear();
    Application->HandleExceptions([this] {
        // "Preparing..." over the preview while the page is drawn; it goes
        // again however the drawing ends.
        Panel4->show();
        Panel4->raise();
        // repaint paints at once, whereas update would wait for the event loop, which gets no turn
        // while the page is drawn.
        Panel4->repaint();
        const auto preparing = qScopeGuard([this] { Panel4->hide(); });
        DrawImagePageFrame();
        DrawImagePagePreview();
    });
    // Asked after the guarded block, when the panel is hidden again, so the message does not
    // appear over "Preparing...".
    if (!LeftOut.isEmpty())
        ShowMessage(QStringLiteral("The page is shown without the pictures that cannot be read:\r")
                    + LeftOut.join(QLatin1Char('\r')));
    LeftOut.clear();
}

void TPrintImageForm::LayoutChanged()
{
    const int perPage = ColumnsOnPage * ImagesInColumn;
    // Rounds up: 7 pictures in 2 columns of 3 give (7 + 5) / 6 = 2 pages. An empty list gives 0
    // pages.
    PageCount = (int(PrintList.size()) + perPage - 1) / perPage;
    // A denser layout has fewer pages, so the page shown may no longer exist: index 3 becomes 1
    // when 2 pages are left. The inner max keeps the upper bound from falling to -1 with no pages,
    // which std::clamp does not allow.
    CurrentPage = std::clamp(CurrentPage, 0, std::max(0, PageCount - 1));
    StaticText1->setText(QString::number(ImagesInColumn));
    StaticText2->setText(QString::number(ColumnsOnPage));
    Label4->setText(QString::number(PageCount));
    ShowPage();
    Redraw();
}

void TPrintImageForm::UpDown1Click()
{
    ImagesInColumn = UpDown1->value();
    LayoutChanged();
}

void TPrintImageForm::UpDown2Click()
{
    ColumnsOnPage = UpDown2->value();
    LayoutChanged();
}

void TPrintImageForm::SpeedButton3Click()
{
    CurrentPage = 0;
    ShowPage();
    Redraw();
}

void TPrintImageForm::SpeedButton4Click()
{
    CurrentPage = std::max(0, PageCount - 1);
    ShowPage();
    Redraw();
}

void TPrintImageForm::JpegProgress(int percent)
{
    if (!Panel4)
        return;
    // The next JPEG's lower percentages show the panel again, so it can come and go several times
    // on one page.
    if (percent > 94) {
        Panel4->hide();
        return;
    }
    Panel4->show();
    Panel4->repaint();
}

QSize TPrintImageForm::LoadImage(TBitmap& bitmap, const QString& fileName, QSize cellSize)
{
    const QString extension = ExtractFileExt(fileName).toLower();
    if (extension == QLatin1String(".jpeg") || extension == QLatin1String(".jpg")) {
        TJPEGImage jpeg;
        jpeg.OnProgress = [this](int percent) { JpegProgress(percent); };
        jpeg.LoadFromFile(fileName);
        // The fit is worked out from the size in the file before decoding, so that DecodeCovering
        // knows the least size it has to deliver.
        const QSize fitted = FitPicture(jpeg.Width(), jpeg.Height(), cellSize.width(), cellSize.height());
        bitmap = jpeg.DecodeCovering(fitted.width(), fitted.height());
        // The size returned is the file's own, not that of the reduced bitmap, because DrawContent
        // fits from the true proportions.
        return {jpeg.Width(), jpeg.Height()};
    }
    TPicture picture;
    picture.LoadFromFile(fileName);
    bitmap = TBitmap(picture.Width(), picture.Height());
    bitmap.Canvas().Draw(0, 0, *picture.Graphic());
    return {picture.Width(), picture.Height()};
}

void TPrintImageForm::DrawImagePageFrame()
{
    TPrinter& printer = Printer();
    // An inch is 2540 hundredths of a millimetre, so this is the printer's pixels per hundredth,
    // scaled by 5 / DialogPixelsPerInch. If that constant were 100, a 600 dpi printer would give
    // about 0.0118, and a page 21000 wide would take 248 preview pixels.
    PreviewScaleX = printer.PixelsPerInchX() * 5.0 / (DialogPixelsPerInch * 2540.0);
    PreviewScaleY = printer.PixelsPerInchY() * 5.0 / (DialogPixelsPerInch * 2540.0);
    // DrawImagePagePreview measures its margins from paper_, so the frame has to be drawn before
    // it.
    paper_ = PaperInPreview(PreviewBitmap.Width(), PreviewBitmap.Height(),
                            RoundInt(PageSetupDialog1().PageWidth * PreviewScaleX),
                            RoundInt(PageSetupDialog1().PageHeight * PreviewScaleY));
    DrawPaper(PreviewBitmap, paper_);
    Image1->Picture.Assign(&PreviewBitmap);
}

void TPrintImageForm::DrawImagePagePreview()
{
    const TPageSetupDialog& setup = PageSetupDialog1();
    const TRect margin = Rect(paper_.Left + RoundInt(setup.MarginLeft * PreviewScaleX),
                              paper_.Top + RoundInt(setup.MarginTop * PreviewScaleY),
                              paper_.Right - RoundInt(setup.MarginRight * PreviewScaleX),
                              paper_.Bottom - RoundInt(setup.MarginBottom * PreviewScaleY));
    if (CheckBox1->isChecked())
        DrawMarginRect(PreviewBitmap.Canvas(), margin);
    // Two pixels less leave one free on either side for the margin rectangle; the content is drawn
    // at an offset of 1 to match.
    const int width = margin.Width() - 2, height = margin.Height() - 2;
    const int cellWidth = RoundInt(width / (long double)ColumnsOnPage);
    const int columnStep = ColumnsOnPage > 1 ? cellWidth : 0;
    int drawn = 0;
    TBitmap content = DrawContent(width, height, cellWidth, RoundInt(height / (long double)ImagesInColumn), columnStep,
                                  1, true, drawn);
    if (!content.Empty())
        PreviewBitmap.Canvas().Draw(margin.Left + 1, margin.Top + 1, content);
    Image1->Picture.Assign(&PreviewBitmap);
    Image1->update();
}

TBitmap TPrintImageForm::DrawImagePage()
{
    const double sx = PrinterScaleX, sy = PrinterScaleY;
    const TPageSetupDialog& setup = PageSetupDialog1();
    // The bitmap covers the whole sheet, margins included, and the content is placed inside it at
    // left, top.
    TBitmap page(RoundInt(setup.PageWidth * sx), RoundInt(setup.PageHeight * sy));
    const int left = RoundInt(setup.MarginLeft * sx), top = RoundInt(setup.MarginTop * sy);
    const int width = page.Width() - left - RoundInt(setup.MarginRight * sx);
    const int height = page.Height() - top - RoundInt(setup.MarginBottom * sy);
    const int cellWidth = RoundInt(width / (long double)ColumnsOnPage);
    const int columnStep = ColumnsOnPage > 1 ? cellWidth : 0;
    // LeftOut may already hold names from earlier pages, so only its growth tells whether this
    // page lost pictures.
    const qsizetype leftOutBefore = LeftOut.size();
    int drawn = 0;
    TBitmap content = DrawContent(width, height, cellWidth, RoundInt(height / (long double)ImagesInColumn), columnStep,
                                  1 / (long double)sy, false, drawn);
    // A page whose every picture was left out is not printed.
    if (drawn == 0 && LeftOut.size() > leftOutBefore)
        return TBitmap();
    // Margins that leave no room give an empty content bitmap without touching LeftOut, and the
    // sheet is then returned blank.
    if (!content.Empty())
        page.Canvas().Draw(left, top, content);
    return page;
}

TPrintImageForm::Decoded& TPrintImageForm::PreviewPicture(const QString& fileName, QSize cellSize)
{
    auto kept = decoded_.find(fileName);
    if (kept != decoded_.end()) {
        Decoded& picture = kept->second;
        const QSize fitted = FitPicture(picture.own.width(), picture.own.height(), cellSize.width(), cellSize.height());
        // A bitmap as wide as the original is already at full size, so reading again would gain
        // nothing, even for a cell larger than the picture. A 4000 x 3000 JPEG kept at 500 x 375
        // serves a 400 x 300 cell, but is read again for one of 600 x 450.
        const bool whole = picture.bitmap.Width() == picture.own.width();
        if (whole || (picture.bitmap.Width() >= fitted.width() && picture.bitmap.Height() >= fitted.height()))
            return picture;
    }
    Decoded fresh;
    fresh.own = LoadImage(fresh.bitmap, fileName, cellSize);
    // If LoadImage throws, this line is not reached: the store stays as it was, and the next
    // redraw tries the file again. The reference stays valid while other files are added, since
    // std::map does not move its elements.
    return decoded_.insert_or_assign(fileName, std::move(fresh)).first->second;
}

TBitmap TPrintImageForm::DrawContent(int width, int height, int cellWidth, int cellHeight, int columnStep,
                                     long double gap, bool preview, int& drawn)
{
    drawn = 0;
    if (width <= 0 || height <= 0)
        return TBitmap();
    TBitmap content(width, height);
    const int perPage = ColumnsOnPage * ImagesInColumn;
    const QString folder = folder_->ShownCatalogue().CurrentFolder();
    for (int c = 0; c < ColumnsOnPage; ++c) {
        long double y = 0;
        for (int r = 0; r < ImagesInColumn; ++r) {
            // Columns are filled from top to bottom before the next one starts. With 2 columns of
            // 3, page index 1, column 1 and row 2 give 6 + 3 + 2 = 11.
            const int entry = CurrentPage * perPage + c * ImagesInColumn + r;
            if (entry >= PrintList.size())
                break;
            // PrintList holds row numbers, not names, so the folder's rows must stay the same
            // while the window is open.
            const QString file = folder + folder_->RowText(PrintList[entry].toInt());
            TBitmap read;
            // Points at either the local bitmap or the one in the store, which spares the preview
            // a copy.
            TBitmap* loaded = &read;
            QSize own;
            try {
                if (preview) {
                    Decoded& kept = PreviewPicture(file, {cellWidth, cellHeight});
                    loaded = &kept.bitmap;
                    own = kept.own;
                } else {
                    own = LoadImage(read, file, {cellWidth, cellHeight});
                }
            } catch (const std::exception& error) {
                LeftOut << file + QStringLiteral(": ") + MessageOf(error);
                // y is not advanced, so the next picture moves up into the place of the one left
                // out.
                continue;
            }
            const QSize fitted = FitPicture(own.width(), own.height(), cellWidth, cellHeight);
            if (fitted.isEmpty())
                continue;
            TBitmap picture(fitted.width(), fitted.height());
            picture.Canvas().StretchDraw(Rect(0, 0, fitted.width(), fitted.height()), *loaded);
            content.Canvas().Draw(columnStep * c, int(y), picture);
            ++drawn;
            // The step is the fitted height, not the cell's, so low pictures stack closely:
            // heights of 100 with a gap of 1 start at 0, 101 and 202.
            y = RoundInt(y + fitted.height() + gap);
        }
    }
    return content;
}

void TPrintImageForm::BitBtn3Click()
{
    // Set before the run because a JPEG that fails midway leaves the panel as JpegProgress last
    // showed it.
    const auto hide = qScopeGuard([this] { Panel4->hide(); });
    TPrintPagesForm::BitBtn3Click();
}
