#pragma once
// TRedEyeForm, "Red Eye Reduction": the picture at full size in a scrolling
// view with a navigator, an elliptical mask over the view, and "Reduction"
// with an undo history of the picture.

#include "editing/pixels/TiledHistory.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

#include <QWidget>
#include <memory>

class PreviewDoor;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QSlider;
class TImage;
class TPanel;

// The full-size picture in the view: it paints only the part the view shows.
class TRedEyeImage : public QWidget {
public:
    explicit TRedEyeImage(QWidget* parent = nullptr) : QWidget(parent) {}
    TBitmap Picture;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A lime outline (an ellipse for the mask, a rectangle for the navigator's
// view rectangle) whose mouse events go to the form.
class TRedEyeShape : public QWidget {
public:
    TRedEyeShape(QWidget* parent, bool ellipse);
    std::function<void(Qt::MouseButton, int, int)> OnMouseDown;
    std::function<void(int, int)> OnMouseMove;
    std::function<void()> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool ellipse_;
};

// The ten tint colours in the palette's order.
extern const TColor RedEyeColors[10];

class TRedEyeForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TRedEyeForm(QWidget* parent = nullptr);
    ~TRedEyeForm() override;
    // The preview whose picture the window starts from.
    void UseDoors(PreviewDoor& preview) { preview_ = &preview; }

    // The controls are made with the window's first show.
    QScrollArea* ScrollBox1;
    TRedEyeImage* Image1;  // the working picture
    TRedEyeShape* Shape1;  // the mask
    TPanel* Panel2;        // the navigator
    TImage* Image2;
    TRedEyeShape* Shape2;  // the part the view shows
    QSlider* TrackBar1;    // "Mask Width"
    QSlider* TrackBar2;    // "Mask Height"
    QLabel* Label1;        // the mask width
    QLabel* Label2;        // the mask height
    QCheckBox* CheckBox1;  // "View Mask"
    QCheckBox* CheckBox2;  // "Use Hue"
    QComboBox* ColorPalette;
    TBitBtn* BitBtn2;  // "Reduction"
    TBitBtn* BitBtn4;  // "Undo"
    TBitBtn* BitBtn6;  // "Redo"
    TBitBtn* BitBtn5;  // "Centered"
    TBitBtn* BitBtn7;  // "Owerwrite", modal result 1
    TBitBtn* BitBtn8;  // "Save To...", modal result 10
    TBitBtn* BitBtn1;  // Cancel
    QMenu* PopupMenu1;
    QAction* Reduction1;
    QAction* UndoReduction1;
    QAction* RedoReduction1;
    QAction* CenteredMask1;
    QAction* ViewMask1;
    QAction* Exit1;

    std::unique_ptr<TiledHistory> UndoList;

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    void BitBtn2Click();  // Reduction
    void BitBtn4Click();  // Undo
    void BitBtn6Click();  // Redo
    void BitBtn5Click();  // Centered
    void CheckBox1Click();
    void TrackBar1Change();
    void TrackBar2Change();
    void ArrangeShapeR();
    // The view scrolled: the navigator's rectangle follows and the mask stays in the view.
    void RedEyeScrollProc();
    void CreateUndoList();
    void PushRedEyeUndo(const TRect& changed);
    void FreeUndoList();
    // The mask's handlers, in mask coordinates.
    void Shape1MouseDown(Qt::MouseButton button, int x, int y);
    void Shape1MouseMove(int x, int y);
    void Shape1MouseUp();
    // The navigator rectangle's handlers, in its own coordinates.
    void Shape2MouseDown(Qt::MouseButton button, int x, int y);
    void Shape2MouseMove(int x, int y);
    void Shape2MouseUp();
    // The mask's rectangle in picture coordinates.
    TRect MaskRect() const;

    // "Owerwrite" is offered only where the files may be written over.
    void AllowOverwrite(bool allowed);

protected:
    // A view of another size shows another part of the picture: the
    // navigator's rectangle and the mask follow.
    void resizeEvent(QResizeEvent* event) override;

private:
    // The controls, made with the first show.
    void BuildContents();
    // The navigator's picture taken again over the part of the picture that changed.
    void ShowNavigator(const TRect& changed);
    void KeepMaskInView();
    void SetMaskSize(int width, int height);
    QSize ViewSize() const;

    // Navigator layout.
    int fittedWidth_ = 0, fittedHeight_ = 0, offsetX_ = 0, offsetY_ = 0;
    // Mask drag.
    bool moving_ = false, left_ = false, right_ = false, top_ = false, bottom_ = false;
    int lastX_ = 0, lastY_ = 0;
    // Navigator drag: where it was grabbed, and the mask's place in the view then.
    bool navigating_ = false;
    int navPressX_ = 0, navPressY_ = 0;
    QPoint maskAtPress_;
    // The directions a drag may still move in: one stops at an edge until the mouse turns back.
    bool mayLeft_ = true, mayRight_ = true, mayUp_ = true, mayDown_ = true;
    void FreeDirections();
    PreviewDoor* preview_ = nullptr;
};
