#pragma once
// The printer object: one for the program, printing a document page by page
// onto a canvas at the printer's resolution. It prints on a printer of the
// system's print service, or into a PDF file at 600 dots per inch over the
// whole page. A PDF document is written beside its file and takes the file's
// name only when it ends, so an aborted or failed job leaves no half file and
// an older file of that name untouched. Qt's printing is in the module of
// PrintLibrary.h, loaded when the printer is first used.

#include "platform/core/SysUtils.h"

#include <QString>
#include <memory>

class PrintDevice;
class TCanvas;

// Errors of the printer object.
class EPrinter : public Exception {
    using Exception::Exception;
};

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Where the next document goes: a printer of the print service by name,
    // or a PDF file (a native path), drawn at PdfDotsPerInch (600 unless set).
    void SetPrinterName(const QString& name);
    void SetPdfFile(const QString& nativePath);
    void SetPdfDotsPerInch(int dotsPerInch);
    // The printer's name, or empty text while printing into a PDF file.
    QString PrinterName() const;
    QString PdfFile() const { return pdfFile_; }

    // The paper in hundredths of a millimetre; the page is printed whole,
    // from its top left corner.
    void SetPaperSize(int widthHundredthsMm, int heightHundredthsMm);

    // Dots per inch across and down (GetDeviceCaps LOGPIXELSX and LOGPIXELSY).
    int PixelsPerInchX() const;
    int PixelsPerInchY() const;

    // A document: BeginDoc, the canvas of the first page, NewPage before each
    // further page, EndDoc. Abort drops the document. Raises EPrinter when the
    // printer or the file refuses the document.
    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();
    bool Printing() const { return canvas_ != nullptr; }
    // The page's canvas; only while printing.
    TCanvas& Canvas();

private:
    class Document;
    std::unique_ptr<PrintDevice> printer_;
    QString pdfFile_;
    int pdfDotsPerInch_ = 600;
    std::unique_ptr<Document> document_;
    TCanvas* canvas_ = nullptr;
};

// The program's printer.
TPrinter& Printer();
