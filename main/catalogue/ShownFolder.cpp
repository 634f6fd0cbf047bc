/*
 * Builds one value per selected row from the list's text and the catalogue's size lists.
 */
#include "main/catalogue/ShownFolder.h"

std::vector<SelectedEntry> ShownFolder::SelectedEntries() const
{
    const FolderCatalogue& lists = Cat.Lists();
    // A size list may end before the row; the text is then empty.
    auto text = [](const TStringList& list, int row) { return row < list.Count() ? list[row] : QString(); };
    std::vector<SelectedEntry> entries;
    for (int row : list_.SelectedRows()) {
        SelectedEntry& entry = entries.emplace_back();
        entry.row = row;
        entry.name = list_.RowText(row);
        // Points at the catalogue's lists without owning them.
        entry.lists = &lists;
        entry.width = text(lists.slImageWidth, row);
        entry.height = text(lists.slImageHeight, row);
    }
    return entries;
}
