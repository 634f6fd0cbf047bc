// "Create Film Clip..." as a user meets it: the clip's frames as FFmpeg
// decodes them, the labels, the sound track, the refusals and the catalogue.
#include "FilmClipFixture.h"

#include "editing/batch/BatchRoad.h"
#include "main/catalogue/CacheFiles.h"
#include "main/catalogue/StretchGraphic.h"
#include "output/film/MediaPlayer.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "tests/support/ClipOracle.h"
#include "tests/support/ModuleAbsence.h"
#include "tests/support/WavFiles.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

namespace {

class FilmClipTest : public FilmClipFixture {
protected:
    // The md5 of a picture stretched to the frame as the catalogue's stretch does it.
    QString StretchedMd5(const QString& drivePath, int width, int height)
    {
        TPicture picture;
        picture.LoadFromFile(drivePath);
        TBitmap bitmap(picture.Graphic()->Width(), picture.Graphic()->Height(), pf24bit);
        bitmap.Canvas().Draw(0, 0, *picture.Graphic());
        EXPECT_TRUE(StretchGraphic(bitmap, width, height));
        return Md5Text(PackedRows(bitmap));
    }
    // A WAV of silence-free samples of the given length: 8000 Hz, stereo, 16 bits.
    void WriteWav(const QString& drivePath, int milliseconds)
    {
        WavLayout layout;
        layout.data = QByteArray(qsizetype(milliseconds) * 8 * 4, '\x11');
        WriteBytes(drivePath, MakeWav(layout));
    }
};

// Without the module of Qt Multimedia the sound's Play button says why in a
// message instead of ending the program. The fixture's first test, so that its
// process has not loaded the module for another test.
TEST_F(FilmClipTest, WithoutThePlaybackModuleThePlayButtonSaysWhy)
{
    WritePicture(Path("a.bmp"), 64, 48, Qt::green);
    WriteWav(Path("short.wav"), 2500);
    ShowPics();
    std::optional<WithoutModules> modules;
    bool windowGoesOn = false;
    ASSERT_TRUE(RunOn({"a.bmp"}, [&](TFilmClipForm& f) {
        PickFile(Path("short.wav"));
        f.Button2->click();
        ASSERT_TRUE(f.MediaPlayer1->PlayButton->isEnabled());
        modules.emplace();
        f.MediaPlayer1->PlayButton->click();
        windowGoesOn = true;
        EXPECT_FALSE(f.MediaPlayer1->IsPlaying());
    }));
    EXPECT_TRUE(windowGoesOn);
    ASSERT_TRUE(modules && !MessageTexts().isEmpty());
    const QString why = modules->Why("The playback library cannot be loaded", "pixvale_playback.so");
    EXPECT_TRUE(MessageTexts().last().startsWith(why)) << MessageTexts().last().toStdString();
}

TEST_F(FilmClipTest, TwoPicturesWithoutTransitionAreTwoStretchedFramesOfASecond)
{
    WritePattern(Path("a.png"), 800, 600, "PNG");
    ASSERT_TRUE(Pattern(800, 600).mirrored(true, false).save(Native(Path("b.png")), "PNG"));
    ShowPics();
    ASSERT_TRUE(RunOn({"a.png", "b.png"}, [](TFilmClipForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Simple Film Clip Creator"));
        EXPECT_EQ(f.Label3->text(), QStringLiteral("2"));
        EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("No Compression"));
        EXPECT_EQ(f.OutPutFileName->text(), QStringLiteral("C:\\pics\\My Film Clip.avi"));
        f.BitBtn2->click();
        EXPECT_EQ(f.Label4->text(), QStringLiteral("2"));
        EXPECT_EQ(f.Label5->text(), QStringLiteral("Image # 2"));
        EXPECT_EQ(f.Label12->text(), QStringLiteral("ClipTime = 2 sec"));
        EXPECT_EQ(f.Label21->text(), QStringLiteral("Frames = 50"));
        Choose(f.ComboBox4, 1);
        f.BitBtn10->click();
    }));
    EXPECT_EQ(MessageTexts(), QStringList{"File 'C:\\pics\\My Film Clip.avi' created."});
    const QString clip = Native(Clip);
    const QJsonObject video = ProbeStream(clip, "video");
    EXPECT_EQ(video["codec_name"].toString(), "rawvideo");
    EXPECT_EQ(video["width"].toInt(), 320);
    EXPECT_EQ(video["height"].toInt(), 240);
    EXPECT_EQ(video["nb_read_frames"].toString(), "2");
    EXPECT_EQ(video["r_frame_rate"].toString(), "1/1");
    EXPECT_EQ(FrameMd5s(clip),
              (QStringList{StretchedMd5(Path("a.png"), 320, 240), StretchedMd5(Path("b.png"), 320, 240)}));
    EXPECT_EQ(SelectedNames(), QStringList{"My Film Clip.avi"});
    EXPECT_EQ(RowNames().count("My Film Clip.avi"), 1);
    // A new file's mode, as the folder's other files have.
    EXPECT_EQ(QFile::permissions(clip), QFile::permissions(Native(Path("a.png"))));
}

struct WipeCase {
    const char* name;
    int index;
    bool columns;    // the wipe moves across the columns
    bool fromStart;  // it grows from the left or top
};

class WipeTest : public FilmClipTest, public ::testing::WithParamInterface<WipeCase> {};

TEST_P(WipeTest, RedThenBlueWipesInTwentySixFrames)
{
    const WipeCase c = GetParam();
    const int w = 320, h = 240;
    WritePicture(Path("1red.bmp"), w, h, Qt::red);
    WritePicture(Path("2blue.bmp"), w, h, Qt::blue);
    ShowPics();
    ASSERT_TRUE(RunOn({"1red.bmp", "2blue.bmp"}, [&](TFilmClipForm& f) {
        f.BitBtn2->click();
        f.CheckBox2->click();
        Choose(f.ComboBox5, c.index);
        EXPECT_EQ(f.Label12->text(), QStringLiteral("ClipTime = 3 sec"));
        EXPECT_EQ(f.Label21->text(), QStringLiteral("Frames = 100"));
        Choose(f.ComboBox4, 1);
        f.BitBtn10->click();
    }));
    const QString clip = Native(Clip);
    EXPECT_EQ(ProbeStream(clip, "video")["r_frame_rate"].toString(), "25/1");
    const QByteArray frames = DecodedBgr(clip);
    const qsizetype frameBytes = qsizetype(w) * h * 3;
    ASSERT_EQ(frames.size(), 52 * frameBytes);
    const auto blue = [&](int frame, int x, int y) {
        const char* p = frames.constData() + frame * frameBytes + (qsizetype(y) * w + x) * 3;
        return uint8_t(p[0]) == 255 && p[1] == 0 && p[2] == 0;
    };
    const auto red = [&](int frame, int x, int y) {
        const char* p = frames.constData() + frame * frameBytes + (qsizetype(y) * w + x) * 3;
        return p[0] == 0 && p[1] == 0 && uint8_t(p[2]) == 255;
    };
    for (int frame = 0; frame < 52; ++frame) {
        // Frames 0..25 hold red; frame 25 + j is wipe frame j.
        const int j = std::max(0, frame - 25);
        const int side = c.columns ? w : h;
        const int grown = int(std::nearbyint(double(side) / 25 * j));
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int along = c.columns ? x : y;
                const bool inBlue = c.fromStart ? along < grown : along >= side - grown;
                wrong += inBlue ? !blue(frame, x, y) : !red(frame, x, y);
            }
        EXPECT_EQ(wrong, 0) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Wipes, WipeTest,
                         ::testing::Values(WipeCase{"LeftToRight", 0, true, true},
                                           WipeCase{"RightToLeft", 1, true, false},
                                           WipeCase{"TopToBottom", 2, false, true},
                                           WipeCase{"BottomToTop", 3, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilmClipTest, LabelsSizesAndSoundLengths)
{
    WritePicture(Path("a.bmp"), 200, 150, Qt::green);
    WriteWav(Path("short.wav"), 2500);
    WriteWav(Path("long.wav"), 3500);
    ShowPics();
    ASSERT_TRUE(RunOn({"a.bmp"}, [&](TFilmClipForm& f) {
        PickFile(Path("short.wav"));
        PickFile(Path("long.wav"));
        EXPECT_EQ(f.Label13->text(), QStringLiteral("None"));
        f.SpinEdit3->setValue(500);
        f.BitBtn1->click();
        EXPECT_EQ(f.Label12->text(), QStringLiteral("ClipTime = 0 sec"));
        EXPECT_EQ(f.Label21->text(), QStringLiteral("Frames = 0"));
        f.Button2->click();
        EXPECT_EQ(f.Label13->text(), Path("short.wav"));
        EXPECT_EQ(f.Label14->text(), QStringLiteral("2 sec"));
        EXPECT_TRUE(f.MediaPlayer1->PlayButton->isEnabled());
        f.Button2->click();
        EXPECT_EQ(f.Label14->text(), QStringLiteral("4 sec"));
        f.BitBtn8->click();
        EXPECT_EQ(f.Label13->text(), QStringLiteral("None"));
        EXPECT_EQ(f.Label14->text(), QString());
        EXPECT_FALSE(f.MediaPlayer1->PlayButton->isEnabled());
        f.BitBtn4->click();  // Remove...
        EXPECT_EQ(f.Label4->text(), QStringLiteral("0"));
        EXPECT_EQ(f.Label12->text(), QString());
        f.BitBtn10->click();
        EXPECT_EQ(MessageTexts().last(), QStringLiteral("No images selected."));
        f.BitBtn1->click();
        Choose(f.ComboBox4, 0);
        f.BitBtn10->click();
    }));
    const QJsonObject video = ProbeStream(Native(Clip), "video");
    EXPECT_EQ(video["width"].toInt(), 160);
    EXPECT_EQ(video["height"].toInt(), 112);
}

TEST_F(FilmClipTest, ReopeningShowsNoCompressionAndWritesRaw)
{
    WritePicture(Path("a.bmp"), 64, 48, Qt::green);
    ShowPics();
    RunOn({"a.bmp"}, [&](TFilmClipForm& f) {
        ChooseText(f.ComboBox2, "MJPG");
        EXPECT_EQ(f.AviWriter.Compressor(), QStringLiteral("MJPG"));
        f.BitBtn6->click();
    });
    ASSERT_TRUE(RunOn({"a.bmp"}, [&](TFilmClipForm& f) {
        EXPECT_EQ(f.ComboBox2->currentIndex(), 0);
        EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("No Compression"));
        f.BitBtn1->click();
        f.BitBtn10->click();
    }));
    EXPECT_EQ(ProbeStream(Native(Clip), "video")["codec_name"].toString(), "rawvideo");
}

TEST_F(FilmClipTest, RefusalsBeforeTheDialogAndTheOverwriteQuestion)
{
    WritePicture(Path("a.bmp"), 64, 48, Qt::green);
    WriteBytes(Path("movie.avi"), MakeAvi(32, 32, {Qt::red}));
    WriteBytes(Clip, "an older clip");
    ShowPics();
    Select({"a.bmp", "movie.avi"});
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton55Click")));
    EXPECT_EQ(MessageTexts(), QStringList{VideoFilesRefusal});
    EXPECT_TRUE(dialogs->Forms().empty());
    dialogs->AnswerMessage(IDNO);
    RunOn({"a.bmp"}, [](TFilmClipForm& f) {
        f.BitBtn1->click();
        f.BitBtn10->click();
    });
    ASSERT_EQ(dialogs->Messages().size(), 2u);
    EXPECT_EQ(dialogs->Messages()[1].text, QStringLiteral("File exists, overwrite?"));
    EXPECT_EQ(ReadBytes(Clip), QByteArray("an older clip"));
}

TEST_F(FilmClipTest, CompressedClipCarriesTheWholeSound)
{
    WritePicture(Path("1red.bmp"), 720, 576, Qt::red);
    WritePicture(Path("2blue.bmp"), 720, 576, Qt::blue);
    WriteWav(Path("ten.wav"), 10000);
    ShowPics();
    ASSERT_TRUE(RunOn({"1red.bmp", "2blue.bmp"}, [&](TFilmClipForm& f) {
        PickFile(Path("ten.wav"));
        f.BitBtn2->click();
        f.Button2->click();
        f.CheckBox2->click();
        Choose(f.ComboBox5, 2);
        ChooseText(f.ComboBox2, "MJPG");
        f.BitBtn10->click();
    }));
    const QString clip = Native(Clip);
    const QJsonArray streams = ProbeStreams(clip);
    const QJsonObject video = StreamOf(streams, "video");
    EXPECT_EQ(video["codec_name"].toString(), "mjpeg");
    EXPECT_EQ(video["width"].toInt(), 720);
    EXPECT_EQ(video["height"].toInt(), 576);
    EXPECT_EQ(video["nb_read_frames"].toString(), "52");
    const QJsonObject audio = StreamOf(streams, "audio");
    EXPECT_EQ(audio["codec_name"].toString(), "pcm_s16le");
    EXPECT_EQ(audio["nb_frames"].toString(), "80000");
}

TEST_F(FilmClipTest, AClipInAnotherFolderEntersItsCacheWithTheVideoPicture)
{
    WritePicture(Path("a.bmp"), 64, 48, Qt::green);
    MakeFolder("C:\\clips");
    ShowPics();
    const QStringList rowsBefore = RowNames();
    ASSERT_TRUE(RunOn({"a.bmp"}, [&](TFilmClipForm& f) {
        ChooseFolder("C:\\clips");
        f.BitBtn5->click();
        EXPECT_EQ(f.OutPutFileName->text(), QStringLiteral("C:\\clips\\My Film Clip.avi"));
        f.Edit1->setText(QStringLiteral("Holiday"));
        EXPECT_EQ(f.OutPutFileName->text(), QStringLiteral("C:\\clips\\Holiday.avi"));
        f.BitBtn1->click();
        Choose(f.ComboBox4, 1);
        f.BitBtn10->click();
    }));
    EXPECT_EQ(RowNames(), rowsBefore);
    EXPECT_EQ(CacheLines("C:\\clips\\", CacheFiles::BitMap), QStringList{"Holiday.avi"});
    EXPECT_EQ(CacheLines("C:\\clips\\", CacheFiles::ImageWidth), QStringList{"320"});
    EXPECT_EQ(CacheLines("C:\\clips\\", CacheFiles::ImageHeight), QStringList{"240"});
}

}  // namespace
