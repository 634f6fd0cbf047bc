#include "acquire/window/GetDeskTopForm.h"

#include "main/window/MainWindowDoor.h"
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

TGetDeskTopForm* GetDeskTopForm = nullptr;

const QString HotKeyRefusal = QStringLiteral("Unable to assign Ctrl-Shift-F1 as hotkey.");

namespace {

constexpr int HotKeyId = 1;
constexpr int StartSize = 400;

}  // namespace

TGetDeskTopForm::TGetDeskTopForm(QWidget* parent) : TForm(parent), CaptureScreen(&Win::CaptureDesktopRect)
{
    GetDeskTopForm = this;
    setObjectName(QStringLiteral("GetDeskTopForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setToolTip(QStringLiteral("Press Ctrl+Shift+F1 for Screenshot"));
    setCursor(Qt::DragMoveCursor);
    setAutoFillBackground(true);
    setMinimumSize(2 * FrameBand + 1, FrameTop + FrameBand + 1);
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    Default1 = Named(PopupMenu1->addAction(QStringLiteral("Default")), "Default1");
    PopupMenu1->addSeparator();
    Close1 = Named(PopupMenu1->addAction(QStringLiteral("Close")), "Close1");
    Close1->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(Close1);
    connect(Default1, &QAction::triggered, this, [this] { Default1Click(); });
    connect(Close1, &QAction::triggered, this, [this] { FormDblClick(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    Default1Click();
}

TGetDeskTopForm::~TGetDeskTopForm()
{
    ReleaseHotKey();
    if (GetDeskTopForm == this)
        GetDeskTopForm = nullptr;
}

QRect TGetDeskTopForm::InnerRect() const
{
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
    if (!registered)
        ShowMessage(HotKeyRefusal);
}

void TGetDeskTopForm::FormActivate() { FormResize(); }

void TGetDeskTopForm::FormResize()
{
    const QRegion outer(0, 0, width(), height());
    const QRegion inner(FrameBand, FrameTop, width() - 2 * FrameBand, height() - FrameTop - FrameBand);
    setMask(outer.xored(inner));
}

void TGetDeskTopForm::FormMouseDown(Qt::MouseButton button, const QPoint& position)
{
    if (button != Qt::LeftButton)
        return;
    setCursor(Qt::SizeAllCursor);
    dragging_ = true;
    pressed_ = position;
}

void TGetDeskTopForm::FormMouseMove(const QPoint& position)
{
    if (dragging_)
        move(x() + position.x() - pressed_.x(), y() + position.y() - pressed_.y());
}

void TGetDeskTopForm::FormMouseUp()
{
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
        if (CaptureDoor* main = MainWindow())
            main->BringToFront();
        ReleaseHotKey();
    });
    if (ModalResult != mrOk)
        return;
    const QRect inner = InnerRect();
    TBitmap captured;
    captured.FromQImage(CaptureScreen(inner));
    TBitmap shot(inner.width(), inner.height(), pf24bit);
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
    FormResize();
}

void TGetDeskTopForm::mousePressEvent(QMouseEvent* event)
{
    FormMouseDown(event->button(), event->position().toPoint());
}

void TGetDeskTopForm::mouseMoveEvent(QMouseEvent* event) { FormMouseMove(event->position().toPoint()); }

void TGetDeskTopForm::mouseReleaseEvent(QMouseEvent*) { FormMouseUp(); }

void TGetDeskTopForm::mouseDoubleClickEvent(QMouseEvent*) { FormDblClick(); }
