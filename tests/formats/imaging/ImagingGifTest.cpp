// The Imaging library's GIF format: files of giflib and Pillow read by
// content, frames composed as Pillow shows them, and the writer checked by
// Pillow and giftopnm.

#include "NetworkGraphicsSupport.h"

#include "formats/imaging/ImagingGif.h"
#include "tests/support/Giflib.h"

#include <QRandomGenerator>

namespace {

// The tests build GIF files with giflib, Pillow or raw bytes, load them and check the composed
// frames pixel by pixel; the writer's output takes the opposite path through Pillow and giftopnm.
// The fixture registers the library before each test and supplies the temporary folder that the
// outside tools share. Several files carry a wrong extension, so those loads succeed only if the
// content decides the format. Loaded frames are full screens with earlier frames composed in, not
// the bare rectangles stored in the file. Two tests reach below this and use the LZW coder or
// hand-made code streams directly.
class ImagingGif : public ImagingFolderTest {};

// The expected pixels below come from this table: index 0 is 0xFF000000, 1 is 0xFFFFFFFF, 2 is
// 0xFFFA0A0A and 3 is 0xFF0AFA0A.
const std::vector<Rgb> kColors = {{0, 0, 0}, {255, 255, 255}, {250, 10, 10}, {10, 250, 10}};

// A frame of giflib's from its rows of colour indices.
FrameSpec Frame(int left, int top, int width, int height, std::vector<uint8_t> pixels, int transparent = -1,
                int disposal = 0)
{
    // The pixels run row by row and must number width x height, since nothing here checks the
    // count. A transparent index of -1 means none, as no pixel can have it.
    FrameSpec f;
    f.left = left, f.top = top, f.width = width, f.height = height;
    f.pixels = std::move(pixels);
    f.transparentIndex = transparent;
    f.disposal = disposal;
    return f;
}

}  // namespace

TEST_F(ImagingGif, SmallestGif87aUnderABitmapNameShowsItsPixels)
{
    RunPython(dir_.path(), QStringLiteral(R"(
from PIL import Image
im = Image.new('P', (2, 2))
im.putpalette([0, 0, 0, 255, 255, 255])
im.putdata([0, 1, 1, 0])
im.save('x.gif')
)"));
    const QByteArray bytes = Read("x.gif");
    // This guards the premise of the test: should Pillow write the 89a variant instead, the older
    // header would go untested.
    ASSERT_TRUE(bytes.startsWith("GIF87a"));
    Write("x.bmp", bytes);
    Image image;
    ASSERT_TRUE(ImageLoadFromFile(ToDrivePath(Native("x.bmp")), image.d));
    ASSERT_EQ(image.d.Format, ifA8R8G8B8);
    EXPECT_EQ(ImageGetPixel32(image.d, 0, 0).Color, 0xFF000000u);
    EXPECT_EQ(ImageGetPixel32(image.d, 1, 0).Color, 0xFFFFFFFFu);
    EXPECT_EQ(ImageGetPixel32(image.d, 0, 1).Color, 0xFFFFFFFFu);
    EXPECT_EQ(ImageGetPixel32(image.d, 1, 1).Color, 0xFF000000u);
}

TEST_F(ImagingGif, FramesComposeAsPillowShowsThem)
{
    struct ComposeCase {
        const char* what;
        int disposal;
    };
    for (const ComposeCase c : {ComposeCase{"kept", 1}, ComposeCase{"none", 0}, ComposeCase{"background", 2}}) {
        SCOPED_TRACE(c.what);
        GifSpec spec;
        spec.width = 6, spec.height = 5;
        spec.globalColors = kColors;
        spec.background = 1;
        // The first frame covers the whole 6 x 5 screen with index 2. Its disposal takes effect
        // before the second frame is drawn, so the cases differ in frames[1] and not in frames[0].
        spec.frames.push_back(Frame(0, 0, 6, 5, std::vector<uint8_t>(30, 2), -1, c.disposal));
        std::vector<uint8_t> square(9, 3);
        // Element 4 is the middle of the 3 x 3 square. With the square placed at 2, 1 it lands on
        // screen pixel 3, 2, which is checked at the end.
        square[4] = 0;  // transparent centre
        spec.frames.push_back(Frame(2, 1, 3, 3, square, 0));
        Write("two.gif", EncodeWithGiflib(spec));
        TDynImageDataArray frames;
        LoadAll<TGIFFileFormat>(Native("two.gif"), frames);
        ASSERT_EQ(frames.size(), 2u);
        const std::vector<QByteArray> pillow = PillowFrames(Native("two.gif"));
        ASSERT_EQ(pillow.size(), 2u);
        ExpectMatchesOracle(frames[0], pillow[0]);
        // Pillow fills a disposed area with the background; compare the opaque pixels.
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 6; ++x) {
                const Color32 ours = ImageGetPixel32(frames[1], x, y);
                const auto* p = reinterpret_cast<const uint8_t*>(pillow[1].constData()) + (y * 6 + x) * 4;
                if (ours.A == 255) {
                    EXPECT_EQ(ours.Color, 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2]) << x << "," << y;
                }
            }
        // The first frame shows through the transparent centre unless disposed.
        const Color32 centre = ImageGetPixel32(frames[1], 3, 2);
        // Disposal 2 clears the first frame to background index 1, white. With 0 or 1 the centre
        // keeps the 0xFFFA0A0A of the first frame.
        EXPECT_EQ(centre.Color, c.disposal == 2 ? 0xFFFFFFFFu : 0xFFFA0A0Au);
    }
}

TEST_F(ImagingGif, TransparentIndexGivesAlphaZero)
{
    GifSpec spec;
    spec.width = 3, spec.height = 2;
    spec.globalColors = kColors;
    spec.frames.push_back(Frame(0, 0, 3, 2, {0, 2, 3, 2, 2, 0}, 2));
    Write("t.tif", EncodeWithGiflib(spec));
    Image image;
    ASSERT_TRUE(ImageLoadFromFile(ToDrivePath(Native("t.tif")), image.d));
    // Alpha is 0 exactly where the frame holds index 2, at positions 1, 3 and 4. The loop turns a
    // position into x = i % 3 and y = i / 3.
    const uint8_t alpha[6] = {255, 0, 255, 0, 0, 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ImageGetPixel32(image.d, i % 3, i / 3).A, alpha[i]) << i;
}

TEST_F(ImagingGif, InterlacedRowsFillInTheirPassOrder)
{
    // The first k stored rows of a 10-row interlaced frame land on the first
    // k rows of 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    // Stopping after each possible number of rows imitates a file cut short, so the decoder must
    // place rows as they arrive rather than after the last one.
    for (int stored = 1; stored <= 10; ++stored) {
        std::vector<uint8_t> rows;
        // Stored row r is filled with r + 1, which keeps zero free to mean a row that was not
        // delivered.
        for (int r = 0; r < stored; ++r)
            rows.insert(rows.end(), 3, uint8_t(r + 1));
        const QByteArray data = EncodeGifLzw(rows.data(), int64_t(rows.size()));
        // Sub-blocks joined: the data is short enough for one block.
        const QByteArray codes = data.mid(2, uint8_t(data.at(1)));
        std::vector<uint8_t> pixels(30, 0);
        DecodeGifLzw(reinterpret_cast<const uint8_t*>(codes.constData()), codes.size(), 8, true, 3, 10, pixels.data());
        for (int r = 0; r < 10; ++r) {
            // This finds when a screen row is delivered. With 3 stored rows, screen row 4 has
            // position 2 and holds 3, while row 2 has position 3 and stays 0.
            const int position = int(std::find(order, order + 10, r) - order);
            EXPECT_EQ(pixels[size_t(r) * 3], position < stored ? position + 1 : 0) << stored << " row " << r;
        }
    }
}

TEST_F(ImagingGif, CorruptCodesDropTheFrame)
{
    // Code size 2: clear is 4 and the next free code 6.
    const QByteArray head = QByteArray("GIF89a") + QByteArray::fromHex("02000100800000")
        + QByteArray::fromHex("000000ffffff") + QByteArray::fromHex("2c000000000200010000");
    struct Corrupt {
        const char* what;
        // The text gives the minimum code size, the block length, the code bytes and a closing
        // zero block. Codes are 3 bits wide and read from the low bit: 0x3c is 100 then 111,
        // giving 4 and 7, while 0x34 gives 4 and 6. Code 6 would normally repeat the previous
        // string with its first pixel added, but after a clear there is no previous string.
        const char* codes;
    };
    const Corrupt cases[] = {
        {"code above the next free code", "02013c00"},    // clear, 7
        {"repeat code right after a clear", "02013400"},  // clear, 6
        {"minimum code size out of range", "0c01ff00"},
    };
    for (const Corrupt& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(head + QByteArray::fromHex(c.codes) + ";", "The GIF data holds no image that could be decoded.");
    }
    // The same frame after a good one: the good one stays.
    GifSpec spec;
    spec.width = 2, spec.height = 1;
    spec.globalColors = kColors;
    spec.frames.push_back(Frame(0, 0, 2, 1, {2, 3}));
    QByteArray two = EncodeWithGiflib(spec);
    // The last byte is the trailer that ends the file. It has to go before another frame can be
    // appended, and is put back after it.
    two.chop(1);
    two += QByteArray::fromHex("2c000000000200010000") + QByteArray::fromHex("02013c00") + ";";
    Write("two.gif", two);
    TDynImageDataArray frames;
    LoadAll<TGIFFileFormat>(Native("two.gif"), frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(ImageGetPixel32(frames[0], 1, 0).Color, 0xFF0AFA0Au);
}

TEST_F(ImagingGif, WrittenFramesPlayInPillowAndDecodeInGiftopnm)
{
    Image first(10, 20, ifIndex8), second(30, 5, ifIndex8);
    FillColors(first.d);
    FillColors(second.d);
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    QRandomGenerator random(29);
    // Random pixels fill the code table many times over: clear codes in between.
    Image noise(256, 256, ifIndex8);
    FillColors(noise.d);
    for (int32_t i = 0; i < noise.d.Size; ++i)
        noise.d.Bits[i] = uint8_t(random.bounded(256));

    const QByteArray two = SaveAll(QStringLiteral("gif"), {&first.d, &second.d});
    Write("two.gif", two);
    const QByteArray info
        = RunTool(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import sys\nfrom PIL import Image, ImageSequence\n"
                                  "im = Image.open(sys.argv[1])\n"
                                  "print(im.size, [f.info['duration'] for f in ImageSequence.Iterator(im)])"),
                   Native("two.gif")});
    // The screen must hold both frames, so it takes the width 30 of the second and the height 20
    // of the first. Pillow reports durations in milliseconds.
    EXPECT_EQ(info.trimmed(), "(30, 20) [650, 650]");

    const QByteArray single = SaveAll(QStringLiteral("gif"), {&noise.d});
    Write("noise.gif", single);
    Image expected(256, 256, ifA8R8G8B8);
    // The expected picture comes from the palette and indices in memory, without passing through
    // the library's GIF reader, so a matching mistake in writer and reader would still be noticed.
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x)
            ImageSetPixel32(expected.d, x, y, noise.d.Palette[noise.d.Bits[y * 256 + x]]);
    const QByteArray pillow = PillowRgba(Native("noise.gif"));
    ExpectMatchesOracle(expected.d, pillow);
    Write("noise.ppm", RunTool(QStringLiteral("giftopnm"), {Native("noise.gif")}));
    ExpectMatchesOracle(expected.d, PillowRgba(Native("noise.ppm")));
    // And the library reads its own file back as written.
    TDynImageDataArray back;
    LoadAll<TGIFFileFormat>(Native("noise.gif"), back);
    ASSERT_EQ(back.size(), 1u);
    ExpectMatchesOracle(back[0], pillow);
}

TEST_F(ImagingGif, FirstImageAloneStillTakesTheScreenLaterFramesGrow)
{
    // A second frame placed right of the 4 x 2 screen widens it to 8.
    GifSpec spec;
    spec.width = 4, spec.height = 2;
    spec.globalColors = kColors;
    spec.background = 1;
    spec.frames.push_back(Frame(0, 0, 4, 2, std::vector<uint8_t>(8, 2)));
    // The right edge is 4 + 4 = 8, beyond the declared width of 4.
    spec.frames.push_back(Frame(4, 0, 4, 2, std::vector<uint8_t>(8, 3)));
    Write("wide.psd", EncodeWithGiflib(spec));
    Image first;
    ASSERT_TRUE(ImageLoadFromFile(ToDrivePath(Native("wide.psd")), first.d));
    ASSERT_EQ(first.d.Width, 8);
    EXPECT_EQ(ImageGetPixel32(first.d, 1, 1).Color, 0xFFFA0A0Au);
    // Column 6 lies outside the first frame, so it shows background index 1, although that column
    // exists only because of the second frame.
    EXPECT_EQ(ImageGetPixel32(first.d, 6, 1).Color, 0xFFFFFFFFu);
    TDynImageDataArray all;
    LoadAll<TGIFFileFormat>(Native("wide.psd"), all);
    ASSERT_EQ(all.size(), 2u);
    // The first frame is not disposed, so its left half must still be there under the second.
    EXPECT_EQ(ImageGetPixel32(all[1], 1, 1).Color, 0xFFFA0A0Au);
    EXPECT_EQ(ImageGetPixel32(all[1], 6, 1).Color, 0xFF0AFA0Au);
}

TEST_F(ImagingGif, ASmallFrameOnALargeScreenShowsTheScreen)
{
    GifSpec spec;
    spec.width = 2000, spec.height = 1000;
    spec.globalColors = kColors;
    spec.background = 1;
    spec.frames.push_back(Frame(0, 0, 1, 1, {2}));
    const QByteArray gif = EncodeWithGiflib(spec);
    // Fewer than 64 bytes describe two million pixels. The screen is legitimate, so a loader that
    // judges plausible dimensions by file size would wrongly refuse this file.
    ASSERT_LT(gif.size(), 64);
    Write("large_screen.gif", gif);
    TDynImageDataArray all;
    LoadAll<TGIFFileFormat>(Native("large_screen.gif"), all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].Width, 2000);
    EXPECT_EQ(all[0].Height, 1000);
    EXPECT_EQ(ImageGetPixel32(all[0], 0, 0).Color, 0xFFFA0A0Au);
}
