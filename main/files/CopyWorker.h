#pragma once
// The file copies of the file commands (paste, drop, copy, move) run on a
// thread of their own, one at a time, while the window's thread goes on
// running its messages: the window repaints and Break answers while a large
// file is copied. Everything else a command does (free names, entries, marks,
// caches, messages) stays on the window's thread, between two copies, in the
// order it always had.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

class QObject;

class CopyWorker {
public:
    // Starts the worker's thread; made on the window's thread.
    CopyWorker();
    // Ends the thread once no copy is under way.
    ~CopyWorker();
    CopyWorker(const CopyWorker&) = delete;
    CopyWorker& operator=(const CopyWorker&) = delete;

    // Runs copy on the worker's thread and returns its result once it has
    // ended; once it has taken longer than QuietSlice, the calling thread
    // runs its messages (repaints, timers, clicks) as they come until then. An error that copy raises is raised
    // here. copy must touch no window and no catalogue.
    template <class Copy>
    auto Run(Copy&& copy) -> decltype(copy())
    {
        using Result = decltype(copy());
        if constexpr (std::is_void_v<Result>) {
            RunJob(std::function<void()>(std::forward<Copy>(copy)));
        } else {
            Result result{};
            RunJob([&result, &copy] { result = copy(); });
            return result;
        }
    }

    static constexpr std::chrono::milliseconds QuietSlice{10};

private:
    void RunJob(std::function<void()> job);
    void Serve(const std::stop_token& stop);

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::function<void()> job_;  // the copy waiting for the worker
    bool done_ = true;           // the last copy has ended
    std::exception_ptr failure_;
    // Receives the worker's wake-up call on the window's thread.
    std::unique_ptr<QObject> waker_;
    std::jthread thread_;
};
