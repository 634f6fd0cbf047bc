#pragma once
// What the forms that wrap one of Qt's dialogs share: the dialog embedded as a
// widget of the form, and the form's own OK and Cancel.

#include "platform/forms/Forms.h"

#include <QDialog>

class QBoxLayout;

// A Qt dialog embedded in a form: its own accept and reject (Enter and Escape
// inside it, or its own buttons) set the form's modal result instead of
// closing the dialog alone.
template <class Dialog>
class EmbeddedDialog : public Dialog {
public:
    explicit EmbeddedDialog(TForm& form) : Dialog(&form), form_(form) { this->setWindowFlags(Qt::Widget); }

    void done(int result) override { form_.ModalResult = result == QDialog::Accepted ? mrOk : mrCancel; }

private:
    TForm& form_;
};

// OK (mrOk, the default button, "OkButton") and Cancel (mrCancel,
// "CancelButton") at the right of a row added at the bottom of the layout.
void AddOkCancel(TForm& form, QBoxLayout* layout);
