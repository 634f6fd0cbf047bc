#pragma once
// What the two print windows share: the paper drawn in the preview, the
// dotted margin, the page range of the print dialog and the print run that
// sends one page bitmap after another to the printer.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

#include <functional>

class TPrintDialog;
struct TFont;

// The dialog's pixels per inch, as the platform's windows count them.
constexpr int DialogPixelsPerInch = 96;

// Where a paper of paperWidth x paperHeight preview pixels lies centred in a
// preview of previewWidth x previewHeight.
TRect PaperInPreview(int previewWidth, int previewHeight, int paperWidth, int paperHeight);

// Fills the preview with silver and draws the paper's grey shadow, offset by
// (5, 5), then the white paper, both outlined in black.
void DrawPaper(TBitmap& preview, const TRect& paper);

// The margin as a dotted rectangle.
void DrawMarginRect(TCanvas& canvas, const TRect& margin);

// The print dialog offers pages 1 to pageCount, all of them chosen.
void SetPrintPageRange(TPrintDialog& dialog, int pageCount);
// The pages chosen in the dialog (1-based, first to last), within 1 to pageCount.
struct PageRun {
    int first;
    int last;
};
PageRun ReadPrintPageRange(const TPrintDialog& dialog, int pageCount);

// Prints the pages of the run as one document on the program's printer with
// the paper size in hundredths of a millimetre. Before each page goOn gets
// the page (1-based): false drops the document through the printer's abort
// (nothing is written). drawPage then gets the page and the printer's pixels
// per hundredth of a millimetre across and down and returns the page bitmap,
// drawn at (0, 0), or an empty bitmap for a page left out. A run that prints
// no page drops its document too. An error ends the job without a document
// and passes on.
struct PrintRunResult {
    int printed = 0;
    bool cancelled = false;
};
PrintRunResult PrintPageRun(const PageRun& run, int paperWidth, int paperHeight,
                            const std::function<TBitmap(int page, double sx, double sy)>& drawPage,
                            const std::function<bool(int page)>& goOn);

// A font about pixels high: the platform's fonts are sized in points at 96
// pixels per inch.
void SetFontHeight(TFont& font, int pixels);

// Round with halves to even, as an int.
int RoundInt(long double value);
