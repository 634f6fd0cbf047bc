// Find on disk without its window: the folder walk over a temporary drive, the
// per-folder counts and sizes, the summary and the column comparisons.

#include "main/catalogue/DiskSearch.h"
#include "tests/support/Environment.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Makes X: stand for a temporary folder, so DiskSearch walks a real folder tree while the tests
// hand it paths such as X:\p. File, Folder and Link take paths relative to that root. The drive
// table is set up once temp is known to be valid and given up in TearDown, while temp still
// exists.
class DiskSearchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        drives.emplace(QFile::encodeName("X=" + temp.path() + ":fixed"));
    }
    void TearDown() override { drives.reset(); }

    // A file of size bytes (sparse) at a path relative to the drive's root.
    void File(const QString& relative, qint64 size = 10)
    {
        const QString path = temp.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }
    void Folder(const QString& relative) { ASSERT_TRUE(QDir().mkpath(temp.filePath(relative))); }
    void Link(const QString& relative, const QString& target)
    {
        ASSERT_EQ(
            symlink(QFile::encodeName(target).constData(), QFile::encodeName(temp.filePath(relative)).constData()), 0);
    }

    QTemporaryDir temp;
    std::optional<DriveTable> drives;
};

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

}  // namespace

TEST_F(DiskSearchFixture, SubfoldersComeBeforeTheTreesBelowThemHiddenFoldersAndLinksLeftOut)
{
    Folder("a/deep/deeper");
    Folder("b/inner");
    Folder(".hidden/inside");
    Folder("c");
    Link("to-a", temp.filePath("a"));
    // Points back to the root, so a walk that followed links would go round in it.
    Link("a/loop", temp.path());
    File("c/file.jpg");

    DiskSearch search;
    QStringList list;
    search.ListSubfolders(QStringLiteral("X:\\"), list);
    ASSERT_EQ(Sorted(list),
              QStringList({"X:\\a", "X:\\a\\deep", "X:\\a\\deep\\deeper", "X:\\b", "X:\\b\\inner", "X:\\c"}));
    // The root's own subfolders first, then a's tree before b's when a comes first.
    EXPECT_EQ(Sorted(list.mid(0, 3)), QStringList({"X:\\a", "X:\\b", "X:\\c"}));
    const qsizetype a = list.indexOf("X:\\a"), b = list.indexOf("X:\\b");
    const qsizetype deep = list.indexOf("X:\\a\\deep"), inner = list.indexOf("X:\\b\\inner");
    // Which sibling comes first is left open, so the order is tested as a relation: if a is listed
    // before b, then a\deep and a\deep\deeper both come before b\inner, and the other way round if
    // b is first.
    EXPECT_EQ(a < b, deep < inner);
    EXPECT_EQ(list.indexOf("X:\\a\\deep\\deeper") < inner, a < b);

    QStringList none;
    search.ListSubfolders(QStringLiteral("X:\\missing"), none);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(DiskSearchFixture, CountsTheFilterExtensionsHiddenFilesIncludedFoldersNever)
{
    File("p/one.JPG", 100);
    File("p/two.jpeg", 200);
    File("p/.hidden.png", 300);
    File("p/clip.avi", 400);
    File("p/note.txt", 500);
    File("p/noext", 600);
    Folder("p/folder.jpg");
    Link("p/link.gif", temp.filePath("p/one.JPG"));
    Link("p/dangling.bmp", temp.filePath("p/gone.bmp"));

    struct Case {
        int format;
        int count;
        double bytes;
    };
    // Format 0 counts one.JPG, two.jpeg, .hidden.png, clip.avi and link.gif, the link with the 100
    // bytes of its target: 1100 bytes in 5 files. folder.jpg is a folder and dangling.bmp has no
    // target, so neither counts.
    const Case cases[] = {
        {0, 5, 100 + 200 + 300 + 400 + 100}, {1, 2, 300}, {3, 1, 300}, {4, 1, 100}, {10, 1, 400}, {2, 0, 0}, {9, 0, 0}};
    DiskSearch search;
    for (const Case& c : cases) {
        search.FormatIndex = c.format;
        // A value no count can give: where 0 files match, the call itself must set the bytes to 0
        // and not just leave them.
        search.FolderImageBytes = -1;
        EXPECT_EQ(search.CountImageFiles(QStringLiteral("X:\\p")), c.count) << FindFormatCaptions()[size_t(c.format)];
        EXPECT_EQ(search.FolderImageBytes, c.bytes) << FindFormatCaptions()[size_t(c.format)];
    }
    EXPECT_EQ(search.CountImageFiles(QStringLiteral("X:\\nothing")), 0);
    EXPECT_EQ(search.FolderImageBytes, 0);
}

TEST_F(DiskSearchFixture, AStopEndsTheWalkAtTheNextEntry)
{
    for (int i = 0; i < 20; ++i)
        Folder(QStringLiteral("f%1/g").arg(i));
    DiskSearch search;
    // With an interval of 0 the pump need not wait for time to pass, so the stop comes after a few
    // entries however fast the walk is. No pump may follow the third, which stops it.
    search.PumpInterval = 0;
    int pumps = 0;
    search.Pump = [&] {
        if (++pumps == 3)
            search.Stop();
    };
    QStringList list;
    search.ListSubfolders(QStringLiteral("X:\\"), list);
    EXPECT_EQ(pumps, 3);
    EXPECT_LE(list.size(), 3);
    // Restart has to lift the stop for the second walk to run. That walk finds 20 folders and the
    // g in each, 40 in all.
    search.Restart();
    list.clear();
    search.Pump = nullptr;
    search.ListSubfolders(QStringLiteral("X:\\"), list);
    EXPECT_EQ(list.size(), 40);
}

TEST(FindFormats, CaptionsAndExtensions)
{
    EXPECT_STREQ(FindFormatCaptions()[0], "All Supported Image Formats;");
    EXPECT_STREQ(FindFormatCaptions()[1], "JPEG Image Files -         (*.jpg; *.jpeg);");
    EXPECT_STREQ(FindFormatCaptions()[7], "Photoshop Image Files - (*.psd);");
    EXPECT_STREQ(FindFormatCaptions()[9], "Icon Files -                      (*.ico);");
    EXPECT_STREQ(FindFormatCaptions()[10], "Video Files -                    (*.avi);");
    EXPECT_EQ(FindFormatExtensions(0).size(), 12u);
    EXPECT_EQ(FindFormatExtensions(8), (std::vector<QString>{".wmf", ".emf"}));
}

TEST(FolderSize, MegabytesToThreeDecimalsAndWholeMegabytesHalfToEven)
{
    struct Case {
        double bytes;
        const char* text;
        int64_t whole;
    };
    // A megabyte is 1048576 bytes, so 1572864 bytes are 1.5. Halves go to the even number: 1.5 and
    // 2.5 both give 2, 3.5 gives 4. 1000 bytes are about 0.00095 MB, shown as 0.001; 400 bytes are
    // about 0.00038 and show as 0.
    const Case cases[] = {{1572864, "1.5", 2}, {2621440, "2.5", 2}, {3670016, "3.5", 4},        {1048576, "1", 1},
                          {1000, "0.001", 0},  {400, "0", 0},       {123456789, "117.738", 118}};
    for (const Case& c : cases) {
        EXPECT_EQ(FolderSizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
        EXPECT_EQ(FolderSizeWholeMB(c.bytes), c.whole) << c.bytes;
    }
    PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FolderSizeText(1572864), "1,5");
    EXPECT_EQ(FindSummaryText(7, 3, 12), "7 image files in 3 directories. Total size (roughly): 12 MB");
}

TEST(FindCompare, ColumnsCompareByTheirKindInTheGivenDirection)
{
    // Columns: 0 the path, 1 the count, 2 the size.
    struct Case {
        int column;
        const char* a;
        const char* b;
        int ascending;
    };
    // In character order "_" comes after "B" but before "b", so the first case fits paths folded
    // to upper case and would turn round in lower case. Counts and sizes compare as numbers: as
    // text, "9" would come after "10" and "10.5" before "9.75".
    const Case cases[] = {
        {0, "X:\\ab", "X:\\a_b", -1}, {0, "X:\\Photos", "x:\\photos", 0},
        {0, "X:\\b", "X:\\a\\z", 1},  {1, "9", "10", -1},
        {1, "12", "12", 0},           {2, "10.5", "9.75", 1},
        {2, "0.001", "0", 1},
    };
    for (const Case& c : cases) {
        const FindSortKey a = MakeFindSortKey(c.column, QString::fromLatin1(c.a));
        const FindSortKey b = MakeFindSortKey(c.column, QString::fromLatin1(c.b));
        // The result is exactly -1, 0 or 1, and the opposite direction negates it, so equal keys
        // stay equal either way.
        EXPECT_EQ(CompareFindSortKeys(c.column, a, b, 1), c.ascending) << c.a << " " << c.b;
        EXPECT_EQ(CompareFindSortKeys(c.column, a, b, -1), -c.ascending) << c.a << " " << c.b;
    }
}
