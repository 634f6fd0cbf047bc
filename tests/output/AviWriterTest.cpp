// The AVI writer component: its properties, the compressor list and choice,
// the texts of its failures, and the clips each compressor writes as
// FFmpeg's own tools see them.

#include "output/AviWriter_2.h"
#include "tests/support/ClipOracle.h"
#include "tests/support/Files.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The message of the exception the call raises, or "" when it raises none.
template <class Call>
QString Raised(Call call)
{
    // Exceptions of other types pass through and fail the test. A null QString equals "", so
    // comparing the result with "" checks that the call raised nothing.
    try {
        call();
    } catch (const Exception& error) {
        return error.Message();
    }
    return QString();
}

// Covers the setters without opening a clip. Neither a size nor a format needs a file, a frame or
// a compressor to be set first.
TEST(AviWriter, SizesAndPixelFormats)
{
    TAviWriter_2 writer;
    // The stored size is the given one rounded down to a multiple of 16: 120 is 7 * 16 + 8 and
    // becomes 112, 17 becomes 16, and 15 becomes 0 rather than being refused.
    const struct {
        int given, stored;
    } sizes[] = {{120, 112}, {240, 240}, {288, 288}, {480, 480}, {576, 576}, {15, 0}, {17, 16}};
    for (const auto& s : sizes) {
        writer.SetHeight(s.given);
        writer.SetWidth(s.given);
        EXPECT_EQ(writer.Height(), s.stored) << s.given;
        EXPECT_EQ(writer.Width(), s.stored) << s.given;
    }
    for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
        EXPECT_EQ(Raised([&] { writer.SetPixelFormat(format); }), "");
        EXPECT_EQ(writer.PixelFormat(), format);
    }
    for (TPixelFormat format : {pf15bit, pf16bit, pfDevice})
        EXPECT_EQ(Raised([&] { writer.SetPixelFormat(format); }), "Pixelformat not supported");
    // The last format the first loop set. The three refused ones raised without replacing it.
    EXPECT_EQ(writer.PixelFormat(), pf32bit);
    // The code is read from its low byte up: 4D is M, 50 is P, 34 is 4 and 32 is 2.
    EXPECT_EQ(FourCCToString(0x3234504D), "MP42");
}

// The list depends on the size and pixel format set at the time of the call, so each change below
// is followed by a new call.
TEST(AviWriter, CompressorListFollowsSizeAndFormat)
{
    TAviWriter_2 writer;
    // Both sizes are multiples of 16, so they are stored unchanged.
    writer.SetWidth(400);
    writer.SetHeight(288);
    // The stale entry shows that the call replaces the list's contents instead of adding to them.
    QStringList list{"old"};
    writer.GetCompressorList(list);
    EXPECT_EQ(list,
              (QStringList{"No Compression", "MJPG Motion JPEG", "XVID MPEG-4 Part 2", "MP42 MS MPEG-4 V2",
                           "MP43 MS MPEG-4 V3", "H264 H.264 (x264)", "HFYU HuffYUV lossless", "FFV1 FFV1 lossless",
                           "ZMBV Zip Motion Block"}));
    // At 8 bits or fewer only ZMBV is left beside the uncompressed choice.
    for (TPixelFormat format : {pf1bit, pf4bit, pf8bit}) {
        writer.SetPixelFormat(format);
        writer.GetCompressorList(list);
        EXPECT_EQ(list, (QStringList{"No Compression", "ZMBV Zip Motion Block"})) << format;
    }
    // Back to 24 bits, so that the width of 0 is the only reason for the compressors to go.
    writer.SetPixelFormat(pf24bit);
    writer.SetWidth(0);
    writer.GetCompressorList(list);
    EXPECT_EQ(list, QStringList{"No Compression"});
}

// Follows one writer through good and bad choices. Each step starts from the choice the step
// before left behind, so their order matters.
TEST(AviWriter, ChoosingACompressor)
{
    TAviWriter_2 writer;
    writer.SetWidth(400);
    writer.SetHeight(288);
    // A whole entry of the list is accepted, and only its four-letter code is kept. The bare code,
    // used further down, works as well.
    writer.SetCompressor("XVID MPEG-4 Part 2");
    EXPECT_EQ(writer.Compressor(), "XVID");
    EXPECT_EQ(Raised([&] { writer.SetCompressor("XXXX"); }), "No compressor for XXXX available");
    // A failed choice clears the earlier one: XVID is gone, not kept as a fallback.
    EXPECT_EQ(writer.Compressor(), "");
    // MJPG is a known code but is not offered at 8 bits, so it is refused with the same text as an
    // unknown one.
    writer.SetPixelFormat(pf8bit);
    EXPECT_EQ(Raised([&] { writer.SetCompressor("MJPG"); }), "No compressor for MJPG available");
    writer.SetCompressor("ZMBV");
    EXPECT_EQ(writer.Compressor(), "ZMBV");
    // Called with no parent window, the options leave the choice as it was.
    writer.ShowCompressorOptions(nullptr);
    EXPECT_EQ(writer.Compressor(), "ZMBV");
    // An empty code means no compression and raises nothing, unlike an unknown code.
    writer.SetCompressor("");
    EXPECT_EQ(writer.Compressor(), "");
}

// One writer goes through all the failures in turn, which also shows that it can be given a new
// file name and started again after each of them.
TEST(AviWriter, OutOfOrderCallsAndAMissingFolder)
{
    TempFolder folder;
    TAviWriter_2 writer;
    writer.SetWidth(160);
    writer.SetHeight(128);
    writer.SetFrameTime(100);
    writer.SetCompressor("FFV1");
    // Serves as the sample for InitVideo and as the frame for the calls that must be refused.
    const TBitmap frame = PatternFrame(160, 128, 0);
    EXPECT_EQ(Raised([&] { writer.AddFrame(frame); }), "Video must be initialized.");

    writer.Setfilename(folder.path("missing\\clip.avi"));
    // The failed start must leave the writer able to start again, since the next clip uses the
    // same object.
    EXPECT_EQ(Raised([&] { writer.InitVideo(frame); }), "Failed to create AVI video file. Err: $FFFFFFFE");

    // Without FinishFrames the clip is still completed with its frames.
    writer.Setfilename(folder.path("early.avi"));
    // The frame given here only sets up the clip and is not written: three calls of AddFrame below
    // give three frames, not four.
    writer.InitVideo(frame);
    for (int i = 0; i < 3; ++i)
        writer.AddFrame(PatternFrame(160, 128, i));
    // The exception reports the skipped FinishFrames, yet the file is complete by the time it is
    // raised, as the probe below finds.
    EXPECT_EQ(Raised([&] { writer.FinalizeVideo(); }), "Video must be finalized");
    EXPECT_EQ(ProbeStream(folder.native("early.avi"), "video")["nb_read_frames"].toString(), "3");
    // The raising FinalizeVideo still ended the clip, so the writer is back in the state before
    // InitVideo.
    EXPECT_EQ(Raised([&] { writer.AddFrame(frame); }), "Video must be initialized.");

    // Before any frame: an empty but valid clip.
    writer.Setfilename(folder.path("none.avi"));
    writer.InitVideo(frame);
    EXPECT_EQ(Raised([&] { writer.FinalizeVideo(); }), "Video must be finalized");
    // The codec can be read though no frame was added, so the stream's header does not depend on a
    // first frame.
    EXPECT_EQ(ProbeStream(folder.native("none.avi"), "video")["codec_name"].toString(), "ffv1");
}

TEST(AviWriter, DestructionMidClipLeavesAValidClip)
{
    TempFolder folder;
    // The empty code takes the uncompressed route and MJPG the compressed one, as each has its own
    // file to complete. Both use the same name, so the second clip replaces the first after that
    // was probed.
    for (const char* code : {"", "MJPG"}) {
        {
            // The inner block destroys the writer before the probe. Neither FinishFrames nor
            // FinalizeVideo is called, so completing the file is left to the destructor.
            TAviWriter_2 writer;
            writer.SetWidth(160);
            writer.SetHeight(128);
            writer.SetFrameTime(100);
            writer.SetCompressor(code);
            writer.Setfilename(folder.path("cut.avi"));
            writer.InitVideo(PatternFrame(160, 128, 0));
            for (int i = 0; i < 4; ++i)
                writer.AddFrame(PatternFrame(160, 128, i));
        }
        EXPECT_EQ(ProbeStream(folder.native("cut.avi"), "video")["nb_read_frames"].toString(), "4") << code;
    }
}

// With no compressor chosen, failures come back as the result of FinalizeVideo. An exception from
// any call here would escape and fail the test.
TEST(AviWriter, RawRouteReportsItsOutcome)
{
    TempFolder folder;
    TAviWriter_2 writer;
    writer.Setfilename(folder.path("raw.avi"));
    writer.SetFrameTime(40);
    // No width or height is set: the clip takes the size of its first frame, and 6 x 4 is not
    // rounded to a multiple of 16.
    writer.InitVideo(PatternFrame(6, 4, 0));
    for (int i = 0; i < 2; ++i)
        writer.AddFrame(PatternFrame(6, 4, i));
    writer.FinishFrames();
    EXPECT_TRUE(writer.FinalizeVideo());
    EXPECT_EQ(FrameMd5s(folder.native("raw.avi")),
              (QStringList{Md5Text(PackedRows(PatternFrame(6, 4, 0))), Md5Text(PackedRows(PatternFrame(6, 4, 1)))}));

    // An odd first frame: nothing is written and the outcome says so, without raising.
    writer.Setfilename(folder.path("odd.avi"));
    writer.InitVideo(PatternFrame(7, 4, 0));
    // InitVideo, AddFrame and FinishFrames stay silent about the refused width of 7. Only
    // FinalizeVideo tells the caller.
    writer.AddFrame(PatternFrame(7, 4, 0));
    writer.FinishFrames();
    EXPECT_FALSE(writer.FinalizeVideo());
    EXPECT_FALSE(QFile::exists(folder.native("odd.avi")));

    // A frame unlike the first is refused and the clip still completes, reported as failed.
    writer.Setfilename(folder.path("mixed.avi"));
    writer.InitVideo(PatternFrame(6, 4, 0));
    writer.AddFrame(PatternFrame(6, 4, 0));
    // Two pixels wider than the first frame. The refusal is remembered until FinalizeVideo, while
    // the frame already written stays in the clip.
    writer.AddFrame(PatternFrame(8, 4, 0));
    writer.FinishFrames();
    EXPECT_FALSE(writer.FinalizeVideo());
    EXPECT_EQ(ProbeStream(folder.native("mixed.avi"), "video")["nb_read_frames"].toString(), "1");
}

// One compressor: the code given to the writer, the codec name and tag that ffprobe must report
// for it, and two traits that decide which checks apply.
struct Row {
    const char* code;
    const char* codec;
    const char* tag;
    // Chooses between comparing each frame exactly and measuring the loss.
    bool lossless;
    bool intraOnly;  // every frame is a key frame
};

// GoogleTest finds this by the type's namespace and prints the code in failures instead of the
// bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) { *out << row.code; }

class CompressorClip : public ::testing::TestWithParam<Row> {};

// 12 frames at 200 ms: a key frame every 5 frames.
QString WriteRowClip(const TempFolder& folder, const char* code, int quality, const QString& name)
{
    TAviWriter_2 writer;
    writer.SetWidth(160);
    writer.SetHeight(128);
    writer.SetFrameTime(200);
    // The callers pass 10000 and 4000. Only the lossy compressors are written at both.
    writer.SetQuality(quality);
    writer.SetCompressor(code);
    writer.Setfilename(folder.path(name));
    writer.InitVideo(PatternFrame(160, 128, 0));
    for (int i = 0; i < 12; ++i)
        writer.AddFrame(PatternFrame(160, 128, i));
    writer.FinishFrames();
    EXPECT_TRUE(writer.FinalizeVideo());
    return folder.native(name);
}

// Runs once for each row. The stream's properties and key frames are checked for all of them, the
// pictures according to whether the compressor loses anything.
TEST_P(CompressorClip, FFmpegSeesTheClip)
{
    const Row row = GetParam();
    TempFolder folder;
    const QString path = WriteRowClip(folder, row.code, 10000, "high.avi");
    const QJsonArray streams = ProbeStreams(path);
    const QJsonObject video = StreamOf(streams, "video");
    EXPECT_EQ(video["codec_name"].toString(), row.codec);
    EXPECT_EQ(video["codec_tag_string"].toString(), row.tag);
    EXPECT_EQ(video["width"].toInt(), 160);
    EXPECT_EQ(video["height"].toInt(), 128);
    // 200 ms a frame is 1000 / 200 = 5 frames a second.
    EXPECT_EQ(video["r_frame_rate"].toString(), "5/1");
    EXPECT_EQ(video["nb_read_frames"].toString(), "12");
    EXPECT_TRUE(StreamOf(streams, "audio").isEmpty());
    // With a key frame every 5 frames, 12 frames have them at 0, 5 and 10. The next would be 15,
    // past the end.
    const std::vector<int> keys
        = row.intraOnly ? std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11} : std::vector<int>{0, 5, 10};
    EXPECT_EQ(KeyFrames(path), keys);

    // All frames one after another, in the layout the decoded clip is compared in, so that the
    // noise ratio covers the whole clip.
    QByteArray input;
    for (int i = 0; i < 12; ++i)
        input += PackedRows(PatternFrame(160, 128, i));
    // A hash for each frame also catches frames that are swapped or repeated, and the failure
    // shows which one differs.
    if (row.lossless) {
        QStringList expected;
        for (int i = 0; i < 12; ++i)
            expected << Md5Text(PackedRows(PatternFrame(160, 128, i)));
        EXPECT_EQ(FrameMd5s(path), expected);
    } else {
        EXPECT_GT(Psnr(DecodedBgr(path), input), 30.0);
        // The lower quality must make a smaller file, which proves that the setting reaches the
        // encoder, and must still stay above a looser limit.
        const QString low = WriteRowClip(folder, row.code, 4000, "low.avi");
        EXPECT_GT(QFile(path).size(), QFile(low).size());
        EXPECT_GT(Psnr(DecodedBgr(low), input), 22.0);
    }
}

// One row for each compressor of the full list. FFV1 and ZMBV are lossless and yet not all key
// frames, so the two flags are independent. The code serves as the test's name, which must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Rows, CompressorClip,
    ::testing::Values(Row{"MJPG", "mjpeg", "MJPG", false, true}, Row{"XVID", "mpeg4", "XVID", false, false},
                      Row{"MP42", "msmpeg4v2", "MP42", false, false}, Row{"MP43", "msmpeg4v3", "MP43", false, false},
                      Row{"H264", "h264", "H264", false, false}, Row{"HFYU", "huffyuv", "HFYU", true, true},
                      Row{"FFV1", "ffv1", "FFV1", true, false}, Row{"ZMBV", "zmbv", "ZMBV", true, false}),
    [](const auto& info) { return std::string(info.param.code); });

TEST(AviWriter, KeyFrameIntervalFollowsTheFrameTime)
{
    TempFolder folder;
    // Key frames come about one second apart: 400 ms gives 1000 / 400, counted as 2 frames. 3000
    // ms gives less than one, so every frame is a key frame. 125 ms gives 8, and the next key
    // frame would be the ninth of only eight.
    const struct {
        int frameTime;
        std::vector<int> keys;
    } cases[] = {{400, {0, 2, 4, 6}}, {3000, {0, 1, 2, 3, 4, 5, 6, 7}}, {125, {0}}};
    for (const auto& c : cases) {
        TAviWriter_2 writer;
        writer.SetWidth(160);
        writer.SetHeight(128);
        writer.SetFrameTime(c.frameTime);
        writer.SetCompressor("XVID");
        writer.Setfilename(folder.path("keys.avi"));
        writer.InitVideo(PatternFrame(160, 128, 0));
        for (int i = 0; i < 8; ++i)
            writer.AddFrame(PatternFrame(160, 128, i));
        writer.FinishFrames();
        writer.FinalizeVideo();
        EXPECT_EQ(KeyFrames(folder.native("keys.avi")), c.keys) << c.frameTime;
    }
}

TEST(AviWriter, FramesAreStretchedOrCentredOnBlack)
{
    TempFolder folder;
    // A frame smaller than the clip, one larger on both sides, and one of exactly half its size,
    // where stretching has a simple expected result.
    const struct {
        int width, height;
        bool stretch;
    } frames[] = {{100, 80, false}, {400, 300, false}, {160, 120, true}};
    for (const auto& f : frames) {
        TAviWriter_2 writer;
        writer.SetWidth(320);
        writer.SetHeight(240);
        writer.SetStretch(f.stretch);
        // A lossless compressor, so the decoded picture can be compared byte for byte.
        writer.SetCompressor("FFV1");
        writer.Setfilename(folder.path("fit.avi"));
        const TBitmap frame = PatternFrame(f.width, f.height, 7);
        writer.InitVideo(frame);
        writer.AddFrame(frame);
        writer.FinishFrames();
        writer.FinalizeVideo();
        // Centred: (110, 80) for 100 x 80, (-40, -30) for 400 x 300; stretched twice: each pixel doubled.
        TBitmap expected(320, 240, pf24bit);
        // Negative for the larger frame: (320 - 400) / 2 is -40, so clip column 0 shows frame
        // column 40 and the outer columns are cut off.
        const int left = (320 - f.width) / 2;
        const int top = (240 - f.height) / 2;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                // For 100 x 80 this holds for columns 110 to 209 and rows 80 to 159. For 400 x 300
                // it holds everywhere, so no black is left.
                const bool inside = x - left >= 0 && x - left < f.width && y - top >= 0 && y - top < f.height;
                expected.SetPixelColor(x, y,
                                       f.stretch    ? frame.PixelColor(x / 2, y / 2)
                                           : inside ? frame.PixelColor(x - left, y - top)
                                                    : clBlack);
            }
        EXPECT_EQ(DecodedBgr(folder.native("fit.avi")), PackedRows(expected)) << f.width << " x " << f.height;
    }
}

TEST(AviWriter, EveryPixelFormatKeepsItsColours)
{
    TempFolder folder;
    // The low depths are paired with ZMBV because it is the only compressor offered for them. At
    // 32 bits all three lossless ones are tried.
    const struct {
        TPixelFormat format;
        const char* code;
    } cases[] = {{pf8bit, "ZMBV"},  {pf4bit, "ZMBV"},  {pf1bit, "ZMBV"}, {pf32bit, "ZMBV"},
                 {pf32bit, "FFV1"}, {pf32bit, "HFYU"}, {pf24bit, "ZMBV"}};
    for (const auto& c : cases) {
        TAviWriter_2 writer;
        writer.SetWidth(32);
        writer.SetHeight(16);
        writer.SetPixelFormat(c.format);
        writer.SetCompressor(c.code);
        writer.Setfilename(folder.path("formats.avi"));
        // The frame is 24-bit in each case, so the writer has to convert it to the format set
        // above.
        TBitmap frame(32, 16, pf24bit);
        // Diagonal stripes, one black pixel to two white ones. Only these two colours are used,
        // because they survive even one bit a pixel unchanged.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                frame.SetPixelColor(x, y, (x + y) % 3 ? clWhite : clBlack);
        writer.InitVideo(frame);
        writer.AddFrame(frame);
        writer.FinishFrames();
        writer.FinalizeVideo();
        EXPECT_EQ(DecodedBgr(folder.native("formats.avi")), PackedRows(frame)) << c.format << " " << c.code;
    }
}

}  // namespace
