// Ordering the catalogue: the stable key sorts, the entry move, the random-sample
// colour sorts and the menu commands around them.

#include "main/catalogue/Catalogue.h"
#include "platform/classes/Texts.h"
#include "platform/graphics/Bitmap.h"

#include <QDateTime>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <random>
#include <string>

namespace {

// One row of the sort table: sortType is the string SortCatalogue looks up, status the caption it
// shows, and key and direction are what it passes to SortByKey.
struct SortTypeEntry {
    const char* sortType;
    const char* status;
    SortKey key;
    SortDirection direction;
};

constexpr SortDirection Asc = SortDirection::Ascending;
constexpr SortDirection Desc = SortDirection::Descending;

// SortCatalogue compares sortType exactly, case included, and takes the first match. The array
// size must equal the number of rows: with fewer rows the last entries would be zeroed, without
// strings. Mark and Comment have no row because MarkSortCommand passes those keys to SortByKey
// directly.
const std::array<SortTypeEntry, 14> SortTypes = {{
    {"byName", "Sorted by Name ascending", SortKey::Name, Asc},
    {"bySize", "Sorted by Size ascending", SortKey::Size, Asc},
    {"byDateTime", "Sorted by Date/Time ascending", SortKey::DateTime, Asc},
    {"byImageHeight", "Sorted by Image Height ascending", SortKey::Height, Asc},
    {"byImageWidth", "Sorted by Image Width ascending", SortKey::Width, Asc},
    {"byMegapixels", "Sorted by Megapixels ascending", SortKey::PixelCount, Asc},
    {"byExtensions", "Sorted by Extensions ascending", SortKey::Extension, Asc},
    {"byNameDesc", "Sorted by Name descending", SortKey::Name, Desc},
    {"bySizeDesc", "Sorted by Size descending", SortKey::Size, Desc},
    {"byDateTimeDesc", "Sorted by Date/Time descending", SortKey::DateTime, Desc},
    {"byExtensionsDesc", "Sorted by Extensions descending", SortKey::Extension, Desc},
    {"byImageWidthDesc", "Sorted by Image Width descending", SortKey::Width, Desc},
    {"byImageHeightDesc", "Sorted by Image Height descending", SortKey::Height, Desc},
    {"byMegapixelsDesc", "Sorted by Megapixels descending", SortKey::PixelCount, Desc},
}};

QString DirectionWord(SortDirection direction)
{
    return direction == Asc ? QStringLiteral("ascending") : QStringLiteral("descending");
}

// A name or comment as bytes, with A..Z turned to a..z when asked.
std::string TextKey(const QString& text, bool lowerAsciiOnly)
{
    // The bytes are UTF-8. Only ASCII letters are folded, so "B.jpg" and "b.JPG" give the same
    // key, while an accented capital and its small letter stay different.
    std::string bytes = text.toStdString();
    if (lowerAsciiOnly)
        for (char& c : bytes)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
    return bytes;
}

// The part from the last dot on, dot included: "a.tar.gz" gives ".gz". A name without a dot gives
// an empty string, which sorts first when ascending.
QString ExtensionOf(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// The result is 64 bits wide so that KeyOf can multiply two of them: 50000 x 50000 is
// 2,500,000,000, more than a 32-bit int holds. Text that is no integer gives 0.
int64_t IntegerKey(const QString& text)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : 0;
}

// One entry's key: a number for the numeric keys, bytes for the text keys.
// Texts that do not parse (a cache written under other regional settings) count
// as the smallest value, so the sort always ends.
struct EntryKey {
    // Just one of the two fields is filled for a given SortKey. IsTextKey tells StableOrder which
    // one to compare, so it must agree with the cases of KeyOf.
    long double number = 0;
    std::string text;
};

EntryKey KeyOf(const FolderCatalogue& lists, int i, SortKey key)
{
    EntryKey k;
    switch (key) {
    case SortKey::Name: k.text = TextKey(lists.slBitMap[i], true); break;
    case SortKey::Extension: k.text = TextKey(ExtensionOf(lists.slBitMap[i]), true); break;
    case SortKey::Comment: k.text = TextKey(lists.slComment[i], false); break;
    case SortKey::Size: {
        double size = 0;
        // Minus infinity puts an unreadable size below every real one, and below 0 too: first when
        // ascending, last when descending.
        k.number = TryStrToFloat(lists.slFileSize[i], size) ? size : -std::numeric_limits<double>::infinity();
        break;
    }
    case SortKey::DateTime: {
        QDateTime time;
        k.number = TryStrToDateTime(lists.slFileDateTime[i], time) ? time.toMSecsSinceEpoch()
                                                                   : std::numeric_limits<int64_t>::min();
        break;
    }
    case SortKey::Width: k.number = IntegerKey(lists.slImageWidth[i]); break;
    case SortKey::Height: k.number = IntegerKey(lists.slImageHeight[i]); break;
    // Both factors are 64-bit, so the product is formed without overflow. An unreadable width or
    // height makes the whole product 0.
    case SortKey::PixelCount: k.number = IntegerKey(lists.slImageWidth[i]) * IntegerKey(lists.slImageHeight[i]); break;
    case SortKey::Mark: k.number = IntegerKey(lists.slFavorites[i]); break;
    }
    return k;
}

bool IsTextKey(SortKey key) { return key == SortKey::Name || key == SortKey::Extension || key == SortKey::Comment; }

// The keys of two cells from the same 150 random points. A pixel counts unless
// it is the frame or ground colour (or, for the colour shares, nearly black).
void ColourKeys(const TBitmap* a, const TBitmap* b, ColourChannel channel, const ThumbColours& colours,
                std::mt19937& random, int& keyA, int& keyB)
{
    const TColor frame = ColorToRGB(colours.Rect);
    const TColor ground = ColorToRGB(colours.Back);
    std::uniform_int_distribution<int> coordinate(0, 127);
    int64_t sum[2] = {0, 0};
    int64_t counted[2] = {0, 0};
    const TBitmap* cells[2] = {a, b};
    for (int sample = 0; sample < 150; ++sample) {
        // Coordinates run from 3 to 130, which leaves out the outermost three pixels of a
        // 134-pixel cell. Both cells are read at the same point, so their keys rest on the same
        // sample.
        const int x = coordinate(random) + 3;
        const int y = coordinate(random) + 3;
        for (int c = 0; c < 2; ++c) {
            // A null cell or one smaller than the point adds nothing. A cell with no counted pixel
            // at all gets key 0 below.
            if (!cells[c] || x >= cells[c]->Width() || y >= cells[c]->Height())
                continue;
            const TColor colour = ColorToRGB(cells[c]->PixelColor(x, y));
            if (colour == frame || colour == ground)
                continue;
            // Past this test at least one colour byte is non-zero, so total cannot be 0 in the
            // division for the shares. Luminosity keeps such dark pixels, since they rightly lower
            // the mean.
            if (channel != ColourChannel::Luminosity && colour <= 3)
                continue;
            const int r = GetRValue(colour), g = GetGValue(colour), bl = GetBValue(colour);
            const int total = r + g + bl;
            int contribution = total / 3;
            if (channel != ColourChannel::Luminosity) {
                const int share = channel == ColourChannel::Red ? r : channel == ColourChannel::Green ? g : bl;
                // The share is the channel as a percentage of the pixel's mean. For r = 200, g =
                // 50, bl = 50 the mean is 100 and red gives 200; a grey gives 100 and a pure
                // colour 300. Brightness thus largely cancels out.
                contribution = int(share * 100 / (total / 3.0));
            }
            sum[c] += contribution;
            ++counted[c];
        }
    }
    keyA = counted[0] ? int(sum[0] / counted[0]) : 0;
    keyB = counted[1] ? int(sum[1] / counted[1]) : 0;
}

}  // namespace

// Returns old indexes by new position: order[k] is the entry that belongs at k. Nothing is moved
// here; ApplyOrder does that.
std::vector<int> Catalogue::StableOrder(SortKey key, SortDirection direction) const
{
    const int n = Count();
    std::vector<EntryKey> keys;
    keys.reserve(n);
    // Each key is worked out once up front, so the comparisons parse no text.
    for (int i = 0; i < n; ++i)
        keys.push_back(KeyOf(*lists_, i, key));
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    const bool text = IsTextKey(key);
    // Descending swaps the two operands instead of reversing the result, so equal entries keep
    // their present order both ways. Keys 5, 7, 5 give the order 0, 2, 1 ascending and 1, 0, 2
    // descending.
    const auto before = [&](int a, int b) {
        const EntryKey& ka = keys[direction == Asc ? a : b];
        const EntryKey& kb = keys[direction == Asc ? b : a];
        return text ? ka.text < kb.text : ka.number < kb.number;
    };
    std::stable_sort(order.begin(), order.end(), before);
    return order;
}

// Expects a permutation of all entries and a view with one row per entry, which SortByKey checks
// beforehand. The lists are rebuilt first and the rows after them, both from the same order.
void Catalogue::ApplyOrder(const std::vector<int>& order)
{
    const int n = int(order.size());
    bool moved = false;
    for (int i = 0; i < n && !moved; ++i)
        moved = order[i] != i;
    // An order that changes nothing leaves lists, rows and selection untouched.
    if (!moved)
        return;

    auto sorted = std::make_unique<FolderCatalogue>();
    const FolderCatalogue& old = *lists_;
    // The object attached to each string travels with it, so a name keeps its cell.
    const auto reorder = [&](const TStringList& from, TStringList& to) {
        for (int i : order)
            to.AddObject(from[i], from.Objects(i));
    };
    sorted->strip = old.strip;  // where the cells still lie
    reorder(old.slBitMap, sorted->slBitMap);
    reorder(old.slFileSize, sorted->slFileSize);
    reorder(old.slImageWidth, sorted->slImageWidth);
    reorder(old.slImageHeight, sorted->slImageHeight);
    reorder(old.slFileDateTime, sorted->slFileDateTime);
    // The favourites and comment lists may be empty, and indexing an empty list by order would run
    // past its end. An empty list stays empty.
    if (old.slFavorites.Count() > 0)
        reorder(old.slFavorites, sorted->slFavorites);
    if (old.slComment.Count() > 0)
        reorder(old.slComment, sorted->slComment);
    // The reference old must not be used after this line, because the catalogue it refers to is
    // replaced.
    lists_ = std::move(sorted);

    // The rows follow; a row that changes place is entered anew and loses its
    // selection mark, one that keeps its place keeps it. The focus index stays.
    const int focus = view_.ItemIndex();
    // Texts and selection are copied out before ClearRows, which removes the rows they are read
    // from.
    std::vector<QString> texts;
    for (int row = 0; row < view_.RowCount(); ++row)
        texts.push_back(view_.RowText(row));
    std::vector<bool> selected(texts.size());
    for (int row : view_.SelectedRows())
        selected[size_t(row)] = true;
    view_.BeginUpdate();
    view_.ClearRows();
    for (int i = 0; i < n; ++i) {
        view_.AddRow(texts[order[i]]);
        // With order 0, 2, 1 and every row selected, just row 0 is selected again.
        if (order[i] == i && selected[i])
            view_.SetRowSelected(i, true);
    }
    // The index is restored, not the entry, so another entry may now have the focus. Commands that
    // want the same entry focused use FocusedName and FocusRowNamed around the sort.
    view_.SetItemIndex(focus);
    view_.EndUpdate();
}

void Catalogue::SortByKey(SortKey key, SortDirection direction)
{
    if (CatalogueBusy() || view_.RowCount() != Count())
        return;  // the rows are still being filled; the build's end sorts
    ApplyOrder(StableOrder(key, direction));
}

// Takes entry j out and puts it in at i; entries i to j - 1 shift down by one and keep their
// order. Needs i <= j, as the row deletion below relies on it.
void Catalogue::MoveCatalogueEntry(int j, int i)
{
    FolderCatalogue& lists = *lists_;
    for (TStringList* list :
         {&lists.slBitMap, &lists.slFileSize, &lists.slFileDateTime, &lists.slImageWidth, &lists.slImageHeight})
        list->Move(j, i);
    if (lists.slFavorites.Count() > 0)
        lists.slFavorites.Move(j, i);
    if (lists.slComment.Count() > 0)
        lists.slComment.Move(j, i);
    // Inserting at i pushes the old row from j to j + 1, which is the one to delete. For j = 5 and
    // i = 2 the new row goes in at 2 and row 6 is removed.
    view_.InsertRow(i, view_.RowText(j));
    view_.DeleteRow(j + 1);
}

void Catalogue::SortCatalogue(const QString& sortType)
{
    view_.BeginUpdate();
    view_.SetCaption(CatalogueCaption::InfoLabel, QStringLiteral("Sorting..."));
    view_.SetInfoPanelVisible(true);
    view_.SetSortLockedControlsEnabled(false, false);
    // Runs on every way out, exceptions included, so the view does not stay frozen or its controls
    // locked. On a normal return it comes after the panel is hidden and the selection cleared.
    const auto release = qScopeGuard([this] {
        view_.EndUpdate();
        view_.SetSortLockedControlsEnabled(true, false);
    });
    // ProcessMessages can let a folder change in. The number is taken before it, so a replaced
    // catalogue is recognised and not sorted by this call.
    const unsigned generation = generation_;
    view_.ProcessMessages();

    if (generation == generation_) {
        for (const SortTypeEntry& entry : SortTypes) {
            if (sortType == QLatin1String(entry.sortType)) {
                view_.SetCaption(CatalogueCaption::sPanel5, QLatin1String(entry.status));
                SortByKey(entry.key, entry.direction);
                break;
            }
        }
    }
    view_.SetInfoPanelVisible(false);
    view_.SetCaption(CatalogueCaption::InfoLabel, QStringLiteral("Processing..."));
    // Selected rows that kept their place through ApplyOrder are cleared here. The focus ends on
    // the last of them, until KeySortCommand moves it by name.
    for (int row : view_.SelectedRows()) {
        view_.SetItemIndex(row);
        view_.SetRowSelected(row, false);
    }
}

// For each position i, every later entry that beats the one now at i is moved there and becomes
// the new reference. Keys are sampled afresh for each pair, so near-equal cells may end in a
// different order from one run to the next. This takes n(n - 1) / 2 comparisons, 4,950 for 100
// entries.
void Catalogue::SortByColour(ColourChannel channel, SortDirection direction)
{
    const int n = Count();
    if (CatalogueBusy() || view_.RowCount() != n)
        return;
    // Every pair of cells is compared: the cells stay at hand for the whole sort.
    const StripCells::Hold hold = lists_->HoldCells();
    std::mt19937 random(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
    view_.SetProgressMax(n - 1);
    view_.SetProgressVisible(true);
    const unsigned generation = generation_;
    for (int i = 0; i < n; ++i) {
        view_.SetProgressPosition(i);
        for (int j = i + 1; j < n; ++j) {
            int keyI = 0, keyJ = 0;
            ColourKeys(lists_->Cell(i), lists_->Cell(j), channel, Colours, random, keyI, keyJ);
            if (direction == Asc ? keyJ < keyI : keyJ > keyI) {
                // The move shifts just the entries from i to j - 1, all of them already compared,
                // so j + 1 is still the next one to look at.
                MoveCatalogueEntry(j, i);
                view_.ProcessMessages();
                // This must be checked before lists_ is read again: n, i and j belong to the
                // catalogue the sort began with.
                if (generation != generation_)
                    return;  // a folder change replaced the catalogue
            }
        }
        view_.ProcessMessages();
        if (generation != generation_)
            return;
    }
    view_.SetProgressVisible(false);
}

// Returns the focused row's text and also deselects that row. It must run before a sort, while the
// focus index still points at the entry; without a valid focus it returns an empty string.
QString Catalogue::FocusedName()
{
    const int row = view_.ItemIndex();
    if (row < 0 || row >= view_.RowCount())
        return QString();
    view_.SetRowSelected(row, false);
    return view_.RowText(row);
}

// Focuses and selects the first row whose text equals name, ignoring case. When none does, focus
// and selection stay as they are.
void Catalogue::FocusRowNamed(const QString& name)
{
    for (int row = 0; row < view_.RowCount(); ++row) {
        if (view_.RowText(row).compare(name, Qt::CaseInsensitive) == 0) {
            view_.SetItemIndex(row);
            view_.SetRowSelected(row, true);
            return;
        }
    }
}

void Catalogue::KeySortCommand(const QString& sortType)
{
    if (view_.RowCount() == 0)
        return;
    if (CatalogueBusy()) {
        // Nothing is sorted or refocused now, and a later choice during the same build replaces
        // this one.
        SortType = sortType;  // the build's end sorts by it
        return;
    }
    const QString name = FocusedName();
    SortType = sortType;
    SortCatalogue(SortType);
    FocusRowNamed(name);
    view_.ThumbListViewClick();
}

// Unlike KeySortCommand, this is refused during a build instead of being put off, and it leaves
// SortType alone, so the sort is not remembered there.
void Catalogue::MarkSortCommand(SortKey key, SortDirection direction)
{
    if (view_.RowCount() == 0 || RefusedWhileBuilding())
        return;
    const QString name = FocusedName();
    const QString what = key == SortKey::Mark ? QStringLiteral("Mark") : QStringLiteral("Comments");
    view_.SetCaption(CatalogueCaption::sPanel5,
                     QStringLiteral("Sorted by ") + what + QLatin1Char(' ') + DirectionWord(direction));
    SortByKey(key, direction);
    FocusRowNamed(name);
    view_.ThumbListViewClick();
}

void Catalogue::ColourSortCommand(ColourChannel channel, SortDirection direction)
{
    if (view_.RowCount() == 0 || RefusedWhileBuilding())
        return;
    const unsigned generation = generation_;
    view_.SetSortLockedControlsEnabled(false, true);
    {
        // The guards run in reverse order at the end of the inner block: first updates are
        // released, then the controls are unlocked and messages processed. That is why generation
        // is tested once more after the block.
        const auto unlock = qScopeGuard([this] {
            view_.SetSortLockedControlsEnabled(true, true);
            view_.ProcessMessages();
        });
        view_.ProcessMessages();
        if (generation != generation_)
            return;
        // Two of the eight menu items do not show the panel.
        const bool quiet = (channel == ColourChannel::Luminosity && direction == Asc)
            || (channel == ColourChannel::Green && direction == Desc);
        if (!quiet) {
            view_.SetCaption(CatalogueCaption::InfoLabel, QStringLiteral("Sorting..."));
            view_.SetInfoPanelVisible(true);
        }
        view_.BeginUpdate();
        const auto unfreeze = qScopeGuard([this] { view_.EndUpdate(); });
        const QString name = FocusedName();
        // Indexed by the numeric value of ColourChannel, so the words must follow the order of
        // that enum.
        static const char* const words[] = {"Luminosity", "Red color", "Green color", "Blue color"};
        view_.SetCaption(CatalogueCaption::sPanel5,
                         QStringLiteral("Sorted by ") + QLatin1String(words[int(channel)]) + QLatin1Char(' ')
                             + DirectionWord(direction));
        SortByColour(channel, direction);
        if (generation != generation_)
            return;
        FocusRowNamed(name);
    }
    if (generation != generation_)
        return;
    view_.SetInfoPanelVisible(false);
    view_.SetCaption(CatalogueCaption::InfoLabel, QStringLiteral("Processing..."));
    view_.ThumbListViewClick();
}
