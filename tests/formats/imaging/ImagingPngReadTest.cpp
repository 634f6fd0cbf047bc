// PNG, animated PNG and MNG files written by other programs, read by content
// under other names and compared with Pillow, pypng and apngdis.

#include "NetworkGraphicsSupport.h"

#include "formats/imaging/ImagingNetworkGraphics.h"
#include "formats/imaging/ImagingOptions.h"

#include <QFile>
#include <set>

namespace {

// pypng and Pillow write the files of the table into the working folder.
const char* const kWriters = R"(
import png, sys
from PIL import Image
W, H = 13, 9
def rows(channels, depth, f):
    return [[f(x, y, c) % (1 << depth) for x in range(W) for c in range(channels)] for y in range(H)]
def write(name, writer, data):
    with open(name, 'wb') as out:
        writer.write(out, data)
g = lambda x, y, c: x * 37 + y * 91 + c * 53 + (x * y) % 7
write('rgba8.png', png.Writer(W, H, greyscale=False, alpha=True), rows(4, 8, g))
write('grey2.png', png.Writer(W, H, greyscale=True, bitdepth=2), rows(1, 2, g))
write('grey4key.png', png.Writer(W, H, greyscale=True, bitdepth=4, transparent=5), rows(1, 4, g))
write('pal1.png', png.Writer(W, H, palette=[(10, 20, 30), (200, 100, 50)], bitdepth=1), rows(1, 1, g))
write('pal2i.png', png.Writer(W, H, palette=[(9, 8, 7), (250, 0, 3), (0, 255, 0), (1, 2, 250)], bitdepth=2, interlace=True), rows(1, 2, g))
write('rgb8i.png', png.Writer(W, H, greyscale=False, interlace=True), rows(3, 8, g))
write('rgb16.png', png.Writer(W, H, greyscale=False, bitdepth=16), rows(3, 16, lambda x, y, c: g(x, y, c) * 251))
write('ga16i.png', png.Writer(W, H, greyscale=True, alpha=True, bitdepth=16, interlace=True), rows(2, 16, lambda x, y, c: g(x, y, c) * 173))
key = lambda x, y, c: (37, 53, 106)[c] if x < 5 and (x + y) % 3 == 0 else g(x, y, c) % 256
write('rgbkey.png', png.Writer(W, H, greyscale=False, transparent=(37, 53, 106), background=(1, 2, 3)), rows(3, 8, key))
)";

// One row of the format table. The file is a base name without extension, because the test builds
// both a .png and a .bmp name from it, and the format is the one the loaded image must have. The
// magick flag swaps the reference decoder from Pillow to ImageMagick.
struct ReadCase {
    const char* file;
    DataFormat format;
    bool magick = false;  // Pillow does not scale the key of sub-byte grey
};

// Adds one comparison to the folder fixture, shared by the animation tests. It checks the composed
// frames against an independent decoder instead of against pictures kept with the test.
class ImagingPngRead : public ImagingFolderTest {
protected:
    // The frames composed from the file loaded, each as apngdis shows the
    // animated PNG it was made from.
    void ExpectComposedAsApngdis(const QString& animation, const QString& loaded, size_t frames,
                                 TDynImageDataArray& composed)
    {
        // apngdis gets the PNG animation, while the loader gets the name in loaded. The two may be
        // the same file or two copies of the same bytes under different extensions.
        RunIn(dir_.path(), QStringLiteral("apngdis"), {animation, QStringLiteral("shown")});
        LoadAll<TPNGFileFormat>(Native(loaded), composed);
        // A failed ASSERT leaves this helper but not the test that called it. The callers
        // therefore check the size again before they index the frames.
        ASSERT_EQ(composed.size(), frames);
        for (size_t i = 0; i < frames; ++i) {
            SCOPED_TRACE(i);
            // apngdis numbers its output from one, so the frame at index 0 is compared with
            // shown1.png and the one at index 2 with shown3.png.
            ExpectMatchesOracle(composed[i], PillowRgba(Native(QStringLiteral("shown%1.png").arg(i + 1))));
        }
    }
};

}  // namespace

TEST_F(ImagingPngRead, FilesOfOtherProgramsUnderBitmapNamesMatchPillow)
{
    RunPython(dir_.path(), QString::fromLatin1(kWriters));
    // Each filter type, as pngcrush writes it, on a picture of smooth colours.
    for (int filter = 0; filter <= 5; ++filter)
        RunIn(dir_.path(), QStringLiteral("pngcrush"),
              {QStringLiteral("-q"), QStringLiteral("-force"), QStringLiteral("-f"), QString::number(filter),
               QStringLiteral("rgba8.png"), QStringLiteral("crush%1.png").arg(filter)});
    // Samples below 8 bits widen to 8, so 2-bit grey loads as ifGray8 and 1-bit and 2-bit palettes
    // as ifIndex8. The transparent grey of grey4key adds an alpha channel, hence ifA8Gray8. The
    // crush files are rewrites of rgba8 with different row filters, so they must load in the same
    // format as rgba8.
    const ReadCase cases[] = {
        {"rgba8", ifA8R8G8B8},  {"grey2", ifGray8},     {"pal1", ifIndex8},     {"pal2i", ifIndex8},
        {"rgb8i", ifR8G8B8},    {"rgb16", ifR16G16B16}, {"ga16i", ifA16Gray16}, {"grey4key", ifA8Gray8, true},
        {"crush0", ifA8R8G8B8}, {"crush1", ifA8R8G8B8}, {"crush2", ifA8R8G8B8}, {"crush3", ifA8R8G8B8},
        {"crush4", ifA8R8G8B8}, {"crush5", ifA8R8G8B8},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.file);
        const QString png = Native(QString::fromLatin1(c.file) + ".png");
        const QString bmp = Native(QString::fromLatin1(c.file) + ".bmp");
        // The .bmp name is wrong on purpose: the load succeeds only if the reader goes by the
        // bytes. QFile::copy refuses to overwrite, so a base name listed twice in the table would
        // fail here.
        ASSERT_TRUE(QFile::copy(png, bmp));
        Image image;
        ASSERT_TRUE(ImageLoadFromFile(ToDrivePath(bmp), image.d));
        // The names are compared rather than the enum values, so that a mismatch prints readable
        // formats.
        EXPECT_EQ(DataFormatName(image.d.Format), DataFormatName(c.format));
        // Pillow keeps the high byte of 16-bit samples; the image rounds.
        if (c.format == ifR16G16B16 || c.format == ifA16Gray16)
            ExpectWithin(image.d, PillowRgba(png), 1);
        else
            ExpectMatchesOracle(image.d, c.magick ? MagickRgba(png) : PillowRgba(png));
    }
}

// Checks the widened values themselves, as stored in the bits and the palette, where the
// comparison with other decoders sees just the final colours.
TEST_F(ImagingPngRead, SubByteGreyAndPalettesWiden)
{
    RunPython(dir_.path(), QString::fromLatin1(kWriters));
    Image grey;
    ASSERT_TRUE(ImageLoadFromFile(ToDrivePath(Native("grey2.png")), grey.d));
    // Collects the distinct bytes of the whole pixel buffer. Two-bit samples scale by 255 / 3 =
    // 85, so 0, 1, 2 and 3 become 0, 85, 170 and 255. Comparing sets demands that the four levels
    // occur and that nothing else does, which rules out unscaled samples.
    std::set<int> values(grey.d.Bits.get(), grey.d.Bits.get() + grey.d.Size);
    EXPECT_EQ(values, (std::set<int>{0, 85, 170, 255}));

    Image palette;
    ASSERT_TRUE(ImageLoadFromFile(ToDrivePath(Native("pal1.png")), palette.d));
    ASSERT_EQ(palette.d.Format, ifIndex8);
    // The two colours given to pypng come back opaque: (10, 20, 30) is 0x0A141E and (200, 100, 50)
    // is 0xC86432, each under an alpha of 0xFF.
    EXPECT_EQ(palette.d.Palette[0].Color, 0xFF0A141Eu);
    EXPECT_EQ(palette.d.Palette[1].Color, 0xFFC86432u);
    // The file defines two entries, but the loaded palette has 256. The entries past the file's
    // own must be opaque white, not left unset.
    for (int i = 2; i < 256; ++i)
        EXPECT_EQ(palette.d.Palette[i].Color, 0xFFFFFFFFu) << i;
}

TEST_F(ImagingPngRead, KeyColourBecomesTransparentBackground)
{
    RunPython(dir_.path(), QString::fromLatin1(kWriters));
    Image image;
    ASSERT_TRUE(ImageLoadFromFile(ToDrivePath(Native("rgbkey.png")), image.d));
    // The file stores three channels per pixel. The alpha channel comes from the key colour, so a
    // plain ifR8G8B8 result would mean the key was ignored.
    ASSERT_EQ(image.d.Format, ifA8R8G8B8);
    // Pillow gives the key pixels alpha 0 with their own colour; here they
    // take the bKGD colour (1, 2, 3).
    QByteArray expected = PillowRgba(Native("rgbkey.png"));
    // Counts the pixels changed in the reference. The key pattern covers columns 0 to 4 where x +
    // y is a multiple of 3, three rows out of nine in each column, which makes 15 pixels. The
    // check after the loop keeps the test from passing on a picture without keyed pixels.
    int keyed = 0;
    for (qsizetype i = 0; i < expected.size(); i += 4)
        if (expected[i + 3] == 0)
            expected[i] = 1, expected[i + 1] = 2, expected[i + 2] = 3, ++keyed;
    EXPECT_GT(keyed, 5);
    ExpectMatchesOracle(image.d, expected);
}

TEST_F(ImagingPngRead, AnimationFromApngasmComposesAsApngdisShowsIt)
{
    // Frame 2 adds a square and is disposed to the background, so frame 3
    // shows a transparent hole where the square was.
    RunPython(dir_.path(), QStringLiteral(R"(
from PIL import Image
a = Image.new('RGBA', (16, 16), (200, 30, 40, 255))
for y in range(16):
    for x in range(16):
        a.putpixel((x, y), (200, x * 15, y * 15, 255))
b = a.copy(); b.paste((20, 30, 240, 255), (4, 4, 8, 8))
c = a.copy(); c.paste((0, 0, 0, 0), (4, 4, 8, 8))
a.save('f1.png'); b.save('f2.png'); c.save('f3.png')
)"));
    // Names just the first picture; apngasm goes on with the numbered files f2.png and f3.png by
    // itself. The 1 and 4 set a frame delay of a quarter second.
    RunIn(dir_.path(), QStringLiteral("apngasm"),
          {QStringLiteral("anim.png"), QStringLiteral("f1.png"), QStringLiteral("1"), QStringLiteral("4"),
           QStringLiteral("-z0"), QStringLiteral("-kc")});
    const QByteArray anim = Read("anim.png");
    // apngasm picks the dispose method itself, so the test first makes sure that the case it is
    // about really occurs. In the fcTL data, five 4-byte fields and two 2-byte delay fields take
    // 24 bytes, which puts the dispose byte at offset 24, where 1 means clear to background.
    bool backgroundDispose = false;
    for (const Chunk& c : ChunksOf(anim))
        backgroundDispose = backgroundDispose || (c.type == "fcTL" && c.data.at(24) == 1);
    ASSERT_TRUE(backgroundDispose) << "apngasm chose no background dispose";
    Write("anim.bmp", anim);

    TDynImageDataArray composed;
    ExpectComposedAsApngdis(QStringLiteral("anim.png"), QStringLiteral("anim.bmp"), 3, composed);
    ASSERT_EQ(composed.size(), 3u);
    // Pixel (5, 5) lies inside the square from (4, 4) up to but not including (8, 8). Opaque blue
    // here would mean that the second frame was not cleared before the third was drawn.
    EXPECT_EQ(ImageGetPixel32(composed[2], 5, 5).A, 0);

    // Without composition every frame comes as stored.
    OptionsPush();
    // Turns composition off between a push and a pop of the options. The pop comes before the next
    // ASSERT, since a failure there leaves the test and would otherwise carry the setting into
    // later tests.
    OptionSet(TPNGFileFormat::LoadAnimatedOption, 0);
    TDynImageDataArray stored;
    LoadAll<TPNGFileFormat>(Native("anim.bmp"), stored);
    OptionsPop();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].Width, 16);
    // A full frame has 16 * 16 = 256 pixels. A smaller area shows that the second frame came back
    // as the stored rectangle and was not drawn onto the canvas.
    EXPECT_LT(stored[1].Width * stored[1].Height, 256);
}

TEST_F(ImagingPngRead, DisposeToPreviousAfterBackgroundKeepsTheHole)
{
    // A red picture; a blue square disposed to the background; a green corner
    // disposed to the previous state; a white dot. The last picture shows the
    // square's transparent hole, as it was before the corner came.
    RunPython(dir_.path(), QStringLiteral(R"(
import struct, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
def pixels(w, h, rgba):
    return zlib.compress(b''.join(b'\0' + bytes(rgba) * w for _ in range(h)))
frames = [(8, 8, 0, 0, (220, 20, 30, 255), 0), (4, 4, 2, 2, (20, 30, 240, 255), 1),
          (2, 2, 0, 0, (10, 200, 10, 255), 2), (1, 1, 7, 7, (255, 255, 255, 255), 0)]
out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 8, 8, 8, 6, 0, 0, 0))
out += chunk(b'acTL', struct.pack('>II', len(frames), 0))
sequence = 0
for i, (w, h, x, y, rgba, dispose) in enumerate(frames):
    out += chunk(b'fcTL', struct.pack('>IIIIIHHBB', sequence, w, h, x, y, 1, 10, dispose, 0))
    sequence += 1
    if i == 0:
        out += chunk(b'IDAT', pixels(w, h, rgba))
    else:
        out += chunk(b'fdAT', struct.pack('>I', sequence) + pixels(w, h, rgba))
        sequence += 1
out += chunk(b'IEND', b'')
open('anim.png', 'wb').write(out)
)"));
    // The file is built by hand to fix the dispose methods: 0 leaves the frame, 1 clears its area,
    // 2 restores what was there before it. The blue square covers x and y from 2 to 5, so that
    // area is already cleared when the state to restore is taken for the green corner.
    TDynImageDataArray composed;
    ExpectComposedAsApngdis(QStringLiteral("anim.png"), QStringLiteral("anim.png"), 4, composed);
    ASSERT_EQ(composed.size(), 4u);
    // Blue at (3, 3) would mean that the reader restored a state from before the square was
    // cleared. Red, 0xFFDC141E for (220, 20, 30), must be back at (0, 0), where the green corner
    // lay.
    EXPECT_EQ(ImageGetPixel32(composed[3], 3, 3).A, 0);
    EXPECT_EQ(ImageGetPixel32(composed[3], 0, 0).Color, 0xFFDC141Eu);
}

TEST_F(ImagingPngRead, DefaultImageOutsideTheAnimationIsLeftOutWhenComposed)
{
    RunPython(dir_.path(), QStringLiteral(R"(
from PIL import Image
Image.new('RGBA', (8, 6), (255, 255, 255, 255)).save('f1.png')
a = Image.new('RGBA', (8, 6), (0, 0, 0, 0)); a.paste((9, 200, 9, 255), (1, 1, 4, 3)); a.save('f2.png')
b = Image.new('RGBA', (8, 6), (0, 0, 0, 0)); b.paste((9, 9, 200, 255), (5, 2, 8, 6)); b.save('f3.png')
)"));
    // The -f switch keeps the first picture out of the animation. The white f1.png becomes the
    // default image that plain PNG viewers show, and f2.png and f3.png are the two animation
    // frames.
    RunIn(dir_.path(), QStringLiteral("apngasm"),
          {QStringLiteral("anim.png"), QStringLiteral("f1.png"), QStringLiteral("1"), QStringLiteral("4"),
           QStringLiteral("-z0"), QStringLiteral("-kc"), QStringLiteral("-f")});
    const std::vector<QByteArray> pillow = PillowFrames(Native("anim.png"));
    TDynImageDataArray composed;
    LoadAll<TPNGFileFormat>(Native("anim.png"), composed);
    // Pillow also shows the default image first: the animation is what follows.
    ASSERT_EQ(pillow.size(), 3u);
    // Composition drops the default image, so the composed frames are one index behind those of
    // Pillow: composed[0] pairs with pillow[1].
    ASSERT_EQ(composed.size(), 2u);
    ExpectMatchesOracle(composed[0], pillow[1]);
    ExpectMatchesOracle(composed[1], pillow[2]);
    // Asked for the first image alone, the reader composes the animation's first frame.
    Image first;
    ASSERT_TRUE(ImageLoadFromFile(ToDrivePath(Native("anim.png")), first.d));
    ExpectMatchesOracle(first.d, pillow[1]);

    OptionsPush();
    OptionSet(TPNGFileFormat::LoadAnimatedOption, 0);
    TDynImageDataArray stored;
    LoadAll<TPNGFileFormat>(Native("anim.png"), stored);
    OptionsPop();
    // With composition off the default image counts as a stored picture again, and it comes first.
    // That gives three images where composing gave two.
    ASSERT_EQ(stored.size(), 3u);
    ExpectMatchesOracle(stored[0], pillow[0]);
}

// Damages one good file in several ways and checks the exact message for each. The chunk checksums
// are not recomputed after the edits, and the expected messages name the damage itself, not a
// checksum mismatch.
TEST_F(ImagingPngRead, DamagedFilesFailWithTheReadersText)
{
    RunPython(dir_.path(), QString::fromLatin1(kWriters));
    const QByteArray good = Read("rgba8.png");
    // A chunk is a 4-byte length, a 4-byte type, the data and a checksum. Stepping back 4 from the
    // type gives the start of the length field, so idat + 8 is the first byte of compressed data.
    const qsizetype idat = good.indexOf("IDAT") - 4;
    struct Damage {
        const char* what;
        QByteArray bytes;
        const char* message;
    };
    QByteArray longChunk = good;
    // 0x7FFFFFF0 still fits a signed 32-bit number but reaches far past the end of the file.
    // 0xFFFFFFF0 below is above 2^31 and would be -16 if taken as signed. Both must end in the
    // same read error.
    qToBigEndian<uint32_t>(0x7FFFFFF0u, longChunk.data() + idat);
    QByteArray hugeChunk = good;
    qToBigEndian<uint32_t>(0xFFFFFFF0u, hugeChunk.data() + idat);
    QByteArray badData = good;
    // 0x78 0x9C is a valid zlib header, so the error has to come from the deflate data. The low
    // three bits of 0xFF announce a final block of type 3, which deflate reserves.
    badData[idat + 8] = char(0x78), badData[idat + 9] = char(0x9C), badData[idat + 10] = char(0xFF);
    QByteArray dictionary = good;
    // 0x78BB is a multiple of 31, so the header passes the zlib check, while bit 5 of 0xBB asks
    // for a preset dictionary.
    dictionary[idat + 8] = char(0x78), dictionary[idat + 9] = char(0xBB);
    // Puts a whole fcTL chunk between the 8-byte signature and IHDR. The length 0x1a is 26, and
    // the 30 zero bytes are those 26 data bytes plus a 4-byte checksum.
    const QByteArray early
        = good.left(8) + QByteArray::fromHex("0000001a") + QByteArray("fcTL") + QByteArray(30, '\0') + good.mid(8);
    const Damage cases[] = {
        {"length past the input", longChunk, "Error when reading IDAT chunk data. File may be corrupted."},
        {"length past 2^31", hugeChunk, "Error when reading IDAT chunk data. File may be corrupted."},
        {"damaged deflate data", badData, "zlib: data error"},
        {"preset dictionary", dictionary, "zlib: the image data asks for a preset dictionary"},
        {"frame control first", early, "The fcTL chunk comes before the image header."},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        ExpectRefused(d.bytes, d.message);
    }
}

TEST_F(ImagingPngRead, MngImagesTakeTheGlobalPaletteAndJngAlpha)
{
    // Four images: a palette image with an empty PLTE (the global palette),
    // a grey image, a JNG image with PNG-compressed alpha, and a palette
    // image without any PLTE (all white).
    RunPython(dir_.path(), QString::fromLatin1(kWriters) + QStringLiteral(R"(
import zlib, struct, io
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
def chunks(name):
    data = open(name, 'rb').read(); p = 8; out = []
    while p < len(data):
        n, = struct.unpack('>I', data[p:p + 4]); out.append(data[p:p + 12 + n]); p += 12 + n
    return out
buf = io.BytesIO(); Image.new('RGB', (8, 8), (200, 100, 50)).save(buf, 'JPEG', quality=95)
alpha = zlib.compress(b''.join(b'\0' + bytes(range(0, 256, 32)) for _ in range(8)))
jng = [chunk(b'JHDR', struct.pack('>IIBBBBBBBB', 8, 8, 14, 8, 8, 0, 8, 0, 0, 0)), chunk(b'JDAT', buf.getvalue()),
       chunk(b'IDAT', alpha), chunk(b'IEND', b'')]
palette = [c for c in chunks('pal2i.png') if c[4:8] != b'PLTE']
empty = palette[:1] + [chunk(b'PLTE', b'')] + palette[1:]
mng = (b'\x8aMNG\r\n\x1a\n' + chunk(b'MHDR', struct.pack('>7I', 13, 9, 0, 0, 4, 0, 1)) +
       chunk(b'PLTE', bytes([1, 2, 3, 200, 0, 0, 0, 200, 0, 0, 0, 200])) + b''.join(empty) +
       b''.join(chunks('grey2.png')) + b''.join(jng) + b''.join(palette) + chunk(b'MEND', b''))
open('four.mng', 'wb').write(mng)
)"));
    TDynImageDataArray images;
    LoadAll<TMNGFileFormat>(Native("four.mng"), images);
    ASSERT_EQ(images.size(), 4u);
    ASSERT_EQ(images[0].Format, ifIndex8);
    // The global PLTE holds four colours, which the empty PLTE of the first image takes over. The
    // fifth value checks that entries past the global palette are opaque white.
    const uint32_t global[5] = {0xFF010203u, 0xFFC80000u, 0xFF00C800u, 0xFF0000C8u, 0xFFFFFFFFu};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(images[0].Palette[i].Color, global[i]) << i;
    Image grey;
    ASSERT_TRUE(ImageLoadFromFile(ToDrivePath(Native("grey2.png")), grey.d));
    // The grey picture must be the same inside the MNG as when loaded alone, so the global palette
    // has no effect on it.
    ExpectSameImage(images[1], grey.d);
    ASSERT_EQ(images[2].Format, ifA8R8G8B8);
    // Every alpha row holds 0, 32, 64 up to 224, so column x has alpha 32 * x and any row will do.
    // Alpha is lossless and must match exactly; the colours went through JPEG and may be off by 3.
    for (int32_t x = 0; x < 8; ++x) {
        const Color32 c = ImageGetPixel32(images[2], x, 5);
        EXPECT_EQ(c.A, 32 * x);
        EXPECT_NEAR(c.R, 200, 3);
        EXPECT_NEAR(c.G, 100, 3);
        EXPECT_NEAR(c.B, 50, 3);
    }
    ASSERT_EQ(images[3].Format, ifIndex8);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(images[3].Palette[i].Color, 0xFFFFFFFFu) << i;
    // The first and last images hold the same pixel data and differ in the empty PLTE alone. Equal
    // indexes show that a missing palette changes the colours but not the stored pixels.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(images[3].Bits.get()), images[3].Size),
              QByteArray(reinterpret_cast<const char*>(images[0].Bits.get()), images[0].Size));
}
