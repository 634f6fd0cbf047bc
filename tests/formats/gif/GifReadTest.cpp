// Reading GIF files written by independent encoders: every frame's index
// pixels must equal giflib's, and single-frame pictures must render to the
// colours gif2rgb gives.
#include "GifTestSupport.h"

#include "formats/gif/GifExtensions.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/Fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Decodes the same bytes with giflib and with LoadGif and compares screen size, table sizes and
// then, frame by frame, place, interlacing and index pixels. A failed ASSERT returns from this
// helper alone, so a caller looping over files goes on to the next one.
void ExpectSameAsGiflib(const QByteArray& bytes, const QString& what)
{
    SCOPED_TRACE(what.toStdString());
    const GiflibPicture expected = DecodeWithGiflib(bytes);
    ASSERT_TRUE(expected.ok);
    const Loaded loaded = LoadGif(bytes);
    const TGIFImage& picture = *loaded.picture;
    EXPECT_TRUE(loaded.warnings.isEmpty()) << loaded.warnings.join(", ").toStdString();
    EXPECT_EQ(picture.Width(), expected.width);
    EXPECT_EQ(picture.Height(), expected.height);
    EXPECT_EQ(picture.Header.GlobalColorMap.Count, expected.globalColors);
    // The counts have to agree before the loop, which runs over the reader's frames but indexes
    // giflib's vector with the same number.
    ASSERT_EQ(picture.FrameList.Count(), static_cast<int>(expected.frames.size()));
    for (int i = 0; i < picture.FrameList.Count(); ++i) {
        SCOPED_TRACE(i);
        const TGIFSubImage& frame = *picture.Frame(i);
        const GiflibFrame& theirs = expected.frames[static_cast<size_t>(i)];
        EXPECT_EQ(frame.BoundsRect(), Bounds(theirs.left, theirs.top, theirs.width, theirs.height));
        EXPECT_EQ(frame.Interlaced(), theirs.interlaced);
        EXPECT_EQ(frame.LocalColorMap.Count, theirs.localColors);
        EXPECT_EQ(PixelsOf(frame), theirs.pixels);
    }
}

}  // namespace

TEST(GifRead, FilesOfIndependentEncodersMatchGiflib)
{
    for (const char* name :
         {"pillow_gradient.gif", "pillow_interlaced.gif", "pillow_anim.gif", "pillow_noise.gif", "gifsicle_merged.gif",
          "gifsicle_optimized.gif", "gifsicle_interlaced.gif", "gifbuild_extensions.gif"})
        ExpectSameAsGiflib(ReadFixture(QString::fromLatin1(name)), QString::fromLatin1(name));
}

TEST(GifRead, GiflibWrittenFramesMatchGiflib)
{
    GifSpec spec{64, 40, GreyRamp(256), 3, {}};
    spec.frames.push_back(PatternFrame(64, 40, 256, 7, 13));  // strings enough to fill the code table
    // At 50,20 with 9 x 11 pixels the frame ends at 59,31, inside the 64 x 40 screen. GIF tables
    // hold a power of two of entries, so five colours cannot be stored as five; the helper
    // therefore compares with the count giflib reads back.
    FrameSpec interlaced = PatternFrame(9, 11, 5);
    interlaced.interlaced = true;
    interlaced.left = 50;
    interlaced.top = 20;
    interlaced.localColors = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}, {1, 2, 3}};
    interlaced.transparentIndex = 2;
    spec.frames.push_back(interlaced);
    // Interlacing stores rows 0, 8 and so on, then 4, 12, then 2, 6, then the odd ones. Height 1
    // uses the first pass alone, 2 adds the last pass, 3 the third, 5 the second, and 9 gives the
    // first pass a second row. Each height is also written in plain order.
    for (int height : {1, 2, 3, 4, 5, 8, 9})
        for (bool interlace : {false, true}) {
            FrameSpec frame = PatternFrame(3, height, 4, 1, 2);
            frame.interlaced = interlace;
            spec.frames.push_back(frame);
        }
    ExpectSameAsGiflib(EncodeWithGiflib(spec), QStringLiteral("giflib"));
}

TEST(GifRead, SingleFramePicturesRenderLikeGif2rgb)
{
    QTemporaryDir dir;
    for (const char* name : {"pillow_gradient.gif", "pillow_interlaced.gif", "pillow_noise.gif"}) {
        SCOPED_TRACE(name);
        const QString rgb = dir.filePath(QStringLiteral("out.rgb"));
        QProcess gif2rgb;
        // With -1 gif2rgb writes one file of interleaved red, green and blue bytes instead of a
        // file per channel.
        gif2rgb.start(QStringLiteral("gif2rgb"),
                      {QStringLiteral("-1"), QStringLiteral("-o"), rgb,
                       FixtureFile(QStringLiteral("gif/") + QString::fromLatin1(name))});
        // False also comes back when the program could not be started, so a machine without
        // gif2rgb stops here.
        ASSERT_TRUE(gif2rgb.waitForFinished());
        QFile file(rgb);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray expected = file.readAll();

        const Loaded loaded = LoadGif(ReadFixture(QString::fromLatin1(name)));
        TBitmap* composed = loaded.picture->ComposedBitmap();
        ASSERT_NE(composed, nullptr);
        // Three bytes per pixel; the exact size keeps the pointer arithmetic below inside the
        // file's bytes.
        ASSERT_EQ(expected.size(), 3LL * composed->Width() * composed->Height());
        // Counting gives one number per picture instead of a failure message per wrong pixel.
        int differences = 0;
        for (int y = 0; y < composed->Height(); ++y)
            for (int x = 0; x < composed->Width(); ++x) {
                const TColor c = composed->PixelColor(x, y);
                const auto* p
                    = reinterpret_cast<const uint8_t*>(expected.constData()) + 3 * (y * composed->Width() + x);
                differences += c != RGB(p[0], p[1], p[2]);
            }
        EXPECT_EQ(differences, 0);
    }
}

TEST(GifRead, TinyHandMadePicture)
{
    const QByteArray bytes = TinyHead() + QByteArray::fromHex(TinyData) + ";";
    // giflib reads the hand-made bytes first: if this fails, the data is wrong and not the reader.
    ASSERT_EQ(DecodeWithGiflib(bytes).frames.at(0).pixels, (std::vector<uint8_t>{0, 1, 2, 3}));
    const Loaded loaded = LoadGif(bytes);
    EXPECT_TRUE(loaded.warnings.isEmpty());
    const TGIFSubImage& frame = *loaded.picture->Frame(0);
    EXPECT_EQ(PixelsOf(frame), (std::vector<uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(loaded.picture->Header.GlobalColorMap.Count, 4);
    EXPECT_EQ(loaded.picture->Header.GlobalColorMap.ColorAt(2), RGB(0, 0, 255));
    // Frame bitmaps keep the indexes and look colours up in their palette, so pixel 0,1 with index
    // 2 must come out as the table's third colour, blue.
    TBitmap* bitmap = loaded.picture->Frame(0)->FrameBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->PixelFormat(), pf8bit);
    EXPECT_EQ(bitmap->PixelColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(bitmap->PixelColor(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(bitmap->PixelColor(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(bitmap->PixelColor(1, 1), RGB(255, 255, 255));
}

TEST(GifRead, ExtensionsAreReadIntoTheFrameTheyPrecede)
{
    const Loaded loaded = LoadGif(ReadFixture(QStringLiteral("gifbuild_extensions.gif")));
    TGIFImage& picture = *loaded.picture;
    ASSERT_EQ(picture.FrameList.Count(), 2);
    const TGIFSubImage& first = *picture.Frame(0);
    ASSERT_EQ(first.Extensions.Count(), 1);
    const auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(first.Extensions[0]);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->LoopCount, 5);
    EXPECT_EQ(loop->AppId, AppIdOf("NETSCAPE2.0"));
    EXPECT_FALSE(first.Transparent);
    EXPECT_EQ(picture.Header.BackgroundColorIndex, 1);
    EXPECT_EQ(picture.Header.BackgroundColor(), RGB(255, 255, 255));

    const TGIFSubImage& second = *picture.Frame(1);
    ASSERT_EQ(second.Extensions.Count(), 2);
    const auto* comment = dynamic_cast<TGIFCommentExtension*>(second.Extensions[0]);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->Lines, QStringList{QStringLiteral("First comment line")});
    ASSERT_NE(second.ControlExtension, nullptr);
    // The frame's control extension points at the very object in the list, not at a copy, so a
    // change through either is seen by both.
    EXPECT_EQ(second.ControlExtension, second.Extensions[1]);
    EXPECT_EQ(second.ControlExtension->DisposalMethod(), dmNoDisposal);
    EXPECT_EQ(second.ControlExtension->Delay(), 25);
    // Index 3 lies past the local table of two colours checked below; it is reported as stored and
    // the frame still counts as transparent.
    EXPECT_EQ(second.ControlExtension->TransparentIndex(), 3);
    EXPECT_TRUE(second.Transparent);
    EXPECT_EQ(second.LocalColorMap.Count, 2);
    EXPECT_EQ(second.NeededVersion(), gv89a);
}

TEST(GifRead, LoopCountOfGifsicle)
{
    const Loaded loaded = LoadGif(ReadFixture(QStringLiteral("gifsicle_merged.gif")));
    ASSERT_EQ(loaded.picture->FrameList.Count(), 2);
    const TGIFSubImage& first = *loaded.picture->Frame(0);
    ASSERT_GE(first.Extensions.Count(), 1);
    const auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(first.Extensions[0]);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->LoopCount, 3);
}

TEST(GifRead, ToleratedVariationsOfTheHeader)
{
    GifSpec spec{4, 3, GreyRamp(4), 0, {PatternFrame(4, 3, 4)}};
    const QByteArray gif = EncodeWithGiflib(spec);
    const std::vector<uint8_t> pixels = PatternFrame(4, 3, 4).pixels;

    QByteArray prefixed = QByteArray::fromHex("12345678") + gif;  // a four-byte size in front
    QByteArray lowerCase = gif;
    lowerCase.replace(0, 6, "gif12x");  // any version bytes
    for (const QByteArray& bytes : {prefixed, lowerCase}) {
        // Pixels and the frame count are compared, warnings are not: the reader may report these
        // headers as long as it reads on.
        const Loaded loaded = LoadGif(bytes);
        ASSERT_EQ(loaded.picture->FrameList.Count(), 1);
        EXPECT_EQ(PixelsOf(*loaded.picture->Frame(0)), pixels);
    }
}

TEST(GifRead, MinimumCodeSizeAboveEightIsTakenAsEight)
{
    GifSpec spec{5, 2, GreyRamp(256), 0, {PatternFrame(5, 2, 256, 50, 7)}};
    QByteArray gif = EncodeWithGiflib(spec);
    // The colour table ends at 13 + 768: six signature bytes, seven of the screen descriptor, 256
    // colours of three bytes. Searching from there keeps a grey entry of 0x2C from being taken for
    // the image separator. The separator and nine descriptor bytes make the 10, and without a
    // local table the code size follows.
    const int data = gif.indexOf(char(0x2C), 13 + 768) + 10;
    ASSERT_EQ(gif[data], char(8));
    // The pixel data stays coded for 8, with first codes of 9 bits. Taking 11 at its word would
    // read 12-bit codes and lose the stream.
    gif[data] = char(11);
    const Loaded loaded = LoadGif(gif);
    EXPECT_EQ(PixelsOf(*loaded.picture->Frame(0)), spec.frames[0].pixels);
}

TEST(GifRead, CommentAndApplicationBlockLayouts)
{
    const QByteArray header = QByteArray::fromHex("474946383961"
                                                  "0100"
                                                  "0100"
                                                  "80"
                                                  "00"
                                                  "00"
                                                  "000000"
                                                  "ffffff");
    // The two data bytes 44 01 hold, from the lowest bit up, the three-bit codes 4 (clear), 0 (the
    // pixel) and 5 (end).
    const QByteArray image = QByteArray::fromHex("2c000000000100010000"
                                                 "0202440100"
                                                 "3b");
    // A comment of 300 characters in sub-blocks of 255 and 45 reads as two lines.
    QByteArray comment
        = QByteArray::fromHex("21fe") + char(255) + QByteArray(255, 'a') + char(45) + QByteArray(45, 'b') + '\0';
    // An application block of size 10: the 11th identifier byte is the first
    // sub-block's size byte, and the blocks are read behind the ten bytes.
    QByteArray application = QByteArray::fromHex("21ff0a") + "ABCDEFGHIJ"
        + QByteArray::fromHex("03010203"
                              "00");
    const Loaded loaded = LoadGif(header + comment + application + image);
    EXPECT_TRUE(loaded.warnings.isEmpty()) << loaded.warnings.join(", ").toStdString();
    const TGIFSubImage& frame = *loaded.picture->Frame(0);
    ASSERT_EQ(frame.Extensions.Count(), 2);
    EXPECT_EQ(dynamic_cast<TGIFCommentExtension*>(frame.Extensions[0])->Lines,
              (QStringList{QString(255, QLatin1Char('a')), QString(45, QLatin1Char('b'))}));
    const auto* unknown = dynamic_cast<TGIFUnknownAppExtension*>(frame.Extensions[1]);
    ASSERT_NE(unknown, nullptr);
    // The byte 03 is used twice: as the last identifier byte here and as the size of the block 01
    // 02 03 below.
    EXPECT_EQ(unknown->AppId, AppIdOf("ABCDEFGHIJ\x03"));
    ASSERT_EQ(unknown->Blocks.size(), 1u);
    EXPECT_EQ(unknown->Blocks[0].Bytes, QByteArray::fromHex("010203"));
}

TEST(GifRead, ExtensionsAfterTheLastImageFormAFrameWithoutImage)
{
    GifSpec spec{2, 2, GreyRamp(2), 0, {PatternFrame(2, 2, 2)}};
    QByteArray gif = EncodeWithGiflib(spec);
    // Goes in front of the last byte, the trailer: a comment block with one sub-block of five
    // characters and its terminator.
    gif.insert(gif.size() - 1, QByteArray::fromHex("21fe0568656c6c6f00"));
    const Loaded loaded = LoadGif(gif);
    ASSERT_EQ(loaded.picture->FrameList.Count(), 2);
    TGIFSubImage& trailing = *loaded.picture->Frame(1);
    EXPECT_TRUE(trailing.IsEmpty());
    ASSERT_EQ(trailing.Extensions.Count(), 1);
    EXPECT_EQ(dynamic_cast<TGIFCommentExtension*>(trailing.Extensions[0])->Lines, QStringList{QStringLiteral("hello")});
    // A frame without pixels has nothing to render and gives null instead of throwing.
    EXPECT_EQ(trailing.FrameBitmap(), nullptr);
}
