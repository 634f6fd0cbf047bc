#pragma once
// The environment of one test: variables set for a scope and restored after
// it, a table of temporary drives, and a pinned locale.

#include <QByteArray>
#include <QLocale>
#include <QString>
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

// A temporary folder as drive C: (the rest of the file system stays D:), with
// the program's data folders inside it. The drive table is read again when it
// is made, and when it goes from the environment as it was before.
class TempDrive {
public:
    TempDrive();

    QString native(const QString& relative = QString()) const;
    static QString drive(const QString& relative);

private:
    // The first member, so the last to go: the variables below are restored by then.
    struct ReloadWhenGone {
        ReloadWhenGone() = default;
        ReloadWhenGone(const ReloadWhenGone&) = delete;
        ReloadWhenGone& operator=(const ReloadWhenGone&) = delete;
        ~ReloadWhenGone();
    } reload_;
    QTemporaryDir dir_;
    ScopedEnv drives_;
    ScopedEnv appData_;
    ScopedEnv dataHome_;
};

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
