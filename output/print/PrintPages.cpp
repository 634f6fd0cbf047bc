/*
 * Places and paints the paper of a preview, and carries a page range from the print dialog to the
 * printer. PrintPageRun owns the whole print job, while its two callbacks decide whether to go on
 * and what a page looks like. The pages share one document, which is closed by EndDoc or dropped
 * by Abort.
 */
#include "output/print/PrintPages.h"

#include "platform/classes/Texts.h"
#include "platform/graphics/Canvas.h"
#include "platform/print/PrintDialogs.h"
#include "platform/print/Printer.h"

#include <algorithm>

int RoundInt(long double value) { return int(Round(value)); }

// A point is 1/72 inch, so 8 pixels give 8 * 72 / 96 = 6 points, and 6 pixels give 4.5, rounded to
// the even 4. The floor of 1 keeps the size positive when a tiny cell leaves a height of 0.
void SetFontHeight(TFont& font, int pixels) { font.Size = std::max(1, RoundInt(pixels * 72.0L / DialogPixelsPerInch)); }

TRect PaperInPreview(int previewWidth, int previewHeight, int paperWidth, int paperHeight)
{
    return Bounds((previewWidth - paperWidth) / 2, (previewHeight - paperHeight) / 2, paperWidth, paperHeight);
}

void DrawPaper(TBitmap& preview, const TRect& paper)
{
    TCanvas& canvas = preview.Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clSilver;
    canvas.FillRect(Rect(0, 0, preview.Width(), preview.Height()));
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Brush.Color = clGray;
    canvas.Rectangle(paper.Left + 5, paper.Top + 5, paper.Right + 5, paper.Bottom + 5);
    canvas.Brush.Color = clWhite;
    canvas.Rectangle(paper);
}

void DrawMarginRect(TCanvas& canvas, const TRect& margin)
{
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psDot;
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(margin);
    canvas.Pen.Style = psSolid;
    canvas.Brush.Style = bsSolid;
}

void SetPrintPageRange(TPrintDialog& dialog, int pageCount)
{
    dialog.MinPage = 1;
    dialog.MaxPage = pageCount;
    dialog.FromPage = 1;
    dialog.ToPage = pageCount;
    dialog.PrintRange = prAllPages;
}

// A page count of 0, or a from page past the to page, gives first > last, which PrintPageRun takes
// as an empty run.
PageRun ReadPrintPageRange(const TPrintDialog& dialog, int pageCount)
{
    if (dialog.PrintRange != prPageNums)
        return {1, pageCount};
    const int first = std::max(1, dialog.FromPage);
    return {first, std::min(dialog.ToPage, pageCount)};
}

PrintRunResult PrintPageRun(const PageRun& run, int paperWidth, int paperHeight,
                            const std::function<TBitmap(int page, double sx, double sy)>& drawPage,
                            const std::function<bool(int page)>& goOn)
{
    PrintRunResult result;
    if (run.first > run.last)
        return result;
    TPrinter& printer = Printer();
    printer.SetPaperSize(paperWidth, paperHeight);
    printer.BeginDoc();
    try {
        for (int page = run.first; page <= run.last; ++page) {
            if (!goOn(page)) {
                result.cancelled = true;
                break;
            }
            const double sx = printer.PixelsPerInchX() / 2540.0;
            const double sy = printer.PixelsPerInchY() / 2540.0;
            TBitmap bitmap = drawPage(page, sx, sy);
            if (bitmap.Empty())
                continue;
            // The new page waits for a second bitmap, so a page left out leaves no blank sheet:
            // with page 1 empty, page 2 goes on the first sheet.
            if (result.printed > 0)
                printer.NewPage();
            printer.Canvas().Draw(0, 0, bitmap);
            ++result.printed;
        }
    } catch (...) {
        printer.Abort();
        throw;
    }
    // printed keeps the count of pages drawn before a cancel, so callers have to look at cancelled
    // first.
    if (result.cancelled || result.printed == 0)
        printer.Abort();
    else
        printer.EndDoc();
    return result;
}
