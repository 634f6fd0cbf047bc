/*
 * Changes environment variables for a scope and restores them when it ends. TempDrive rests on
 * DriveTable and that on ScopedEnv; the drives are reloaded after each change of table. Scopes on
 * the same variable must nest, as each restores the value it found.
 */
#include "tests/support/Environment.h"

#include "platform/core/Paths.h"

#include <QFile>

// Keeps only the pointer, so name must outlive the object, as a literal does.
ScopedEnv::ScopedEnv(const char* name, std::optional<QByteArray> value) : name_(name)
{
    if (qEnvironmentVariableIsSet(name))
        old_ = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (old_)
        qputenv(name_, *old_);
    else
        qunsetenv(name_);
}

DriveTable::DriveTable(const QByteArray& table, std::optional<QByteArray> appData)
{
    drives_.emplace("PIXVALE_DRIVES", table);
    if (appData)
        appData_.emplace("PIXVALE_APPDATA", *appData);
    Drives::Reload();
}

DriveTable::~DriveTable()
{
    // The variables go back first, so that Reload reads the restored table.
    appData_.reset();
    drives_.reset();
    Drives::Reload();
}

// Members are built in declaration order, so the folder exists before its path is used and
// outlives both settings.
TempDrive::TempDrive()
    : dataHome_("XDG_DATA_HOME", QFile::encodeName(dir_.path() + "/data")),
      table_("C=" + QFile::encodeName(dir_.path()) + ":fixed:TEST;D=/:fixed",
             QFile::encodeName(dir_.path() + "/appdata"))
{}

QString TempDrive::native(const QString& relative) const
{
    return relative.isEmpty() ? dir_.path() : dir_.path() + "/" + relative;
}

QString TempDrive::drive(const QString& relative) { return "C:\\" + QString(relative).replace('/', '\\'); }

QStringList Mapped(const QStringList& names)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable maps>")};
    const QByteArray text = maps.read(16 << 20);
    QStringList found;
    for (const QString& name : names)
        if (text.contains(name.toUtf8()))
            found << name;
    return found;
}

QLocale SuiteLocale() { return QLocale(QLocale::English, QLocale::UnitedStates); }
