/*
 * Keeps a small registry in one text file: a bracketed line for each key, followed by its quoted
 * name=value lines. Reads and changes call load() first, which parses the file again only if its
 * stamp differs, and then work on keys_. A change is written back at once by save(), which
 * rewrites the whole file. Keys and value names are compared without regard to case. Registry()
 * hands out the store in the application data folder, and the drive letter memory at the end keeps
 * its letters there.
 */
#include "platform/win/Registry.h"

#include "platform/core/Paths.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/win/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sys/stat.h>

namespace Win {

namespace {

// The store holds a few keys; a larger file is not one and reads as empty.
constexpr int64_t MaxRegistryFileSize = int64_t(16) << 20;

// "HKEY_CURRENT_USER\\Control Panel\\\\Desktop\\" -> "HKEY_CURRENT_USER\Control Panel\Desktop"
QString normalKey(const QString& key) { return key.split('\\', Qt::SkipEmptyParts).join('\\'); }

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The character after the parent's length must be a separator: "A\B\C" is below "A\B", but "A\Bc"
// is not, and neither is "A\B" itself.
bool isBelow(const QString& key, const QString& parent)
{
    return key.size() > parent.size() && key.at(parent.size()) == '\\' && sameText(key.left(parent.size()), parent);
}

// Values are written as quoted texts: backslash, quote and line breaks escaped.
QString quoted(const QString& text)
{
    QString out = "\"";
    for (QChar c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        // Line breaks must not appear raw, since load() splits the file at them before it looks at
        // quotes.
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out + "\"";
}

// Reads a quoted text starting at pos; moves pos behind it. False when malformed.
bool unquote(const QString& line, qsizetype& pos, QString& text)
{
    if (pos >= line.size() || line.at(pos) != '"')
        return false;
    text.clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == '"') {
            ++pos;
            return true;
        }
        // The character after a backslash is taken whatever it is: n and r become line breaks,
        // others stand for themselves, so an escaped quote doesn't end the text.
        if (c == '\\' && pos + 1 < line.size()) {
            const QChar e = line.at(++pos);
            text += e == 'n' ? QChar('\n') : e == 'r' ? QChar('\r') : e;
        } else {
            text += c;
        }
    }
    // The line ended before a closing quote; text then holds what was read so far and the caller
    // must not use it.
    return false;
}

}  // namespace

RegistryFile::RegistryFile(const QString& fileName) : fileName_(fileName) {}

// Returns a pointer into keys_, good only until a key is added or removed or load() parses again.
RegistryFile::Key* RegistryFile::find(const QString& key)
{
    const QString wanted = normalKey(key);
    for (Key& k : keys_)
        if (sameText(k.path, wanted))
            return &k;
    return nullptr;
}

const RegistryFile::Key* RegistryFile::find(const QString& key) const
{
    return const_cast<RegistryFile*>(this)->find(key);
}

// A missing file gives the default stamp. Device, inode and nanoseconds help to notice a
// replacement of the same size within the same second.
RegistryFile::Stamp RegistryFile::stampOf(const QString& native)
{
    struct stat info {};
    if (::stat(QFile::encodeName(native).constData(), &info) != 0)
        return Stamp{};
    return Stamp{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

void RegistryFile::load()
{
    // Read again only when the file changed (every save renames a new file in).
    const QString native = ToNativePath(fileName_);
    const Stamp stamp = stampOf(native);
    // loaded_ forces the first read, whatever stamp_ holds by then.
    if (loaded_ && stamp == stamp_)
        return;
    loaded_ = true;
    // The stamp was taken before the read, so a change that lands in between shows as a new stamp
    // at the next call.
    stamp_ = stamp;
    keys_.clear();
    QByteArray bytes;
    try {
        bytes = ReadFileBytes(fileName_, MaxRegistryFileSize);
    } catch (const EStreamError&) {
        return;  // missing, not a regular file, or not readable: an empty store
    }
    Key* current = nullptr;
    for (QString line : QString::fromUtf8(bytes).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('[') && line.endsWith(']')) {
            const QString path = normalKey(line.mid(1, line.size() - 2));
            // A key listed twice is merged into its first entry. current is set anew at each
            // header, as push_back may move the elements it points to.
            current = find(path);
            if (!current) {
                keys_.push_back({path, {}});
                current = &keys_.back();
            }
            continue;
        }
        if (!current || line.isEmpty())
            continue;
        qsizetype pos = 0;
        QString name, value;
        // "@" stands for the key's unnamed value, so name stays empty; save() writes an empty name
        // the same way.
        if (line.startsWith('@'))
            pos = 1;
        else if (!unquote(line, pos, name))
            continue;
        if (pos >= line.size() || line.at(pos) != '=')
            continue;
        ++pos;
        if (!unquote(line, pos, value))
            continue;
        // Repeated names are not merged here; ReadString returns the first match.
        current->values.emplace_back(name, value);
    }
}

void RegistryFile::save()
{
    QString text;
    for (const Key& k : keys_) {
        text += "[" + k.path + "]\r\n";
        for (const auto& [name, value] : k.values)
            text += (name.isEmpty() ? QStringLiteral("@") : quoted(name)) + "=" + quoted(value) + "\r\n";
        text += "\r\n";
    }
    QDir().mkpath(QFileInfo(ToNativePath(fileName_)).absolutePath());
    const QByteArray bytes = text.toUtf8();
    ReplaceFile(fileName_, [&](TStream& out) { out.WriteBuffer(bytes.constData(), bytes.size()); });
    // Takes the stamp of the file just written, or the next load() would parse our own output
    // again.
    stamp_ = stampOf(ToNativePath(fileName_));
}

// The default is for a missing key or name only; a value stored as empty text comes back empty.
// The cast lets a const read refresh the cached keys.
QString RegistryFile::ReadString(const QString& key, const QString& name, const QString& defaultValue) const
{
    const_cast<RegistryFile*>(this)->load();
    if (const Key* k = find(key))
        for (const auto& [valueName, value] : k->values)
            if (sameText(valueName, name))
                return value;
    return defaultValue;
}

void RegistryFile::WriteString(const QString& key, const QString& name, const QString& value)
{
    load();
    Key* k = find(key);
    if (!k) {
        keys_.push_back({normalKey(key), {}});
        k = &keys_.back();
    }
    // An existing value keeps its place and the spelling of its name; only the text changes.
    for (auto& entry : k->values) {
        if (sameText(entry.first, name)) {
            entry.second = value;
            save();
            return;
        }
    }
    k->values.emplace_back(name, value);
    save();
}

void RegistryFile::CreateKey(const QString& key)
{
    load();
    if (find(key))
        return;
    // A key without values lasts, because save() writes its header line all the same.
    keys_.push_back({normalKey(key), {}});
    save();
}

void RegistryFile::DeleteValue(const QString& key, const QString& name)
{
    load();
    Key* k = find(key);
    if (!k)
        return;
    const auto before = k->values.size();
    std::erase_if(k->values, [&](const auto& entry) { return sameText(entry.first, name); });
    // Without a match the file is left alone.
    if (k->values.size() != before)
        save();
}

void RegistryFile::DeleteKey(const QString& key)
{
    load();
    const QString wanted = normalKey(key);
    const auto before = keys_.size();
    // Tests every entry instead of looking up the key first: writing to "A\B\C" makes no entry for
    // "A\B", so keys can lie below one that has none.
    std::erase_if(keys_, [&](const Key& k) { return sameText(k.path, wanted) || isBelow(k.path, wanted); });
    if (keys_.size() != before)
        save();
}

QStringList RegistryFile::GetValueNames(const QString& key) const
{
    const_cast<RegistryFile*>(this)->load();
    QStringList names;
    if (const Key* k = find(key))
        for (const auto& entry : k->values)
            names.append(entry.first);
    return names;
}

// Compares the path on each call and builds a new store when the data folder has changed. That
// destroys the old one, so don't keep the reference for later.
RegistryFile& Registry()
{
    static std::unique_ptr<RegistryFile> store;
    const QString fileName = AppDataFolder() + "\\Registry.ini";
    if (!store || store->FileName() != fileName)
        store = std::make_unique<RegistryFile>(fileName);
    return *store;
}

namespace {

const QString mountedDevices = QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\MountedDevices");

class RegistryLetterMemory : public Drives::LetterMemory {
public:
    std::map<QString, QChar> Letters() override
    {
        // Maps volume key to letter. The prefix takes 12 characters, so the letter is at index 12
        // and the colon makes 14; names of another form are skipped.
        std::map<QString, QChar> letters;
        for (const QString& name : Registry().GetValueNames(mountedDevices)) {
            // "\DosDevices\E:"
            if (name.size() == 14 && name.startsWith("\\DosDevices\\", Qt::CaseInsensitive) && name.endsWith(':'))
                letters[Registry().ReadString(mountedDevices, name)] = name.at(12).toUpper();
        }
        return letters;
    }

    void Remember(QChar letter, const QString& volumeKey) override
    {
        RegistryFile& registry = Registry();
        // Removes the volume's earlier letters so that it ends up with one. The names are a copy,
        // so deleting inside the loop is fine. The write below then replaces any other volume that
        // held this letter.
        for (const QString& name : registry.GetValueNames(mountedDevices))
            if (registry.ReadString(mountedDevices, name) == volumeKey)
                registry.DeleteValue(mountedDevices, name);
        registry.WriteString(mountedDevices, QStringLiteral("\\DosDevices\\%1:").arg(letter), volumeKey);
    }
};

}  // namespace

void InstallDriveLetterMemory()
{
    // Static because SetLetterMemory is given a bare pointer, which has to stay valid after this
    // returns. It is set before Reload() so that the reload can already use it.
    static RegistryLetterMemory memory;
    Drives::SetLetterMemory(&memory);
    Drives::Reload();
}

}  // namespace Win
