#pragma once
// TImageView: a scroll area showing a 24-bit picture, ViewPicture. A left
// click zooms in, a right click zooms out. Its I/O component (ViewIO) acquires
// pictures into it.

#include "platform/graphics/Bitmap.h"

#include <QScrollArea>
#include <functional>
#include <map>
#include <memory>

class TImageIO;

class TImageView : public QScrollArea {
public:
    explicit TImageView(QWidget* parent = nullptr);
    ~TImageView() override;

    TBitmap& ViewPicture() { return picture_; }
    TImageIO& ViewIO();

    // Fills the picture with a middle grey (its size stays) and repaints.
    void Clear();
    // Shows the picture as it is now. Only the part in sight is painted,
    // scaled as it is painted, so neither a large picture nor a high zoom
    // costs more than the view's own area. After RowsArrived only those rows
    // are painted again, unless the picture's size changed.
    void Update();
    // Rows first to end - 1 of the picture were written (a strip of a scan):
    // the next Update repaints them, and the rows told since the last one.
    void RowsArrived(int first, int end);

    // The picture is shown at zoom times its size (1/16 .. 16).
    void SetZoom(double zoom);
    int DpiX() const { return dpiX_; }
    int DpiY() const { return dpiY_; }
    void SetDpi(int x, int y);

    // Who wants to know when the picture changes: each callback is told
    // false then, and true when the view goes away. The handle removes it.
    int AddBitmapChangeCallback(std::function<void(bool goingAway)> callback);
    void RemoveBitmapChangeCallback(int handle);
    // Tells every callback that the picture changed.
    void BitmapChanged();

    std::function<void(QObject*, int)> OnProgress;
    std::function<void(QObject*)> OnFinishWork;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TBitmap picture_{1, 1, pf24bit};
    QWidget* canvas_;
    std::unique_ptr<TImageIO> io_;
    double zoom_ = 1.0;
    int dpiX_ = 0, dpiY_ = 0;
    // The rows told by RowsArrived since the last Update; none: all.
    int arrivedFirst_ = 0, arrivedEnd_ = 0;
    std::map<int, std::function<void(bool)>> bitmapChangeCallbacks_;
    int lastCallbackHandle_ = 0;
};
