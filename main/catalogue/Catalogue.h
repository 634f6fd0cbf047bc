#pragma once
// The catalogue of the shown folder and its thumbnail cache: seven index-aligned
// lists kept in the order of the thumbnail list's rows, the cache files that
// let a known folder be shown again without decoding a picture, the thumbnail
// building that fills a folder one file per timer tick, and the sorts.
//
// The class holds the main window's module state that these operations use
// (CurrentFolder, ThumbCacheFolder, SortType, ThumbLoadIndex, ...); the main
// window owns one instance and reaches its controls through CatalogueView.

#include "main/catalogue/CacheFiles.h"
#include "main/catalogue/CatalogueView.h"
#include "main/catalogue/DecodeAhead.h"
#include "main/catalogue/StripCells.h"
#include "main/catalogue/ThumbCell.h"
#include "main/catalogue/ThumbStrip.h"
#include "platform/classes/StringList.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CachedCells;
class QObject;
class TBitmap;
class TGraphic;

// The seven lists; entry i of every list describes the same file. slBitMap's
// object is the entry's 134 x 134 thumbnail cell (a TBitmap). The cells of a
// folder shown from its cache stay in its strip (strip) until Cell asks for
// one; a cell Cell gives stays as it is until StripCells::Kept other cells are
// asked for (hold HoldCells() for work that needs more at once).
struct FolderCatalogue {
    TStringList slBitMap;        // file name
    TStringList slFileSize;      // size text in KB
    TStringList slImageWidth;    // picture width, decimal
    TStringList slImageHeight;   // picture height, decimal
    TStringList slFileDateTime;  // date and time text
    TStringList slFavorites;     // "1" ticked, "0" not
    TStringList slComment;       // comment, empty when none

    std::shared_ptr<StripCells> strip;

    int Count() const { return slBitMap.Count(); }
    TBitmap* Cell(int index) const;
    StripCells::Hold HoldCells() const { return StripCells::Hold(strip); }
};

// The extensions whose files the catalogue lists (lower case, with the dot).
extern const std::array<QString, 12> SupportedExtensions;

// Keys of SortByKey.
enum class SortKey { Name, Extension, Size, DateTime, Width, Height, PixelCount, Mark, Comment };
enum class SortDirection { Ascending, Descending };
enum class ColourChannel { Luminosity, Red, Green, Blue };

// What LoadOrBuildFolder did.
// Unreadable: the folder cannot be listed; Panel2 says so and why.
enum class FolderShow { NoFiles, FromCache, Building, Superseded, Unreadable };

// The embedded EXIF thumbnail of a JPEG file: returns whether the file has a
// usable one and, when a JPEG picture could be made of it, sets thumbnail.
using EmbeddedThumbnailReader = std::function<bool(const QString& path, std::unique_ptr<TGraphic>& thumbnail)>;

// True for a file just written from a 24-bit picture that holds it as it was
// given (a Windows bitmap, a TIFF, a PNG without transparency): reading it
// back gives that picture again.
bool HoldsPictureAsGiven(const QString& path);

class Catalogue {
public:
    explicit Catalogue(CatalogueView& view);
    ~Catalogue();

    // --- Module state of the main window used here ---------------------------
    // The shown folder: empty while none is shown, else ending in a backslash.
    // Only the catalogue and the ShownFolder that holds it set it.
    const QString& CurrentFolder() const { return currentFolder_; }
    QString ThumbCacheFolder;  // root of the cache folders, ends in a backslash
    QString SortType = QStringLiteral("byName");
    int ThumbLoadIndex = 0;
    bool OpenFileRequest = false;
    QString CommandLineFile;
    int AviFrameWidth = 0;
    int AviFrameHeight = 0;
    ThumbColours Colours;  // ThumbRect and ThumbBack
    // Where the EXIF reader plugs in; until it is set no embedded thumbnail is used.
    EmbeddedThumbnailReader ExifThumbnail;

    // Raised whenever the catalogue is cleared for a folder (shown again or another).
    unsigned Generation() const { return generation_; }
    FolderCatalogue& Lists() { return *lists_; }
    const FolderCatalogue& Lists() const { return *lists_; }
    int Count() const { return lists_->Count(); }

    // --- Catalogue and cache ---------------------------------------------------
    // The cache folder of a folder: ThumbCacheFolder + the folder with a
    // trailing backslash and without its drive colon.
    QString CacheFolderOf(const QString& folder) const;

    // Empties the catalogue and hands back the lists it held.
    std::unique_ptr<FolderCatalogue> ClearCatalogue();
    // Fills the catalogue from the cache and re-frames the cells in the current
    // colours. False when nothing usable was loaded (no "slBitMap.phr", a
    // damaged cache: the catalogue is then empty) or when a folder change
    // during the load replaced the catalogue.
    bool LoadCatalogue(const QString& cacheFolder);
    void SaveCatalogue(const QString& cacheFolder);
    void ListFolderFiles(const QString& folder, TStringList& names, TStringList& sizes) const;
    void FillCatalogueFromFolder(const QString& folder);
    // True when the folder's names and size texts match its cache and the cache
    // is whole (every list file of the same count, a readable strip wide enough).
    bool CacheIsCurrent(const QString& folder) const;
    // After a rebuild has refilled the catalogue: ticks and comments of names
    // that the old cache in cacheFolder also holds are taken over from it.
    // Then those of files that arrived after the old cache was saved, noted as they landed.
    void CarryOverMarks(const QString& cacheFolder);
    // The same from the lists the catalogue held before.
    void CarryOverMarks(const FolderCatalogue& old);

    // These four refuse with a message while thumbnails are being built and
    // return false; otherwise they return true.
    // written: the picture just written to path, whose cell is made from it
    // (see WrittenPictureCell) instead of from the file read back.
    bool AddCatalogueEntry(const QString& path, const TBitmap* written = nullptr);
    // The focused entry's file was written anew: its entry is entered again
    // (at the end, with a new cell) and keeps its tick and comment. False, and
    // nothing changed, also when path is not the focused entry's file in
    // CurrentFolder. written as for AddCatalogueEntry.
    bool RenewCurrentEntry(const QString& path, const TBitmap* written = nullptr);
    // Whether path names a file directly in CurrentFolder: only such a file
    // enters this catalogue and its cache.
    bool HoldsFileOf(const QString& path) const;
    // A folder was renamed (both with their trailing backslash): a shown folder
    // that is that folder or lies below it takes the new name.
    void FollowRenamedFolder(const QString& oldFolder, const QString& newFolder);
    bool DeleteCurrentEntry();
    bool RemoveSelectedEntries(const QString& cacheFolder);
    bool MergeIntoFolderCache(const QString& targetFolder, const QString& fileName, int index);

    // Runs work with the cache saves held back: every save of the shown
    // catalogue and every entry added to another folder's cache waits, and each
    // cache is written once when the outermost call ends, also when work raises.
    // The files are the same as those of the saves made one by one.
    void WithDeferredSaves(const std::function<void()>& work);

    // Before a file of entry index takes fileName in targetFolder: its tick and
    // comment are noted in that folder's cache at once (nothing for an
    // unmarked entry), so that a command killed right after the file moved
    // keeps them; MergeIntoFolderCache then notes them no second time. When
    // the file did not take the name, ForgetArrivingMarks takes the note back.
    void NoteArrivingMarks(const QString& targetFolder, const QString& fileName, int index);
    void ForgetArrivingMarks(const QString& targetFolder, const QString& fileName);

    // bitmap is resized and framed in place.
    void AddEntryToFolderCache(const QString& targetFolder, const QString& fileName, TBitmap& bitmap);
    // Shows "Could NOT delete <file>" for each file that stays; returns true.
    bool DeleteCacheFolder(const QString& path);

    // Makes folder the CurrentFolder and shows it: from its cache when current,
    // with the rows added, sorted, selected (the command-line file when asked
    // for and lookForCommandLineFile) and previewed; else a rebuild is started
    // that keeps the ticks and comments of names the old cache holds. The
    // caller has cleared the rows and the catalogue.
    FolderShow LoadOrBuildFolder(const QString& folder, bool lookForCommandLineFile);

    // --- Thumbnails ----------------------------------------------------------
    // Renders the file into the blank cell and appends one width and one height.
    void MakeThumbnail(const QString& path, TBitmap& cell);
    // The cell of a 24-bit picture just written to path, made from the picture
    // in memory as a visit draws the file: a JPEG from the picture shrunk to
    // the reduced scale its decode would take; a Windows bitmap and a TIFF
    // whole. Nothing for other files, which may not show the picture as it
    // was given (a palette, an icon's size) or draw it their own way (a
    // PNG): their cells come from the file.
    std::optional<ReadyCell> WrittenPictureCell(const QString& path, const TBitmap& picture) const;
    void ReadAviFrameSize(const QString& path);
    // ThumbLoadIndex := 0, Timer1 on, and the first step at once.
    void StartThumbnailBuild();
    // One building step: one entry rendered (or one landed file entered), or
    // the build's end.
    void Timer1Timer();
    // A tick of Timer1: building steps until ThumbTickWork milliseconds of work
    // have passed (at least one step), so that building runs at decoding speed
    // while the window stays responsive. It stops between two entries when the
    // last entry is done (the build ends on the next tick), when Timer1 is
    // stopped (a close) or when a folder change replaced the catalogue. A tick
    // that leaves its build running asks for the next tick as soon as the
    // queued messages have run, so the build does not wait out the interval.
    void Timer1Tick();
    int ThumbTickWork = 40;
    // Worker threads that decode ahead of a build and of landing files; 0:
    // none, every entry is rendered on the window's thread.
    static constexpr int OnePerCoreButOne = -1;
    int ThumbWorkers = OnePerCoreButOne;
    // The workers decode at most this many entries each beyond the one the build has reached.
    static constexpr int DecodeAheadLead = 4;
    // Cancels the workers of a build and of a landing and waits for them, and
    // forgets the landed files not entered yet (a close, a build stopped).
    void StopDecodingAhead();

    // --- Files landing in the shown folder (paste, drop) --------------------------------
    // The files about to land, by their sources' paths: the cells their
    // folders' caches hold of them are read at once (the folder the files
    // were copied from in the window holds them all).
    void ExpectLanding(const QStringList& sources);
    // Each file that landed is entered as AddCatalogueEntry enters it, in the
    // order they landed; workers decode its cell meanwhile. A file copied
    // from an expected source whose folder's cache holds a current cell of it
    // takes that cell and picture size instead, re-framed in the current
    // colours, as a folder shown from its cache takes its cells.
    void FileLanded(const QString& path, const QString& source = QString());
    // Which landed files EnterLandedFiles enters, in the order they landed, up
    // to the first it leaves.
    enum class Landed {
        Made,   // those whose cells are made: by the workers, or taken from their sources' caches
        Ready,  // those as well that no worker makes, rendered on the window's thread at once
        All,    // every one, waiting for the workers' cells
    };
    void EnterLandedFiles(Landed which);
    // Hands the landed files not entered yet to a thumbnail build, which
    // enters them one per step as their cells come (the workers' decodes
    // under way go on) with the "Loading:" gauge, refuses the commands that
    // change entries until it ends, and at its end saves the cache, sorts
    // and selects the rows named select. The shown catalogue's save held
    // back by WithDeferredSaves is left to that end. False, the landing
    // ended, when every landed file is entered.
    bool BuildLandedFiles(const QStringList& select);
    // Ends the landing: forgets the landed files not entered yet (a folder
    // change, an error) and stops its workers.
    void DropLandedFiles();
    // The first row of each name selected, and the last of them focused.
    void SelectRowsNamed(const QStringList& names);
    void RefreshButtonClick();
    bool ThumbnailBuildRunning() const;
    // Focus and select the command-line file (when asked and lookForFile) or row 0.
    void SelectAfterLoad(bool lookForFile);

    // --- Sorting -------------------------------------------------------------
    void SortCatalogue(const QString& sortType);
    void SortByKey(SortKey key, SortDirection direction);
    void MoveCatalogueEntry(int j, int i);
    void SortByColour(ColourChannel channel, SortDirection direction);
    // The menu handlers: a key sort sets SortType and sorts; the mark and
    // comment sorts and the colour sorts leave SortType alone.
    void KeySortCommand(const QString& sortType);
    void MarkSortCommand(SortKey key, SortDirection direction);
    void ColourSortCommand(ColourChannel channel, SortDirection direction);

    // --- Ticks, comments, duplicates and similarity -------------------------------
    // Every selected entry ticked ("1") or unticked ("0"), or given the comment
    // (its line breaks made blanks, so it stays one line of the cache lists);
    // then the shown folder's cache is written and the catalogue re-sorted by
    // SortType. False, changing nothing, while thumbnails are being built.
    bool TickSelected(bool on);
    bool CommentSelected(const QString& comment);
    // Find Duplicate: ticks and selects every entry whose comparison cell is
    // closer than level to the focused entry's (the first selected when none
    // has the focus; nothing when none is selected either), writes the cache,
    // puts the ticked entries first and selects them, the last one focused.
    void FindDuplicates(int level);
    // Sort by Similarity's reordering: close entries gathered next to each
    // other, each cell prepared once; the gauge shows the pass. Moved rows
    // lose their selection as a row entered anew does.
    void SortBySimilarity(int level);

    // Shows the refusal and returns true while thumbnails are being built or a
    // cache is loading; the commands that change entries ask first.
    bool RefusedWhileBuilding();

    // The shown folder's strip was found changed by another process while its
    // cells were read from it: the folder is built again from its files, as
    // a visit builds a folder whose cache is damaged, keeping the ticks and
    // comments the catalogue holds. It happens once the window's thread
    // returns to its event loop, and not at all when another folder (or the
    // same one again) has been shown since.
    void StripFoundDamaged(unsigned generation);

private:
    // Refresh's rebuild: the rows and the catalogue made anew from the
    // folder's files (the marks of the files still there kept), or the cache
    // folder removed when no supported file is left.
    void RebuildFromFolder();

    friend class ShownFolder;
    // Applies the shown folder's rule: a folder gains its trailing backslash
    // ("C:" and "C:\\" are both the root "C:\\"); an empty one stays empty.
    void SetCurrentFolder(const QString& folder);

    struct PendingCache;
    // Writes the held-back saves; the first error is raised after all are tried.
    void FlushDeferredSaves();
    // Inside WithDeferredSaves: notes the shown catalogue's save for the end and
    // returns true; otherwise false.
    bool HoldBackSave(const QString& cacheFolder);
    // SaveCatalogue's writing, never held back.
    void WriteCatalogue(const QString& cacheFolder);
    void WritePendingCache(const QString& cacheFolder, const PendingCache& pending);
    // The ticks and comments of the names given, set on the entries of those names.
    void TakeMarksByName(const QHash<QString, CacheFiles::SavedMark>& saved);
    void ShowCount();
    QString FocusedName();
    void FocusRowNamed(const QString& name);
    void ApplyOrder(const std::vector<int>& order);
    // Sets list's text of every selected entry, writes the cache and re-sorts.
    bool MarkSelected(TStringList FolderCatalogue::*list, const QString& text);
    std::vector<int> StableOrder(SortKey key, SortDirection direction) const;
    bool CatalogueBusy() const;
    void AppendFileEntry(FolderCatalogue& lists, const QString& path) const;
    // Appends the file's entry with its cell (the one given, else made now) and
    // marks, shows its row and saves the cache.
    void AddMarkedEntry(const QString& path, const QString& tick, const QString& comment,
                        std::optional<ReadyCell> ready = std::nullopt);
    // AddMarkedEntry without the save; false when there is no such file or it
    // lies in another folder than CurrentFolder.
    bool AppendMarkedEntry(const QString& path, const QString& tick, const QString& comment,
                           std::optional<ReadyCell> ready);
    // What a cell depends on besides its file: the embedded thumbnails'
    // preference and the colours.
    struct CellLook {
        bool exif = false;
        ThumbColours colours;
        bool operator==(const CellLook&) const = default;
    };
    CellLook CurrentLook() const;
    // Workers and the look they render with.
    struct Workers {
        DecodeAhead pool;
        CellLook look;
    };
    void StartWorkers(Workers& workers, QStringList paths, int first);
    // The workers a build or a landing starts (0: none).
    int WorkerCount() const;
    // The path when workers may decode the file, else empty.
    static QString WorkerPath(const QString& path);
    // The workers' cell when they made one, else MakeThumbnail's, into cell
    // with its width and height appended.
    void EnterCell(const QString& path, std::optional<ReadyCell> ready, TBitmap& cell);
    // Renders entry index of a build into cell and appends its width and height.
    void RenderEntry(int index, TBitmap& cell);
    // Appends one entry with its cell to the cache of another folder.
    void AppendToFolderCache(const QString& targetFolder, const QString& fileName, const TBitmap& cell,
                             const QString& width, const QString& height, const QString& tick, const QString& comment);

    CatalogueView& view_;
    QString currentFolder_;
    std::unique_ptr<FolderCatalogue> lists_;
    // What the rebuild of a damaged strip waits on; it goes with the catalogue.
    std::unique_ptr<QObject> laterContext_;
    // Raised by every ClearCatalogue: a loop that lets messages run checks it
    // to learn that a folder change replaced the catalogue under it.
    unsigned generation_ = 0;
    // The generation whose cache LoadCatalogue is loading while it lets
    // messages run between its cells; a stale load no longer counts.
    std::optional<unsigned> loadingGeneration_;
    // The catalogue generation of the thumbnail build under way; a tick that
    // finds another catalogue ends the build.
    std::optional<unsigned> buildGeneration_;
    // The strip of the build under way, written ahead into the cache folder,
    // which the build's start makes when it is missing. A build that ends
    // without its save removes the folders its start made again, when they
    // are still empty, so that it leaves the cache as it found it.
    struct BuildStrip {
        BuildStrip(const QString& cacheFolder, int cellCount);
        ~BuildStrip();
        BuildStrip(const BuildStrip&) = delete;
        BuildStrip& operator=(const BuildStrip&) = delete;
        QStringList madeFolders;  // native paths, the deepest first
        bool keepFolders = false;
        std::optional<ThumbStripAhead> strip;
    };
    std::unique_ptr<BuildStrip> buildStrip_;
    // Cancels the build's workers, waiting for them, and drops its strip written ahead.
    void StopBuildAhead();
    // The workers of the build under way, and those of files landing.
    Workers build_;
    Workers landing_;
    QStringList landed_;     // files landed, in order
    int landedEntered_ = 0;  // of which this many are entered
    // The cells of landed files taken from their sources' caches (none: the
    // workers' or the window's thread's), and those caches' cells of the
    // expected files, by source folder.
    std::vector<std::optional<ReadyCell>> landedCells_;
    std::map<QString, std::unique_ptr<CachedCells>> landedSources_;
    // The rows selected at the end of a build of landed files; none: the
    // build is a folder's own.
    std::optional<QStringList> landedSelection_;
    // Whether a landed file waits to be entered.
    bool LandingLeft() const { return landedEntered_ < landed_.size(); }
    // The next landed file's cell: the workers' (waiting for it), or its
    // source cache's re-framed; none when the window's thread renders it.
    std::optional<ReadyCell> TakeLandedCell();
    // Held-back saves (WithDeferredSaves): the cache folder the shown catalogue
    // goes to (empty: none), and the entries waiting for other folders' caches.
    int deferDepth_ = 0;
    QString pendingShownCache_;
    std::map<QString, std::unique_ptr<PendingCache>> pendingCaches_;
    // Cache folder + file name of each mark noted ahead by NoteArrivingMarks.
    QSet<QString> notedArrivals_;
    // Says once in a run, naming them, which supported files of the folder
    // are not listed because no name of the program holds theirs exactly.
    void ReportUnlistedFiles(const QString& folder);
    QSet<QString> reportedUnlisted_;  // folder + shown name
};

// "Not listed, as their names are not valid UTF-8 text: "a\xFF.jpg", ..."
QString UnlistedFilesText(const QStringList& shownNames);

// Why a folder cannot be listed (the system's text, "Permission denied"), or
// empty when it can.
QString FolderReadError(const QString& folder);
// "Cannot read the folder "<folder>". <cause>"
QString CannotReadFolderText(const QString& folder, const QString& cause);

// Size text of a file: size / 1024 rounded to two decimals (halves to even),
// in the general float format of the locale ("1.5", "0.98", "0").
QString FileSizeText(int64_t bytes);
