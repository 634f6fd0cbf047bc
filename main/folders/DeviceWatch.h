#pragma once
// Media coming and going. The watcher looks at the mounted file systems now
// and then; when they change it re-reads the drive table and tells the main
// window, which reacts as to the platform's device-change message.

#include "platform/core/Paths.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

// Event codes of the device-change message.
constexpr unsigned DBT_DEVICEARRIVAL = 0x8000;
constexpr unsigned DBT_DEVICEREMOVECOMPLETE = 0x8004;

// The main window shows its folder tree's selected folder again after a
// device removal; other events change nothing.
inline bool DeviceChangeReloadsFolder(unsigned eventCode) { return eventCode == DBT_DEVICEREMOVECOMPLETE; }

// The events between two drive tables: DBT_DEVICEREMOVECOMPLETE when a drive
// went (or its folder changed), then DBT_DEVICEARRIVAL when one came.
std::vector<unsigned> DeviceChanges(const std::vector<DriveInfo>& before, const std::vector<DriveInfo>& after);

class DeviceWatcher : public QObject {
    Q_OBJECT
public:
    // What tells that the mounts changed: by default the text of /proc/self/mounts.
    using MountsReader = std::function<QByteArray()>;
    explicit DeviceWatcher(QObject* parent = nullptr, MountsReader reader = {});

    // Looks every interval milliseconds.
    void Start(int interval = 2000);
    // Looks now: when the mounts changed since the last look, re-reads the
    // drive table and calls OnDeviceChange once per event.
    void Poll();

    std::function<void(unsigned eventCode)> OnDeviceChange;

private:
    MountsReader reader_;
    QByteArray lastMounts_;
    QTimer timer_;
};
