#include "acquire/view/ImageView.h"

#include "acquire/view/ImageIO.h"

#include "platform/graphics/Canvas.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace {
constexpr double MinZoom = 1.0 / 16, MaxZoom = 16.0;
// What Clear fills the picture with: a middle grey.
constexpr TColor Background = TColor(0x808080);
}  // namespace

TImageView::TImageView(QWidget* parent) : QScrollArea(parent), canvas_(new QLabel)
{
    setBackgroundRole(QPalette::Dark);
    canvas_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(canvas_);
    Update();
}

TImageView::~TImageView() = default;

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
    Update();
}

void TImageView::Update()
{
    const QImage image = picture_.ToQImage();
    const QSize size(std::max(1, int(image.width() * zoom_)), std::max(1, int(image.height() * zoom_)));
    canvas_->setPixmap(QPixmap::fromImage(image.scaled(size)));
    canvas_->resize(size);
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
