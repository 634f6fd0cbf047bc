/*
 * Turns the kernel's notice of a mount change into device events. Start ties the mounts file to
 * Poll, which compares its text with the last one seen, reloads the drive table and reports the
 * differences through OnDeviceChange. The constructor takes the first text, so mounts already
 * present then count as no change.
 */
#include "main/folders/DeviceWatch.h"

#include <QFile>
#include <QSocketNotifier>
#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile mounts(path);
    return mounts.open(QIODevice::ReadOnly) ? mounts.readAll() : QByteArray();
}

// A letter with a new native root is a different drive: the old pair is missing after, the new one
// before, so DeviceChanges gives a removal and then an arrival.
bool SameDrive(const DriveInfo& a, const DriveInfo& b) { return a.letter == b.letter && a.nativeRoot == b.nativeRoot; }

// True when some drive of from has no equal in to.
bool AnyMissing(const std::vector<DriveInfo>& from, const std::vector<DriveInfo>& to)
{
    return std::any_of(from.begin(), from.end(), [&](const DriveInfo& drive) {
        return std::none_of(to.begin(), to.end(), [&](const DriveInfo& other) { return SameDrive(drive, other); });
    });
}

}  // namespace

std::vector<unsigned> DeviceChanges(const std::vector<DriveInfo>& before, const std::vector<DriveInfo>& after)
{
    std::vector<unsigned> events;
    if (AnyMissing(before, after))
        events.push_back(DBT_DEVICEREMOVECOMPLETE);
    if (AnyMissing(after, before))
        events.push_back(DBT_DEVICEARRIVAL);
    return events;
}

DeviceWatcher::DeviceWatcher(QObject* parent, MountsReader reader, const QString& mountsFile)
    : QObject(parent), mountsFile_(mountsFile),
      reader_(reader ? std::move(reader) : MountsReader([mountsFile] { return ReadAll(mountsFile); }))
{
    lastMounts_ = reader_();
}

DeviceWatcher::~DeviceWatcher()
{
    // The notifier watches fd_, so it must go before the descriptor is closed.
    notice_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void DeviceWatcher::Start()
{
    // A second call would otherwise overwrite fd_ and leak the open descriptor.
    if (fd_ >= 0)
        return;
    // The kernel marks the open mounts file with a priority event (POLLPRI)
    // whenever a file system is mounted or unmounted.
    fd_ = ::open(QFile::encodeName(mountsFile_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    notice_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Exception);
    connect(notice_.get(), &QSocketNotifier::activated, this, &DeviceWatcher::Poll);
}

void DeviceWatcher::Poll()
{
    const QByteArray mounts = reader_();
    if (mounts == lastMounts_)
        return;
    // Stored before the callbacks run, so a Poll made from a handler returns at once unless the
    // mounts changed again.
    lastMounts_ = mounts;
    // A copy: Reload replaces the table All() refers to.
    const std::vector<DriveInfo> before = Drives::All();  // NOLINT(performance-unnecessary-copy-initialization)
    Drives::Reload();
    for (unsigned event : DeviceChanges(before, Drives::All())) {
        if (OnDeviceChange)
            OnDeviceChange(event);
    }
}
