#pragma once
// TAboutBox, "About": the program's picture, its name and version, and OK.

#include "platform/forms/Forms.h"

class QLabel;

class TAboutBox : public TForm {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;
    void FormShow() override;

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    TButton* OKButton;
};

extern TAboutBox* AboutBox;
