// Capture as a film clip: the name check, the buttons before and during a
// recording, the time text, recordings of video, sound and both read back by
// ffprobe and ffmpeg, a device lost mid-way, and the clip entered in the
// catalogue of the shown folder or of another.

#include "CaptureFixture.h"

#include "acquire/capture/VideoCapAsFilm.h"
#include "main/catalogue/CacheFiles.h"
#include "tests/support/ClipOracle.h"
#include "tests/support/Files.h"
#include "tests/support/Tools.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QtEndian>

namespace {

const QString Graph = QStringLiteral("testsrc2=size=160x120:rate=25,format=bgr24");
const QString ClipName = QStringLiteral("My Video Capture Clip.avi");

// What the sound stream's header of an AVI file tells players: the samples a
// second of its stream header (rate over scale) and of its format block, the
// block size and the bytes a second.
struct SoundHeader {
    double rate = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
};

SoundHeader SoundHeaderOf(const QByteArray& avi)
{
    SoundHeader header;
    for (qsizetype at = avi.indexOf("strh"); at >= 0; at = avi.indexOf("strh", at + 4)) {
        if (avi.mid(at + 8, 4) != "auds")
            continue;
        const char* strh = avi.constData() + at + 8;
        header.rate = double(qFromLittleEndian<uint32_t>(strh + 24)) / qFromLittleEndian<uint32_t>(strh + 20);
        const qsizetype strf = at + 8 + qFromLittleEndian<uint32_t>(avi.constData() + at + 4);
        if (avi.mid(strf, 4) != "strf")
            break;
        const char* format = avi.constData() + strf + 8;
        header.samplesPerSecond = qFromLittleEndian<uint32_t>(format + 4);
        header.bytesPerSecond = qFromLittleEndian<uint32_t>(format + 8);
        header.blockAlign = qFromLittleEndian<uint16_t>(format + 12);
        break;
    }
    return header;
}

// How long ffprobe says a stream of a type lasts, in seconds: its duration,
// or where it gives none (sound in AVI) the length its header counts.
double Duration(const QJsonArray& streams, const QString& type)
{
    const QJsonObject stream = StreamOf(streams, type);
    if (stream.contains("duration") && stream["duration"].toString() != "N/A")
        return stream["duration"].toString().toDouble();
    const QStringList timeBase = stream["time_base"].toString().split('/');
    return timeBase.size() == 2
        ? stream["nb_frames"].toString().toDouble() * timeBase[0].toDouble() / timeBase[1].toDouble()
        : 0;
}

}  // namespace

class CaptureFilmTest : public CaptureFixture {
protected:
    void ShowFilmDevices(const QByteArray& devices)
    {
        clock.reset();  // recordings run in real time
        ShowDevices(devices);
    }
    void RunFilm(const std::function<void(TVideoCapAsFilmForm&)>& script)
    {
        dialogs->OnFormOf<TVideoCapAsFilmForm>(script);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton135Click")));
    }
    // Starts, records for about the time given, and closes with OK.
    void Record(TVideoCapAsFilmForm& f, int milliseconds)
    {
        f.StartButtonClick();
        ASSERT_NE(f.Recorder, nullptr) << MessageTexts().join("|").toStdString();
        QTest::qWait(milliseconds);
        f.OKButton->click();
    }
};

TEST_F(CaptureFilmTest, AnExistingFileBlocksTheStartAndOkWaitsForIt)
{
    ShowFilmDevices("Cam=lavfi:" + Graph.toLatin1());
    WriteBytes("C:\\photos\\" + ClipName, "mine");
    RunFilm([&](TVideoCapAsFilmForm& f) {
        EXPECT_EQ(f.OutPutFileName->text(), "C:\\photos\\" + ClipName);
        EXPECT_FALSE(f.OKButton->isEnabled());
        EXPECT_TRUE(f.CancelButton->isEnabled());
        EXPECT_TRUE(f.StartButton->isEnabled());
        f.StartButtonClick();
        EXPECT_EQ(f.Recorder, nullptr);
        f.CancelButton->click();
    });
    EXPECT_EQ(MessageTexts(), QStringList{"File exists!\rEnter new File Name, please!"});
    EXPECT_EQ(ReadBytes("C:\\photos\\" + ClipName), "mine");
    EXPECT_EQ(TVideoCapAsFilmForm::PositionText(((1 * 60 + 2) * 60 + 3) * 1000 + 45), "1:2:3:45");
}

// The name field refuses what the program's other name fields refuse.
TEST_F(CaptureFilmTest, EmptyAndHiddenNamesDoNotStart)
{
    ShowFilmDevices("Cam=lavfi:" + Graph.toLatin1());
    RunFilm([&](TVideoCapAsFilmForm& f) {
        for (const QString& name : {QString(), QStringLiteral(".take")}) {
            f.Edit1->setText(name);
            f.StartButtonClick();
            EXPECT_EQ(f.Recorder, nullptr);
        }
        f.CancelButton->click();
    });
    EXPECT_EQ(
        MessageTexts(),
        (QStringList{"Enter a file name, please.", "A file name cannot begin with \".\": the file would be hidden."}));
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\photos")).filter(".avi").size(), 1);
}

TEST_F(CaptureFilmTest, ARecordingHoldsConsecutiveFramesAndSoundAndJoinsTheShownFolder)
{
    ShowFilmDevices("Cam=lavfi:" + Graph.toLatin1() + ";Tone=lavfi:sine");
    RunFilm([&](TVideoCapAsFilmForm& f) {
        EXPECT_EQ(f.VideoFormats->count(), 1);
        EXPECT_EQ(f.AudioFormats->item(0)->text(), "PCM, 44100 Hz, 16 bit, 1 channel(s)");
        f.StartButtonClick();
        EXPECT_TRUE(f.OKButton->isEnabled());
        EXPECT_FALSE(f.CancelButton->isEnabled());
        EXPECT_FALSE(f.VideoCapFilters->isEnabled());
        f.reject();  // Esc while Cancel is off
        EXPECT_EQ(f.ModalResult, mrNone);
        QTest::qWait(1000);
        EXPECT_FALSE(f.Label5->text().isEmpty());
        f.OKButton->click();
    });
    const QString clip = Native("C:\\photos\\" + ClipName);
    const QJsonArray streams = ProbeStreams(clip);
    const QJsonObject video = StreamOf(streams, "video");
    const QJsonObject sound = StreamOf(streams, "audio");
    EXPECT_EQ(video["width"].toInt(), 160);
    EXPECT_EQ(sound["codec_name"].toString(), "pcm_s16le");
    // The sound starts with the pictures and ends at the stop: the pictures
    // are the frames that end by then.
    const QByteArray samples = RunTool("ffmpeg", {"-v", "error", "-i", clip, "-map", "0:a", "-f", "s16le", "-"});
    const double soundSeconds = samples.size() / 2.0 / 44100;
    const int frameCount = int(FrameMd5s(clip).size());
    EXPECT_GE(soundSeconds, frameCount / 25.0 - 1.0 / 44100);
    EXPECT_LT(soundSeconds, (frameCount + 1) / 25.0);
    const QStringList frames = FrameMd5s(clip);
    ASSERT_GE(frames.size(), 15);
    ASSERT_LE(frames.size(), 40);
    const QStringList source = FrameMd5sOf({"-f", "lavfi", "-i", Graph, "-frames:v", QString::number(frames.size())});
    EXPECT_EQ(frames, source);
    EXPECT_EQ(SelectedNames(), QStringList{ClipName});
}

TEST_F(CaptureFilmTest, VideoAloneOrSoundAloneMakeAClipOfThatStream)
{
    const struct {
        const char* devices;
        bool video;
        bool sound;
    } cases[] = {{"Cam=lavfi:testsrc2=size=64x48:rate=25", true, false}, {"Tone=lavfi:sine", false, true}};
    ShowFilmDevices("");
    for (const auto& c : cases) {
        capture.emplace("PIXVALE_CAPTURE", QByteArray(c.devices));
        QFile::remove(Native("C:\\photos\\" + ClipName));
        RunFilm([&](TVideoCapAsFilmForm& f) { Record(f, 500); });
        const QString clip = Native("C:\\photos\\" + ClipName);
        const QJsonArray streams = ProbeStreams(clip);
        EXPECT_EQ(StreamOf(streams, "video").isEmpty(), !c.video) << c.devices;
        EXPECT_EQ(StreamOf(streams, "audio").isEmpty(), !c.sound) << c.devices;
        if (c.sound) {
            // The sound lasts as long as its samples.
            const QByteArray samples
                = RunTool("ffmpeg", {"-v", "error", "-i", clip, "-map", "0:a", "-f", "s16le", "-"});
            EXPECT_NEAR(Duration(streams, "audio"), samples.size() / 2.0 / 44100, 1.0 / 25);
            EXPECT_EQ(SoundHeaderOf(ReadFile(clip)).rate, 44100.0);
        }
    }
}

// Ten seconds of the test source and its tone: the sound's header counts 44,100
// samples a second as its format block does, and the sound lasts as long as
// the pictures, in ffprobe and after a conversion to MP4.
TEST_F(CaptureFilmTest, TheSoundOfARecordingLastsAsLongAsItsPictures)
{
    ShowFilmDevices("Cam=lavfi:" + Graph.toLatin1() + ";Tone=lavfi:sine");
    RunFilm([&](TVideoCapAsFilmForm& f) { Record(f, 10000); });
    const QString clip = Native("C:\\photos\\" + ClipName);
    const SoundHeader header = SoundHeaderOf(ReadFile(clip));
    EXPECT_EQ(header.rate, 44100.0);
    EXPECT_EQ(header.samplesPerSecond, 44100u);
    EXPECT_EQ(header.blockAlign, 2u);
    EXPECT_EQ(header.bytesPerSecond, 88200u);
    const QJsonArray streams = ProbeStreams(clip);
    const double pictures = Duration(streams, "video");
    EXPECT_GT(pictures, 9.5);
    EXPECT_NEAR(Duration(streams, "audio"), pictures, 1.0 / 25);
    TempFolder converted;
    const QString mp4 = converted.native(QStringLiteral("clip.mp4"));
    RunTool("ffmpeg", {"-v", "error", "-i", clip, mp4});
    const QJsonArray kept = ProbeStreams(mp4);
    EXPECT_NEAR(Duration(kept, "video"), pictures, 1.0 / 25);
    EXPECT_NEAR(Duration(kept, "audio"), pictures, 1.0 / 25);
}

TEST_F(CaptureFilmTest, ANewFolderTakesTheClipIntoItsCacheWithItsFrameSize)
{
    ShowFilmDevices("Cam=lavfi:" + Graph.toLatin1());
    MakeFolder(QStringLiteral("C:\\other"));
    RunFilm([&](TVideoCapAsFilmForm& f) {
        ChooseFolder(QStringLiteral("C:\\other"));
        f.BitBtn1Click();
        EXPECT_EQ(f.OutPutFileName->text(), "C:\\other\\" + ClipName);
        f.Edit1->setText(QStringLiteral("Take"));
        EXPECT_EQ(f.OutPutFileName->text(), "C:\\other\\Take.avi");
        // The device chosen stays chosen when the window comes back.
        f.FormActivate();
        Record(f, 400);
    });
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\other")), QStringList{"Take.avi"});
    EXPECT_EQ(CacheLines(QStringLiteral("C:\\other\\"), CacheFiles::BitMap), QStringList{"Take.avi"});
    EXPECT_EQ(CacheLines(QStringLiteral("C:\\other\\"), CacheFiles::ImageWidth), QStringList{"160"});
    EXPECT_FALSE(RowNames().contains("Take.avi"));
}

TEST_F(CaptureFilmTest, ADeviceLostMidwayLeavesACompleteClipAndSaysSo)
{
    TempFolder elsewhere;
    const QString source = elsewhere.native(QStringLiteral("short.avi"));
    RunTool(QStringLiteral("ffmpeg"),
            {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-t", "0.4", "-c:v", "mjpeg", source});
    ShowFilmDevices("Clip=file:" + QFile::encodeName(source));
    RunFilm([&](TVideoCapAsFilmForm& f) {
        f.StartButtonClick();
        for (int wait = 0; wait < 40 && MessageTexts().isEmpty(); ++wait)
            QTest::qWait(50);
        f.OKButton->click();
    });
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts()[0].startsWith("The video device stopped."));
    const QString clip = Native("C:\\photos\\" + ClipName);
    EXPECT_EQ(ProbeStream(clip, "video")["codec_name"].toString(), "mjpeg");
    EXPECT_EQ(FrameMd5s(clip), FrameMd5s(source));
}
