// The WAV reader: what it reports of files FFmpeg wrote and of files whose
// headers lie, compared with ffprobe's reading of the same files.

#include "platform/media/WavFile.h"
#include "tests/support/Files.h"
#include "tests/support/Tools.h"
#include "tests/support/WavFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Writes sound files into a temporary folder, reads them with ReadWavFile and holds the result
// against an independent answer. Files made by ffmpeg are checked against ffprobe's stream record,
// which ProbeAudio fetches, and against ffmpeg's own decoding; files built by MakeWav are checked
// against a table of expected sizes or refusals. The compressed sound is read twice, with and
// without its length chunk. Both tools must be runnable wherever these tests run.
QJsonObject ProbeAudio(const QString& nativePath)
{
    // Output that is not JSON, or that has no streams, ends as an empty object here, so a failed
    // probe shows up as mismatched values in the caller.
    const QByteArray out = RunTool("ffprobe", {"-v", "error", "-of", "json", "-show_streams", nativePath});
    return QJsonDocument::fromJson(out).object()["streams"].toArray().first().toObject();
}

TEST(WavFile, ReadsWhatFFmpegWrites)
{
    TempFolder folder;
    const struct {
        const char* codec;
        const char* rate;
        const char* channels;
        uint16_t tag;
    } cases[] = {
        {"pcm_s16le", "8000", "2", 1},  {"pcm_u8", "11025", "1", 1},
        {"pcm_s24le", "96000", "2", 1},  // written as WAVE_FORMAT_EXTENSIBLE
        {"pcm_f32le", "22050", "1", 3}, {"adpcm_ima_wav", "8000", "1", 0x11},
        {"adpcm_ms", "8000", "2", 2},
    };
    for (const auto& c : cases) {
        const QString path = folder.native(QStringLiteral("%1.wav").arg(c.codec));
        RunTool("ffmpeg",
                {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-ar", c.rate, "-ac",
                 c.channels, "-c:a", c.codec, path});
        const WavSound sound = ReadWavFile(path);
        const QJsonObject probe = ProbeAudio(path);
        // The 24-bit row expects tag 1 like the 16-bit one, although its header is the extensible
        // kind: the reader has to report the format inside the extension, not the extensible tag.
        EXPECT_EQ(sound.formatTag, c.tag) << c.codec;
        EXPECT_EQ(sound.sampleRate, probe["sample_rate"].toString().toUInt()) << c.codec;
        EXPECT_EQ(sound.channels, probe["channels"].toInt()) << c.codec;
        // FFmpeg's decoder gives as many samples as the whole blocks hold; the length is about 3 seconds.
        const QByteArray decoded
            = RunTool("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-c:a", "pcm_s16le", "-"});
        EXPECT_EQ(sound.sampleFrames, decoded.size() / (2 * sound.channels)) << c.codec;
        EXPECT_NEAR(double(sound.LengthMs()), 3000.0, 70.0) << c.codec;
        const QByteArray file = folder.read(path.section('/', -1));
        EXPECT_EQ(file.mid(sound.dataOffset - 8, 4), "data") << c.codec;
        // A chunk of odd size is followed by a pad byte that its size leaves out: 3 seconds of
        // 8-bit mono at 11025 Hz are 33075 bytes, so the file ends at dataOffset + 33076.
        EXPECT_EQ(sound.dataOffset + sound.dataSize + (sound.dataSize & 1), file.size()) << c.codec;
    }
}

TEST(WavFile, LyingHeadersAreReadOnlyAsFarAsTheDataGoes)
{
    const QByteArray data(4000, '\x11');
    const struct {
        QByteArray file;
        int64_t dataSize;  // -1: refused
        // Compared only when the read throws, so in rows with a real dataSize the value is just a
        // filler.
        WavError::Step step;
    } cases[] = {
        {MakeWav({.declaredData = 0xFFFFFFFF, .data = data}), 4000, WavError::Open},
        {MakeWav({.declaredData = 100, .data = data}), 100, WavError::Open},
        {MakeWav({.data = data.left(3)}), 3, WavError::Open},
        {MakeWav({.channels = 0, .data = data}), -1, WavError::ReadFormat},
        {MakeWav({.sampleRate = 0, .data = data}), -1, WavError::ReadFormat},
        {MakeWav({.blockAlign = 0, .data = data}), -1, WavError::ReadFormat},
        {MakeWav({.formatBytes = 14, .data = data}), -1, WavError::ReadFormat},
        {MakeWav({}).left(40), -1, WavError::FindStream},
        {QByteArray("RIFF\0\0\0\0AVI ", 12), -1, WavError::Open},
        {QByteArray("RIFF"), -1, WavError::Open},
    };
    TempFolder folder;
    int row = 0;
    for (const auto& c : cases) {
        folder.write(QStringLiteral("case.wav"), c.file);
        try {
            const WavSound sound = ReadWavFile(folder.native(QStringLiteral("case.wav")));
            EXPECT_EQ(sound.dataSize, c.dataSize) << "row " << row;
            // An accepted row has 4 bytes to a frame at 8000 Hz: 100 bytes are 25 frames, or 3 ms
            // after integer division, and 3 bytes make no whole frame.
            EXPECT_EQ(sound.sampleFrames, c.dataSize / 4) << "row " << row;
            EXPECT_EQ(sound.LengthMs(), c.dataSize / 4 * 1000 / 8000) << "row " << row;
        } catch (const WavError& error) {
            EXPECT_EQ(c.dataSize, -1) << "row " << row;
            EXPECT_EQ(error.WhichStep(), c.step) << "row " << row;
        }
        ++row;
    }
}

// Compressed sound has no fixed samples per block: its length comes from the
// "fact" chunk, or from FFmpeg when the file has none.
TEST(WavFile, CompressedSoundLastsAsFFprobeSays)
{
    TempFolder folder;
    const QString path = folder.native(QStringLiteral("mp3.wav"));
    RunTool("ffmpeg",
            {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=4", "-c:a", "libmp3lame", path});
    const double probed = ProbeAudio(path)["duration"].toString().toDouble() * 1000;
    const QByteArray file = folder.read(QStringLiteral("mp3.wav"));
    ASSERT_GT(file.indexOf("fact"), 0);
    QByteArray withoutFact = file;
    // The new name is as long as the old one, so chunk sizes and offsets stay true and only the
    // length information is lost to the reader.
    withoutFact.replace(file.indexOf("fact"), 4, "junk");
    folder.write(QStringLiteral("nofact.wav"), withoutFact);
    for (const QString& name : {QStringLiteral("mp3.wav"), QStringLiteral("nofact.wav")}) {
        const WavSound sound = ReadWavFile(folder.native(name));
        EXPECT_NE(sound.codecId, 0);
        EXPECT_NEAR(double(sound.LengthMs()), probed, 60.0) << name.toStdString();
    }
}

}  // namespace
