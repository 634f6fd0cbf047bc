// The print run as a user lives it: the print dialog asks before a PDF file
// replaces another, the run names its page and can be cancelled between pages
// (no file then), a picture that cannot be read is left out and named, the
// preview keeps what it has read, and a contact sheet's captions stay in
// their columns.

#include "PrintFixture.h"

#include "main/catalogue/Catalogue.h"
#include "main/foldertree/ShellTree.h"
#include "output/print/PrintImageForm.h"
#include "output/print/PrintThumbForm.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/print/PrintDialogs.h"
#include "platform/print/Printer.h"
#include "tests/support/Environment.h"
#include "tests/support/WindowControls.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace {

QByteArray FileBytes(const QString& native)
{
    QFile file(native);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteNative(const QString& native, const QByteArray& bytes)
{
    QFile file(native);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The print window of the test, counting the files its preview and its
// print run read.
class CountingImageForm : public TPrintImageForm {
public:
    QSize LoadImage(TBitmap& bitmap, const QString& fileName, QSize cellSize) override
    {
        ++Reads;
        return TPrintImageForm::LoadImage(bitmap, fileName, cellSize);
    }
    int Reads = 0;
};

class PrintRunTest : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        auto counting = std::make_unique<CountingImageForm>();
        imageForm = counting.get();
        printImageForm = std::move(counting);
    }
    // The files the print run leaves beside its PDF files.
    int TemporaryFiles() const
    {
        return int(QDir(temp.path()).entryList({QStringLiteral(".~pixvale*")}, QDir::Files | QDir::Hidden).size());
    }
    // The fixture's "Print Image(s)" window.
    CountingImageForm* imageForm = nullptr;
};

TEST_F(PrintRunTest, PrintToFileAsksBeforeReplacing)
{
    const QString existing = PdfPath(QStringLiteral("album.pdf"));
    const QString photo = PdfPath(QStringLiteral("photo.jpg"));
    WriteNative(existing, "an older document");
    WriteNative(photo, "a photo");
    const ScopedEnv home("HOME", QFile::encodeName(temp.path()));
    WriteNative(PdfPath(QStringLiteral("print.pdf")), "the default's older document");
    Printer().SetPdfFile(QString());  // the dialog proposes print.pdf in the home folder

    TPrintDialog dialog;
    dialog.MaxPage = dialog.ToPage = 1;
    dialogs->OnFormOf<TPrintDialog>([&](TPrintDialog& d) {
        d.PrinterBox->setCurrentText(TPrintDialog::PdfEntry());
        EXPECT_EQ(d.FileEdit->text(), PdfPath(QStringLiteral("print.pdf")));
        // The default file is asked about; No keeps the dialog open.
        dialogs->AnswerMessage(IDNO);
        d.ModalResult = mrOk;
        EXPECT_FALSE(d.TryClose());
        // So is a typed one.
        d.FileEdit->setText(existing);
        dialogs->AnswerMessage(IDNO);
        d.ModalResult = mrOk;
        EXPECT_FALSE(d.TryClose());
        // A photo's name becomes a ".pdf" name; no file of that name is there.
        d.FileEdit->setText(photo);
        d.ModalResult = mrOk;
        EXPECT_TRUE(d.TryClose());
        EXPECT_EQ(d.FileEdit->text(), photo + ".pdf");
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(MessageTexts(),
              QStringList({PdfPath(QStringLiteral("print.pdf")) + " already exists.\rDo you want to replace it?",
                           existing + " already exists.\rDo you want to replace it?"}));
    EXPECT_EQ(Printer().PdfFile(), photo + ".pdf");

    // Yes replaces the file once the document ends.
    dialogs->OnFormOf<TPrintDialog>([&](TPrintDialog& d) {
        d.FileEdit->setText(existing);
        dialogs->AnswerMessage(IDYES);
        d.ModalResult = mrOk;
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(Printer().PdfFile(), existing);
    EXPECT_EQ(FileBytes(existing), "an older document");
    EXPECT_EQ(FileBytes(photo), "a photo");
    EXPECT_EQ(FileBytes(PdfPath(QStringLiteral("print.pdf"))), "the default's older document");
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(PrintRunTest, ExitDuringAThumbnailRunCancelsAfterThePageWithoutAFile)
{
    ShowNumbered(5);
    const QString pdf = PdfPath(QStringLiteral("sheets.pdf"));
    QStringList seen;
    InWindow<TPrintForm>("ToolButton30Click", [&](TPrintForm& f) {
        f.TrackBar1->setValue(1);
        ASSERT_EQ(f.Label4->text(), "5");
        AnswerPrintToPdf(pdf);
        // The user looks at the window between pages and presses "Exit" once
        // the second page is being printed.
        std::function<void()> watch = [&] {
            seen << f.PrintProgress->text();
            EXPECT_FALSE(f.PrintProgress->isHidden());
            EXPECT_FALSE(f.BitBtn3->isEnabled());
            EXPECT_FALSE(f.TrackBar1->isEnabled());
            if (seen.size() == 2)
                f.BitBtn1->click();
            else
                QTimer::singleShot(0, watch);
        };
        QTimer::singleShot(0, watch);
        f.BitBtn3->click();
        EXPECT_TRUE(f.PrintProgress->isHidden());
        EXPECT_TRUE(f.BitBtn3->isEnabled());
        EXPECT_TRUE(f.TrackBar1->isEnabled());
        EXPECT_FALSE(Printer().Printing());
        EXPECT_EQ(f.ModalResult, mrNone);  // the window stays open
    });
    EXPECT_EQ(seen, QStringList({"Printing page 1 of 5 (Esc cancels)", "Printing page 2 of 5 (Esc cancels)"}));
    EXPECT_EQ(MessageTexts(), QStringList({"Printing was cancelled: nothing was printed."}));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(PrintRunTest, EscapeDuringAPictureRunKeepsTheOlderFile)
{
    ShowNumbered(3, 30, 20);
    SelectAll();
    const QString pdf = PdfPath(QStringLiteral("pictures.pdf"));
    WriteNative(pdf, "an older document");
    InWindow<TPrintImageForm>("ToolButton37Click", [&](TPrintImageForm& f) {
        dialogs->AnswerMessage(IDYES);  // replace the older file
        AnswerPrintToPdf(pdf);
        int pages = 0;
        std::function<void()> watch = [&] {
            if (++pages == 3)
                QTest::keyClick(&f, Qt::Key_Escape);
            else
                QTimer::singleShot(0, watch);
        };
        QTimer::singleShot(0, watch);
        f.BitBtn3Click();
        EXPECT_EQ(f.CurrentPage, 1);  // page 2 was drawn, page 3 not
        EXPECT_FALSE(Printer().Printing());
    });
    EXPECT_EQ(MessageTexts().last(), "Printing was cancelled: nothing was printed.");
    EXPECT_EQ(FileBytes(pdf), "an older document");
    EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(PrintRunTest, BrokenPhotoIsLeftOutAndNamed)
{
    MakeFolder(QStringLiteral("C:\\photos"));
    const char* names[] = {"a.bmp", "b.bmp", "c.jpg", "d.bmp", "e.bmp"};
    for (int i = 0; i < 5; ++i)
        if (i != 2)
            WritePicture(QStringLiteral("C:\\photos\\") + names[i], 30, 20, ColourOf(i));
    WriteBytes(QStringLiteral("C:\\photos\\c.jpg"), QByteArray("\xFF\xD8 not a picture", 17));
    StartUp();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
    FinishBuild();
    AttachPrintWindows();
    SelectAll();
    const QString pdf = PdfPath(QStringLiteral("five.pdf"));
    InWindow<TPrintImageForm>("ToolButton37Click", [&](TPrintImageForm& f) {
        f.SpeedButton2->click();  // page 2: b.bmp
        f.SpeedButton2->click();  // page 3: the broken c.jpg alone
        ASSERT_EQ(MessageTexts().size(), 1);
        EXPECT_TRUE(MessageTexts()[0].startsWith(
            "The page is shown without the pictures that cannot be read:\rC:\\photos\\c.jpg: "))
            << MessageTexts()[0].toStdString();
        // The preview shows page 3's empty paper, not page 2's picture.
        const QImage preview = f.Image1->Picture.Bitmap().ToQImage();
        for (int y = 0; y < preview.height(); ++y)
            for (int x = 0; x < preview.width(); ++x)
                ASSERT_NE(preview.pixel(x, y) | 0xFF000000, ColourOf(1).rgb()) << x << "," << y;
        EXPECT_FALSE(f.Panel4->isVisible());

        // One picture a page: the broken photo's page is left out.
        AnswerPrintToPdf(pdf);
        f.BitBtn3->click();
        ASSERT_EQ(MessageTexts().size(), 2);
        EXPECT_TRUE(MessageTexts()[1].startsWith(
            "Printed 4 page(s) without the pictures that cannot be read:\rC:\\photos\\c.jpg: "))
            << MessageTexts()[1].toStdString();
        EXPECT_FALSE(Printer().Printing());
    });
    EXPECT_EQ(PdfInfo(pdf).value("Pages"), "4");
    const std::vector<QImage> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 4u);
    // At 300 dpi the margin is 295 pixels; each page holds its picture.
    const int order[] = {0, 1, 3, 4};
    for (int page = 0; page < 4; ++page) {
        const QColor got = pages[size_t(page)].pixelColor(295 + 100, 295 + 100);
        const QColor want = ColourOf(order[page]);
        EXPECT_NEAR(got.red(), want.red(), 8) << "page " << page + 1;
        EXPECT_NEAR(got.green(), want.green(), 8) << "page " << page + 1;
        EXPECT_NEAR(got.blue(), want.blue(), 8) << "page " << page + 1;
    }
    EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(PrintRunTest, PreviewKeepsWhatItRead)
{
    MakeFolder(QStringLiteral("C:\\photos"));
    for (int i = 0; i < 4; ++i) {
        QImage photo(640, 480, QImage::Format_RGB32);
        photo.fill(ColourOf(i));
        ASSERT_TRUE(photo.save(Native(QStringLiteral("C:\\photos\\p%1.jpg").arg(i)), "JPG"));
    }
    StartUp();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
    FinishBuild();
    AttachPrintWindows();
    SelectAll();
    dialogs->OnFormOf<TPrintImageForm>([&](TPrintImageForm& f) {
        EXPECT_EQ(imageForm->Reads, 1);  // page 1 of 4
        f.UpDown2->setValue(2);
        const QImage first = f.PreviewBitmap.ToQImage();
        const int afterFirst = imageForm->Reads;
        EXPECT_EQ(afterFirst, 2);  // p1 joins the page; p0 is kept
        f.CheckBox1->setChecked(false);
        f.CheckBox1->setChecked(true);
        EXPECT_EQ(imageForm->Reads, afterFirst);
        EXPECT_EQ(f.PreviewBitmap.ToQImage(), first);  // drawn the same from what was kept
        // One to ten rows: each picture is read once, for the largest cell.
        for (int rows = 1; rows <= 10; ++rows)
            f.UpDown1->setValue(rows);
        EXPECT_EQ(imageForm->Reads, 4);
        // One picture a page again: p0 was read for this cell and is kept,
        // p1 was read for a smaller one and is read again.
        f.UpDown1->setValue(1);
        f.UpDown2->setValue(1);
        EXPECT_EQ(imageForm->Reads, 4);
        f.SpeedButton2->click();
        EXPECT_EQ(imageForm->Reads, 5);
        f.SpeedButton1->click();
        EXPECT_EQ(imageForm->Reads, 5);
        // The print run reads at the printer's scale, beside the preview.
        AnswerPrintToPdf(PdfPath(QStringLiteral("run.pdf")));
        f.BitBtn3Click();
        EXPECT_EQ(imageForm->Reads, 9);  // four pages, one picture each
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton37Click")));
    // A new show reads again: the files may have changed meanwhile.
    const int before = imageForm->Reads;
    dialogs->OnFormOf<TPrintImageForm>([](TPrintImageForm&) {});
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton37Click")));
    EXPECT_EQ(imageForm->Reads, before + 1);
}

TEST_F(PrintRunTest, CaptionsStayInTheirColumns)
{
    // Five long names in the first column of ten rows; the second column is
    // empty, so anything drawn there is a caption that ran over.
    MakeFolder(QStringLiteral("C:\\photos"));
    const QString longName = QString(60, QLatin1Char('W')) + ".bmp";
    for (int i = 0; i < 5; ++i)
        WritePicture(QStringLiteral("C:\\photos\\%1%2").arg(i).arg(longName), 40, 30, ColourOf(i));
    StartUp();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
    FinishBuild();
    AttachPrintWindows();
    for (int columns = 2; columns <= 5; ++columns) {
        InWindow<TPrintForm>("ToolButton30Click", [&](TPrintForm& f) {
            f.TrackBar1->setValue(10);
            f.TrackBar3->setValue(columns - 1);
            const QImage page = PageAt300(f, 1).ToQImage().convertToFormat(QImage::Format_RGB32);
            // At 300 dpi the content is 1701 wide from (354, 307), the cells
            // 254 square from 236 below its top, the text 35 right of them.
            const int left = 354, cellsTop = 307 + 236, cell = 254;
            const int columnWidth = int(std::nearbyint(1701.0 / columns));
            for (int r = 0; r < 5; ++r) {
                int inked = 0, over = 0;
                for (int y = cellsTop + cell * r + 12; y < cellsTop + cell * r + 170; ++y) {
                    for (int x = left + cell + 35; x < left + columnWidth; ++x)
                        inked += (page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
                    for (int x = left + columnWidth; x < left + 2 * columnWidth; ++x)
                        over += (page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
                }
                EXPECT_GT(inked, 0) << columns << " columns, row " << r;
                EXPECT_EQ(over, 0) << columns << " columns, row " << r;
            }
            f.ModalResult = mrOk;
        });
    }
}

}  // namespace
