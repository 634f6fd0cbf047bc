#pragma once
// TGIFPainter: shows the frames of a GIF picture in turn, with their delays,
// disposal methods and loop count. With goDrawInThread it is a thread of its
// own (the only second thread of the program): it renders each frame ahead on
// its thread and hands the drawing to the user-interface thread through the
// synchronised-call queue below; without it the whole animation runs inside
// the drawing call. A frame's bitmap made for drawing is kept while the
// painter needs it (the frame shown and the next one, rendered ahead); the
// others are made again from their indices when their turn comes, so a long
// animation costs its indices and a few frames, not a bitmap per frame.

#include "formats/gif/GifImage.h"

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

class TBitmap;
class TCanvas;

// Timing of the unit: one delay unit counts 12 ms; a frame without a delay
// waits 10 units; shorter delays are raised to 3 units; a painter without its
// own thread waits at most 1000 units per frame.
constexpr int GIFDelayUnitMs = 12;
constexpr int GIFDefaultDelay = 10;
constexpr int GIFMinimumDelay = 3;
constexpr int GIFMaximumDelay = 1000;

// The clock of painters without their own thread. Tests put a clock of their
// own in its place to run animations without waiting.
class TGIFPainterClock {
public:
    virtual ~TGIFPainterClock() = default;
    virtual int64_t NowMs() = 0;
    // Sleeps up to ms, keeping the window messages of the thread flowing.
    virtual void Sleep(int ms) = 0;
};
TGIFPainterClock& GIFPainterClock();
// nullptr puts the real clock back.
void SetGIFPainterClock(TGIFPainterClock* clock);

// Runs every synchronised call that painter threads are waiting on; called by
// the user-interface thread (its event loop does so on its own). Returns
// whether any call ran.
bool RunSynchronisedCalls();

// An auto-reset event.
class TWakeEvent {
public:
    void Set();
    // Waits up to ms (-1: without limit); true when the event ended the wait.
    bool Wait(int ms);

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    bool set_ = false;
};

class TGIFPainter : public QThread {
public:
    TGIFPainter(TGIFImage* picture, uint16_t options, const TRect& rect, TCanvas& canvas, TGIFPainter** reference);
    ~TGIFPainter() override;

    TGIFImage* Picture;
    TCanvas* Target;
    TRect TargetRect;
    std::atomic<int> ActiveFrame{-1};
    const uint16_t DrawOptions;
    const int SpeedPercent;
    int DisposalMethod = 1;
    int PreviousDisposal = 1;
    std::atomic<bool> Started{false};
    bool Restart = false;
    TColor BackgroundColor = clWindow;
    std::unique_ptr<TBitmap> BackupBuffer, FrameBuffer, SavedBackground;
    std::unique_ptr<TWakeEvent> WakeEvent;
    TGIFPainter** PainterRef;
    TNotifyEvent OnAnimationStart, OnFrameShow, OnFrameShown, OnAnimationLoop, OnAnimationEnd;
    // The wait in ms computed before the frame being shown (for the handlers).
    int FrameWait = 0;

    bool Threaded() const { return (DrawOptions & goDrawInThread) != 0; }
    bool Terminated() const { return stopped_ || failed_; }
    void Start();
    // Tells the painter to end; a waiting thread wakes at once.
    void Stop();
    // The animation loop; a painter without its own thread runs it in the
    // caller's thread and raises its error again there.
    void Execute();
    // The error that ended the loop, or none.
    std::exception_ptr SavedError() const;

protected:
    void run() override;

private:
    int64_t NowMs() const;
    void Loop();
    void Wait(int delay, TGIFSubImage& frame);
    void DrawActiveFrame();
    // Gives back what was made to draw the frame shown before this one.
    void ReleaseShownBefore(int shown);
    void DrawBuffered(TGIFSubImage& frame);
    void ClearFrameArea(TGIFSubImage& frame);
    // A work buffer of the target rectangle's size filled with the background
    // colour, then given a copy of what the canvas copied shows there.
    std::unique_ptr<TBitmap> NewBuffer(TCanvas* copied) const;
    void CallEvent(const TNotifyEvent& event);
    // Runs call on the user-interface thread and waits for it; false when the
    // painter was stopped first.
    bool Synchronise(const std::function<void()>& call);
    // Leaves the picture: clears the reference, removes itself from the list.
    void EndStep();

    std::atomic<bool> stopped_{false};
    std::atomic<bool> failed_{false};
    std::exception_ptr savedError_;
    int64_t clockStart_ = 0;
    int carriedWait_ = 0;
    // The frame drawn last; -1 before the first.
    int lastShown_ = -1;
};
