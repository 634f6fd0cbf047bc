#pragma once
// TCropForm, "Crop Board (only one image)": the focused picture fitted into the
// left pane with a movable, resizable lime frame, the cut-out at full size in
// the right pane, the paper ratio presets and the print resolution they give.

#include "platform/forms/FirstShowForm.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

#include <QWidget>
#include <memory>

class PreviewDoor;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class TImage;
class TPanel;

// A paper ratio preset: its caption, height / width and the long paper side in
// inches (0 for the presets without paper).
struct CropPreset {
    const char* Caption;
    double FrameRatio;
    double PaperLongSide;
};
extern const CropPreset CropPresets[28];

// The frame over the preview: a lime outline two pixels wide whose mouse
// events go to the form in frame coordinates.
class TCropFrame : public QWidget {
public:
    explicit TCropFrame(QWidget* parent, class TCropForm& form);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TCropForm& form_;
};

// The cursor over the frame at (x, y) of a width x height frame (7-pixel grips).
Qt::CursorShape CropCursorAt(int x, int y, int width, int height);

class TCropForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TCropForm(QWidget* parent = nullptr);
    ~TCropForm() override;
    // The preview whose picture the window starts from.
    void UseDoors(PreviewDoor& preview) { preview_ = &preview; }

    // The controls are made with the window's first show.
    TPanel* Panel1;      // left pane
    TImage* Image1;      // the fitted preview
    TCropFrame* Shape1;  // the frame
    TPanel* Panel2;      // right pane
    QScrollArea* ScrollBox1;
    TImage* Image2;        // the cut-out
    QLabel* Label3;        // frame position or size
    QLabel* Label4;        // cut-out size
    QComboBox* ComboBox1;  // "Paper ratio"
    QCheckBox* CheckBox3;  // "Flip Paper ratio"
    QLabel* Label9;        // "DPI: "
    QCheckBox* CheckBox1;  // "Dark background"
    QCheckBox* CheckBox2;  // "Stretch crop image"
    QSpinBox* WUpDown;     // cut-out width
    QSpinBox* HUpDown;     // cut-out height
    TBitBtn* BitBtn2;      // "Overwrite", modal result 1
    TBitBtn* BitBtn5;      // "Save To...", modal result 10
    TBitBtn* BitBtn1;      // Cancel

    // From showing to closing.
    std::unique_ptr<TBitmap> CropSource;       // the picture at full size
    std::unique_ptr<TBitmap> CropPreviewCopy;  // the fitted preview, undarkened
    TRect CropFrameRect;                       // the frame in preview pixels
    double CropScale = 0;                      // full-size pixels per preview pixel
    double FrameRatio = 1.0;                   // height / width; 1.0 is free hand
    double PaperLongSide = 0;                  // inches

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    void ComboBox1Change();
    void CheckBox3Click();
    void CheckBox1Click() { ShowCropShade(); }
    void CheckBox2Click() { ApplyStretch(); }
    // A click on an up-down's arrow (up: true) that set its value.
    void WUpDownClick(bool up);
    void HUpDownClick(bool up);
    // The frame's mouse handlers, in frame coordinates.
    void Shape1MouseDown(Qt::MouseButton button, int x, int y);
    void Shape1MouseMove(int x, int y);
    void Shape1MouseUp(Qt::MouseButton button);

    void ShowCropShade();
    void CropImage();
    // The frame in preview pixels (left, top, width, height).
    void SetFrame(int left, int top, int width, int height);

    // "Owerwrite" is offered only where the files may be written over.
    void AllowOverwrite(bool allowed);

private:
    // The controls, made with the first show.
    void BuildContents();
    bool Free() const { return FrameRatio == 1.0; }
    void ApplyPreset();
    void RefitFrame();
    void SetUpDowns();
    void ApplyStretch();
    void ShowPosition();
    void ShowSize();
    void SetUpDown(QSpinBox* upDown, int value);
    void UpDownClick(bool width, bool up);

    int previewWidth_ = 0, previewHeight_ = 0;
    // Drag state.
    bool FrameMoving = false;
    bool DragLeft = false, DragRight = false, DragTop = false, DragBottom = false;
    bool MayMoveLeft = false, MayMoveRight = false, MayMoveUp = false, MayMoveDown = false;
    int LastMouseX = 0, LastMouseY = 0;
    bool settingUpDowns_ = false;
    TBitmap cutOut_;
    PreviewDoor* preview_ = nullptr;
};
