#pragma once
// TGetDeskTopForm, the screenshot frame: a see-through band on top of every
// window, moved by dragging and sized at its border. Ctrl+Shift+F1, from any
// program, copies the screen inside the band to the clipboard.

#include "platform/forms/Forms.h"
#include "platform/graphics/Types.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>

class CaptureDoor;
class QAction;
class QMenu;

class TGetDeskTopForm : public TForm {
    Q_OBJECT
public:
    explicit TGetDeskTopForm(QWidget* parent = nullptr);
    ~TGetDeskTopForm() override;
    // The main window that steps aside while the screen is captured.
    void UseDoors(CaptureDoor& capture) { capture_ = &capture; }

    QMenu* PopupMenu1;
    QAction* Default1;  // "Default"
    QAction* Close1;    // "Close" (Esc)

    // The screen's picture of an area in desktop coordinates (the platform's
    // capture; a test puts its own).
    std::function<QImage(const QRect&)> CaptureScreen;

    // The area inside the band, in desktop coordinates.
    QRect InnerRect() const;
    // Opacity (50..250) and colour as the preferences give them.
    void ApplyLook(int opacity, TColor colour);
    // Gives the hot key back to the system (nothing when it is not held).
    void ReleaseHotKey();

    void FormShow() override;
    void FormActivate() override;
    void FormCloseQuery(bool& canClose) override;
    void FormResize();
    void FormMouseDown(Qt::MouseButton button, const QPoint& position);
    void FormMouseMove(const QPoint& position);
    void FormMouseUp();
    void FormDblClick();
    void Default1Click();
    void WMHotKey(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The edges of the frame under a point of the window: the outer eight
    // pixels of the band, where the frame is sized.
    Qt::Edges EdgesAt(const QPoint& position) const;
    // A frame whose edges come within a few pixels of its screen's edges is
    // put against them; a sized frame moves only the edges being sized.
    QRect Snapped(QRect frame, Qt::Edges edges) const;

    bool dragging_ = false;
    QPoint pressed_;
    // Sizing by the frame's own hit-test (where no window manager does it):
    // the edges held, where the press was on the desktop and the frame then.
    Qt::Edges sizing_;
    QPoint sizingFrom_;
    QRect sizingStart_;
    CaptureDoor* capture_ = nullptr;
};

// The band's widths: 8 at the left, right and bottom, 30 at the top.
constexpr int FrameBand = 8;
constexpr int FrameTop = 30;

extern const QString HotKeyRefusal;
