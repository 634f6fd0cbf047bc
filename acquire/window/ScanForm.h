#pragma once
// TScanForm, "Acquire...": picks a scanning source, acquires its picture into
// the view as often as the user likes and asks for the new file's name and
// format before "Save To...".

#include "platform/forms/FirstShowForm.h"

struct ChosenFileName;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TImageView;
class TBitmap;
class TPanel;

class TScanForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TScanForm(QWidget* parent = nullptr);
    ~TScanForm() override;

    // The controls are made with the window's first show.
    QLabel* Label1;  // "You must Save Image to File"
    TPanel* Panel1;  // holds ImageView1
    TImageView* ImageView1;
    QGroupBox* GroupBox2;  // " Select devices"
    QComboBox* ComboBox2;  // the sources' names
    QCheckBox* CheckBox3;  // "Real time image display"
    TButton* BitBtn3;      // "Acquire..."
    QLabel* Label5;        // the picture's size while it arrives
    QLabel* Label3;        // "File Name:"
    QLineEdit* Edit1;
    QLabel* Label4;  // "File Extensions:"
    QComboBox* ComboBox1;
    TButton* BitBtn2;  // "Save To...", 10
    TButton* BitBtn1;  // Cancel, 2
    QLabel* Label2;    // how to zoom

    // The name the command proposes before the dialog shows; the picture
    // acquired and the row's choice it reads after the dialog closed.
    void ProposeName(const QString& name);
    TBitmap& ScannedPicture();
    ChosenFileName ChosenName() const;

    void FormShow() override;
    void FormActivate() override;
    void FormCloseQuery(bool& canClose) override;
    void ComboBox2Change();
    void BitBtn3Click();
    void ImageView1Progress(QObject* sender, int percent);
    // Cancel while a picture arrives stops it after the current strip and
    // keeps the dialog open; otherwise it closes the dialog.
    void BitBtn1Click();

private:
    void BuildContents();

    // A picture is being acquired.
    bool acquiring_ = false;

    // The missing source was reported in this opening of the dialog.
    bool missingReported_ = false;
};
