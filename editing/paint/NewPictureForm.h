#pragma once
// TNewPictureForm, "New Picture": the size, name and extension of a blank
// canvas for the little painter.

#include "platform/forms/FirstShowForm.h"

class QComboBox;
class QLineEdit;
class QSize;

class TNewPictureForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TNewPictureForm(QWidget* parent = nullptr);
    ~TNewPictureForm() override;

    // The controls are made with the window's first show (or the first
    // proposed canvas).
    QLineEdit* Edit1;      // "Width:"
    QLineEdit* Edit2;      // "Height:"
    QLineEdit* Edit3;      // "File Name:"
    QComboBox* ComboBox1;  // "File Extensions:"
    TButton* OKButton;
    TButton* CancelButton;

    // Fills the boxes with a proposed canvas, the first extension chosen.
    void ProposeCanvas(int width, int height, const QString& name);
    // The canvas as the dialog leaves it: the size boxes' numbers, and the name
    // box's text with the chosen item's extension (".bmp" .. ".emf").
    QSize CanvasSize() const;
    QString CanvasFileName() const;
    void FormCloseQuery(bool& canClose) override;

private:
    void BuildContents();
};

// Lets Backspace and the digits 0..9 through.
void DigitKeyPress(QChar& key);
