// "Create Film Clip..." as a user meets it: the clip's frames as FFmpeg
// decodes them, the labels, the sound track, the refusals and the catalogue.
#include "FilmClipFixture.h"

#include "editing/roads/BatchRoad.h"
#include "main/catalogue/CacheFiles.h"
#include "main/catalogue/StretchGraphic.h"
#include "output/film/MediaPlayer.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "tests/support/ClipOracle.h"
#include "tests/support/ModuleAbsence.h"
#include "tests/support/Tools.h"
#include "tests/support/WavFiles.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>
#include <cstring>

namespace {

// Makes film clips through the dialog and checks the files with FFmpeg's tools, down to single
// pixels where the clip is raw or lossless. A test prepares pictures and sounds, queues the
// answers for file and folder dialogs, and lets RunOn work the controls. The expected frames are
// computed here from the same source pictures with the catalogue's own stretch. Some dialog
// settings outlive the dialog, such as the transition box, while the compressor goes back to none,
// so tests that open it twice must allow for both.
class FilmClipTest : public FilmClipFixture {
protected:
    // The md5 of a picture stretched to the frame as the catalogue's stretch does it.
    QString StretchedMd5(const QString& drivePath, int width, int height)
    {
        TPicture picture;
        picture.LoadFromFile(drivePath);
        // The picture is first drawn at its own size into a 24-bit bitmap, which StretchGraphic
        // then resizes in place. PackedRows gives the bytes the md5 is taken of, to be compared
        // with the md5 of a decoded frame.
        TBitmap bitmap(picture.Graphic()->Width(), picture.Graphic()->Height(), pf24bit);
        bitmap.Canvas().Draw(0, 0, *picture.Graphic());
        EXPECT_TRUE(StretchGraphic(bitmap, width, height));
        return Md5Text(PackedRows(bitmap));
    }
    // A WAV of silence-free samples of the given length: 8000 Hz, stereo, 16 bits.
    void WriteWav(const QString& drivePath, int milliseconds)
    {
        WavLayout layout;
        // One millisecond is 8 samples of 4 bytes, two channels of 2 bytes each: 2500 ms give
        // 80,000 bytes.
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
        // The module is taken away only now, after the dialog has opened and the sound has enabled
        // the button, so the click is the first thing to miss it.
        modules.emplace();
        f.MediaPlayer1->PlayButton->click();
        windowGoesOn = true;
        EXPECT_FALSE(f.MediaPlayer1->IsPlaying());
    }));
    EXPECT_TRUE(windowGoesOn);
    // An ASSERT inside the function given to RunOn leaves only that function. If it stopped early,
    // modules is still empty and must not be used below.
    ASSERT_TRUE(modules && !MessageTexts().isEmpty());
    const QString why = modules->Why("The playback library cannot be loaded", "pixvale_playback.so");
    EXPECT_TRUE(MessageTexts().last().startsWith(why)) << MessageTexts().last().toStdString();
}

TEST_F(FilmClipTest, TwoPicturesWithoutTransitionAreTwoStretchedFramesOfASecond)
{
    WritePattern(Path("a.png"), 800, 600, "PNG");
    // The second picture is the first mirrored left to right, so swapped or repeated frames give
    // other md5 sums.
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
        EXPECT_EQ(f.Label21->text(), QStringLiteral("Frames = 2"));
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
    // Without a transition each picture is one frame, and the frame time sets the rate: one second
    // a picture is 1/1.
    EXPECT_EQ(video["r_frame_rate"].toString(), "1/1");
    EXPECT_EQ(FrameMd5s(clip),
              (QStringList{StretchedMd5(Path("a.png"), 320, 240), StretchedMd5(Path("b.png"), 320, 240)}));
    EXPECT_EQ(SelectedNames(), QStringList{"My Film Clip.avi"});
    EXPECT_EQ(RowNames().count("My Film Clip.avi"), 1);
    // A new file's mode, as the folder's other files have.
    EXPECT_EQ(QFile::permissions(clip), QFile::permissions(Native(Path("a.png"))));
}

// One direction of the wipe, told by two flags from which the test works out the rectangle.
// LeftToRight is columns and fromStart, and BottomToTop is neither. The index must match the order
// of the entries in ComboBox5.
struct WipeCase {
    const char* name;
    int index;       // in the list of wipes
    bool columns;    // the wipe moves across the columns
    bool fromStart;  // it grows from the left or top
};

// GoogleTest finds this by its name and prints the case with it in failure messages, instead of
// the bytes of the struct.
void PrintTo(const WipeCase& wipe, std::ostream* out) { *out << wipe.name; }

// Runs the wipe test once for each pair of a direction and a compressor name. An empty name leaves
// the list on no compression.
class WipeTest : public FilmClipTest, public ::testing::WithParamInterface<std::tuple<WipeCase, const char*>> {
protected:
    // A picture as the clip's frame shows it: stretched to the frame.
    TBitmap Stretched(const QString& drivePath, int width, int height)
    {
        // The same steps as in StretchedMd5, but the bitmap itself is returned, since the wipe
        // frames have to be put together from the bytes of two pictures.
        TPicture picture;
        picture.LoadFromFile(drivePath);
        TBitmap bitmap(picture.Graphic()->Width(), picture.Graphic()->Height(), pf24bit);
        bitmap.Canvas().Draw(0, 0, *picture.Graphic());
        EXPECT_TRUE(StretchGraphic(bitmap, width, height));
        return bitmap;
    }
};

// A portrait photo wiped into a landscape one: both are stretched to the
// frame, and each wipe frame takes the rectangle counted on the frame from the
// picture coming in, with and without a (lossless) compressor.
TEST_P(WipeTest, APortraitWipesIntoALandscapeOnTheFrame)
{
    const WipeCase c = std::get<0>(GetParam());
    const char* const compressor = std::get<1>(GetParam());
    const int w = 320, h = 240;
    WritePattern(Path("1portrait.png"), 300, 500, "PNG");
    ASSERT_TRUE(Pattern(800, 600).mirrored(true, true).save(Native(Path("2landscape.png")), "PNG"));
    ShowPics();
    ASSERT_TRUE(RunOn({"1portrait.png", "2landscape.png"}, [&](TFilmClipForm& f) {
        f.BitBtn2->click();
        f.CheckBox2->click();
        Choose(f.ComboBox5, c.index);
        Choose(f.ComboBox4, 1);
        if (*compressor)
            ChooseText(f.ComboBox2, compressor);
        f.BitBtn10->click();
    }));
    const QString clip = Native(Clip);
    EXPECT_EQ(ProbeStream(clip, "video")["r_frame_rate"].toString(), "25/1");
    const QByteArray a = PackedRows(Stretched(Path("1portrait.png"), w, h));
    const QByteArray b = PackedRows(Stretched(Path("2landscape.png"), w, h));
    const QByteArray frames = DecodedBgr(clip);
    const qsizetype frameBytes = qsizetype(w) * h * 3;
    // The first picture gives 26 frames and the wipe another 26. The size is asserted first so
    // that each slice taken in the loop is a whole frame of 230,400 bytes.
    ASSERT_EQ(frames.size(), 52 * frameBytes);
    for (int frame = 0; frame < 52; ++frame) {
        // Frames 0..25 hold the portrait; frame 25 + j is wipe frame j.
        const int j = std::max(0, frame - 25);
        const int side = c.columns ? w : h;
        // The wipe grows by a 25th of the side per frame, rounded to whole pixels. Across 320
        // columns that is 12.8 a frame: 13 for j = 1, 26 for j = 2, and 320 for j = 25. The last
        // frame has j = 26 and would give 333, so min holds it at the side. With j = 0 nothing has
        // grown yet.
        const int grown = std::min(side, int(std::nearbyint(double(side) / 25 * j)));
        // The wipe's span along the side it moves across: [from, to).
        const int from = c.fromStart ? 0 : side - grown, to = c.fromStart ? grown : side;
        // Starts from the outgoing picture and copies the wiped span over it row by row. For
        // LeftToRight and j = 1 that is the first 13 pixels, 39 bytes, of all 240 rows. For
        // BottomToTop and j = 1 it is rows 230 to 239 in full, 960 bytes each.
        QByteArray expected = a;
        for (int y = c.columns ? 0 : from; y < (c.columns ? h : to); ++y) {
            const qsizetype at = (qsizetype(y) * w + (c.columns ? from : 0)) * 3;
            const qsizetype bytes = qsizetype(c.columns ? to - from : w) * 3;
            std::memcpy(expected.data() + at, b.constData() + at, size_t(bytes));
        }
        // Compared as a plain truth value, so a failure names the frame and does not print two
        // frames of bytes.
        ASSERT_TRUE(frames.mid(frame * frameBytes, frameBytes) == expected) << "frame " << frame;
    }
}

// Four directions with two compressors make eight tests. The function at the end builds their
// names, such as LeftToRightRaw and LeftToRightFFV1. GoogleTest needs these to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Wipes, WipeTest,
                         ::testing::Combine(::testing::Values(WipeCase{"LeftToRight", 0, true, true},
                                                              WipeCase{"RightToLeft", 1, true, false},
                                                              WipeCase{"TopToBottom", 2, false, true},
                                                              WipeCase{"BottomToTop", 3, false, false}),
                                            ::testing::Values("", "FFV1")),
                         [](const auto& info) {
                             const char* compressor = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + (*compressor ? compressor : "Raw");
                         });

TEST_F(FilmClipTest, LabelsSizesAndSoundLengths)
{
    WritePicture(Path("a.bmp"), 200, 150, Qt::green);
    WriteWav(Path("short.wav"), 2500);
    WriteWav(Path("long.wav"), 3500);
    ShowPics();
    ASSERT_TRUE(RunOn({"a.bmp"}, [&](TFilmClipForm& f) {
        // The two picks are queued in this order, and each click on Button2 takes the next one.
        // Queuing alone sets no sound, so the label still says None.
        PickFile(Path("short.wav"));
        PickFile(Path("long.wav"));
        EXPECT_EQ(f.Label13->text(), QStringLiteral("None"));
        f.SpinEdit3->setValue(500);
        f.BitBtn1->click();
        EXPECT_EQ(f.Label12->text(), QStringLiteral("ClipTime = 0.5 sec"));
        EXPECT_EQ(f.Label21->text(), QStringLiteral("Frames = 1"));
        f.Button2->click();
        EXPECT_EQ(f.Label13->text(), Path("short.wav"));
        // Both sounds end on half a second, which shows how the label rounds: 2.5 becomes 2 and
        // 3.5 becomes 4, the even neighbour in each case. Plain rounding up would show 3 for the
        // first, and cutting off would show 3 for the second.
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
        // The time line is empty now, so writing is refused. The dialog stays open, and the same
        // form goes on to write the clip below.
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
        // The dialog is left without writing while MJPG is set, so the second dialog would show it
        // if the choice were carried over.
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
    // The video in the selection is refused before a dialog is made. Later RunOn selects a.bmp
    // alone, and the only message that follows is the overwrite question, answered with no.
    EXPECT_TRUE(dialogs->Forms().empty());
    dialogs->AnswerMessage(IDNO);
    RunOn({"a.bmp"}, [](TFilmClipForm& f) {
        f.BitBtn1->click();
        f.BitBtn10->click();
    });
    ASSERT_EQ(dialogs->Messages().size(), 2u);
    EXPECT_EQ(dialogs->Messages()[1].text, QStringLiteral("File exists, overwrite?"));
    // The old file is not a real AVI. Only its bytes count here, and they must come through
    // unchanged.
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
    // The pictures last 52 frames at 25 a second, 2.08 seconds, while the sound lasts 10. The
    // 80,000 samples below, 10 seconds at 8000 Hz, show that the sound is not cut to the length of
    // the pictures.
    EXPECT_EQ(video["nb_read_frames"].toString(), "52");
    const QJsonObject audio = StreamOf(streams, "audio");
    EXPECT_EQ(audio["codec_name"].toString(), "pcm_s16le");
    EXPECT_EQ(audio["nb_frames"].toString(), "80000");
    EXPECT_EQ(audio["time_base"].toString(), "1/8000");  // 80000 samples last 10 seconds
}

TEST_F(FilmClipTest, AClipInAnotherFolderEntersItsCacheWithTheVideoPicture)
{
    WritePicture(Path("a.bmp"), 64, 48, Qt::green);
    MakeFolder("C:\\clips");
    ShowPics();
    const QStringList rowsBefore = RowNames();
    ASSERT_TRUE(RunOn({"a.bmp"}, [&](TFilmClipForm& f) {
        // The folder is queued before the click that opens the folder dialog. The output name then
        // changes at once with the folder and with the text in Edit1, and the extension is added
        // to it.
        ChooseFolder("C:\\clips");
        f.BitBtn5->click();
        EXPECT_EQ(f.OutPutFileName->text(), QStringLiteral("C:\\clips\\My Film Clip.avi"));
        f.Edit1->setText(QStringLiteral("Holiday"));
        EXPECT_EQ(f.OutPutFileName->text(), QStringLiteral("C:\\clips\\Holiday.avi"));
        f.BitBtn1->click();
        Choose(f.ComboBox4, 1);
        f.BitBtn10->click();
    }));
    // The list shows another folder, so its rows must not change. The clip is entered in the cache
    // of C:\clips instead, with one line each for its name, width and height. The size is that of
    // the chosen frame, not that of the 64 x 48 picture.
    EXPECT_EQ(RowNames(), rowsBefore);
    EXPECT_EQ(CacheLines("C:\\clips\\", CacheFiles::BitMap), QStringList{"Holiday.avi"});
    EXPECT_EQ(CacheLines("C:\\clips\\", CacheFiles::ImageWidth), QStringList{"320"});
    EXPECT_EQ(CacheLines("C:\\clips\\", CacheFiles::ImageHeight), QStringList{"240"});
}

// The clip time and frame count shown are those "Write Avi" writes.
TEST_F(FilmClipTest, TheLabelsTellWhatIsWritten)
{
    WritePicture(Path("a.bmp"), 64, 48, Qt::red);
    WritePicture(Path("b.bmp"), 64, 48, Qt::green);
    WritePicture(Path("c.bmp"), 64, 48, Qt::blue);
    ShowPics();
    const struct {
        bool transition;
        int frameTime;
        const char* time;
        const char* frames;
        // With a transition, each picture but the last gives 25 frames a second plus one, and then
        // 26 wipe frames. Three pictures of one second make 2 * (26 + 26) = 104 frames, or 4.16
        // seconds at 25 a second. Without one, three frames of 500 ms make 1.5 seconds.
        double seconds;
    } cases[] = {{true, 1000, "ClipTime = 4.16 sec", "Frames = 104", 4.16},
                 {false, 500, "ClipTime = 1.5 sec", "Frames = 3", 1.5}};
    for (const auto& c : cases) {
        // The clip of the round before would bring up the overwrite question.
        QFile::remove(Native(Clip));
        ASSERT_TRUE(RunOn({"a.bmp", "b.bmp", "c.bmp"}, [&](TFilmClipForm& f) {
            f.BitBtn2->click();
            // The box may still be as the last dialog left it, so it is clicked only when it
            // differs from what the case wants.
            if (f.CheckBox2->isChecked() != c.transition)
                f.CheckBox2->click();
            f.SpinEdit3->setValue(c.frameTime);
            EXPECT_EQ(f.Label12->text(), QString::fromLatin1(c.time));
            EXPECT_EQ(f.Label21->text(), QString::fromLatin1(c.frames));
            Choose(f.ComboBox4, 0);
            f.BitBtn10->click();
        }));
        const QJsonObject video = ProbeStream(Native(Clip), "video");
        EXPECT_EQ("Frames = " + video["nb_read_frames"].toString(), QString::fromLatin1(c.frames));
        EXPECT_NEAR(video["duration"].toString().toDouble(), c.seconds, 0.001);
    }
}

// A WAV of MP3 sound shows how long it plays.
TEST_F(FilmClipTest, ACompressedWavShowsItsLength)
{
    WritePicture(Path("a.bmp"), 64, 48, Qt::green);
    // The MP3 data is far smaller than plain samples of the same length, so the number of data
    // bytes alone does not tell the playing time as it does for the other sounds here.
    RunTool("ffmpeg",
            {"-v", "error", "-f", "lavfi", "-i", "sine=duration=4", "-c:a", "libmp3lame", Native(Path("four.wav"))});
    ShowPics();
    RunOn({"a.bmp"}, [&](TFilmClipForm& f) {
        PickFile(Path("four.wav"));
        f.Button2->click();
        EXPECT_EQ(f.Label14->text(), QStringLiteral("4 sec"));
        f.BitBtn6->click();
    });
}

// Without a compressor a clip holds at most 2 GB: a time line that needs more
// is refused before anything is written, and a clip that reaches the limit
// while it is written keeps the frames written and says why.
TEST_F(FilmClipTest, ARawClipStaysWithinWhatAnAviFileHolds)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
        WritePicture(Path(name), 64, 48, Qt::red);
    ShowPics();
    RunOn({"a.bmp", "b.bmp", "c.bmp", "d.bmp"}, [&](TFilmClipForm& f) {
        f.BitBtn2->click();
        f.CheckBox2->click();
        f.SpinEdit3->setValue(30000);
        // Four pictures of 30 seconds make three turns of 751 still frames and 26 wipe frames: 3 *
        // 777 = 2331. No frame size is chosen on purpose: at 320 x 240 these frames would take
        // only about 537 MB and pass the check.
        EXPECT_EQ(f.Label21->text(), QStringLiteral("Frames = 2331"));
        f.BitBtn10->click();
        f.BitBtn6->click();
    });
    EXPECT_EQ(MessageTexts(),
              QStringList{"Without compression the clip's 2331 frames would pass the 2 GB an AVI file "
                          "can hold.\rChoose a compressor or a smaller Frame Size, please!"});
    EXPECT_FALSE(QFile::exists(Native(Clip)));

    // Ten frames of 320 x 240 with their JUNK chunks and index, not eleven.
    const int64_t tenFrames = 232 + 10 * (230408 + 10) + 8 + 10 * 16;
    ASSERT_TRUE(RunOn({"a.bmp", "b.bmp"}, [&](TFilmClipForm& f) {
        // A frame is 230,400 bytes of pixels and an 8-byte chunk header, with 10 bytes of JUNK
        // beside it. The index has an 8-byte header and 16 bytes a frame. An eleventh frame would
        // need 230,434 bytes more, and the limit leaves only 100 to spare.
        f.AviWriter.SetRawFileLimit(tenFrames + 100);
        f.BitBtn2->click();
        // The box is still on from the dialog before, so a click here would turn the transition
        // off. The time line then asks for 52 frames, and the limit is met while the first picture
        // is being written.
        ASSERT_TRUE(f.CheckBox2->isChecked());
        f.SpinEdit3->setValue(1000);
        Choose(f.ComboBox4, 1);
        f.BitBtn10->click();
    }));
    // The first message is the refusal from the dialog above and is skipped.
    EXPECT_EQ(MessageTexts().mid(1),
              (QStringList{"The clip reached the 2 GB an AVI file without compression can hold.\rIt keeps its first "
                           "10 frames.",
                           "File 'C:\\pics\\My Film Clip.avi' created."}));
    // The size must match to the byte, so nothing of the frame that did not fit may stay in the
    // file.
    EXPECT_EQ(QFile(Native(Clip)).size(), tenFrames);
    EXPECT_EQ(ProbeStream(Native(Clip), "video")["nb_read_frames"].toString(), "10");
    EXPECT_EQ(SelectedNames(), QStringList{"My Film Clip.avi"});
}

}  // namespace
