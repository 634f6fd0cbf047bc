#pragma once
// File search by name pattern and attributes, and the file and path helpers the
// program uses on drive paths ("C:\Photos\a.jpg").
//
// Attributes are mapped from the native file: a directory is faDirectory and
// nothing else; a file is faArchive when it is a regular file, faHidden when its
// name starts with ".", faReadOnly when its mode has no write bit (the mode, not
// an access test: root may write anywhere); faSysFile is never set. A
// backslash or a control character of a name is held by its stand-in in the
// program's name (platform/core/Paths.h); a name no program name holds exactly
// (bytes that are not UTF-8, a stand-in of its own) is skipped. "." and ".."
// are not listed.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

// Results of FindFirst and FindNext: 0 or the platform's error code.
enum TFindResult : int {
    frFound = 0,
    frFileNotFound = 2,
    frAccessDenied = 5,
    frPathNotFound = 3,
    frNoMoreFiles = 18,
};

struct TSearchState;

struct TSearchRec {
    QString Name;      // the entry's name, no folder
    int64_t Size = 0;  // bytes; 0 for a directory
    QDateTime Time;    // local modification time in 2-second steps
    int Attr = 0;
    std::shared_ptr<TSearchState> FindHandle;
};

// path is a folder and a name pattern ("C:\Photos\*.jpg", "C:\Photos\*.*").
// The pattern compares without regard to case; "*" matches any run of
// characters, "?" one character, and "*.*" or "*" every name. An entry is found
// unless it has faHidden, faSysFile or faDirectory while attr lacks that bit
// (read-only and archive entries are always found). Entries come in the order
// the file system gives them. Returns frFound (0) and fills rec, else
// frPathNotFound (no such folder) or frFileNotFound (no match).
int FindFirst(const QString& path, int attr, TSearchRec& rec);
// Fills rec for the entry at path itself (a file or folder of exactly that
// name, as a search would describe it) without listing its folder; false when
// there is none. rec holds no search afterwards.
bool FindEntry(const QString& path, TSearchRec& rec);
// The entries of the folder ("C:\Photos\") that the search skips because no
// program name holds their names exactly, each as a text to show
// (ShownNativeName, "a\xFF.jpg").
QStringList UnlistedNames(const QString& folder);
// The names of the folders in the folder ("C:\Photos\"), links followed, in
// the order the file system gives them: the directories a search with
// faDirectory finds, hidden ones too, without describing each file of a large
// folder on the way.
QStringList SubFolderNames(const QString& folder);
// The next match: frFound (0), or frNoMoreFiles at the end.
int FindNext(TSearchRec& rec);
// Ends the search and frees its state (also done when rec goes away).
void FindClose(TSearchRec& rec);

// True for an existing file (not a folder); symbolic links are followed.
bool FileExists(const QString& fileName);
bool DirectoryExists(const QString& directory);
// Creates the folder with every missing parent; true when it exists afterwards.
bool ForceDirectories(const QString& directory);

// Path texts. The folder part ends at the last "\" or ":".
QString ExtractFilePath(const QString& fileName);  // "C:\a\b.jpg" -> "C:\a\"
QString ExtractFileName(const QString& fileName);  // "C:\a\b.jpg" -> "b.jpg"
QString ExtractFileExt(const QString& fileName);   // "C:\a\b.jpg" -> ".jpg"; "" when none
QString IncludeTrailingBackslash(const QString& path);
QString ExcludeTrailingBackslash(const QString& path);

// True when name matches the pattern as FindFirst matches it.
bool MatchesMask(const QString& name, const QString& mask);
