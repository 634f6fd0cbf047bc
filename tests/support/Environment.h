#pragma once
// The environment of one test: variables set for a scope and restored after
// it, a table of temporary drives, and a pinned locale.

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// Sets (or with nullopt removes) an environment variable until the end of the
// scope, then gives back the value it had (or its absence).
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> old_;
};

// A drive table of the test's own ("C=/tmp/x:fixed;E=/tmp/y:removable:STICK"),
// and the program's data folder when given, for a scope: the table is read
// when it is set, and read again from the restored environment when it goes.
class DriveTable {
public:
    explicit DriveTable(const QByteArray& table, std::optional<QByteArray> appData = std::nullopt);
    ~DriveTable();
    DriveTable(const DriveTable&) = delete;
    DriveTable& operator=(const DriveTable&) = delete;

private:
    std::optional<ScopedEnv> drives_;
    std::optional<ScopedEnv> appData_;
};

// A temporary folder as drive C: (the rest of the file system stays D:), with
// the program's data folders inside it.
class TempDrive {
public:
    TempDrive();

    QString native(const QString& relative = QString()) const;
    static QString drive(const QString& relative);

private:
    QTemporaryDir dir_;
    ScopedEnv dataHome_;
    DriveTable table_;
};

// Those of names that name a file this process has mapped.
QStringList Mapped(const QStringList& names);

// The locale every suite runs in (TestMain pins it).
QLocale SuiteLocale();

// Pins the locale for one scope and gives back the suite's.
class PinnedLocale {
public:
    explicit PinnedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~PinnedLocale() { QLocale::setDefault(SuiteLocale()); }
    PinnedLocale(const PinnedLocale&) = delete;
    PinnedLocale& operator=(const PinnedLocale&) = delete;
};
