/*
 * Two modal dialogs: one picks the printer or PDF file and the pages, the other the paper, its
 * orientation and the margins. The caller sets the dialog's public fields, calls Execute and reads
 * them back when it returns true. FormShow loads the widgets from those fields, and FormCloseQuery
 * checks the entries and stores them only on OK, so Cancel changes nothing. The choice of printer,
 * file and paper size also goes to the shared Printer(). Lengths are in hundredths of a
 * millimetre.
 */
#include "platform/print/PrintDialogs.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/Embedded.h"
#include "platform/print/PrintLibrary.h"
#include "platform/print/Printer.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Returns the child with its own type, so a widget can be made, named and stored in one
// expression.
template <class T>
T* NamedChild(T* child, const char* name)
{
    child->setObjectName(QString::fromLatin1(name));
    return child;
}

// The paper sizes offered, portrait.
const QPageSize::PageSizeId PaperSizes[] = {QPageSize::A3,     QPageSize::A4,    QPageSize::A5,       QPageSize::B5,
                                            QPageSize::Letter, QPageSize::Legal, QPageSize::Executive};

// A paper's portrait size in hundredths of a millimetre.
QSize HundredthsOf(QPageSize::PageSizeId id)
{
    const QSizeF mm = QPageSize(id).size(QPageSize::Millimeter);
    // Rounded, since a product such as 215.9 * 100 may fall just below 21590 and would be cut to
    // 21589. The page setup finds a paper by these exact numbers.
    return {int(std::lround(mm.width() * 100)), int(std::lround(mm.height() * 100))};
}

QSpinBox* MarginBox(QWidget* parent, const char* name)
{
    auto* box = NamedChild(new QSpinBox(parent), name);
    box->setRange(0, 100000);
    box->setSuffix(QStringLiteral(" / 100 mm"));
    return box;
}

}  // namespace

// Both the entry shown in the list and the text it is compared with to tell a PDF from a printer,
// so the two must stay the same.
QString TPrintDialog::PdfEntry() { return QStringLiteral("Print to File (PDF)"); }

TPrintDialog::TPrintDialog(QWidget* parent) : TForm(parent)
{
    setWindowTitle(QStringLiteral("Print"));
    auto* layout = new QVBoxLayout(this);
    auto* where = new QFormLayout;
    PrinterBox = NamedChild(new QComboBox(this), "PrinterBox");
    FileEdit = NamedChild(new QLineEdit(this), "FileEdit");
    where->addRow(QStringLiteral("Printer:"), PrinterBox);
    where->addRow(QStringLiteral("File:"), FileEdit);
    layout->addLayout(where);
    auto* range = new QGroupBox(QStringLiteral("Print range"), this);
    auto* rangeLayout = new QHBoxLayout(range);
    AllButton = NamedChild(new QRadioButton(QStringLiteral("All"), range), "AllButton");
    PagesButton = NamedChild(new QRadioButton(QStringLiteral("Pages"), range), "PagesButton");
    FromBox = NamedChild(new QSpinBox(range), "FromBox");
    ToBox = NamedChild(new QSpinBox(range), "ToBox");
    rangeLayout->addWidget(AllButton);
    rangeLayout->addWidget(PagesButton);
    rangeLayout->addWidget(new QLabel(QStringLiteral("from:"), range));
    rangeLayout->addWidget(FromBox);
    rangeLayout->addWidget(new QLabel(QStringLiteral("to:"), range));
    rangeLayout->addWidget(ToBox);
    layout->addWidget(range);
    AddOkCancel(*this, layout);
    connect(PrinterBox, &QComboBox::currentTextChanged, this,
            [this](const QString& entry) { FileEdit->setEnabled(entry == PdfEntry()); });
    // Typing a page number means a page range, so it ticks Pages. FormShow blocks these signals
    // while it loads the boxes.
    connect(FromBox, &QSpinBox::valueChanged, this, [this] { PagesButton->setChecked(true); });
    connect(ToBox, &QSpinBox::valueChanged, this, [this] { PagesButton->setChecked(true); });
}

bool TPrintDialog::Execute() { return ShowModal() == mrOk; }

void TPrintDialog::FormShow()
{
    TPrinter& printer = Printer();
    PrinterBox->clear();
    PrinterBox->addItems(PrintService().PrinterNames());
    PrinterBox->addItem(PdfEntry());
    // A PDF file set earlier wins over a printer name. A printer no longer in the list matches no
    // entry, and the list stays on its first one.
    PrinterBox->setCurrentText(printer.PdfFile().isEmpty() && !printer.PrinterName().isEmpty() ? printer.PrinterName()
                                                                                               : PdfEntry());
    FileEdit->setText(printer.PdfFile().isEmpty() ? QDir::home().filePath(QStringLiteral("print.pdf"))
                                                  : printer.PdfFile());
    FileEdit->setEnabled(PrinterBox->currentText() == PdfEntry());
    for (QSpinBox* box : {FromBox, ToBox}) {
        const QSignalBlocker quiet(box);
        // A MaxPage below MinPage would make no range: 1 and 0 become 1 to 1. Values outside the
        // range are pulled into it by the spin box.
        box->setRange(MinPage, std::max(MinPage, MaxPage));
    }
    {
        const QSignalBlocker quietFrom(FromBox), quietTo(ToBox);
        FromBox->setValue(FromPage);
        ToBox->setValue(ToPage);
    }
    (PrintRange == prPageNums ? PagesButton : AllButton)->setChecked(true);
}

// Setting canClose to false keeps the dialog open for another try. The printer and the fields are
// set only after the checks have passed.
void TPrintDialog::FormCloseQuery(bool& canClose)
{
    if (ModalResult != mrOk)
        return;
    // Equal pages are fine: 3 to 3 prints one page.
    if (PagesButton->isChecked() && FromBox->value() > ToBox->value()) {
        ShowMessage(QStringLiteral("The first page comes after the last page."));
        canClose = false;
        return;
    }
    if (PrinterBox->currentText() == PdfEntry()) {
        QString file = FileEdit->text().trimmed();
        // A relative path would depend on the program's current folder.
        if (file.isEmpty() || QDir::isRelativePath(file)) {
            ShowMessage(QStringLiteral("Enter the full path of the PDF file."));
            canClose = false;
            return;
        }
        // A document goes only into a ".pdf" file, so a typed photo's name
        // never becomes the document; a file there is replaced only on Yes.
        if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            file += QStringLiteral(".pdf");
        // Shows the name really used: "/tmp/photo.jpg" becomes "/tmp/photo.jpg.pdf". The checks
        // below, and the question about replacing, go by this full name.
        FileEdit->setText(file);
        const QFileInfo target(file);
        if (target.isDir()) {
            ShowMessage(QStringLiteral("%1 is a folder.").arg(file));
            canClose = false;
            return;
        }
        if (target.exists() && !ConfirmReplace(file)) {
            canClose = false;
            return;
        }
        Printer().SetPdfFile(file);
    } else {
        Printer().SetPrinterName(PrinterBox->currentText());
    }
    // The page numbers are stored even when All is chosen, so a caller must look at PrintRange
    // before using them.
    PrintRange = PagesButton->isChecked() ? prPageNums : prAllPages;
    FromPage = FromBox->value();
    ToPage = ToBox->value();
}

TPageSetupDialog::TPageSetupDialog(QWidget* parent) : TForm(parent)
{
    setWindowTitle(QStringLiteral("Page Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* paper = new QFormLayout;
    PaperBox = NamedChild(new QComboBox(this), "PaperBox");
    // Each entry carries its portrait size as data; the dialog goes by that size, not by the
    // entry's name.
    for (QPageSize::PageSizeId id : PaperSizes)
        PaperBox->addItem(QPageSize::name(id), HundredthsOf(id));
    paper->addRow(QStringLiteral("Size:"), PaperBox);
    auto* orientation = new QHBoxLayout;
    PortraitButton = NamedChild(new QRadioButton(QStringLiteral("Portrait"), this), "PortraitButton");
    LandscapeButton = NamedChild(new QRadioButton(QStringLiteral("Landscape"), this), "LandscapeButton");
    orientation->addWidget(PortraitButton);
    orientation->addWidget(LandscapeButton);
    paper->addRow(QStringLiteral("Orientation:"), orientation);
    layout->addLayout(paper);
    auto* margins = new QGroupBox(QStringLiteral("Margins"), this);
    auto* marginLayout = new QFormLayout(margins);
    LeftBox = MarginBox(margins, "LeftBox");
    TopBox = MarginBox(margins, "TopBox");
    RightBox = MarginBox(margins, "RightBox");
    BottomBox = MarginBox(margins, "BottomBox");
    marginLayout->addRow(QStringLiteral("Left:"), LeftBox);
    marginLayout->addRow(QStringLiteral("Top:"), TopBox);
    marginLayout->addRow(QStringLiteral("Right:"), RightBox);
    marginLayout->addRow(QStringLiteral("Bottom:"), BottomBox);
    layout->addWidget(margins);
    AddOkCancel(*this, layout);
}

bool TPageSetupDialog::Execute() { return ShowModal() == mrOk; }

void TPageSetupDialog::FormShow()
{
    // The list holds portrait sizes only, so the page is turned upright for the search: 29700 x
    // 21000 finds A4 as 21000 x 29700. The orientation goes to the buttons instead.
    const QSize portrait(std::min(PageWidth, PageHeight), std::max(PageWidth, PageHeight));
    int index = PaperBox->findData(portrait);
    // A size not offered gets an entry of its own: 10000 x 15000 shows as "100 x 150 mm". It stays
    // in the list, so the next show finds it.
    if (index < 0) {
        PaperBox->addItem(QStringLiteral("%1 x %2 mm").arg(portrait.width() / 100.0).arg(portrait.height() / 100.0),
                          portrait);
        index = PaperBox->count() - 1;
    }
    PaperBox->setCurrentIndex(index);
    (PageWidth > PageHeight ? LandscapeButton : PortraitButton)->setChecked(true);
    // The minimums come before the values: a higher minimum left from an earlier show would
    // otherwise push a smaller margin up. A margin below its new minimum is raised to it.
    LeftBox->setMinimum(MinMarginLeft);
    TopBox->setMinimum(MinMarginTop);
    RightBox->setMinimum(MinMarginRight);
    BottomBox->setMinimum(MinMarginBottom);
    LeftBox->setValue(MarginLeft);
    TopBox->setValue(MarginTop);
    RightBox->setValue(MarginRight);
    BottomBox->setValue(MarginBottom);
}

void TPageSetupDialog::FormCloseQuery(bool& canClose)
{
    if (ModalResult != mrOk)
        return;
    QSize paper = PaperBox->currentData().toSize();
    // The margins belong to the page as it is turned, so the paper is turned before they are
    // checked.
    if (LandscapeButton->isChecked())
        paper.transpose();
    // Some room must be left: on landscape A4, 29700 wide, margins of 15000 and 14700 are refused,
    // 15000 and 14699 pass.
    if (LeftBox->value() + RightBox->value() >= paper.width()
        || TopBox->value() + BottomBox->value() >= paper.height()) {
        ShowMessage(QStringLiteral("The margins leave no room on the paper."));
        canClose = false;
        return;
    }
    // Landscape is kept only as a width above the height, from which FormShow picks the button the
    // next time.
    PageWidth = paper.width();
    PageHeight = paper.height();
    MarginLeft = LeftBox->value();
    MarginTop = TopBox->value();
    MarginRight = RightBox->value();
    MarginBottom = BottomBox->value();
    Printer().SetPaperSize(PageWidth, PageHeight);
}
