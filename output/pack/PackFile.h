#pragma once
// The pack file "Pack.kfx" that Create Exe carries, and the executable it
// joins: all integers 32-bit little-endian. The pack holds the count of files,
// then for each file the length of its name, the name without its folder in
// the locale's encoding (UTF-8), the file's size and one zlib stream of its
// bytes (level 9, 15-bit window, memory level 8, default strategy). No length
// stands before a stream: a reader finds its end from the stream itself.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// The largest file and pack the 32-bit size fields hold.
constexpr int64_t PackSizeLimit = (int64_t(1) << 31) - 1;

// Writes the pack of the files (drive paths) to packPath, replacing an older
// one; nothing when the list is empty. Each stream is compressed into a
// temporary file of its own in the pack's folder and then appended. Before
// each file, progress gets its index. Raises the stream errors with the
// file's name; a file of 2 GiB or more is refused by name before anything
// is written. A failure leaves no temporary file behind.
void WritePackFile(const QStringList& files, const QString& packPath, const std::function<void(int index)>& progress);

// The executable: every byte of loader, the 4-byte length and the bytes of
// pack, the 4-byte length and the bytes of the file viewer, written to output
// through the platform's safe replacement, so a failure leaves an older output
// as it was. The three inputs are drive paths read whole.
void WritePackedExecutable(const QString& output, const QString& loader, const QString& pack, const QString& viewer);
