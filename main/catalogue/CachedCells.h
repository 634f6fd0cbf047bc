#pragma once
// The cells a folder's cache holds for its files as they are now, for files
// copied out of that folder: a file's entry counts when the cache lists its
// name with the size and date the folder listing gives the file today, and the
// entry's cell is whole in the strip. The lists are read once; a cell is read
// from the strip alone, as it was saved (to be re-framed in the colours of
// the catalogue it enters, as a folder shown from its cache is).

#include "main/catalogue/Catalogue.h"
#include "main/catalogue/DecodeAhead.h"
#include "main/catalogue/ThumbStrip.h"

#include <QHash>
#include <QString>
#include <optional>

class CachedCells {
public:
    // Reads the lists of the cache folder; a cache that is missing or cannot
    // be read holds no cells.
    explicit CachedCells(const QString& cacheFolder);

    // The file's cell and picture size texts (path: a drive path in the
    // folder), or nothing when the cache holds no current, whole cell of it.
    std::optional<ReadyCell> Find(const QString& path);

private:
    FolderCatalogue lists_;
    QHash<QString, int> entries_;  // the first entry of each name
    std::optional<ThumbStripReader> strip_;
};
