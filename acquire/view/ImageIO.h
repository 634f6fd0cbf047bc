#pragma once
// TImageIO: the I/O component of a picture view. Acquire(0) runs one scanning
// session into the view's picture, passes the resolution to the view and
// reports progress and the end of the work.

#include "acquire/IEBitmap.h"
#include "acquire/IOParams.h"
#include "acquire/TwainParams.h"

#include <QObject>
#include <functional>

class TImageView;

class TImageIO : public QObject {
public:
    explicit TImageIO(TImageView* view);

    bool Acquire(int selector);
    TIETWainParams& TWainParams() { return twainParams_; }
    // Waits for the operations under way on worker threads (none run here:
    // every operation runs on its caller's thread). With abort, asks the
    // operation under way to stop: a buffered transfer stops after its
    // current strip.
    void WaitIOThreads(bool abort);

    std::function<void(QObject*, int)> OnProgress;
    std::function<void(QObject*)> OnFinishWork;

private:
    void DoProgress(int percent);
    void DoFinishWork();

    TImageView* view_;
    TIEBitmap bitmap_;
    TIOParamsVals ioParams_;
    TIETWainParams twainParams_;
    bool abortRequested_ = false;
};
