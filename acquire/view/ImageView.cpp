#include "acquire/view/ImageView.h"

#include "acquire/view/ImageIO.h"

#include "platform/graphics/Canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {
constexpr double MinZoom = 1.0 / 16, MaxZoom = 16.0;
// What Clear fills the picture with: a middle grey.
constexpr TColor Background = TColor(0x808080);

// The picture at the view's zoom: each paint draws the rows in sight,
// straight from the picture's memory, scaled as they are drawn.
class PictureCanvas : public QWidget {
public:
    PictureCanvas(const TBitmap& picture, const double& zoom) : picture_(picture), zoom_(zoom) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QImage rows = picture_.RowImage();
        if (rows.isNull())
            rows = picture_.ToQImage();  // a 1-bit picture through a copy
        if (rows.isNull())
            return;
        // The source rectangle under the exposed part, a pixel wider on each
        // side so that the scaled edges meet.
        const QRect exposed = event->rect();
        const QRectF wanted(exposed.left() / zoom_, exposed.top() / zoom_, exposed.width() / zoom_,
                            exposed.height() / zoom_);
        const QRect source = wanted.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(rows.rect());
        if (source.isEmpty())
            return;
        const QRectF target(source.left() * zoom_, source.top() * zoom_, source.width() * zoom_,
                            source.height() * zoom_);
        QPainter painter(this);
        painter.setClipRect(exposed);
        painter.drawImage(target, rows, source);
    }

private:
    const TBitmap& picture_;
    const double& zoom_;
};

}  // namespace

TImageView::TImageView(QWidget* parent) : QScrollArea(parent), canvas_(new PictureCanvas(picture_, zoom_))
{
    setBackgroundRole(QPalette::Dark);
    setWidget(canvas_);
    Update();
}

TImageView::~TImageView()
{
    // Told first, the I/O component forgets the view before it goes with it.
    for (const auto& [handle, callback] : std::map(bitmapChangeCallbacks_))
        callback(true);
}

int TImageView::AddBitmapChangeCallback(std::function<void(bool goingAway)> callback)
{
    bitmapChangeCallbacks_[++lastCallbackHandle_] = std::move(callback);
    return lastCallbackHandle_;
}

void TImageView::RemoveBitmapChangeCallback(int handle) { bitmapChangeCallbacks_.erase(handle); }

void TImageView::BitmapChanged()
{
    // A copy: a callback may remove itself.
    for (const auto& [handle, callback] : std::map(bitmapChangeCallbacks_))
        callback(false);
}

TImageIO& TImageView::ViewIO()
{
    if (!io_) {
        io_ = std::make_unique<TImageIO>(this);
        io_->OnProgress = OnProgress;
        io_->OnFinishWork = OnFinishWork;
    }
    return *io_;
}

void TImageView::Clear()
{
    TCanvas& canvas = picture_.Canvas();
    canvas.Brush.Color = Background;
    canvas.FillRect(TRect{0, 0, picture_.Width(), picture_.Height()});
    picture_.SetDpi(0, 0);
    arrivedFirst_ = arrivedEnd_ = 0;
    Update();
}

void TImageView::Update()
{
    const QSize size(std::max(1, int(picture_.Width() * zoom_)), std::max(1, int(picture_.Height() * zoom_)));
    const bool resized = canvas_->size() != size;
    canvas_->resize(size);
    if (!resized && arrivedEnd_ > arrivedFirst_) {
        const QRectF rows(0, arrivedFirst_ * zoom_, picture_.Width() * zoom_, (arrivedEnd_ - arrivedFirst_) * zoom_);
        canvas_->update(rows.toAlignedRect());
    } else {
        canvas_->update();
    }
    arrivedFirst_ = arrivedEnd_ = 0;
}

void TImageView::RowsArrived(int first, int end)
{
    first = std::clamp(first, 0, picture_.Height());
    end = std::clamp(end, first, picture_.Height());
    if (first == end)
        return;
    if (arrivedEnd_ > arrivedFirst_) {
        first = std::min(first, arrivedFirst_);
        end = std::max(end, arrivedEnd_);
    }
    arrivedFirst_ = first;
    arrivedEnd_ = end;
}

void TImageView::SetZoom(double zoom)
{
    zoom_ = std::clamp(zoom, MinZoom, MaxZoom);
    Update();
}

void TImageView::SetDpi(int x, int y)
{
    dpiX_ = x;
    dpiY_ = y;
    picture_.SetDpi(x, y);  // the picture saved carries it
}

void TImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetZoom(zoom_ * 2);
    else if (event->button() == Qt::RightButton)
        SetZoom(zoom_ / 2);
    QScrollArea::mousePressEvent(event);
}
