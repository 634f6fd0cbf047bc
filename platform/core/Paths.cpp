#include "platform/core/Paths.h"

#include <QDir>
#include <QStringList>
#include <optional>

namespace {

std::optional<std::vector<DriveInfo>> table;

TDriveType typeFromText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == "removable")
        return dtRemovable;
    if (t == "cdrom" || t == "cd")
        return dtCDROM;
    if (t == "remote")
        return dtRemote;
    if (t == "ramdisk")
        return dtRamDisk;
    return dtFixed;
}

QString cleanRoot(const QString& native)
{
    QString root = QDir::cleanPath(native);
    if (root.isEmpty())
        root = "/";
    return root;
}

std::vector<DriveInfo> readTable()
{
    std::vector<DriveInfo> drives;
    const QByteArray spec = qgetenv("PIXVALE_DRIVES");
    if (!spec.isEmpty()) {
        for (const QString& item : QString::fromUtf8(spec).split(';', Qt::SkipEmptyParts)) {
            const int eq = item.indexOf('=');
            if (eq != 1 || !item.at(0).isLetter())
                continue;
            const QStringList fields = item.mid(2).split(':');
            DriveInfo d;
            d.letter = item.at(0).toUpper();
            d.nativeRoot = cleanRoot(fields.value(0));
            d.type = fields.size() > 1 ? typeFromText(fields.at(1)) : dtFixed;
            d.label = fields.value(2);
            drives.push_back(d);
        }
        return drives;
    }
    drives.push_back({QChar('C'), cleanRoot(QDir::homePath()), dtFixed, QString()});
    drives.push_back({QChar('D'), QStringLiteral("/"), dtFixed, QString()});
    return drives;
}

bool hasDriveLetter(const QString& path)
{
    return path.size() >= 2 && path.at(1) == ':' && path.at(0).isLetter();
}

} // namespace

namespace Drives {

const std::vector<DriveInfo>& All()
{
    if (!table)
        table = readTable();
    return *table;
}

void Reload()
{
    table = readTable();
}

const DriveInfo* Find(QChar letter)
{
    letter = letter.toUpper();
    for (const DriveInfo& d : All())
        if (d.letter == letter)
            return &d;
    return nullptr;
}

} // namespace Drives

QString ToNativePath(const QString& drivePath)
{
    if (!hasDriveLetter(drivePath)) {
        QString relative = drivePath;
        relative.replace('\\', '/');
        return relative;
    }
    const DriveInfo* drive = Drives::Find(drivePath.at(0));
    QString rest = drivePath.mid(2);
    rest.replace('\\', '/');
    while (rest.startsWith('/'))
        rest.remove(0, 1);
    const QString root = drive ? drive->nativeRoot : QStringLiteral("/nonexistent-drive-%1").arg(drivePath.at(0).toUpper());
    if (rest.isEmpty())
        return root;
    return root == "/" ? "/" + rest : root + "/" + rest;
}

QString ToDrivePath(const QString& nativePath)
{
    const QString path = QDir::cleanPath(QDir(nativePath).absolutePath());
    const DriveInfo* best = nullptr;
    for (const DriveInfo& d : Drives::All()) {
        const bool inside = d.nativeRoot == "/" || path == d.nativeRoot || path.startsWith(d.nativeRoot + "/");
        if (inside && (!best || d.nativeRoot.size() > best->nativeRoot.size()))
            best = &d;
    }
    if (!best)
        return QString();
    QString rest = best->nativeRoot == "/" ? path.mid(1) : path.mid(best->nativeRoot.size() + 1);
    rest.replace('/', '\\');
    return QString(best->letter) + ":\\" + rest;
}

TDriveType GetDriveType(const QString& drivePath)
{
    if (!hasDriveLetter(drivePath))
        return dtNoRootDir;
    const DriveInfo* d = Drives::Find(drivePath.at(0));
    return d ? d->type : dtNoRootDir;
}
