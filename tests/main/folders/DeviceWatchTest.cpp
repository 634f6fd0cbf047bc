// Media coming and going: the events between two drive tables and the
// watcher that re-reads the table when the mounts change.

#include "FolderFixture.h"

#include "main/folders/DeviceWatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

DriveInfo Drive(char letter, const char* root)
{
    return DriveInfo{QChar(letter), QString::fromLatin1(root), dtFixed, {}};
}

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

// A mount is seen as soon as the kernel tells of it, with no poll: a helper
// process mounts a file system in a mount table of its own, and the watcher
// listens to that process's mounts file. Needs the rights to mount (CI runs as root).
TEST_F(FolderFixture, MountIsNoticedAtOnce)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        GTEST_SKIP() << "no unshare";
    QTemporaryDir mountPoint;
    QProcess helper;
    helper.start(QStringLiteral("unshare"),
                 {"--mount", "--propagation", "private", "sh", "-c",
                  "echo ready; read line; mount -t tmpfs pixvale-test \"$0\" && echo mounted; read line",
                  mountPoint.path()});
    ASSERT_TRUE(helper.waitForReadyRead(10000));
    if (!helper.readAll().startsWith("ready"))
        GTEST_SKIP() << "no private mount table here";

    DeviceWatcher watcher(nullptr, {}, QStringLiteral("/proc/%1/mounts").arg(helper.processId()));
    std::vector<unsigned> events;
    watcher.OnDeviceChange = [&](unsigned code) { events.push_back(code); };
    watcher.Start();
    // The table the watcher re-reads has lost the stick by then.
    QByteArray withoutStick = qgetenv("PIXVALE_DRIVES");
    withoutStick.replace(QFile::encodeName(QStringLiteral("E=%1/e:removable:STICK;").arg(temp.path())), "");
    qputenv("PIXVALE_DRIVES", withoutStick);

    helper.write("\n");
    if (!helper.waitForReadyRead(10000) || !helper.readAll().startsWith("mounted")) {
        helper.write("\n");
        helper.waitForFinished();
        GTEST_SKIP() << "no right to mount here";
    }
    const QDeadlineTimer deadline(10000);
    while (events.empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(events, std::vector<unsigned>{DBT_DEVICEREMOVECOMPLETE});
    EXPECT_EQ(Drives::Find('E'), nullptr);
    helper.write("\n");
    EXPECT_TRUE(helper.waitForFinished());
}

}  // namespace
