#pragma once
// TImageView: a scroll area showing a 24-bit picture, ViewPicture. A left
// click zooms in, a right click zooms out. Its I/O component (ViewIO) acquires
// pictures into it.

#include "platform/graphics/Bitmap.h"

#include <QScrollArea>
#include <functional>
#include <memory>

class TImageIO;
class QLabel;

class TImageView : public QScrollArea {
public:
    explicit TImageView(QWidget* parent = nullptr);
    ~TImageView() override;

    TBitmap& ViewPicture() { return picture_; }
    TImageIO& ViewIO();

    // Fills the picture with the background colour (its size stays) and repaints.
    void Clear();
    void Update();

    void SetZoom(double zoom);

    std::function<void(QObject*, int)> OnProgress;
    std::function<void(QObject*)> OnFinishWork;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TBitmap picture_{1, 1, pf24bit};
    QLabel* canvas_;
    std::unique_ptr<TImageIO> io_;
    double zoom_ = 1.0;
    TColor background_ = TColor(0x808080);
};
