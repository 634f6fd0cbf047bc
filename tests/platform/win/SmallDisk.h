#pragma once
// A small tmpfs mounted over a temporary folder for one test, so that a test
// can fill it up as a user's disk fills up. Mounting needs root: elsewhere
// Mounted() is false and the test skips with the reason SmallDisk::NeedsRoot.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk {
public:
    static constexpr const char* NeedsRoot = "mounting a small tmpfs needs root";

    explicit SmallDisk(int kilobytes)
    {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        mounted_ = dir_.isValid() && ::geteuid() == 0
            && ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    QString Native(const QString& name = QString()) const
    {
        return name.isEmpty() ? dir_.path() : dir_.path() + "/" + name;
    }

    // Fills every free byte with the file "filler".
    void Fill() const
    {
        QFile filler(Native(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {}
        while (filler.write("f", 1) == 1) {}
    }

    // Makes the file system read-only.
    bool MakeReadOnly() const
    {
        return ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr)
            == 0;
    }

    // Every name in the folder, hidden ones too.
    QStringList Names() const
    {
        return QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};
