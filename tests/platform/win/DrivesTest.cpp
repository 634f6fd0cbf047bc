// The drive map: the table from PIXVALE_DRIVES, conversions both ways, the
// longest matching root, drive types and labels, media from the mounts table and
// their letters kept across runs in the registry stand-in.

#include "TestSupport.h"

#include "platform/core/Paths.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"

#include <gtest/gtest.h>

namespace {

// The volume label the table gives a drive letter.
QString LabelOf(char letter)
{
    const DriveInfo* drive = Drives::Find(QChar(letter));
    return drive ? drive->label : QStringLiteral("<no drive>");
}

class DriveTable : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::optional<ScopedEnv> env;

    void SetUp() override
    {
        // C: the temporary folder, E: a folder inside it (a nested drive), F: a "CD".
        QDir().mkpath(dir.path() + "/photos/stick");
        QDir().mkpath(dir.path() + "/disc");
        const QByteArray root = QFile::encodeName(dir.path());
        env.emplace("PIXVALE_DRIVES",
                    "C=" + root + ":fixed;E=" + root + "/photos/stick/:removable:STICK;" + "F=" + root
                        + "/disc:cdrom:PHOTOS;D=/");
        Drives::Reload();
    }
    void TearDown() override
    {
        env.reset();
        Drives::Reload();
    }
};

TEST_F(DriveTable, ConvertsBothWaysThroughTheLongestMatchingRoot)
{
    const QString root = dir.path();
    struct Case {
        QString native;
        QString drive;
    };
    const Case cases[] = {
        {root, "C:\\"},
        {root + "/photos/a.jpg", "C:\\photos\\a.jpg"},
        {root + "/photos/stick", "E:\\"},
        {root + "/photos/stick/2008/b.png", "E:\\2008\\b.png"},
        {root + "/photos/sticker/c.png", "C:\\photos\\sticker\\c.png"},  // a longer name, not inside E:
        {root + "/disc/d.jpg", "F:\\d.jpg"},
        {"/usr/share/x.bmp", "D:\\usr\\share\\x.bmp"},
        {"/", "D:\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToDrivePath(c.native), c.drive) << c.native.toStdString();
        EXPECT_EQ(ToNativePath(c.drive), c.native) << c.drive.toStdString();
    }
    // Lower-case letters, forward slashes, "." and ".." inside a drive.
    EXPECT_EQ(ToNativePath("e:\\2008\\.\\x\\..\\b.png"), root + "/photos/stick/2008/b.png");
    EXPECT_EQ(ToNativePath("E:/2008/b.png"), root + "/photos/stick/2008/b.png");
    // ".." never leaves the drive.
    EXPECT_EQ(ToNativePath("E:\\..\\..\\secret.txt"), root + "/photos/stick/secret.txt");
    // A letter with no drive maps to nothing that exists or could be created.
    EXPECT_FALSE(QFileInfo::exists(ToNativePath("Q:\\")));
    EXPECT_FALSE(QDir().mkpath(ToNativePath("Q:\\new folder")));
    // A folder's trailing backslash has no native counterpart.
    EXPECT_EQ(ToNativePath("C:\\photos\\"), root + "/photos");
}

TEST_F(DriveTable, TypesLabelsAndTheDriveMask)
{
    EXPECT_EQ(GetDriveType("C:\\photos\\"), dtFixed);
    EXPECT_EQ(GetDriveType("E:\\"), dtRemovable);
    EXPECT_EQ(GetDriveType("F:\\d.jpg"), dtCDROM);  // a plain folder typed as CD
    EXPECT_EQ(GetDriveType("G:\\"), dtNoRootDir);
    EXPECT_EQ(GetDriveType("photos\\a.jpg"), dtNoRootDir);
    EXPECT_EQ(LabelOf('F'), "PHOTOS");
    EXPECT_EQ(LabelOf('e'), "STICK");
    EXPECT_EQ(LabelOf('C'), "");
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5));
}

TEST(MountsTable, PicksDiscsAndRemovableMediaAndDecodesEscapes)
{
    const QByteArray mounts = "/dev/sda2 / ext4 rw,relatime 0 0\n"
                              "proc /proc proc rw 0 0\n"
                              "/dev/sdb1 /media/me/MY\\040STICK vfat rw,nosuid 0 0\n"
                              "/dev/sr0 /mnt/cdrom iso9660 ro 0 0\n"
                              "/dev/sdc1 /run/media/me/CAMERA exfat rw 0 0\n"
                              "/dev/sdd1 /home/me/data ext4 rw 0 0\n"
                              "/dev/sr1 /media/me/BLURAY udf ro 0 0\n"
                              "/dev/sdb1 /media/me/MY\\040STICK vfat rw,nosuid 0 0\n";  // mounted twice: once
    const std::vector<Drives::MountedVolume> media = Drives::MediaVolumes(mounts);
    ASSERT_EQ(media.size(), 4u);
    EXPECT_EQ(media[0].mountPoint, "/media/me/MY STICK");
    EXPECT_EQ(media[0].device, "/dev/sdb1");
    EXPECT_EQ(Drives::MediaType(media[0]), dtRemovable);
    EXPECT_EQ(media[1].mountPoint, "/mnt/cdrom");
    EXPECT_EQ(Drives::MediaType(media[1]), dtCDROM);
    EXPECT_EQ(media[2].mountPoint, "/run/media/me/CAMERA");
    EXPECT_EQ(Drives::MediaType(media[3]), dtCDROM);
    EXPECT_TRUE(Drives::MediaVolumes("garbage\n\n \\\n").empty());
}

// The default table (no PIXVALE_DRIVES) with media from a test mount source.
class DefaultTable : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScopedEnv noTable{"PIXVALE_DRIVES", std::nullopt};
    ScopedEnv appData{"PIXVALE_APPDATA", QFile::encodeName(dir.path() + "/appdata")};
    std::vector<Drives::MountedVolume> mounted;

    Drives::MountedVolume volume(const QString& name, const QString& uuid, const QString& fs = "vfat")
    {
        QDir().mkpath(dir.path() + "/media/" + name);
        return {dir.path() + "/media/" + name, fs, "/dev/" + name, uuid, name};
    }
    QChar letterOf(const QString& name) const
    {
        for (const DriveInfo& d : Drives::All())
            if (d.nativeRoot == dir.path() + "/media/" + name)
                return d.letter;
        return QChar();
    }
    void SetUp() override
    {
        Drives::SetMountSource([this] { return mounted; });
        Win::InstallDriveLetterMemory();
    }
    void TearDown() override
    {
        Drives::SetMountSource(nullptr);
        Drives::SetLetterMemory(nullptr);
        Drives::Reload();
    }
};

TEST_F(DefaultTable, HomeIsCRootIsDAndMediaFollowFromE)
{
    mounted = {volume("stick", "1111-AAAA"), volume("disc", "", "iso9660")};
    Drives::Reload();
    const std::vector<DriveInfo>& all = Drives::All();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].letter, 'C');
    EXPECT_EQ(all[0].nativeRoot, QDir::cleanPath(QDir::homePath()));
    EXPECT_EQ(all[1].letter, 'D');
    EXPECT_EQ(all[1].nativeRoot, "/");
    EXPECT_EQ(letterOf("stick"), 'E');
    EXPECT_EQ(letterOf("disc"), 'F');
    EXPECT_EQ(GetDriveType("E:\\"), dtRemovable);
    EXPECT_EQ(GetDriveType("F:\\"), dtCDROM);
    EXPECT_EQ(LabelOf('F'), "disc");
    EXPECT_EQ(ToDrivePath(dir.path() + "/media/stick/a.jpg"), "E:\\a.jpg");
    EXPECT_FALSE(GetLogicalDrives() & 1u);  // never A:
}

TEST_F(DefaultTable, MediumKeepsItsLetterAcrossReloadsAndRuns)
{
    mounted = {volume("stick", "1111-AAAA"), volume("camera", "2222-BBBB")};
    Drives::Reload();
    EXPECT_EQ(letterOf("stick"), 'E');
    EXPECT_EQ(letterOf("camera"), 'F');

    // The stick is taken out: the camera keeps F:, E: stays free for the stick.
    mounted = {volume("camera", "2222-BBBB")};
    Drives::Reload();
    EXPECT_EQ(letterOf("camera"), 'F');
    EXPECT_EQ(Drives::Find('E'), nullptr);

    // A new medium does not take the absent stick's letter.
    mounted = {volume("camera", "2222-BBBB"), volume("phone", "3333-CCCC")};
    Drives::Reload();
    EXPECT_EQ(letterOf("phone"), 'G');

    // Next run (a fresh letter memory on the same registry file), other mount order.
    mounted = {volume("phone", "3333-CCCC"), volume("stick", "1111-AAAA"), volume("camera", "2222-BBBB")};
    Drives::SetLetterMemory(nullptr);
    Win::InstallDriveLetterMemory();
    EXPECT_EQ(letterOf("stick"), 'E');
    EXPECT_EQ(letterOf("camera"), 'F');
    EXPECT_EQ(letterOf("phone"), 'G');

    // The registry stand-in holds them.
    const QString key = "HKEY_LOCAL_MACHINE\\SYSTEM\\MountedDevices";
    EXPECT_EQ(Win::Registry().ReadString(key, "\\DosDevices\\E:"), "UUID=1111-AAAA");
    EXPECT_EQ(Win::Registry().ReadString(key, "\\DosDevices\\G:"), "UUID=3333-CCCC");
}

TEST_F(DefaultTable, MediaWithoutUuidAreRememberedByLabel)
{
    mounted = {volume("one", ""), volume("two", "")};
    Drives::Reload();
    mounted = {volume("two", "")};
    Drives::Reload();
    EXPECT_EQ(letterOf("two"), 'F');
}

}  // namespace
