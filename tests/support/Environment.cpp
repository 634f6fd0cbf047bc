#include "tests/support/Environment.h"

#include "platform/core/Paths.h"

#include <QFile>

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

TempDrive::TempDrive()
    : drives_("PIXVALE_DRIVES", "C=" + QFile::encodeName(dir_.path()) + ":fixed:TEST;D=/:fixed"),
      appData_("PIXVALE_APPDATA", QFile::encodeName(dir_.path() + "/appdata")),
      dataHome_("XDG_DATA_HOME", QFile::encodeName(dir_.path() + "/data"))
{
    Drives::Reload();
}

TempDrive::ReloadWhenGone::~ReloadWhenGone() { Drives::Reload(); }

QString TempDrive::native(const QString& relative) const
{
    return relative.isEmpty() ? dir_.path() : dir_.path() + "/" + relative;
}

QString TempDrive::drive(const QString& relative) { return "C:\\" + QString(relative).replace('/', '\\'); }

QLocale SuiteLocale() { return QLocale(QLocale::English, QLocale::UnitedStates); }
