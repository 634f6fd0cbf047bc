#pragma once
// Media coming and going. The kernel tells when the mounted file systems
// change (a priority event on the mounts file); the watcher then re-reads the
// drive table and tells the main window at once, which reacts as to the
// platform's device-change message.

#include "platform/core/Paths.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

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
    // What tells that the mounts changed: by default the text of the mounts file.
    using MountsReader = std::function<QByteArray()>;
    // mountsFile is the file whose kernel notice wakes the watcher (the
    // process's own mount table unless a test names another).
    explicit DeviceWatcher(QObject* parent = nullptr, MountsReader reader = {},
                           const QString& mountsFile = QStringLiteral("/proc/self/mounts"));
    ~DeviceWatcher() override;

    // Starts listening to the kernel's change notice on the mounts file.
    void Start();
    // Looks now: when the mounts changed since the last look, re-reads the
    // drive table and calls OnDeviceChange once per event.
    void Poll();

    std::function<void(unsigned eventCode)> OnDeviceChange;

private:
    QString mountsFile_;
    MountsReader reader_;
    QByteArray lastMounts_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notice_;
};
