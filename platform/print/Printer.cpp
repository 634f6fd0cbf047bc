/*
 * Runs one print job at a time on a system printer or into a PDF file. The setters configure the
 * device; BeginDoc then builds a Document, which opens a painter on it and lends out its canvas.
 * The canvas pointer doubles as the printing flag, so it is set last and cleared first. A PDF is
 * painted into a temporary file that is renamed on success and removed otherwise.
 */
#include "platform/print/Printer.h"

#include "platform/core/ProgramModule.h"
#include "platform/core/TempFiles.h"
#include "platform/graphics/Canvas.h"
#include "platform/print/PrintLibrary.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

// One document being printed: the painter on the printer and its canvas, and
// for a PDF file the temporary file it goes to until it ends.
class TPrinter::Document {
public:
    Document(PrintDevice& printer, const QString& pdfFile) : printer_(printer), pdfFile_(pdfFile)
    {
        if (!pdfFile_.isEmpty()) {
            // The temporary file lies in the target's directory because rename() cannot cross file
            // systems.
            const int descriptor = CreateTemporaryFile(QFileInfo(pdfFile_).absolutePath(), temporary_);
            if (descriptor < 0)
                throw EPrinter(QStringLiteral("Cannot create file \"%1\". %2").arg(pdfFile_, SystemError(errno)));
            ::fchmod(descriptor, NewFileMode());
            ::close(descriptor);
            printer_.SetOutputFile(QString::fromLocal8Bit(temporary_));
        }
        if (!painter_.begin(&printer_.Device())) {
            // No destructor runs after a throwing constructor, so the temporary file is removed
            // here.
            Drop();
            throw EPrinter(QStringLiteral("The printer \"%1\" does not accept the document").arg(Target()));
        }
        canvas_ = std::make_unique<TCanvas>(painter_);
    }
    ~Document() { Drop(); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    TCanvas& Canvas() { return *canvas_; }

    // A refusal leaves the document open: Printing() stays true until EndDoc or Abort.
    void NewPage()
    {
        if (!printer_.NewPage())
            throw EPrinter(QStringLiteral("The printer \"%1\" refused a new page").arg(Target()));
    }

    // The file is renamed only after painter and device report success. A throw at any step leaves
    // temporary_ set, so the destructor still unlinks it.
    void End()
    {
        canvas_.reset();
        const bool ended = painter_.end();
        if (!ended || printer_.Failed())
            throw EPrinter(QStringLiteral("The document could not be printed on \"%1\"").arg(Target()));
        if (!temporary_.isEmpty()) {
            if (std::rename(temporary_.constData(), QFile::encodeName(pdfFile_).constData()) != 0)
                throw EPrinter(QStringLiteral("Cannot create file \"%1\". %2").arg(pdfFile_, SystemError(errno)));
            temporary_.clear();
        }
    }

private:
    QString Target() const { return pdfFile_.isEmpty() ? printer_.PrinterName() : pdfFile_; }

    // Ends the painting without keeping anything of the document.
    void Drop()
    {
        canvas_.reset();
        if (painter_.isActive()) {
            // Aborting comes before end(), which would otherwise complete the job.
            printer_.Abort();
            painter_.end();
        }
        if (!temporary_.isEmpty()) {
            ::unlink(temporary_.constData());
            temporary_.clear();
        }
    }

    PrintDevice& printer_;
    QString pdfFile_;
    QByteArray temporary_;
    QPainter painter_;
    std::unique_ptr<TCanvas> canvas_;
};

PrintLibrary& PrintService()
{
    static ProgramModule module(QStringLiteral("pixvale_print.so"), QStringLiteral("The printing library"));
    return module.Entry<PrintLibrary>(PIXVALE_PRINT_LIBRARY);
}

// Starts with A4 paper. Without a default printer the device is set to PDF with no path, a state
// BeginDoc refuses until a printer or file is chosen.
TPrinter::TPrinter() : printer_(PrintService().MakePrinter())
{
    SetPaperSize(21000, 29700);
    const std::optional<QString> system = PrintService().DefaultPrinterName();
    if (system)
        SetPrinterName(*system);
    else
        SetPdfFile(QString());
}

// document_ is declared after printer_ and so is destroyed before it, while its painter's device
// still exists.
TPrinter::~TPrinter() = default;

void TPrinter::SetPrinterName(const QString& name)
{
    if (Printing())
        throw EPrinter(QStringLiteral("Printing in progress"));
    pdfFile_.clear();
    printer_->UsePrinter(name);
}

void TPrinter::SetPdfFile(const QString& nativePath)
{
    if (Printing())
        throw EPrinter(QStringLiteral("Printing in progress"));
    pdfFile_ = nativePath;
    printer_->UsePdf(pdfDotsPerInch_);
}

// With a PDF target the new value reaches the device at once by setting the same file again; with
// a printer it only waits for the next SetPdfFile.
void TPrinter::SetPdfDotsPerInch(int dotsPerInch)
{
    if (dotsPerInch < 1)
        throw EPrinter(QStringLiteral("Invalid resolution %1").arg(dotsPerInch));
    pdfDotsPerInch_ = dotsPerInch;
    if (printer_->PrintsPdf())
        SetPdfFile(pdfFile_);
}

QString TPrinter::PrinterName() const { return pdfFile_.isEmpty() ? printer_->PrinterName() : QString(); }

void TPrinter::SetPaperSize(int widthHundredthsMm, int heightHundredthsMm)
{
    if (widthHundredthsMm <= 0 || heightHundredthsMm <= 0)
        throw EPrinter(QStringLiteral("Invalid paper size %1 x %2").arg(widthHundredthsMm).arg(heightHundredthsMm));
    // 21000 x 29700 becomes 210.0 x 297.0 mm. The orientation is always portrait, so a landscape
    // page is asked for by swapping the sizes; ExactMatch keeps a nearly standard size from
    // snapping to the standard one.
    const QSizeF millimetres(widthHundredthsMm / 100.0, heightHundredthsMm / 100.0);
    const QPageSize size(millimetres, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    printer_->SetPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
}

int TPrinter::PixelsPerInchX() const { return printer_->Device().logicalDpiX(); }

int TPrinter::PixelsPerInchY() const { return printer_->Device().logicalDpiY(); }

void TPrinter::BeginDoc()
{
    if (Printing())
        throw EPrinter(QStringLiteral("Printing in progress"));
    if (printer_->PrintsPdf() && pdfFile_.isEmpty())
        throw EPrinter(QStringLiteral("There is no default printer currently selected"));
    document_ = std::make_unique<Document>(*printer_, pdfFile_);
    canvas_ = &document_->Canvas();
}

void TPrinter::NewPage()
{
    if (!Printing())
        throw EPrinter(QStringLiteral("Printer is not currently printing"));
    document_->NewPage();
}

void TPrinter::EndDoc()
{
    if (!Printing())
        throw EPrinter(QStringLiteral("Printer is not currently printing"));
    canvas_ = nullptr;
    // The document leaves the member first, so if End() throws, Printing() is already false and
    // the local's destructor cleans up.
    const std::unique_ptr<Document> document = std::move(document_);
    document->End();
}

void TPrinter::Abort()
{
    canvas_ = nullptr;
    document_.reset();
}

TCanvas& TPrinter::Canvas()
{
    if (!Printing())
        throw EPrinter(QStringLiteral("Printer is not currently printing"));
    return *canvas_;
}

TPrinter& Printer()
{
    // PrintService()'s static module is completed inside this constructor call, so at exit it is
    // destroyed after the printer that uses it.
    static TPrinter printer;
    return printer;
}
