// Ticks and comments of the selected entries, Find Duplicate and the
// reordering of Sort by Similarity.

#include "main/catalogue/CacheFiles.h"
#include "main/catalogue/Catalogue.h"
#include "main/catalogue/Similarity.h"
#include "platform/classes/FileSearch.h"
#include "platform/graphics/Bitmap.h"

#include <chrono>

namespace {

const QString Ticked = QStringLiteral("1");

// Lets messages run at most once every 50 ms.
class ThrottledPump {
public:
    explicit ThrottledPump(CatalogueView& view) : view_(view) {}
    void operator()()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(50))
            return;
        last_ = now;
        view_.ProcessMessages();
    }

private:
    CatalogueView& view_;
    // Starts at construction, so the first 50 ms pass without a pump.
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// A missing cell is replaced by a blank bitmap, since the comparison accepts only cells of full
// size.
QByteArray CellOf(const FolderCatalogue& lists, int index)
{
    static const TBitmap blank;
    const TBitmap* cell = lists.Cell(index);
    return PrepareComparisonCell(cell ? *cell : blank);
}

// Caches written before ticks and comments were kept may lack them.
void CompleteMarkLists(FolderCatalogue& lists)
{
    while (lists.slFavorites.Count() < lists.Count())
        lists.slFavorites.Add(QStringLiteral("0"));
    while (lists.slComment.Count() < lists.Count())
        lists.slComment.Add(QString());
}

// Writes the catalogue into the shown folder's cache folder, made when missing.
void SaveShownCatalogue(Catalogue& catalogue)
{
    const QString cache = catalogue.CacheFolderOf(catalogue.CurrentFolder());
    ForceDirectories(cache);
    catalogue.SaveCatalogue(cache);
}

}  // namespace

// Writes text into the chosen list for each selected row. The rows index the current order, so
// saving and sorting come after the loop; the sort is repeated because the changed text may be its
// key.
bool Catalogue::MarkSelected(TStringList FolderCatalogue::*list, const QString& text)
{
    if (RefusedWhileBuilding())
        return false;
    FolderCatalogue& lists = *lists_;
    CompleteMarkLists(lists);
    for (int row : view_.SelectedRows())
        if (row < lists.Count())
            (lists.*list).SetString(row, text);
    SaveShownCatalogue(*this);
    SortCatalogue(SortType);
    return true;
}

bool Catalogue::TickSelected(bool on)
{
    return MarkSelected(&FolderCatalogue::slFavorites, on ? Ticked : QStringLiteral("0"));
}

bool Catalogue::CommentSelected(const QString& comment)
{
    return MarkSelected(&FolderCatalogue::slComment, CacheFiles::OneLine(comment));
}

void Catalogue::FindDuplicates(int level)
{
    const int n = view_.RowCount();
    // Row i must be entry i, since the loop below uses one index for both.
    if (n == 0 || RefusedWhileBuilding() || n != Count())
        return;
    int reference = view_.ItemIndex();
    if (reference < 0 || reference >= n) {
        const std::vector<int> selected = view_.SelectedRows();
        if (selected.empty())
            return;
        reference = selected.front();
    }
    FolderCatalogue& lists = *lists_;
    CompleteMarkLists(lists);
    // Pumped messages can change the folder, so this number is compared after each pump, before
    // lists is touched again.
    const unsigned generation = generation_;
    const QByteArray referenceCell = CellOf(lists, reference);
    view_.SetProgressMax(n - 1);
    view_.SetProgressPosition(0);
    view_.SetProgressVisible(true);
    view_.BeginUpdate();
    ThrottledPump pump(view_);
    for (int i = 0; i < n; ++i) {
        view_.SetProgressPosition(i);
        // The difference is exact only below level, as counting may stop once that is reached. The
        // reference differs by 0 from itself, so it is ticked too for any level above 0.
        if (CellDifferenceUpTo(CellOf(lists, i), referenceCell, level) < level) {
            view_.SetItemIndex(i);
            view_.SetRowSelected(i, true);
            lists.slFavorites.SetString(i, Ticked);
        }
        pump();
        if (generation != generation_) {
            // A folder change replaced the catalogue: nothing of it is ours.
            view_.EndUpdate();
            view_.SetProgressPosition(0);
            view_.SetProgressVisible(false);
            return;
        }
    }
    SaveShownCatalogue(*this);
    view_.SetCaption(CatalogueCaption::sPanel5, QStringLiteral("Sorted by Mark descending"));
    SortByKey(SortKey::Mark, SortDirection::Descending);
    // The sort has moved the entries, so the selection is rebuilt from the ticks, which also takes
    // in rows ticked before this search.
    for (int row = 0; row < view_.RowCount(); ++row)
        view_.SetRowSelected(row, false);
    for (int row = 0; row < view_.RowCount() && row < lists_->slFavorites.Count(); ++row) {
        if (lists_->slFavorites[row] == Ticked) {
            // Later rows overwrite the item index, so it ends on the last ticked row.
            view_.SetItemIndex(row);
            view_.SetRowSelected(row, true);
        }
    }
    view_.EndUpdate();
    view_.SetProgressPosition(0);
    view_.SetProgressVisible(false);
    view_.ThumbListViewClick();
}

void Catalogue::SortBySimilarity(int level)
{
    const int n = Count();
    if (n == 0 || view_.RowCount() != n)
        return;
    const unsigned generation = generation_;
    ThrottledPump pump(view_);
    // The ordering compares the reference of each pass with the entries after it, so the cells are
    // prepared once up front; at 9112 bytes each, 1000 entries take about 9 MB.
    std::vector<QByteArray> cells;
    cells.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        cells.push_back(CellOf(*lists_, i));
        pump();
        if (generation != generation_)
            return;
    }
    const SimilarityOrder result = SortBySimilarityOrder(cells, level, [&](int pass) {
        view_.SetProgressPosition(pass);
        pump();
        return generation == generation_;
    });
    // The callback ended the passes early, so result holds an unfinished order for a catalogue
    // that has been replaced.
    if (generation != generation_)
        return;
    // Read after the last pump, as messages may have changed the selection, and indexed by entry
    // because ApplyOrder is about to change which row shows it.
    std::vector<bool> selected(static_cast<size_t>(n));
    for (int row : view_.SelectedRows())
        if (row < n)
            selected[size_t(row)] = true;
    ApplyOrder(result.order);
    for (int row = 0; row < n; ++row) {
        // With order 2, 0, 1 and entry 2 moved, row 0 shows entry 2 and is deselected, while row 1
        // shows entry 0 and keeps its selection state.
        const size_t entry = size_t(result.order[size_t(row)]);
        view_.SetRowSelected(row, selected[entry] && !result.moved[entry]);
    }
}
