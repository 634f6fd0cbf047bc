#pragma once
// TAboutBox, "About": the program's picture, its name and version, and OK.

#include "platform/forms/FirstShowForm.h"

class QLabel;

class TAboutBox : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;
    void FormShow() override;

    // The controls are made with the window's first show.
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    TButton* OKButton;

private:
    void BuildContents();
};
