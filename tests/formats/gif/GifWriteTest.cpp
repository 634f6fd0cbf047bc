// Writing GIF streams: exact bytes of small pictures, read back by gif2rgb,
// and both encoders checked against giflib's decoder on large frames.
#include "GifTestSupport.h"

#include "formats/gif/GifEncode.h"
#include "formats/gif/GifExtensions.h"
#include "formats/gif/GifReduce.h"
#include "formats/gif/GifWrite.h"
#include "platform/graphics/Bitmap.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

// An empty result means the save went through. Just the Exception type is caught; an error of
// another type passes on and fails the test.
QString SaveError(TGIFImage& picture)
{
    try {
        Save(picture);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// The picture owns the frame; the pointer returned is borrowed and good while the frame stays in
// the list. Without local colours the frame is shown with the global table. The copy does not grow
// Pixels, so the caller passes at most width * height values.
TGIFSubImage* AddFrame(TGIFImage& picture, int width, int height, const std::vector<uint8_t>& pixels,
                       const std::vector<Rgb>& localColors = {}, int left = 0, int top = 0)
{
    auto frame = std::make_unique<TGIFSubImage>(&picture);
    frame->SetFrameRect(left, top, width, height);
    std::copy(pixels.begin(), pixels.end(), frame->Pixels.begin());
    for (const Rgb& c : localColors)
        frame->LocalColorMap.Add(RGB(c[0], c[1], c[2]));
    TGIFSubImage* added = frame.get();
    picture.FrameList.Add(std::move(frame));
    return added;
}

void SetGlobalColors(TGIFImage& picture, const std::vector<Rgb>& colors)
{
    for (const Rgb& c : colors)
        picture.Header.GlobalColorMap.Add(RGB(c[0], c[1], c[2]));
}

// gif2rgb's reading of the first frame as red, green, blue bytes.
QByteArray Gif2Rgb(const QByteArray& gif)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.gif"));
    const QString out = dir.filePath(QStringLiteral("out.rgb"));
    QFile file(in);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gif);
    // Closing writes out what is buffered; gif2rgb could otherwise find a short file.
    file.close();
    QProcess process;
    process.start(QStringLiteral("gif2rgb"), {QStringLiteral("-1"), QStringLiteral("-o"), out, in});
    EXPECT_TRUE(process.waitForFinished(60000) && process.exitCode() == 0)
        << process.readAllStandardError().toStdString();
    QFile result(out);
    return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

}  // namespace

TEST(GifWrite, TwoColourFrameExactBytesReadByGif2rgb)
{
    TGIFImage picture;
    AddFrame(picture, 2, 2, {0, 1, 1, 0}, {{0, 0, 0}, {255, 255, 255}});
    // Code size 2 (raised from 1), then the codes 4 0 1 1 in 3 bits and 0 5 in 4.
    const QByteArray expected
        = QByteArray("GIF87a") + Bytes({2,    0, 2,    0,    0x00, 0,   0,              // screen, no global table
                                        0x2C, 0, 0,    0,    0,    2,   0, 2, 0, 0x80,  // descriptor, local table of 2
                                        0,    0, 0,    255,  255,  255,                 // local table
                                        2,    3, 0x44, 0x02, 0x05, 0,                   // image data
                                        0x3B});
    const QByteArray saved = Save(picture);
    EXPECT_EQ(saved.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(Gif2Rgb(saved).toHex(), QByteArray("000000ffffffffffff000000"));
}

// The program's own save of a 24-bit picture: reduced to the optimized system
// palette in a local table, no global table, no extensions.
TEST(GifWrite, RedPixelThroughOptimizedPaletteExactBytes)
{
    TBitmap bitmap(1, 1, pf24bit);
    bitmap.SetPixelColor(0, 0, RGB(255, 0, 0));
    const std::unique_ptr<TBitmap> reduced = ReduceToPalette(bitmap, 8, 1, 8, nullptr);
    ASSERT_EQ(reduced->PixelFormat(), pf8bit);
    std::vector<Rgb> colors;
    for (const TRGBQuad& q : reduced->Palette())
        colors.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue});
    ASSERT_EQ(colors.size(), 256u);
    TGIFImage picture;
    AddFrame(picture, 1, 1, {reduced->ScanLine(0)[0]}, colors);

    // 0x77 has no global table flag but still gives colour resolution 7 and size field 7; 0x87 is
    // the local table flag with size field 7, for 2 << 7 = 256 colours. The data added last is 256
    // + (10 << 9) + (257 << 18) = 0x04041500, 27 bits in four bytes, low byte first.
    QByteArray expected = QByteArray("GIF87a") + Bytes({1, 0, 1, 0, 0x77, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x87});
    for (const Rgb& c : colors)
        expected += Bytes({c[0], c[1], c[2]});
    // The red of the quantized entries (10 onwards) comes before the static red
    // at 249: code size 8, codes 256 10 257 in 9 bits.
    expected += Bytes({8, 4, 0x00, 0x15, 0x04, 0x04, 0, 0x3B});
    const QByteArray saved = Save(picture);
    EXPECT_EQ(saved.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(Gif2Rgb(saved).toHex(), QByteArray("ff0000"));
}

TEST(GifWrite, HeaderAndDescriptorFields)
{
    // A 16-colour global table and a frame with 256 local colours: global size
    // field 3 and 48 bytes of global table, colour resolution 7, version 87a.
    TGIFImage picture;
    SetGlobalColors(picture, GreyRamp(16));
    AddFrame(picture, 3, 1, {0, 200, 255}, GreyRamp(256));
    const QByteArray saved = Save(picture);
    EXPECT_EQ(saved.left(6), QByteArray("GIF87a"));
    // 0xF3 is the table flag 0x80, colour resolution 7 as 0x70 and size 3, for 2 << 3 = 16
    // colours. The table follows the 13-byte head, and a descriptor keeps its flags at byte 9.
    EXPECT_EQ(uint8_t(saved[10]), 0xF3);
    EXPECT_EQ(uint8_t(saved[13 + 48]), 0x2C);
    EXPECT_EQ(uint8_t(saved[13 + 48 + 9]), 0x87);

    // A sorted local table sets its flag and asks for 89a; a frame shown with the
    // global table keeps only its interlace flag.
    picture.Frame(0)->LocalColorMap.Sorted = true;
    auto* second = AddFrame(picture, 2, 1, {1, 2});
    // Sets flags that make no sense without a local table. Of 0xFF the writer drops the table flag
    // 0x80, the sort flag 0x20 and the size bits 0x07, which leaves 0x58: the interlace flag 0x40
    // and the two reserved bits 0x18.
    second->PackedFields = 0xFF;
    const QByteArray sorted = Save(picture);
    EXPECT_EQ(sorted.left(6), QByteArray("GIF89a"));
    EXPECT_EQ(uint8_t(sorted[13 + 48 + 9]), 0xA7);
    const qsizetype secondAt = sorted.lastIndexOf(Bytes({0x2C, 0, 0, 0, 0, 2, 0, 1, 0}));
    ASSERT_GT(secondAt, 0);
    EXPECT_EQ(uint8_t(sorted[secondAt + 9]), 0x58);
}

TEST(GifWrite, InterlacedFramesWriteEveryRowInPasses)
{
    // The passes take rows 0, 8, 16, then 4, 12, then 2, 6, 10, 14, then the odd ones. Small
    // heights leave passes empty: height 3 writes rows 0 2 1 and has nothing for the second pass,
    // while height 9 writes 0 8 4 2 6 1 3 5 7. The pixels handed to the writer are in normal row
    // order, and so are those compared.
    for (int height : {1, 2, 3, 4, 9, 17}) {
        GifSpec spec{5, height, GreyRamp(8), 0, {PatternFrame(5, height, 8)}};
        TGIFImage picture;
        SetGlobalColors(picture, spec.globalColors);
        AddFrame(picture, 5, height, spec.frames[0].pixels)->PackedFields = 0x40;
        const GiflibPicture decoded = DecodeWithGiflib(Save(picture));
        ASSERT_TRUE(decoded.ok) << height;
        ASSERT_EQ(decoded.frames.size(), 1u);
        EXPECT_TRUE(decoded.frames[0].interlaced);
        EXPECT_EQ(decoded.frames[0].pixels, spec.frames[0].pixels) << height;
    }
}

TEST(GifWrite, ExtensionsAreWrittenAsSubBlocks)
{
    TGIFImage picture;
    TGIFSubImage* frame = AddFrame(picture, 1, 1, {0}, {{1, 2, 3}});
    auto comment = std::make_unique<TGIFCommentExtension>(frame);
    // 300 characters do not fit one sub-block, whose length is a byte, and are cut into 255 and
    // 45. The empty line must write nothing, as a zero length would end the extension early.
    comment->Lines = {QString(300, QLatin1Char('c')), QString()};
    frame->Extensions.Add(std::move(comment));
    auto loop = std::make_unique<TGIFAppExtNSLoop>(frame);
    loop->LoopCount = 0x1234;
    frame->Extensions.Add(std::move(loop));
    auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
    control->SetDelay(0x0102);
    control->SetDisposalMethod(dmPrevious);
    frame->Extensions.Add(std::move(control));
    const QByteArray saved = Save(picture);

    const QByteArray commentBytes
        = Bytes({0x21, 0xFE, 255}) + QByteArray(255, 'c') + Bytes({45}) + QByteArray(45, 'c') + Bytes({0});
    const QByteArray loopBytes = Bytes({0x21, 0xFF, 11}) + QByteArray("NETSCAPE2.0") + Bytes({3, 1, 0x34, 0x12, 0});
    // 0x0C is disposal method 3 shifted left by 2; the delay 0x0102 is stored low byte first, like
    // the loop count 0x1234 before it.
    const QByteArray controlBytes = Bytes({0x21, 0xF9, 4, 0x0C, 0x02, 0x01, 0, 0});
    EXPECT_EQ(saved.mid(13, commentBytes.size() + loopBytes.size() + controlBytes.size()).toHex(' '),
              (commentBytes + loopBytes + controlBytes).toHex(' '));

    // Read back: the comment comes back as the two sub-blocks, the rest as written.
    const Loaded loaded = LoadGif(saved);
    const TGIFSubImage* read = loaded.picture->Frame(0);
    ASSERT_EQ(read->Extensions.Count(), 3);
    EXPECT_EQ(static_cast<TGIFCommentExtension*>(read->Extensions[0])->Lines,
              QStringList({QString(255, QLatin1Char('c')), QString(45, QLatin1Char('c'))}));
    EXPECT_EQ(static_cast<TGIFAppExtNSLoop*>(read->Extensions[1])->LoopCount, 0x1234);
    EXPECT_EQ(read->ControlExtension->DisposalMethod(), dmPrevious);
    EXPECT_EQ(read->ControlExtension->Delay(), 0x0102);
}

TEST(GifWrite, LoopBufferSizeTextAndUnknownApplicationBlocks)
{
    TGIFImage picture;
    TGIFSubImage* frame = AddFrame(picture, 1, 1, {0}, {{1, 2, 3}});
    auto loop = std::make_unique<TGIFAppExtNSLoop>(frame);
    loop->LoopCount = 2;
    // A buffer size adds a second sub-block to the loop extension, 5 bytes long: the id 2, then
    // the size low byte first as 4 3 2 1. The test above sets none and gets the loop count alone.
    loop->BufferSize = 0x01020304;
    frame->Extensions.Add(std::move(loop));
    auto text = std::make_unique<TGIFTextExtension>(frame);
    // The text extension has a fixed 12-byte block of places, cell sizes and colours, then its
    // lines as sub-blocks. Left 0x0201 gives the first two bytes, 1 2, and CellWidth the ninth.
    text->Left = 0x0201;
    text->CellWidth = 8;
    text->Lines = {QStringLiteral("hi")};
    frame->Extensions.Add(std::move(text));
    auto unknown = std::make_unique<TGIFUnknownAppExtension>(frame);
    unknown->AppId = AppIdOf("XMP DataXMP");
    unknown->Blocks = {{QByteArray("ab")}, {QByteArray("c")}};
    frame->Extensions.Add(std::move(unknown));
    const QByteArray expected = Bytes({0x21, 0xFF, 11}) + QByteArray("NETSCAPE2.0")
        + Bytes({3, 1, 2, 0, 5, 2, 4, 3, 2, 1, 0}) + Bytes({0x21, 0x01, 12, 1, 2, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 2})
        + QByteArray("hi") + Bytes({0}) + Bytes({0x21, 0xFF, 11}) + QByteArray("XMP DataXMP")
        + Bytes({2, 'a', 'b', 1, 'c', 0});
    EXPECT_EQ(Save(picture).mid(13, expected.size()).toHex(' '), expected.toHex(' '));
}

TEST(GifWrite, RefusalsAndEmptyFrames)
{
    TGIFImage empty;
    EXPECT_EQ(SaveError(empty), QStringLiteral("Unsupported GIF version"));

    // An index past a local table of three colours.
    TGIFImage local;
    // The refusal goes by the three colours given: a table of three takes up four entries in a
    // file, so index 3 would fall on a filler entry.
    AddFrame(local, 2, 1, {2, 3}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
    EXPECT_EQ(SaveError(local), QStringLiteral("Color not in color table"));

    // A frame shown with a global table of four colours may not use index 4,
    // although another frame's table of 256 colours sets the code size to 8.
    TGIFImage global;
    SetGlobalColors(global, GreyRamp(4));
    AddFrame(global, 1, 1, {0}, GreyRamp(256));
    AddFrame(global, 2, 1, {3, 4});
    EXPECT_EQ(SaveError(global), QStringLiteral("Color not in color table"));
    global.Frame(1)->Pixels[1] = 3;
    const GiflibPicture decoded = DecodeWithGiflib(Save(global));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.frames[1].pixels, std::vector<uint8_t>({3, 3}));

    // A frame of extensions only writes them and no image.
    TGIFImage onlyExtensions;
    AddFrame(onlyExtensions, 1, 1, {0}, {{0, 0, 0}});
    auto tail = std::make_unique<TGIFSubImage>(&onlyExtensions);
    tail->Extensions.Add(std::make_unique<TGIFCommentExtension>(tail.get()));
    onlyExtensions.FrameList.Add(std::move(tail));
    const QByteArray saved = Save(onlyExtensions);
    // A comment without lines is its introducer, label and closing zero; the trailer 3b follows at
    // once, with no descriptor 2c between them.
    EXPECT_EQ(saved.right(4).toHex(' '), QByteArray("21 fe 00 3b"));

    // Sizes past 16 bits cannot be written.
    TGIFImage wide;
    AddFrame(wide, 70000, 1, std::vector<uint8_t>(70000, 0), {{0, 0, 0}});
    EXPECT_EQ(SaveError(wide), QStringLiteral("Invalid image dimensions"));
}

TEST(GifWrite, ProgressNoticesAroundTheSave)
{
    TGIFImage picture;
    AddFrame(picture, 1, 1, {0}, {{0, 0, 0}});
    AddFrame(picture, 1, 1, {0}, {{0, 0, 0}});
    QStringList notices;
    picture.OnProgress
        = [&](TGraphic*, TProgressStage stage, uint8_t percent, bool, const TRect&, const QString& message) {
              notices << QStringLiteral("%1 %2 %3").arg(int(stage)).arg(percent).arg(message);
          };
    Save(picture);
    EXPECT_EQ(notices, QStringList({"0 0 Saving...", "1 50 Saving...", "1 100 Saving...", "2 100 Saving..."}));
    notices.clear();
    picture.FrameList.Clear();
    EXPECT_FALSE(SaveError(picture).isEmpty());
    // A save that is refused still sends its closing notice, at 0 percent as no frame was written,
    // so a display opened by the first notice can be closed.
    EXPECT_EQ(notices, QStringList({"0 0 Saving...", "2 0 Saving..."}));
}

// Both encoders on random and run-heavy frames: giflib and our reader give back
// exactly the pixels written.
TEST(GifWrite, EncodersRoundTripThroughGiflib)
{
    struct Case {
        int width, height, colors;
        bool runs;
    };
    const Case cases[]
        = {{1, 1, 1, false},      {7, 3, 2, false},         {64, 64, 3, true},       {100, 37, 16, false},
           {300, 200, 100, true}, {1000, 1000, 256, false}, {1000, 1000, 256, true}, {1000, 1000, 2, true},
           {1000, 1000, 1, true}, {999, 1000, 5, false}};
    std::mt19937 random(7);
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
        for (size_t i = 0; i < pixels.size();) {
            const auto value = static_cast<uint8_t>(random() % static_cast<unsigned>(c.colors));
            // With runs, about one in eight may have up to 9000 pixels and the others up to 40.
            // Long runs go on over row ends, and the last is cut at the end of the frame.
            const size_t length = c.runs ? 1 + random() % (random() % 8 == 0 ? 9000 : 40) : 1;
            for (size_t k = 0; k < length && i < pixels.size(); ++k)
                pixels[i++] = value;
        }
        for (uint8_t encoder : {0, 1}) {
            TGIFImage picture;
            picture.Encoder = encoder;
            AddFrame(picture, c.width, c.height, pixels, GreyRamp(c.colors));
            const QByteArray saved = Save(picture);
            const GiflibPicture decoded = DecodeWithGiflib(saved);
            ASSERT_TRUE(decoded.ok) << c.width << "x" << c.height << " encoder " << int(encoder);
            ASSERT_EQ(decoded.frames.size(), 1u);
            EXPECT_TRUE(decoded.frames[0].pixels == pixels)
                << c.width << "x" << c.height << " encoder " << int(encoder);
            const Loaded ours = LoadGif(saved);
            EXPECT_TRUE(PixelsOf(*ours.picture->Frame(0)) == pixels);
            // Right pixels are not enough: a warning would mean that our reader had to put up with
            // something in our own writer's stream.
            EXPECT_TRUE(ours.warnings.isEmpty()) << ours.warnings.join(", ").toStdString();
        }
    }
}

// Data sub-blocks of 255 bytes; the dictionary encoder clears its table when
// the next free code would be 4095.
TEST(GifWrite, LzwSubBlocksAndTableClear)
{
    std::mt19937 random(3);
    std::vector<uint8_t> pixels(200 * 200);
    // Random bytes seldom repeat a string, so nearly every code adds a table entry and the table
    // fills after some 3840 codes. 40000 pixels therefore fill it several times, enough for the
    // clears asked for below.
    for (uint8_t& p : pixels)
        p = static_cast<uint8_t>(random());
    TMemoryStream stream;
    TLZWEncoder encoder;
    encoder.EncodeFrame(stream, 8, 200, 200, false, pixels.data(), 256);
    const QByteArray data = stream.Bytes();
    ASSERT_EQ(uint8_t(data[0]), 8);
    // Unpack the codes and follow the code width as a decoder does.
    QByteArray packed;
    qsizetype at = 1;
    int blocks = 0;
    while (uint8_t size = uint8_t(data[at])) {
        // More than a length byte, 255 data bytes and the closing zero are left, so another block
        // follows this one and it must be full; just the last block may be shorter.
        if (data.size() > at + 1 + 255 + 1) {
            EXPECT_EQ(size, 255);
        }
        packed += data.mid(at + 1, size);
        at += 1 + size;
        ++blocks;
    }
    EXPECT_EQ(at, data.size() - 1);
    // 256 is the clear code and 257 the end code, so the first free code is 258 and codes start at
    // 8 + 1 = 9 bits.
    int width = 9, next = 258, clears = 0, bit = 0;
    bool first = true;
    std::vector<int> nextAtClear;
    for (;;) {
        // Rounds up to whole bytes: at bit 0 a 9-bit code needs (0 + 9 + 7) / 8 = 2. Without this
        // stop a stream with no end code would be read past its end.
        ASSERT_LE((bit + width + 7) / 8, packed.size()) << "no end code";
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((uint8_t(packed[bit / 8]) >> (bit % 8)) & 1) << i;
        if (code == 257)
            break;
        if (code == 256) {
            nextAtClear.push_back(next);
            ++clears;
            width = 9;
            next = 258;
            first = true;
            continue;
        }
        // The first code after a clear has none before it to join with and assigns nothing; each
        // later code assigns one entry. When the next free code reaches 512 the width goes from 9
        // to 10. The order of the conditions matters: next has to go on counting at 12 bits, where
        // the width stays, to reach 4095.
        if (!first && next < 4096 && ++next == (1 << width) && width < 12)
            ++width;
        first = false;
    }
    // Entry 0 of the list is 258, noted at the opening clear, so the loop starts at 1; three
    // clears leave it at least two to check.
    ASSERT_GE(clears, 3);
    // The first clear opens the data; each later one comes when 4094 was the last code assigned.
    for (size_t i = 1; i < nextAtClear.size(); ++i)
        EXPECT_EQ(nextAtClear[i], 4095);
}

TEST(GifWrite, StreamsRefuseWhatTheyDoNotSupport)
{
    TGIFStream stream;
    char byte = 0;
    for (const std::function<void()>& action : std::vector<std::function<void()>>{
             [&] { stream.Read(&byte, 1); }, [&] { stream.Write(&byte, 1); }, [&] { stream.Seek(0, soBeginning); }}) {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid stream operation"));
        }
    }
    TMemoryStream target;
    {
        TGIFWriter writer(target);
        const QByteArray bytes(300, 'x');
        writer.WriteBuffer(bytes.constData(), bytes.size());
        // 300 bytes make one full block and a rest of 45, which is in the target once the writer
        // is finished. No closing zero-length block comes with it.
        writer.Finish();
        EXPECT_THROW(writer.Read(&byte, 1), Exception);
    }
    EXPECT_EQ(target.Bytes(), Bytes({255}) + QByteArray(255, 'x') + Bytes({45}) + QByteArray(45, 'x'));
}

TEST(GifWrite, HashTableFindsEveryKeyInAFullTable)
{
    THashTable table;
    // Every slot filled.
    std::vector<int> keys;
    for (int key = 0; static_cast<int>(keys.size()) < THashTable::Size; ++key)
        keys.push_back(key);
    for (size_t i = 0; i < keys.size(); ++i)
        table.Insert(keys[i], static_cast<int>(i % 4096));
    for (size_t i = 0; i < keys.size(); i += 97)
        EXPECT_EQ(table.Lookup(keys[i]), static_cast<int>(i % 4096));
    // With no free slot to stop at, the search for an unknown key has to end by itself and give
    // -1, and an insert has to throw instead of looking on forever.
    EXPECT_EQ(table.Lookup(0xFFFFF), -1);
    EXPECT_THROW(table.Insert(0xFFFFF, 1), GIFException);
    table.Clear();
    EXPECT_EQ(table.Lookup(keys[5]), -1);
}

// Files of other encoders, loaded and written again, show the same pixels.
TEST(GifWrite, LoadedFilesSaveToTheSamePixels)
{
    for (const char* name :
         {"gifbuild_extensions.gif", "gifsicle_interlaced.gif", "gifsicle_merged.gif", "gifsicle_optimized.gif",
          "pillow_anim.gif", "pillow_gradient.gif", "pillow_interlaced.gif", "pillow_noise.gif"}) {
        const QByteArray original = ReadFixture(QString::fromLatin1(name));
        const Loaded loaded = LoadGif(original);
        const QByteArray saved = Save(*loaded.picture);
        // giflib reads the file both before and after, so a fault our reader and writer share
        // cannot hide.
        const GiflibPicture before = DecodeWithGiflib(original);
        const GiflibPicture after = DecodeWithGiflib(saved);
        ASSERT_TRUE(after.ok) << name;
        ASSERT_EQ(after.frames.size(), before.frames.size()) << name;
        for (size_t i = 0; i < before.frames.size(); ++i) {
            EXPECT_EQ(after.frames[i].pixels, before.frames[i].pixels) << name << " frame " << i;
            EXPECT_EQ(after.frames[i].left, before.frames[i].left);
            EXPECT_EQ(after.frames[i].top, before.frames[i].top);
        }
        // Written once more, the bytes stay the same.
        EXPECT_EQ(Save(*LoadGif(saved).picture), saved) << name;
    }
}

// Runs cost few codes: a frame of one value takes runs of 1, 2, 3 ... pixels
// with the run-length encoder, strings of growing length with LZW.
TEST(GifWrite, UniformFramesStaySmallWithEitherEncoder)
{
    for (uint8_t encoder : {0, 1}) {
        TGIFImage picture;
        picture.Encoder = encoder;
        // Strings of 1, 2, 3 ... pixels cover 1414 * 1415 / 2 = 1000405 pixels with 1414 codes. At
        // 11 bits or fewer each, that is under 2000 bytes, so the limit of 4000 leaves room for
        // the headers but not for a code a pixel.
        AddFrame(picture, 1000, 1000, std::vector<uint8_t>(1000 * 1000, 1), GreyRamp(4));
        const QByteArray saved = Save(picture);
        EXPECT_LT(saved.size(), 4000) << int(encoder);
        EXPECT_EQ(DecodeWithGiflib(saved).frames.at(0).pixels, std::vector<uint8_t>(1000 * 1000, 1));
    }
}
