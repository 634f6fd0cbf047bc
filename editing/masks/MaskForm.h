#pragma once
// TMaskForm, "Mask Effects": the focused picture framed by a soft-edged mask
// over a colour or a picture ("Frame"), or shown through a picture used as a
// mask ("Image As Mask"). The dialog makes the result; the command saves it.

#include "platform/forms/FirstShowForm.h"
#include "platform/forms/Timer.h"
#include "platform/graphics/Types.h"

#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSlider;
class QTabWidget;
class ShownFolderDoor;
class TBitmap;
class TColorDialog;
class TImage;
class TOpenUserForm;

class TMaskForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TMaskForm(QWidget* parent = nullptr);
    ~TMaskForm() override;
    // The shown folder whose focused picture the mask lies over.
    void UseDoors(ShownFolderDoor& folder) { folder_ = &folder; }
    // The open dialog the pictures laid in as the mask are chosen in.
    void UseDialogs(TOpenUserForm& openDialog) { openDialog_ = &openDialog; }

    // The controls are made with the window's first show.
    QTabWidget* PageControl1;  // "Frame", "Image As Mask"
    QWidget* TabSheet1;
    QWidget* TabSheet3;
    QGroupBox* MaskRadio;  // "Mask": the ten shapes in two columns
    QButtonGroup* MaskRadioItems;
    QSlider* MaskSizeBar;  // 5..100
    QLabel* Label2;
    QSlider* MaskWidthBar;  // 1..10
    QLabel* Label4;
    TImage* Image4;            // the frame mask
    QTabWidget* PageControl2;  // "Color", "Image"
    QWidget* TabSheet5;
    QWidget* TabSheet6;
    TButton* ColorBtn;
    QLabel* Label1;  // colour swatch
    TColorDialog* ColorDialog1;
    TImage* Image2;          // "Background Image"
    TButton* BackgroundBtn;  // "Load..."
    TImage* Image7;          // the image mask
    QSlider* ThresholdBar;   // 128..255
    QLabel* Label10;
    QTabWidget* PageControl3;  // "Mask", "Mask Image"
    QWidget* TabSheet2;
    QWidget* TabSheet7;
    TImage* Image6;    // "Background Image As Mask"
    TButton* BitBtn1;  // "Load..."
    TImage* Image5;    // "Background Image with Mask"
    TButton* MaskBtn;  // "Load..."
    TImage* Image1;    // "Foreground Image"
    TImage* Image3;    // "Resulting Image"
    QLabel* Label3;    // "Create Mask" / "Create Image" while working
    QProgressBar* ProgressBar1;
    QLineEdit* Edit1;
    QComboBox* ComboBox1;
    TButton* BitBtn8;  // "Save To...", 10
    TButton* BitBtn5;  // Cancel
    TTimer Timer1{300, false};

    // From showing to closing.
    std::unique_ptr<TBitmap> MaskForeground;
    std::unique_ptr<TBitmap> MaskBackground;
    std::unique_ptr<TBitmap> MaskPicture;
    std::unique_ptr<TBitmap> MaskBitmap;
    TColor MaskBackColor = clWhite;

    int MaskItemIndex() const;

    void FormShow() override;
    void FormClose() override;
    void Timer1Timer();
    void ColorBtnClick();
    void BackgroundBtnClick();
    void BitBtn1Click();
    void MaskBtnClick();
    void MaskRadioClick();
    void MaskSizeBarChange();
    void MaskWidthBarChange();
    void ThresholdBarChange();
    // Releasing the mouse on a bar, or another page: the mask is made again.
    void MaskSizeBarMouseUp() { RebuildMask(); }
    void MaskWidthBarMouseUp() { RebuildMask(); }
    void ThresholdBarMouseUp() { RebuildMask(); }
    void PageControl1Change() { RebuildMask(); }
    void PageControl2Change() { RebuildMask(); }
    void PageControl3Change() { RebuildMask(); }

    void LoadForeground(const QString& fileName);
    void RebuildMask();
    void ComposeResult();

    // The result's name as typed in "File Name:" and the index of the format
    // chosen in "File Extensions:".
    QString ResultName() const;
    void SetResultName(const QString& name);
    int ExtensionIndex() const;

private:
    // The controls, made with the first show.
    void BuildContents();
    class Gauge;
    std::unique_ptr<Gauge> gauge_;
    void SetControlsEnabled(bool enabled);
    void BuildFrameMask();
    void BuildImageMask();
    // A picture chosen in the open dialog, stretched to the foreground's size,
    // into the bitmap and the image control; then the mask is made again.
    void LoadPictureInto(TBitmap& kept, TImage& shown);
    ShownFolderDoor* folder_ = nullptr;
    TOpenUserForm* openDialog_ = nullptr;
};
