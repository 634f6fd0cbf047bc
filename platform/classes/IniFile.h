#pragma once
// Ini files with the semantics of the Windows profile functions.
//
// - Sections are "[name]" lines, keys "name=value" lines below them; names of
//   sections and keys match without regard to case, and blanks around names and
//   values do not count. A value enclosed in a pair of equal quotes (" or ')
//   reads without them. Lines starting with ";" and other lines without "=" are
//   kept but are no keys. Where a name appears twice the first one counts.
// - Writes update in place: an existing key keeps its line, its place and the
//   spelling of its name; a new key goes after the last key of its section; a
//   new section is added at the end after a blank line. Every other line stays.
//   The file is written as UTF-8 without a byte-order mark, lines ended by CR LF,
//   through ReplaceFile, so a failed write never loses the old file. A file in
//   UTF-8 or UTF-16 with a byte-order mark is read as well.
// - A missing, unreadable or damaged file reads as empty: every read returns the
//   caller's default and nothing raises. Only a regular file is read: a folder,
//   a pipe or a device is never opened for a read that could wait. A write that
//   cannot reach the file (no such folder, read-only file or folder, a full disk,
//   a file that exists but cannot be read and would be lost) raises
//   EIniFileException naming the file and the cause.
// - Integers are signed decimal texts; reading also takes the "0x" hex form.
//   A value that is missing or not a number gives the caller's default.
//
// TMemIniFile reads the file once when it is created, answers every read from
// that, keeps its writes in memory and writes the file once in UpdateFile; a
// routine that reads or writes several keys opens one TMemIniFile, so that it
// reads the file once and writes it once. Lookups by name take the same time
// however many keys the file holds.

#include "platform/core/SysUtils.h"

#include <QString>
#include <QStringList>
#include <memory>

class EIniFileException : public Exception {
    using Exception::Exception;
};

class IniDocument;

class TCustomIniFile {
public:
    TCustomIniFile() = default;
    virtual ~TCustomIniFile();
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    // Line breaks in a value are written as blanks (they would break the file).
    void WriteString(const QString& section, const QString& ident, const QString& value);
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    void WriteInteger(const QString& section, const QString& ident, int value);

    // Why an existing file could not be read (its reads give the defaults and
    // it is never written); empty when it was read or does not exist.
    QString ReadError() const;

    // Key names of the section in file order.
    QStringList ReadSection(const QString& section) const;

    // Removes the key; nothing happens when it is missing.
    void DeleteKey(const QString& section, const QString& ident);

    // Writes what has not reached the file yet.
    virtual void UpdateFile() = 0;

protected:
    // The content a call works on.
    virtual IniDocument& Document() const = 0;
    // Called after a call changed the content.
    virtual void Changed() = 0;
};

class TMemIniFile : public TCustomIniFile {
public:
    // Reads the file (once); fileName is a drive path
    // ("C:\Users\me\Pixvale\VazivEvurude.ini").
    explicit TMemIniFile(const QString& fileName);
    ~TMemIniFile() override;

    // Writes the file once when a call has written to it since it was read or
    // last updated; raises EIniFileException when it cannot. Changes that are
    // never updated are dropped with the object.
    void UpdateFile() override;

protected:
    IniDocument& Document() const override { return *document_; }
    void Changed() override { changed_ = true; }

private:
    std::unique_ptr<IniDocument> document_;
    bool changed_ = false;
};
