#pragma once
// What the folder properties window shows of a folder: its size and what it
// holds, counted below it on its own file system without following symbolic
// links.

#include <QDateTime>
#include <QString>
#include <cstdint>

struct FolderSummary {
    bool exists = false;
    int64_t bytes = 0;     // sizes of the files below the folder
    int files = 0;         // files (and symbolic links) below it
    int folders = 0;       // folders below it
    bool complete = true;  // false when the count stopped at the limit
    QDateTime modified;    // the folder's own modification time
};

// Counts at most maxEntries entries, so that a whole disk answers quickly.
FolderSummary SummarizeFolder(const QString& drivePath, int maxEntries = 200000);

// "1.5 MB (1,572,864 bytes)" in the user's locale; "0 bytes" for nothing.
QString SizeText(int64_t bytes);
