#include "main/catalogue/DecodeAhead.h"

#include "platform/core/Cores.h"

#include <algorithm>
#include <malloc.h>

DecodeAhead::~DecodeAhead() { Stop(); }

int DecodeAhead::DefaultWorkers() { return std::max(1, UsableCores() - 1); }

void DecodeAhead::Start(QStringList paths, int first, int workers, int lead, CellRenderer render)
{
    // Blocks of a megabyte or more (a decoder's file) go back to the system
    // when freed; with the allocator's sliding threshold each worker's arena
    // would keep the largest file it decoded.
    static const bool mapped = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;
    (void)mapped;
    Stop();
    paths_ = std::move(paths);
    states_.assign(size_t(paths_.size()), State::Waiting);
    next_ = taken_ = std::clamp(first, 0, int(paths_.size()));
    lead_ = std::max(1, lead);
    render_ = std::move(render);
    for (int i = 0; i < std::max(1, workers); ++i)
        workers_.emplace_back([this](const std::stop_token& stop) { Work(stop); });
}

void DecodeAhead::Stop()
{
    for (std::jthread& worker : workers_)
        worker.request_stop();
    workers_.clear();  // each joins
    ready_.clear();
    states_.clear();
    paths_.clear();
    render_ = nullptr;
}

QString DecodeAhead::PathOf(int index) const
{
    const std::lock_guard lock(mutex_);
    return index >= 0 && index < paths_.size() ? paths_[index] : QString();
}

void DecodeAhead::Append(const QString& path)
{
    const std::lock_guard lock(mutex_);
    paths_ << path;
    states_.push_back(State::Waiting);
    changed_.notify_all();
}

bool DecodeAhead::Ready(int index) const
{
    const std::lock_guard lock(mutex_);
    if (index < 0 || index >= int(states_.size()))
        return true;
    const State state = states_[size_t(index)];
    return state == State::Ready || state == State::Taken || (state == State::Waiting && paths_[index].isEmpty());
}

bool DecodeAhead::Made(int index) const
{
    const std::lock_guard lock(mutex_);
    return index >= 0 && index < int(states_.size()) && states_[size_t(index)] == State::Ready;
}

int DecodeAhead::NextTask()
{
    const int end = std::min(int(states_.size()), taken_ + lead_);
    while (next_ < end && (states_[size_t(next_)] != State::Waiting || paths_[next_].isEmpty()))
        ++next_;
    return next_ < end ? next_ : -1;
}

void DecodeAhead::Render(int index, std::unique_lock<std::mutex>& lock)
{
    states_[size_t(index)] = State::Decoding;
    const QString path = paths_[index];
    lock.unlock();
    std::optional<ReadyCell> cell;
    try {
        cell = render_(path);
    } catch (...) {
        // Left to the window's thread, which meets the same fault as always.
    }
    lock.lock();
    ready_[index] = std::move(cell);
    states_[size_t(index)] = State::Ready;
    changed_.notify_all();
}

void DecodeAhead::Work(const std::stop_token& stop)
{
    // The window's thread takes the cells as they come and renders one
    // itself when no worker has started it: on a busy machine it goes first.
    LowerThreadPriority();
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        int index = -1;
        if (!changed_.wait(lock, stop, [&] { return (index = NextTask()) >= 0; }))
            return;
        Render(index, lock);
    }
}

std::optional<ReadyCell> DecodeAhead::Take(int index)
{
    std::unique_lock lock(mutex_);
    if (index < 0 || index >= int(states_.size()))
        return std::nullopt;
    taken_ = std::max(taken_, index + 1);
    const auto state = [&]() -> State& { return states_[size_t(index)]; };
    if (state() == State::Waiting || state() == State::Taken) {
        state() = State::Taken;
        changed_.notify_all();  // the window moved on
        return std::nullopt;
    }
    // While a worker makes it, the window's thread renders the next entries
    // as a worker would, rather than wait idle.
    while (state() != State::Ready) {
        if (const int next = NextTask(); next >= 0)
            Render(next, lock);
        else
            changed_.wait(lock);
    }
    state() = State::Taken;
    std::optional<ReadyCell> cell = std::move(ready_[index]);
    ready_.erase(index);
    changed_.notify_all();
    return cell;
}
