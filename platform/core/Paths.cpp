#include "platform/core/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <set>

namespace {

// Empty until first use. Assigning a new table ends the life of the entries that All() and Find()
// have handed out, so no caller may keep them across a Reload.
std::optional<std::vector<DriveInfo>> table;
Drives::MountSource mountSource;
// Not owned: whoever installs it must keep it alive, or set nullptr, for as long as the table may
// be read.
Drives::LetterMemory* letterMemory = nullptr;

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
    // Unknown or empty text counts as a fixed drive.
    return dtFixed;
}

QString cleanRoot(const QString& native)
{
    // cleanPath drops a trailing slash, so the path functions can join a root and a rest with "/"
    // and need to treat just the root "/" specially.
    QString root = QDir::cleanPath(native);
    if (root.isEmpty())
        root = "/";
    return root;
}

QString labelOf(const QString& nativeFolder) { return QStorageInfo(nativeFolder).name(); }

// "\040" and the like in /proc/self/mounts.
QString decodeOctalEscapes(const QByteArray& field)
{
    // Collected as bytes and decoded at the end, because one UTF-8 character may be spread over
    // several escapes: "\303\251" gives the two bytes of a single "é".
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int code = digits.toInt(&ok, 8);
            // "\040" is 32, a space. A value beyond a byte, such as "\777" (511), is no escape and
            // its backslash is kept as it stands.
            if (ok && digits.size() == 3 && code < 256) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

// "\x20" and the like in the names of /dev/disk/by-label.
QString decodeHexEscapes(const QString& name)
{
    QByteArray out;
    const QByteArray bytes = name.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x') {
            bool ok = false;
            const int code = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(bytes[i]);
    }
    return QString::fromUtf8(out);
}

// The name of the entry of a /dev/disk/by-* folder that points at device.
QString diskNameOf(const QString& folder, const QString& device)
{
    // An empty result means that the device does not exist as a file; without this return it would
    // equal the empty path of a dangling link in the folder.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return QString();
    // The entries are links to block devices, not to regular files, so QDir::System is needed for
    // them to be listed.
    QDirIterator it(folder, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().canonicalFilePath() == target)
            return it.fileName();
    }
    return QString();
}

std::vector<Drives::MountedVolume> systemMedia()
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return {};
    std::vector<Drives::MountedVolume> volumes = Drives::MediaVolumes(mounts.readAll());
    for (Drives::MountedVolume& v : volumes) {
        v.uuid = diskNameOf(QStringLiteral("/dev/disk/by-uuid"), v.device);
        v.label = decodeHexEscapes(diskNameOf(QStringLiteral("/dev/disk/by-label"), v.device));
    }
    return volumes;
}

QString volumeKey(const Drives::MountedVolume& v)
{
    // The UUID comes first since labels are more likely to be shared by two volumes. The prefix
    // keeps a label from being taken for an equal UUID.
    if (!v.uuid.isEmpty())
        return "UUID=" + v.uuid;
    if (!v.label.isEmpty())
        return "LABEL=" + v.label;
    return QString();
}

// Media from E: on. A remembered letter is kept when it is free; a new medium
// takes the first letter that is free and not remembered for another volume.
void addMedia(std::vector<DriveInfo>& drives)
{
    const std::vector<Drives::MountedVolume> media = mountSource ? mountSource() : systemMedia();
    if (media.empty())
        return;
    const std::map<QString, QChar> remembered = letterMemory ? letterMemory->Letters() : std::map<QString, QChar>();
    // A and B are never given to a medium, even when remembered for one.
    std::set<QChar> used{QChar('A'), QChar('B')};
    for (const DriveInfo& d : drives)
        used.insert(d.letter);
    // Includes the letters of volumes that are not mounted now, so that a new medium does not take
    // the letter an absent one expects to find on its return.
    std::set<QChar> reserved;
    for (const auto& [key, letter] : remembered)
        reserved.insert(letter.toUpper());

    const size_t first = drives.size();
    for (const Drives::MountedVolume& v : media) {
        const QString key = volumeKey(v);
        QChar letter;
        const auto known = key.isEmpty() ? remembered.end() : remembered.find(key);
        if (known != remembered.end() && !used.count(known->second.toUpper()))
            letter = known->second.toUpper();
        // With C and D in use and F remembered for an absent volume, two new media get E and G.
        for (char c = 'E'; letter.isNull() && c <= 'Z'; ++c)
            if (!used.count(QChar(c)) && !reserved.count(QChar(c)))
                letter = QChar(c);
        // With no unreserved letter left, the reservations give way: better a letter remembered
        // for another volume than none at all.
        for (char c = 'E'; letter.isNull() && c <= 'Z'; ++c)
            if (!used.count(QChar(c)))
                letter = QChar(c);
        if (letter.isNull())
            break;  // every letter taken; the medium stays reachable through D:
        used.insert(letter);
        drives.push_back({letter, cleanRoot(v.mountPoint), Drives::MediaType(v), v.label});
        // Stored when the volume is new or had to move to another letter; an unchanged letter
        // causes no write.
        if (letterMemory && !key.isEmpty() && (known == remembered.end() || known->second.toUpper() != letter))
            letterMemory->Remember(letter, key);
    }
    // Letters were given in mount order. The sort starts at the first medium, leaving the drives
    // already in the table where they are.
    std::sort(drives.begin() + first, drives.end(),
              [](const DriveInfo& a, const DriveInfo& b) { return a.letter < b.letter; });
}

std::vector<DriveInfo> readTable()
{
    std::vector<DriveInfo> drives;
    const QByteArray spec = qgetenv("PIXVALE_DRIVES");
    // A non-empty variable replaces the defaults altogether, even when none of its items can be
    // read and the table ends up empty.
    if (!spec.isEmpty()) {
        for (const QString& item : QString::fromUtf8(spec).split(';', Qt::SkipEmptyParts)) {
            const int eq = item.indexOf('=');
            // The "=" must directly follow a single letter; other items are skipped.
            if (eq != 1 || !item.at(0).isLetter())
                continue;
            // The fields are root, type and label, so a root given here cannot contain ":" or ";".
            // Missing fields read as empty: "C=" alone maps C: to "/" as a fixed drive.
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
    const QString home = cleanRoot(QDir::homePath());
    drives.push_back({QChar('C'), home, dtFixed, labelOf(home)});
    drives.push_back({QChar('D'), QStringLiteral("/"), dtFixed, labelOf(QStringLiteral("/"))});
    addMedia(drives);
    return drives;
}

bool hasDriveLetter(const QString& path) { return path.size() >= 2 && path.at(1) == ':' && path.at(0).isLetter(); }

// The stand-in of a character a program's name cannot hold, or 0.
constexpr char16_t StandInBase = 0xF000;
char16_t standInOf(QChar c)
{
    // A line feed (0x0A) becomes U+F00A and a backslash (0x5C) U+F05C. Zero means that the
    // character can stay as it is.
    const char16_t code = c.unicode();
    return code == '\\' || (code >= 0x01 && code < 0x20) ? char16_t(StandInBase + code) : 0;
}
bool isStandIn(QChar c)
{
    // Must accept exactly the characters standInOf produces, or names would not survive the way
    // there and back.
    const char16_t code = c.unicode();
    return code == StandInBase + '\\' || (code > StandInBase && code < StandInBase + 0x20);
}

// A native text (names and slashes) with each character a drive path cannot hold made its stand-in.
QString withStandIns(const QString& native)
{
    QString program = native;
    for (QChar& c : program)
        if (const char16_t standIn = standInOf(c))
            c = QChar(standIn);
    return program;
}

// The part of a drive path after "X:", as native segments with "." and ".."
// resolved; ".." at the root stays at the root.
QString nativeRest(const QString& rest)
{
    QStringList segments;
    for (const QString& part : NativeName(QString(rest).replace('\\', '/')).split('/', Qt::SkipEmptyParts)) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!segments.isEmpty())
                segments.removeLast();
            continue;
        }
        segments.append(part);
    }
    return segments.join('/');
}

}  // namespace

namespace Drives {

const std::vector<DriveInfo>& All()
{
    if (!table)
        table = readTable();
    return *table;
}

void Reload() { table = readTable(); }

const DriveInfo* Find(QChar letter)
{
    letter = letter.toUpper();
    for (const DriveInfo& d : All())
        if (d.letter == letter)
            return &d;
    return nullptr;
}

std::vector<MountedVolume> MediaVolumes(const QByteArray& mountsText)
{
    std::vector<MountedVolume> volumes;
    // Of several mounts on the same folder, the first one listed is kept.
    std::set<QString> seen;
    for (const QByteArray& line : mountsText.split('\n')) {
        // A space inside a field is still written "\040" here, so splitting at spaces is sound;
        // decoding has to come after it.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        MountedVolume v;
        v.device = decodeOctalEscapes(fields[0]);
        v.mountPoint = cleanRoot(decodeOctalEscapes(fields[1]));
        v.fsType = QString::fromUtf8(fields[2]);
        const bool disc = MediaType(v) == dtCDROM;
        const bool removable = v.mountPoint.startsWith("/media/") || v.mountPoint.startsWith("/run/media/");
        // A disc counts wherever it is mounted, other media just under the two folders. The UUID
        // and label stay empty for the caller to fill in.
        if ((disc || removable) && seen.insert(v.mountPoint).second)
            volumes.push_back(v);
    }
    return volumes;
}

TDriveType MediaType(const MountedVolume& volume)
{
    return volume.fsType == "iso9660" || volume.fsType == "udf" ? dtCDROM : dtRemovable;
}

void SetMountSource(MountSource source) { mountSource = std::move(source); }

void SetLetterMemory(LetterMemory* memory) { letterMemory = memory; }

}  // namespace Drives

uint32_t GetLogicalDrives()
{
    uint32_t mask = 0;
    // Letters outside A to Z, which PIXVALE_DRIVES may define, have no bit. C and D alone give 4 +
    // 8 = 12.
    for (const DriveInfo& d : Drives::All())
        if (d.letter >= 'A' && d.letter <= 'Z')
            mask |= 1U << (d.letter.unicode() - 'A');
    return mask;
}

QString ToNativePath(const QString& drivePath)
{
    if (!hasDriveLetter(drivePath)) {
        const QString relative = NativeName(QString(drivePath).replace('\\', '/'));
        // A native folder outside every drive, as the data folder may be ("/srv/data\Pixvale\").
        return relative.startsWith('/') ? QDir::cleanPath(relative) : relative;
    }
    const DriveInfo* drive = Drives::Find(drivePath.at(0));
    const QString rest = nativeRest(drivePath.mid(2));
    const QString root
        = drive ? drive->nativeRoot : QStringLiteral("/dev/null/no-drive-%1").arg(drivePath.at(0).toUpper());
    if (rest.isEmpty())
        return root;
    // The root "/" already ends in the slash that other roots need added.
    return root == "/" ? "/" + rest : root + "/" + rest;
}

QString ToDrivePath(const QString& nativePath)
{
    // A relative path is taken from the current folder. The cleaning works on the text alone and
    // does not follow symbolic links.
    const QString path = QDir::cleanPath(QDir(nativePath).absolutePath());
    const DriveInfo* best = nullptr;
    for (const DriveInfo& d : Drives::All()) {
        // The added slash keeps a root "/home/me" from claiming "/home/meg/a.jpg".
        const bool inside = d.nativeRoot == "/" || path == d.nativeRoot || path.startsWith(d.nativeRoot + "/");
        if (inside && (!best || d.nativeRoot.size() > best->nativeRoot.size()))
            best = &d;
    }
    if (!best)
        return QString();
    QString rest = withStandIns(best->nativeRoot == "/" ? path.mid(1) : path.mid(best->nativeRoot.size() + 1));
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

qsizetype FileNameStart(const QString& path)
{
    const qsizetype backslash = path.lastIndexOf('\\');
    if (backslash >= 0)
        return backslash + 1;
    return hasDriveLetter(path) ? 2 : 0;
}

QString ProgramName(const QByteArray& nativeName)
{
    const QString decoded = QFile::decodeName(nativeName);
    if (QFile::encodeName(decoded) != nativeName || std::any_of(decoded.begin(), decoded.end(), isStandIn))
        return QString();
    return withStandIns(decoded);
}

QString NativeName(const QString& programName)
{
    QString native = programName;
    for (QChar& c : native)
        if (isStandIn(c))
            c = QChar(char16_t(c.unicode() - StandInBase));
    return native;
}

QString ShownNativeName(const QByteArray& nativeName)
{
    QString shown;
    for (qsizetype i = 0; i < nativeName.size();) {
        // The longest UTF-8 sequence that starts here and decodes exactly.
        qsizetype length = 4;
        for (; length > 0; --length) {
            const QByteArray piece = nativeName.mid(i, length);
            // Near the end of the name mid() returns fewer bytes than asked, which the size test
            // rejects. Plain ASCII passes four bytes at a time. A genuine U+FFFD is refused as
            // well and appears as its three escaped bytes.
            if (piece.size() == length && QString::fromUtf8(piece).toUtf8() == piece
                && !QString::fromUtf8(piece).contains(QChar::ReplacementCharacter))
                break;
        }
        if (length == 0) {
            // toUpper applies to the digits alone, so the "x" stays lower case.
            shown += QStringLiteral("\\x")
                + QStringLiteral("%1").arg(uint8_t(nativeName[i]), 2, 16, QLatin1Char('0')).toUpper();
            ++i;
        } else {
            shown += QString::fromUtf8(nativeName.mid(i, length));
            i += length;
        }
    }
    return shown;
}
