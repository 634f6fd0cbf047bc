#pragma once
// TImageIO: the I/O component of a picture view. Acquire(0) runs one scanning
// session into its container, passes the resolution to the view and reports
// progress and the end of the work. Attached to a view, the container wraps
// the view's picture and follows it whenever the view says that its picture
// changed; AttachBitmap gives the component another container instead.

#include "acquire/container/IEBitmap.h"
#include "acquire/container/IOParams.h"
#include "acquire/twain/TwainParams.h"

#include <QObject>
#include <functional>
#include <memory>

class TImageView;

class TImageIO : public QObject {
public:
    // Attached to the view (which owns it); a null view leaves it with an
    // empty container of its own.
    explicit TImageIO(TImageView* view);
    ~TImageIO() override;

    bool Acquire(int selector);
    TIETWainParams& TWainParams() { return twainParams_; }
    TIOParamsVals& IOParams() { return ioParams_; }
    TIEBitmap& WorkBitmap() { return *workBitmap_; }
    TImageView* AttachedImageView() const { return view_; }

    // Attaches a view (null: none, with a fresh container of its own): the
    // container wraps the view's picture and follows its changes.
    void SetAttachedImageView(TImageView* view);
    // Works on the given container from now on, detached from the view; a
    // null container while a view is attached changes nothing.
    void AttachBitmap(TIEBitmap* bitmap);
    // Works on the given container, which stays its owner's.
    void SetWorkBitmap(TIEBitmap& bitmap);
    // The view's notice that its picture changed, or that it goes away.
    void AttachedViewChanged(bool goingAway);

    // Waits for the operations under way on worker threads (none run here:
    // every operation runs on its caller's thread). With abort, asks the
    // operation under way to stop: a buffered transfer stops after its
    // current strip.
    void WaitIOThreads(bool abort);

    std::function<void(QObject*, int)> OnProgress;
    std::function<void(QObject*)> OnFinishWork;

private:
    bool PrepareBitmap();
    void UpdateAttachedView();
    void DoProgress(int percent);
    void DoFinishWork();
    void ForgetView();

    TImageView* view_ = nullptr;
    int viewCallbackHandle_ = 0;
    std::unique_ptr<TIEBitmap> ownedBitmap_;
    TIEBitmap* workBitmap_ = nullptr;
    // The view's picture when the container wraps it again before each operation.
    TBitmap* attachedGraphic_ = nullptr;
    TIOParamsVals ioParams_;
    TIETWainParams twainParams_;
    bool abortRequested_ = false;
};
