// Media coming and going: the events between two drive tables and the
// watcher that re-reads the table when the mounts change.

#include "FolderFixture.h"

#include "main/folders/DeviceWatch.h"

#include <QFile>

namespace {

DriveInfo Drive(char letter, const char* root) { return DriveInfo{QChar(letter), QString::fromLatin1(root), dtFixed, {}}; }

TEST(DeviceChanges, TellRemovalsBeforeArrivals)
{
    const std::vector<DriveInfo> before = {Drive('C', "/home"), Drive('E', "/media/stick")};
    EXPECT_EQ(DeviceChanges(before, before), std::vector<unsigned>{});
    EXPECT_EQ(DeviceChanges(before, {Drive('C', "/home")}), std::vector<unsigned>{DBT_DEVICEREMOVECOMPLETE});
    EXPECT_EQ(DeviceChanges({Drive('C', "/home")}, before), std::vector<unsigned>{DBT_DEVICEARRIVAL});
    EXPECT_EQ(DeviceChanges(before, {Drive('C', "/home"), Drive('E', "/media/other")}),
              (std::vector<unsigned>{DBT_DEVICEREMOVECOMPLETE, DBT_DEVICEARRIVAL}));
    EXPECT_TRUE(DeviceChangeReloadsFolder(DBT_DEVICEREMOVECOMPLETE));
    EXPECT_FALSE(DeviceChangeReloadsFolder(DBT_DEVICEARRIVAL));
}

TEST_F(FolderFixture, RemovedMediumReloadsTheTableAndTellsTheWindow)
{
    DeviceWatcher watcher(nullptr, [] { return qgetenv("PIXVALE_DRIVES"); });
    std::vector<unsigned> events;
    watcher.OnDeviceChange = [&](unsigned code) { events.push_back(code); };

    watcher.Poll();
    EXPECT_TRUE(events.empty());

    const QByteArray withStick = qgetenv("PIXVALE_DRIVES");
    QByteArray withoutStick = withStick;
    withoutStick.replace(QFile::encodeName(QStringLiteral("E=%1/e:removable:STICK;").arg(temp.path())), "");
    ASSERT_NE(withoutStick, withStick);
    qputenv("PIXVALE_DRIVES", withoutStick);
    watcher.Poll();
    EXPECT_EQ(events, std::vector<unsigned>{DBT_DEVICEREMOVECOMPLETE});
    EXPECT_EQ(Drives::Find('E'), nullptr);

    qputenv("PIXVALE_DRIVES", withStick);
    watcher.Poll();
    EXPECT_EQ(events, (std::vector<unsigned>{DBT_DEVICEREMOVECOMPLETE, DBT_DEVICEARRIVAL}));
    ASSERT_NE(Drives::Find('E'), nullptr);
    EXPECT_EQ(Drives::Find('E')->type, dtRemovable);
}

}  // namespace
