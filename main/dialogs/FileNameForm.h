#pragma once
// The rename dialog "Rename File(s)": a new base name, from a template or
// typed, and whether the new names get successive numbers. The caller reads
// BaseName() and Numbered() after OK.

#include "platform/forms/FirstShowForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TFileNameForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TFileNameForm(QWidget* parent = nullptr);
    ~TFileNameForm() override;

    // The controls are made with the window's first show.
    QLabel* Label1;  // the heading
    QGroupBox* GroupBox1;
    QCheckBox* CheckBox1;  // "Successive files numeration"
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;        // "Templates:"
    QComboBox* ComboBox1;  // the name templates
    QLabel* Label5;        // "Enter new file name:"
    QLineEdit* Edit1;      // the base name
    TButton* OKButton;

    // The base name as entered and whether successive numbers are asked for.
    QString BaseName() const;
    bool Numbered() const;

    void FormShow() override;
    void ComboBox1Click();
    void Edit1KeyPress(QChar& key);

private:
    void BuildContents();
};
