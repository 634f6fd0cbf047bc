// Tiny hostile files opened through the picture holder as a user opens them:
// each is refused with its reason, and refusing it costs no more than a small
// picture's memory. A TIFF cut after some rows shows those rows.
#include "formats/registration/Registration.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Picture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HeapPeak.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Puts a fixture into the temporary folder and returns its drive path, which is valid only while
// dir lives. A failed copy throws, so it can't pass for a refused picture. The QFile closes on
// return, before the caller opens the path.
QString CopyFixture(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ReadFixtureFile(QStringLiteral("hostile/") + name)) < 0)
        throw std::runtime_error("cannot copy the fixture");
    return ToDrivePath(path);
}

// What opening a picture file through the picture holder gives: the refusal's
// message, or the picture's size; and the heap's peak rise meanwhile (0 without
// the sanitizer's hooks).
struct Opened {
    QString message;
    bool shown = false;
    int width = 0, height = 0;
    int64_t rise = 0;
};

Opened OpenMeasured(const QString& path)
{
    Opened opened;
    // The peak is reset after the path has been prepared, so copying the fixture is not counted.
    heap_peak::Reset();
    {
        // The picture lives only in this block. The rise is read after its release, which is fine
        // because it measures the peak, not what is still held.
        TPicture picture;
        try {
            picture.LoadFromFile(path);
            // A load that ends without a graphic leaves shown false and the message empty, which
            // differs from a refusal. Exceptions of other types than Exception leave the function
            // and fail the test.
            if (TGraphic* graphic = picture.Graphic()) {
                opened.shown = true;
                opened.width = graphic->Width();
                opened.height = graphic->Height();
            }
        } catch (const Exception& e) {
            opened.message = e.Message();
        }
    }
    opened.rise = heap_peak::Available() ? heap_peak::RiseSinceReset() : 0;
    return opened;
}

}  // namespace

TEST(HostileFiles, TinyFilesAreRefusedWithTheirReasonWithinSmallMemory)
{
    RegisterPictureClasses();
    QTemporaryDir dir;
    // Each reason is a part of the expected message, matched with contains.
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"png_16000.bmp", "too few for 16000 x 16000 pixels"},
        {"png_69.bmp", "too few for 16000 x 16000 pixels"},
        {"png_overflow.bmp", "its width and height may be at most 65535"},
        {"gif_35.gif", "The GIF frame of 65535 x 4096 pixels cannot be coded in the"},
        {"tga_22.tga", "The TGA file holds 4 bytes of pixel data, too few for 65535 x 4096 pixels"},
        {"tiff_161.tif", "too few for 4 x 4100000 pixels"},
        {"tiff_no_rows.tif", "No row of the TIFF image can be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Opened opened = OpenMeasured(CopyFixture(dir, QString::fromLatin1(c.name)));
        EXPECT_TRUE(opened.message.contains(QString::fromLatin1(c.reason))) << opened.message.toStdString();
        EXPECT_FALSE(opened.shown);
        // The bound is 64 MiB. A 16000 x 16000 picture would need 256,000,000 bytes even at one
        // byte per pixel. Without the heap hooks the rise is 0, and only the message and shown
        // decide.
        EXPECT_LT(opened.rise, int64_t(64) << 20);
    }
}

TEST(HostileFiles, TiffCutAfterFiveRowsShowsThemAndStopsThere)
{
    RegisterPictureClasses();
    QTemporaryDir dir;
    TPicture picture;
    // Here the load must succeed although the data ends early; an exception would fail the test.
    picture.LoadFromFile(CopyFixture(dir, QStringLiteral("tiff_cut.tif")));
    auto* bitmap = dynamic_cast<TBitmap*>(picture.Graphic());
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->Width(), 16);
    ASSERT_EQ(bitmap->Height(), 16);
    for (int y = 0; y < 16; ++y) {
        // Rows 0 to 4 hold the greys 1, 11, 21, 31 and 41. From row 5 on black is expected, so
        // rows without data must be cleared, not left with chance content.
        const int want = y < 5 ? 10 * y + 1 : 0;
        // Samples the first column, one near the middle and the last.
        for (int x : {0, 7, 15})
            EXPECT_EQ(bitmap->PixelColor(x, y), RGB(want, want, want)) << x << "," << y;
    }
}

TEST(HostileFiles, ClaimsOfHugePicturesCostNoMoreThanTheirBytesCanHold)
{
    // Each reader sizes its work by the data present: a picture its bytes could
    // never code is refused before it is allocated; what a file does hold shows.
    RegisterPictureClasses();
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* reason;  // empty: the file opens, at the size it holds
        int width, height;
    } cases[] = {
        {"jpeg_16000.tga", "The JPEG file holds 632 bytes, too few for 16000 x 16000 pixels.", 0, 0},
        {"jpeg_16000.jpg", "JPEG picture of 16000 x 16000 pixels cannot be coded in its 632 bytes", 0, 0},
        {"xpm_72.tif", "The XPM file holds 72 bytes of pixel data, too few for 16000 x 16000 pixels.", 0, 0},
        {"png_69.png", "too few for 16000 x 16000 pixels", 0, 0},
        {"png_grey_69.png", "too few for 16000 x 16000 pixels", 0, 0},
        {"j2k_tiles.tga", "cannot hold the 1000000 tiles it declares", 0, 0},
        {"apng_frames.png", "", 1, 1},
        {"apng_canvas.bmp", "", 1, 1},
        {"apng_corner.bmp", "The animated PNG's frames hold 1 pixels, too few for a canvas of 16000 x 16000 pixels.", 0,
         0},
        {"gif_corner.bmp", "The GIF frames hold 1 pixels, too few for a screen of 65535 x 4096 pixels.", 0, 0},
        {"mng_frames.mng", "", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Opened opened = OpenMeasured(CopyFixture(dir, QString::fromLatin1(c.name)));
        // An empty reason selects the other branch, where the file must open without a message at
        // the listed size. For refused files width and height are not looked at.
        if (*c.reason) {
            EXPECT_TRUE(opened.message.contains(QString::fromLatin1(c.reason))) << opened.message.toStdString();
            EXPECT_FALSE(opened.shown);
        } else {
            EXPECT_TRUE(opened.message.isEmpty()) << opened.message.toStdString();
            EXPECT_EQ(opened.width, c.width);
            EXPECT_EQ(opened.height, c.height);
        }
        // The bound of 16 MiB holds for files that open as well: the animations shown as 1 x 1 may
        // not cost the memory of a huge canvas or frame count.
        EXPECT_LT(opened.rise, int64_t(16) << 20);
    }
}

TEST(HostileFiles, RunLengthBitmapTooShortForItsSizeIsRefusedBeforeAllocating)
{
    QTemporaryDir dir;
    const QString path = CopyFixture(dir, QStringLiteral("rle_16000.bmp"));
    heap_peak::Reset();
    // Loads straight into a TBitmap, without the picture holder that the other tests go through.
    TBitmap bitmap;
    QString message;
    try {
        bitmap.LoadFromFile(path);
    } catch (const Exception& e) {
        message = e.Message();
    }
    // The whole message must match. If the load raised nothing, message would stay empty and fail
    // here.
    EXPECT_EQ(message, QStringLiteral("Bitmap data of 2 bytes is too short for 16000 x 16000 pixels"));
    if (heap_peak::Available()) {
        // Even at one bit per pixel, 16000 x 16000 takes 32,000,000 bytes, about twice this bound,
        // so allocating the picture before refusing it would show.
        EXPECT_LT(heap_peak::RiseSinceReset(), int64_t(16) << 20);
    }
}
