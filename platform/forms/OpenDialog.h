#pragma once
// TOpenDialog: the platform's file open dialog. It is a modal form, so it runs
// through the modal seam like every other window: a test script sets FileName
// and the modal result as a user's choice would.

#include "platform/forms/Forms.h"

#include <QString>

class QFileDialog;

class TOpenDialog : public TForm {
    Q_OBJECT
public:
    explicit TOpenDialog(QWidget* parent = nullptr);

    // Pairs of description and pattern separated by "|" ("Wave File|*.wav").
    QString Filter;
    // The folder shown first (a drive path); empty: the last one shown.
    QString InitialDir;
    // The chosen file as a drive path.
    QString FileName;

    // Shows the dialog; true when a file was chosen (FileName holds it).
    bool Execute();

    void FormShow() override;
    void FormClose() override;

private:
    QFileDialog* files_ = nullptr;  // made when the dialog is first shown
};
