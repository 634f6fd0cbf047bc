#pragma once
// Qt Print Support, kept in a module of its own ("pixvale_print.so") so that it
// is mapped only when the program's printer is first used or a print dialog
// first lists the printers, never at start-up. The program reaches it through
// this interface of plain types and Qt's painting classes; the module raises
// nothing.

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPaintDevice;

// A printer of the print service or a PDF file, drawn on the whole page.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    // What a painter draws the pages on.
    virtual QPaintDevice& Device() = 0;
    // Prints on the printer of that name.
    virtual void UsePrinter(const QString& name) = 0;
    // Prints into a PDF file (SetOutputFile) at that resolution.
    virtual void UsePdf(int dotsPerInch) = 0;
    virtual bool PrintsPdf() const = 0;
    virtual QString PrinterName() const = 0;
    virtual void SetOutputFile(const QString& nativePath) = 0;
    virtual void SetPageLayout(const QPageLayout& layout) = 0;
    // False when the printer refuses the page.
    virtual bool NewPage() = 0;
    virtual void Abort() = 0;
    // Whether the printer has reported an error for the document.
    virtual bool Failed() const = 0;
};

class PrintLibrary {
public:
    // A printer at its high resolution, drawn on the whole page.
    virtual std::unique_ptr<PrintDevice> MakePrinter() = 0;
    // The print service's default printer, if it has one.
    virtual std::optional<QString> DefaultPrinterName() = 0;
    virtual QStringList PrinterNames() = 0;

protected:
    ~PrintLibrary() = default;
};

// The library, the module loaded on first use. Raises Exception("The printing
// library cannot be loaded: <reason>").
PrintLibrary& PrintService();

// The module's one entry: a function that takes nothing and returns the library.
#define PIXVALE_PRINT_LIBRARY "PixvalePrintLibrary"
