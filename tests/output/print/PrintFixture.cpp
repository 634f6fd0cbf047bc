/*
 * Prepares the main window, the print windows and the PDF printer for the print tests, and turns
 * their output into values a test can compare. A test first shows a folder, which creates the main
 * window, then attaches the print windows and runs a print command with the dialog's answer queued
 * beforehand. The printed PDF comes back through poppler's tools as properties or page images, and
 * ShareAlike compares such images with pages drawn directly by the window.
 */
#include "PrintFixture.h"

#include "output/print/PrintCommands.h"
#include "output/print/PrintImageForm.h"
#include "output/print/PrintThumbForm.h"
#include "platform/print/PrintDialogs.h"
#include "platform/print/Printer.h"
#include "tests/support/Tools.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMap>

void PrintFixture::SetUp()
{
    WindowFixture::SetUp();
    Printer().SetPdfDotsPerInch(300);
    Printer().SetPdfFile(PdfPath(QStringLiteral("default.pdf")));
}

void PrintFixture::TearDown()
{
    // The print windows were tied to the main window by UseMainWindow, so they go before the base
    // class takes its own state down.
    printForm.reset();
    printImageForm.reset();
    WindowFixture::TearDown();
}

// 37 and 360 share no factor, so the hues of the first 360 indices all differ: 0, 37, 74, and
// index 10 gives 370 % 360 = 10.
QColor PrintFixture::ColourOf(int index) { return QColor::fromHsv((index * 37) % 360, 200, 200 + index % 50); }

void PrintFixture::ShowNumbered(int count, int width, int height)
{
    std::vector<Picture> pictures;
    std::vector<QByteArray> names;
    names.reserve(count);
    pictures.reserve(count);
    // The pictures hold bare pointers into these names, so all names are made first and live until
    // ShowPictures returns. Two digits keep name order equal to index order up to p99.
    for (int i = 0; i < count; ++i)
        names.push_back(QStringLiteral("p%1.bmp").arg(i, 2, 10, QLatin1Char('0')).toLatin1());
    for (int i = 0; i < count; ++i)
        pictures.push_back({names[i].constData(), width, height, ColourOf(i)});
    ShowPictures(pictures);
    printForm = std::make_unique<TPrintForm>();
    AttachPrintWindows();
}

void PrintFixture::AttachPrintWindows()
{
    // A window already made by the test stays, which lets a test put in a subclass. The main
    // window must exist by now, since form is dereferenced below.
    if (!printForm)
        printForm = std::make_unique<TPrintForm>();
    if (!printImageForm)
        printImageForm = std::make_unique<TPrintImageForm>();
    UseMainWindow(*printForm, *form);
    UseMainWindow(*printImageForm, *form);
    AttachPrintCommands(*form, *printForm, *printImageForm);
}

void PrintFixture::AnswerPrintToPdf(const QString& pdf)
{
    // The script runs later, when the dialog opens, so it holds its own copy of the path.
    dialogs->OnFormOf<TPrintDialog>([pdf](TPrintDialog& d) {
        d.PrinterBox->setCurrentText(TPrintDialog::PdfEntry());
        d.FileEdit->setText(pdf);
        d.ModalResult = mrOk;
    });
}

void PrintFixture::SelectAll()
{
    for (int row = 0; row < form->RowCount(); ++row)
        form->SetRowSelected(row, true);
}

// The alpha bits are forced on so that the result compares equal to QColor::rgb() and qRgb().
QRgb PagePixel(const TBitmap& page, int x, int y) { return page.ToQImage(QRect(x, y, 1, 1)).pixel(0, 0) | 0xFF000000; }

TBitmap PrintFixture::PageAt300(TPrintPagesForm& window, int page)
{
    window.CurrentPage = page - 1;
    // With 2540 units to the inch this is about 0.118 dots per unit. The page and both scales stay
    // set in the window after the call.
    window.PrinterScaleX = window.PrinterScaleY = 300 / 2540.0;
    return window.DrawPage();
}

QString PrintFixture::PdfPath(const QString& name) const { return temp.filePath(name); }

QMap<QString, QString> PrintFixture::PdfInfo(const QString& pdf) const
{
    QMap<QString, QString> info;
    for (const QString& line : QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {pdf})).split('\n')) {
        const int colon = line.indexOf(':');
        // Only the first colon splits the line, so a value such as a time keeps its own colons.
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

std::vector<QImage> PrintFixture::PdfPages(const QString& pdf) const
{
    const QString folder = temp.filePath(QStringLiteral("pages"));
    // Pages of an earlier, longer PDF would otherwise be counted with this one's.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    RunTool(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, folder + QStringLiteral("/page")});
    std::vector<QImage> pages;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
        pages.push_back(QImage(folder + '/' + name).convertToFormat(QImage::Format_RGB32));
    return pages;
}

double ShareAlike(const QImage& a, const QImage& b, int tolerance)
{
    constexpr int Block = 8;
    // Only whole blocks count: 100 x 50 pixels give 12 x 6 blocks, and the last 4 columns and 2
    // rows are ignored. Both images must have 32-bit pixels, as the rows are read as QRgb.
    const int columns = std::min(a.width(), b.width()) / Block, rows = std::min(a.height(), b.height()) / Block;
    const auto mean = [](const QImage& image, int bx, int by, int shift) {
        int sum = 0;
        for (int y = by * Block; y < (by + 1) * Block; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = bx * Block; x < (bx + 1) * Block; ++x)
                sum += (row[x] >> shift) & 0xFF;
        }
        return sum / (Block * Block);
    };
    int64_t alike = 0;
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx) {
            bool near = true;
            for (int shift : {0, 8, 16})
                near = near && std::abs(mean(a, bx, by, shift) - mean(b, bx, by, shift)) <= tolerance;
            alike += near;
        }
    // Images too small for one block score 0, so an empty page cannot pass as a match.
    return columns * rows == 0 ? 0 : double(alike) / (double(columns) * rows);
}
