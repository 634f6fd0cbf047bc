/*
 * Lets the user lay a frame over a shrunken copy of the picture and cuts the matching area out of
 * the full-size one. FormShow takes the source, sets the scale and places a first frame; presets,
 * up-downs and finished drags then change the frame and end in ShowCropShade and CropImage, which
 * redraw the preview and the cut-out. CropFrameRect is in preview pixels, the up-downs hold
 * picture pixels, and CropScale converts between them. CropImage takes its position from the frame
 * but its size from the up-downs, so those must be set first. FormCloseQuery hands on the last
 * cut-out, and FormClose then drops the bitmaps.
 */
#include "editing/crop/CropForm.h"

#include "editing/crop/SectionForm.h"
#include "editing/pixels/AreaPixels.h"
#include "editing/roads/BatchRoad.h"
#include "editing/roads/ResultSaving.h"
#include "editing/roads/SingleImageRoad.h"
#include "main/catalogue/StretchGraphic.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Pointer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// Each row holds a caption, the frame's height divided by its width, and the paper's long side in
// inches, with centimetres divided by 2.54 and 0 where there is no paper. The pixel rows set only
// a ratio, not a size. The combo box lists the rows in this order and its index picks the row, so
// rows without paper must stay in front of FirstPaperPreset.
const CropPreset CropPresets[28] = {
    {"Free hand", 1.0, 0},
    {"3:2 ratio", 2.0 / 3, 0},
    {"4:3 ratio", 0.75, 0},
    {"640x480 pixel", 0.75, 0},
    {"800x600 pixel", 0.75, 0},
    {"1024x768 pixel", 0.75, 0},
    {"1280x1024 pixel", 0.8, 0},
    {"5x3 inch", 0.6, 5},
    {"5x3,5 inch", 0.7, 5},
    {"5x4 inch", 0.8, 5},
    {"6x3,5 inch", 3.5 / 6, 6},
    {"6x4 inch", 2.0 / 3, 6},
    {"7x4 inch", 4.0 / 7, 7},
    {"7x5 inch", 5.0 / 7, 7},
    {"10x4 inch", 0.4, 10},
    {"10x8 inch", 0.8, 10},
    {"14x11 inch", 11.0 / 14, 14},
    {"8x6 cm", 0.75, 8 / 2.54},
    {"13x9 cm", 9.0 / 13, 13 / 2.54},
    {"15x10 cm", 2.0 / 3, 15 / 2.54},
    {"18x13 cm", 13.0 / 18, 18 / 2.54},
    {"19x13 cm", 13.0 / 19, 19 / 2.54},
    {"20x15 cm", 0.75, 20 / 2.54},
    {"27x18 cm", 2.0 / 3, 27 / 2.54},
    {"30x20 cm", 2.0 / 3, 30 / 2.54},
    {"45x30 cm", 2.0 / 3, 45 / 2.54},
    {"60x40 cm", 2.0 / 3, 60 / 2.54},
    {"75x50 cm", 2.0 / 3, 75 / 2.54},
};

namespace {

constexpr int PaneWidth = 430;
constexpr int PaneHeight = 400;
// Width in preview pixels of the border zone in which a press resizes the frame instead of moving
// it.
constexpr int CropGrip = 7;
// Index of the first row of CropPresets with a paper size; below it PaperLongSide is 0 and must
// not be used as a divisor.
constexpr int FirstPaperPreset = 7;

// Cuts toward zero, so 214.67 becomes 214 and a size worked out from a ratio does not round up
// past its limit.
int TruncInt(double value) { return int(value); }

// Keeps an up-down's number read-only: it changes through the arrow buttons
// only, not by typing nor by the arrow keys.
class ReadOnlyUpDown : public QObject {
public:
    explicit ReadOnlyUpDown(QSpinBox* box) : QObject(box)
    {
        // Only the inner editor is made read-only: a spin box that is itself read-only would
        // refuse its arrow buttons too.
        box->findChild<QLineEdit*>()->setReadOnly(true);
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning true swallows the stepping keys before the box sees them; other keys and
        // events pass on.
        if (event->type() != QEvent::KeyPress)
            return false;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: return true;
        default: return false;
        }
    }
};

}  // namespace

// Picks the cursor from a point inside a frame of the given size. In a 100x80 frame (50, 40) gives
// the move cursor, (50, 3) the vertical one, (3, 40) the horizontal one, and (3, 3) and (97, 3)
// the two diagonals.
Qt::CursorShape CropCursorAt(int x, int y, int width, int height)
{
    if (x >= CropGrip && x <= width - CropGrip && y >= CropGrip && y <= height - CropGrip)
        return Qt::SizeAllCursor;
    if (x > CropGrip && x < width - CropGrip)
        return Qt::SizeVerCursor;
    if (y > CropGrip && y < height - CropGrip)
        return Qt::SizeHorCursor;
    const bool left = x < CropGrip;
    const bool top = y < CropGrip;
    // Top left and bottom right are the corners where both tests agree, and they share one
    // diagonal.
    return left == top ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
}

// --- The frame ------------------------------------------------------------------

TCropFrame::TCropFrame(QWidget* parent, TCropForm& form) : QWidget(parent), form_(form) { setMouseTracking(true); }

void TCropFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(QColor(0, 255, 0), 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is two pixels wide and centred on the line, so the rectangle is drawn one pixel in
    // to keep the whole stroke inside the widget.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

// The position passed on counts from the frame's own top left corner, not from the preview's. The
// drag arithmetic in Shape1MouseMove depends on this.
void TCropFrame::mousePressEvent(QMouseEvent* event)
{
    Application->HandleExceptions([&] {
        form_.Shape1MouseDown(event->button(), event->position().toPoint().x(), event->position().toPoint().y());
    });
}

void TCropFrame::mouseMoveEvent(QMouseEvent* event)
{
    Application->HandleExceptions(
        [&] { form_.Shape1MouseMove(event->position().toPoint().x(), event->position().toPoint().y()); });
}

void TCropFrame::mouseReleaseEvent(QMouseEvent* event)
{
    Application->HandleExceptions([&] { form_.Shape1MouseUp(event->button()); });
}

// --- The form -------------------------------------------------------------------

TCropForm::TCropForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("CropForm"));
    setWindowTitle(QStringLiteral("Crop Board (only one image)"));
    setFixedSize(870, 582);
}

void TCropForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);
    auto* panes = new QGridLayout;
    panes->addWidget(new QLabel(QStringLiteral("Original image:"), this), 0, 0);
    Label3 = Named(new QLabel(this), "Label3");
    panes->addWidget(Label3, 0, 1);
    panes->addWidget(new QLabel(QStringLiteral("Crop image:"), this), 0, 2);
    Label4 = Named(new QLabel(this), "Label4");
    panes->addWidget(Label4, 0, 3);
    Panel1 = Named(new TPanel(QString(), this), "Panel1");
    Panel1->setFixedSize(PaneWidth, PaneHeight);
    Panel1->SetColors(QColor(Qt::gray), QColor());
    Image1 = Named(new TImage(Panel1), "Image1");
    // Made after Image1 under the same parent, so it lies above the picture and receives the
    // mouse.
    Shape1 = Named(new TCropFrame(Panel1, *this), "Shape1");
    panes->addWidget(Panel1, 1, 0, 1, 2);
    Panel2 = Named(new TPanel(QString(), this), "Panel2");
    Panel2->setFixedSize(PaneWidth, PaneHeight);
    ScrollBox1 = Named(new QScrollArea(Panel2), "ScrollBox1");
    ScrollBox1->setGeometry(0, 0, PaneWidth, PaneHeight);
    // Made without a parent because the scroll area takes ownership in setWidget.
    Image2 = Named(new TImage, "Image2");
    ScrollBox1->setWidget(Image2);
    panes->addWidget(Panel2, 1, 2, 1, 2);
    layout->addLayout(panes);

    auto* settings = new QHBoxLayout;
    settings->addWidget(new QLabel(QStringLiteral("Paper ratio"), this));
    ComboBox1 = Named(new QComboBox(this), "ComboBox1");
    for (const CropPreset& preset : CropPresets)
        ComboBox1->addItem(QString::fromLatin1(preset.Caption));
    settings->addWidget(ComboBox1);
    CheckBox3 = Named(new QCheckBox(QStringLiteral("Flip Paper ratio"), this), "CheckBox3");
    settings->addWidget(CheckBox3);
    Label9 = Named(new QLabel(QStringLiteral("DPI: "), this), "Label9");
    settings->addWidget(Label9);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Dark background"), this), "CheckBox1");
    CheckBox1->setChecked(true);
    CheckBox2 = Named(new QCheckBox(QStringLiteral("Stretch crop image"), this), "CheckBox2");
    CheckBox2->setChecked(true);
    settings->addStretch();
    settings->addWidget(new QLabel(QStringLiteral("Crop Image Size  W:"), this));
    const auto upDown = [this](const char* name, const char* hint) {
        auto* box = Named(new QSpinBox(this), name);
        box->setToolTip(QString::fromLatin1(hint));
        box->setKeyboardTracking(false);
        box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // The box stays at 0 until SetUpDowns gives it a maximum for the picture shown.
        box->setRange(0, 0);
        // The box is the filter's parent and deletes it.
        new ReadOnlyUpDown(box);
        return box;
    };
    WUpDown = upDown("WUpDown", "Width");
    HUpDown = upDown("HUpDown", "Height");
    settings->addWidget(WUpDown);
    settings->addWidget(new QLabel(QStringLiteral("H:"), this));
    settings->addWidget(HUpDown);
    layout->addLayout(settings);

    layout->addWidget(Named(
        new QLabel(QStringLiteral("Press 'Cancel' for Exit.\nPress 'Overwrite' for overwrite original file."), this),
        "Label10"));
    layout->addWidget(Named(
        new QLabel(QStringLiteral("Press 'Save To...' for save file with file name 'File Name_CR*...'.\n(*...- digit)"),
                   this),
        "Label11"));
    // The two check boxes stand left of the buttons: the row above has no room
    // for their captions at the dialog's fixed width.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addWidget(CheckBox2);
    buttons->addStretch();
    const ResultButtons resultButtons
        = AddResultButtons(buttons, this, QStringLiteral("Overwrite"), "BitBtn2", "BitBtn5");
    BitBtn2 = resultButtons.Overwrite;
    BitBtn5 = resultButtons.SaveTo;
    BitBtn1 = resultButtons.Cancel;
    layout->addLayout(buttons);

    const auto guarded = [](auto handler) { return [handler] { Application->HandleExceptions(handler); }; };
    // The signals activated and clicked come from the user's actions only, so setChecked in
    // ApplyPreset does not run CheckBox3Click again.
    connect(ComboBox1, &QComboBox::activated, this, guarded([this] { ComboBox1Change(); }));
    connect(CheckBox3, &QCheckBox::clicked, this, guarded([this] { CheckBox3Click(); }));
    connect(CheckBox1, &QCheckBox::clicked, this, guarded([this] { CheckBox1Click(); }));
    connect(CheckBox2, &QCheckBox::clicked, this, guarded([this] { CheckBox2Click(); }));
    // An arrow is up when the new value passes the frame's own size.
    connect(WUpDown, &QSpinBox::valueChanged, this, [this](int value) {
        // Values written by the form itself are skipped here; otherwise SetUpDowns would start
        // another resize while the frame is still being set.
        if (!settingUpDowns_)
            Application->HandleExceptions(
                [this, value] { WUpDownClick(value > TruncInt(CropFrameRect.Width() * CropScale)); });
    });
    connect(HUpDown, &QSpinBox::valueChanged, this, [this](int value) {
        if (!settingUpDowns_)
            Application->HandleExceptions(
                [this, value] { HUpDownClick(value > TruncInt(CropFrameRect.Height() * CropScale)); });
    });
}

TCropForm::~TCropForm() = default;

// Stores the frame in preview pixels and moves the widget over it, shifted by Image1's place in
// the panel. A drag across the opposite edge gives a negative size: the widget is held at 0, but
// CropFrameRect keeps the sign so that Shape1MouseUp can swap the sides.
void TCropForm::SetFrame(int left, int top, int width, int height)
{
    CropFrameRect = Bounds(left, top, width, height);
    const QRect image = Image1->geometry();
    Shape1->setGeometry(image.left() + left, image.top() + top, std::max(0, width), std::max(0, height));
}

void TCropForm::SetUpDown(QSpinBox* upDown, int value)
{
    settingUpDowns_ = true;
    upDown->setValue(value);
    settingUpDowns_ = false;
}

// Derives both boxes from the frame, in whole picture pixels. The flag goes up before the maxima
// change, since a lower maximum can itself change a value and emit the signal. A finer size set
// through the arrows is lost here.
void TCropForm::SetUpDowns()
{
    settingUpDowns_ = true;
    WUpDown->setMaximum(TruncInt(previewWidth_ * CropScale));
    HUpDown->setMaximum(TruncInt(previewHeight_ * CropScale));
    WUpDown->setValue(TruncInt(CropFrameRect.Width() * CropScale));
    HUpDown->setValue(TruncInt(CropFrameRect.Height() * CropScale));
    settingUpDowns_ = false;
}

void TCropForm::ShowPosition()
{
    Label3->setText(QStringLiteral("Crop Position - L: ") + QString::number(std::lrint(CropFrameRect.Left * CropScale))
                    + QStringLiteral(", T: ") + QString::number(std::lrint(CropFrameRect.Top * CropScale)));
}

void TCropForm::ShowSize()
{
    Label3->setText(QStringLiteral("Crop Image Size - W: ")
                    + QString::number(TruncInt(CropFrameRect.Width() * CropScale)) + QStringLiteral(", H: ")
                    + QString::number(TruncInt(CropFrameRect.Height() * CropScale)));
}

void TCropForm::ApplyPreset()
{
    // The clamp covers an index of -1, which a combo box gives when nothing is selected.
    const CropPreset& preset = CropPresets[std::clamp(ComboBox1->currentIndex(), 0, 27)];
    FrameRatio = preset.FrameRatio;
    PaperLongSide = preset.PaperLongSide;
    if (Free())
        CheckBox3->setChecked(false);
    // Starts from the table's ratio each time, so a set box turns 2/3 into 1.5 once, however often
    // presets are changed.
    if (CheckBox3->isChecked())
        FrameRatio = 1 / FrameRatio;
}

// Prepares the dialog for the current picture at each show. The order matters: the scale is needed
// by the up-downs, the ratio by the first frame, and Image1's geometry by SetFrame.
void TCropForm::FormShow()
{
    TFirstShowForm::FormShow();
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
    CropSource = std::make_unique<TBitmap>(PreviewSource(*preview_));
    const QSize fitted = FittedSize(CropSource->Width(), CropSource->Height(), PaneWidth, PaneHeight);
    previewWidth_ = fitted.width();
    previewHeight_ = fitted.height();
    CropPreviewCopy = std::make_unique<TBitmap>(*CropSource);
    StretchGraphic(*CropPreviewCopy, previewWidth_, previewHeight_);
    // Picture pixels for one preview pixel, taken from the widths and used for both directions:
    // 4000 pixels shown 400 wide give 10.
    CropScale = double(CropSource->Width()) / previewWidth_;
    ApplyPreset();
    Image1->setGeometry((PaneWidth - previewWidth_) / 2, (PaneHeight - previewHeight_) / 2, previewWidth_,
                        previewHeight_);
    int width, height;
    // The first frame takes half of the preview's shorter side, gets the other side from the ratio
    // and is centred. A 430x322 preview at ratio 0.75 gives height 161 and width 214, placed at
    // 108, 80.
    if (previewWidth_ <= previewHeight_) {
        width = previewWidth_ / 2;
        height = TruncInt(width * FrameRatio);
    } else {
        height = previewHeight_ / 2;
        width = TruncInt(height / FrameRatio);
    }
    SetFrame((previewWidth_ - width) / 2, (previewHeight_ - height) / 2, width, height);
    SetUpDowns();
    ShowCropShade();
    CropImage();
}

// Gives the frame the current ratio, keeping its width where it can. A frame running past the
// bottom is moved up; one taller than the preview is reduced to fit. With a 430x322 preview, width
// 300 and ratio 1.5 the height would be 450, so the top becomes 0 and the size 214x321.
void TCropForm::RefitFrame()
{
    TRect f = CropFrameRect;
    int width = f.Width();
    int height = TruncInt(width * FrameRatio);
    if (f.Top + height > previewHeight_)
        f.Top = previewHeight_ - height;
    if (f.Top < 0) {
        f.Top = 0;
        width = TruncInt(previewHeight_ / FrameRatio);
        height = TruncInt(width * FrameRatio);
    }
    SetFrame(f.Left, f.Top, width, height);
    SetUpDowns();
    ShowCropShade();
    CropImage();
}

void TCropForm::ComboBox1Change()
{
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
    ApplyStretch();
    ApplyPreset();
    RefitFrame();
}

void TCropForm::CheckBox3Click()
{
    if (Free()) {
        CheckBox3->setChecked(false);
        return;
    }
    // The ratio is turned over in place, in step with the box the click has just changed.
    FrameRatio = 1 / FrameRatio;
    RefitFrame();
}

// Darkens a copy of the preview and pastes the frame's area back from the undarkened one.
// CropPreviewCopy itself must stay unchanged, because each redraw starts from it.
void TCropForm::ShowCropShade()
{
    if (!CropPreviewCopy)
        return;
    TBitmap shown = *CropPreviewCopy;
    if (CheckBox1->isChecked()) {
        const HourglassCursor hourglass;
        DarkenBitmap(shown);
        const TRect f = CropFrameRect;
        PasteArea(shown, f.Left, f.Top, CopyArea(*CropPreviewCopy, f));
    }
    Image1->Picture.Bitmap() = shown;
    Image1->update();
}

// Cuts the frame's area out of the full-size source and shows it with its size, position and DPI.
// It does nothing without a source, as after FormClose.
void TCropForm::CropImage()
{
    if (!CropSource)
        return;
    const HourglassCursor hourglass;
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
    const double s = double(CropSource->Width()) / previewWidth_;
    // The cut-out stays inside the picture: a frame flush with an edge ends
    // its cut-out at the picture's edge, never beyond it.
    const int width = std::min(WUpDown->value(), CropSource->Width());
    const int height = std::min(HUpDown->value(), CropSource->Height());
    const int left = std::min(TruncInt(CropFrameRect.Left * s), CropSource->Width() - width);
    const int top = std::min(TruncInt(CropFrameRect.Top * s), CropSource->Height() - height);
    cutOut_ = CopyArea(*CropSource, Bounds(left, top, width, height));
    Image2->Picture.Bitmap() = cutOut_;
    Label4->setText(QStringLiteral("Image Size - W: ") + QString::number(cutOut_.Width()) + QStringLiteral(", H: ")
                    + QString::number(cutOut_.Height()));
    ShowPosition();
    const int index = ComboBox1->currentIndex();
    // Without a paper size the screen's DPI is shown. With one it is the pixels along the long
    // side divided by its inches: a cut-out 1800 wide on 6x4 inch gives 300. With the ratio
    // flipped the long side is the height.
    const int dpi = index < FirstPaperPreset
        ? logicalDpiX()
        : TruncInt((CheckBox3->isChecked() ? cutOut_.Height() : cutOut_.Width()) / PaperLongSide);
    Label9->setText(QStringLiteral("DPI: ") + QString::number(dpi));
    // Must follow the new picture in Image2, whose size it reads.
    ApplyStretch();
}

void TCropForm::ApplyStretch()
{
    const QSize box = ScrollBox1->viewport()->size();
    if (CheckBox2->isChecked()) {
        ScrollBox1->setWidgetResizable(true);
        Image2->Stretch = true;
    } else {
        ScrollBox1->setWidgetResizable(false);
        Image2->Stretch = false;
        // Unstretched, the image keeps its own size so that the box can scroll, but it is never
        // smaller than the visible area.
        Image2->resize(std::max(Image2->Picture.Width(), box.width()),
                       std::max(Image2->Picture.Height(), box.height()));
    }
    Image2->update();
}

// --- The up-downs (rule: the frame grows or shrinks about its centre) -----------

void TCropForm::UpDownClick(bool widthBox, bool up)
{
    QSpinBox* box = widthBox ? WUpDown : HUpDown;
    QSpinBox* other = widthBox ? HUpDown : WUpDown;
    TRect f = CropFrameRect;
    // One full side is enough to stop growth at a fixed ratio, as the other side could not grow
    // alone. Shrinking is still allowed.
    const bool full = f.Width() >= previewWidth_ || f.Height() >= previewHeight_;
    if (!Free() && up && full) {
        SetUpDown(box, box->value());
        return;
    }
    const int value = box->value();
    // Grows or shrinks one side about its centre, within the preview.
    const auto grow = [](int& start, int& size, int target, int limit) {
        // Half the difference goes to each side, so the size changes in even steps. Start 50, size
        // 200 and target 210 give d 5, start 45 and size 210; a target of 201 gives d 0 and leaves
        // the frame alone. At an edge the start stops at 0 and the size at what is left of the
        // limit.
        const int d = int((int64_t(target) - size) / 2);
        start = std::max(start - d, 0);
        size = std::min(size + 2 * d, limit - start);
    };
    int left = f.Left, top = f.Top, width = f.Width(), height = f.Height();
    if (widthBox) {
        grow(left, width, TruncInt(value / CropScale), previewWidth_);
        if (!Free()) {
            grow(top, height, TruncInt(value * FrameRatio / CropScale), previewHeight_);
            // Worked out from the typed value rather than from the frame, which keeps the other
            // side exact to the picture pixel.
            SetUpDown(other, TruncInt(value * FrameRatio));
        }
    } else {
        grow(top, height, TruncInt(value / CropScale), previewHeight_);
        if (!Free()) {
            grow(left, width, TruncInt(value / FrameRatio / CropScale), previewWidth_);
            SetUpDown(other, TruncInt(value / FrameRatio));
        }
    }
    SetFrame(left, top, width, height);
    // A value past the picture's edge from the frame's new start is cut back
    // to the picture, so the cut-out never reaches beyond it.
    SetUpDown(WUpDown, std::min(WUpDown->value(), CropSource->Width() - TruncInt(left * CropScale)));
    SetUpDown(HUpDown, std::min(HUpDown->value(), CropSource->Height() - TruncInt(top * CropScale)));
    ShowCropShade();
    CropImage();
}

void TCropForm::WUpDownClick(bool up)
{
    WUpDown->setMaximum(TruncInt(previewWidth_ * CropScale));
    UpDownClick(true, up);
}

void TCropForm::HUpDownClick(bool up)
{
    HUpDown->setMaximum(TruncInt(previewHeight_ * CropScale));
    UpDownClick(false, up);
}

// --- Dragging the frame ---------------------------------------------------------

void TCropForm::Shape1MouseDown(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    // A new press lifts the blocks that an earlier move against an edge may have left.
    MayMoveLeft = MayMoveRight = MayMoveUp = MayMoveDown = true;
    // The grip point, counted from the frame's corner.
    LastMouseX = x;
    LastMouseY = y;
    const int w = CropFrameRect.Width(), h = CropFrameRect.Height();
    const bool free = Free();
    const bool nearLeft = x<CropGrip, nearRight = x> w - CropGrip, nearTop = y<CropGrip, nearBottom = y> h - CropGrip;
    const bool middleX = x > CropGrip && x<w - CropGrip, middleY = y> CropGrip && y < h - CropGrip;
    Shape1->setCursor(CropCursorAt(x, y, w, h));
    // The sides are tested before the corners, and in a frame so small that the grips overlap the
    // first match wins.
    if (middleX && nearTop) {
        DragTop = true;
    } else if (middleY && nearLeft) {
        DragLeft = true;
    } else if (middleX && nearBottom) {
        DragBottom = true;
    } else if (middleY && nearRight) {
        DragRight = true;
    } else if (nearLeft && nearTop) {
        // A free frame resizes both sides at a corner. With a fixed ratio each corner sets just
        // one flag, the one whose branch in Shape1MouseMove holds the opposite corner still: left
        // for top left, top for top right, right for bottom right, bottom for bottom left.
        DragLeft = true;
        DragTop = free;
    } else if (nearRight && nearTop) {
        DragTop = true;
        DragRight = free;
    } else if (nearRight && nearBottom) {
        DragRight = true;
        DragBottom = free;
    } else if (nearLeft && nearBottom) {
        DragBottom = true;
        DragLeft = free;
    } else {
        FrameMoving = true;
        ShowPosition();
    }
}

// Without a drag this only updates the cursor. During one it changes the frame and the labels,
// while the shade and the cut-out wait for Shape1MouseUp.
void TCropForm::Shape1MouseMove(int x, int y)
{
    const TRect before = CropFrameRect;
    int left = before.Left, top = before.Top, width = before.Width(), height = before.Height();
    if (!FrameMoving && !DragLeft && !DragRight && !DragTop && !DragBottom) {
        Shape1->setCursor(CropCursorAt(x, y, width, height));
        return;
    }
    if (FrameMoving) {
        // LastMouseX is not updated in a move: the frame follows the pointer, which is then back
        // on the grip point. A direction blocked at an edge stays blocked until the pointer goes
        // the other way.
        if ((x < LastMouseX && MayMoveLeft) || (x > LastMouseX && MayMoveRight)) {
            left += x - LastMouseX;
            (x < LastMouseX ? MayMoveRight : MayMoveLeft) = true;
        }
        if ((y < LastMouseY && MayMoveUp) || (y > LastMouseY && MayMoveDown)) {
            top += y - LastMouseY;
            (y < LastMouseY ? MayMoveDown : MayMoveUp) = true;
        }
        // Flush with an edge it crosses, the pointer back on the grip point one pixel inside.
        int pushX = 0, pushY = 0;
        // With left 3, grip 50 and x 45 the frame would start at -2. It is set to 0, and the
        // pointer is pushed by 0 + 50 + 1 - (3 + 45) = 3.
        if (left < 0) {
            left = 0, MayMoveLeft = false, pushX = 1;
        } else if (left + width > previewWidth_) {
            left = previewWidth_ - width, MayMoveRight = false, pushX = -1;
        }
        if (top < 0) {
            top = 0, MayMoveUp = false, pushY = 1;
        } else if (top + height > previewHeight_) {
            top = previewHeight_ - height, MayMoveDown = false, pushY = -1;
        }
        if (pushX || pushY)
            MovePointerBy(pushX ? left + LastMouseX + pushX - (before.Left + x) : 0,
                          pushY ? top + LastMouseY + pushY - (before.Top + y) : 0);
        SetFrame(left, top, width, height);
        ShowPosition();
        return;
    }
    // Clears the flag, so further moves of this press no longer resize that side. In a free corner
    // drag the other flag stays set and goes on with the next move.
    const auto stop = [&](bool& flag, int l, int t, int w, int h) {
        flag = false;
        SetFrame(l, t, w, h);
        SetUpDowns();
        ShowSize();
    };
    // A step that reaches the preview's edge ends the frame flush with it
    // and stops the resize until the next press; with a fixed ratio the
    // other side follows, the corner opposite the dragged one staying.
    const bool fixed = !Free();
    // The branches are not exclusive: a free corner runs two of them on the same local values, and
    // SetFrame is called once at the end.
    if (DragBottom) {
        int h = height + y - LastMouseY;
        bool edge = top + h >= previewHeight_;
        if (edge)
            h = previewHeight_ - top;
        int w = fixed ? TruncInt(h / FrameRatio) : width;
        // The right edge is held, so the width can grow only to left + width. With left 100, width
        // 200 and ratio 0.5, a height of 160 asks for 320 and is cut to 300x150.
        if (fixed && w >= left + width) {
            w = left + width;
            h = TruncInt(w * FrameRatio);
            edge = true;
        }
        if (edge)
            return stop(DragBottom, left + width - w, top, w, h);
        // The top edge stays in place here, so the pointer's position in the frame does change and
        // must be remembered.
        LastMouseY = y;
        left += width - w, width = w, height = h;
    }
    if (DragTop) {
        // The position counts from the top edge being dragged, so y itself is the step: -20 raises
        // the top by 20 and adds 20 to the height.
        int h = height - y;
        int t = top + y;
        bool edge = t <= 0;
        if (edge)
            t = 0, h = top + height;
        int w = fixed ? TruncInt(h / FrameRatio) : width;
        if (fixed && left + w >= previewWidth_) {
            w = previewWidth_ - left;
            h = TruncInt(w * FrameRatio);
            // The bottom edge is held, so the top is worked out again from the shortened height.
            t = top + height - h;
            edge = true;
        }
        if (edge)
            return stop(DragTop, left, t, w, h);
        LastMouseY = y;
        top = t, width = w, height = h;
    }
    if (DragRight) {
        int w = width + x - LastMouseX;
        bool edge = left + w >= previewWidth_;
        if (edge)
            w = previewWidth_ - left;
        int h = fixed ? TruncInt(w * FrameRatio) : height;
        if (fixed && top + h >= previewHeight_) {
            h = previewHeight_ - top;
            w = TruncInt(h / FrameRatio);
            edge = true;
        }
        if (edge)
            return stop(DragRight, left, top, w, h);
        LastMouseX = x;
        width = w, height = h;
    }
    if (DragLeft) {
        int w = width - x;
        int l = left + x;
        bool edge = l <= 0;
        if (edge)
            l = 0, w = left + width;
        int h = fixed ? TruncInt(w * FrameRatio) : height;
        // The bottom right corner is held, so the height following the ratio grows upward and can
        // reach the top edge before the width reaches the left one.
        if (fixed && top + height - h <= 0) {
            h = top + height;
            w = TruncInt(h / FrameRatio);
            l = left + width - w;
            edge = true;
        }
        const int t = top + height - h;
        if (edge)
            return stop(DragLeft, l, t, w, h);
        LastMouseX = x;
        left = l, top = t, width = w, height = h;
    }
    SetFrame(left, top, width, height);
    SetUpDowns();
    ShowSize();
}

void TCropForm::Shape1MouseUp(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    // A whole-frame move keeps the size the up-downs hold (a size set through
    // them is finer than the frame's preview pixels).
    const bool moved = FrameMoving;
    FrameMoving = DragLeft = DragRight = DragTop = DragBottom = false;
    MayMoveLeft = MayMoveRight = MayMoveUp = MayMoveDown = false;
    Shape1->unsetCursor();
    // A frame dragged to nothing or across its opposite edge comes back as a frame.
    TRect f = CropFrameRect;
    // The sides must be put in order before the size is taken, or a crossed frame would shrink to
    // one pixel.
    if (f.Right < f.Left)
        std::swap(f.Left, f.Right);
    if (f.Bottom < f.Top)
        std::swap(f.Top, f.Bottom);
    SetFrame(f.Left, f.Top, std::max(1, f.Width()), std::max(1, f.Height()));
    // Comes after SetFrame and before CropImage, which cuts with the sizes in the up-downs.
    if (!moved)
        SetUpDowns();
    ShowCropShade();
    CropImage();
    ShowPosition();
}

// --- Closing --------------------------------------------------------------------

void TCropForm::FormCloseQuery(bool&)
{
    if ((ModalResult == mrOk || ModalResult == mrSaveTo) && !cutOut_.Empty())
        preview_->ShowInPreview(cutOut_);
    Image1->ClearPicture();
    Image2->ClearPicture();
    Label3->clear();
    Label4->clear();
    // Stays 0 until the next FormShow works out the scale again.
    CropScale = 0;
}

void TCropForm::FormClose()
{
    // The empty pointers also make ShowCropShade and CropImage return at once while the dialog is
    // closed.
    CropPreviewCopy.reset();
    CropSource.reset();
    cutOut_ = TBitmap();
}

void TCropForm::AllowOverwrite(bool allowed)
{
    // ToolButton19Click calls this before ShowModal, when on first use the button has not been
    // made by a show yet.
    EnsureContents();
    BitBtn2->setEnabled(allowed);
}
