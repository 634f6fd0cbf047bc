#pragma once
// TMessageForm: the prompt of the flips and of the commands that have no
// settings of their own: "Owerwrite" (1), "Save To..." (10) or Cancel (2).

#include "platform/forms/Forms.h"

class QGroupBox;
class QLabel;

class TMessageForm : public TForm {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* parent = nullptr);
    ~TMessageForm() override;

    QLabel* Label1;       // the Save-To hint, set by the command
    QLabel* Label2;       // "(*... - digit)"
    QLabel* Label10;      // the fixed help
    TBitBtn* BitBtn2;     // "Owerwrite", modal result 1, the default button
    TBitBtn* BitBtn4;     // "Save To...", modal result 10
    TBitBtn* BitBtn1;     // Cancel
    QGroupBox* GroupBox1; // "Choose Filter", shown by the filters only

    void FormShow() override;
};

extern TMessageForm* MessageForm;

// "Press 'Save To...' for save file with file name 'File Name<code>*...'."
QString SaveToHint(const QString& code);
