#pragma once
// The cells a folder's cache holds for its files as they are now, for files
// copied out of that folder: a file's entry counts when the cache lists its
// name with the size and date the folder listing gives the file today, and the
// entry's cell is whole in the strip. The cells of the names asked for are
// read at once, in one pass over the strip's rows that reads each run of
// neighbouring cells together, as they were saved (to be re-framed in the
// colours of the catalogue they enter, as a folder shown from its cache is).

#include "main/catalogue/Catalogue.h"
#include "main/catalogue/DecodeAhead.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class CachedCells {
public:
    // Reads the lists of the cache folder and the cells of the names; a cache
    // that is missing or cannot be read holds no cells.
    CachedCells(const QString& cacheFolder, const QStringList& names);

    // The cell and picture size texts of the file (path: a drive path in the
    // folder, under one of the names), or nothing when the cache holds no
    // current, whole cell of it. Each cell is handed out once.
    std::optional<ReadyCell> Find(const QString& path);

private:
    FolderCatalogue lists_;
    QHash<QString, int> entries_;  // the first entry of each name
    QHash<int, TBitmap> cells_;    // by entry, the whole ones read
};
