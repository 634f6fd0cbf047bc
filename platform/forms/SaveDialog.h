#pragma once
// The save dialog: Execute shows the file chooser modally through the modal
// seam; on OK FileName is the chosen file as a drive path, with DefaultExt
// added when the name has no extension. With OverwritePrompt an existing
// file is only taken after the user agreed to replace it.

#include "platform/forms/Forms.h"

class QFileDialog;

class TSaveDialog : public TForm {
    Q_OBJECT
public:
    explicit TSaveDialog(QWidget* parent = nullptr);

    QString DefaultExt;  // without the dot ("exe")
    // Pairs of description and pattern, as "Executable Files (*.exe)|*.exe".
    QString Filter;
    QString InitialDir;  // a drive path
    QString FileName;    // the proposal, then the choice (a drive path)
    bool OverwritePrompt = true;

    bool Execute();
    // The name shown in the chooser while it is open (a script sets it): a
    // bare name in the shown folder, or a drive path.
    void SetShownFileName(const QString& name);
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    // The chooser, made when the dialog is first shown or set.
    QFileDialog& Chooser();
    QFileDialog* chooser_ = nullptr;
};
