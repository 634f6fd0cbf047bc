#pragma once
// What the two print windows share: the page label and the page buttons, the
// "View margin" box, "Page Setup", "Print" and "Exit", the print and page-setup
// dialogs, and the print run of a range of pages.

#include "output/print/PrintPages.h"
#include "platform/forms/FirstShow.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/graphics/Bitmap.h"

#include <QSize>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QCheckBox;
class QVBoxLayout;
class TImage;
class QLabel;
class QToolButton;
class TPageSetupDialog;
class TPrintDialog;

class TPrintPagesForm : public TFirstShowForm {
    Q_OBJECT
public:
    // The controls are made with the window's first show.
    TImage* Image1;             // the preview
    QToolButton* SpeedButton1;  // "Previous Page"
    QToolButton* SpeedButton2;  // "Next Page"
    QLabel* Label1;             // "Page: "
    QLabel* Label3;             // the current page, 1-based
    QLabel* Label2;             // " from "
    QLabel* Label4;             // the page count
    QCheckBox* CheckBox1;       // "View margin"
    TButton* BitBtn2;           // "Page Setup"
    TButton* BitBtn3;           // "Print"
    TButton* BitBtn1;           // "Exit"
    QLabel* PrintProgress;      // the page being printed, shown while a run goes
    // The print and page-setup dialogs, made the first time they are asked
    // for: by the window's first preview, "Page Setup" or "Print".
    TPrintDialog& PrintDialog1() { return printDialog_.Get(); }
    TPageSetupDialog& PageSetupDialog1() { return pageSetupDialog_.Get(); }

    int CurrentPage = 0;  // 0-based
    int PageCount = 0;
    int ColumnsOnPage = 1;
    double PrinterScaleX = 0;  // printer pixels per hundredth of a millimetre
    double PrinterScaleY = 0;
    TBitmap PreviewBitmap;

    // One page back or on, within 0 to PageCount - 1 (nothing otherwise).
    void SpeedButton1Click();
    void SpeedButton2Click();
    // "Page Setup": a confirmed page setup redraws the preview.
    void BitBtn2Click();
    // "Print": the print dialog offers every page; the pages chosen are drawn
    // at the printer's scale and printed as one document. While the run goes
    // PrintProgress names the page, the window repaints between pages and
    // only "Exit" stays enabled: "Exit" or Esc drops the document after the
    // page being drawn (nothing is written) and the window stays open.
    virtual void BitBtn3Click();
    bool Printing() const { return printing_; }
    // While printing, a close asked for (Esc, "Exit", the close box) cancels
    // the run instead.
    void FormCloseQuery(bool& canClose) override;

    // The current page at the printer's scale, as it goes to the printer.
    virtual TBitmap DrawPage() = 0;

protected:
    // A form of the client size with the preview of its size at the top,
    // labelled "Preview" in bold by the label of that name. The shared
    // controls are made on the first show, then the window's own by
    // buildOwn.
    TPrintPagesForm(const QString& caption, const char* name, QSize client, QSize preview, const char* previewLabel,
                    QWidget* parent, std::function<void()> buildOwn);
    QVBoxLayout* Layout;
    QLabel* PreviewLabel;
    // The page label, the page buttons between, then the margin box.
    void AddPageRow(std::initializer_list<QWidget*> before, std::initializer_list<QWidget*> after);
    // "Page Setup", "Print" and "Exit" at the right of the row.
    void AddButtons(QBoxLayout* row);
    // Connects a control's signal to a handler whose errors the application shows.
    template <class Sender, class Signal, class Handler>
    void Handle(Sender* sender, Signal signal, Handler handler)
    {
        connect(sender, signal, this, [handler] { Application->HandleExceptions(handler); });
    }
    // Shows CurrentPage in the page label (and whatever follows the page).
    virtual void ShowPage();
    virtual void Redraw() = 0;
    // Run before a page of the print run is drawn.
    virtual void PrintingPage() {}
    // Pictures a page could not show, with their errors ("<file>: <error>");
    // the print run gathers them and names them when it ends.
    QStringList LeftOut;

private:
    void BuildSharedControls(QSize preview, const char* previewLabel);

    // Between two pages: the progress shown, waiting events run; false once
    // the run is to be cancelled.
    bool PrintGoesOn(int page, int first, int last);
    // The pages of the run printed with only "Exit" and the preview enabled.
    PrintRunResult RunPrint(const PageRun& run);

    OnDemand<TPrintDialog> printDialog_;
    bool printing_ = false;
    bool cancelRequested_ = false;
    OnDemand<TPageSetupDialog> pageSetupDialog_;
};
