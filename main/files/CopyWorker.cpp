#include "main/files/CopyWorker.h"

#include "platform/forms/Forms.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QScopeGuard>

CopyWorker::CopyWorker() : waker_(std::make_unique<QObject>())
{
    thread_ = std::jthread([this](const std::stop_token& stop) { Serve(stop); });
}

CopyWorker::~CopyWorker()
{
    thread_.request_stop();
    changed_.notify_all();
    thread_.join();
}

void CopyWorker::Serve(const std::stop_token& stop)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait(lock, stop, [this] { return bool(job_); }))
                return;
            job = std::move(job_);
            job_ = nullptr;
        }
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            failure_ = failure;
            done_ = true;
            // An event for the window's thread, so that its wait for messages ends.
            QMetaObject::invokeMethod(
                waker_.get(), [] {}, Qt::QueuedConnection);
        }
        changed_.notify_all();
    }
}

void CopyWorker::RunJob(std::function<void()> job)
{
    {
        const std::lock_guard lock(mutex_);
        job_ = std::move(job);
        done_ = false;
        failure_ = nullptr;
    }
    changed_.notify_all();
    // The copy holds the caller's values: it has ended before this returns,
    // also when a message handler raised.
    const auto ended = qScopeGuard([this] {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
    });
    {
        // A copy that ends within a slice runs no messages: the command runs
        // them at its own pace, and painting after every small file would
        // take longer than the copies.
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, QuietSlice, [this] { return done_; });
    }
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            if (done_)
                break;
        }
        // The window's messages, until the next one comes: the worker's call
        // when the copy ends, if nothing else.
        const PumpScope pump;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The wake-up call not taken yet is not needed any more.
    QCoreApplication::removePostedEvents(waker_.get());
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}
