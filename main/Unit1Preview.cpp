// The preview pane: press-to-magnify and pan on the picture, and the video
// pane's controls over the preview's video graph.
#include "main/Unit1.h"
#include "platform/classes/Texts.h"

#include <QCursor>
#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QTime>
#include <QToolButton>
#include <QVideoWidget>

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
    // Shifting keeps the span: -10..90 becomes 0..100. The window has to be no longer than size,
    // or the second step would push lo below 0.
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
        // destHi must already hold the view's size, with destLo at 0: both are left as they are
        // here, and destHi serves as the window's span. For size 1000, view 200 and pointed 950
        // the window 850..1050 is shifted to 800..1000.
        CentreWindow(pointed, destHi, sourceLo, sourceHi);
        ShiftInside(size, sourceLo, sourceHi);
    }
}

void MovePointer(int dx, int dy) { QCursor::setPos(QCursor::pos() + QPoint(dx, dy)); }

} // namespace

void TForm1::Image1MouseDown(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton || panning_)
        return;
    TGraphic* graphic = Image1->Picture.Graphic();
    if (!graphic || graphic->Empty())
        return;
    // Two copies are made: fullSize_ is the source of the magnified views, and savedPicture_ is
    // what EndPan puts back.
    fullSize_ = std::make_unique<TBitmap>(graphic->Width(), graphic->Height(), pf24bit);
    fullSize_->Canvas().Draw(0, 0, *graphic);
    savedPicture_ = std::make_unique<TBitmap>(*fullSize_);
    Image1->setToolTip(QString());
    Image1->Stretch = false;
    Image1->Picture.SetGraphic(std::make_unique<TBitmap>(*fullSize_));
    Image1->setCursor(Qt::BlankCursor);
    const int w = fullSize_->Width();
    const int h = fullSize_->Height();
    // A picture that fits the panel is only stretched while the button is down; panning_ stays
    // false, so mouse moves do nothing.
    if (w <= Panel3->width() && h <= Panel3->height()) {
        Image1->Stretch = true;
        Image1->update();
        return;
    }
    panning_ = true;
    const int W = std::max(1, Image1->width());
    const int H = std::max(1, Image1->height());
    // Picture pixels per control pixel: 3000 over 600 gives 5, so x = 100 points at column 500.
    // The lower bound of 1 keeps the divisor from being 0.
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
    Image1->Picture.SetGraphic(std::move(view));
    Image1->repaint();
}

void TForm1::Image1MouseMove(int x, int y)
{
    if (!panning_)
        return;
    const int w = fullSize_->Width();
    const int h = fullSize_->Height();
    const int W = Image1->width();
    const int H = Image1->height();
    pointed_ = Point(int(Trunc(x * scaleX_)), int(Trunc(y * scaleY_)));
    // On an axis that scrolls panDest_ runs from 0 to the view's size, so its far edge is the
    // window's span; an axis that fits keeps its whole source.
    if (w > W)
        CentreWindow(pointed_.X, panDest_.Right, panSource_.Left, panSource_.Right);
    if (h > H)
        CentreWindow(pointed_.Y, panDest_.Bottom, panSource_.Top, panSource_.Bottom);
    // At an edge the source is clipped on one side only, and drawing it would stretch the picture,
    // so the step is skipped and the pointer is pushed back one pixel. With h = 1000, H = 200 and
    // y = 190, pointed_.Y is 950 and the window 850..1050; later moves walk the pointer back until
    // y = 180 gives 800..1000.
    bool held = false;
    if (panSource_.Bottom > h) {
        panSource_.Bottom = h;
        if (h > H) {
            MovePointer(0, -1);
            held = true;
        }
    }
    if (panSource_.Top < 0) {
        panSource_.Top = 0;
        if (h > H) {
            MovePointer(0, 1);
            held = true;
        }
    }
    if (panSource_.Right > w) {
        panSource_.Right = w;
        if (w > W) {
            MovePointer(-1, 0);
            held = true;
        }
    }
    if (panSource_.Left < 0) {
        panSource_.Left = 0;
        if (w > W) {
            MovePointer(1, 0);
            held = true;
        }
    }
    if (held)
        return;
    auto* view = dynamic_cast<TBitmap*>(Image1->Picture.Graphic());
    if (!view)
        return;
    view->Canvas().CopyRect(panDest_, fullSize_->Canvas(), panSource_);
    Image1->repaint();
}

void TForm1::Image1MouseUp(Qt::MouseButton button, int, int)
{
    // EndPan runs first, so the size test below sees the restored picture instead of the pan view.
    if (button == Qt::LeftButton && panning_)
        EndPan();
    if (TGraphic* graphic = Image1->Picture.Graphic())
        Image1->Stretch = graphic->Width() > Panel3->width() || graphic->Height() > Panel3->height();
    Image1->unsetCursor();
    Image1->setToolTip(QStringLiteral("Press and hold to magnify"));
    Image1->update();
}

void TForm1::EndPan()
{
    Image1->Stretch = true;
    // The move empties savedPicture_, so a second call leaves the picture alone.
    if (savedPicture_)
        Image1->Picture.SetGraphic(std::move(savedPicture_));
    fullSize_.reset();
    savedPicture_.reset();
    pointed_ = Point(0, 0);
    scaleX_ = scaleY_ = 1.0;
    panning_ = false;
}

// --- Video pane -------------------------------------------------------------------

void TForm1::btPlayClick()
{
    if (!FilterGraph1.Active())
        ThumbListViewClick();
    FilterGraph1.Play();
    // TrackBarTimer switches this clock off at the end of the film, so each Play turns it on
    // again.
    TrackBarClock.Enabled = true;
}

void TForm1::btPauseClick() { FilterGraph1.Pause(); }

void TForm1::btStopClick() { FilterGraph1.Stop(); }

void TForm1::SpeedButton2Click()
{
    FilterGraph1.Stop();
    if (FilterGraph1.Active())
        FilterGraph1.SetActive(false);
    TrackBar->setValue(0);
}

void TForm1::SoundLevelChange() { FilterGraph1.SetVolume(SoundLevel->value()); }

void TForm1::TrackBarTimer()
{
    if (!FilterGraph1.Active())
        return;
    const int64_t stop = FilterGraph1.Duration();
    const int64_t current = FilterGraph1.Position();
    if (stop > 0) {
        TrackBar->setRange(0, int(stop));
        TrackBar->setValue(int(current));
        QString format = QLocale().timeFormat(QLocale::LongFormat);
        // In Qt's format t is the time zone, which means nothing for a duration; trimming removes
        // the blank it leaves.
        format.remove(QLatin1Char('t'));
        Label7->setText(QTime(0, 0).addMSecs(int(stop)).toString(format.trimmed()));
    }
    if (FilterGraph1.AtEnd() || (stop > 0 && current >= stop)) {
        FilterGraph1.Stop();
        FilterGraph1.SetActive(false);
        TrackBar->setValue(0);
        TrackBarClock.Enabled = false;
    }
}

void TForm1::btFullScreenClick()
{
    const bool full = !VideoWindow1->isFullScreen();
    VideoWindow1->setFullScreen(full);
    btFullScreen->setChecked(full);
    // setChecked does not emit triggered, so bringing the menu item in line with the window does
    // not call this method again.
    FullScreen1->setChecked(full);
}

void TForm1::Panel25Resize() { Panel25->update(); }
