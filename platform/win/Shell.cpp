/*
 * Answers the shell's questions with freedesktop means: folder lookups by number or by environment
 * variable, opening a document or link, and showing an item's properties over D-Bus. Folder
 * lookups end in programPath, which turns native paths into drive paths, while opening and
 * properties go the other way through ToNativePath first. ShellOpen reaches the desktop through
 * one process-wide launcher pointer, which ScopedDesktopLauncher swaps and puts back.
 */
#include "platform/win/Shell.h"

#include "platform/core/Paths.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace Win {

namespace {

QString withTrailingBackslash(QString path)
{
    if (!path.endsWith('\\'))
        path += '\\';
    return path;
}

// The drive path of a native folder; a folder outside every drive of the table
// keeps its native path ("/srv/data"), which ToNativePath gives back unchanged,
// so that nothing lands at the root of the file system instead.
QString programPath(const QString& native)
{
    const QString drivePath = ToDrivePath(native);
    return drivePath.isEmpty() ? QDir::cleanPath(QDir(native).absolutePath()) : drivePath;
}

// An override is taken as it stands, even a relative one; programPath later makes it absolute if
// no drive covers it.
QString commonAppDataNative()
{
    const QString overridden = qEnvironmentVariable("PIXVALE_APPDATA");
    if (!overridden.isEmpty())
        return overridden;
    return XdgDataHome();
}

// The freedesktop rule: a variable that is not an absolute path is ignored.
QString xdgFolder(const char* variable, const char* fallback)
{
    // An unset variable reads as empty text, which is not an absolute path, so it takes the
    // fallback too.
    const QString xdg = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QLatin1String(fallback);
}

}  // namespace

QString XdgDataHome() { return xdgFolder("XDG_DATA_HOME", "/.local/share"); }

QString XdgConfigHome() { return xdgFolder("XDG_CONFIG_HOME", "/.config"); }

QString SpecialFolderPath(int csidl)
{
    QString native;
    switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: native = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); break;
    case CSIDL_PERSONAL: native = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); break;
    case CSIDL_APPDATA:
    case CSIDL_COMMON_APPDATA: native = commonAppDataNative(); break;
    default: return QString();
    }
    if (native.isEmpty())
        return QString();
    QString path = programPath(native);
    // A drive root keeps its backslash: "D:\" has 3 characters and stays, while "D:\data\" loses
    // its last one.
    if (path.size() > 3 && path.endsWith('\\'))
        path.chop(1);
    return path;
}

QString AppDataFolder() { return SpecialFolderPath(CSIDL_COMMON_APPDATA) + "\\Pixvale"; }

QString ProgramFolder()
{
    const QString overridden = qEnvironmentVariable("PIXVALE_PROGRAM_FOLDER");
    return withTrailingBackslash(
        programPath(overridden.isEmpty() ? QCoreApplication::applicationDirPath() : overridden));
}

namespace {

constexpr int MimeQueryTimeoutMs = 10000;

class XdgLauncher : public DesktopLauncher {
public:
    bool TakesType(const QString& mimeType) override
    {
        // Every doubtful case answers true, so that the opening itself is still tried; only an
        // xdg-mime run that ends normally and prints nothing answers false.
        if (!qEnvironmentVariableIsEmpty("BROWSER")
            || !QStandardPaths::findExecutable(QStringLiteral("x-www-browser")).isEmpty())
            return true;
        const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (query.isEmpty())
            return true;
        QProcess process;
        process.start(query, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
        // The wait also fails when the process could not start. The exit code is not looked at,
        // only whether the process crashed.
        if (!process.waitForFinished(MimeQueryTimeoutMs) || process.exitStatus() != QProcess::NormalExit)
            return true;
        return !process.readAllStandardOutput().trimmed().isEmpty();
    }
    bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

// Returns a reference to the pointer, so that callers can assign through it. The static locals are
// built on first use.
DesktopLauncher*& CurrentLauncher()
{
    static XdgLauncher desktop;
    static DesktopLauncher* current = &desktop;
    return current;
}

}  // namespace

// Only the address is kept, so the launcher must outlive this object. Nested scopes must end in
// reverse order, since each puts back what it found.
ScopedDesktopLauncher::ScopedDesktopLauncher(DesktopLauncher& launcher) : previous_(CurrentLauncher())
{
    CurrentLauncher() = &launcher;
}

ScopedDesktopLauncher::~ScopedDesktopLauncher() { CurrentLauncher() = previous_; }

int ShellOpen(const QString& drivePathOrUrl)
{
    // A link has a scheme of two or more letters; "C:\..." is a drive path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    DesktopLauncher& desktop = *CurrentLauncher();
    QUrl url(drivePathOrUrl, QUrl::TolerantMode);
    if (!scheme.match(drivePathOrUrl).hasMatch()) {
        const QString native = ToNativePath(drivePathOrUrl);
        if (!QFileInfo::exists(native))
            return SE_ERR_FNF;
        // Files are checked in this order so that a missing one gives SE_ERR_FNF rather than
        // SE_ERR_NOASSOC. Links skip both checks.
        if (!desktop.TakesType(QMimeDatabase().mimeTypeForFile(native).name()))
            return SE_ERR_NOASSOC;
        url = QUrl::fromLocalFile(native);
    }
    return desktop.OpenUrl(url) ? SE_OK : SE_ERR_NOASSOC;
}

bool ShowFolderProperties(const QString& drivePath)
{
    const QString native = ToNativePath(drivePath);
    if (!QFileInfo::exists(native))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnectionInterface* names = bus.interface();
    // A file manager that is not running still counts if the bus can start it. A failed query
    // yields false or an empty list, and so counts as not offered.
    const bool offered = names
        && (names->isServiceRegistered(service).value() || names->activatableServiceNames().value().contains(service));
    if (!offered)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       service, QStringLiteral("ShowItemProperties"));
    call << QStringList{QUrl::fromLocalFile(native).toString()} << QString();
    // True means that the message was queued; no reply is awaited, so a refusal by the file
    // manager goes unnoticed.
    return bus.send(call);
}

}  // namespace Win
