#include "main/viewer/Magnifier.h"

#include "platform/classes/Texts.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Pointer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Jpeg.h"

#include <algorithm>

namespace {

// Centres the window [lo, hi) of one axis on the pointed spot.
void CentreWindow(int pointed, int span, int& lo, int& hi)
{
    lo = pointed - span / 2;
    hi = pointed + span / 2;
}

// Moves a window [lo, hi) back inside 0..size.
void ShiftInside(int size, int& lo, int& hi)
{
    if (lo < 0) {
        hi -= lo;
        lo = 0;
    }
    if (hi > size) {
        lo -= hi - size;
        hi = size;
    }
}

// One axis of the first pan view: a picture no larger than the view is shown
// whole and centred; a larger one through a window of the view's size centred
// on the pointed spot and kept inside the picture.
void PlaceAxis(int size, int view, int pointed, int& destLo, int& destHi, int& sourceLo, int& sourceHi)
{
    if (size <= view) {
        destLo = (view - size) / 2;
        destHi = destLo + size;
        sourceLo = 0;
        sourceHi = size;
    } else {
        CentreWindow(pointed, destHi, sourceLo, sourceHi);
        ShiftInside(size, sourceLo, sourceHi);
    }
}

// The picture at full size as a 24-bit bitmap from one decode: a JPEG hands
// its full-size decode over, anything else is drawn at 0,0.
std::unique_ptr<TBitmap> FullSizeOf(TGraphic& graphic)
{
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(&graphic))
        return std::make_unique<TBitmap>(jpeg->TakeBitmap());
    auto copy = std::make_unique<TBitmap>(graphic.Width(), graphic.Height(), pf24bit);
    copy->Canvas().Draw(0, 0, graphic);
    return copy;
}

}  // namespace

TMagnifier::TMagnifier() = default;
TMagnifier::~TMagnifier() = default;

bool TMagnifier::Press(TImage& image, int x, int y, const QSize& fitArea)
{
    TGraphic* graphic = image.Picture.Graphic();
    if (!graphic || graphic->Empty())
        return false;
    // The wait cursor shows while the picture is decoded at full size; the
    // shown picture itself is kept, not copied, and the view is drawn from
    // the one decode.
    const HourglassCursor hourglass;
    fullSize_ = FullSizeOf(*graphic);
    savedPicture_ = image.Picture.ReleaseGraphic();
    image.setToolTip(QString());
    image.Stretch = false;
    image.setCursor(Qt::BlankCursor);
    const int w = fullSize_->Width();
    const int h = fullSize_->Height();
    if (w <= fitArea.width() && h <= fitArea.height()) {
        image.Picture.SetGraphic(std::make_unique<TBitmap>(*fullSize_));
        image.Stretch = true;
        image.update();
        return true;
    }
    panning_ = true;
    const int W = std::max(1, image.width());
    const int H = std::max(1, image.height());
    scaleX_ = double(w) / W;
    scaleY_ = double(h) / H;
    pointed_ = Point(int(Trunc(x * scaleX_)), int(Trunc(y * scaleY_)));
    panDest_ = Rect(0, 0, W, H);
    PlaceAxis(w, W, pointed_.X, panDest_.Left, panDest_.Right, panSource_.Left, panSource_.Right);
    PlaceAxis(h, H, pointed_.Y, panDest_.Top, panDest_.Bottom, panSource_.Top, panSource_.Bottom);
    auto view = std::make_unique<TBitmap>(W, H, pf24bit);
    view->Canvas().Brush.Color = clBlack;
    view->Canvas().FillRect(Rect(0, 0, W, H));
    view->Canvas().CopyRect(panDest_, fullSize_->Canvas(), panSource_);
    image.Picture.SetGraphic(std::move(view));
    image.repaint();
    return true;
}

void TMagnifier::Move(TImage& image, int x, int y)
{
    if (!panning_)
        return;
    const int w = fullSize_->Width();
    const int h = fullSize_->Height();
    const int W = image.width();
    const int H = image.height();
    pointed_ = Point(int(Trunc(x * scaleX_)), int(Trunc(y * scaleY_)));
    if (w > W)
        CentreWindow(pointed_.X, panDest_.Right, panSource_.Left, panSource_.Right);
    if (h > H)
        CentreWindow(pointed_.Y, panDest_.Bottom, panSource_.Top, panSource_.Bottom);
    bool held = false;
    auto push = [&held](bool larger, int dx, int dy) {
        if (larger) {
            MovePointerBy(dx, dy);
            held = true;
        }
    };
    if (panSource_.Bottom > h) {
        panSource_.Bottom = h;
        push(h > H, 0, -1);
    }
    if (panSource_.Top < 0) {
        panSource_.Top = 0;
        push(h > H, 0, 1);
    }
    if (panSource_.Right > w) {
        panSource_.Right = w;
        push(w > W, -1, 0);
    }
    if (panSource_.Left < 0) {
        panSource_.Left = 0;
        push(w > W, 1, 0);
    }
    if (held)
        return;
    auto* view = dynamic_cast<TBitmap*>(image.Picture.Graphic());
    if (!view)
        return;
    view->Canvas().CopyRect(panDest_, fullSize_->Canvas(), panSource_);
    image.repaint();
}

void TMagnifier::EndPan(TImage& image)
{
    image.Stretch = true;
    if (savedPicture_)
        image.Picture.SetGraphic(std::move(savedPicture_));
    fullSize_.reset();
    savedPicture_.reset();
    pointed_ = Point(0, 0);
    scaleX_ = scaleY_ = 1.0;
    panning_ = false;
}
