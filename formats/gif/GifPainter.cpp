// The animation painter, the synchronised calls by which a painter thread draws
// on the user-interface thread, and the picture's drawing and stopping.

#include "formats/gif/GifPainter.h"

#include "formats/gif/GifExtensions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <utility>

namespace {

// ---- clocks

class TRealClock : public TGIFPainterClock {
public:
    // Plays a picture's frames on a canvas, either to the end on the caller's thread or in a
    // thread of its own. The picture creates and registers a painter, whose loop waits, composes a
    // frame and draws it. A threaded painter hands its drawing and events to a queue that the
    // user-interface thread empties, and blocks until they have run or it is stopped. PaintersLock
    // guards the picture's painter list and DrawPainter, so waiting code must release it while a
    // painter ends. Ended threads go to a reaper, which deletes them on the user-interface thread.
    TRealClock() { timer_.start(); }
    int64_t NowMs() override { return timer_.elapsed(); }
    void Sleep(int ms) override
    {
        QThread::msleep(static_cast<unsigned long>(std::max(ms, 0)));
        // An animation on the user-interface thread blocks that thread's event loop, so events are
        // handled here; this is how a click or a close can stop it. Other threads have no business
        // with those events.
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents();
    }

private:
    QElapsedTimer timer_;
};

TRealClock& RealClock()
{
    static TRealClock clock;
    return clock;
}

// Borrowed, not owned; null selects the real clock.
TGIFPainterClock* installedClock = nullptr;

// Time for threaded painters, which do not use the installable clock.
int64_t SteadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- synchronised calls

struct TSyncCall {
    // Identifies whose calls Cancel has to drop.
    const TGIFPainter* Painter;
    const std::function<void()>* Call;
    // Done ends the wait, whether the call was run or dropped; Ran tells the two apart.
    bool Done = false;
    bool Ran = false;
    std::exception_ptr Error;
};

class TSyncQueue {
public:
    // Painter thread: queues the call and waits until the user-interface
    // thread has run it or the painter was stopped.
    bool Run(const TGIFPainter* painter, const std::function<void()>& call, const std::atomic<bool>& stopped)
    {
        // Lives on the waiting thread's stack. The queue holds just a pointer, so this function
        // must not return while the item is queued or running.
        TSyncCall item{painter, &call, false, false, nullptr};
        {
            std::lock_guard lock(mutex_);
            // Checked under the mutex. Stop sets the flag before it calls Cancel, which takes the
            // same mutex, so either the flag is seen here or Cancel finds the item in the queue;
            // no call is left waiting for ever.
            if (stopped)
                return false;
            pending_.push_back(&item);
        }
        // Wakes the event loop to empty the queue. Code that blocks the user-interface thread,
        // such as PaintStop, has to call RunSynchronisedCalls itself.
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application, [] { RunSynchronisedCalls(); }, Qt::QueuedConnection);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return item.Done; });
        // An exception thrown by the call continues on the painter thread, as if the call had been
        // made there.
        if (item.Error)
            std::rethrow_exception(item.Error);
        return item.Ran;
    }

    // User-interface thread: the painter's waiting calls are dropped.
    void Cancel(const TGIFPainter* painter)
    {
        std::lock_guard lock(mutex_);
        for (auto it = pending_.begin(); it != pending_.end();)
            if ((*it)->Painter == painter) {
                (*it)->Done = true;
                it = pending_.erase(it);
            } else {
                ++it;
            }
        done_.notify_all();
    }

    // User-interface thread.
    bool Drain()
    {
        bool ran = false;
        for (;;) {
            TSyncCall* item = nullptr;
            {
                std::lock_guard lock(mutex_);
                if (pending_.empty())
                    break;
                item = pending_.front();
                pending_.pop_front();
            }
            // The call runs without the mutex, because it may itself stop a painter or empty the
            // queue, and both take the mutex.
            std::exception_ptr error;
            try {
                (*item->Call)();
            } catch (...) {
                error = std::current_exception();
            }
            ran = true;
            // The results are written and the signal sent under the lock: once Done is visible and
            // the lock is free, the waiting thread may return and the item is gone. notify_all is
            // needed because painters share one condition variable.
            std::lock_guard lock(mutex_);
            item->Error = error;
            item->Ran = true;
            item->Done = true;
            done_.notify_all();
        }
        return ran;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::deque<TSyncCall*> pending_;
};

TSyncQueue& SyncQueue()
{
    static TSyncQueue queue;
    return queue;
}

// ---- ended painter threads, deleted on the user-interface thread

class TReaper {
public:
    ~TReaper() { Reap(); }
    // Called by the painter thread itself near the end of run, when it cannot yet be deleted.
    void Add(TGIFPainter* painter)
    {
        std::lock_guard lock(mutex_);
        ended_.push_back(painter);
    }
    void Reap()
    {
        // The list is swapped out so that the lock is not held during the wait. The caller must
        // not hold a PaintersLock: a listed painter may still need it in EndStep, and the wait
        // would not end.
        std::vector<TGIFPainter*> ended;
        {
            std::lock_guard lock(mutex_);
            ended.swap(ended_);
        }
        for (TGIFPainter* painter : ended) {
            // A QThread must not be destroyed while it runs, and the painter lists itself shortly
            // before its run returns.
            painter->wait();
            delete painter;
        }
    }

private:
    std::mutex mutex_;
    std::vector<TGIFPainter*> ended_;
};

TReaper& Reaper()
{
    static TReaper reaper;
    return reaper;
}

void DrawScaled(TCanvas& canvas, const TRect& place, TBitmap& bitmap);
void CopyBuffer(TCanvas& target, const TRect& place, TBitmap& source);

}  // namespace

TGIFPainterClock& GIFPainterClock() { return installedClock ? *installedClock : RealClock(); }

void SetGIFPainterClock(TGIFPainterClock* clock) { installedClock = clock; }

// Must be called on the user-interface thread. The result speaks for the calls alone, not for
// painters deleted; Draw yields the processor when it is false.
bool RunSynchronisedCalls()
{
    const bool ran = SyncQueue().Drain();
    Reaper().Reap();
    return ran;
}

void TWakeEvent::Set()
{
    std::lock_guard lock(mutex_);
    // The flag stays set until a Wait consumes it, so a Set that comes before the Wait is not
    // lost.
    set_ = true;
    signal_.notify_one();
}

bool TWakeEvent::Wait(int ms)
{
    std::unique_lock lock(mutex_);
    const auto isSet = [this] { return set_; };
    // A negative time waits without limit and counts as woken; otherwise the result is false when
    // the time runs out.
    const bool woken
        = ms < 0 ? (signal_.wait(lock, isSet), true) : signal_.wait_for(lock, std::chrono::milliseconds(ms), isSet);
    set_ = false;
    return woken;
}

// ---- the painter

TGIFPainter::TGIFPainter(TGIFImage* picture, uint16_t options, const TRect& rect, TCanvas& canvas,
                         TGIFPainter** reference)
    : Picture(picture), Target(&canvas), TargetRect(rect), DrawOptions(options), SpeedPercent(picture->SpeedPercent),
      PainterRef(reference)
{
    // The event lets Stop cut a delay short, so it is made where a thread will wait between
    // frames.
    if ((options & goDrawInThread) && (options & goPlayAnimation) && picture->FrameList.Count() > 1
        && SpeedPercent >= 0)
        WakeEvent = std::make_unique<TWakeEvent>();
    // An explicit fill colour comes first, then the picture's own background colour, then the
    // window colour.
    if (picture->FillColor != clNone)
        BackgroundColor = picture->FillColor;
    else if (picture->Header.GlobalColorMap.Count > 0)
        BackgroundColor = picture->Header.BackgroundColor();
    else
        BackgroundColor = ColorToRGB(clWindow);

    // The frames are scanned to find out which buffers the animation needs. Without clearing,
    // restoring or a reset on repeat, BackupBuffer stays null and frames are drawn directly on the
    // target.
    bool background = (options & goResetOnRepeat) != 0;
    bool previous = false;
    for (int i = 0; i < picture->FrameList.Count(); ++i)
        if (const TGIFGraphicControlExtension* control = picture->Frame(i)->ControlExtension) {
            background = background || control->DisposalMethod() == dmBackground;
            previous = previous || control->DisposalMethod() == dmPrevious;
        }
    // Keeps what lay under the animation, so that a cleared area can show it again instead of a
    // flat colour.
    if (background && (options & goDrawTransparent))
        SavedBackground = NewBuffer(&canvas);
    // FrameBuffer is made when a frame restoring the previous picture first
    // needs it (DrawBuffered): an animation without one never holds it.
    if (background || previous)
        BackupBuffer = NewBuffer(&canvas);
    // Set last, so that a buffer that cannot be made leaves the caller's pointer unchanged.
    if (reference)
        *reference = this;
}

// Buffers start at 0,0 whatever the place of the target, and have 24 bits, so CopyBuffer can copy
// rows to a 24-bit target. With null the buffer is just filled with the background colour.
std::unique_ptr<TBitmap> TGIFPainter::NewBuffer(TCanvas* copied) const
{
    const TRect whole = Rect(0, 0, TargetRect.Width(), TargetRect.Height());
    auto bitmap = std::make_unique<TBitmap>(whole.Right, whole.Bottom, pf24bit);
    bitmap->Canvas().Brush.Color = BackgroundColor;
    bitmap->Canvas().FillRect(whole);
    if (copied)
        bitmap->Canvas().CopyRect(whole, *copied, TargetRect);
    return bitmap;
}

TGIFPainter::~TGIFPainter()
{
    // A threaded painter has done this at the end of run.
    if (!Threaded())
        EndStep();
}

void TGIFPainter::Start()
{
    // 0 to 6 are the priorities from idle to time-critical, and 3 is normal. An unthreaded painter
    // is run by StartPainter instead.
    if (Threaded())
        start(static_cast<QThread::Priority>(std::clamp(Picture ? Picture->PainterPriority : 3, 0, 6)));
}

// Asks the painter to end and returns without waiting. The flag is set first, so that a thread
// woken from its delay or from a dropped call sees it.
void TGIFPainter::Stop()
{
    stopped_ = true;
    if (!Threaded())
        return;
    if (WakeEvent)
        WakeEvent->Set();
    // A thread of low priority might otherwise take long to reach its end while the user interface
    // waits for it.
    if (isRunning())
        setPriority(QThread::NormalPriority);
    SyncQueue().Cancel(this);
}

void TGIFPainter::run()
{
    // Errors are caught inside, as an exception must not leave a thread's run.
    Execute();
    if (savedError_) {
        // The error ends the animation; its text goes to the picture's warning
        // handler on the user-interface thread, unless the painter was stopped.
        QString message;
        try {
            std::rethrow_exception(savedError_);
        } catch (const Exception& e) {
            message = e.Message();
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        } catch (...) {
            message = QStringLiteral("Unknown error in the GIF painter");
        }
        try {
            Synchronise([&] {
                if (Picture)
                    Picture->ReportWarning(this, 1, message);
            });
        } catch (...) {
            // A failing warning handler changes nothing here: the painter ends.
        }
    }
    // Listed before EndStep takes it off the picture's list. In the other order PaintStop could
    // find no painters, reap nothing and return while this thread was still ending.
    Reaper().Add(this);
    EndStep();
    // Has the painter reaped even when no further drawing call comes; the reaper waits until run
    // has returned.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [] { RunSynchronisedCalls(); }, Qt::QueuedConnection);
}

// Keeps the error for later: StartPainter throws it again on the caller's thread, while run
// reports it as a warning.
void TGIFPainter::Execute()
{
    try {
        Loop();
    } catch (...) {
        failed_ = true;
        savedError_ = std::current_exception();
    }
}

std::exception_ptr TGIFPainter::SavedError() const { return savedError_; }

void TGIFPainter::EndStep()
{
    TGIFImage* picture = Picture;
    if (picture) {
        std::lock_guard lock(picture->PaintersLock);
        // The caller's pointer may by now belong to another painter, which must keep it.
        if (PainterRef && *PainterRef == this)
            *PainterRef = nullptr;
        std::erase(picture->Painters, this);
        // Marks the painter as detached; a repeated call then just releases the buffers.
        Picture = nullptr;
    }
    BackupBuffer.reset();
    FrameBuffer.reset();
    SavedBackground.reset();
}

// True when the call was run, false when the painter was stopped first. Without a thread of its
// own the painter is already where it should draw and calls directly.
bool TGIFPainter::Synchronise(const std::function<void()>& call)
{
    if (stopped_)
        return false;
    if (!Threaded()) {
        call();
        return true;
    }
    return SyncQueue().Run(this, call, stopped_);
}

void TGIFPainter::CallEvent(const TNotifyEvent& event)
{
    if (event)
        Synchronise([&] { event(this); });
}

int64_t TGIFPainter::NowMs() const { return Threaded() ? SteadyNowMs() : GIFPainterClock().NowMs(); }

void TGIFPainter::Loop()
{
    const bool play = (DrawOptions & goPlayAnimation) != 0;
    const bool repeat = play && (DrawOptions & goRepeatAnimation);
    const bool endless = (DrawOptions & goRepeatForever) != 0;
    // Set to enter the loop once; an event handler that sets it again makes the animation start
    // over from frame 0.
    Restart = true;
    while (Restart && !Terminated() && Picture) {
        ActiveFrame = 0;
        CallEvent(OnAnimationStart);
        Started = false;
        Restart = false;
        // Without a loop extension the animation is shown once, unless it repeats for ever.
        int passes = 1;
        int loopStart = 0;
        bool loopMet = false;
        // A thread shows its first frame at once; an unthreaded painter takes a minimal wait and
        // so passes through the clock.
        int delay = Threaded() ? 0 : 1;
        PreviousDisposal = dmNoDisposal;
        clockStart_ = NowMs();
        carriedWait_ = 0;
        while ((passes != 0 || endless) && !Terminated() && !Restart) {
            ActiveFrame = loopStart;
            // Started is still false before the first frame is drawn, so the loop event stays
            // silent on the first pass.
            if (Started)
                CallEvent(OnAnimationLoop);
            while (!Terminated() && !Restart && Picture && ActiveFrame >= 0
                   && ActiveFrame < Picture->FrameList.Count()) {
                TGIFSubImage& frame = *Picture->Frame(ActiveFrame);
                if (frame.IsEmpty())
                    break;
                // The delay belongs to the frame now on the screen, and this frame replaces it
                // when the time is over.
                Wait(delay, frame);
                // Events handled during the wait may have stopped the painter or detached it from
                // the picture.
                if (Terminated() || !Picture)
                    break;
                CallEvent(OnFrameShow);
                DisposalMethod = dmNoDisposal;
                for (int i = 0; i < frame.Extensions.Count(); ++i) {
                    TGIFExtension* extension = frame.Extensions[i];
                    if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extension); loop && !loopMet) {
                        loopMet = true;
                        // The first loop extension sets the total number of passes, the current
                        // one included: 3 drops to 2, 1 and 0 at the ends of three passes. -1 is
                        // not counted down and repeats until stopped. An unthreaded painter does
                        // not take -1, so a count of 0 ends after this pass unless goRepeatForever
                        // is set.
                        passes = (loop->LoopCount == 0 || endless) && Threaded() ? -1 : loop->LoopCount;
                        loopStart = ActiveFrame;
                    } else if (auto* control = dynamic_cast<TGIFGraphicControlExtension*>(extension)) {
                        DisposalMethod = control->DisposalMethod();
                    }
                }
                // The reserved methods 4 to 7 draw as "no disposal": a frame is never invisible.
                if (DisposalMethod > dmPrevious)
                    DisposalMethod = dmNoDisposal;
                Synchronise([this] { DrawActiveFrame(); });
                PreviousDisposal = DisposalMethod;
                // A frame without a delay, or with 0, gets the default; a given delay is raised to
                // the minimum, and without a thread also held to a maximum, since the caller is
                // waiting.
                delay = GIFDefaultDelay;
                if (frame.ControlExtension && frame.ControlExtension->Delay() > 0) {
                    delay = std::max(frame.ControlExtension->Delay(), GIFMinimumDelay);
                    if (!Threaded())
                        delay = std::min(delay, GIFMaximumDelay);
                }
                const int shown = ActiveFrame;
                CallEvent(OnFrameShown);
                // A handler may have chosen the next frame by changing ActiveFrame, and then that
                // choice stands.
                if (ActiveFrame == shown)
                    ++ActiveFrame;
                if (!play)
                    break;
            }
            if (passes > 0)
                --passes;
            if (!repeat)
                break;
        }
    }
    // No frame is active any more when the end event runs; a stopped painter does not send that
    // event.
    ActiveFrame = -1;
    CallEvent(OnAnimationEnd);
}

void TGIFPainter::Wait(int delay, TGIFSubImage& frame)
{
    // Rendered before the wait, so that rendering time counts against it.
    const bool buffered = BackupBuffer != nullptr;
    // Uses the same canvas and rectangle as the drawing to come, so the user-interface thread
    // finds the frame ready made.
    frame.PrepareDraw(buffered ? BackupBuffer->Canvas() : *Target,
                      buffered ? Rect(0, 0, TargetRect.Width(), TargetRect.Height()) : TargetRect,
                      DrawOptions & goTileFrames, DrawOptions & goDrawTransparent);
    if (delay <= 0) {
        QThread::yieldCurrentThread();
        return;
    }
    const int64_t now = NowMs();
    int wait;
    if (SpeedPercent > 0) {
        // Half of the time by which the last step overran its planned wait is taken off this one,
        // which evens out the pace gradually. With a planned wait of 100 ms, 140 ms gone and a
        // delay of 100 ms, the overrun is 20 and the wait 80 ms, or 40 ms at 200 percent.
        const int overrun = static_cast<int>((now - clockStart_ - carriedWait_) / 2);
        wait = MulDiv(delay * GIFDelayUnitMs - overrun, 100, SpeedPercent);
        carriedWait_ = wait;
    } else {
        // At speed 0 a thread stands still until it is woken; an unthreaded painter cannot block
        // its caller like that and waits 12000 ms.
        wait = Threaded() ? -1 : 12000;
    }
    clockStart_ = now;
    FrameWait = wait;
    if (Threaded()) {
        // A wait of 0 or less from a late step is skipped. When the wait was cut short, the clock
        // starts afresh so that the missing time does not distort the next delay.
        if ((wait > 0 || SpeedPercent == 0) && WakeEvent && WakeEvent->Wait(wait)) {
            carriedWait_ = 0;
            clockStart_ = NowMs();
        }
        return;
    }
    // At least one sleep takes place, so that the real clock gets to handle events.
    wait = std::max(wait, 1);
    TGIFPainterClock& clock = GIFPainterClock();
    while (wait > 0 && !Terminated() && !Restart) {
        const int64_t before = clock.NowMs();
        // Sleeps in slices of at most 100 ms to notice a stop or restart soon; 250 ms becomes 100,
        // 100 and 50. The time really passed is subtracted, as handling events may take longer
        // than the slice.
        clock.Sleep(std::min(wait, 100));
        wait -= static_cast<int>(clock.NowMs() - before);
    }
}

void TGIFPainter::DrawActiveFrame()
{
    // Checked again here because the OnFrameShow handler ran after the loop's own test.
    if (!Picture || ActiveFrame < 0 || ActiveFrame >= Picture->FrameList.Count())
        return;
    TGIFSubImage& frame = *Picture->Frame(ActiveFrame);
    if (BackupBuffer) {
        DrawBuffered(frame);
    } else {
        frame.DrawFrame(*Target, TargetRect, DrawOptions & goTileFrames, DrawOptions & goDrawTransparent);
        Started = true;
    }
    ReleaseShownBefore(ActiveFrame);
    // When the target is the composed bitmap, the picture announces the change so that its owner
    // can show the new state.
    if (!(DrawOptions & goPaintOnCanvas))
        Picture->NotifyChange();
}

void TGIFPainter::ReleaseShownBefore(int shown)
{
    // Remembers this frame and frees the rendered bitmap of the one shown before, so that a long
    // animation does not keep them all in memory. A negative value means that no frame came
    // before.
    const int before = std::exchange(lastShown_, shown);
    if (before < 0 || before == shown || before >= Picture->FrameList.Count())
        return;
    // Runs on the user-interface thread, where painters start: a second
    // painter of the picture may be drawing that frame, and keeps it.
    {
        std::lock_guard lock(Picture->PaintersLock);
        if (Picture->Painters.size() != 1)
            return;
    }
    Picture->Frame(before)->FreeBitmap();
}

// BackupBuffer holds the picture that the next frame builds on. A frame that is to be undone is
// therefore kept out of it, and the others are drawn into it and copied to the target.
void TGIFPainter::DrawBuffered(TGIFSubImage& frame)
{
    const bool tile = DrawOptions & goTileFrames;
    const bool transparent = DrawOptions & goDrawTransparent;
    const TRect whole = Rect(0, 0, TargetRect.Width(), TargetRect.Height());
    if ((DrawOptions & goResetOnRepeat) && ActiveFrame == 0)
        ClearFrameArea(frame);
    if (DisposalMethod != dmPrevious) {
        frame.DrawFrame(BackupBuffer->Canvas(), whole, tile, transparent);
        CopyBuffer(*Target, TargetRect, *BackupBuffer);
        // Cleared after the copy: the target keeps showing the frame, and the cleared area appears
        // with the next one.
        if (DisposalMethod == dmBackground)
            ClearFrameArea(frame);
    } else if (PreviousDisposal <= dmNoDisposal) {
        // The frame before left its picture standing, so the target already shows what
        // BackupBuffer holds and the frame can go straight on top.
        frame.DrawFrame(*Target, TargetRect, tile, transparent);
    } else {
        if (!FrameBuffer)
            FrameBuffer = NewBuffer(nullptr);
        // The target still shows a frame that has to disappear. The clean picture and the new
        // frame are joined off the screen and copied in one step, so the state in between is not
        // shown.
        CopyBuffer(FrameBuffer->Canvas(), whole, *BackupBuffer);
        frame.DrawFrame(FrameBuffer->Canvas(), whole, tile, transparent);
        CopyBuffer(*Target, TargetRect, *FrameBuffer);
    }
    Started = true;
}

void TGIFPainter::ClearFrameArea(TGIFSubImage& frame)
{
    const TRect whole = Rect(0, 0, TargetRect.Width(), TargetRect.Height());
    const bool tile = DrawOptions & goTileFrames;
    TCanvas& canvas = BackupBuffer->Canvas();
    if ((DrawOptions & goDrawTransparent) && SavedBackground) {
        // SavedBackground has the buffer's size and origin, so the same rectangle serves as source
        // and destination.
        for (const TRect& place : frame.Places(whole, tile))
            canvas.CopyRect(place, SavedBackground->Canvas(), place);
        return;
    }
    const bool tiles = tile && frame.Width != Picture->Width() && frame.Height != Picture->Height();
    canvas.Brush.Color = BackgroundColor;
    canvas.Brush.Style = bsSolid;
    for (const TRect& place : frame.Places(whole, tiles))
        canvas.FillRect(place);
}

// ---- the picture's side

namespace {

// Draws a bitmap scaled into place. The 24-bit bitmap of an animation is read
// in place and scaled before it is converted, so that showing a frame costs
// little more than the pixels shown.
void DrawScaled(TCanvas& canvas, const TRect& place, TBitmap& bitmap)
{
    // Other pixel formats and empty rectangles go to the canvas, because the code below depends on
    // three bytes per pixel and a size above zero.
    if (bitmap.PixelFormat() != pf24bit || bitmap.Empty() || place.Width() == 0 || place.Height() == 0) {
        canvas.StretchDraw(place, bitmap);
        return;
    }
    // This image uses the bitmap's own memory without copying it, so the bitmap must stay
    // unchanged until the drawing is done.
    const QImage rows(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.BytesPerRow(), QImage::Format_BGR888);
    canvas.DrawImage(
        place,
        rows.scaled(std::abs(place.Width()), std::abs(place.Height()), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// Copies a whole buffer onto place: row by row when both are 24-bit bitmaps of
// the same geometry (as the painter's buffers and the composed bitmap are),
// otherwise scaled.
void CopyBuffer(TCanvas& target, const TRect& place, TBitmap& source)
{
    TBitmap* dest = target.Bitmap();
    // memcpy does not clip, so the place has to lie wholly inside the destination; otherwise the
    // canvas does the work.
    if (dest && dest->PixelFormat() == pf24bit && source.PixelFormat() == pf24bit && place.Width() == source.Width()
        && place.Height() == source.Height() && place.Left >= 0 && place.Top >= 0 && place.Right <= dest->Width()
        && place.Bottom <= dest->Height()) {
        // Three bytes per pixel: a place at Left 10 starts 30 bytes into the row.
        for (int y = 0; y < source.Height(); ++y)
            std::memcpy(dest->ScanLine(place.Top + y) + static_cast<ptrdiff_t>(place.Left) * 3, source.ScanLine(y),
                        static_cast<size_t>(source.Width()) * 3);
        return;
    }
    DrawScaled(target, place, source);
}

}  // namespace

void TGIFImage::DrawComposed(TCanvas& canvas, const TRect& rect, TBitmap& bitmap)
{
    if (!(DrawOptions & goTileFrames)) {
        DrawScaled(canvas, rect, bitmap);
        return;
    }
    // A size of 0 would keep the loops below from advancing.
    if (Width() <= 0 || Height() <= 0)
        return;
    // The last tiles may reach past the rectangle: a width of 100 with tiles of 40 gives tiles at
    // 0, 40 and 80.
    for (int y = rect.Top; y < rect.Bottom; y += Height())
        for (int x = rect.Left; x < rect.Right; x += Width())
            DrawScaled(canvas, Bounds(x, y, Width(), Height()), bitmap);
}

void TGIFImage::Draw(TCanvas& canvas, const TRect& rect)
{
    // Handlers and events that run during the drawing may ask for the picture to be drawn again;
    // such a nested call is ignored.
    if (drawing_ || Empty())
        return;
    const QScopedValueRollback<bool> drawing(drawing_, true);
    if (FrameList.Count() == 1 || !(DrawOptions & goPlayAnimation)) {
        // A StillFrame outside the list falls back to the first frame.
        const int index = StillFrame >= 0 && StillFrame < FrameList.Count() ? StillFrame : 0;
        Frame(index)->DrawFrame(canvas, rect, DrawOptions & goTileFrames, DrawOptions & goDrawTransparent);
        return;
    }
    const bool onCanvas = (DrawOptions & goPaintOnCanvas) != 0;
    // The animation already has its composed bitmap, so a repaint shows its current state without
    // starting another painter.
    if (bitmap_ && !onCanvas) {
        DrawComposed(canvas, rect, *bitmap_);
        return;
    }
    {
        std::lock_guard lock(PaintersLock);
        // The same animation is already running in this place; starting it anew at each repaint
        // would keep it at the first frame.
        if (DrawPainter && DrawPainter->Target == &canvas && DrawPainter->TargetRect == rect)
            return;
    }
    StopDraw();
    TCanvas* target = &canvas;
    TRect targetRect = rect;
    if (!onCanvas) {
        TBitmap* composed = NewComposedBitmap();
        targetRect = Rect(0, 0, Width(), Height());
        // The composed bitmap begins with what the canvas shows, scaled to the picture's size, so
        // transparent parts let it through.
        composed->Canvas().CopyRect(targetRect, canvas, rect);
        target = &composed->Canvas();
    }
    TGIFPainter* painter = StartPainter(&DrawPainter, *target, DrawOptions, targetRect);
    // Null also comes back after an unthreaded animation, which has then run to its end inside
    // StartPainter.
    if (!painter)
        return;
    painter->Start();
    if (onCanvas)
        return;
    // Waits until the first frame is composed. The painter hands its drawing to this thread, so
    // the queue has to be emptied here or both would wait for each other. The loop also ends when
    // the painter stops or has cleared DrawPainter.
    for (;;) {
        {
            std::lock_guard lock(PaintersLock);
            if (!DrawPainter || DrawPainter->Started || DrawPainter->Terminated())
                break;
        }
        if (!RunSynchronisedCalls())
            QThread::yieldCurrentThread();
    }
    if (bitmap_)
        DrawComposed(canvas, rect, *bitmap_);
}

TGIFPainter* TGIFImage::StartPainter(TGIFPainter** reference, TCanvas& canvas, uint16_t options, const TRect& rect)
{
    if (Empty() || rect.Width() == 0 || rect.Height() == 0) {
        if (reference)
            *reference = nullptr;
        return nullptr;
    }
    // One frame needs neither a thread nor a loop.
    if (FrameList.Count() == 1)
        options &= static_cast<uint16_t>(~(goDrawInThread | goPlayAnimation));
    auto painter = std::make_unique<TGIFPainter>(this, options, rect, canvas, reference);
    {
        std::lock_guard lock(PaintersLock);
        Painters.push_back(painter.get());
    }
    painter->OnAnimationStart = OnAnimationStart;
    painter->OnFrameShow = OnFrameShow;
    painter->OnFrameShown = OnFrameShown;
    painter->OnAnimationLoop = OnAnimationLoop;
    painter->OnAnimationEnd = OnAnimationEnd;
    // The caller gets a registered painter that is not yet running and has to call Start; after
    // its run the reaper deletes it.
    if (options & goDrawInThread)
        return painter.release();
    painter->Execute();
    // The error is taken out before the painter is destroyed, and the painter is off the picture's
    // list before the error reaches the caller.
    const std::exception_ptr error = painter->SavedError();
    painter.reset();
    if (error)
        std::rethrow_exception(error);
    return nullptr;
}

// Stops the picture's painters and returns when the threaded ones have taken themselves off the
// list. Call it without holding PaintersLock, since they need that lock to do so.
void TGIFImage::PaintStop()
{
    for (;;) {
        bool threads = false;
        {
            std::lock_guard lock(PaintersLock);
            for (auto it = Painters.rbegin(); it != Painters.rend(); ++it) {
                (*it)->Stop();
                threads = threads || (*it)->Threaded();
            }
        }
        // Unthreaded painters are just told to stop: they run further up this same call stack and
        // cannot end before this returns.
        if (!threads)
            break;
        // A painter may still have a call in progress or be waiting to end, so the queue is served
        // in each round.
        RunSynchronisedCalls();
        QThread::yieldCurrentThread();
    }
    Reaper().Reap();
    // Released after the threads have ended, because they may draw into it.
    bitmap_.reset();
}

// Works like PaintStop, but for the painter started by Draw; other painters of the picture go on.
void TGIFImage::StopDraw()
{
    for (;;) {
        {
            std::lock_guard lock(PaintersLock);
            // The painter clears this pointer itself in EndStep, and that is the sign that it has
            // finished with the picture.
            if (!DrawPainter)
                break;
            DrawPainter->Stop();
            if (!DrawPainter->Threaded())
                break;
        }
        RunSynchronisedCalls();
        QThread::yieldCurrentThread();
    }
    Reaper().Reap();
    bitmap_.reset();
}
