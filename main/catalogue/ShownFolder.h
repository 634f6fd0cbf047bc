#pragma once
// The folder the thumbnail list shows, with the list's selection: the
// catalogue of the folder (Cat), its CurrentFolder kept in one form, and the
// selected entries read as one value. The main window owns one and lends its
// list to it through CatalogueView; tests lend it a fake list.

#include "main/catalogue/Catalogue.h"
#include "main/catalogue/CatalogueView.h"

#include <QString>
#include <vector>

// One selected entry: its row, the file name the row shows, and the picture's
// width and height texts as the catalogue holds them (empty while unknown).
// Its thumbnail cell is read when asked for: a folder shown from its cache
// brings a cell into memory only then, and keeps only the last ones asked
// for, so a caller takes each cell as it goes.
struct SelectedEntry {
    int row = -1;
    QString name;
    QString width;
    QString height;
    const FolderCatalogue* lists = nullptr;

    // The entry's cell, nullptr while it is not made.
    TBitmap* Cell() const { return lists && row < lists->Count() ? lists->Cell(row) : nullptr; }
};

class ShownFolder {
public:
    explicit ShownFolder(CatalogueView& list) : Cat(list), list_(list) {}

    Catalogue Cat;

    // Empty while no folder is shown, else ending in a backslash, however it
    // was given ("C:\\photos", "C:\\photos\\", "C:" or "C:\\").
    const QString& CurrentFolder() const { return Cat.CurrentFolder(); }
    void SetCurrentFolder(const QString& folder) { Cat.SetCurrentFolder(folder); }

    // The selected entries in the list's order (ascending rows).
    std::vector<SelectedEntry> SelectedEntries() const;

private:
    CatalogueView& list_;
};
