// Damaged and hostile GIF streams: each gives warnings or GIFException with a
// fixed text, never a crash or a hang, and keeps what could be read.
#include "GifTestSupport.h"

#include "formats/gif/GifExtensions.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

QString ErrorOf(const QByteArray& bytes)
{
    TGIFImage picture;
    TMemoryStream stream(bytes);
    // Loading starts at the stream's current position, so it is set to the start; the check below
    // relies on that 0.
    stream.SetPosition(0);
    try {
        picture.LoadFromStream(stream);
    } catch (const GIFException& e) {
        // This has to be an EXPECT: the ASSERT macros return without a value and cannot be used in
        // a function that returns a QString.
        EXPECT_EQ(stream.Position(), 0) << "a failed load puts the stream back";
        return e.Message();
    } catch (const Exception& e) {
        // The prefix keeps other exceptions apart from GIF errors, so a test that expects a plain
        // GIF text fails if another kind arrives.
        return QStringLiteral("other: ") + e.Message();
    }
    // An empty result means the load raised nothing, so a test expecting an error text fails on
    // it.
    return QString();
}

}  // namespace

// The streams are minimum code size, sub-block length, code bytes and a zero terminator. Size 2
// makes 4 the clear code, 5 the end code and 6 the first free entry. Codes are packed from the
// lowest bit up: b4 01 is 0x01B4, whose groups of three bits are 100, 110, 110, that is 4, 6, 6.
TEST(GifHostile, CodeTableCyclesRaiseInsteadOfLooping)
{
    // Codes of 3 bits after a clear code (4). A decoder that takes the code after
    // a clear as it stands builds entry 6 from itself (clear, 6, 6) or entries 6
    // and 7 from each other (clear, 7, 6, 7, 6) and would then walk in circles.
    const QByteArray selfLoop = QByteArray::fromHex("02"
                                                    "02"
                                                    "b401"
                                                    "00");  // 4, 6, 6
    const QByteArray twoCycle = QByteArray::fromHex("02"
                                                    "02"
                                                    "bc6f"
                                                    "00");  // 4, 7, 6, 7, 6
    for (const QByteArray& data : {selfLoop, twoCycle})
        EXPECT_EQ(ErrorOf(TinyHead() + data + ";"), QStringLiteral("Circular decoder table entry"));
}

TEST(GifHostile, CodesPastTheTableAreReadAsTheNextCode)
{
    // clear, 0, then 7 while the next free code is 6: read as code 6, "0 0".
    const Loaded loaded = LoadGif(TinyHead()
                                  + QByteArray::fromHex("02"
                                                        "02"
                                                        "c401"
                                                        "00")
                                  + ";");
    // The codes give one pixel and then two. The next three bits are 000, one more 0 for the last
    // pixel of the 2 x 2 frame.
    EXPECT_TRUE(loaded.warnings.contains(QStringLiteral("Invalid GIF data")));
    EXPECT_EQ(PixelsOf(*loaded.picture->Frame(0)), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(GifHostile, TruncatedDataKeepsTheFillValueAndTheFrame)
{
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced);
        FrameSpec frame = PatternFrame(16, 16, 4);
        // The transparent index 3 differs from the value 1 given to all pixels below, so filled
        // and decoded pixels can be told apart.
        frame.transparentIndex = 3;
        frame.interlaced = interlaced;
        frame.pixels.assign(frame.pixels.size(), 1);
        const QByteArray gif = EncodeWithGiflib({16, 16, GreyRamp(4), 0, {frame}});
        // The search starts after the 13 header bytes and the 12 bytes of the four-colour table,
        // so a colour byte cannot be taken for the image separator. Adding 10 steps over the image
        // descriptor to the minimum code size; the four bytes kept from there are that size, a
        // sub-block length and two code bytes.
        const int data = gif.indexOf(char(0x2C), 13 + 12) + 10;
        // Only the first code bytes: the data ends long before the rows do.
        const Loaded loaded = LoadGif(gif.left(data + 4));
        ASSERT_EQ(loaded.picture->FrameList.Count(), 1);
        EXPECT_TRUE(loaded.warnings.contains(QStringLiteral("Premature end of data")));
        EXPECT_TRUE(loaded.warnings.contains(QStringLiteral("Decoder bit buffer under-run")));
        // Ten pixels of row 0 are decoded either way; the last row is never reached.
        const std::vector<uint8_t> pixels = PixelsOf(*loaded.picture->Frame(0));
        // Sixteen bits hold the codes 4, 1, 6 and 7 in three bits each and 8 in four. After the
        // clear code they stand for runs of 1, 2, 3 and 4 pixels, ten in all.
        EXPECT_EQ(std::count(pixels.begin(), pixels.begin() + 16, 1), 10);
        EXPECT_EQ(std::count(pixels.begin() + 10, pixels.begin() + 16, 3), 6);
        EXPECT_EQ(std::count(pixels.end() - 16, pixels.end(), 3), 16)
            << "pixels the data does not reach keep the transparent index";
    }
}

TEST(GifHostile, FixedStructuresCutShortRaise)
{
    const QByteArray gif = TinyHead() + QByteArray::fromHex(TinyData) + ";";
    // The cuts fall inside the signature (3), the screen descriptor (8 and 12) and the colour
    // table (20), which runs from byte 13 to 25.
    for (int length : {3, 8, 12, 20})
        EXPECT_EQ(ErrorOf(gif.left(length)), QStringLiteral("Premature end of data")) << length;
    EXPECT_EQ(ErrorOf("GIX89a" + gif.mid(6)), QStringLiteral("Invalid GIF signature"));
}

TEST(GifHostile, FrameWithoutEndCodeDoesNotHideTheNextFrame)
{
    // The first frame's codes fill the pixels and go on without an end code in a
    // further sub-block; the second frame follows the block terminator.
    const QByteArray first = QByteArray::fromHex("02"
                                                 "04"
                                                 "44340000"
                                                 "01"
                                                 "00"
                                                 "00");
    // The codes before this, 44 34, are 4, 0, 1, 2 in three bits and 3 in four, which fill the 2 x
    // 2 frame. The zero bytes after them belong to no pixel, and the reader has to skip them up to
    // the terminator to find this separator.
    const QByteArray second = QByteArray::fromHex("2c"
                                                  "0000"
                                                  "0000"
                                                  "0200"
                                                  "0200"
                                                  "00")
        + QByteArray::fromHex(TinyData);
    const Loaded loaded = LoadGif(TinyHead() + first + second + ";");
    // Codes left over after a full frame are not reported as damage.
    EXPECT_TRUE(loaded.warnings.isEmpty()) << loaded.warnings.join(", ").toStdString();
    ASSERT_EQ(loaded.picture->FrameList.Count(), 2);
    EXPECT_EQ(PixelsOf(*loaded.picture->Frame(1)), (std::vector<uint8_t>{0, 1, 2, 3}));
}

TEST(GifHostile, BlockLevelDamageGivesWarnings)
{
    // TinyHead is cut at byte 25, where the colour table ends: the part before it is the file
    // head, the part after it an image descriptor. With the pixel data added, this is a whole
    // frame that can be repeated or preceded by other blocks.
    const QByteArray image = TinyHead().mid(25) + QByteArray::fromHex(TinyData);
    const QByteArray head = TinyHead().left(25);
    const QByteArray control = QByteArray::fromHex("21f904"
                                                   "01"
                                                   "0000"
                                                   "02"
                                                   "00");
    struct Case {
        const char* what;
        QByteArray bytes;
        int frames;
        QStringList warnings;
    };
    // An unknown byte ends the reading, so the image after the X is not counted. A missing trailer
    // alone gives no warning. The control block cut short raises the count to 2, though just one
    // image is stored.
    const Case cases[] = {
        {"garbage between frames",
         head + image + "X" + image + ";",
         1,
         {QStringLiteral("Unknown GIF block type"), QStringLiteral("Invalid Image trailer")}},
        {"no separator after an extension",
         head + control + "X" + image + ";",
         1,
         {QStringLiteral("Invalid extension introducer"), QStringLiteral("Unknown GIF block type"),
          QStringLiteral("Invalid Image trailer")}},
        {"no trailer", head + image, 1, {}},
        {"wrong trailer",
         head + image + "Z",
         1,
         {QStringLiteral("Unknown GIF block type"), QStringLiteral("Invalid Image trailer")}},
        {"control block cut short",
         head + image
             + QByteArray::fromHex("21f904"
                                   "01"),
         2,
         {QStringLiteral("Premature end of data")}},
        {"zero-size frame",
         head
             + QByteArray::fromHex("2c"
                                   "0000"
                                   "0000"
                                   "0000"
                                   "0000"
                                   "00")
             + QByteArray::fromHex(TinyData) + ";",
         1,
         {QStringLiteral("Image exceeds Logical Screen size")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded loaded = LoadGif(c.bytes);
        EXPECT_EQ(loaded.picture->FrameList.Count(), c.frames);
        // The whole list is compared, so an extra warning or another order fails as well.
        EXPECT_EQ(loaded.warnings, c.warnings);
    }
    // The zero-size frame took the logical screen's size.
    const Loaded zero = LoadGif(cases[5].bytes);
    // The index 5 is the position of the zero-size case in the table, so a case added before it
    // has to change the index too.
    EXPECT_EQ(zero.picture->Frame(0)->BoundsRect(), Rect(0, 0, 2, 2));
    EXPECT_EQ(PixelsOf(*zero.picture->Frame(0)), (std::vector<uint8_t>{0, 1, 2, 3}));
}

TEST(GifHostile, ControlBlocksOfOddSizeAreSteppedOver)
{
    const QByteArray head = TinyHead().left(25);
    const QByteArray image = TinyHead().mid(25) + QByteArray::fromHex(TinyData);
    // Block sizes 6 and 2 instead of 4, and a stray sub-block before the terminator.
    for (const char* control : {"21f906"
                                "01"
                                "0a00"
                                "02"
                                "ffff"
                                "00",
                                "21f902"
                                "01"
                                "0a"
                                "00",
                                "21f904"
                                "01"
                                "0a00"
                                "02"
                                "02abcd"
                                "00"}) {
        // In each variant the delay's low byte is 0a. The two-byte block has no high byte and
        // still has to give 10.
        SCOPED_TRACE(control);
        const Loaded loaded = LoadGif(head + QByteArray::fromHex(control) + image + ";");
        ASSERT_EQ(loaded.picture->FrameList.Count(), 1);
        // Correct pixels show that the reader stood exactly on the image separator after the odd
        // block; one byte off would lose the frame.
        EXPECT_EQ(PixelsOf(*loaded.picture->Frame(0)), (std::vector<uint8_t>{0, 1, 2, 3}));
        // An ASSERT, because the next line follows this pointer.
        ASSERT_NE(loaded.picture->Frame(0)->ControlExtension, nullptr);
        EXPECT_EQ(loaded.picture->Frame(0)->ControlExtension->Delay(), 10);
    }
}

TEST(GifHostile, InconsistentExtensionsRaise)
{
    const QByteArray head = TinyHead().left(25);
    const QByteArray image = TinyHead().mid(25) + QByteArray::fromHex(TinyData) + ";";
    // Unlike the damage that only gives warnings, these stop the load even where a whole image
    // follows. The label 02 is otherwise well formed, with a one-byte sub-block and a terminator.
    EXPECT_EQ(ErrorOf(head
                      + QByteArray::fromHex("2102"
                                            "0100"
                                            "00")
                      + image),
              QStringLiteral("Unknown extension type"));
    // An application block has 11 bytes of identifier and code; this one announces 5.
    EXPECT_EQ(ErrorOf(head
                      + QByteArray::fromHex("21ff05"
                                            "0102030405"
                                            "00")
                      + image),
              QStringLiteral("Unsupported Application Extension block size"));
    // The loop sub-block has two bytes, 01 and ff, where a full one has three: the 01 and a
    // two-byte loop count.
    EXPECT_EQ(ErrorOf(head + QByteArray::fromHex("21ff0b") + "NETSCAPE2.0"
                      + QByteArray::fromHex("0201ff"
                                            "00")
                      + image),
              QStringLiteral("Invalid GIF data"));
    // The comment announces 16 bytes (0x10) and the stream ends after two.
    EXPECT_EQ(ErrorOf(head
                      + QByteArray::fromHex("21fe"
                                            "10"
                                            "4142")),
              QStringLiteral("Premature end of data"));
}

TEST(GifHostile, PicturesPastThePixelCapAreRefused)
{
    // The descriptor asks for 65535 x 65535, more than four thousand million pixels, with a
    // handful of data bytes, so the refusal has to come from the stated size and not from the
    // data.
    const QByteArray huge = TinyHead().left(25)
        + QByteArray::fromHex("2c"
                              "0000"
                              "0000"
                              "ffff"
                              "ffff"
                              "00")
        + QByteArray::fromHex(TinyData) + ";";
    // The prefix shows that this refusal is not a GIFException.
    EXPECT_EQ(ErrorOf(huge), QStringLiteral("other: Picture of 65535 x 65535 pixels is too large"));
}

TEST(GifHostile, ASmallFrameOnALargeScreenOpensAndAHugeScreenKeepsWhatItsFramesCover)
{
    // One 1 x 1 frame (clear, 0, end in 3-bit codes) at (2, 1) on a screen of the given size.
    const auto onScreen = [](int width, int height) {
        QByteArray gif("GIF89a");
        // Width and height are stored low byte first. The zero flags byte means no colour table,
        // so the image separator follows directly at byte 13.
        const char screen[] = {char(width & 0xFF), char(width >> 8), char(height & 0xFF), char(height >> 8), 0, 0, 0};
        // The length is given because the array contains zero bytes and has no terminator.
        gif.append(screen, 7);
        gif.append(QByteArray::fromHex("2c0200010001000100"
                                       "02"
                                       "02"
                                       "4401"
                                       "00"));
        return gif + ";";
    };
    struct Case {
        int width, height, shownWidth, shownHeight;
    };
    // The screen of two million pixels keeps its size. The one of 256 million shrinks to what the
    // frame reaches: 2 + 1 = 3 wide and 1 + 1 = 2 high.
    for (const Case& c : {Case{2000, 1000, 2000, 1000}, Case{16000, 16000, 3, 2}}) {
        SCOPED_TRACE(c.width);
        const Loaded loaded = LoadGif(onScreen(c.width, c.height));
        EXPECT_EQ(loaded.picture->Width(), c.shownWidth);
        EXPECT_EQ(loaded.picture->Height(), c.shownHeight);
        ASSERT_EQ(loaded.picture->FrameList.Count(), 1);
        // The frame keeps its place even when the screen shrinks, since the smaller size is
        // measured from the screen's corner and not from the frame's.
        EXPECT_EQ(loaded.picture->Frame(0)->Left, 2);
        EXPECT_EQ(loaded.picture->Frame(0)->Top, 1);
        // What the writer saves of it opens again, the same size.
        TMemoryStream saved;
        loaded.picture->SaveToStream(saved);
        EXPECT_EQ(LoadGif(saved.Bytes()).picture->Width(), c.shownWidth);
    }
}
