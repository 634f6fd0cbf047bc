#pragma once
// TResizeForm, "Resize/Resample Image(s)": works out one new size in pixels
// from the focused picture, by a size in pixels, centimetres or inches, a
// percentage, a standard screen size, or halving and doubling.

#include "platform/forms/FirstShowForm.h"

#include <QObject>
#include <QSize>
#include <cstdint>

class PreviewDoor;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

class TResizeForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TResizeForm(QWidget* parent = nullptr);
    ~TResizeForm() override;
    // The preview whose picture the window starts from.
    void UseDoors(PreviewDoor& preview) { preview_ = &preview; }

    // The controls are made with the window's first show.
    QLabel* Label6;              // the focused picture's width
    QLabel* Label7;              // and height
    QLabel* Label9;              // the new width in pixels
    QLabel* Label11;             // the new height in pixels
    QLabel* Label18;             // "Ratio option never used"
    QRadioButton* RadioButton1;  // "Set new size"
    QRadioButton* RadioButton2;  // "Set new size as percentage of original"
    QRadioButton* RadioButton3;  // "Set new size as standart dimensions (pixels)"
    QRadioButton* RadioButton4;  // "Set new order size"
    QLineEdit* Edit1;            // width in the unit
    QLineEdit* Edit2;            // height in the unit
    QLineEdit* Edit3;            // dots per inch
    QLineEdit* Edit4;            // width in percent
    QLineEdit* Edit5;            // height in percent
    QGroupBox* RadioGroup1;      // "Units:" pixels, cm, inches
    QButtonGroup* UnitItems;
    QCheckBox* CheckBox1;   // "Preserve aspect ratio"
    QCheckBox* CheckBox2;   // "Apply sharpen"
    QListWidget* ListBox1;  // the standard sizes
    TBitBtn* BitBtn2;       // "Screen DPI"
    TBitBtn* BitBtn3;       // "Half"
    TBitBtn* BitBtn4;       // "Double"
    TBitBtn* BitBtn7;       // "Owerwrite", modal result 1
    TBitBtn* BitBtn5;       // "Save To...", modal result 10
    TBitBtn* BitBtn1;       // Cancel

    // Width / height of the focused picture and the dots per inch of the
    // unit conversions, set at every showing.
    double AspectRatio = 1;
    int ResizeDpi = 96;

    enum Unit { Pixels, Centimetres, Inches };
    int UnitIndex() const;
    void SetUnitIndex(int index);
    int NewWidth() const;
    int NewHeight() const;
    // The new size of a selected picture of this size. Percentages work on
    // its own size; with the ratio kept, or halving and doubling, it is scaled
    // as the focused picture is, and a standard size is the box it is fitted
    // into with its own proportions (a portrait stays a portrait); a size
    // typed or a standard size with the ratio free is the same for every
    // picture. No side below 6 pixels.
    QSize NewSizeOf(int width, int height) const;

    void FormShow() override;
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void RadioGroup1Click();
    void ListBox1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void Edit1KeyUp();
    void Edit2KeyUp();
    void Edit3Change();  // Enter or a key released with a number in the field
    void Edit3Exit();
    void PercentKeyUp(QLineEdit* edit);
    void PercentExit(QLineEdit* edit);

    // "Owerwrite" is offered only where the files may be written over.
    void AllowOverwrite(bool allowed);
    // "Sharpen" is ticked.
    bool Sharpens() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls, made with the first show.
    void BuildContents();
    int PictureWidth() const;
    int PictureHeight() const;
    // The window's pixels per inch.
    int ScreenDpi() const;
    int ToPixels(const QString& text) const;
    QString FromPixels(int pixels) const;
    void SetNewSize(int64_t width, int64_t height);
    void SizeFromFields();
    void SizeFromPercent();
    void FieldsFromSize();
    // The other side of a width (or height) field's value, the ratio kept, as
    // the unit writes it.
    QString OtherSide(long double value, bool fromWidth) const;
    void SizeKeyUp(QLineEdit* edit);
    void SizeExit(QLineEdit* edit);
    void EnableMode(QRadioButton* mode);
    bool FilterKey(QLineEdit* edit, const class QKeyEvent& key);
    PreviewDoor* preview_ = nullptr;
};
