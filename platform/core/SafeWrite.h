#pragma once
// Writing a file that may replace another: the new content goes to a temporary
// file beside the real target (symbolic links resolved), takes the old file's
// mode and is renamed over it, so a failed write never loses the old file. Where
// that folder is not writable the file is written in place.

#include <QString>
#include <functional>

class TStream;

// Calls write with a stream on the new content; raises EFCreateError or
// EWriteError when the file cannot be written (the old file is then untouched,
// except in the in-place case).
void ReplaceFile(const QString& drivePath, const std::function<void(TStream&)>& write);
