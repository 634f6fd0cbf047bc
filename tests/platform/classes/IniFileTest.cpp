/*
 * Puts raw bytes into a temporary folder, opens them through TMemIniFile and checks both the
 * values read and the exact bytes that end up on disk. Write and delete calls change the object
 * alone; the file changes in UpdateFile, which is where a bad target raises EIniFileException.
 * Reading never raises: what is missing or unreadable comes back as the caller's default or an
 * empty list. TempFolder's path() gives the drive form handed to TMemIniFile, and native() the
 * form handed to Qt and system calls for the same file.
 */
#include "platform/classes/IniFile.h"
#include "platform/core/SafeWrite.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The comment line, the blank line and the padded "  Create Thumbnails = 1  " are there to show
// what a rewrite touches. An untouched line keeps its spaces, while a written one comes out as
// "Create Thumbnails=0".
const QByteArray SampleIni = "; written by hand\r\n"
                             "[Preferences]\r\n"
                             "ThumbBack=-16777211\r\n"
                             "  Create Thumbnails = 1  \r\n"
                             "Stretch=0\r\n"
                             "\r\n"
                             "[PP3]\r\n"
                             "Zoo=Zoo\r\n"
                             "Alps=Alps\r\n"
                             "Castle=Castle\r\n";

}  // namespace

TEST(IniFile, NamesIgnoreCaseAndKeysKeepTheFileOrder)
{
    TempFolder folder;
    folder.write("s.ini", SampleIni);
    const TMemIniFile ini(folder.path("s.ini"));

    EXPECT_EQ(ini.ReadSection("pp3"), QStringList({"Zoo", "Alps", "Castle"}));
    // Blanks around a key's name are not part of the name, so the padded line is listed trimmed.
    // The spelling is the file's, whatever case the caller uses for the section.
    EXPECT_EQ(ini.ReadSection("Preferences"), QStringList({"ThumbBack", "Create Thumbnails", "Stretch"}));
    // An unknown section is an empty list, not an error.
    EXPECT_EQ(ini.ReadSection("PP4"), QStringList());
    EXPECT_EQ(ini.ReadString("PREFERENCES", "create thumbnails", "x"), "1");
    EXPECT_EQ(ini.ReadInteger("preferences", "THUMBBACK", 0), -16777211);
    EXPECT_EQ(ini.ReadString("PP3", "alps", "x"), "Alps");
    // The section exists but the key does not, and the default still applies.
    EXPECT_EQ(ini.ReadString("PP3", "Lake", "x"), "x");
}

TEST(IniFile, WritesUpdateInPlaceAndKeepEveryOtherLine)
{
    TempFolder folder;
    folder.write("s.ini", SampleIni);
    TMemIniFile ini(folder.path("s.ini"));

    ini.WriteInteger("preferences", "create thumbnails", 0);      // existing key, other case
    // A new key goes after the section's last key, not after the blank line that separates it from
    // the next header. FontName therefore lands right under Stretch.
    ini.WriteString("Preferences", "FontName", "MS Sans Serif");  // new key of a section
    ini.WriteInteger("Sorted", "Count", -16777208);               // new section
    ini.WriteString("PP3", "ALPS", "Alps 2");
    ini.UpdateFile();

    // Keys written in another case keep the file's spelling: "create thumbnails" and "ALPS" change
    // only the values. The new section goes to the end with a blank line before it.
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

    // The file holds the writes: a second object sees them.
    EXPECT_EQ(TMemIniFile(folder.path("s.ini")).ReadInteger("SORTED", "count", 0), -16777208);

    // The object stays usable after UpdateFile; these deletions build on the state just written,
    // and a second UpdateFile writes them.
    ini.DeleteKey("pp3", "zoo");
    ini.DeleteKey("preferences", "THUMBBACK");
    // Deleting a key that does not exist is silently ignored.
    ini.DeleteKey("PP3", "missing");
    ini.UpdateFile();
    EXPECT_EQ(folder.read("s.ini"),
              QByteArray("; written by hand\r\n"
                         "[Preferences]\r\n"
                         "Create Thumbnails=0\r\n"
                         "Stretch=0\r\n"
                         "FontName=MS Sans Serif\r\n"
                         "\r\n"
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
    TMemIniFile ini(folder.path("new.ini"));
    // This deletion changes nothing in the object, and an object without changes does not touch
    // the disk. An UpdateFile that wrote regardless would leave an empty new.ini here.
    ini.DeleteKey("A", "b");
    ini.UpdateFile();
    EXPECT_FALSE(QFile::exists(folder.native("new.ini")));  // nothing to remove, nothing written

    ini.WriteInteger("Show", "On", 1);
    ini.WriteString("Show", "Dir", "C:\\Photos\\");
    ini.UpdateFile();
    // The first section of an empty file gets no blank line before it. Backslashes are plain
    // characters in a value, so the trailing one in the folder name survives.
    EXPECT_EQ(folder.read("new.ini"), QByteArray("[Show]\r\nOn=1\r\nDir=C:\\Photos\\\r\n"));
}

TEST(IniFile, IntegersFallBackToTheCallersDefault)
{
    // Hexadecimal text may use all 32 bits and wraps into the sign: 0xFF000005 is 4278190085, less
    // 4294967296 gives -16777211. Decimal text gets no such wrap, so 2147483648, one above the int
    // range, falls back, as does hexadecimal text that needs more than 32 bits. The smallest int
    // is spelled as a subtraction because 2147483648 itself does not fit an int.
    const struct {
        QByteArray text;
        int expected;  // with default 77
    } cases[] = {
        {"-16777211", -16777211},
        {"0xFF000005", -16777211},
        {"0x10", 16},
        {" 42 ", 42},
        {"+5", 5},
        {"-2147483648", -2147483647 - 1},
        {"abc", 77},
        {"", 77},
        {"12abc", 77},
        {"1.5", 77},
        {"2147483648", 77},
        {"0x", 77},
        {"0x1FFFFFFFF", 77},
        {"- 1", 77},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        folder.write("s.ini", "[S]\r\nKey=" + c.text + "\r\n");
        // A new object is needed in each round, because an object reads its file only once.
        const TMemIniFile ini(folder.path("s.ini"));
        // 77 is not the value of any accepted text in the table, so a fallback cannot be mistaken
        // for a parsed number.
        EXPECT_EQ(ini.ReadInteger("S", "Key", 77), c.expected) << c.text.toStdString();
    }
    const TMemIniFile ini(folder.path("s.ini"));
    // Two different defaults for the same missing key show that the result is the caller's value
    // and not a fixed one.
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 200), 200);
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 110), 110);
    EXPECT_EQ(ini.ReadInteger("NoSection", "Key", -1), -1);
}

TEST(IniFile, ValueForms)
{
    TempFolder folder;
    // One pair of matching quotes around a value is removed, which is how a value can keep its
    // outer blanks. Half has only an opening quote, so there the quote is part of the value.
    folder.write("s.ini", "[S]\r\nQuoted=\"  a b \"\r\nSingle='x'\r\nHalf=\"x\r\nEmpty=\r\nnot a key\r\n");
    TMemIniFile ini(folder.path("s.ini"));
    EXPECT_EQ(ini.ReadString("S", "Quoted", "d"), "  a b ");
    EXPECT_EQ(ini.ReadString("S", "Single", "d"), "x");
    EXPECT_EQ(ini.ReadString("S", "Half", "d"), "\"x");
    EXPECT_EQ(ini.ReadString("S", "Empty", "d"), "");  // present, so not the default
    // A line without an equals sign is no key: it can neither be read by name nor does it show up
    // in ReadSection.
    EXPECT_EQ(ini.ReadString("S", "not a key", "d"), "d");
    EXPECT_EQ(ini.ReadSection("S"), QStringList({"Quoted", "Single", "Half", "Empty"}));

    // A line break in a value would start a new line of the file.
    ini.WriteString("S", "Dir", "a\r\n[Evil]\nb");
    // CR and LF each turn into one space, so the pair leaves two and the lone LF one. The change
    // is visible before UpdateFile, so memory and file cannot disagree about the value.
    EXPECT_EQ(ini.ReadString("S", "Dir", ""), "a  [Evil] b");
    EXPECT_EQ(ini.ReadSection("Evil"), QStringList());
    // Names that cannot stand in the file are refused.
    EXPECT_THROW(ini.WriteString("S", "a=b", "1"), EIniFileException);
    // Written out, this key would start with a bracket and read back as a section header; "a=b"
    // would read back as key "a".
    EXPECT_THROW(ini.WriteString("S", "[T]", "1"), EIniFileException);
    // A closing bracket inside a section name would end the header too early.
    EXPECT_THROW(ini.WriteString("S]x", "k", "1"), EIniFileException);
}

TEST(IniFile, DamagedFileReadsAsDefaultsAndKeepsItsBytes)
{
    TempFolder folder;
    static const char raw[] = "\x00\xFF\xFE garbage \x80\x81\r\n[Unclosed\r\nKey=\xC3(\r\n=no name\r\n\x00\x00";
    // The length is taken from the array because the bytes contain zeros, at which a plain C
    // string would stop. Only the literal's own terminator is cut off; the two zero bytes at the
    // end belong to the test data.
    const QByteArray damaged(raw, sizeof raw - 1);
    folder.write("s.ini", damaged);
    TMemIniFile ini(folder.path("s.ini"));
    EXPECT_EQ(ini.ReadInteger("Preferences", "Time", 5), 5);
    // A header without its closing bracket still opens a section named by the rest of the line.
    // The line "=no name" has an empty name and is not listed.
    EXPECT_EQ(ini.ReadSection("Unclosed"), QStringList({"Key"}));

    ini.WriteInteger("Preferences", "Time", 7);
    // The damaged text has no line end after its last bytes, so two are added before the new
    // header: the first ends that line, the second makes the usual blank line.
    ini.UpdateFile();
    // The lines it did not change keep their bytes.
    EXPECT_EQ(folder.read("s.ini"), damaged + "\r\n\r\n[Preferences]\r\nTime=7\r\n");
    EXPECT_EQ(ini.ReadInteger("Preferences", "Time", 5), 7);
}

TEST(IniFile, UnreadableOrReadOnlyFilesNeverRaiseOnReadAndRefuseWrites)
{
    TempFolder folder;
    // A folder where the file should be: reads give defaults, a write cannot replace it.
    QDir().mkpath(folder.native("dir.ini"));
    TMemIniFile dir(folder.path("dir.ini"));
    EXPECT_EQ(dir.ReadString("S", "K", "default"), "default");
    EXPECT_EQ(dir.ReadSection("S"), QStringList());
    // The write is accepted in memory even though the target is a folder; the refusal comes from
    // UpdateFile.
    dir.WriteString("S", "K", "v");
    EXPECT_THROW(dir.UpdateFile(), EIniFileException);

    // A read-only file (no write bit, so even root is refused) stays as it was.
    folder.write("ro.ini", "[S]\r\nK=1\r\n");
    QFile::setPermissions(folder.native("ro.ini"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    TMemIniFile readOnly(folder.path("ro.ini"));
    EXPECT_EQ(readOnly.ReadInteger("S", "K", 0), 1);
    readOnly.WriteInteger("S", "K", 2);
    try {
        readOnly.UpdateFile();
        FAIL() << "a read-only file was written";
    } catch (const EIniFileException& e) {
        // The message has to name the file and the cause, since it is what a user would get to
        // see.
        EXPECT_TRUE(e.Message().contains("ro.ini")) << e.what();
        EXPECT_TRUE(e.Message().contains("read-only")) << e.what();
    }
    EXPECT_EQ(folder.read("ro.ini"), QByteArray("[S]\r\nK=1\r\n"));

    // A folder that does not exist.
    TMemIniFile nowhere(folder.path("missing\\s.ini"));
    EXPECT_EQ(nowhere.ReadInteger("S", "K", 3), 3);
    nowhere.WriteInteger("S", "K", 2);
    // UpdateFile creates a missing file but not a missing folder.
    EXPECT_THROW(nowhere.UpdateFile(), EIniFileException);
}

TEST(IniFile, FilesOfEveryKindReadAsTheyCanAndNeverWait)
{
    const QByteArray keys = "[Preferences]\r\nFontName=Ärial\r\nTime=9\r\n[Show]\r\nTabs=2\r\n";
    const QString text = QString::fromUtf8(keys);
    QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    // Splits each UTF-16 unit into two bytes in both orders. For Ä, U+00C4, that appends C4 00 to
    // the little endian text and 00 C4 to the big endian one.
    for (QChar c : text) {
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    enum Kind { File, Fifo, Device, Folder };
    struct Case {
        const char* name;
        Kind kind;
        QByteArray bytes;
        bool readable;  // the keys read back
    };
    // Junk is an ordinary file without the keys: it reads as defaults like the last three kinds,
    // but unlike them it may be rewritten.
    const Case cases[] = {
        {"UTF-8", File, keys, true},
        {"UTF-8 with a byte-order mark", File, "\xEF\xBB\xBF" + keys, true},
        {"UTF-16 little endian with a byte-order mark", File, utf16le, true},
        {"UTF-16 big endian with a byte-order mark", File, utf16be, true},
        {"LF line ends", File, QByteArray(keys).replace("\r\n", "\n"), true},
        {"junk", File, QByteArray("\x00\x01\x02\xFF\xFE\xFD junk", 12), false},
        {"a pipe", Fifo, {}, false},
        {"a device", Device, {}, false},
        {"a folder", Folder, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own folder, since the previous s.ini may be a pipe, a link or a
        // folder.
        TempFolder folder;
        const QString native = folder.native("s.ini");
        if (c.kind == File)
            folder.write("s.ini", c.bytes);
        else if (c.kind == Fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(native).constData(), 0644), 0);
        else if (c.kind == Device)
            ASSERT_TRUE(QFile::link("/dev/zero", native));
        else
            ASSERT_TRUE(QDir().mkpath(native));

        // Construction and reads must return at once. Opening a pipe that has no writer would
        // block, and /dev/zero never reaches an end, so a plain read of the whole file would hang
        // the test.
        TMemIniFile ini(folder.path("s.ini"));
        EXPECT_EQ(ini.ReadString("preferences", "fontname", "Sans"), c.readable ? "Ärial" : "Sans");
        EXPECT_EQ(ini.ReadInteger("Preferences", "Time", 5), c.readable ? 9 : 5);
        EXPECT_EQ(ini.ReadInteger("SHOW", "Tabs", 1), c.readable ? 2 : 1);

        ini.WriteInteger("Preferences", "Time", 12);
        if (c.kind != File) {
            // What cannot be read is never replaced.
            EXPECT_THROW(ini.UpdateFile(), EIniFileException);
            // A replacement would have left a regular file under this name.
            EXPECT_EQ(QFileInfo(native).isFile(), false);
            continue;
        }
        ini.UpdateFile();
        if (c.readable) {  // written back in the program's own form, every key kept
            // Whatever the encoding and line ends were, the result is UTF-8 without a byte-order
            // mark and with CRLF. No blank line appears before [Show], because the source had
            // none.
            EXPECT_EQ(folder.read("s.ini"), "[Preferences]\r\nFontName=Ärial\r\nTime=12\r\n[Show]\r\nTabs=2\r\n");
        }
        // This holds for the junk file too: a new object finds the written key behind the
        // unreadable bytes.
        EXPECT_EQ(TMemIniFile(folder.path("s.ini")).ReadInteger("Preferences", "Time", 5), 12);
    }
}

TEST(MemIniFile, ReadsTheFileOnceAndWritesItOnceInUpdateFile)
{
    TempFolder folder;
    folder.write("s.ini", SampleIni);
    TMemIniFile ini(folder.path("s.ini"));
    QFile::remove(folder.native("s.ini"));
    // Read once: the keys are there though the file is gone.
    EXPECT_EQ(ini.ReadSection("PP3"), QStringList({"Zoo", "Alps", "Castle"}));

    // Puts other content on the disk behind the object's back, to see which side wins in
    // UpdateFile.
    folder.write("s.ini", "[Other]\r\nKey=1\r\n");
    ini.WriteString("PP3", "Lake", "Lake");
    ini.DeleteKey("pp3", "zoo");
    ini.WriteInteger("Sorted", "Count", 3);
    EXPECT_EQ(folder.read("s.ini"), "[Other]\r\nKey=1\r\n");  // nothing written yet
    {
        // One write: a second one would fail.
        WriteFault secondWrite(EIO, QStringLiteral("s.ini"), 1);
        ini.UpdateFile();
        ini.UpdateFile();  // nothing changed since: nothing written
        // Zero failures means that the second UpdateFile did not even try to write.
        EXPECT_EQ(secondWrite.Failures(), 0);
    }
    // The object's lines replace the whole file, so [Other] is gone; changes made on disk after
    // the object was built are not merged. Lines that were not written keep even their padding.
    EXPECT_EQ(folder.read("s.ini"),
              QByteArray("; written by hand\r\n"
                         "[Preferences]\r\n"
                         "ThumbBack=-16777211\r\n"
                         "  Create Thumbnails = 1  \r\n"
                         "Stretch=0\r\n"
                         "\r\n"
                         "[PP3]\r\n"
                         "Alps=Alps\r\n"
                         "Castle=Castle\r\n"
                         "Lake=Lake\r\n"
                         "\r\n"
                         "[Sorted]\r\n"
                         "Count=3\r\n"));

    // A failed write keeps the file and says which file and why.
    ini.WriteInteger("Sorted", "Count", 4);
    WriteFault full(ENOSPC);
    try {
        ini.UpdateFile();
        FAIL() << "a failed write passed";
    } catch (const EIniFileException& e) {
        // The text combines the drive path, not the native one, with the system's wording for
        // ENOSPC.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Cannot write file \"%1\". No space left on device").arg(folder.path("s.ini")));
    }
    // The count is still 3, so the failed write of 4 neither cut the old file short nor replaced
    // it.
    EXPECT_TRUE(folder.read("s.ini").endsWith("Count=3\r\n"));
}

TEST(MemIniFile, TheFirstOfRepeatedNamesCounts)
{
    TempFolder folder;
    folder.write("s.ini",
                 "[PP1]\r\nItem 5=Caption 5\r\nOther=x\r\nitem 5=a second key of the same name\r\n"
                 "[pp1]\r\nLater=not counted\r\n");
    TMemIniFile ini(folder.path("s.ini"));
    // ReadSection lists a repeated key each time it occurs, though lookups by name reach only the
    // first.
    EXPECT_EQ(ini.ReadSection("PP1"), QStringList({"Item 5", "Other", "item 5"}));
    EXPECT_EQ(ini.ReadString("PP1", "ITEM 5", ""), "Caption 5");
    // The second [pp1] is not merged into the first; its keys cannot be reached by name.
    EXPECT_EQ(ini.ReadString("PP1", "Later", "none"), "none");
    // A write goes to the first key and a new key after the first section's last key.
    ini.WriteString("pp1", "item 5", "changed");
    ini.WriteString("PP1", "New", "n");
    ini.UpdateFile();
    // The repeated key and the second section pass through the rewrite unchanged.
    EXPECT_EQ(folder.read("s.ini"),
              "[PP1]\r\nItem 5=changed\r\nOther=x\r\nitem 5=a second key of the same name\r\n"
              "New=n\r\n[pp1]\r\nLater=not counted\r\n");
}
