#pragma once
// Thumbnail cells decoded ahead of a build by worker threads. The build on the
// window's thread takes the entries in catalogue order; the workers render the
// next entries meanwhile, never more than a bounded window beyond the entry
// the build has reached. An entry the workers have not started when the build
// reaches it is left to the window's thread, which renders it as it always
// does, so a cell never depends on which thread made it or when.
//
// A worker touches only what its task holds: the path, a copy of the colours
// and its own picture, bitmap and decoder objects. Stop() (and the destructor)
// cancels the workers and waits for them.

#include "platform/graphics/Bitmap.h"

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A rendered cell with the picture size texts the entry gets.
struct ReadyCell {
    TBitmap cell;
    QString width;
    QString height;
};

// Renders one file on a worker; nothing when the window's thread must render
// it (a failure, whose cell the window's thread draws as always). Never raises.
using CellRenderer = std::function<std::optional<ReadyCell>(const QString& path)>;

class DecodeAhead {
public:
    DecodeAhead() = default;
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;
    ~DecodeAhead();

    // Stops any earlier run, then starts workers over paths from index first
    // on, at most lead entries ahead of the last taken. An empty path is an
    // entry for the window's thread alone.
    void Start(QStringList paths, int first, int workers, int lead, CellRenderer render);
    // Cancels the workers and waits for them; every result is dropped.
    void Stop();
    bool Running() const { return !workers_.empty(); }
    // The path the run was started with for index (empty when none).
    QString PathOf(int index) const;
    // One more entry at the end (files that land one after another).
    void Append(const QString& path);
    // Whether Take(index) would return at once: a worker has finished the
    // entry, or none will start it.
    bool Ready(int index) const;
    // Whether a worker has finished the entry and its cell waits to be taken.
    bool Made(int index) const;

    // Entry index's cell when a worker made it or is making it (then the
    // calling thread renders the next entries no worker has started until it
    // is ready); nothing when no worker started it, and then none will. Moves
    // the window on to the entries after index.
    std::optional<ReadyCell> Take(int index);

    // One per core the process may use but the window's own, at least one.
    static int DefaultWorkers();

private:
    enum class State : unsigned char { Waiting, Decoding, Ready, Taken };
    void Work(const std::stop_token& stop);
    // Renders entry index with mutex_ (held by lock) let go meanwhile.
    void Render(int index, std::unique_lock<std::mutex>& lock);
    // The next entry a worker may start, or -1. Called with mutex_ held.
    int NextTask();

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    QStringList paths_;
    std::vector<State> states_;
    std::map<int, std::optional<ReadyCell>> ready_;
    int next_ = 0;   // no entry below this one waits for a worker
    int taken_ = 0;  // entries below this one are the window's
    int lead_ = 0;
    CellRenderer render_;
    std::vector<std::jthread> workers_;
};
