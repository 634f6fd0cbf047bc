#include "main/folders/DeviceWatch.h"

#include <QFile>
#include <algorithm>

namespace {

QByteArray ReadProcMounts()
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    return mounts.open(QIODevice::ReadOnly) ? mounts.readAll() : QByteArray();
}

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

DeviceWatcher::DeviceWatcher(QObject* parent, MountsReader reader)
    : QObject(parent), reader_(reader ? std::move(reader) : MountsReader(ReadProcMounts))
{
    lastMounts_ = reader_();
    connect(&timer_, &QTimer::timeout, this, &DeviceWatcher::Poll);
}

void DeviceWatcher::Start(int interval) { timer_.start(interval); }

void DeviceWatcher::Poll()
{
    const QByteArray mounts = reader_();
    if (mounts == lastMounts_)
        return;
    lastMounts_ = mounts;
    const std::vector<DriveInfo> before = Drives::All();
    Drives::Reload();
    for (unsigned event : DeviceChanges(before, Drives::All())) {
        if (OnDeviceChange)
            OnDeviceChange(event);
    }
}
