#pragma once
// A temporary drive "T:" holding a photo folder and the cache root, a shown
// folder and its catalogue wired to a FakeView, and helpers that write small picture files.

#include "main/catalogue/Catalogue.h"
#include "main/catalogue/ShownFolder.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "tests/support/Environment.h"
#include "tests/support/FakeView.h"

#include <QColor>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// One catalogue entry of a test, as its seven list texts.
struct TestEntry {
    const char* name;
    const char* size = "1";
    const char* date = "1/1/2020 10:00:00 AM";
    const char* width = "10";
    const char* height = "10";
    const char* tick = "0";
    const char* comment = "";
};

class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Native path of a drive path on T:.
    QString Native(const QString& drivePath) const;
    // Writes a picture of one colour with Qt's own writers (format by extension).
    void WritePicture(const QString& name, int width, int height, QColor colour, const char* format = nullptr);
    void WriteBytes(const QString& name, const QByteArray& bytes);
    QByteArray ReadBytes(const QString& drivePath) const;
    // Runs the thumbnail timer until the build ends.
    void FinishBuild();
    // Shows Folder (cache or build) and finishes any build.
    FolderShow ShowFolder();
    // Lines of a cache list of Folder, split at CR LF.
    QStringList CacheLines(const QString& list) const;
    QString Cache() const { return catalogue.CacheFolderOf(Folder); }

    // Appends an entry to the catalogue and its row (a white cell unless given).
    void Add(const TestEntry& e, const std::shared_ptr<TBitmap>& cell = nullptr)
    {
        FolderCatalogue& lists = catalogue.Lists();
        lists.slBitMap.AddObject(QString::fromUtf8(e.name), cell ? cell : std::make_shared<TBitmap>(134, 134));
        lists.slFileSize.Add(QString::fromUtf8(e.size));
        lists.slFileDateTime.Add(QString::fromUtf8(e.date));
        lists.slImageWidth.Add(QString::fromUtf8(e.width));
        lists.slImageHeight.Add(QString::fromUtf8(e.height));
        lists.slFavorites.Add(QString::fromUtf8(e.tick));
        lists.slComment.Add(QString::fromUtf8(e.comment));
        view.AddRow(QString::fromUtf8(e.name));
    }
    void ExpectAligned()
    {
        const FolderCatalogue& lists = catalogue.Lists();
        ASSERT_EQ(lists.Count(), view.RowCount());
        for (int i = 0; i < lists.Count(); ++i)
            EXPECT_EQ(lists.slBitMap[i], view.rows[i].text);
    }
    // A cell whose whole picture area (3..130) has one colour, framed in ThumbRect.
    std::shared_ptr<TBitmap> SolidCell(TColor colour)
    {
        auto cell = std::make_shared<TBitmap>();
        MakeBlankCell(*cell, catalogue.Colours);
        TBitmap picture(128, 128);
        picture.Canvas().Brush.Color = colour;
        picture.Canvas().FillRect(Rect(0, 0, 128, 128));
        DrawFramedCentred(*cell, picture, catalogue.Colours);
        return cell;
    }

    QTemporaryDir temp;
    std::optional<DriveTable> drives;
    FakeView view;
    ShownFolder shown{view};
    Catalogue& catalogue = shown.Cat;
    const QString Folder = QStringLiteral("T:\\photos\\");
};

// Readable failures: "QColor(r, g, b)".
inline void PrintTo(const QColor& colour, std::ostream* os)
{
    *os << "QColor(" << colour.red() << ", " << colour.green() << ", " << colour.blue() << ")";
}

// The colour of a cell pixel as a QColor.
QColor CellPixel(const TBitmap& cell, int x, int y);
QColor Colour(TColor colour);
