/*
 * Fills a bitmap container from a TWAIN session and keeps the attached view in step with it. The
 * container is either the component's own, which can wrap the view's picture, or one lent by a
 * caller; attachedGraphic_ is set only while the view's picture is wrapped. Acquire prepares the
 * container, runs the session and refreshes the view, whose change notice then comes back through
 * AttachedViewChanged.
 */
#include "acquire/view/ImageIO.h"

#include "acquire/twain/TwainSession.h"
#include "acquire/view/ImageView.h"

#include <QScopeGuard>

TImageIO::TImageIO(TImageView* view) : QObject(view), twainParams_(view)
{
    ioParams_.OnDpi = [this](int x, int y) {
        if (view_)
            view_->SetDpi(x, y);
    };
    SetAttachedImageView(view);
}

TImageIO::~TImageIO() { ForgetView(); }

void TImageIO::ForgetView()
{
    // The callback captures this component, so it must leave the view before the component dies.
    // When the view dies first, its notice has already cleared view_, and the destructor no longer
    // reaches into it.
    if (view_)
        view_->RemoveBitmapChangeCallback(viewCallbackHandle_);
    view_ = nullptr;
    viewCallbackHandle_ = 0;
}

void TImageIO::SetAttachedImageView(TImageView* view)
{
    ForgetView();
    view_ = view;
    ownedBitmap_ = std::make_unique<TIEBitmap>();
    workBitmap_ = ownedBitmap_.get();
    attachedGraphic_ = nullptr;
    if (!view)
        return;
    // The view keeps a platform picture only: the container wraps it.
    attachedGraphic_ = &view->ViewPicture();
    workBitmap_->WrapVclBitmap(attachedGraphic_, true);
    viewCallbackHandle_ = view->AddBitmapChangeCallback([this](bool goingAway) { AttachedViewChanged(goingAway); });
}

void TImageIO::AttachedViewChanged(bool goingAway)
{
    if (!view_)
        return;
    if (goingAway) {
        // The view's picture goes with it: the container lets it go too.
        if (attachedGraphic_)
            workBitmap_->WrapVclBitmap(nullptr, true);
        ForgetView();
        attachedGraphic_ = nullptr;
        return;
    }
    // The view's current picture, which may have been replaced or resized.
    if (workBitmap_ == ownedBitmap_.get()) {
        attachedGraphic_ = &view_->ViewPicture();
        workBitmap_->WrapVclBitmap(attachedGraphic_, false);
    }
    ioParams_.DpiX = view_->DpiX();
    ioParams_.DpiXFloat = view_->DpiX();
    ioParams_.DpiY = view_->DpiY();
    ioParams_.DpiYFloat = view_->DpiY();
}

void TImageIO::SetWorkBitmap(TIEBitmap& bitmap)
{
    attachedGraphic_ = nullptr;
    workBitmap_ = &bitmap;
    // AttachBitmap(nullptr) passes the owned container itself, and freeing that would leave
    // workBitmap_ dangling.
    if (ownedBitmap_.get() != &bitmap)
        ownedBitmap_.reset();
}

void TImageIO::AttachBitmap(TIEBitmap* bitmap)
{
    if (!bitmap && view_)
        return;
    ForgetView();
    if (bitmap) {
        SetWorkBitmap(*bitmap);
    } else {
        ownedBitmap_ = std::make_unique<TIEBitmap>();
        SetWorkBitmap(*ownedBitmap_);
    }
}

bool TImageIO::PrepareBitmap()
{
    // The container wraps the view's picture again, so that a size change is seen.
    if (attachedGraphic_)
        workBitmap_->WrapVclBitmap(attachedGraphic_, false);
    return workBitmap_ != nullptr;
}

bool TImageIO::Acquire(int selector)
{
    abortRequested_ = false;
    bool result = false;
    // Set up before the first return, so 100 percent and OnFinishWork are also reported after a
    // failure or for a non-zero selector.
    const auto finish = qScopeGuard([this] { DoFinishWork(); });
    if (!PrepareBitmap())
        return false;
    if (selector == 0) {
        twainParams_.LastError = 0;
        twainParams_.LastErrorText.clear();
        TProgressRec progress{nullptr, &abortRequested_, 0.0};
        progress.Callback = [this, &progress](int percent) {
            // The view repaints only the rows that arrived.
            if (view_)
                view_->RowsArrived(progress.StripTop, progress.StripBottom);
            // RowsArrived only notes the strip, so it comes first: a handler that calls Update
            // then repaints those rows.
            DoProgress(percent);
        };
        // The owner chain leads to the view, whose window parents the source's.
        auto* owner = qobject_cast<QWidget*>(parent());
        result
            = IETW_Acquire(*workBitmap_, false, twainParams_, ioParams_.NativePixelFormat, owner, &progress, ioParams_);
        // This has to precede UpdateAttachedView, whose notice copies the view's resolution back
        // into ioParams_ and would otherwise overwrite the scanned values with the old ones.
        if (result && view_)
            view_->SetDpi(ioParams_.DpiX, ioParams_.DpiY);
        if (owner)
            owner->setFocus();
    }
    UpdateAttachedView();
    return result;
}

void TImageIO::UpdateAttachedView()
{
    if (attachedGraphic_)
        workBitmap_->RemoveAlphaChannel(false, 0);
    if (!view_)
        return;
    view_->Update();
    view_->BitmapChanged();
}

void TImageIO::WaitIOThreads(bool abort)
{
    // A running transfer sees the flag through the pointer in its progress record; the next
    // Acquire clears it.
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
