#include "acquire/view/ImageIO.h"

#include "acquire/TwainSession.h"
#include "acquire/view/ImageView.h"

#include <QScopeGuard>

TImageIO::TImageIO(TImageView* view) : QObject(view), view_(view), twainParams_(view)
{
    ioParams_.OnDpi = [this](int x, int y) {
        if (view_)
            view_->SetDpi(x, y);
    };
}

bool TImageIO::Acquire(int selector)
{
    abortRequested_ = false;
    bool result = false;
    const auto finish = qScopeGuard([this] { DoFinishWork(); });
    // The container wraps the view's picture again, so that a size change is seen.
    bitmap_.WrapVclBitmap(&view_->ViewPicture(), false);
    if (selector == 0) {
        twainParams_.LastError = 0;
        twainParams_.LastErrorText.clear();
        TProgressRec progress{[this](int percent) { DoProgress(percent); }, &abortRequested_, 0.0};
        result = IETW_Acquire(bitmap_, false, twainParams_, ioParams_.NativePixelFormat, view_, &progress, ioParams_);
        if (result)
            view_->SetDpi(ioParams_.DpiX, ioParams_.DpiY);
        view_->setFocus();
    }
    bitmap_.RemoveAlphaChannel(false, 0);
    view_->Update();
    return result;
}

void TImageIO::WaitIOThreads(bool abort)
{
    if (abort)
        abortRequested_ = true;
}

void TImageIO::DoProgress(int percent)
{
    if (OnProgress)
        OnProgress(this, percent);
}

void TImageIO::DoFinishWork()
{
    DoProgress(100);
    if (OnFinishWork)
        OnFinishWork(this);
}
