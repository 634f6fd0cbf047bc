// The frames of a video file and of synthetic capture devices, each compared
// with the frame ffmpeg decodes and converts to bgr24 from the same source.

#include "platform/media/FrameReader.h"
#include "platform/graphics/Bitmap.h"
#include "platform/media/CaptureDevices.h"
#include "platform/media/CaptureRecorder.h"
#include "platform/media/CaptureSource.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/MediaClock.h"
#include "platform/media/MediaError.h"
#include "tests/support/ClipOracle.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/Tools.h"

#include <QJsonObject>
#include <QThread>
#include <chrono>
#include <optional>

#include <gtest/gtest.h>

namespace {

// A 2-second MPEG-4 clip of 25 frames a second with a key frame every 10.
QString MakeClip(const TempFolder& folder, const QString& size = QStringLiteral("320x240"))
{
    const QString path = folder.native(QStringLiteral("clip.avi"));
    // Two seconds at 25 frames a second make 50 frames of 40 ms each, which is where the frame
    // numbers in the tests come from. The short key frame distance makes a seek land between key
    // frames, so that frames have to be decoded from an earlier one.
    RunTool(QStringLiteral("ffmpeg"),
            {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25", "-t", "2", "-c:v", "mpeg4", "-g",
             "10", "-q:v", "4", path});
    return path;
}

std::string Md5Of(const TBitmap& frame) { return Md5Text(PackedRows(frame)).toStdString(); }
std::string Text(const QString& text) { return text.toStdString(); }

TEST(FrameReader, GivesTheFrameShownAtEachPositionAsFfmpegConvertsIt)
{
    TempFolder folder;
    const QString clip = MakeClip(folder);
    const QStringList expected = FrameMd5s(clip);
    // An assertion rather than an expectation, because the cases below index this list up to 49.
    ASSERT_EQ(expected.size(), 50);
    FrameReader reader(clip);
    EXPECT_EQ(reader.Width(), 320);
    EXPECT_EQ(reader.Height(), 240);
    EXPECT_EQ(reader.Duration(), 2000);
    // Forward, across key frames, backward, far ahead, past the end.
    const struct {
        // The frame is the position divided by 40, rounded down and held within 0 to 49: 455 / 40
        // gives 11, 5000 gives 49 and -10 gives 0. One reader serves all the cases, so their order
        // matters: each starts from where the one before left the decoder, as in the step back
        // from 1000 to 200.
        int64_t position;
        int frame;
    } cases[] = {{0, 0},   {39, 0},    {40, 1},  {41, 1},    {455, 11}, {1000, 25},
                 {200, 5}, {1960, 49}, {120, 3}, {5000, 49}, {-10, 0}};
    for (const auto& c : cases) {
        TBitmap frame;
        ASSERT_TRUE(reader.FrameAt(c.position, frame)) << c.position;
        EXPECT_EQ(frame.PixelFormat(), pf24bit);
        EXPECT_EQ(Md5Of(frame), Text(expected[c.frame])) << "at " << c.position << " ms";
    }
}

TEST(FrameReader, RefusesWhatHoldsNoVideo)
{
    TempFolder folder;
    EXPECT_THROW(FrameReader(folder.native("missing.avi")), MediaError);
    // The file starts with the tag of a real AVI file but has nothing valid after it, so a check
    // of the first bytes alone would not refuse it.
    folder.write(QStringLiteral("text.avi"), QByteArray("RIFF not really a clip", 22));
    EXPECT_THROW(FrameReader(folder.native("text.avi")), MediaError);
    const QString sound = folder.native(QStringLiteral("tone.wav"));
    RunTool(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "sine=d=0.2", sound});
    // Braces are needed here: with parentheses around a plain name, the statement would declare a
    // new variable called sound instead of constructing a reader from the file.
    EXPECT_THROW(FrameReader{sound}, MediaError);
}

TEST(CaptureDevices, SyntheticDevicesReplaceTheScanByKind)
{
    TempFolder folder;
    const QString clip = MakeClip(folder);
    // Entries are separated by semicolons, each a name, an equals sign and a source. The entry
    // without an equals sign, the one with an empty name and the one with an http source must
    // appear in neither list. The clip's path comes last, joined in its file name encoding.
    ScopedEnv capture("PIXVALE_CAPTURE",
                      QByteArray("Cam=lavfi:testsrc2=size=160x120:rate=25;Tone=lavfi:sine;"
                                 "Broken;=lavfi:sine;Odd=http:x;Clip=file:")
                          + QFile::encodeName(clip));
    QStringList video;
    for (const CaptureDevice& device : CaptureDevices(CaptureKind::Video))
        video << device.Name;
    QStringList audio;
    for (const CaptureDevice& device : CaptureDevices(CaptureKind::Audio))
        audio << device.Name;
    // The comparison includes the order, so devices must be listed in the order of their entries.
    EXPECT_EQ(video, QStringList({"Cam", "Clip"}));
    EXPECT_EQ(audio, QStringList({"Tone"}));
}

TEST(CaptureSource, DeliversTheFramesDueByAScriptedClock)
{
    // The clock is not handed to the source, yet the frames follow it: it is created first, and
    // the test moves time only through Advance.
    ScriptedMediaClock clock;
    const QString graph = QStringLiteral("testsrc2=size=160x120:rate=25,format=bgr24");
    // Eight frames are enough, since the last one checked is number 7, due at 280 ms.
    const QStringList expected = FrameMd5sOf({"-f", "lavfi", "-i", graph, "-frames:v", "8"});
    CaptureSource source({QStringLiteral("Cam"), QStringLiteral("lavfi"), graph});
    TBitmap frame;
    ASSERT_TRUE(source.LatestFrame(frame));
    EXPECT_EQ(frame.Width(), 160);
    EXPECT_EQ(frame.Height(), 120);
    EXPECT_EQ(Md5Of(frame), Text(expected[0]));
    // One millisecond before the second frame is due at 40 ms, so the first must still be given.
    clock.Advance(39);
    ASSERT_TRUE(source.LatestFrame(frame));
    EXPECT_EQ(Md5Of(frame), Text(expected[0]));
    clock.Advance(81);  // 120 ms: the fourth frame
    ASSERT_TRUE(source.LatestFrame(frame));
    EXPECT_EQ(Md5Of(frame), Text(expected[3]));
    // The time is now 280 ms and 280 / 40 = 7. Frames 4 to 6 came due without being asked for and
    // are skipped, not handed out late.
    clock.Advance(160);
    ASSERT_TRUE(source.LatestFrame(frame));
    EXPECT_EQ(Md5Of(frame), Text(expected[7]));
}

TEST(CaptureSource, AClipDeviceEndsOnItsLastFrame)
{
    ScriptedMediaClock clock;
    TempFolder folder;
    const QString clip = MakeClip(folder, QStringLiteral("64x48"));
    const QStringList expected = FrameMd5s(clip);
    // The empty format marks a device that is a file; the synthetic ones name lavfi there.
    CaptureSource source({QStringLiteral("Clip"), QString(), clip});
    // A minute is far past the two seconds of the clip: the source must keep giving the last frame
    // and neither fail nor start again.
    clock.Advance(60000);
    TBitmap frame;
    ASSERT_TRUE(source.LatestFrame(frame));
    EXPECT_EQ(Md5Of(frame), Text(expected.last()));
    EXPECT_THROW(CaptureSource({QStringLiteral("Gone"), QString(), folder.native("gone.avi")}), MediaError);
}

TEST(CaptureSource, AnMjpegClipDeviceGivesTheFramesFfmpegDecodes)
{
    ScriptedMediaClock clock;
    TempFolder folder;
    const QString clip = folder.native(QStringLiteral("mjpeg.avi"));
    RunTool(QStringLiteral("ffmpeg"),
            {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=96x64:rate=25", "-t", "1", "-c:v", "mjpeg", "-q:v", "3",
             clip});
    const QByteArray decoded = DecodedBgr(clip);
    // Three bytes a pixel without padding, 18432 a frame, so frame 6 starts at byte 110592 of the
    // decoded data.
    const qsizetype frameBytes = 96 * 64 * 3;
    CaptureSource source({QStringLiteral("Clip"), QString(), clip});
    TBitmap frame;
    for (int k : {0, 6, 13}) {
        // Advance takes a step, not a time, so the time already reached is subtracted: going from
        // frame 6 to frame 13 moves the clock from 240 to 520 ms.
        clock.Advance(40 * k - clock.Now());
        ASSERT_TRUE(source.LatestFrame(frame));
        // The frames are compared by likeness, not by checksum, so small differences in decoding
        // or colour conversion pass, while a neighbouring or damaged frame should fall below the
        // limit.
        EXPECT_GT(Psnr(PackedRows(frame), decoded.mid(k * frameBytes, frameBytes)), 40.0) << k;
    }
}

TEST(FilterGraph, PlaysByTheScriptedClockAndShowsTheFrameAtItsPosition)
{
    ScriptedMediaClock clock;
    TempFolder folder;
    const QString clip = MakeClip(folder);
    const QStringList expected = FrameMd5s(clip);
    TFilterGraph graph;
    TBitmap frame;
    // Before a file is rendered there is no picture, and the call reports that by its result.
    EXPECT_FALSE(graph.CurrentImage(frame));
    graph.SetActive(true);
    ASSERT_TRUE(graph.RenderFile(folder.path(QStringLiteral("clip.avi"))));
    EXPECT_EQ(graph.Duration(), 2000);
    graph.Play();
    clock.Advance(1000);
    EXPECT_EQ(graph.Position(), 1000);
    ASSERT_TRUE(graph.CurrentImage(frame));
    EXPECT_EQ(Md5Of(frame), Text(expected[25]));
    graph.Pause();
    // Time that passes during a pause must not count: the position stays at 1000 and playing
    // resumes from there.
    clock.Advance(500);
    EXPECT_EQ(graph.Position(), 1000);
    graph.Play();
    clock.Advance(5000);
    // 1000 + 5000 would be 6000, but the position stops at the duration.
    EXPECT_EQ(graph.Position(), 2000);
    EXPECT_TRUE(graph.AtEnd());
}

}  // namespace

namespace {

TEST(CaptureRecorder, KeepsTheFramesAndSoundOfTheRecordedTimeHoweverFastTheyCome)
{
    // A clip read from a file comes all at once, the synthetic devices in
    // real time: each recording holds the time between its start and its stop.
    TempFolder folder;
    // Three seconds are 75 frames, well over the 700 ms recorded, so a recorder that took whatever
    // the file offers would write too many. Uncompressed bgr24 lets the frames be compared
    // exactly.
    const QString source = folder.native(QStringLiteral("source.avi"));
    RunTool(QStringLiteral("ffmpeg"),
            {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-t", "3", "-c:v", "rawvideo",
             "-pix_fmt", "bgr24", source});
    const struct {
        std::optional<RecorderInput> video;
        std::optional<RecorderInput> sound;
        int rate;  // of the frames or samples counted
    } cases[] = {{RecorderInput{{"Clip", "", source}, std::nullopt}, std::nullopt, 25},
                 {RecorderInput{{"Cam", "lavfi", "testsrc2=size=64x48:rate=25"}, std::nullopt}, std::nullopt, 25},
                 {std::nullopt, RecorderInput{{"Tone", "lavfi", "sine"}, std::nullopt}, 44100}};
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    for (const auto& c : cases) {
        // The index within the array, for the file name and the messages; it works only because c
        // is a reference to the element itself.
        const int i = int(&c - cases);
        const QString path = folder.native(QStringLiteral("take%1.avi").arg(i));
        // The exact start and stop inside the recorder can't be seen, so two spans enclose them:
        // from before the constructor to after Stop at most, and from after the constructor to
        // before Stop at least. A span of 0.7 s gives at least 17 frames or 30870 samples.
        const Clock::time_point beforeStart = Clock::now();
        CaptureRecorder recorder(path, c.video, c.sound);
        const Clock::time_point started = Clock::now();
        QThread::msleep(700);
        TBitmap preview;
        // Asked for while the recording still runs; the result is checked later, and only for the
        // cases with video.
        const bool previewed = recorder.LatestFrame(preview);
        const Clock::time_point beforeStop = Clock::now();
        recorder.Stop();
        const Clock::time_point stopped = Clock::now();
        EXPECT_TRUE(recorder.Failure().isEmpty()) << recorder.Failure().toStdString();
        const int64_t least = int64_t(seconds(beforeStop - started) * c.rate);
        const int64_t most = int64_t(seconds(stopped - beforeStart) * c.rate);
        if (c.video) {
            const QStringList frames = FrameMd5s(path);
            EXPECT_EQ(frames.size(), recorder.FramesWritten()) << i;
            EXPECT_GE(recorder.FramesWritten(), least) << i;
            EXPECT_LE(recorder.FramesWritten(), most) << i;
            // The same source is read again by ffmpeg for as many frames as were recorded. Equal
            // lists mean that the recording starts with the first frame and that none was dropped,
            // repeated or reordered.
            const QStringList input = c.video->Device.Format.isEmpty()
                ? QStringList{"-i", source}
                : QStringList{"-f", "lavfi", "-i", c.video->Device.Url};
            EXPECT_EQ(frames, FrameMd5sOf(input + QStringList{"-frames:v", QString::number(frames.size())})) << i;
            // The preview shows a frame of the recording.
            ASSERT_TRUE(previewed) << i;
            // Which frame was the latest depends on timing, so any frame of the recording will do.
            EXPECT_TRUE(frames.contains(Md5Text(PackedRows(preview)))) << i;
        } else {
            // One channel of 16-bit samples takes two bytes a sample, hence the halved sizes
            // below.
            const QByteArray samples
                = RunTool(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-"});
            EXPECT_GE(samples.size() / 2, least);
            EXPECT_LE(samples.size() / 2, most);
        }
    }
}

TEST(CaptureRecorder, RecordsConsecutiveFramesOfTheDeviceAsTheyCome)
{
    TempFolder folder;
    // The first two graphs must be stored uncompressed, the rgb555le one as mjpeg.
    const struct {
        const char* graph;
        const char* codec;
    } cases[] = {{"testsrc2=size=64x48:rate=25", "rawvideo"},
                 {"testsrc2=size=64x48:rate=25,format=bgr24", "rawvideo"},
                 {"testsrc2=size=64x48:rate=25,format=rgb555le", "mjpeg"}};
    for (const auto& c : cases) {
        // The index keeps the names apart, since two cases share a codec.
        const QString path = folder.native(QString::fromLatin1(c.codec) + QString::number(&c - cases) + ".avi");
        const QString graph = QString::fromLatin1(c.graph);
        {
            // The block ends the recorder's life before the file is probed and decoded.
            CaptureRecorder recorder(path, RecorderInput{{"Cam", "lavfi", graph}, std::nullopt}, std::nullopt);
            QThread::msleep(400);
            recorder.Stop();
            EXPECT_TRUE(recorder.Failure().isEmpty()) << recorder.Failure().toStdString();
        }
        EXPECT_EQ(ProbeStream(path, "video")["codec_name"].toString(), QString::fromLatin1(c.codec)) << c.graph;
        const QStringList frames = FrameMd5s(path);
        // 400 ms hold about ten frames; half of that leaves room for a slow start.
        EXPECT_GE(frames.size(), 5) << c.graph;
        // MJPEG loses detail, so checksums against the source can match only for the uncompressed
        // recordings.
        if (QLatin1String(c.codec) == QLatin1String("rawvideo")) {
            EXPECT_EQ(frames, FrameMd5sOf({"-f", "lavfi", "-i", graph, "-frames:v", QString::number(frames.size())}))
                << c.graph;
        }
    }
}

}  // namespace
