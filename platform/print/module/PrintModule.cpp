// Qt Print Support, built as the module "pixvale_print.so"
// (platform/print/PrintLibrary.h): the entry, the printer and the print
// service's printers.

#include "platform/print/PrintLibrary.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Wraps one QPrinter that serves both targets: UsePrinter and UsePdf switch its output format, and
// PrintsPdf() reads the target back from that format, not from a flag of its own.
class QtPrintDevice final : public PrintDevice {
public:
    QtPrintDevice() : printer_(QPrinter::HighResolution) { printer_.setFullPage(true); }

    QPaintDevice& Device() override { return printer_; }

    void UsePrinter(const QString& name) override
    {
        printer_.setOutputFormat(QPrinter::NativeFormat);
        printer_.setPrinterName(name);
        // Full page is set again after the switch so that coordinates keep starting at the paper's
        // corner, not at the margins.
        printer_.setFullPage(true);
    }

    void UsePdf(int dotsPerInch) override
    {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        // The resolution decides the page's size in pixels: at 600 dots per inch, 210 mm of width
        // come to about 4960.
        printer_.setResolution(dotsPerInch);
        printer_.setFullPage(true);
    }

    bool PrintsPdf() const override { return printer_.outputFormat() == QPrinter::PdfFormat; }
    QString PrinterName() const override { return printer_.printerName(); }
    void SetOutputFile(const QString& nativePath) override { printer_.setOutputFileName(nativePath); }
    void SetPageLayout(const QPageLayout& layout) override { printer_.setPageLayout(layout); }
    bool NewPage() override { return printer_.newPage(); }
    void Abort() override { printer_.abort(); }
    bool Failed() const override { return printer_.printerState() == QPrinter::Error; }

private:
    QPrinter printer_;
};

class QtPrintLibrary final : public PrintLibrary {
public:
    std::unique_ptr<PrintDevice> MakePrinter() override { return std::make_unique<QtPrintDevice>(); }

    std::optional<QString> DefaultPrinterName() override
    {
        const QPrinterInfo system = QPrinterInfo::defaultPrinter();
        if (system.isNull())
            return std::nullopt;
        return system.printerName();
    }

    QStringList PrinterNames() override { return QPrinterInfo::availablePrinterNames(); }
};

}  // namespace

// C linkage keeps the symbol equal to the text of PIXVALE_PRINT_LIBRARY, so the two must be
// renamed together. The static object belongs to the module; callers never delete it.
extern "C" Q_DECL_EXPORT PrintLibrary* PixvalePrintLibrary()
{
    static QtPrintLibrary library;
    return &library;
}
