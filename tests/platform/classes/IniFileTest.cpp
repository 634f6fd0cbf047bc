#include "platform/classes/IniFile.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QByteArray SampleIni =
    "; written by hand\r\n"
    "[Preferences]\r\n"
    "ThumbBack=-16777211\r\n"
    "  Create Thumbnails = 1  \r\n"
    "Stretch=0\r\n"
    "\r\n"
    "[PP3]\r\n"
    "Zoo=Zoo\r\n"
    "Alps=Alps\r\n"
    "Castle=Castle\r\n";

} // namespace

TEST(IniFile, NamesIgnoreCaseAndKeysKeepTheFileOrder)
{
    TempFolder folder;
    folder.write("s.ini", SampleIni);
    const TIniFile ini(folder.path("s.ini"));

    EXPECT_EQ(ini.ReadSection("pp3"), QStringList({"Zoo", "Alps", "Castle"}));
    EXPECT_EQ(ini.ReadSections(), QStringList({"Preferences", "PP3"}));
    EXPECT_EQ(ini.ReadString("PREFERENCES", "create thumbnails", "x"), "1");
    EXPECT_EQ(ini.ReadInteger("preferences", "THUMBBACK", 0), -16777211);
    EXPECT_EQ(ini.ReadSectionValues("Preferences"),
              QStringList({"ThumbBack=-16777211", "Create Thumbnails=1", "Stretch=0"}));
    EXPECT_TRUE(ini.SectionExists("pp3"));
    EXPECT_FALSE(ini.SectionExists("PP4"));
    EXPECT_TRUE(ini.ValueExists("PP3", "alps"));
    EXPECT_FALSE(ini.ValueExists("PP3", "Lake"));
}

TEST(IniFile, WritesUpdateInPlaceAndKeepEveryOtherLine)
{
    TempFolder folder;
    folder.write("s.ini", SampleIni);
    TIniFile ini(folder.path("s.ini"));

    ini.WriteInteger("preferences", "create thumbnails", 0);  // existing key, other case
    ini.WriteString("Preferences", "FontName", "MS Sans Serif");  // new key of a section
    ini.WriteInteger("Sorted", "Count", -16777208);                // new section
    ini.WriteString("PP3", "ALPS", "Alps 2");

    EXPECT_EQ(folder.read("s.ini"),
              QByteArray("; written by hand\r\n"
                         "[Preferences]\r\n"
                         "ThumbBack=-16777211\r\n"
                         "Create Thumbnails=0\r\n"
                         "Stretch=0\r\n"
                         "FontName=MS Sans Serif\r\n"
                         "\r\n"
                         "[PP3]\r\n"
                         "Zoo=Zoo\r\n"
                         "Alps=Alps 2\r\n"
                         "Castle=Castle\r\n"
                         "\r\n"
                         "[Sorted]\r\n"
                         "Count=-16777208\r\n"));

    // Every write reached the file at once: a second object sees it.
    EXPECT_EQ(TIniFile(folder.path("s.ini")).ReadInteger("SORTED", "count", 0), -16777208);

    ini.DeleteKey("pp3", "zoo");
    ini.EraseSection("preferences");
    ini.DeleteKey("PP3", "missing");
    EXPECT_EQ(folder.read("s.ini"),
              QByteArray("; written by hand\r\n"
                         "[PP3]\r\n"
                         "Alps=Alps 2\r\n"
                         "Castle=Castle\r\n"
                         "\r\n"
                         "[Sorted]\r\n"
                         "Count=-16777208\r\n"));
}

TEST(IniFile, TheFirstWriteCreatesTheFile)
{
    TempFolder folder;
    TIniFile ini(folder.path("new.ini"));
    ini.DeleteKey("A", "b");
    ini.EraseSection("A");
    EXPECT_FALSE(QFile::exists(folder.native("new.ini")));  // nothing to remove, nothing written

    ini.WriteBool("Show", "On", true);
    ini.WriteString("Show", "Dir", "C:\\Photos\\");
    EXPECT_EQ(folder.read("new.ini"), QByteArray("[Show]\r\nOn=1\r\nDir=C:\\Photos\\\r\n"));
}

TEST(IniFile, IntegersFallBackToTheCallersDefault)
{
    const struct {
        QByteArray text;
        int expected;  // with default 77
    } cases[] = {
        {"-16777211", -16777211}, {"0xFF000005", -16777211}, {"0x10", 16}, {" 42 ", 42}, {"+5", 5},
        {"-2147483648", -2147483647 - 1}, {"abc", 77}, {"", 77}, {"12abc", 77}, {"1.5", 77},
        {"2147483648", 77}, {"0x", 77}, {"0x1FFFFFFFF", 77}, {"- 1", 77},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        folder.write("s.ini", "[S]\r\nKey=" + c.text + "\r\n");
        const TIniFile ini(folder.path("s.ini"));
        EXPECT_EQ(ini.ReadInteger("S", "Key", 77), c.expected) << c.text.toStdString();
    }
    const TIniFile ini(folder.path("s.ini"));
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 200), 200);
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 110), 110);
    EXPECT_EQ(ini.ReadInteger("NoSection", "Key", -1), -1);
    EXPECT_TRUE(ini.ReadBool("S", "Key", true));  // "- 1" is no number
    folder.write("s.ini", "[S]\r\nKey=2\r\nZero=0\r\n");
    EXPECT_TRUE(ini.ReadBool("S", "Key", false));
    EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
}

TEST(IniFile, ValueForms)
{
    TempFolder folder;
    folder.write("s.ini", "[S]\r\nQuoted=\"  a b \"\r\nSingle='x'\r\nHalf=\"x\r\nEmpty=\r\nnot a key\r\n");
    TIniFile ini(folder.path("s.ini"));
    EXPECT_EQ(ini.ReadString("S", "Quoted", "d"), "  a b ");
    EXPECT_EQ(ini.ReadString("S", "Single", "d"), "x");
    EXPECT_EQ(ini.ReadString("S", "Half", "d"), "\"x");
    EXPECT_EQ(ini.ReadString("S", "Empty", "d"), "");  // present, so not the default
    EXPECT_EQ(ini.ReadString("S", "not a key", "d"), "d");
    EXPECT_EQ(ini.ReadSection("S"), QStringList({"Quoted", "Single", "Half", "Empty"}));

    // A line break in a value would start a new line of the file.
    ini.WriteString("S", "Dir", "a\r\n[Evil]\nb");
    EXPECT_EQ(ini.ReadString("S", "Dir", ""), "a  [Evil] b");
    EXPECT_FALSE(ini.SectionExists("Evil"));
    // Names that cannot stand in the file are refused.
    EXPECT_THROW(ini.WriteString("S", "a=b", "1"), EIniFileException);
    EXPECT_THROW(ini.WriteString("S", "[T]", "1"), EIniFileException);
    EXPECT_THROW(ini.WriteString("S]x", "k", "1"), EIniFileException);
}

TEST(IniFile, DamagedFileReadsAsDefaultsAndKeepsItsBytes)
{
    TempFolder folder;
    static const char raw[] = "\x00\xFF\xFE garbage \x80\x81\r\n[Unclosed\r\nKey=\xC3(\r\n=no name\r\n\x00\x00";
    const QByteArray damaged(raw, sizeof raw - 1);
    folder.write("s.ini", damaged);
    TIniFile ini(folder.path("s.ini"));
    EXPECT_EQ(ini.ReadInteger("Preferences", "Time", 5), 5);
    EXPECT_EQ(ini.ReadSection("Unclosed"), QStringList({"Key"}));

    ini.WriteInteger("Preferences", "Time", 7);
    // The lines it did not change keep their bytes.
    EXPECT_EQ(folder.read("s.ini"), damaged + "\r\n\r\n[Preferences]\r\nTime=7\r\n");
    EXPECT_EQ(ini.ReadInteger("Preferences", "Time", 5), 7);
}

TEST(IniFile, UnreadableOrReadOnlyFilesNeverRaiseOnReadAndRefuseWrites)
{
    TempFolder folder;
    // A folder where the file should be: reads give defaults, a write cannot replace it.
    QDir().mkpath(folder.native("dir.ini"));
    TIniFile dir(folder.path("dir.ini"));
    EXPECT_EQ(dir.ReadString("S", "K", "default"), "default");
    EXPECT_EQ(dir.ReadSections(), QStringList());
    EXPECT_THROW(dir.WriteString("S", "K", "v"), EIniFileException);

    // A read-only file (no write bit, so even root is refused) stays as it was.
    folder.write("ro.ini", "[S]\r\nK=1\r\n");
    QFile::setPermissions(folder.native("ro.ini"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    TIniFile readOnly(folder.path("ro.ini"));
    EXPECT_EQ(readOnly.ReadInteger("S", "K", 0), 1);
    try {
        readOnly.WriteInteger("S", "K", 2);
        FAIL() << "a read-only file was written";
    } catch (const EIniFileException& e) {
        EXPECT_TRUE(e.Message().contains("ro.ini")) << e.what();
        EXPECT_TRUE(e.Message().contains("read-only")) << e.what();
    }
    EXPECT_EQ(folder.read("ro.ini"), QByteArray("[S]\r\nK=1\r\n"));

    // A folder that does not exist.
    TIniFile nowhere(folder.path("missing\\s.ini"));
    EXPECT_EQ(nowhere.ReadInteger("S", "K", 3), 3);
    EXPECT_THROW(nowhere.WriteInteger("S", "K", 2), EIniFileException);
}
