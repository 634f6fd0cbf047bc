#pragma once
// TIniFile: an ini file with the semantics of the Windows profile functions.
//
// - Sections are "[name]" lines, keys "name=value" lines below them; names of
//   sections and keys match without regard to case, and blanks around names and
//   values do not count. A value enclosed in a pair of equal quotes (" or ')
//   reads without them. Lines starting with ";" and other lines without "=" are
//   kept but are no keys. Where a name appears twice the first one counts.
// - Every call is one complete operation on the file, as the profile functions
//   are: a read reads the file, a write reads it, changes it and writes it back
//   at once (through ReplaceFile, so a failed write never loses the old file).
//   Nothing is cached between calls, so several objects on one file agree.
// - Writes update in place: an existing key keeps its line, its place and the
//   spelling of its name; a new key goes after the last key of its section; a
//   new section is added at the end after a blank line. Every other line stays.
//   The file is written as UTF-8 without a byte-order mark, lines ended by CR LF.
// - A missing, unreadable or damaged file reads as empty: every read returns the
//   caller's default and nothing raises. A write that cannot reach the file
//   (no such folder, read-only file or folder, a file that exists but cannot be
//   read and would be lost) raises EIniFileException with the file's name.
// - Integers are signed decimal texts; reading also takes the "0x" hex form.
//   A value that is missing or not a number gives the caller's default.

#include "platform/core/SysUtils.h"

#include <QString>
#include <QStringList>

class EIniFileException : public Exception { using Exception::Exception; };

class TIniFile {
public:
    // fileName is a drive path ("C:\Users\me\Pixvale\VazivEvurude.ini").
    explicit TIniFile(const QString& fileName) : fileName_(fileName) {}

    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    // Line breaks in a value are written as blanks (they would break the file).
    void WriteString(const QString& section, const QString& ident, const QString& value);
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    void WriteInteger(const QString& section, const QString& ident, int value);
    // Any integer but 0 is true; a missing or non-numeric value gives the default.
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
    void WriteBool(const QString& section, const QString& ident, bool value);  // "1" or "0"

    // Key names of the section in file order.
    QStringList ReadSection(const QString& section) const;
    // Section names in file order.
    QStringList ReadSections() const;
    // "key=value" for each key of the section, in file order.
    QStringList ReadSectionValues(const QString& section) const;

    // Removes the section with its keys; nothing happens when it is missing.
    void EraseSection(const QString& section);
    // Removes the key; nothing happens when it is missing.
    void DeleteKey(const QString& section, const QString& ident);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;

    // Every write has already reached the file; there is nothing to flush.
    void UpdateFile() {}

private:
    QString fileName_;
};
