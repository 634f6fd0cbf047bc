// Rendering files into cells, the header sizes, and the timer-driven build.

#include "CatalogueFixture.h"
#include "formats/exif/ImgData.h"
#include "formats/gif/GifImage.h"
#include "formats/registration/Registration.h"
#include "main/catalogue/HeaderSizes.h"
#include "main/catalogue/StretchGraphic.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "tests/support/Fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>
#include <functional>
#include <utility>

namespace {

// Renders path into a new blank cell and returns it with the appended size.
struct Rendered {
    TBitmap cell;
    // Kept as text because the size lists hold strings; the tests compare them with decimal
    // strings such as "320".
    QString width, height;
};

// MakeThumbnail draws into the cell and appends one entry to each size list, so the last entry
// belongs to this call however many renders came before it. It needs a cell already made blank,
// and no catalogue filled from a folder.
Rendered Render(Catalogue& catalogue, const QString& path)
{
    Rendered r;
    MakeBlankCell(r.cell, catalogue.Colours);
    catalogue.MakeThumbnail(path, r.cell);
    r.width = catalogue.Lists().slImageWidth[catalogue.Lists().slImageWidth.Count() - 1];
    r.height = catalogue.Lists().slImageHeight[catalogue.Lists().slImageHeight.Count() - 1];
    return r;
}

// Takes ints so that 0xFF and 'J' can stand in one list without a narrowing error; the cast keeps
// the low eight bits of each.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// The buffer is never shorter than 72 bytes, so both four-byte writes at 64 and 68 stay inside it,
// and only afterwards is it cut to the length asked for. Length 70 thus gives a whole width and
// the two low bytes of the height.
QByteArray AviFileHeader(int width, int height, int length)
{
    QByteArray bytes(std::max(length, 72), '\0');
    qToLittleEndian<int32_t>(width, bytes.data() + 64);
    qToLittleEndian<int32_t>(height, bytes.data() + 68);
    return bytes.left(length);
}

}  // namespace

// From the edge inwards a cell is one pixel of white, a one-pixel ring in the first colour, then
// ground in the second. Corners and edge middles are both probed, so a ring drawn one pixel off or
// with an open corner is noticed.
TEST_F(CatalogueFixture, BlankCellPixels)
{
    TBitmap cell;
    MakeBlankCell(cell, {RGB(200, 0, 0), RGB(0, 0, 90)});
    ASSERT_EQ(cell.Width(), 134);
    ASSERT_EQ(cell.Height(), 134);
    ASSERT_EQ(cell.PixelFormat(), pf24bit);
    for (const TPoint p : {Point(0, 0), Point(133, 0), Point(0, 133), Point(133, 133), Point(67, 0), Point(0, 67)})
        EXPECT_EQ(CellPixel(cell, p.X, p.Y), QColor(Qt::white)) << p.X << "," << p.Y;
    for (const TPoint p : {Point(1, 1), Point(132, 1), Point(1, 132), Point(132, 132), Point(67, 1), Point(1, 67)})
        EXPECT_EQ(CellPixel(cell, p.X, p.Y), QColor(200, 0, 0)) << p.X << "," << p.Y;
    for (const TPoint p : {Point(2, 2), Point(131, 131), Point(67, 67)})
        EXPECT_EQ(CellPixel(cell, p.X, p.Y), QColor(0, 0, 90)) << p.X << "," << p.Y;
}

TEST_F(CatalogueFixture, PicturesAreFittedFramedAndCentred)
{
    // The rectangle's right and bottom lie one past the last pixel. For 400 x 300 the scale is 128
    // / 400, which gives 128 x 96; centred in 134 that leaves (134 - 128) / 2 = 3 on the left and
    // (134 - 96) / 2 = 19 above, so it ends at 131 and 115.
    struct Case {
        int width, height;
        TRect placed;  // where the framed picture lands in the cell
    };
    // Large pictures scale so the longer side is 128, the other rounded half to
    // even (300 x 225 gives 96; 257 x 128 gives 63.75 -> 64); small ones stay.
    const Case cases[] = {
        {400, 300, Rect(3, 19, 131, 115)}, {300, 400, Rect(19, 3, 115, 131)},
        {100, 50, Rect(17, 42, 117, 92)},  {256, 255, Rect(3, 3, 131, 131)},  // 127.5 -> 128 (even)
        {256, 253, Rect(3, 4, 131, 130)},                                     // 126.5 -> 126 (even)
        {2, 2, Rect(66, 66, 68, 68)},
    };
    const QColor paint(250, 120, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Each round overwrites the same file, so the result also depends on Render reading the
        // path anew every time.
        WritePicture(QStringLiteral("p.bmp"), c.width, c.height, paint);
        const Rendered r = Render(catalogue, Folder + "p.bmp");
        // The lists record the size of the file's picture, not the size it was shrunk to: 400 x
        // 300 stays 400 x 300 although it is drawn as 128 x 96.
        EXPECT_EQ(r.width, QString::number(c.width));
        EXPECT_EQ(r.height, QString::number(c.height));
        const TRect& p = c.placed;
        EXPECT_EQ(CellPixel(r.cell, p.Left, p.Top), QColor(Qt::black));  // frame on the picture's edge
        EXPECT_EQ(CellPixel(r.cell, p.Right - 1, p.Bottom - 1), QColor(Qt::black));
        // A picture starting at 3 has pixel 2 as its neighbour, the first ground pixel inside the
        // ring. Starting any further out, the neighbour would be the ring itself and not the
        // ground.
        if (p.Left > 2) {
            EXPECT_EQ(CellPixel(r.cell, p.Left - 1, p.Top), QColor(Qt::white));  // the ground beside it
        }
        // The 2 x 2 picture consists of frame alone, so it has no inner pixel that could still
        // show the paint.
        if (p.Width() > 2) {
            EXPECT_EQ(CellPixel(r.cell, p.Left + 1, p.Top + 1), paint);
        }
    }
}

// A picture with a side of one pixel draws nothing, not even a frame, yet it still gets its entry
// in the size lists, which must stay in step with the other lists.
TEST_F(CatalogueFixture, OnePixelPictureLeavesTheCellBlank)
{
    WritePicture(QStringLiteral("dot.bmp"), 1, 1, QColor(Qt::red));
    // One side of a single pixel is enough: the other side is 50 here and the cell still stays
    // blank.
    WritePicture(QStringLiteral("line.bmp"), 50, 1, QColor(Qt::red));
    TBitmap blank;
    MakeBlankCell(blank, catalogue.Colours);
    for (const char* name : {"dot.bmp", "line.bmp"}) {
        const Rendered r = Render(catalogue, Folder + name);
        EXPECT_EQ(r.cell.ToQImage(), blank.ToQImage()) << name;
    }
    // Index 0 is the first render of this test, dot.bmp; line.bmp added the entry after it.
    EXPECT_EQ(catalogue.Lists().slImageWidth[0], QStringLiteral("1"));
    EXPECT_EQ(catalogue.Lists().slImageHeight[0], QStringLiteral("1"));
}

// Wrong content, a cut header, a bare signature and a missing file all end the same way:
// MakeThumbnail throws nothing out to the caller and draws a substitute picture instead.
TEST_F(CatalogueFixture, UnreadableFileGivesTheFailureCell)
{
    WriteBytes(QStringLiteral("fake.jpg"), "no picture here");
    WriteBytes(QStringLiteral("fake.bmp"), "BM short");
    WriteBytes(QStringLiteral("unknown.psd"), "8BPS");
    for (const char* name : {"fake.jpg", "fake.bmp", "unknown.psd", "missing.png"}) {
        SCOPED_TRACE(name);
        const Rendered r = Render(catalogue, Folder + name);
        // The substitute is itself as large as a cell, 134 x 134, and that is the size recorded.
        // Being over 128 it goes through the same fitting as a large picture, which puts its frame
        // at 3 and 130.
        EXPECT_EQ(r.width, QStringLiteral("134"));
        EXPECT_EQ(r.height, QStringLiteral("134"));
        // The cell's own drawing shrunk to 128 x 128 and framed at (3, 3).
        EXPECT_EQ(CellPixel(r.cell, 3, 3), QColor(Qt::black));
        EXPECT_EQ(CellPixel(r.cell, 130, 130), QColor(Qt::black));
        EXPECT_EQ(CellPixel(r.cell, 2, 2), QColor(Qt::white));
        int redInRow = 0;
        // The shrinking mixes neighbouring colours, so the ellipse is looked for as any clearly
        // red pixel near the left edge and not at one exact place or colour.
        for (int x = 3; x < 20; ++x) {
            const QColor c = CellPixel(r.cell, x, 67);
            if (c.red() > 150 && c.green() < 120 && c.blue() < 120)
                ++redInRow;
        }
        EXPECT_GT(redInRow, 0) << "the red ellipse crosses the middle row near the left";
        int dark = 0;
        // The area is 20 rows by 65 columns, well inside the black frame, so the frame adds
        // nothing to the count. Pure red has a lightness of 127, above the limit of 100, so the
        // ellipse is not taken for text either.
        for (int y = 55; y < 75; ++y)
            for (int x = 35; x < 100; ++x)
                if (CellPixel(r.cell, x, y).lightness() < 100)
                    ++dark;
        EXPECT_GT(dark, 20) << "the text is drawn";
    }
}

// The drawing and the recorded size have different sources: the cell shows the 60 x 60 picture
// supplied by the view, while the size comes from the file's header. Centred, the picture starts
// at (134 - 60) / 2 = 37 and its last pixel is 96.
TEST_F(CatalogueFixture, VideoFileGetsTheVideoPictureAndItsFrameSize)
{
    WriteBytes(QStringLiteral("clip.avi"), AviFileHeader(320, 240, 2048));
    const Rendered r = Render(catalogue, Folder + "clip.avi");
    EXPECT_EQ(r.width, QStringLiteral("320"));
    EXPECT_EQ(r.height, QStringLiteral("240"));
    // Rendering one video file makes the view deactivate its video exactly once.
    EXPECT_EQ(view.videoDeactivations, 1);
    EXPECT_EQ(CellPixel(r.cell, 37, 37), QColor(Qt::black));  // frame of the 60 x 60 picture
    EXPECT_EQ(CellPixel(r.cell, 96, 96), QColor(Qt::black));
    EXPECT_EQ(CellPixel(r.cell, 38, 38), Colour(FakeView::VideoColour));
    EXPECT_EQ(CellPixel(r.cell, 36, 36), QColor(Qt::white));
}

TEST_F(CatalogueFixture, AviFrameSizeFromShortFiles)
{
    // At 70 bytes the height still has its two low bytes, E0 01, which already make 480. At 66
    // nothing of the height is left, and both sides become 134, not only the missing one.
    struct Case {
        int length;
        int width, height;
    };
    // A number cut short reads as 0, which makes the size that of the failure cell.
    const Case cases[] = {{72, 640, 480}, {70, 640, 480}, {66, 134, 134}, {40, 134, 134}, {0, 134, 134}};
    // The good sizes come first, so a width or height left over from the previous file would show
    // up in the short cases that follow.
    for (const Case& c : cases) {
        WriteBytes(QStringLiteral("short.avi"), AviFileHeader(640, 480, c.length));
        catalogue.ReadAviFrameSize(Folder + "short.avi");
        EXPECT_EQ(catalogue.AviFrameWidth, c.width) << c.length;
        EXPECT_EQ(catalogue.AviFrameHeight, c.height) << c.length;
    }
    // The last case left an empty file behind, so this takes a video of no bytes through the whole
    // rendering.
    const Rendered r = Render(catalogue, Folder + "short.avi");
    EXPECT_EQ(r.width, QStringLiteral("134"));
    EXPECT_EQ(r.height, QStringLiteral("134"));
}

// ReadJpegSize walks the segments from the start of the image and takes the size from a baseline
// or extended sequential frame header. Whatever stops the walk earlier gives 0 x 0 and no
// exception; only a file that cannot be opened throws.
TEST_F(CatalogueFixture, JpegSizeFromTheFirstSequentialFrameHeader)
{
    // A segment's length counts its own two bytes: 6 here is those two plus the four letters.
    const QByteArray app0 = Bytes({0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F'});
    // After the length and the precision byte the height comes before the width: 00 F0 is 240 and
    // 01 40 is 320. The bytes stop there although the length says 17, so the reader must not need
    // the rest of the segment.
    const QByteArray sof0 = Bytes({0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0xF0, 0x01, 0x40});
    const QByteArray sof1 = Bytes({0xFF, 0xC1, 0x00, 0x11, 0x08, 0x01, 0x00, 0x00, 0x80});
    // Its 32 x 16 must not turn up in any result. In the progressive case a valid sof0 follows it,
    // and the expected 0 x 0 shows that the walk ends at this header and does not go on to the
    // next.
    const QByteArray sof2 = Bytes({0xFF, 0xC2, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x20});
    const QByteArray soi = Bytes({0xFF, 0xD8});
    struct Case {
        const char* what;
        QByteArray bytes;
        int width, height;
    };
    const Case cases[] = {
        {"baseline", soi + app0 + sof0, 320, 240},
        {"fill bytes and a restart marker", soi + Bytes({0xFF, 0xFF, 0xD0}) + app0 + Bytes({0xFF, 0xFF}) + sof1, 128,
         256},
        {"progressive", soi + app0 + sof2 + sof0, 0, 0},
        {"no start of image", app0 + sof0, 0, 0},
        {"cut short", soi + app0.left(5), 0, 0},
        {"length below two", soi + Bytes({0xFF, 0xE1, 0x00, 0x01}) + sof0, 0, 0},
    };
    for (const Case& c : cases) {
        WriteBytes(QStringLiteral("h.jpg"), c.bytes);
        // Starting from -1 proves that the 0 x 0 results are written by the function and are not
        // just what the caller passed in.
        int width = -1, height = -1;
        ReadJpegSize(Folder + "h.jpg", width, height);
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
    }
    int width = 0, height = 0;
    EXPECT_THROW(ReadJpegSize(Folder + "none.jpg", width, height), EFOpenError);

    // The first word takes 12 34. Only 56 is left for the second, which becomes its high byte with
    // a zero below it, giving 0x5600.
    TMemoryStream stream(Bytes({0x12, 0x34, 0x56}));
    EXPECT_EQ(ReadBigEndianWord(stream), 0x1234);
    EXPECT_EQ(ReadBigEndianWord(stream), 0x5600);
}

// For a progressive file ReadJpegSize gives 0 x 0, so the size recorded is that of the picture
// really loaded: the thumbnail's when one is used, otherwise the photo's own.
TEST_F(CatalogueFixture, EmbeddedThumbnailGivesTheSizeOfAProgressivePhotoOnlyWhileThePreferenceIsOn)
{
    QImage photo(200, 100, QImage::Format_RGB32);
    photo.fill(QColor(20, 90, 200));
    QImageWriter writer(Native(Folder + "photo.jpg"), "jpeg");
    // Without this the frame header would be a sequential one, and the size could be read from it
    // whichever picture was drawn.
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(photo));

    int calls = 0;
    catalogue.ExifThumbnail = [&](const QString& path, std::unique_ptr<TGraphic>& thumbnail) {
        ++calls;
        auto small = std::make_unique<TBitmap>(160, 120);
        // Neither this colour nor the 160 x 120 size occurs in the photo, so the cell's centre and
        // the lists both tell which of the two pictures was used.
        small->Canvas().Brush.Color = RGB(255, 0, 255);
        small->Canvas().FillRect(Rect(0, 0, 160, 120));
        thumbnail = std::move(small);
        return true;
    };
    Rendered on = Render(catalogue, Folder + "photo.jpg");
    EXPECT_EQ(on.width, QStringLiteral("160"));
    EXPECT_EQ(on.height, QStringLiteral("120"));
    EXPECT_EQ(CellPixel(on.cell, 67, 67), QColor(255, 0, 255));

    view.useThumbnails = false;
    Rendered off = Render(catalogue, Folder + "photo.jpg");
    EXPECT_EQ(off.width, QStringLiteral("200"));
    EXPECT_EQ(off.height, QStringLiteral("100"));
    // Still the one call from the first render: with the preference off the callback is not even
    // asked.
    EXPECT_EQ(calls, 1);
    const QColor middle = CellPixel(off.cell, 67, 67);
    // JPEG is lossy, so the colour may be a little off what was painted.
    EXPECT_NEAR(middle.blue(), 200, 8);
    EXPECT_NEAR(middle.red(), 20, 8);

    // A usable thumbnail that gives no picture: the file itself, real size from SOF.
    view.useThumbnails = true;
    WritePicture(QStringLiteral("base.jpg"), 300, 150, QColor(Qt::gray), "jpeg");
    // Returns true but leaves the pointer empty, so the caller has to test the pointer as well as
    // the result.
    catalogue.ExifThumbnail = [](const QString&, std::unique_ptr<TGraphic>&) { return true; };
    Rendered fallback = Render(catalogue, Folder + "base.jpg");
    EXPECT_EQ(fallback.width, QStringLiteral("300"));
    EXPECT_EQ(fallback.height, QStringLiteral("150"));
}

TEST_F(CatalogueFixture, ProgressivePhotoEntersWithItsEmbeddedThumbnailSize)
{
    // A 320 x 240 progressive photo whose EXIF block carries a 160 x 120 thumbnail.
    ASSERT_TRUE(QFile::copy(FixtureFile(QStringLiteral("exif/progressive.jpg")), Native(Folder + "progressive.jpg")));
    catalogue.ExifThumbnail = ReadEmbeddedThumbnail;

    Rendered on = Render(catalogue, Folder + "progressive.jpg");
    EXPECT_EQ(on.width, QStringLiteral("160"));
    EXPECT_EQ(on.height, QStringLiteral("120"));

    view.useThumbnails = false;
    Rendered off = Render(catalogue, Folder + "progressive.jpg");
    EXPECT_EQ(off.width, QStringLiteral("320"));
    EXPECT_EQ(off.height, QStringLiteral("240"));
}

// The picture passed in is itself resized. The probes at x = 2 and x = 29 keep away from the seam,
// which moves from 32 to 16, because smoothing may mix the two colours there.
TEST(StretchGraphic, ScalesTheWholePictureInPlace)
{
    TBitmap picture(64, 48);
    picture.Canvas().Brush.Color = clRed;
    picture.Canvas().FillRect(Rect(0, 0, 32, 48));
    picture.Canvas().Brush.Color = clBlue;
    picture.Canvas().FillRect(Rect(32, 0, 64, 48));
    ASSERT_TRUE(StretchGraphic(picture, 32, 24));
    EXPECT_EQ(picture.Width(), 32);
    EXPECT_EQ(picture.Height(), 24);
    EXPECT_EQ(picture.PixelColor(2, 12), clRed);
    EXPECT_EQ(picture.PixelColor(29, 12), clBlue);

    // The two sides multiply to 2 to the power of 40, more than a 32-bit int can hold, so the
    // check against the cap has to count in a wider type. The refusal is a false result, not an
    // exception.
    EXPECT_FALSE(StretchGraphic(picture, 1 << 20, 1 << 20));  // past the pixel cap
}

TEST_F(CatalogueFixture, BuildShowsItsProgressAndCanBeSortedAndDeletedOnlyAfterwards)
{
    for (const char* name : {"c.bmp", "a.bmp", "b.bmp"})
        WritePicture(QLatin1String(name), 20, 20, QColor(Qt::red));
    // Rows and catalogue entries are matched by index, so both are emptied together before another
    // folder is loaded.
    view.ClearRows();
    catalogue.ClearCatalogue();
    ASSERT_EQ(catalogue.LoadOrBuildFolder(Folder, true), FolderShow::Building);
    EXPECT_TRUE(view.timer1);
    // LoadOrBuildFolder builds the first entry itself before it returns; the timer does the rest.
    EXPECT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel3), QStringLiteral(" Loading: 1 file(s)"));
    EXPECT_TRUE(view.progressVisible);
    EXPECT_EQ(view.progressMax, 3);
    // Sizes are appended as entries are built, while the names are all there from the start: one
    // size here against a Count of 3 below. Sorting or deleting now would put the lists out of
    // step.
    EXPECT_EQ(catalogue.Lists().slImageWidth.Count(), 1);

    // Asked for during the build: the sort waits for its end, the delete is refused.
    view.itemIndex = 0;
    // Only the wish is stored, in SortType; the rows stay as they are until the build ends and
    // applies it.
    catalogue.KeySortCommand(QStringLiteral("byNameDesc"));
    EXPECT_EQ(catalogue.SortType, QStringLiteral("byNameDesc"));
    EXPECT_EQ(view.rows.size(), 1u);
    EXPECT_FALSE(catalogue.DeleteCurrentEntry());
    EXPECT_FALSE(catalogue.AddCatalogueEntry(Folder + "a.bmp"));
    catalogue.MarkSortCommand(SortKey::Mark, SortDirection::Ascending);
    // Four requests, three messages. The mark sort leaves no trace either: the build ends sorted
    // by name descending.
    ASSERT_EQ(view.messages.size(), 3);
    EXPECT_EQ(view.messages[0], QStringLiteral("Thumbnails are being built. Please wait until they are done."));
    EXPECT_EQ(catalogue.Count(), 3);

    catalogue.Timer1Timer();
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel3), QStringLiteral(" Loading: 2 file(s)"));
    // The position is the index of the entry last built, so it stands one below the number of
    // files in the caption.
    EXPECT_EQ(view.progressPosition, 1);
    FinishBuild();
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel3), QString());
    EXPECT_FALSE(view.progressVisible);
    EXPECT_EQ(view.rowTexts(), (QStringList{"c.bmp", "b.bmp", "a.bmp"}));
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel5), QStringLiteral("Sorted by Name descending"));
    // The sort at the end has to move names, cells and rows alike, or a row would show another
    // file's picture.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(catalogue.Lists().slBitMap[i], view.rows[i].text);
        EXPECT_NE(catalogue.Lists().Cell(i), nullptr);
    }
    // Row 1 is b.bmp in the descending order, and the same call that was refused during the build
    // now removes it.
    view.itemIndex = 1;
    EXPECT_TRUE(catalogue.DeleteCurrentEntry());
    EXPECT_EQ(view.rowTexts(), (QStringList{"c.bmp", "a.bmp"}));
}

// A tick with nothing in the catalogue must switch the timer off itself, or it would go on firing
// for an empty folder.
TEST_F(CatalogueFixture, EmptyFolderStopsTheTimerWithTheCaption)
{
    view.timer1 = true;
    catalogue.Timer1Timer();
    EXPECT_FALSE(view.timer1);
    EXPECT_EQ(view.caption(CatalogueCaption::Panel2), QStringLiteral("No supported files in the selected folder"));
}

TEST_F(CatalogueFixture, FolderChangeDuringACacheLoadStopsTheStaleLoad)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        WritePicture(QLatin1String(name), 20, 20, QColor(Qt::red));
    // Leaves a cache for the folder, so that the load below reads cells from it and lets messages
    // run in between instead of starting a build.
    ShowFolder();
    QDir(temp.path()).mkpath(QStringLiteral("other"));
    QImage(10, 10, QImage::Format_RGB32).save(Native("T:\\other\\x.bmp"), "BMP");

    // While the first cell's messages run, the user picks another folder.
    view.ClearRows();
    catalogue.ClearCatalogue();
    view.onProcessMessages = [&] {
        view.ClearRows();
        catalogue.ClearCatalogue();
        EXPECT_EQ(catalogue.LoadOrBuildFolder(QStringLiteral("T:\\other"), false), FolderShow::Building);
    };
    // The load of the other folder runs nested inside this call. When control comes back, the
    // outer load has to notice that the catalogue is no longer its own and return without adding
    // its remaining rows.
    EXPECT_EQ(catalogue.LoadOrBuildFolder(Folder, false), FolderShow::Superseded);
    FinishBuild();
    // One row left over from a.bmp, b.bmp or c.bmp would show that the stale load had gone on.
    EXPECT_EQ(view.rowTexts(), QStringList{"x.bmp"});
    EXPECT_EQ(catalogue.CurrentFolder(), QStringLiteral("T:\\other\\"));
    EXPECT_EQ(catalogue.Count(), 1);
}

TEST_F(CatalogueFixture, FolderChangeWhileABuildEndsLeavesTheNewBuildAlone)
{
    WritePicture(QStringLiteral("a.bmp"), 20, 20, QColor(Qt::red));
    QDir(temp.path()).mkpath(QStringLiteral("other"));
    for (const char* name : {"x.bmp", "y.bmp"})
        QImage(10, 10, QImage::Format_RGB32).save(Native(QStringLiteral("T:\\other\\") + name), "BMP");
    view.ClearRows();
    catalogue.ClearCatalogue();
    // The folder has a single file, which this call builds at once, so the next timer step is
    // already the one that ends the build.
    ASSERT_EQ(catalogue.LoadOrBuildFolder(Folder, false), FolderShow::Building);

    // The build's end lets messages run while it sorts; a folder change comes in.
    view.onProcessMessages = [&] {
        view.ClearRows();
        catalogue.ClearCatalogue();
        catalogue.LoadOrBuildFolder(QStringLiteral("T:\\other"), false);
    };
    catalogue.Timer1Timer();
    // The timer now belongs to the new folder's build. The old one, finishing after the messages
    // return, must neither switch it off nor save its own state as the new folder's cache.
    EXPECT_TRUE(view.timer1);
    EXPECT_EQ(view.rows.size(), 1u);
    FinishBuild();
    EXPECT_EQ(view.rowTexts(), (QStringList{"x.bmp", "y.bmp"}));
    EXPECT_TRUE(catalogue.CacheIsCurrent(QStringLiteral("T:\\other")));
}

TEST_F(CatalogueFixture, GifFilesGetRealThumbnailsOrTheFailureCell)
{
    RegisterGIFUnit();
    TBitmap green(40, 30, pf24bit);
    // Each part is a multiple of 51 (0, 3 x 51 and 1 x 51), which is what makes this a web colour.
    green.Canvas().Brush.Color = RGB(0, 153, 51);
    green.Canvas().FillRect(Rect(0, 0, 40, 30));
    TGIFImage still;  // web palette by default: a web colour stays exact
    still.Assign(green);
    TMemoryStream stream;
    still.SaveToStream(stream);
    WriteBytes(QStringLiteral("still.gif"), stream.Bytes());
    // A 3 x 3 screen holding a 2 x 2 frame and no colour table at all: it
    // loads, but cannot be shown.
    WriteBytes(QStringLiteral("colourless.gif"),
               QByteArray::fromHex("474946383961"
                                   "0300"
                                   "0300"
                                   "00"
                                   "00"
                                   "00"
                                   "2c"
                                   "0000"
                                   "0000"
                                   "0200"
                                   "0200"
                                   "00"
                                   "02"
                                   "03"
                                   "443405"
                                   "00"
                                   "3b"));

    const Rendered shown = Render(catalogue, Folder + "still.gif");
    EXPECT_EQ(shown.width, QStringLiteral("40"));
    EXPECT_EQ(shown.height, QStringLiteral("30"));
    EXPECT_EQ(CellPixel(shown.cell, 67, 67), QColor(0, 153, 51));

    const Rendered failed = Render(catalogue, Folder + "colourless.gif");
    int redInRow = 0;
    for (int x = 3; x < 20; ++x) {
        const QColor c = CellPixel(failed.cell, x, 67);
        // The comparison counts as 0 or 1. The limits are those used for the unreadable files
        // above, as the same substitute picture is expected.
        redInRow += c.red() > 150 && c.green() < 120 && c.blue() < 120;
    }
    EXPECT_GT(redInRow, 0) << "the failure cell's red ellipse";
    EXPECT_NE(CellPixel(failed.cell, 67, 67), QColor(0, 153, 51));
}

namespace {

// A view that lets the test act when a row is added, as a user's folder change
// or close would come in between two entries.
struct InterruptingView : FakeView {
    std::function<void()> onAddRow;
    // The row is added first, so the hook finds it already counted. The hook is taken out before
    // it runs: it acts once, and a row added by a folder load inside it does not call it again.
    void AddRow(const QString& text) override
    {
        FakeView::AddRow(text);
        if (auto act = std::exchange(onAddRow, nullptr))
            act();
    }
};

}  // namespace

TEST_F(CatalogueFixture, ATickBuildsEntriesForItsShareOfWorkAndStopsBetweenEntries)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp", "f.bmp"})
        WritePicture(QLatin1String(name), 20, 20, QColor(Qt::red));
    QDir(temp.path()).mkpath(QStringLiteral("other"));
    for (const char* name : {"x.bmp", "y.bmp", "z.bmp"})
        QImage(10, 10, QImage::Format_RGB32).save(Native(QStringLiteral("T:\\other\\") + name), "BMP");

    InterruptingView v;
    // A catalogue of its own is needed because the fixture's is tied to the plain view; it shares
    // the cache folder.
    Catalogue c(v);
    c.ThumbCacheFolder = catalogue.ThumbCacheFolder;
    c.ThumbTickWork = 60000;  // a share no step here uses up
    ASSERT_EQ(c.LoadOrBuildFolder(Folder, false), FolderShow::Building);
    ASSERT_EQ(v.rows.size(), 1u);  // the first step at once

    // A tick builds every entry its share allows, showing the progress of the last.
    c.Timer1Tick();
    EXPECT_EQ(v.rows.size(), 6u);
    EXPECT_EQ(v.caption(CatalogueCaption::sPanel3), QStringLiteral(" Loading: 6 file(s)"));
    // Five entries in one tick, indexes 1 to 5, after the one built by the load.
    EXPECT_EQ(v.progressPosition, 5);
    EXPECT_TRUE(v.timer1);  // the build ends on the next tick
    c.Timer1Tick();
    EXPECT_FALSE(v.timer1);
    EXPECT_EQ(v.caption(CatalogueCaption::sPanel3), QString());
    EXPECT_TRUE(c.CacheIsCurrent(Folder));

    // With no share left a tick still builds one entry.
    c.ThumbTickWork = 0;
    v.select({0});
    // Starts the build over although the cache is current, so there is again one row, from the
    // first step.
    c.RefreshButtonClick();
    ASSERT_EQ(v.rows.size(), 1u);
    c.Timer1Tick();
    EXPECT_EQ(v.rows.size(), 2u);

    // Closing stops the build between two entries.
    c.ThumbTickWork = 60000;
    // The share of 60000 is far from used up, so only a look at the timer between two entries can
    // stop this tick.
    v.onAddRow = [&] { v.timer1 = false; };
    c.Timer1Tick();
    EXPECT_EQ(v.rows.size(), 3u);
    // The index names the next entry to build: 0, 1 and 2 are done, so a build resumed later goes
    // on with 3.
    EXPECT_EQ(c.ThumbLoadIndex, 3);

    // So does a folder change: the new folder's first step runs, and its next
    // ones wait for the next tick.
    v.timer1 = true;
    // The old tick is still in its loop when the other folder is loaded, with share to spare. If
    // it went on, it would build y.bmp and z.bmp too and leave three rows instead of one.
    v.onAddRow = [&] {
        v.ClearRows();
        c.ClearCatalogue();
        c.LoadOrBuildFolder(QStringLiteral("T:\\other"), false);
    };
    c.Timer1Tick();
    EXPECT_EQ(v.rows.size(), 1u);
    EXPECT_EQ(c.CurrentFolder(), QStringLiteral("T:\\other\\"));
    EXPECT_TRUE(v.timer1);
}

TEST_F(CatalogueFixture, ATickThatLeavesItsBuildRunningAsksForTheNextTickAtOnce)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        WritePicture(QLatin1String(name), 20, 20, QColor(Qt::red));
    QDir(temp.path()).mkpath(QStringLiteral("other"));
    QImage(10, 10, QImage::Format_RGB32).save(Native(QStringLiteral("T:\\other\\x.bmp")), "BMP");

    InterruptingView v;
    Catalogue c(v);
    c.ThumbCacheFolder = catalogue.ThumbCacheFolder;
    c.ThumbTickWork = 0;  // one entry a tick
    ASSERT_EQ(c.LoadOrBuildFolder(Folder, false), FolderShow::Building);
    // The first step runs at once, and the next once the list is shown, not a
    // whole interval later.
    EXPECT_TRUE(v.timer1Soon);

    // Entries left, and the last entry built with the saving step to come.
    for (size_t built : {2u, 3u}) {
        // Cleared before each tick, so that a true afterwards can only come from that tick.
        v.timer1Soon = false;
        c.Timer1Tick();
        EXPECT_EQ(v.rows.size(), built);
        EXPECT_TRUE(v.timer1Soon);
    }
    // The tick that ends the build leaves the timer off.
    c.Timer1Tick();
    // The flag was still set from the last round of the loop, so false here means that ending the
    // build also withdraws the request for an early tick.
    EXPECT_FALSE(v.timer1);
    EXPECT_FALSE(v.timer1Soon);
    EXPECT_TRUE(c.CacheIsCurrent(Folder));

    // A folder change inside a tick: the new folder's build goes on at once,
    // the old one asks for nothing more.
    v.select({0});
    c.RefreshButtonClick();
    v.onAddRow = [&] {
        v.ClearRows();
        c.ClearCatalogue();
        c.LoadOrBuildFolder(QStringLiteral("T:\\other"), false);
        EXPECT_TRUE(v.timer1Soon);
        // The new build has made its request by now. With the flag cleared inside the hook, any
        // later true would come from the old tick as it returns, which the last check rules out.
        v.timer1Soon = false;
    };
    c.Timer1Tick();
    EXPECT_EQ(c.CurrentFolder(), QStringLiteral("T:\\other\\"));
    EXPECT_TRUE(v.timer1);
    EXPECT_FALSE(v.timer1Soon);
}

// The format is found from the content and not from the extension. A picture that failed to load
// would give 134 x 134 here instead of 40 x 30.
TEST_F(CatalogueFixture, MisnamedPicturesGetRealThumbnails)
{
    RegisterPictureClasses();
    // PNG, GIF and JPEG data saved by other programs under bitmap, TIFF and
    // Photoshop names.
    WritePicture(QStringLiteral("png inside.bmp"), 40, 30, QColor(0, 153, 51), "PNG");
    WritePicture(QStringLiteral("jpeg inside.psd"), 40, 30, QColor(0, 153, 51), "JPEG");
    TBitmap green(40, 30, pf24bit);
    green.Canvas().Brush.Color = RGB(0, 153, 51);
    green.Canvas().FillRect(Rect(0, 0, 40, 30));
    TGIFImage gif;
    gif.Assign(green);
    TMemoryStream stream;
    gif.SaveToStream(stream);
    WriteBytes(QStringLiteral("gif inside.tif"), stream.Bytes());
    for (const char* name : {"png inside.bmp", "jpeg inside.psd", "gif inside.tif"}) {
        SCOPED_TRACE(name);
        const Rendered r = Render(catalogue, Folder + name);
        EXPECT_EQ(r.width, QStringLiteral("40"));
        EXPECT_EQ(r.height, QStringLiteral("30"));
        const QColor centre = CellPixel(r.cell, 67, 67);
        // The margin of 4 is for the JPEG, whose compression may shift the colour slightly.
        EXPECT_NEAR(centre.red(), 0, 4);
        EXPECT_NEAR(centre.green(), 153, 4);
        EXPECT_NEAR(centre.blue(), 51, 4);
    }
}
