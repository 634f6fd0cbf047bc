#pragma once
// TNewPictureForm, "New Picture": the size, name and extension of a blank
// canvas for the little painter.

#include "platform/forms/Forms.h"

class QComboBox;
class QLineEdit;

class TNewPictureForm : public TForm {
    Q_OBJECT
public:
    explicit TNewPictureForm(QWidget* parent = nullptr);
    ~TNewPictureForm() override;

    QLineEdit* Edit1;      // "Width:"
    QLineEdit* Edit2;      // "Height:"
    QLineEdit* Edit3;      // "File Name:"
    QComboBox* ComboBox1;  // "File Extensions:"
    TButton* OKButton;
    TButton* CancelButton;

    // The extension of the chosen item (".bmp" .. ".emf").
    QString ChosenExtension() const;
    void FormCloseQuery(bool& canClose) override;
};

extern TNewPictureForm* NewPictureForm;

// Lets Backspace and the digits 0..9 through.
void DigitKeyPress(QChar& key);
