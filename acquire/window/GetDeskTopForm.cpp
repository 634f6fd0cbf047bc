/*
 * Shows a hollow, frameless band that the user lays round a part of the screen, and copies what
 * lies inside it to the clipboard. The hot key is held from FormShow until the close query or the
 * destructor releases it. Pressing it only sets ModalResult; the capture happens in
 * FormCloseQuery, which tells success from cancelling by that value. Mouse events move or size the
 * band, and each resize cuts the hole again, which must match InnerRect.
 */
#include "acquire/window/GetDeskTopForm.h"

#include "main/shared/MainWindowDoor.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/win/Clipboard.h"
#include "platform/win/HotKey.h"
#include "platform/win/Screen.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>
#include <cstdlib>

const QString HotKeyRefusal = QStringLiteral("Unable to assign Ctrl-Shift-F1 as hotkey.");

namespace {

constexpr int HotKeyId = 1;
constexpr int StartSize = 400;
// How near a screen edge the frame's edge snaps to it.
constexpr int SnapDistance = 10;

Qt::CursorShape SizeCursor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge), vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right share the falling diagonal.
        const bool falling = bool(edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : vertical ? Qt::SizeVerCursor : Qt::DragMoveCursor;
}

}  // namespace

TGetDeskTopForm::TGetDeskTopForm(QWidget* parent) : TForm(parent), CaptureScreen(&Win::CaptureDesktopRect)
{
    setObjectName(QStringLiteral("GetDeskTopForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setToolTip(QStringLiteral("Press Ctrl+Shift+F1 for Screenshot"));
    setCursor(Qt::DragMoveCursor);
    setAutoFillBackground(true);
    // At least one pixel of hole remains: 2 * 8 + 1 = 17 wide and 30 + 8 + 1 = 39 high.
    setMinimumSize(2 * FrameBand + 1, FrameTop + FrameBand + 1);
    setMouseTracking(true);  // the sizing cursors over the border
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    Default1 = Named(PopupMenu1->addAction(QStringLiteral("Default")), "Default1");
    PopupMenu1->addSeparator();
    Close1 = Named(PopupMenu1->addAction(QStringLiteral("Close")), "Close1");
    Close1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Added to the window as well as the menu, so that Esc works while the menu is closed.
    addAction(Close1);
    connect(Default1, &QAction::triggered, this, [this] { Default1Click(); });
    connect(Close1, &QAction::triggered, this, [this] { FormDblClick(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    Default1Click();
}

// The registered handler captures this form, so the key must not stay registered after it.
TGetDeskTopForm::~TGetDeskTopForm() { ReleaseHotKey(); }

QRect TGetDeskTopForm::InnerRect() const
{
    // A frame of 400 by 400 at (100, 50) gives (108, 80), 384 wide and 362 high. FormResize cuts
    // the same area in window coordinates, so the two must change together.
    return QRect(x() + FrameBand, y() + FrameTop, width() - 2 * FrameBand, height() - FrameTop - FrameBand);
}

void TGetDeskTopForm::ApplyLook(int opacity, TColor colour)
{
    Win::SetWindowOpacity(this, opacity);
    QPalette look = palette();
    look.setColor(QPalette::Window, ToQColor(colour));
    setPalette(look);
}

void TGetDeskTopForm::ReleaseHotKey() { Win::UnregisterHotKey(this, HotKeyId); }

void TGetDeskTopForm::FormShow()
{
    dragging_ = false;
    ReleaseHotKey();  // a second show takes the key anew
    const bool registered = Win::RegisterHotKey(this, HotKeyId, Win::MOD_CONTROL | Win::MOD_SHIFT, Win::VK_F1,
                                                [this](int id) { WMHotKey(id); });
    // A refusal is only reported: the frame stays up and can still be closed by Esc, the menu or a
    // double click.
    if (!registered)
        ShowMessage(HotKeyRefusal);
}

void TGetDeskTopForm::FormActivate() { FormResize(); }

void TGetDeskTopForm::FormResize()
{
    const QRegion outer(0, 0, width(), height());
    const QRegion inner(FrameBand, FrameTop, width() - 2 * FrameBand, height() - FrameTop - FrameBand);
    // The inner rectangle lies within the outer one, so the exclusive or leaves just the band. The
    // hole is then no part of the window: the screen shows through it and clicks there reach what
    // is below.
    setMask(outer.xored(inner));
}

Qt::Edges TGetDeskTopForm::EdgesAt(const QPoint& position) const
{
    Qt::Edges edges;
    if (position.x() < FrameBand)
        edges |= Qt::LeftEdge;
    if (position.x() >= width() - FrameBand)
        edges |= Qt::RightEdge;
    // FrameBand and not FrameTop: only the top 8 rows size the frame, and rows 8 to 29 of the
    // caption band remain for dragging.
    if (position.y() < FrameBand)
        edges |= Qt::TopEdge;
    if (position.y() >= height() - FrameBand)
        edges |= Qt::BottomEdge;
    return edges;
}

QRect TGetDeskTopForm::Snapped(QRect frame, Qt::Edges edges) const
{
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return frame;
    const QRect area = screen->availableGeometry();
    // No edges means the whole frame moves and keeps its size; otherwise only the held edges shift
    // and the size changes. With the area's left at 0, a left edge at 7 snaps to 0 and one at 11
    // stays. When a moved frame is near both opposite sides, the later test, right or bottom,
    // decides.
    const bool moving = !edges;
    const auto near = [](int a, int b) { return std::abs(a - b) <= SnapDistance; };
    if ((moving || edges & Qt::LeftEdge) && near(frame.left(), area.left()))
        moving ? frame.moveLeft(area.left()) : frame.setLeft(area.left());
    if ((moving || edges & Qt::RightEdge) && near(frame.right(), area.right()))
        moving ? frame.moveRight(area.right()) : frame.setRight(area.right());
    if ((moving || edges & Qt::TopEdge) && near(frame.top(), area.top()))
        moving ? frame.moveTop(area.top()) : frame.setTop(area.top());
    if ((moving || edges & Qt::BottomEdge) && near(frame.bottom(), area.bottom()))
        moving ? frame.moveBottom(area.bottom()) : frame.setBottom(area.bottom());
    return frame;
}

void TGetDeskTopForm::FormMouseDown(Qt::MouseButton button, const QPoint& position)
{
    if (button != Qt::LeftButton)
        return;
    // On the border the frame is sized: by the window manager where there is
    // one, else by the frame itself.
    if (const Qt::Edges edges = EdgesAt(position)) {
        // When the window system takes over the sizing, sizing_ stays empty and FormMouseMove
        // leaves the frame alone.
        if (windowHandle() && windowHandle()->startSystemResize(edges))
            return;
        sizing_ = edges;
        // Kept in desktop coordinates, because window coordinates shift as the left or top edge
        // moves.
        sizingFrom_ = mapToGlobal(position);
        sizingStart_ = geometry();
        return;
    }
    setCursor(Qt::SizeAllCursor);
    dragging_ = true;
    pressed_ = position;
}

void TGetDeskTopForm::FormMouseMove(const QPoint& position)
{
    if (sizing_) {
        // Measured from the press and applied to the starting frame, so snapping and the size
        // limit do not add up from one move to the next.
        const QPoint by = mapToGlobal(position) - sizingFrom_;
        QRect frame = sizingStart_;
        const QSize least = minimumSize();
        // The opposite edge stays put while the minimum size holds. QRect's right() is left +
        // width - 1, hence the 1: with right at 499 and a minimum of 17, left stops at 483, and
        // 483 to 499 is 17 pixels.
        if (sizing_ & Qt::LeftEdge)
            frame.setLeft(std::min(frame.left() + by.x(), frame.right() + 1 - least.width()));
        if (sizing_ & Qt::RightEdge)
            frame.setRight(std::max(frame.right() + by.x(), frame.left() - 1 + least.width()));
        if (sizing_ & Qt::TopEdge)
            frame.setTop(std::min(frame.top() + by.y(), frame.bottom() + 1 - least.height()));
        if (sizing_ & Qt::BottomEdge)
            frame.setBottom(std::max(frame.bottom() + by.y(), frame.top() - 1 + least.height()));
        setGeometry(Snapped(frame, sizing_));
        return;
    }
    if (dragging_) {
        // The position is relative to the window, which follows the pointer, so the difference is
        // just the distance still to go. Pressed at x = 20 and now at 25, the frame moves by 5 and
        // the pointer is at 20 again.
        const QRect moved = geometry().translated(position - pressed_);
        move(Snapped(moved, {}).topLeft());
        return;
    }
    setCursor(SizeCursor(EdgesAt(position)));
}

void TGetDeskTopForm::FormMouseUp()
{
    sizing_ = {};
    if (!dragging_)
        return;
    dragging_ = false;
    setCursor(Qt::DragMoveCursor);
}

void TGetDeskTopForm::FormDblClick() { ModalResult = mrCancel; }

void TGetDeskTopForm::Default1Click()
{
    resize(StartSize, StartSize);
    const QRect desktop = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualGeometry()
                                                           : QRect(0, 0, StartSize, StartSize);
    // The virtual desktop can start at a negative coordinate, so its origin is added: from -1920
    // with a width of 3840, x becomes -1920 + 1720 = -200.
    move(desktop.left() + (desktop.width() - StartSize) / 2, desktop.top() + (desktop.height() - StartSize) / 2);
}

void TGetDeskTopForm::WMHotKey(int id)
{
    if (id == HotKeyId)
        ModalResult = mrOk;
}

void TGetDeskTopForm::FormCloseQuery(bool& canClose)
{
    canClose = true;
    // However the capture ends: the program comes back and the key goes.
    const auto always = qScopeGuard([this] {
        // Runs on leaving the function, after the capture, so the main window cannot cover the
        // area being copied. Without UseDoors there is no window to bring back.
        if (CaptureDoor* main = capture_)
            main->BringToFront();
        ReleaseHotKey();
    });
    if (ModalResult != mrOk)
        return;
    // Only the hole is captured, so the band itself does not appear in the picture.
    const QRect inner = InnerRect();
    TBitmap captured;
    captured.FromQImage(CaptureScreen(inner));
    // As many pixels as the screen has there: more than the frame's size on a
    // scaled screen.
    TBitmap shot(captured.Width(), captured.Height(), pf24bit);
    shot.Canvas().Draw(0, 0, captured);
    Win::SetClipboardGraphic(shot);
}

void TGetDeskTopForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawText(QRect(0, 0, width(), FrameTop), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Press Ctrl+Shift+F1 for Screenshot"));
}

void TGetDeskTopForm::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    // The hole's size depends on the window's, so the mask is rebuilt at each size change.
    FormResize();
}

void TGetDeskTopForm::mousePressEvent(QMouseEvent* event)
{
    FormMouseDown(event->button(), event->position().toPoint());
}

void TGetDeskTopForm::mouseMoveEvent(QMouseEvent* event) { FormMouseMove(event->position().toPoint()); }

void TGetDeskTopForm::mouseReleaseEvent(QMouseEvent*) { FormMouseUp(); }

void TGetDeskTopForm::mouseDoubleClickEvent(QMouseEvent*) { FormDblClick(); }
