// The sound track of compressed clips: a WAV file's samples copied whole into
// the clip, as FFmpeg's own tools read them back, and the texts of the sound
// steps that fail.

#include "output/AviWriter_2.h"
#include "tests/support/ClipOracle.h"
#include "tests/support/Files.h"
#include "tests/support/Tools.h"
#include "tests/support/WavFiles.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Stereo 16-bit samples at 8000 Hz that change with every frame.
QByteArray Samples(int seconds)
{
    QByteArray data(seconds * 8000 * 4, Qt::Uninitialized);
    for (int i = 0; i < seconds * 8000; ++i) {
        qToLittleEndian(uint16_t(i * 37), data.data() + 4 * i);
        qToLittleEndian(uint16_t(i * 11 + 5), data.data() + 4 * i + 2);
    }
    return data;
}

// The bytes of a WAV file's data chunk.
QByteArray DataChunk(const QByteArray& wav)
{
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const uint32_t size = qFromLittleEndian<uint32_t>(wav.constData() + at + 4);
        if (wav.mid(at, 4) == "data")
            return wav.mid(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return {};
}

QByteArray AudioBytes(const QString& clip)
{
    return RunTool("ffmpeg", {"-v", "error", "-i", clip, "-map", "0:a", "-c", "copy", "-f", "data", "-"});
}

struct Clip {
    QString compressor = "MJPG";
    QString wav;
    int frames = 20;  // at 100 ms: 2 seconds
    int abortAt = 0;  // the progress count at which the handler aborts; 0: never
};

// Writes the clip; the text the finishing step raised, or "".
QString WriteClip(const TempFolder& folder, const Clip& clip)
{
    TAviWriter_2 writer;
    writer.SetWidth(64);
    writer.SetHeight(48);
    writer.SetFrameTime(100);
    writer.SetCompressor(clip.compressor);
    writer.SetWavFileName(clip.wav);
    writer.Setfilename(folder.path("clip.avi"));
    writer.OnProgress = [&](TAviWriter_2*, int count, bool& abort) { abort = count == clip.abortAt; };
    writer.InitVideo(PatternFrame(64, 48, 0));
    for (int i = 0; i < clip.frames; ++i)
        writer.AddFrame(PatternFrame(64, 48, i));
    writer.FinishFrames();
    try {
        writer.FinalizeVideo();
    } catch (const Exception& error) {
        return error.Message();
    }
    return QString();
}

TEST(AviSound, TheWholeWavGoesIntoTheClip)
{
    TempFolder folder;
    const QByteArray samples = Samples(10);
    folder.write("ten.wav", MakeWav({.data = samples}));
    EXPECT_EQ(WriteClip(folder, {"MJPG", folder.path("ten.wav")}), "");
    const QString clip = folder.native("clip.avi");
    const QJsonArray streams = ProbeStreams(clip);
    const QJsonObject audio = StreamOf(streams, "audio");
    EXPECT_EQ(audio["codec_name"].toString(), "pcm_s16le");
    EXPECT_EQ(audio["sample_rate"].toString(), "8000");
    EXPECT_EQ(audio["channels"].toInt(), 2);
    EXPECT_EQ(audio["nb_frames"].toString(), "80000");
    EXPECT_EQ(StreamOf(streams, "video")["nb_read_frames"].toString(), "20");
    EXPECT_EQ(RunTool("ffmpeg", {"-v", "error", "-i", clip, "-map", "0:a", "-c", "copy", "-f", "s16le", "-"}), samples);
}

// The sound is named by a ".wav" file in any case; another name is refused and
// leaves the sound as it was, and an empty one takes the sound away.
TEST(AviSound, WavFileNameMustEndInWav)
{
    TempFolder folder;
    const QByteArray samples = Samples(2);
    folder.write("Sound.WAV", MakeWav({.data = samples}));
    TAviWriter_2 writer;
    writer.SetWidth(64);
    writer.SetHeight(48);
    writer.SetFrameTime(100);
    writer.SetCompressor("MJPG");
    writer.Setfilename(folder.path("clip.avi"));
    // The sound of a two-second clip written now; none without a sound stream.
    const auto written = [&] {
        writer.InitVideo(PatternFrame(64, 48, 0));
        for (int i = 0; i < 20; ++i)
            writer.AddFrame(PatternFrame(64, 48, i));
        writer.FinishFrames();
        writer.FinalizeVideo();
        const QString clip = folder.native("clip.avi");
        return StreamOf(ProbeStreams(clip), "audio").isEmpty() ? QByteArray() : AudioBytes(clip);
    };
    const auto refused = [&](const QString& name) {
        try {
            writer.SetWavFileName(name);
        } catch (const Exception& error) {
            return error.Message();
        }
        return QString();
    };
    const QString text = QStringLiteral("WavFileName must name a file with the .wav extension");
    EXPECT_EQ(refused(folder.path("a.mp3")), text);
    EXPECT_EQ(written(), QByteArray());
    EXPECT_EQ(refused(folder.path("Sound.WAV")), QString());
    EXPECT_EQ(written(), samples);
    EXPECT_EQ(refused(folder.path("a.mp3")), text);
    EXPECT_EQ(written(), samples);
    EXPECT_EQ(refused(QString()), QString());
    EXPECT_EQ(written(), QByteArray());
}

TEST(AviSound, ADataSizeThatLiesIsReadAsFarAsTheFileGoes)
{
    TempFolder folder;
    const QByteArray samples = Samples(1);
    folder.write("lies.wav", MakeWav({.declaredData = 0x7FFFFFF0, .data = samples}));
    EXPECT_EQ(WriteClip(folder, {"FFV1", folder.path("lies.wav")}), "");
    EXPECT_EQ(AudioBytes(folder.native("clip.avi")), samples);
}

TEST(AviSound, AdpcmIsCopiedAsItIs)
{
    TempFolder folder;
    folder.write("pcm.wav", MakeWav({.data = Samples(3)}));
    RunTool("ffmpeg",
            {"-v", "error", "-y", "-i", folder.native("pcm.wav"), "-c:a", "adpcm_ima_wav", folder.native("ima.wav")});
    EXPECT_EQ(WriteClip(folder, {"XVID", folder.path("ima.wav")}), "");
    const QString clip = folder.native("clip.avi");
    EXPECT_EQ(ProbeStream(clip, "audio")["codec_name"].toString(), "adpcm_ima_wav");
    EXPECT_EQ(AudioBytes(clip), DataChunk(folder.read("ima.wav")));
}

TEST(AviSound, ClipsWithoutSound)
{
    TempFolder folder;
    const QByteArray samples = Samples(10);
    folder.write("ten.wav", MakeWav({.data = samples}));

    // No compressor: the raw writer, which carries no sound.
    EXPECT_EQ(WriteClip(folder, {"", folder.path("ten.wav")}), "");
    const QJsonArray raw = ProbeStreams(folder.native("clip.avi"));
    EXPECT_TRUE(StreamOf(raw, "audio").isEmpty());
    EXPECT_EQ(StreamOf(raw, "video")["nb_read_frames"].toString(), "20");

    // Aborted at the 20th frame: the 20 frames written so far and no sound.
    Clip aborted{"MJPG", folder.path("ten.wav"), 40, 20};
    EXPECT_EQ(WriteClip(folder, aborted), "");
    EXPECT_EQ(ProbeStream(folder.native("clip.avi"), "video")["nb_read_frames"].toString(), "20");
    EXPECT_EQ(AudioBytes(folder.native("clip.avi")), "");
}

TEST(AviSound, AFailingWavLeavesAVideoClipAndItsText)
{
    TempFolder folder;
    folder.write("text.wav", "this is no sound");
    folder.write("nodata.wav", MakeWav({}).left(36));
    folder.write("norate.wav", MakeWav({.sampleRate = 0, .data = Samples(1)}));
    folder.write("unknown.wav", MakeWav({.tag = 0x7777, .data = Samples(1)}));
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"missing.wav", "FileOpen failed. Err: $FFFFFFFE"},     {"text.wav", "FileOpen failed. Err: $BEBBB1B7"},
        {"nodata.wav", "GetStream failed. Err: $ADABAC08"},     {"norate.wav", "ReadFormat failed. Err: $BEBBB1B7"},
        {"unknown.wav", "CreateStream failed. Err: $BEBBB1B7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteClip(folder, {"MJPG", folder.path(c.file)}), c.text) << c.file;
        const QJsonArray streams = ProbeStreams(folder.native("clip.avi"));
        EXPECT_EQ(StreamOf(streams, "video")["nb_read_frames"].toString(), "20") << c.file;
        EXPECT_TRUE(StreamOf(streams, "audio").isEmpty()) << c.file;
    }
}

}  // namespace
