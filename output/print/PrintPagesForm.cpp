/*
 * Runs a print window: page stepping, the setup and print dialogs, and a cancellable print run
 * over pages that a derived class draws. A click on "Print" goes from BitBtn3Click through
 * RunPrint to PrintPageRun, which calls back here before each page to pump events and then to
 * draw. Cancelling works through a flag: event handlers set cancelRequested_ and PrintGoesOn reads
 * it between pages. CurrentPage is shared by the page buttons, the preview and the run, which
 * leaves it at the last page it drew.
 */
#include "output/print/PrintPagesForm.h"

#include "output/print/PrintPages.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/print/PrintDialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

// buildOwn comes second because the derived window's builder uses Layout and the shared buttons.
// Until that first show the control pointers are unset, so nothing may touch them.
TPrintPagesForm::TPrintPagesForm(const QString& caption, const char* name, QSize client, QSize preview,
                                 const char* previewLabel, QWidget* parent, std::function<void()> buildOwn)
    : TFirstShowForm(parent,
                     [this, preview, previewLabel, buildOwn = std::move(buildOwn)] {
                         BuildSharedControls(preview, previewLabel);
                         buildOwn();
                     }),
      printDialog_([this] { return Named(new TPrintDialog(this), "PrintDialog1"); }),
      pageSetupDialog_([this] { return Named(new TPageSetupDialog(this), "PageSetupDialog1"); })
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setFixedSize(client);
}

void TPrintPagesForm::BuildSharedControls(QSize preview, const char* previewLabel)
{
    Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 4);
    Image1 = Named(new TImage(this), "Image1");
    Image1->setFixedSize(preview);
    Image1->Stretch = false;
    Layout->addWidget(Image1);
    PreviewLabel = Named(new QLabel(QStringLiteral("Preview"), Image1), previewLabel);
    QFont bold = PreviewLabel->font();
    bold.setBold(true);
    PreviewLabel->setFont(bold);
    PreviewLabel->move(8, 4);
    SpeedButton1 = Named(new QToolButton(this), "SpeedButton1");
    SpeedButton1->setToolTip(QStringLiteral("Previous Page"));
    SpeedButton2 = Named(new QToolButton(this), "SpeedButton2");
    SpeedButton2->setToolTip(QStringLiteral("Next Page"));
    Label1 = Named(new QLabel(QStringLiteral("Page: "), this), "Label1");
    Label3 = Named(new QLabel(QStringLiteral("1"), this), "Label3");
    Label2 = Named(new QLabel(QStringLiteral(" from "), this), "Label2");
    Label4 = Named(new QLabel(QStringLiteral("0"), this), "Label4");
    CheckBox1 = Named(new QCheckBox(QStringLiteral("View margin"), this), "CheckBox1");
    // Ticked before the handlers are connected below, so this does not call Redraw on a half-built
    // window.
    CheckBox1->setChecked(true);
    BitBtn2 = Named(new TButton(QStringLiteral("Page Setup"), this), "BitBtn2");
    BitBtn3 = Named(new TButton(QStringLiteral("Print"), this), "BitBtn3");
    BitBtn1 = Named(new TButton(QStringLiteral("Exit"), this), "BitBtn1");
    BitBtn1->ModalResult = mrOk;
    BitBtn1->setDefault(true);
    // Over the preview's upper right corner, where the whole text has room.
    PrintProgress = Named(new QLabel(Image1), "PrintProgress");
    PrintProgress->setAutoFillBackground(true);
    PrintProgress->setContentsMargins(6, 3, 6, 3);
    PrintProgress->hide();

    Handle(SpeedButton1, &QToolButton::clicked, [this] { SpeedButton1Click(); });
    Handle(SpeedButton2, &QToolButton::clicked, [this] { SpeedButton2Click(); });
    Handle(CheckBox1, &QCheckBox::toggled, [this] { Redraw(); });
    Handle(BitBtn2, &QPushButton::clicked, [this] { BitBtn2Click(); });
    Handle(BitBtn3, &QPushButton::clicked, [this] { BitBtn3Click(); });
}

void TPrintPagesForm::AddPageRow(std::initializer_list<QWidget*> before, std::initializer_list<QWidget*> after)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : before)
        row->addWidget(w);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(Label4)})
        row->addWidget(w);
    for (QWidget* w : after)
        row->addWidget(w);
    row->addStretch();
    row->addWidget(CheckBox1);
    Layout->addLayout(row);
}

void TPrintPagesForm::AddButtons(QBoxLayout* row)
{
    row->addStretch();
    row->addWidget(BitBtn2);
    row->addWidget(BitBtn3);
    row->addWidget(BitBtn1);
}

void TPrintPagesForm::ShowPage() { Label3->setText(QString::number(CurrentPage + 1)); }

void TPrintPagesForm::SpeedButton1Click()
{
    if (CurrentPage - 1 < 0)
        return;
    --CurrentPage;
    ShowPage();
    Redraw();
}

void TPrintPagesForm::SpeedButton2Click()
{
    // With no pages this compares 1 > -1 and returns; with 3 pages it stops at CurrentPage 2, as 3
    // > 2.
    if (CurrentPage + 1 > PageCount - 1)
        return;
    ++CurrentPage;
    ShowPage();
    Redraw();
}

void TPrintPagesForm::BitBtn2Click()
{
    if (PageSetupDialog1().Execute())
        Redraw();
}

// Can run while PrintGoesOn pumps events. It only sets the flag, and the run stops when that call
// returns false.
void TPrintPagesForm::FormCloseQuery(bool& canClose)
{
    if (!printing_)
        return;
    cancelRequested_ = true;
    canClose = false;
}

bool TPrintPagesForm::PrintGoesOn(int page, int first, int last)
{
    // Counts within the run, not the whole set of pages: for pages 3 to 7, page 3 shows as 1 of 5.
    PrintProgress->setText(
        QStringLiteral("Printing page %1 of %2 (Esc cancels)").arg(page - first + 1).arg(last - first + 1));
    PrintProgress->adjustSize();
    PrintProgress->move(Image1->width() - PrintProgress->width() - 8, 4);
    PrintProgress->show();
    PrintProgress->raise();
    repaint();
    // Waiting clicks and keys are handled here, so a cancel takes effect once the page being drawn
    // is done.
    Application->ProcessMessages();
    // Without a modal loop (a test's script) a result set by "Exit" stays
    // set instead of asking to close.
    if (ModalResult != mrNone) {
        ModalResult.setQuietly(mrNone);
        cancelRequested_ = true;
    }
    return !cancelRequested_;
}

PrintRunResult TPrintPagesForm::RunPrint(const PageRun& run)
{
    // Only "Exit" (which cancels) and the preview stay enabled while the run
    // pumps events between pages.
    std::vector<QPointer<QWidget>> disabled;
    // Disabling a group box also disables what it holds, so direct children are enough. Only those
    // enabled now are noted, so a control that was already off stays off afterwards.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != BitBtn1 && child != Image1 && child != PrintProgress && child->isEnabled()) {
            child->setEnabled(false);
            // The pointer turns null if the widget is destroyed while events run, which the guard
            // below checks before enabling it.
            disabled.emplace_back(child);
        }
    printing_ = true;
    cancelRequested_ = false;
    LeftOut.clear();
    // The guard also runs when drawing or printing throws, so the window does not stay locked with
    // printing_ true.
    const auto restore = qScopeGuard([this, &disabled] {
        printing_ = false;
        cancelRequested_ = false;
        PrintProgress->hide();
        for (const QPointer<QWidget>& child : disabled)
            if (child)
                child->setEnabled(true);
    });
    return PrintPageRun(
        run, PageSetupDialog1().PageWidth, PageSetupDialog1().PageHeight,
        [this](int page, double sx, double sy) {
            // DrawPage takes its page and scale from these members, so all three are set before
            // it. PrintingPage comes after CurrentPage because an override may show that page.
            CurrentPage = page - 1;
            PrintingPage();
            PrinterScaleX = sx;
            PrinterScaleY = sy;
            return DrawPage();
        },
        [this, run](int page) { return PrintGoesOn(page, run.first, run.last); });
}

void TPrintPagesForm::BitBtn3Click()
{
    // Events are pumped during a run, so a second call could arrive while the first is still
    // going.
    if (printing_)
        return;
    SetPrintPageRange(PrintDialog1(), PageCount);
    if (!PrintDialog1().Execute())
        return;
    const PageRun run = ReadPrintPageRange(PrintDialog1(), PageCount);
    // The run, then its report once the window is usable again.
    const PrintRunResult result = RunPrint(run);
    // Cancelled comes first, since printed and LeftOut can both be filled by pages drawn before
    // the cancel.
    if (result.cancelled)
        ShowMessage(QStringLiteral("Printing was cancelled: nothing was printed."));
    else if (!LeftOut.isEmpty())
        ShowMessage(QStringLiteral("Printed %1 page(s) without the pictures that cannot be read:\r").arg(result.printed)
                    + LeftOut.join(QLatin1Char('\r')));
}
