// Saves held back for one command: the caches hold exactly what the saves
// made one by one give, nothing is written before the command ends, and the
// caches are written when the command raises.
#include "CatalogueFixture.h"

#include "main/catalogue/CacheFiles.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/win/FileOps.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <map>

namespace {

using Files = std::map<QString, QByteArray>;

class DeferredSavesTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        WritePicture(QStringLiteral("a.bmp"), 30, 20, QColor(200, 30, 30));
        WritePicture(QStringLiteral("b.png"), 12, 40, QColor(30, 200, 30), "PNG");
        TBitmap fresh(60, 30);
        fresh.Canvas().Brush.Color = RGB(0, 0, 250);
        fresh.Canvas().FillRect(Rect(0, 0, 60, 30));
        fresh.SaveToFile(T("fresh.bmp"));
        QImage old(10, 10, QImage::Format_RGB32);
        old.fill(QColor(40, 50, 220));
        old.save(Native(T("old.bmp")), "BMP");
        // Two target folders alike: one entry of their own in a current cache.
        for (const QString& other : {OtherA, OtherB}) {
            ForceDirectories(other);
            ASSERT_TRUE(Win::CopyFile(T("old.bmp"), other + "old.bmp", true));
            ShownFolder secondFolder(view);
            Catalogue& second = secondFolder.Cat;
            second.ThumbCacheFolder = catalogue.ThumbCacheFolder;
            secondFolder.SetCurrentFolder(other);
            second.FillCatalogueFromFolder(other);
            second.StartThumbnailBuild();
            while (view.timer1)
                second.Timer1Timer();
        }
        ShowFolder();
        catalogue.Lists().slFavorites.SetString(1, QStringLiteral("1"));
    }

    static QString T(const QString& name) { return QStringLiteral("T:\\") + name; }

    // The files of a cache folder by name, but the notes of marked files that
    // arrived, which are written as each file lands.
    Files CacheOf(const QString& folder) const
    {
        Files files;
        const QDir cache(Native(catalogue.CacheFolderOf(folder)));
        for (const QString& name : cache.entryList(QDir::Files)) {
            if (name == CacheFiles::Arrived)
                continue;
            QFile file(cache.filePath(name));
            file.open(QIODevice::ReadOnly);
            files[name] = file.readAll();
        }
        return files;
    }

    // What a copy command does to a target folder: two files, one of them twice,
    // and a picture saved there.
    void CopyInto(const QString& other)
    {
        for (const auto& [row, name] : {std::pair{0, "a.bmp"}, {1, "b.png"}, {0, "a_1.bmp"}}) {
            ASSERT_TRUE(Win::CopyFile(Folder + catalogue.Lists().slBitMap[row], other + name, true));
            catalogue.MergeIntoFolderCache(other, QString::fromLatin1(name), row);
        }
        ASSERT_TRUE(Win::CopyFile(T("fresh.bmp"), other + "fresh.bmp", true));
        TBitmap picture;
        picture.LoadFromFile(T("fresh.bmp"));
        catalogue.AddEntryToFolderCache(other, QStringLiteral("fresh.bmp"), picture);
    }

    void AddShownEntry()
    {
        WritePicture(QStringLiteral("c.bmp"), 8, 8, QColor(10, 10, 10));
        catalogue.AddCatalogueEntry(Folder + "c.bmp");
    }

    const QString OtherA = QStringLiteral("T:\\otherA\\");
    const QString OtherB = QStringLiteral("T:\\otherB\\");
};

TEST_F(DeferredSavesTest, OneSaveAtTheEndGivesTheSameFiles)
{
    CopyInto(OtherA);  // saved entry by entry
    const Files oneByOne = CacheOf(OtherA);
    EXPECT_EQ(oneByOne.at(CacheFiles::BitMap), "old.bmp\r\na.bmp\r\nb.png\r\na_1.bmp\r\nfresh.bmp\r\n");
    EXPECT_EQ(oneByOne.at(CacheFiles::Favorites), "0\r\n0\r\n1\r\n0\r\n0\r\n");

    const Files before = CacheOf(OtherB);
    const Files shownBefore = CacheOf(Folder);
    catalogue.WithDeferredSaves([&] {
        CopyInto(OtherB);
        AddShownEntry();
        EXPECT_TRUE(CacheOf(OtherB) == before) << "nothing is written while the command runs";
        EXPECT_EQ(ReadFile(Native(catalogue.CacheFolderOf(OtherB) + CacheFiles::Arrived)), "b.png\r\n1\r\n\r\n");
        EXPECT_TRUE(CacheOf(Folder) == shownBefore);
    });
    EXPECT_TRUE(CacheOf(OtherB) == oneByOne);
    EXPECT_FALSE(QFileInfo::exists(Native(catalogue.CacheFolderOf(OtherB) + CacheFiles::Arrived)));
    EXPECT_EQ(CacheLines(CacheFiles::BitMap), QStringList({"a.bmp", "b.png", "c.bmp"}));
    EXPECT_EQ(CacheLines(CacheFiles::Favorites), QStringList({"0", "1", "0"}));
    EXPECT_TRUE(catalogue.CacheIsCurrent(OtherB));
    EXPECT_TRUE(catalogue.CacheIsCurrent(Folder));
}

TEST_F(DeferredSavesTest, ARaisingCommandStillSavesWhatItDid)
{
    CopyInto(OtherA);
    const Files before = CacheOf(OtherB);
    EXPECT_THROW(catalogue.WithDeferredSaves([&] {
        catalogue.WithDeferredSaves([&] { CopyInto(OtherB); });  // an inner call saves nothing yet
        EXPECT_TRUE(CacheOf(OtherB) == before);
        throw Exception(QStringLiteral("stopped"));
    }),
                 Exception);
    EXPECT_TRUE(CacheOf(OtherB) == CacheOf(OtherA));
}

TEST_F(DeferredSavesTest, AFolderChangeWritesTheShownCatalogueFirst)
{
    catalogue.WithDeferredSaves([&] {
        AddShownEntry();
        EXPECT_EQ(CacheLines(CacheFiles::BitMap).size(), 2);
        view.ClearRows();
        catalogue.ClearCatalogue();  // the lists go: their save is written now
        EXPECT_EQ(CacheLines(CacheFiles::BitMap), QStringList({"a.bmp", "b.png", "c.bmp"}));
        EXPECT_EQ(CacheLines(CacheFiles::Favorites), QStringList({"0", "1", "0"}));
    });
    EXPECT_EQ(CacheLines(CacheFiles::BitMap), QStringList({"a.bmp", "b.png", "c.bmp"}));
}

}  // namespace

namespace {

TEST_F(DeferredSavesTest, AMoveKilledBeforeItsEndKeepsTheMarksOfTheFilesThatArrived)
{
    catalogue.Lists().slComment.SetString(0, QStringLiteral("first"));
    ASSERT_TRUE(KilledInChild([this] {
        catalogue.WithDeferredSaves([this] {
            for (int row : {0, 1}) {
                const QString name = catalogue.Lists().slBitMap[row];
                if (Win::MoveFile(Folder + name, OtherA + name))
                    catalogue.MergeIntoFolderCache(OtherA, name, row);
            }
            ::raise(SIGKILL);  // before the command's end writes the held-back caches
        });
    }));
    EXPECT_EQ(QDir(Native(OtherA)).entryList(QDir::Files, QDir::Name), QStringList({"a.bmp", "b.png", "old.bmp"}));

    // The next visit rebuilds the folder and takes the marks over by name.
    Catalogue visit(view);
    visit.ThumbCacheFolder = catalogue.ThumbCacheFolder;
    visit.LoadOrBuildFolder(OtherA, false);
    while (view.timer1)
        visit.Timer1Timer();
    std::map<QString, QString> marks;
    for (int i = 0; i < visit.Count(); ++i)
        marks[visit.Lists().slBitMap[i]] = visit.Lists().slFavorites[i] + '|' + visit.Lists().slComment[i];
    const std::map<QString, QString> expected = {{"a.bmp", "0|first"}, {"b.png", "1|"}, {"old.bmp", "0|"}};
    EXPECT_EQ(marks, expected);
    // That visit's save holds them; the notes are gone with it.
    EXPECT_FALSE(QFileInfo::exists(Native(catalogue.CacheFolderOf(OtherA) + CacheFiles::Arrived)));
}

}  // namespace
