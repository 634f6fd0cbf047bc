#pragma once
// The frames the snapshot commands collect before they save them: each with
// its caption, the list owning the bitmaps, in the order they were taken.

#include "platform/graphics/Bitmap.h"

#include <QString>
#include <memory>
#include <vector>

struct Snapshot {
    QString Caption;
    std::unique_ptr<TBitmap> Picture;
};
using SnapshotFrames = std::vector<Snapshot>;

// A snapshot list holds at most this many frames; further snapshots are skipped.
constexpr int MaxSnapshots = 200;
