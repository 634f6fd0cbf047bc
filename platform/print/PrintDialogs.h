#pragma once
// The print dialog (where to print and which pages) and the page-setup dialog
// (paper and margins in hundredths of a millimetre). Execute shows each
// modally through the modal seam; on OK the choice goes to the program's
// printer (platform/print/Printer.h) and stays in the dialog for its next run.

#include "platform/forms/Forms.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

enum TPrintRange { prAllPages, prSelection, prPageNums };

class TPrintDialog : public TForm {
    Q_OBJECT
public:
    explicit TPrintDialog(QWidget* parent = nullptr);

    // The pages a user may ask for and the pages asked for.
    int MinPage = 0;
    int MaxPage = 0;
    int FromPage = 0;
    int ToPage = 0;
    TPrintRange PrintRange = prAllPages;

    bool Execute();
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

    // The system's printers, then "Print to File (PDF)".
    QComboBox* PrinterBox;
    QLineEdit* FileEdit;  // the PDF file (a native path)
    QRadioButton* AllButton;
    QRadioButton* PagesButton;
    QSpinBox* FromBox;
    QSpinBox* ToBox;

    // The entry of PrinterBox that prints into a PDF file.
    static QString PdfEntry();
};

class TPageSetupDialog : public TForm {
    Q_OBJECT
public:
    explicit TPageSetupDialog(QWidget* parent = nullptr);

    // Hundredths of a millimetre.
    int PageWidth = 21000;
    int PageHeight = 29700;
    int MarginLeft = 2500;
    int MarginTop = 2500;
    int MarginRight = 2500;
    int MarginBottom = 2500;
    int MinMarginLeft = 0;
    int MinMarginTop = 0;
    int MinMarginRight = 0;
    int MinMarginBottom = 0;

    bool Execute();
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

    QComboBox* PaperBox;  // the paper sizes, portrait
    QRadioButton* PortraitButton;
    QRadioButton* LandscapeButton;
    QSpinBox* LeftBox;  // margins in hundredths of a millimetre
    QSpinBox* TopBox;
    QSpinBox* RightBox;
    QSpinBox* BottomBox;
};
