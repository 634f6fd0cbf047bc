#pragma once
// The folder the thumbnail list shows, with the list's selection: the
// catalogue of the folder (Cat), its CurrentFolder kept in one form, and the
// selected entries read as one value. The main window owns one and lends its
// list to it through CatalogueView; tests lend it a fake list.

#include "main/catalogue/Catalogue.h"
#include "main/catalogue/CatalogueView.h"

#include <QString>
#include <vector>

class TBitmap;

// One selected entry: its row, the file name the row shows, the thumbnail
// cell (nullptr while it is not made) and the picture's width and height
// texts as the catalogue holds them (empty while unknown).
struct SelectedEntry {
    int row = -1;
    QString name;
    TBitmap* cell = nullptr;
    QString width;
    QString height;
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
