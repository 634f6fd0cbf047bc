#pragma once
// The progress window a scanning source shows while its picture arrives, when
// the application asks for one: how much has come, and "Cancel", which ends
// the picture before its next strip. The window is not modal: the program
// goes on while it shows.

#include "platform/forms/Forms.h"
#include "platform/twain/SourceManager.h"

class QProgressBar;

class TSourceIndicatorForm : public TForm {
    Q_OBJECT
public:
    explicit TSourceIndicatorForm(const QString& caption, QWidget* parent = nullptr);

    QProgressBar* ProgressBar;
    TButton* CancelButton;

    bool Cancelled() const { return cancelled_; }
    // Cancel, Esc and the close box all ask the source to stop; the window
    // stays until the source has stopped.
    void CancelButtonClick();
    void FormCloseQuery(bool& canClose) override;
    void reject() override;

private:
    bool cancelled_ = false;
};

// Makes the source manager show TSourceIndicatorForm for a source's progress.
void InstallSourceIndicator();
