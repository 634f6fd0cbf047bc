#pragma once
// The registry stand-in: keys and values kept in one text file under the data
// folder ("Registry.ini" in the common application-data folder + "\Pixvale").
// Keys are paths such as "HKEY_CURRENT_USER\Control Panel\Desktop", compared
// without regard to case as the registry does; values are texts by name ("" is the
// key's default value). Each change is written to the file at once; the file is
// read again only when it changed.

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace Win {

class RegistryFile {
public:
    // The store in the given file (a drive path); a missing or unreadable file is empty.
    explicit RegistryFile(const QString& fileName);

    QString ReadString(const QString& key, const QString& name, const QString& defaultValue = QString()) const;
    // Creating the key when needed. Raises EWriteError/EFCreateError when the file cannot be written.
    void WriteString(const QString& key, const QString& name, const QString& value);
    void CreateKey(const QString& key);
    void DeleteValue(const QString& key, const QString& name);
    // Removes the key with every key below it.
    void DeleteKey(const QString& key);
    QStringList GetValueNames(const QString& key) const;

    const QString& FileName() const { return fileName_; }

private:
    struct Key {
        QString path;                                     // as first written
        std::vector<std::pair<QString, QString>> values;  // in the order written
    };
    Key* find(const QString& key);
    const Key* find(const QString& key) const;
    // What identifies one version of the file: a save renames a new file in.
    struct Stamp {
        bool exists = false;
        unsigned long long device = 0, inode = 0;
        long long size = 0, seconds = 0, nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& native);
    void load();
    void save();

    QString fileName_;
    std::vector<Key> keys_;
    bool loaded_ = false;
    Stamp stamp_;
};

// The store of this machine, in the data folder; re-opened when the data folder changes.
RegistryFile& Registry();

// Lets the drive table remember the letters of removable media and discs in the
// registry stand-in (key HKEY_LOCAL_MACHINE\SYSTEM\MountedDevices, one value
// "\DosDevices\E:" per letter naming the volume) and reloads the table.
void InstallDriveLetterMemory();

}  // namespace Win
