#pragma once
// The dialog a scanning source shows when asked to: the mode, the bit depth
// and the resolution of the scan, "Scan" and "Cancel". It runs through the
// modal seam.

#include "platform/forms/Forms.h"
#include "platform/twain/SourceManager.h"

class QComboBox;

class TSourceForm : public TForm {
    Q_OBJECT
public:
    explicit TSourceForm(const twain::SourceDialogChoices& choices, QWidget* parent = nullptr);

    QComboBox* ModeBox;        // black and white, grey, colour
    QComboBox* DepthBox;       // bits per sample
    QComboBox* ResolutionBox;  // dots per inch
    TButton* ScanButton;
    TButton* CancelButton;

    // The choices as the boxes show them.
    twain::SourceDialogChoices Chosen() const;
    // Colour takes no depth of one bit.
    void ModeBoxChange();

private:
    twain::SourceDialogChoices choices_;
};

// Makes the source manager show TSourceForm for a source's own dialog.
void InstallSourceDialog();
