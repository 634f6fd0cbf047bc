/*
 * Walks a folder tree through the POSIX directory calls, counts the files of a chosen format in
 * one folder at a time, and turns the results into texts and sort keys. ListSubfolders collects
 * the paths; CountImageFiles takes one path, returns the count and leaves the byte total in
 * FolderImageBytes, which the next call overwrites. The stop flag ends only the folder walk, which
 * pumps messages between entries; counting a folder neither checks the flag nor pumps. Restart
 * must clear the flag before another walk, which would otherwise list nothing.
 */
#include "main/catalogue/DiskSearch.h"

#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/core/Paths.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle OpenFolder(const QString& drivePath)
{
    const QByteArray native = QFile::encodeName(ToNativePath(drivePath));
    return DirHandle(opendir(native.constData()));
}

bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// A real folder (not a link to one) among the entries of dir.
bool IsFolderEntry(DIR* dir, const dirent* entry)
{
    if (entry->d_type == DT_DIR)
        return true;
    // Links and plain files end here; only a file system that reports no type costs the extra
    // fstatat below.
    if (entry->d_type != DT_UNKNOWN)
        return false;
    struct stat info {};
    return fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// Whether the entry's extension, from its last dot and lower-cased (A..Z
// only, the extensions being ASCII), is one of wanted.
bool HasWantedExtension(const char* name, const std::vector<QByteArray>& wanted)
{
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return false;
    char lower[8];
    const size_t length = std::strlen(dot);
    // The length counts the dot, so up to seven characters and the terminator fit: ".jpeg" is 5,
    // while ".torrent" is 8 and is refused.
    if (length >= sizeof lower)
        return false;  // longer than every extension counted
    for (size_t i = 0; i <= length; ++i)
        lower[i] = dot[i] >= 'A' && dot[i] <= 'Z' ? char(dot[i] - 'A' + 'a') : dot[i];
    for (const QByteArray& w : wanted)
        if (std::strcmp(lower, w.constData()) == 0)
            return true;
    return false;
}

int Sign(int64_t value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

}  // namespace

const std::array<const char*, 11>& FindFormatCaptions()
{
    static const std::array<const char*, 11> captions = {
        "All Supported Image Formats;",
        "JPEG Image Files -         (*.jpg; *.jpeg);",
        "Windows Bitmap -          (*.bmp);",
        "PNG Image Files -          (*.png);",
        "GIF Image Files -            (*.gif);",
        "TARGA Image Files -      (*.tga);",
        "TIFF Image Files -          (*.tif);",
        "Photoshop Image Files - (*.psd);",
        "Windows Metafile -         (*.wmf; *.emf);",
        "Icon Files -                      (*.ico);",
        "Video Files -                    (*.avi);",
    };
    return captions;
}

const std::vector<QString>& FindFormatExtensions(int formatIndex)
{
    // Each row belongs to the caption with the same index, and row 0 is the union of the others,
    // so a new extension goes into two rows.
    static const std::vector<std::vector<QString>> extensions = {
        {".jpg", ".jpeg", ".bmp", ".png", ".gif", ".tga", ".tif", ".psd", ".wmf", ".emf", ".ico", ".avi"},
        {".jpg", ".jpeg"},
        {".bmp"},
        {".png"},
        {".gif"},
        {".tga"},
        {".tif"},
        {".psd"},
        {".wmf", ".emf"},
        {".ico"},
        {".avi"},
    };
    return extensions.at(size_t(formatIndex >= 0 && formatIndex < int(extensions.size()) ? formatIndex : 0));
}

void DiskSearch::PumpMessages()
{
    if (!Pump)
        return;
    const int64_t now
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
    if (now - lastPump_ < PumpInterval)
        return;
    // Set before Pump runs, so a nested call made from within it returns at once until the
    // interval has passed again.
    lastPump_ = now;
    Pump();
}

void DiskSearch::ListSubfolders(const QString& folder, QStringList& list)
{
    // The folder's own subfolders are listed before any is descended into; a
    // stack of those lists walks the tree in that order without recursion.
    struct Level {
        QStringList children;
        int next = 0;
    };
    const auto readChildren = [&](const QString& parent) {
        Level level;
        const QString prefix = IncludeTrailingBackslash(parent);
        // The handle closes when this lambda returns, so a deep tree does not hold one open
        // directory per level.
        const DirHandle dir = OpenFolder(prefix);
        if (!dir)
            return level;
        while (!stopped_) {
            const dirent* entry = readdir(dir.get());
            if (!entry)
                break;
            const char* name = entry->d_name;
            // The dot test also drops "." and "..", which would otherwise send the walk round in
            // circles; IsFolderEntry comes last as it may need a system call.
            const QString programName = name[0] != '.' ? ProgramName(QByteArray(name)) : QString();
            if (!programName.isEmpty() && IsFolderEntry(dir.get(), entry)) {
                const QString path = prefix + programName;
                list.append(path);
                level.children.append(path);
            }
            PumpMessages();
        }
        return level;
    };
    // With A and B in folder and A1 in A, the list grows as A, B, A1, and B is read only once A's
    // tree is done.
    std::vector<Level> stack;
    stack.push_back(readChildren(folder));
    while (!stack.empty() && !stopped_) {
        Level& top = stack.back();
        if (top.next >= top.children.size()) {
            stack.pop_back();
            continue;
        }
        // Copied, and next advanced, before push_back, which may move the levels and leave top
        // dangling.
        const QString child = top.children[top.next++];
        stack.push_back(readChildren(child));
    }
}

int DiskSearch::CountImageFiles(const QString& folder)
{
    // Cleared before the folder is opened, so an unreadable one does not keep the previous total.
    FolderImageBytes = 0;
    int count = 0;
    const DirHandle dir = OpenFolder(IncludeTrailingBackslash(folder));
    if (!dir)
        return 0;
    // The empty test matters for a FormatIndex of -1, which equals the initial wantedIndex_ though
    // nothing has been built yet.
    if (wanted_.empty() || wantedIndex_ != FormatIndex) {
        wanted_.clear();
        for (const QString& extension : FindFormatExtensions(FormatIndex))
            wanted_.push_back(extension.toLatin1());
        wantedIndex_ = FormatIndex;
    }
    while (const dirent* entry = readdir(dir.get())) {
        const char* name = entry->d_name;
        if (IsDotEntry(name) || entry->d_type == DT_DIR)
            continue;
        // A name the folder's listing leaves out is not counted either.
        if (!HasWantedExtension(name, wanted_) || ProgramName(QByteArray(name)).isEmpty())
            continue;
        // Files behind links count with their target's size, as the platform
        // lists them; a dangling link or a link to a folder does not count.
        struct stat info {};
        if (fstatat(dirfd(dir.get()), name, &info, 0) != 0 || S_ISDIR(info.st_mode))
            continue;
        ++count;
        FolderImageBytes += double(info.st_size);
    }
    return count;
}

QString FolderSizeText(double bytes)
{
    // 1234567 bytes are about 1.17737 MB; times 1000 that rounds to 1177, and the text shows
    // 1.177.
    return FloatToStr(Round(static_cast<long double>(bytes) / 1048576 * 1000) / 1000.0L);
}

// Each folder is rounded by itself: 1572864 bytes (1.5) count as 2, but 524288 bytes (0.5) as 0.
int64_t FolderSizeWholeMB(double bytes) { return Round(static_cast<long double>(bytes) / 1048576); }

QString FindSummaryText(int64_t files, int64_t folders, int64_t megabytes)
{
    return QString::number(files) + QStringLiteral(" image files in ") + QString::number(folders)
        + QStringLiteral(" directories. Total size (roughly): ") + QString::number(megabytes) + QStringLiteral(" MB");
}

FindSortKey MakeFindSortKey(int column, const QString& text)
{
    FindSortKey key;
    if (column == 0)
        key.name = QLocale().toUpper(text).toUtf8();
    else if (column == 1)
        key.number = double(StrToIntDef(text, 0));
    else
        TryStrToFloat(text, key.number);
    return key;
}

int CompareFindSortKeys(int column, const FindSortKey& a, const FindSortKey& b, int direction)
{
    // Sign cuts the result of strcmp, whose size is unspecified, to 1, 0 or -1.
    if (column == 0)
        return Sign(std::strcmp(a.name.constData(), b.name.constData())) * direction;
    return (a.number > b.number ? 1 : a.number < b.number ? -1 : 0) * direction;
}
