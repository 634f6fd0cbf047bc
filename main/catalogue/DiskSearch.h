#pragma once
// Finding the folders of a disk that hold picture or video files of a chosen
// format: the folder walk, the per-folder count and size, and the comparisons
// of the result list's three columns.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The format filter's captions, by index, exactly as the dialog shows them.
const std::array<const char*, 11>& FindFormatCaptions();
// The lower-case extensions (with the dot) a filter index counts.
const std::vector<QString>& FindFormatExtensions(int formatIndex);

class DiskSearch {
public:
    // The index of the format filter (FindFormatCaptions).
    int FormatIndex = 0;
    // The byte total of the files counted by the last CountImageFiles.
    double FolderImageBytes = 0;
    // Lets the message queue run; called between directory entries, at most
    // once every PumpInterval milliseconds.
    std::function<void()> Pump;
    int PumpInterval = 50;

    // Asks a walk under way to end at its next entry.
    void Stop() { stopped_ = true; }
    bool Stopped() const { return stopped_; }
    // Clears a stop before a new search.
    void Restart() { stopped_ = false; }

    // Appends the drive paths of every folder below folder (a drive path):
    // its own subfolders in the order the file system gives them, then the
    // tree below the first of them, then below the second, and so on. Folders
    // named with a leading "." are hidden and left out with all below them;
    // links to folders are never followed. A folder that cannot be read adds
    // nothing.
    void ListSubfolders(const QString& folder, QStringList& list);
    // The number of files directly in folder whose lower-cased extension the
    // filter counts, hidden files included, folders never; their byte total
    // is left in FolderImageBytes. 0 for a folder that cannot be read.
    int CountImageFiles(const QString& folder);

    // Runs Pump when PumpInterval milliseconds have passed since it last ran.
    void PumpMessages();

private:
    bool stopped_ = false;
    int64_t lastPump_ = 0;
    // The filter's extensions as bytes, made once for the index they are of.
    std::vector<QByteArray> wanted_;
    int wantedIndex_ = -1;
};

// "Size (MB)" of a folder: bytes / 1048576 rounded to three decimals, in the
// shortest decimal text of the locale ("1.5").
QString FolderSizeText(double bytes);
// What the folder adds to the summary's total: bytes / 1048576 rounded to a
// whole number, a half to the even neighbour.
int64_t FolderSizeWholeMB(double bytes);
// The summary line after a search.
QString FindSummaryText(int64_t files, int64_t folders, int64_t megabytes);

// What the result list's three columns compare, made once per row for a sort
// of many rows: column 0 the path upper-cased in the user's locale as bytes,
// column 1 the count as an integer, column 2 the size as a number of the locale.
struct FindSortKey {
    QByteArray name;
    double number = 0;
};
FindSortKey MakeFindSortKey(int column, const QString& text);
// The comparison of column's two keys: +direction when the first is greater,
// -direction when it is smaller, 0 when equal.
int CompareFindSortKeys(int column, const FindSortKey& a, const FindSortKey& b, int direction);
