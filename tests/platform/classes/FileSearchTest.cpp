/*
 * Tests Windows-style file search and path helpers against real files on a file system with mode
 * bits. Two ways of writing a path run through it: drive paths with backslashes go to the
 * functions under test, while native paths create the files and check the results. The listing
 * tests search with FindFirst and then FindNext until a result other than 0 comes back. The mask
 * and path text tests at the end need no files.
 */
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace {

// Every entry FindFirst/FindNext give for the pattern: name -> attributes.
std::map<QString, int> search(const QString& pattern, int attr)
{
    std::map<QString, int> found;
    TSearchRec rec;
    // A result of 0 is an entry; any other ends the loop, be it the end of the list or a missing
    // folder. The map sorts by name, so the tests do not depend on the order in which entries are
    // found.
    for (int result = FindFirst(pattern, attr, rec); result == 0; result = FindNext(rec))
        found[rec.Name] = rec.Attr;
    FindClose(rec);
    return found;
}

// Seven entries that pull name and kind apart: y.jpg is a folder with a picture's name, .cache a
// folder whose name starts with a dot, noext a file without one. The fixture is built afresh for
// every test, so a test may change or add entries.
class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.write("a.jpg", "abc");
        folder.write("RO.JPG", "x");
        QFile::setPermissions(folder.native("RO.JPG"),
                              QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        folder.write(".hidden.jpg", "x");
        folder.write("noext", "x");
        QDir().mkpath(folder.native("sub"));
        QDir().mkpath(folder.native("y.jpg"));
        QDir().mkpath(folder.native(".cache"));
    }

    TempFolder folder;
};

}  // namespace

TEST_F(FileSearchTest, AttributesComeFromTheModeBits)
{
    const std::map<QString, int> expected{
        {"a.jpg", faArchive},
        {"RO.JPG", faArchive | faReadOnly},  // read-only by its mode, even for root
        {".hidden.jpg", faArchive | faHidden},
        {"noext", faArchive},
        {"sub", faDirectory},
        {"y.jpg", faDirectory},
        {".cache", faDirectory},  // a directory is a directory and nothing else
    };
    EXPECT_EQ(search(folder.path("*.*"), faAnyFile), expected);  // no "." or ".."
}

TEST_F(FileSearchTest, HiddenAndDirectoryEntriesNeedTheirAttribute)
{
    using Names = std::map<QString, int>;
    // With no attribute asked for, plain files still come, read-only ones too. faDirectory and
    // faHidden add their entries to these instead of replacing them, and the mask still applies:
    // *.jpg with faDirectory gives y.jpg but not sub.
    EXPECT_EQ(search(folder.path("*.*"), 0),
              (Names{{"a.jpg", faArchive}, {"RO.JPG", faArchive | faReadOnly}, {"noext", faArchive}}));
    EXPECT_EQ(search(folder.path("*.jpg"), faDirectory),
              (Names{{"a.jpg", faArchive}, {"RO.JPG", faArchive | faReadOnly}, {"y.jpg", faDirectory}}));
    EXPECT_EQ(search(folder.path("*.jpg"), faHidden),
              (Names{{"a.jpg", faArchive}, {"RO.JPG", faArchive | faReadOnly}, {".hidden.jpg", faArchive | faHidden}}));
}

TEST_F(FileSearchTest, RecordAndResultCodes)
{
    QFile::resize(folder.native("a.jpg"), 5000000000LL);  // sparse: sizes are 64-bit
    QFile file(folder.native("a.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // An odd second with a fraction: 5.7 is cut to 4, the even second below, and not rounded to 6.
    const QDateTime written(QDate(2024, 3, 5), QTime(13, 2, 5, 700));
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();

    TSearchRec rec;
    ASSERT_EQ(FindFirst(folder.path("A.JPG"), faAnyFile, rec), frFound);
    EXPECT_EQ(rec.Name, "a.jpg");
    EXPECT_EQ(rec.Size, 5000000000LL);
    EXPECT_EQ(rec.Time, QDateTime(QDate(2024, 3, 5), QTime(13, 2, 4)));  // 2-second steps
    EXPECT_EQ(FindNext(rec), frNoMoreFiles);
    FindClose(rec);

    // An existing folder without a match and a folder that is not there have different codes.
    // After a failed FindFirst, FindNext answers that there is nothing more.
    EXPECT_EQ(FindFirst(folder.path("*.png"), faAnyFile, rec), frFileNotFound);
    EXPECT_EQ(FindFirst(folder.path("missing\\*.*"), faAnyFile, rec), frPathNotFound);
    EXPECT_EQ(FindNext(rec), frNoMoreFiles);
}

TEST(FileSearch, EveryNameListedReachesItsOwnFileAndTheOthersAreNamed)
{
    TempFolder folder;
    struct Case {
        QByteArray native;
        QString listed;  // empty: left out, and named so
        QString named;
    };
    const Case cases[] = {
        {"ok.bmp", QStringLiteral("ok.bmp"), {}},
        {"line\nbreak.jpg", QStringLiteral("line\uF00Abreak.jpg"), {}},
        {"back\\slash.jpg", QStringLiteral("back\uF05Cslash.jpg"), {}},
        {"tab\t\r.jpg", QStringLiteral("tab\uF009\uF00D.jpg"), {}},
        // A name in UTF-8 with the replacement character itself, and two that
        // are not UTF-8 and would decode to that very name.
        {"a\xef\xbf\xbd.jpg", QStringLiteral("a\uFFFD.jpg"), {}},
        {"a\xff.jpg", {}, QStringLiteral("a\\xFF.jpg")},
        {"a\xfe.jpg", {}, QStringLiteral("a\\xFE.jpg")},
        {"caf\xe9.jpg", {}, QStringLiteral("caf\\xE9.jpg")},
        // A name holding a stand-in of its own could be taken for another.
        {"\xef\x81\x9c.jpg", {}, QStringLiteral("\uF05C.jpg")},
    };
    const QByteArray nativeFolder = QFile::encodeName(QFileInfo(folder.native("x")).path()) + '/';
    const QString driveFolder = folder.path("x").chopped(1);
    int size = 1;
    for (const Case& c : cases) {
        const QByteArray path = nativeFolder + c.native;
        FILE* file = std::fopen(path.constData(), "wb");
        ASSERT_NE(file, nullptr);
        // Each file gets a size of its own, 1 to 9 bytes, so the size found later tells which file
        // a name really reached. The text must be at least as long as the number of cases.
        std::fwrite("0123456789", 1, size_t(size++), file);
        std::fclose(file);
    }
    std::map<QString, int64_t> found;
    TSearchRec rec;
    for (int result = FindFirst(driveFolder + "*.*", faAnyFile, rec); result == 0; result = FindNext(rec))
        found[rec.Name] = rec.Size;
    FindClose(rec);
    std::map<QString, int64_t> expected;
    QStringList named;
    size = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.native.toStdString());
        // Counted up before the left-out names are skipped, or the sizes would fall out of step
        // with the files written above.
        const int64_t bytes = size++;
        if (c.listed.isEmpty()) {
            named << c.named;
            continue;
        }
        expected[c.listed] = bytes;
        // The drive path of the listed name is the file's own native path, both ways.
        const QString drivePath = driveFolder + c.listed;
        EXPECT_EQ(QFile::encodeName(ToNativePath(drivePath)), nativeFolder + c.native);
        EXPECT_EQ(ToDrivePath(ToNativePath(drivePath)), drivePath);
        TSearchRec one;
        ASSERT_TRUE(FindEntry(drivePath, one));
        EXPECT_EQ(one.Size, bytes);
    }
    EXPECT_EQ(found, expected);
    QStringList unlisted = UnlistedNames(driveFolder);
    unlisted.sort();
    named.sort();
    EXPECT_EQ(unlisted, named);
    for (const Case& c : cases)
        std::remove((nativeFolder + c.native).constData());  // beyond what the temporary folder can remove
}

TEST_F(FileSearchTest, OneEntryIsDescribedAsTheSearchDescribesIt)
{
    // Each entry of the folder, looked up by its own name, gives the record the
    // listing gives; a name in another case, a missing name or a dangling link
    // gives none.
    QFile::link(folder.native("nowhere"), folder.native("dangling.jpg"));
    TSearchRec listed;
    for (int result = FindFirst(folder.path("*.*"), faAnyFile, listed); result == frFound; result = FindNext(listed)) {
        TSearchRec rec;
        // FindEntry gives no record for the dangling link, so this also shows that the listing
        // leaves the link out.
        ASSERT_TRUE(FindEntry(folder.path(listed.Name), rec)) << listed.Name.toStdString();
        EXPECT_EQ(rec.Name, listed.Name);
        EXPECT_EQ(rec.Attr, listed.Attr) << listed.Name.toStdString();
        EXPECT_EQ(rec.Size, listed.Size);
        EXPECT_EQ(rec.Time, listed.Time);
    }
    TSearchRec rec;
    // Unlike FindFirst, which finds a.jpg through A.JPG, the lookup of one entry wants the exact
    // case.
    EXPECT_FALSE(FindEntry(folder.path("A.JPG"), rec));
    EXPECT_FALSE(FindEntry(folder.path("missing.jpg"), rec));
    EXPECT_FALSE(FindEntry(folder.path("dangling.jpg"), rec));
}

TEST_F(FileSearchTest, SubFoldersAreTheFoldersTheSearchFinds)
{
    // Links are followed: one to a folder is a folder, one to a file or to
    // nothing is none; a name no program name holds is left out.
    QFile::link(folder.native("sub"), folder.native("to-sub"));
    QFile::link(folder.native("a.jpg"), folder.native("to-file"));
    QFile::link(folder.native("nowhere"), folder.native("dangling"));
    // The byte 0xFF occurs in no UTF-8 text, so this folder is made from raw bytes with mkdir and
    // not through a QString.
    const QByteArray undecodable = QFile::encodeName(folder.native("sub")) + "\xff";
    ASSERT_EQ(::mkdir(undecodable.constData(), 0755), 0);
    QStringList searched;
    for (const auto& [name, attr] : search(folder.path("*.*"), faDirectory))
        if (attr & faDirectory)
            searched << name;
    QStringList names = SubFolderNames(folder.path(""));
    names.sort();
    EXPECT_EQ(names, searched);
    EXPECT_EQ(names, (QStringList{".cache", "sub", "to-sub", "y.jpg"}));
    EXPECT_EQ(SubFolderNames(folder.path("sub\\")), QStringList());
    EXPECT_EQ(SubFolderNames(folder.path("missing\\")), QStringList());
    ::rmdir(undecodable.constData());
}

TEST_F(FileSearchTest, FilesAndFolders)
{
    EXPECT_TRUE(FileExists(folder.path("a.jpg")));
    EXPECT_FALSE(FileExists(folder.path("sub")));
    EXPECT_FALSE(FileExists(folder.path("missing.jpg")));
    EXPECT_TRUE(DirectoryExists(folder.path("sub\\")));
    EXPECT_FALSE(DirectoryExists(folder.path("a.jpg")));
    // Makes the missing levels x, y and z in one call. It fails where a level is already a file,
    // and for an empty path.
    EXPECT_TRUE(ForceDirectories(folder.path("x\\y\\z\\")));
    EXPECT_TRUE(QFileInfo(folder.native("x/y/z")).isDir());
    EXPECT_FALSE(ForceDirectories(folder.path("a.jpg\\inside")));
    EXPECT_FALSE(ForceDirectories(""));
}

TEST(FileNames, MasksMatchAsTheFileSearchDoes)
{
    // The corners of the rule: *.* also takes names without a dot, and name.* takes plain name. A
    // question mark stands for exactly one character. In img*1.jpg the star has to take _0 and
    // leave the 1 to the mask. The star alone matches even an empty name, while an empty mask does
    // not match a.
    const struct {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"a.jpg", "*.jpg", true},
        {"A.JPG", "*.jpg", true},
        {"x.jpeg", "*.jpg", false},
        {"x.jpg.bak", "*.jpg", false},
        {"noext", "*.*", true},
        {"noext", "*", true},
        {"a.b.c", "*.*", true},
        {"ab.jpg", "?.jpg", false},
        {"a.jpg", "?.jpg", true},
        {"name", "name.*", true},
        {"name.txt", "NAME.*", true},
        {"img_01.jpg", "img*1.jpg", true},
        {"", "*", true},
        {"a", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

TEST(FileNames, PathTexts)
{
    EXPECT_EQ(ExtractFilePath("C:\\Photos\\2008\\a.jpg"), "C:\\Photos\\2008\\");
    EXPECT_EQ(ExtractFilePath("C:a.jpg"), "C:");
    EXPECT_EQ(ExtractFilePath("a.jpg"), "");
    EXPECT_EQ(ExtractFileName("C:\\Photos\\a.b.jpg"), "a.b.jpg");
    EXPECT_EQ(ExtractFileName("C:\\Photos\\"), "");
    // Only the last dot counts, and only within the name: the one in Pho.tos is ignored. A name
    // that starts with its only dot is extension from end to end.
    EXPECT_EQ(ExtractFileExt("C:\\Photos\\a.b.JPG"), ".JPG");
    EXPECT_EQ(ExtractFileExt("C:\\Pho.tos\\noext"), "");
    EXPECT_EQ(ExtractFileExt("C:\\x\\.hidden"), ".hidden");
    EXPECT_EQ(IncludeTrailingBackslash("C:\\Photos"), "C:\\Photos\\");
    EXPECT_EQ(IncludeTrailingBackslash("C:\\"), "C:\\");
    EXPECT_EQ(ExcludeTrailingBackslash("C:\\Photos\\"), "C:\\Photos");
    EXPECT_EQ(ExcludeTrailingBackslash("C:\\Photos"), "C:\\Photos");
}

TEST(FileNames, AColonIsADriveOnlyAfterTheLetterThatStartsAPath)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    };
    // A colon may stand in a file name here, so only the one after the first letter is a drive.
    // 12:30 party.jpg stays whole instead of losing its hour to the folder, and a.b:c has the
    // extension .b:c because the colon does not end it.
    const Case cases[] = {
        {"C:\\Photos\\12:30 party.jpg", "C:\\Photos\\", "12:30 party.jpg", ".jpg"},
        {"C:\\Photos\\a:b.png", "C:\\Photos\\", "a:b.png", ".png"},
        {"C:\\Photos\\:x.bmp", "C:\\Photos\\", ":x.bmp", ".bmp"},
        {"C:\\Photos\\a.b:c", "C:\\Photos\\", "a.b:c", ".b:c"},
        {"C:\\12:30\\a.jpg", "C:\\12:30\\", "a.jpg", ".jpg"},
        {"C:a.jpg", "C:", "a.jpg", ".jpg"},
        {"C:", "C:", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFilePath(c.path), c.folder);
        EXPECT_EQ(ExtractFileName(c.path), c.name);
        EXPECT_EQ(ExtractFileExt(c.path), c.extension);
    }
}
