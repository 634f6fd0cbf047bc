#pragma once
// TPasteClipboardForm, the paste dialog: shows the picture taken from the
// clipboard (fitted to its box or at its own size) and asks for the new file's
// name and format before "Save To...".

#include "platform/forms/FirstShowForm.h"

struct ChosenFileName;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class TBitmap;
class TImage;
class TPanel;

class TPasteClipboardForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TPasteClipboardForm(QWidget* parent = nullptr);
    ~TPasteClipboardForm() override;

    // The controls are made with the window's first show, or with the
    // first picture taken.
    QLabel* Label1;           // "You must Save Image to File"
    QLabel* Label2;           // "Image in Clipboard:" or "ScreenShot in Clipboard:"
    QLabel* Label5;           // "Image Size: W= ..., H= ..."
    TPanel* Panel1;           // black, holds ScrollBox1
    QScrollArea* ScrollBox1;  // holds Image1
    TImage* Image1;           // the clipboard's picture
    QCheckBox* CheckBox1;     // "Stretch Image"
    QLabel* Label3;           // "File Name:"
    QLineEdit* Edit1;
    QLabel* Label4;  // "File Extensions:"
    QComboBox* ComboBox1;
    TButton* BitBtn8;  // "Save To...", 10
    TButton* BitBtn1;  // Cancel, 2

    // Takes the clipboard's picture into the box, one with transparency laid
    // over the box's grey as it is shown; false, the box left empty, when the
    // clipboard holds none.
    bool TakeClipboardPicture();
    // Offers the picture as a screenshot or as the clipboard's image, with its
    // size and the proposed file name.
    void Offer(bool screenshot, const QString& proposed);
    TBitmap& Picture();
    void ReleasePicture();
    ChosenFileName ChosenName() const;

    void FormShow() override;
    void CheckBox1Click();

private:
    void BuildContents();
};

// The nine captions of the paste dialog's "File Extensions:" list.
const QStringList& PasteExtensionCaptions();
