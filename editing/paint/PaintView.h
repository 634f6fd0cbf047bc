#pragma once
// The little painter's work controls: the view that shows its picture at a
// whole zoom and repaints only what changed, the paste box, and the
// navigator's frame.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

#include <QWidget>
#include <functional>

// The view: a 32-bit picture shown at Zoom view pixels per picture pixel, by
// nearest pixel; the control is the picture's size times Zoom.
class TPaintView : public QWidget {
    Q_OBJECT
public:
    explicit TPaintView(QWidget* parent = nullptr);
    TBitmap Picture{0, 0, pf32bit};
    int Zoom = 1;
    // Sizes the control to the picture at Zoom.
    void FitToPicture();
    // Repaints the view pixels of a rectangle of picture pixels.
    void RefreshPixels(const TRect& pixels);
    // A press, a move (with the buttons held) and a release, in view pixels.
    std::function<void(Qt::MouseButton, int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton, int x, int y)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A control that draws a frame and hands its mouse to callbacks: the paste box
// (its picture inside a dotted frame) and the navigator's lime frame.
class TFrameBox : public QWidget {
    Q_OBJECT
public:
    explicit TFrameBox(QWidget* parent = nullptr);
    QColor FrameColor = Qt::black;
    bool Dotted = false;
    // Shown inside the frame, stretched to the control (none: frame only).
    const TBitmap* Content = nullptr;
    bool ShowContent = true;
    std::function<void(Qt::MouseButton, int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton, int x, int y)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
