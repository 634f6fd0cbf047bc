/*
 * Lets the user lay an elliptical mask over a picture and recolour red pixels inside it, with a
 * small navigator for scrolling and an undo history. Showing the form takes the picture from the
 * preview, fits the navigator and starts the history. Each reduction then edits that picture in
 * place, repaints the changed area, refreshes the navigator and pushes a history step. The mask
 * lives in view coordinates, so scroll positions are added whenever picture pixels are needed.
 * Scroll bars and navigator drive each other, with a flag to stop the echo. Closing with an
 * accepting result passes the picture back before it is released.
 */
#include "editing/crop/RedEyeForm.h"

#include "editing/pixels/AreaPixels.h"
#include "editing/roads/BatchRoad.h"
#include "editing/roads/ResultSaving.h"
#include "editing/roads/SingleImageRoad.h"
#include "main/catalogue/StretchGraphic.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Pointer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// The order matters: the palette box is filled from this array, and its current index is used
// directly to pick the replacement colour. The reduction clamps that index to 0..9, so a change of
// length must be made there too.
const TColor RedEyeColors[10]
    = {RGB(0, 0, 0),       RGB(128, 0, 0), RGB(128, 64, 64), RGB(0, 128, 0),     RGB(0, 128, 128),
       RGB(192, 220, 192), RGB(0, 0, 128), RGB(0, 0, 255),   RGB(166, 202, 240), RGB(0, 255, 255)};

namespace {

// The limits of both mask sides in pixels, shared by the sliders and by SetMaskSize, so a dragged
// mask never gets a size the sliders cannot show.
constexpr int MinMask = 12;
constexpr int MaxMask = 100;
// With 4 pixels a mask of the smallest width, 12, grabs left at x 0 to 4 and right at x 8 to 11.
// That leaves 5 to 7 for moving, so opposite grips never overlap.
constexpr int MaskGrip = 4;
// Room kept free at the right and bottom of the view, because ViewSize measures the whole scroll
// area with its bars.
constexpr int ScrollBars = 18;
constexpr int StartMask = 65;

// The edges of the mask a press at (x, y) grabs: within the grip of an edge
// that edge, near a corner both; none of them means the whole mask.
struct MaskGrab {
    bool left, right, top, bottom;
};

MaskGrab GrabAt(int x, int y, int width, int height)
{
    return {x <= MaskGrip, x >= width - MaskGrip, y <= MaskGrip, y >= height - MaskGrip};
}

Qt::CursorShape CursorOf(const MaskGrab& grab)
{
    // Corners are tested before single edges, since a corner press has two flags set and would
    // otherwise get a plain edge cursor.
    if ((grab.left && grab.top) || (grab.right && grab.bottom))
        return Qt::SizeFDiagCursor;
    if ((grab.right && grab.top) || (grab.left && grab.bottom))
        return Qt::SizeBDiagCursor;
    if (grab.left || grab.right)
        return Qt::SizeHorCursor;
    if (grab.top || grab.bottom)
        return Qt::SizeVerCursor;
    return Qt::SizeAllCursor;
}

// One axis of a drag kept within [low, high]: position moves by delta (the
// pointer's distance from where it grabbed) unless that direction has
// stopped. At a limit it stays there, that direction stops until the pointer
// turns back, and the pointer is pushed back one pixel: the result is that
// push (0: none).
int DragAxis(int& position, int delta, int low, int high, bool& mayLess, bool& mayMore)
{
    // Any movement the other way reopens a stopped direction, before the test below can reject the
    // step.
    if (delta < 0)
        mayMore = true;
    else if (delta > 0)
        mayLess = true;
    if (delta == 0 || (delta < 0 && !mayLess) || (delta > 0 && !mayMore))
        return 0;
    // Example with limits 0 and 535: from position 3 a delta of -5 gives -2, which is set to 0,
    // stops the lower direction and returns a push of 1. Another negative delta then changes
    // nothing until a positive one arrives.
    position += delta;
    if (position < low) {
        position = low;
        mayLess = false;
        return 1;
    }
    if (position > high) {
        // When the moved item is larger than its room, high falls below low. Taking the larger of
        // the two pins the item at low instead of a negative position.
        position = std::max(low, high);
        mayMore = false;
        return -1;
    }
    return 0;
}

}  // namespace

void TRedEyeImage::paintEvent(QPaintEvent* event)
{
    // Only the exposed part that lies on the picture is converted and drawn, so a small update
    // after a reduction does not cost a conversion of the full picture.
    const QRect area = event->rect().intersected(QRect(0, 0, Picture.Width(), Picture.Height()));
    if (area.isEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(area.topLeft(), Picture.ToQImage(area));
}

TRedEyeShape::TRedEyeShape(QWidget* parent, bool ellipse) : QWidget(parent), ellipse_(ellipse)
{
    // Tracking delivers moves with no button down, which the mask needs to show the right cursor
    // while the pointer merely hovers over it.
    setMouseTracking(true);
    if (ellipse)
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void TRedEyeShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(QColor(0, 255, 0), 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom lines at x + width and y + height. Without the
    // shrink both would fall outside the widget and be cut off.
    const QRect inside = rect().adjusted(0, 0, -1, -1);
    if (ellipse_)
        painter.drawEllipse(inside);
    else
        painter.drawRect(inside);
}

void TRedEyeShape::mousePressEvent(QMouseEvent* event)
{
    // The handler runs inside HandleExceptions because Qt does not support exceptions leaving an
    // event handler. An unset callback simply ignores the event.
    if (OnMouseDown)
        Application->HandleExceptions(
            [&] { OnMouseDown(event->button(), int(event->position().x()), int(event->position().y())); });
}

void TRedEyeShape::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        Application->HandleExceptions([&] { OnMouseMove(int(event->position().x()), int(event->position().y())); });
}

void TRedEyeShape::mouseReleaseEvent(QMouseEvent*)
{
    if (OnMouseUp)
        Application->HandleExceptions([&] { OnMouseUp(); });
}

// The base class gets BuildContents as a callback, so the control pointers must not be used until
// it has run.
TRedEyeForm::TRedEyeForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("RedEyeForm"));
    setWindowTitle(QStringLiteral("Red Eye Reduction"));
    resize(900, 620);
}

void TRedEyeForm::BuildContents()
{
    auto* layout = new QHBoxLayout(this);
    ScrollBox1 = Named(new QScrollArea(this), "ScrollBox1");
    ScrollBox1->setMinimumSize(600, 560);
    Image1 = Named(new TRedEyeImage, "Image1");
    ScrollBox1->setWidget(Image1);
    ScrollBox1->setWidgetResizable(false);
    // The mask is a child of the viewport, not of the picture, so it stays put while the picture
    // scrolls beneath it. Creating it after setWidget places it above the picture in the stacking
    // order.
    Shape1 = Named(new TRedEyeShape(ScrollBox1->viewport(), true), "Shape1");
    Shape1->OnMouseDown = [this](Qt::MouseButton b, int x, int y) { Shape1MouseDown(b, x, y); };
    Shape1->OnMouseMove = [this](int x, int y) { Shape1MouseMove(x, y); };
    Shape1->OnMouseUp = [this] { Shape1MouseUp(); };
    layout->addWidget(ScrollBox1, 1);

    auto* side = new QVBoxLayout;
    Panel2 = Named(new TPanel(QString(), this), "Panel2");
    Panel2->setFixedSize(225, 151);
    Panel2->SetColors(QColor(Qt::gray), QColor());
    Image2 = Named(new TImage(Panel2), "Image2");
    Image2->Stretch = true;
    Image2->Picture.Bitmap() = TBitmap();
    // Made after Image2 so that it lies on top of it and receives the mouse.
    Shape2 = Named(new TRedEyeShape(Panel2, false), "Shape2");
    Shape2->OnMouseDown = [this](Qt::MouseButton b, int x, int y) { Shape2MouseDown(b, x, y); };
    Shape2->OnMouseMove = [this](int x, int y) { Shape2MouseMove(x, y); };
    Shape2->OnMouseUp = [this] { Shape2MouseUp(); };
    side->addWidget(Panel2);

    auto* mask = new QGridLayout;
    // The start value is set before the change signals are connected further down, so building the
    // sliders does not run their handlers.
    const auto track = [this](const char* name, QLabel*& value, const char* valueName) {
        auto* bar = Named(new QSlider(Qt::Horizontal, this), name);
        bar->setRange(MinMask, MaxMask);
        bar->setValue(StartMask);
        value = Named(new QLabel(QString::number(StartMask), this), valueName);
        return bar;
    };
    TrackBar1 = track("TrackBar1", Label1, "Label1");
    TrackBar2 = track("TrackBar2", Label2, "Label2");
    mask->addWidget(new QLabel(QStringLiteral("Mask Width"), this), 0, 0);
    mask->addWidget(TrackBar1, 0, 1);
    mask->addWidget(Label1, 0, 2);
    mask->addWidget(new QLabel(QStringLiteral("Mask Height"), this), 1, 0);
    mask->addWidget(TrackBar2, 1, 1);
    mask->addWidget(Label2, 1, 2);
    side->addLayout(mask);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("View Mask"), this), "CheckBox1");
    CheckBox2 = Named(new QCheckBox(QStringLiteral("Use Hue"), this), "CheckBox2");
    ColorPalette = Named(new QComboBox(this), "ColorPalette");
    for (TColor colour : RedEyeColors) {
        QPixmap swatch(24, 12);
        swatch.fill(ToQColor(colour));
        ColorPalette->addItem(QIcon(swatch), QString());
    }
    side->addWidget(CheckBox1);
    side->addWidget(CheckBox2);
    side->addWidget(ColorPalette);
    const auto button = [this, side](const char* caption, const char* name) {
        auto* b = Named(new TBitBtn(QString::fromLatin1(caption), this), name);
        side->addWidget(b);
        return b;
    };
    BitBtn2 = button("Reduction", "BitBtn2");
    BitBtn4 = button("Undo", "BitBtn4");
    BitBtn6 = button("Redo", "BitBtn6");
    BitBtn5 = button("Centered", "BitBtn5");
    side->addWidget(
        new QLabel(QStringLiteral("Press 'Cancel' for Exit. Press 'Overwrite' for overwrite original file"), this));
    side->addWidget(
        new QLabel(QStringLiteral("Press 'Save To...' for save file with file name 'File Name_Re*...'."), this));
    side->addWidget(new QLabel(QStringLiteral("(*...- digit)"), this));
    const ResultButtons results = AddResultButtons(side, this, QStringLiteral("Owerwrite"), "BitBtn7", "BitBtn8");
    BitBtn7 = results.Overwrite;
    BitBtn8 = results.SaveTo;
    BitBtn1 = results.Cancel;
    layout->addLayout(side);

    PopupMenu1 = new QMenu(this);
    const auto item = [this](const char* caption, const char* name, Qt::Key key, const std::function<void()>& run) {
        QAction* action = PopupMenu1->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
        // Adding the action to the form as well as to the menu makes its shortcut work while the
        // menu is closed.
        addAction(action);
        connect(action, &QAction::triggered, this, [run] { Application->HandleExceptions(run); });
        return action;
    };
    Reduction1 = item("Reduction", "Reduction1", Qt::Key_F5, [this] { BitBtn2Click(); });
    UndoReduction1 = item("Undo Reduction", "UndoReduction1", Qt::Key_F6, [this] { BitBtn4Click(); });
    RedoReduction1 = item("Redo Reduction", "RedoReduction1", Qt::Key_F7, [this] { BitBtn6Click(); });
    CenteredMask1 = item("Centered Mask", "CenteredMask1", Qt::Key_F11, [this] { BitBtn5Click(); });
    ViewMask1 = item("View Mask", "ViewMask1", Qt::Key_F12, [this] {
        // setChecked does not emit clicked, so the handler has to be called by hand. It then
        // copies the box's state to the menu item, which keeps the two in step.
        CheckBox1->setChecked(!CheckBox1->isChecked());
        CheckBox1Click();
    });
    ViewMask1->setCheckable(true);
    Exit1 = item("Exit", "Exit1", Qt::Key_Escape, [this] { ModalResult = mrCancel; });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    const auto guarded = [](auto handler) { return [handler] { Application->HandleExceptions(handler); }; };
    connect(BitBtn2, &QPushButton::clicked, this, guarded([this] { BitBtn2Click(); }));
    connect(BitBtn4, &QPushButton::clicked, this, guarded([this] { BitBtn4Click(); }));
    connect(BitBtn6, &QPushButton::clicked, this, guarded([this] { BitBtn6Click(); }));
    connect(BitBtn5, &QPushButton::clicked, this, guarded([this] { BitBtn5Click(); }));
    connect(CheckBox1, &QCheckBox::clicked, this, guarded([this] { CheckBox1Click(); }));
    connect(TrackBar1, &QSlider::valueChanged, this, guarded([this] { TrackBar1Change(); }));
    connect(TrackBar2, &QSlider::valueChanged, this, guarded([this] { TrackBar2Change(); }));
    // The view's scroll bars, seen before the view moves its picture.
    for (QScrollBar* bar : {ScrollBox1->horizontalScrollBar(), ScrollBox1->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, guarded([this] { RedEyeScrollProc(); }));
}

TRedEyeForm::~TRedEyeForm() = default;

void TRedEyeForm::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    // Without a picture there is nothing to fit; FormShow does the arranging once it has loaded
    // one.
    if (Image1->Picture.Empty())
        return;
    // ArrangeShapeR puts the navigator rectangle back at the picture's top left corner, so the
    // scroll positions must be applied again afterwards.
    ArrangeShapeR();
    RedEyeScrollProc();
}

QSize TRedEyeForm::ViewSize() const { return ScrollBox1->size(); }

void TRedEyeForm::SetMaskSize(int width, int height)
{
    // The sliders and labels are set from the size the mask really got after clamping, not from
    // the requested one. Signals are blocked meanwhile so that the slider handlers do not resize
    // the mask again.
    Shape1->resize(std::clamp(width, MinMask, MaxMask), std::clamp(height, MinMask, MaxMask));
    TrackBar1->blockSignals(true);
    TrackBar2->blockSignals(true);
    TrackBar1->setValue(Shape1->width());
    TrackBar2->setValue(Shape1->height());
    TrackBar1->blockSignals(false);
    TrackBar2->blockSignals(false);
    Label1->setText(QString::number(Shape1->width()));
    Label2->setText(QString::number(Shape1->height()));
}

void TRedEyeForm::FormShow()
{
    TFirstShowForm::FormShow();
    ColorPalette->setCurrentIndex(0);
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
    Shape1->move(2, 2);
    SetMaskSize(StartMask, StartMask);
    CheckBox1->setChecked(true);
    ViewMask1->setChecked(true);
    Shape1->show();
    BitBtn5Click();
    // The preview must have been set before the form is shown, as it is used unchecked. From here
    // the order counts: the picture gives the fitted size, the navigator is drawn at that size,
    // and the history starts from the unchanged picture.
    Image1->Picture = PreviewSource(*preview_);
    Image1->resize(Image1->Picture.Width(), Image1->Picture.Height());
    ArrangeShapeR();
    ShowNavigator(Rect(0, 0, Image1->Picture.Width(), Image1->Picture.Height()));
    CreateUndoList();
}

void TRedEyeForm::ShowNavigator(const TRect& changed)
{
    TBitmap& navigator = Image2->Picture.Bitmap();
    // The fitted size depends on the fixed panel and the picture only, so the bitmap is normally
    // resized once per picture. Later calls resample just the changed area, given in picture
    // pixels.
    if (navigator.Width() != fittedWidth_ || navigator.Height() != fittedHeight_)
        navigator.SetSize(fittedWidth_, fittedHeight_);
    SampleArea(navigator, Image1->Picture, changed);
    Image2->update();
}

void TRedEyeForm::ArrangeShapeR()
{
    const int w = std::max(1, Image1->Picture.Width());
    const int h = std::max(1, Image1->Picture.Height());
    const int nw = Panel2->width(), nh = Panel2->height();
    // A panel relatively wider than the picture is filled in height, otherwise in width, and the
    // rest is split evenly. A 1000 x 1000 picture in the 225 x 151 panel becomes 151 x 151 with a
    // left offset of 37.
    if (double(nw) / nh > double(w) / h) {
        fittedHeight_ = nh;
        fittedWidth_ = std::max(1, int(std::lrint(double(nh) * w / h)));
        offsetX_ = (nw - fittedWidth_) / 2;
        offsetY_ = 0;
    } else {
        fittedWidth_ = nw;
        fittedHeight_ = std::max(1, int(std::lrint(double(nw) * h / w)));
        offsetX_ = 0;
        offsetY_ = (nh - fittedHeight_) / 2;
    }
    Image2->setGeometry(offsetX_, offsetY_, fittedWidth_, fittedHeight_);
    const QSize view = ViewSize();
    // The rectangle covers the visible share of the picture. For that 151-pixel fit, a view 618
    // wide shows 600 of 1000 pixels, which gives 91. The cap holds it to the fitted picture when
    // the view is larger than the picture.
    const int rw = std::min(fittedWidth_, int(std::lrint(double(view.width() - ScrollBars) * fittedWidth_ / w)));
    const int rh = std::min(fittedHeight_, int(std::lrint(double(view.height() - ScrollBars) * fittedHeight_ / h)));
    Shape2->setGeometry(offsetX_, offsetY_, std::max(1, rw), std::max(1, rh));
}

void TRedEyeForm::KeepMaskInView()
{
    const QSize view = ViewSize();
    // The inner max keeps the upper bound from dropping below 0, since std::clamp is undefined
    // when its bounds are reversed. A 65-pixel mask in a view 618 wide may stand at 0 to 535.
    const int x = std::clamp(Shape1->x(), 0, std::max(0, view.width() - Shape1->width() - ScrollBars));
    const int y = std::clamp(Shape1->y(), 0, std::max(0, view.height() - Shape1->height() - ScrollBars));
    Shape1->move(x, y);
}

void TRedEyeForm::RedEyeScrollProc()
{
    // A drag of the navigator scrolls the view; its rectangle follows the mouse.
    if (navigating_)
        return;
    const int w = std::max(1, Image1->Picture.Width());
    const int h = std::max(1, Image1->Picture.Height());
    // Scroll position to navigator position: at 200 in a picture 1000 wide fitted to 151, this
    // gives 30, plus the offset of 37 makes 67.
    const int left
        = int(std::lrint(ScrollBox1->horizontalScrollBar()->value() / (double(w) / fittedWidth_))) + offsetX_;
    const int top = int(std::lrint(ScrollBox1->verticalScrollBar()->value() / (double(h) / fittedHeight_))) + offsetY_;
    Shape2->move(left, top);
    KeepMaskInView();
}

TRect TRedEyeForm::MaskRect() const
{
    // The picture is shown at one widget pixel per picture pixel, so adding the scroll positions
    // is the whole conversion. A mask at x 100 with the view scrolled by 200 starts at picture
    // column 300. Visibility plays no part, so a hidden mask still marks the area.
    return Bounds(Shape1->x() + ScrollBox1->horizontalScrollBar()->value(),
                  Shape1->y() + ScrollBox1->verticalScrollBar()->value(), Shape1->width(), Shape1->height());
}

void TRedEyeForm::BitBtn2Click()
{
    TBitmap& picture = Image1->Picture;
    if (picture.Empty())
        return;
    // The picture is changed in place and the touched area returned. An empty area means nothing
    // changed, so no history step is made. The clamp also turns the index -1 of an empty selection
    // into the first colour.
    const TRect area = ReduceRedEyeInEllipse(picture, MaskRect(), CheckBox2->isChecked(),
                                             RedEyeColors[std::clamp(ColorPalette->currentIndex(), 0, 9)]);
    if (area.Width() <= 0)
        return;
    Image1->update(area.Left, area.Top, area.Width(), area.Height());
    ShowNavigator(area);
    // Pushed after the change: the history holds the state following each reduction, on top of the
    // starting picture from CreateUndoList.
    PushRedEyeUndo(area);
}

void TRedEyeForm::BitBtn4Click()
{
    if (!UndoList)
        return;
    SetMaskSize(Shape1->width(), Shape1->height());
    // The history writes the earlier state straight into the shown picture and returns what it
    // touched; a zero width means there is nothing to repaint.
    const TRect changed = UndoList->Undo(Image1->Picture);
    if (changed.Width() > 0) {
        Image1->update(changed.Left, changed.Top, changed.Width(), changed.Height());
        ShowNavigator(changed);
    }
}

void TRedEyeForm::BitBtn6Click()
{
    if (!UndoList)
        return;
    SetMaskSize(Shape1->width(), Shape1->height());
    const TRect changed = UndoList->Redo(Image1->Picture);
    if (changed.Width() > 0) {
        Image1->update(changed.Left, changed.Top, changed.Width(), changed.Height());
        ShowNavigator(changed);
    }
}

void TRedEyeForm::BitBtn5Click()
{
    const QSize view = ViewSize();
    Shape1->move((view.width() - Shape1->width()) / 2, (view.height() - Shape1->height()) / 2);
}

void TRedEyeForm::CheckBox1Click()
{
    ViewMask1->setChecked(CheckBox1->isChecked());
    Shape1->setVisible(CheckBox1->isChecked());
    // Each toggle also centres the mask, so one that was dragged aside comes back in the middle of
    // the view.
    BitBtn5Click();
}

void TRedEyeForm::TrackBar1Change()
{
    // The mask grows from its top left corner. No clamping is needed, because the slider's range
    // already equals the mask limits.
    Shape1->resize(TrackBar1->value(), Shape1->height());
    Label1->setText(QString::number(TrackBar1->value()));
}

void TRedEyeForm::TrackBar2Change()
{
    Shape1->resize(Shape1->width(), TrackBar2->value());
    Label2->setText(QString::number(TrackBar2->value()));
}

void TRedEyeForm::CreateUndoList()
{
    // A fresh history replaces any earlier one, and the untouched picture goes in first so that
    // undoing the first reduction has a state to return to.
    UndoList = std::make_unique<TiledHistory>();
    UndoList->Push(Image1->Picture);
}

void TRedEyeForm::PushRedEyeUndo(const TRect& changed)
{
    if (UndoList)
        UndoList->Push(Image1->Picture, changed);
}

void TRedEyeForm::FreeUndoList() { UndoList.reset(); }

// --- The mask under the mouse ---------------------------------------------------

void TRedEyeForm::FreeDirections() { mayLeft_ = mayRight_ = mayUp_ = mayDown_ = true; }

void TRedEyeForm::Shape1MouseDown(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    const MaskGrab grab = GrabAt(x, y, Shape1->width(), Shape1->height());
    Shape1->setCursor(CursorOf(grab));
    left_ = grab.left;
    right_ = grab.right;
    top_ = grab.top;
    bottom_ = grab.bottom;
    // A press away from all edges moves the whole mask; otherwise one or two edge flags select a
    // resize.
    moving_ = !left_ && !right_ && !top_ && !bottom_;
    // The press point stays fixed for the whole drag. Mouse positions are relative to the mask,
    // which follows the pointer, so the difference from this point is the distance still to go.
    lastX_ = x;
    lastY_ = y;
    FreeDirections();
}

void TRedEyeForm::Shape1MouseMove(int x, int y)
{
    if (moving_) {
        // Kept inside the view, clear of its scroll bars.
        const QSize view = ViewSize();
        int left = Shape1->x(), top = Shape1->y();
        const int pushX
            = DragAxis(left, x - lastX_, 0, view.width() - Shape1->width() - ScrollBars, mayLeft_, mayRight_);
        const int pushY = DragAxis(top, y - lastY_, 0, view.height() - Shape1->height() - ScrollBars, mayUp_, mayDown_);
        Shape1->move(left, top);
        // Pushing the pointer back at a limit keeps it near the spot where it grabbed the mask.
        if (pushX || pushY)
            MovePointerBy(pushX, pushY);
        return;
    }
    // No drag is under way, so only the cursor is updated to show what a press here would grab.
    if (!left_ && !right_ && !top_ && !bottom_) {
        Shape1->setCursor(CursorOf(GrabAt(x, y, Shape1->width(), Shape1->height())));
        return;
    }
    QRect r = Shape1->geometry();
    // The picture's rectangle in view coordinates: scrolled by 200, a picture 1000 wide spans -200
    // to 799. Dragged edges are held within it.
    const QPoint pictureOrigin(-ScrollBox1->horizontalScrollBar()->value(), -ScrollBox1->verticalScrollBar()->value());
    const QRect picture(pictureOrigin, QSize(Image1->Picture.Width(), Image1->Picture.Height()));
    // The right and bottom edges go to the pointer itself, as the mask's origin stays still. The
    // left and top edges move that origin, so they need the distance from the press point.
    if (right_)
        r.setRight(std::min(r.left() + x, picture.right()));
    if (bottom_)
        r.setBottom(std::min(r.top() + y, picture.bottom()));
    if (left_)
        r.setLeft(std::max(r.left() + x - lastX_, picture.left()));
    if (top_)
        r.setTop(std::max(r.top() + y - lastY_, picture.top()));
    const int width = std::clamp(r.width(), MinMask, MaxMask);
    const int height = std::clamp(r.height(), MinMask, MaxMask);
    // When the size is clamped, the edge opposite the dragged one must stay in place. A mask
    // spanning 100 to 164 whose left edge is dragged to 160 would be 5 wide; it becomes 12 wide
    // and starts at 153, still ending at 164.
    Shape1->move(left_ ? r.right() + 1 - width : r.left(), top_ ? r.bottom() + 1 - height : r.top());
    SetMaskSize(width, height);
}

void TRedEyeForm::Shape1MouseUp() { moving_ = left_ = right_ = top_ = bottom_ = false; }

// --- The navigator under the mouse ----------------------------------------------

void TRedEyeForm::Shape2MouseDown(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton || Image1->Picture.Empty())
        return;
    // While this is set, RedEyeScrollProc returns at once, so scrolling caused by the drag does
    // not reposition the rectangle being dragged.
    navigating_ = true;
    navPressX_ = x;
    navPressY_ = y;
    // Remembered so that the mask keeps its place in the view while the picture moves under it.
    maskAtPress_ = Shape1->pos();
    FreeDirections();
    Shape2->setCursor(Qt::SizeAllCursor);
}

void TRedEyeForm::Shape2MouseMove(int x, int y)
{
    if (!navigating_)
        return;
    // The rectangle stays on the fitted picture.
    int left = Shape2->x(), top = Shape2->y();
    const int pushX
        = DragAxis(left, x - navPressX_, offsetX_, offsetX_ + fittedWidth_ - Shape2->width(), mayLeft_, mayRight_);
    const int pushY
        = DragAxis(top, y - navPressY_, offsetY_, offsetY_ + fittedHeight_ - Shape2->height(), mayUp_, mayDown_);
    Shape2->move(left, top);
    if (pushX || pushY)
        MovePointerBy(pushX, pushY);
    // The view shows the part of the picture under the rectangle.
    ScrollBox1->horizontalScrollBar()->setValue(
        int(double(Image1->Picture.Width()) / fittedWidth_ * (left - offsetX_)));
    ScrollBox1->verticalScrollBar()->setValue(int(double(Image1->Picture.Height()) / fittedHeight_ * (top - offsetY_)));
    Shape1->move(maskAtPress_);
    KeepMaskInView();
}

void TRedEyeForm::Shape2MouseUp()
{
    if (!navigating_)
        return;
    navigating_ = false;
    Shape2->unsetCursor();
}

// --- Closing --------------------------------------------------------------------

void TRedEyeForm::FormCloseQuery(bool&)
{
    // The picture is handed over here because FormClose empties it. Any other result leaves the
    // preview as it was, and closing is never refused.
    if ((ModalResult == mrOk || ModalResult == mrSaveTo) && !Image1->Picture.Empty())
        preview_->ShowInPreview(Image1->Picture);
}

void TRedEyeForm::FormClose()
{
    // The form object outlives its closing, so the large bitmaps and the history are dropped now.
    // The empty picture also makes resizing and reducing do nothing until the next show.
    Image1->Picture = TBitmap();
    Image2->ClearPicture();
    FreeUndoList();
}

void TRedEyeForm::AllowOverwrite(bool allowed)
{
    // The button may not exist yet when this is called before the first show, so the controls are
    // made first.
    EnsureContents();
    BitBtn7->setEnabled(allowed);
}
