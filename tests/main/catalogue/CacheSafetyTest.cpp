// What no damage can take: marks through a save cut short, cache files that
// are no regular files, names the line lists cannot hold, damaged video
// headers and folders that cannot be read.

#include "../ModesBindRoot.h"
#include "CatalogueFixture.h"
#include "main/catalogue/CacheFiles.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "tests/support/StringLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <iostream>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Puts the folder cache through damage and interruption and checks that ticks and comments
// survive. Most tests follow one path: show the folder so that its cache is written, mark entries
// in the catalogue's lists, save, spoil something on disk, then show the folder again. The value
// ShowFolder returns tells whether the cache was taken or rebuilt, and Marks compares what came
// back by name. The order matters: marks set in the lists reach the disk only with a save, and the
// spoiling has to follow that save.
QByteArray AviHeader(int32_t width, int32_t height, int length)
{
    // The buffer has at least 72 bytes because the height written at 68 ends there. The cut to the
    // wanted length comes last, so a length of 68 keeps the width and loses the height.
    QByteArray bytes(std::max(length, 72), '\0');
    qToLittleEndian<int32_t>(width, bytes.data() + 64);
    qToLittleEndian<int32_t>(height, bytes.data() + 68);
    return bytes.left(length);
}

// The helpers rely on the parallel lists of the catalogue: the same index in slBitMap, slFavorites
// and slComment means the same file.
class CacheSafetyTest : public CatalogueFixture {
protected:
    // "tick|comment" of every entry by name.
    std::map<QString, QString> Marks() const
    {
        // Keyed by name, so two states compare equal even when the entries stand in another order.
        std::map<QString, QString> marks;
        const FolderCatalogue& lists = catalogue.Lists();
        for (int i = 0; i < lists.Count(); ++i)
            marks[lists.slBitMap[i]] = lists.slFavorites[i] + QLatin1Char('|') + lists.slComment[i];
        return marks;
    }
    // Changes the lists in memory and leaves the cache files as they are until SaveCatalogue runs.
    // An unknown name ends this helper with a failure, but the calling test goes on.
    void SetMark(const QString& name, const QString& tick, const QString& comment)
    {
        FolderCatalogue& lists = catalogue.Lists();
        const int index = Entries(lists.slBitMap).indexOf(name);
        ASSERT_GE(index, 0) << name.toStdString();
        lists.slFavorites.SetString(index, tick);
        lists.slComment.SetString(index, comment);
    }
};

TEST_F(CacheSafetyTest, SaveCutShortAtAnyFileKeepsEveryMarkOfUnchangedNames)
{
    const QStringList names{"a.bmp", "b.bmp", "c.bmp"};
    for (const QString& name : names)
        WritePicture(name, 30, 30, Qt::darkCyan);
    ShowFolder();
    // Each round ticks another file and comments on the next one.
    const auto markRound = [&](int round) {
        // Clearing the three files first keeps marks of the round before from passing for marks of
        // this one.
        for (const QString& name : names)
            SetMark(name, QStringLiteral("0"), QString());
        // In round 4 the tick goes to names[1], b.bmp, and the comment "dunes, round 4" to
        // names[2], c.bmp.
        SetMark(names[round % 3], QStringLiteral("1"), QString());
        SetMark(names[(round + 1) % 3], QStringLiteral("0"), QStringLiteral("dunes, round %1").arg(round));
    };
    markRound(0);
    catalogue.SaveCatalogue(Cache());
    std::map<QString, QString> saved = Marks();

    // The save stops where a folder stands in place of one of its files; a
    // save killed there leaves the same files behind, less the blocked one.
    const QStringList order{CacheFiles::Marks,       CacheFiles::FileSize,     CacheFiles::ImageWidth,
                            CacheFiles::ImageHeight, CacheFiles::FileDateTime, CacheFiles::Favorites,
                            CacheFiles::Comment,     CacheFiles::Strip,        CacheFiles::BitMap};
    // Starts at 1 because round 0 was saved whole above; round 1 blocks the first file of the
    // order, the marks list.
    for (int round = 1; round <= order.size(); ++round) {
        const QString& blocked = order[round - 1];
        SCOPED_TRACE(blocked.toStdString());
        // Proves that the save closing the previous round was complete. Without a valid cache at
        // the start, the outcome below would say nothing about the blocked file.
        ASSERT_EQ(ShowFolder(), FolderShow::FromCache);
        ASSERT_EQ(Marks(), saved);
        // With the entries reversed, marks matched by position instead of by name would land on
        // the wrong files and show up below.
        catalogue.SortByKey(SortKey::Name, SortDirection::Descending);  // saved in another order
        markRound(round);
        const std::map<QString, QString> unsaved = Marks();
        // The file has to go first, since a folder cannot be made under a name that is taken.
        QFile::remove(Native(Cache() + blocked));
        ASSERT_TRUE(QDir(Native(Cache())).mkdir(blocked));
        EXPECT_THROW(catalogue.SaveCatalogue(Cache()), Exception);
        // Taken away before the next visit, so that visit meets a missing file and the rebuild can
        // write there again.
        ASSERT_TRUE(QDir(Native(Cache())).rmdir(blocked));

        // Only a save stopped before anything was replaced leaves a cache that validates.
        const bool untouched = blocked == CacheFiles::Marks;
        // Once the marks list has been replaced, the old lists no longer validate and the rebuild
        // takes its marks from the new list. So the unsaved marks are expected in eight rounds,
        // and the old ones when the marks list itself was blocked.
        EXPECT_EQ(ShowFolder(), untouched ? FolderShow::FromCache : FolderShow::Building);
        EXPECT_EQ(view.rowTexts(), names);
        EXPECT_EQ(Marks(), untouched ? saved : unsaved);
        // The next round starts from what survived here, written out whole.
        saved = Marks();
        catalogue.SaveCatalogue(Cache());
    }
}

TEST_F(CacheSafetyTest, MarksOfFilesChangedBetweenVisitsStayWithTheirOwnFiles)
{
    // A name the file system holds with a line break and a backslash.
    const QByteArray oddNative("odd\n\\.bmp");
    // The name as the program shows it differs from the bytes on disk, so the test keeps both and
    // nativeOf turns one into the other.
    const QString odd = ProgramName(oddNative);
    const auto nativeOf = [&](const QString& name) {
        return QFile::encodeName(Native(Folder)) + '/' + (name == odd ? oddNative : QFile::encodeName(name));
    };
    struct Mark {
        const char* tick;
        QString comment;
    };
    // The comment of b was typed over two lines; the cache holds it as one.
    const std::map<QString, Mark> saved{{"a.bmp", {"1", "sea"}},
                                        {"b.bmp", {"1", "Rome\r\nForum"}},
                                        {"c.bmp", {"0", "dunes"}},
                                        {"d.bmp", {"0", ""}},
                                        {odd, {"1", "odd"}}};
    struct Case {
        const char* what;
        QStringList removed;
        QList<std::pair<QString, QString>> renamed;
        QStringList added;
    };
    // Each case changes the set of names, so the old cache cannot validate and the marks have to
    // be carried over by name. Removing b.bmp moves the later entries up by one, which is where
    // matching by position would go wrong.
    const Case cases[] = {
        {"the file after a marked one removed", {"b.bmp"}, {}, {}},
        {"two removed and one added", {"a.bmp", "c.bmp"}, {}, {"e.bmp"}},
        {"one renamed", {}, {{"c.bmp", "c2.bmp"}}, {}},
        {"the name with a line break removed", {odd}, {}, {}},
        {"every file but one renamed", {}, {{"a.bmp", "a2.bmp"}, {"b.bmp", "b2.bmp"}, {"c.bmp", "c2.bmp"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(nativeOf(odd).constData());  // the one name QDir cannot remove
        QDir(Native(Folder)).removeRecursively();
        QDir(Native(Cache())).removeRecursively();
        QDir().mkpath(Native(Folder));
        // Writes one picture just to get its bytes, then removes it so that the folder holds the
        // saved names and nothing else. The copies are made with plain system calls because one
        // name contains a line break.
        WritePicture(QStringLiteral("src.bmp"), 20, 20, Qt::darkGreen);
        const QByteArray picture = ReadBytes(Folder + "src.bmp");
        QFile::remove(Native(Folder + "src.bmp"));
        const auto write = [&](const QString& name) {
            const int fd = ::open(nativeOf(name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, picture.constData(), size_t(picture.size())), picture.size());
            ::close(fd);
        };
        for (const auto& [name, mark] : saved)
            write(name);
        ASSERT_EQ(ShowFolder(), FolderShow::Building);
        // Each mark set as the commands set it, on its own row.
        const auto selectOnly = [&](const QString& name) {
            for (int row = 0; row < view.RowCount(); ++row)
                view.SetRowSelected(row, view.rows[row].text == name);
        };
        for (const auto& [name, mark] : saved) {
            // The selection is set again before each command, so the comment reaches the same row
            // whatever the tick did to the selection.
            selectOnly(name);
            ASSERT_TRUE(catalogue.TickSelected(QLatin1String(mark.tick) == QLatin1String("1")));
            selectOnly(name);
            ASSERT_TRUE(catalogue.CommentSelected(mark.comment));
        }

        std::map<QString, Mark> expected = saved;
        // The line break has to become a space because the comment list holds one line per entry;
        // a second line would shift every comment after it.
        expected["b.bmp"].comment = QStringLiteral("Rome Forum");
        // Gives the same "tick|comment" texts as Marks, so the two maps can be compared directly.
        const auto marksOf = [](const std::map<QString, Mark>& marks) {
            std::map<QString, QString> texts;
            for (const auto& [name, mark] : marks)
                texts[name] = QLatin1String(mark.tick) + QLatin1Char('|') + mark.comment;
            return texts;
        };
        ASSERT_EQ(Marks(), marksOf(expected));

        // Outside the program, between two visits.
        for (const QString& name : c.removed) {
            ASSERT_EQ(::unlink(nativeOf(name).constData()), 0);
            expected.erase(name);
        }
        for (const auto& [from, to] : c.renamed) {
            ASSERT_EQ(::rename(nativeOf(from).constData(), nativeOf(to).constData()), 0);
            // A renamed file counts as one file gone and one new: the old name's marks are dropped
            // and the new name starts with tick 0 and no comment.
            expected.erase(from);
            expected[to] = {"0", ""};
        }
        for (const QString& name : c.added) {
            write(name);
            expected[name] = {"0", ""};
        }

        ASSERT_EQ(ShowFolder(), FolderShow::Building);
        const auto expectMarks = [&] {
            EXPECT_EQ(Marks(), marksOf(expected));
            // The marks list holds each file's own three lines, in the order of the saved names.
            QByteArray records;
            // The record of a.bmp is "a.bmp", "1" and "sea", each ended by a carriage return and
            // line feed. A cached name that is not expected makes at() throw and the test fail.
            for (const QString& name : CacheLines(CacheFiles::BitMap)) {
                const Mark& mark = expected.at(name);
                records += (name + "\r\n" + QLatin1String(mark.tick) + "\r\n" + mark.comment + "\r\n").toUtf8();
            }
            EXPECT_EQ(ReadBytes(Cache() + CacheFiles::Marks), records);
            QByteArray comments;
            for (const QString& name : CacheLines(CacheFiles::BitMap))
                comments += (expected.at(name).comment + "\r\n").toUtf8();
            EXPECT_EQ(ReadBytes(Cache() + CacheFiles::Comment), comments);
        };
        expectMarks();
        // Read back and saved again (in the sorted order now).
        ASSERT_EQ(ShowFolder(), FolderShow::FromCache);
        // The order of the entries may differ from the build's by now, so a second save checks
        // that names and marks are moved together.
        catalogue.SaveCatalogue(Cache());
        expectMarks();
    }
    ::unlink(nativeOf(odd).constData());
}

TEST_F(CacheSafetyTest, CacheFilesThatAreNoRegularFilesAreRebuiltWithoutBeingOpened)
{
    WritePicture(QStringLiteral("a.bmp"), 30, 30, Qt::red);
    WritePicture(QStringLiteral("b.bmp"), 30, 30, Qt::blue);
    // Returns the action instead of running it, since the cache folder is made anew for each case.
    // The file name is captured by value because the action runs long after this call. Opening a
    // FIFO for reading waits for a writer, so code that opened one would hang here.
    const auto fifo = [&](const QString& file) {
        return [this, file] { ASSERT_EQ(::mkfifo(QFile::encodeName(Native(Cache() + file)).constData(), 0644), 0); };
    };
    struct Case {
        QString file;
        const char* what;
        std::function<void()> plant;
        bool rewritable;  // a save can put a regular file in its place
    };
    const Case cases[] = {
        {CacheFiles::BitMap, "FIFO", fifo(CacheFiles::BitMap), true},
        {CacheFiles::FileSize, "FIFO", fifo(CacheFiles::FileSize), true},
        {CacheFiles::ImageHeight, "FIFO", fifo(CacheFiles::ImageHeight), true},
        {CacheFiles::Favorites, "FIFO", fifo(CacheFiles::Favorites), true},
        // A whole cache validates without its marks list; a changed file makes the
        // rebuild read the marks, which then come from the other lists.
        {CacheFiles::Marks, "FIFO",
         [&] {
             // The larger a.bmp makes validation fail, which forces the rebuild that needs the
             // marks.
             fifo(CacheFiles::Marks)();
             WritePicture(QStringLiteral("a.bmp"), 40, 40, Qt::red);
         },
         true},
        {CacheFiles::Strip, "FIFO", fifo(CacheFiles::Strip), true},
        {CacheFiles::ImageWidth, "device reading zeros without end",
         [&] {
             const QByteArray node = QFile::encodeName(Native(Cache() + CacheFiles::ImageWidth));
             // This device never reaches an end of file, so reading it whole would not finish.
             // Making the node takes root, hence the skip in the loop below.
             ASSERT_EQ(::mknod(node.constData(), S_IFCHR | 0644, ::makedev(1, 5)), 0) << "needs root";
         },
         true},
        {CacheFiles::Comment, "link to a FIFO",
         [&] {
             // The check has to look at what the link leads to, as the link's target is the FIFO.
             fifo(QStringLiteral("elsewhere"))();
             ASSERT_TRUE(QFile::link(Native(Cache() + "elsewhere"), Native(Cache() + CacheFiles::Comment)));
         },
         true},
        {CacheFiles::BitMap, "folder", [&] { ASSERT_TRUE(QDir(Native(Cache())).mkdir(CacheFiles::BitMap)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " is a " + c.what);
        if (QByteArray(c.what).startsWith("device") && ::geteuid() != 0) {
            std::cout << "Skipped the device case: making a device node needs root\n";
            continue;
        }
        QDir(Native(Cache())).removeRecursively();
        // With the cache folder gone this visit builds, so each case starts from a whole cache
        // before its one file is replaced.
        ShowFolder();
        SetMark(QStringLiteral("b.bmp"), QStringLiteral("1"), QStringLiteral("kept"));
        catalogue.SaveCatalogue(Cache());
        QFile::remove(Native(Cache() + c.file));
        c.plant();
        view.messages.clear();

        EXPECT_FALSE(catalogue.CacheIsCurrent(Folder));
        EXPECT_EQ(ShowFolder(), FolderShow::Building);
        EXPECT_EQ(view.rowTexts(), (QStringList{"a.bmp", "b.bmp"}));
        // The mark has two sources, the marks list and the tick and comment lists. Each case
        // spoils one file, so the other source still has to supply it.
        EXPECT_EQ(Marks()[QStringLiteral("b.bmp")], QStringLiteral("1|kept"));
        if (c.rewritable) {
            EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join(QStringLiteral("\n")).toStdString();
            EXPECT_TRUE(QFileInfo(Native(Cache() + c.file)).isFile());
            EXPECT_EQ(ShowFolder(), FolderShow::FromCache);
        } else {
            // No cache can be written there: the save says so, and every visit builds.
            ASSERT_EQ(view.messages.size(), 1);
            EXPECT_TRUE(view.messages[0].contains(CacheFiles::BitMap)) << view.messages[0].toStdString();
            EXPECT_EQ(ShowFolder(), FolderShow::Building);
        }
        QFileInfo planted(Native(Cache() + c.file));
        if (planted.isDir())
            QDir(planted.filePath()).removeRecursively();
    }
}

TEST_F(CacheSafetyTest, NamesWithLineBreaksAreListedByTheirStandInsAndTheFolderValidates)
{
    QStringList listed;
    for (const char* name : {"good.bmp", "two\nlines.bmp", "carriage\rreturn.bmp", "both\r\n.jpg"}) {
        // The format is named because one of the files ends in .jpg while its content is BMP like
        // the others.
        WritePicture(QString::fromLatin1(name), 20, 20, Qt::green, "BMP");
        listed << ProgramName(name);
    }
    listed.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed[0], QStringLiteral("both\uF00D\uF00A.jpg"));
    EXPECT_EQ(ShowFolder(), FolderShow::Building);
    EXPECT_EQ(view.rowTexts(), listed);
    // Sorted before the comparison because the cache keeps the order of the build.
    QStringList cached = CacheLines(CacheFiles::BitMap);
    cached.sort(Qt::CaseInsensitive);
    EXPECT_EQ(cached, listed);
    EXPECT_EQ(ShowFolder(), FolderShow::FromCache);
    EXPECT_EQ(view.rowTexts(), listed);

    // A line break itself never enters the catalogue.
    ASSERT_TRUE(catalogue.AddCatalogueEntry(Folder + "two\nlines.bmp"));
    EXPECT_EQ(catalogue.Count(), 4);
}

TEST_F(CacheSafetyTest, DamagedVideoHeaderGivesTheSizeOfTheFailureCell)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* width;
        const char* height;
    };
    // Sides from 1 to 65535 are taken as they stand. One bad side replaces both: 640 by 0 gives
    // 134 by 134, not 640 by 134.
    const Case cases[] = {
        {"sound header", AviHeader(320, 240, 72), "320", "240"},
        {"largest sides", AviHeader(65535, 1, 72), "65535", "1"},
        {"negative width", AviHeader(-1656229005, 480, 72), "134", "134"},
        {"zero height", AviHeader(640, 0, 72), "134", "134"},
        {"width past 65535", AviHeader(65536, 480, 72), "134", "134"},
        {"header cut before the height", AviHeader(640, 480, 68), "134", "134"},
        {"no header at all", QByteArray(), "134", "134"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(QStringLiteral("clip.avi"), c.bytes);
        ShowFolder();
        EXPECT_EQ(view.rowTexts(), QStringList{"clip.avi"});
        EXPECT_EQ(CacheLines(CacheFiles::ImageWidth), QStringList{QLatin1String(c.width)});
        EXPECT_EQ(CacheLines(CacheFiles::ImageHeight), QStringList{QLatin1String(c.height)});
        // The damaged headers of 72 bytes share one name and size, so the cache of the case before
        // would still validate and the new header would not be read.
        QDir(Native(Cache())).removeRecursively();
    }
}

TEST_F(CacheSafetyTest, FolderThatCannotBeReadSaysWhyAndKeepsItsCache)
{
    WritePicture(QStringLiteral("a.bmp"), 30, 30, Qt::red);
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::function<void()> mend;
        const char* cause;
    };
    const QString native = Native(Folder);
    // The folder path ends in a separator, which is cut off so that the new name lies beside the
    // folder and not inside it.
    const QString moved = native.chopped(1) + QStringLiteral("-moved");
    const Case cases[] = {
        {"no read permission", [&] { ::chmod(QFile::encodeName(native).constData(), 0); },
         [&] { ::chmod(QFile::encodeName(native).constData(), 0755); }, "Permission denied"},
        {"gone since the tree listed it", [&] { QDir().rename(native, moved); }, [&] { QDir().rename(moved, native); },
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowFolder();
        SetMark(QStringLiteral("a.bmp"), QStringLiteral("1"), QStringLiteral("kept"));
        catalogue.SaveCatalogue(Cache());
        const QByteArray names = ReadBytes(Cache() + CacheFiles::BitMap);
        // Refresh does nothing without a selected row, so one is selected to make it reach the
        // unreadable folder.
        view.rows[0].selected = true;

        // Made after the setup and before the spoiling, and alive until the end of the round.
        // Skipping at this point leaves the folder as it was.
        ModesBindRoot modes;
        if (!modes.Active())
            GTEST_SKIP() << "running as root without the right to set aside its file capabilities";
        c.spoil();
        const QString expected = QStringLiteral("Cannot read the folder \"T:\\photos\\\". ") + QLatin1String(c.cause);
        // Refresh keeps what is shown, and the cache with its marks.
        catalogue.RefreshButtonClick();
        EXPECT_EQ(view.messages, QStringList{expected});
        EXPECT_EQ(view.rowTexts(), QStringList{"a.bmp"});
        view.messages.clear();

        view.ClearRows();
        // Emptied by hand so that the call below stands for a first visit, where there is nothing
        // shown to keep.
        catalogue.ClearCatalogue();
        EXPECT_EQ(catalogue.LoadOrBuildFolder(Folder, false), FolderShow::Unreadable);
        // No build may be under way, since a build that saw no files would replace the cache and
        // lose its marks.
        EXPECT_FALSE(view.timer1);
        EXPECT_EQ(view.caption(CatalogueCaption::Panel2), expected);
        EXPECT_TRUE(view.rows.empty());
        EXPECT_EQ(ReadBytes(Cache() + CacheFiles::BitMap), names);
        c.mend();
        EXPECT_EQ(ShowFolder(), FolderShow::FromCache);
        EXPECT_EQ(Marks()[QStringLiteral("a.bmp")], QStringLiteral("1|kept"));
    }
}

}  // namespace
