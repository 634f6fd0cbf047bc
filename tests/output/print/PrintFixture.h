#pragma once
// A main window showing C:\photos with its print windows attached, the
// program's printer printing into PDF files at 300 dots per inch, and the
// PDF read back with poppler's tools.

#include "output/print/PrintImageForm.h"
#include "output/print/PrintThumbForm.h"
#include "tests/main/window/WindowFixture.h"

#include <QImage>
#include <QMap>
#include <memory>
#include <vector>

class PrintFixture : public WindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows C:\photos holding count pictures p00.bmp, p01.bmp ... of
    // ColourOf(0), ColourOf(1) ...; creates the print windows and attaches
    // the print commands.
    void ShowNumbered(int count, int width = 40, int height = 30);
    // Makes the print windows the test has not made, gives them the main
    // window's facets and attaches the print commands to them, as the
    // program's wiring does.
    void AttachPrintWindows();
    static QColor ColourOf(int index);
    // The native path of a PDF file in the test's folder.
    QString PdfPath(const QString& name) const;
    // pdfinfo's "key: value" lines as a map of trimmed values.
    QMap<QString, QString> PdfInfo(const QString& pdf) const;
    // The pages as pdftoppm renders them at 300 dots per inch.
    std::vector<QImage> PdfPages(const QString& pdf) const;

    // Opens a print window through its command and runs the script in it.
    template <class Form>
    void InWindow(const char* handler, const std::function<void(Form&)>& script)
    {
        dialogs->OnFormOf<Form>(script);
        ASSERT_TRUE(form->RunCommand(QString::fromLatin1(handler)));
        ASSERT_EQ(dialogs->Unused(), 0u);
    }
    // The print dialog's answer: all pages into the PDF file.
    void AnswerPrintToPdf(const QString& pdf);
    void SelectAll();
    // A page of a print window as it goes to a 300 dpi printer.
    static TBitmap PageAt300(TPrintPagesForm& window, int page);

    std::unique_ptr<TPrintForm> printForm;
    std::unique_ptr<TPrintImageForm> printImageForm;
};

// One pixel of a page bitmap, opaque.
QRgb PagePixel(const TBitmap& page, int x, int y);

// The share of the 8 x 8 blocks of the area both images cover whose mean
// colours lie within tolerance of each other in every channel: a PDF keeps
// its page bitmaps as JPEG, whose blocks keep their means but ring at sharp
// edges.
double ShareAlike(const QImage& a, const QImage& b, int tolerance);
