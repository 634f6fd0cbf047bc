/*
 * Shows a scan's progress and collects the user's wish to stop it. The source manager gets an
 * IndicatorWindow, which owns the form, passes the percentage on and is asked whether to stop. The
 * button, Esc and the close box only set a flag in the form; the window goes when the indicator is
 * destroyed or its parent window takes it along.
 */
#include "platform/twain/window/SourceIndicatorForm.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The window for the source, over the window the scan runs for.
class IndicatorWindow : public twain::SourceIndicator {
public:
    explicit IndicatorWindow(const QString& caption)
        : form_(new TSourceIndicatorForm(caption, QApplication::activeWindow()))
    {
        form_->show();
    }
    // When the parent window has already deleted the form, the pointer is null and the delete does
    // nothing.
    ~IndicatorWindow() override { delete form_.data(); }
    IndicatorWindow(const IndicatorWindow&) = delete;
    IndicatorWindow& operator=(const IndicatorWindow&) = delete;

    void Progress(int percent) override
    {
        if (form_)
            form_->ProgressBar->setValue(percent);
    }
    // A window closed with its owner stops the picture as well.
    bool Cancelled() const override { return !form_ || form_->Cancelled(); }

private:
    QPointer<TSourceIndicatorForm> form_;
};

}  // namespace

TSourceIndicatorForm::TSourceIndicatorForm(const QString& caption, QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("SourceIndicatorForm"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Scanning..."), this));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    layout->addWidget(ProgressBar);
    CancelButton = new TButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    layout->addWidget(CancelButton, 0, Qt::AlignRight);
}

void TSourceIndicatorForm::CancelButtonClick()
{
    // The flag is never cleared, so one form serves one scan. The greyed button shows that the
    // request was taken.
    cancelled_ = true;
    CancelButton->setEnabled(false);
}

void TSourceIndicatorForm::FormCloseQuery(bool& canClose)
{
    CancelButtonClick();
    canClose = false;
}

// The base class is not called, since it would close the window while the source is still at work.
void TSourceIndicatorForm::reject() { CancelButtonClick(); }

void InstallSourceIndicator()
{
    twain::SourceManager::Instance().SetSourceIndicator(
        [](const QString& caption) { return std::make_unique<IndicatorWindow>(caption); });
}
