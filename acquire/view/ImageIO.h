#pragma once
// TImageIO: the I/O component of a picture view. Acquire(0) runs one scanning
// session into the view's picture and reports progress and the end of the
// work.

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
