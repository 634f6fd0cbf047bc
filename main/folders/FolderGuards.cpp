/*
 * Answers two questions before a folder or file command goes ahead: may this folder be deleted or
 * renamed, and can this text serve as a name. Refusals travel as ready sentences, and empty text
 * means there is no objection. The folder check begins with the drive path itself, then compares
 * native paths with links resolved, and stops at the first reason it finds. File and folder names
 * share one set of rules, to which file names add one more.
 */
#include "main/folders/FolderGuards.h"

#include "platform/core/Paths.h"
#include "platform/forms/Dialogs.h"
#include "platform/win/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// The native folder with symbolic links resolved where it exists, so that two
// ways of naming one folder compare equal.
QString RealNativePath(const QString& drivePath)
{
    const QString native = QDir::cleanPath(ToNativePath(drivePath));
    // canonicalFilePath gives empty text for a path that does not exist, so the cleaned path
    // stands in and the comparison still has something to work on.
    const QString canonical = QFileInfo(native).canonicalFilePath();
    return canonical.isEmpty() ? native : canonical;
}

QString RealNativeRoot(const DriveInfo& drive)
{
    const QString canonical = QFileInfo(drive.nativeRoot).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(drive.nativeRoot) : canonical;
}

// True when inner is folder itself or lies below it.
bool Holds(const QString& folder, const QString& inner)
{
    if (inner == folder)
        return true;
    // The closing slash keeps siblings apart: "/data/photos2" starts with "/data/photos" but not
    // with "/data/photos/". The root "/" already ends in one and must not get a second.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return inner.startsWith(prefix);
}

}  // namespace

QString FolderWithoutBackslash(const QString& path)
{
    QString folder = path;
    // Three characters are the length of "C:\", so the loop stops there, while "C:\Photos\\" loses
    // both of its trailing backslashes.
    while (folder.size() > 3 && folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder;
}

QString ProtectedFolderRefusal(const QString& folder, const QString& action)
{
    const QString path = FolderWithoutBackslash(folder);
    const QString cannot = QStringLiteral(" cannot be ") + action + QLatin1Char('.');
    if (path.size() <= 3)
        return QStringLiteral("\"") + path + QStringLiteral("\" is the root of a drive and") + cannot;
    if (GetDriveType(path) == dtCDROM)
        return QStringLiteral("\"") + path + QStringLiteral("\" is on a read-only drive and") + cannot;

    const QString native = RealNativePath(path);
    // The folder is the outer argument: the data folder itself and its parents are refused here,
    // but a folder below it is not.
    if (Holds(native, RealNativePath(Win::AppDataFolder())))
        return QStringLiteral("\"") + path + QStringLiteral("\" holds the program's data and") + cannot;
    for (const DriveInfo& drive : Drives::All()) {
        // With a drive rooted at "/home/u/disk", both that folder and "/home/u" are refused, since
        // either one would take the drive along.
        if (Holds(native, RealNativeRoot(drive)))
            return QStringLiteral("\"") + path + QStringLiteral("\" holds the drive ") + drive.letter
                + QStringLiteral(":\\ and") + cannot;
    }
    return {};
}

namespace {

// Why a text cannot name one entry of the kind ("file", "folder") inside its
// folder: empty or blank names, ".", and names holding "\", "/", ":", ".."
// or a control character (a line break) are refused.
QString EntryNameRefusal(const QString& name, const QString& kind)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Enter a ") + kind + QStringLiteral(" name, please.");
    const bool control
        = std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    // ".." is refused anywhere in the name, so "a..b" fails as well, whereas a single dot inside,
    // as in "a.b", passes.
    if (control || name == QLatin1String(".") || name.contains(QLatin1String("..")) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        return QStringLiteral("A ") + kind + QStringLiteral(" name cannot hold \"\\\", \"/\", \":\" or \"..\".");
    return {};
}

}  // namespace

QString FolderNameRefusal(const QString& name) { return EntryNameRefusal(name, QStringLiteral("folder")); }

QString FileNameRefusal(const QString& name)
{
    // The shared rules run first, so "." gets their message and ".photo" reaches the hidden file
    // test below.
    if (const QString refusal = EntryNameRefusal(name, QStringLiteral("file")); !refusal.isEmpty())
        return refusal;
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("A file name cannot begin with \".\": the file would be hidden.");
    return {};
}

bool FileNameRefused(const QString& name)
{
    const QString refusal = FileNameRefusal(name);
    if (refusal.isEmpty())
        return false;
    ShowMessage(refusal);
    return true;
}
