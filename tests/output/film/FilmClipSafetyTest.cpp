// What "Write Avi" keeps safe: an old clip when the new one fails, one entry
// for a clip written again, the writer's compressor as the list shows it, and
// the window while a clip is being written.
#include "FilmClipFixture.h"

#include "tests/support/ClipOracle.h"
#include "tests/support/Files.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

namespace {

// Works the film clip dialog on a folder of small pictures, then compares what is left on disk, in
// the file list and among the messages. The tests write their pictures and call ShowPics first,
// then hand RunOn a function that clicks the dialog's controls. What is needed from the form is
// noted inside that function, and the clip is read back afterwards. An answer to the overwrite
// question is set before the dialog that asks it runs.
class FilmClipSafetyTest : public FilmClipFixture {
protected:
    void WriteTwoPictures()
    {
        WritePicture(Path("a.bmp"), 64, 48, Qt::green);
        // A valid PNG signature followed by text, so the file looks like a PNG but cannot be
        // decoded. The length 23 is 8 signature bytes, 14 of text and the closing zero.
        WriteBytes(Path("b.png"), QByteArray("\x89PNG\r\n\x1a\n not a picture", 23));
    }
    // The files of the folder, hidden ones too.
    QStringList AllFiles() const { return AllNamesIn(Native(Folder)); }
    // The time line of a.bmp then b.png written with the frame size 160 x 112.
    static void WriteBoth(TFilmClipForm& f)
    {
        f.BitBtn2->click();
        Choose(f.ComboBox4, 0);
        f.BitBtn10->click();
    }
};

// The failure comes in the middle of the work: a.bmp is readable and comes first, so b.png fails
// only after a frame could be written. The two messages are the overwrite question and the error
// naming b.png. Comparing the whole folder with its earlier listing also catches a working file
// left behind.
TEST_F(FilmClipSafetyTest, AnUnreadablePictureKeepsTheOldClipAndTheDialogOpen)
{
    WriteTwoPictures();
    const QByteArray old = MakeAvi(32, 32, {Qt::red, Qt::blue});
    WriteBytes(Clip, old);
    ShowPics();
    const QStringList before = AllFiles();
    dialogs->AnswerMessage(IDYES);
    bool stayedOpen = false;
    RunOn({"a.bmp", "b.png"}, [&](TFilmClipForm& f) {
        WriteBoth(f);
        stayedOpen = f.ModalResult == mrNone;
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(MessageTexts().size(), 2);
    EXPECT_TRUE(MessageTexts()[1].contains(Path("b.png"))) << MessageTexts()[1].toStdString();
    EXPECT_FALSE(FilmClipCreated);
    EXPECT_EQ(ReadBytes(Clip), old);
    EXPECT_EQ(AllFiles(), before);
}

// The counterpart of the test above: with no old clip to protect, the single frame of a.bmp stays
// on disk, yet the clip counts as not created and gets no row.
TEST_F(FilmClipSafetyTest, WithoutAnOldClipTheFramesSoFarAreKept)
{
    WriteTwoPictures();
    ShowPics();
    RunOn({"a.bmp", "b.png"}, WriteBoth);
    EXPECT_FALSE(FilmClipCreated);
    EXPECT_EQ(ProbeStream(Native(Clip), "video")["nb_read_frames"].toString(), "1");
    EXPECT_EQ(RowNames().count("My Film Clip.avi"), 0);
}

TEST_F(FilmClipSafetyTest, AClipWrittenAgainKeepsOneEntry)
{
    WritePicture(Path("a.bmp"), 64, 48, Qt::green);
    ShowPics();
    const auto write = [](TFilmClipForm& f) {
        f.BitBtn1->click();
        Choose(f.ComboBox4, 0);
        f.BitBtn10->click();
    };
    ASSERT_TRUE(RunOn({"a.bmp"}, write));
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(Native(Clip), mode));
    dialogs->AnswerMessage(IDYES);
    ASSERT_TRUE(RunOn({"a.bmp"}, write));
    // On Unix, Qt reports the current user's rights in the User flags besides the Owner ones. They
    // are masked out because mode names only owner and group.
    EXPECT_EQ(QFile::permissions(Native(Clip)) & ~(QFile::ReadUser | QFile::WriteUser), mode);
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("File 'C:\\pics\\My Film Clip.avi' created."));
    EXPECT_EQ(RowNames(), (QStringList{"a.bmp", "My Film Clip.avi"}));
    EXPECT_EQ(SelectedNames(), QStringList{"My Film Clip.avi"});
}

TEST_F(FilmClipSafetyTest, ARefusedCompressorPutsTheListBackOnNoCompression)
{
    WritePicture(Path("a.bmp"), 64, 48, Qt::green);
    ShowPics();
    ASSERT_TRUE(RunOn({"a.bmp"}, [](TFilmClipForm& f) {
        // A working compressor is chosen first, so the checks below show that the refusal also
        // clears MJPG and does not merely ignore QQQQ.
        ChooseText(f.ComboBox2, "MJPG");
        f.ComboBox2->addItem(QStringLiteral("QQQQ gone since the list was made"));
        ChooseText(f.ComboBox2, "QQQQ");
        EXPECT_EQ(f.ComboBox2->currentIndex(), 0);
        EXPECT_EQ(f.AviWriter.Compressor(), QString());
        f.BitBtn1->click();
        Choose(f.ComboBox4, 0);
        f.BitBtn10->click();
    }));
    EXPECT_EQ(MessageTexts().first(), QStringLiteral("No compressor for QQQQ available"));
    EXPECT_EQ(ProbeStream(Native(Clip), "video")["codec_name"].toString(), "rawvideo");
}

// A name the program's name fields refuse, and a transition with nothing to
// wipe into, are refused before anything is written.
TEST_F(FilmClipSafetyTest, NamesAndALoneTransitionPictureAreRefusedBeforeWriting)
{
    WritePicture(Path("a.bmp"), 64, 48, Qt::green);
    ShowPics();
    const struct {
        const char* name;
        bool transition;
        const char* message;
    } cases[] = {
        {"", false, "Enter a file name, please."},
        {".clip", false, "A file name cannot begin with \".\": the file would be hidden."},
        {"My Film Clip", true,
         "A transition needs two pictures.\rAdd another picture to the time line or turn the transition off, please!"},
    };
    for (const auto& c : cases) {
        // Messages pile up over the three rounds, so mid(before) cuts out those of this round.
        const qsizetype before = MessageTexts().size();
        RunOn({"a.bmp"}, [&](TFilmClipForm& f) {
            f.BitBtn1->click();
            f.Edit1->setText(QString::fromUtf8(c.name));
            // The click toggles the box, and its state carries over to the next dialog. This works
            // because the one case with a transition comes last.
            if (c.transition)
                f.CheckBox2->click();
            f.BitBtn10->click();
            EXPECT_EQ(f.ModalResult, mrNone) << c.name;
            f.BitBtn6->click();
        });
        EXPECT_EQ(MessageTexts().mid(before), QStringList{QString::fromUtf8(c.message)}) << c.name;
        EXPECT_EQ(AllFiles(), QStringList{"a.bmp"}) << c.name;
    }
}

TEST_F(FilmClipSafetyTest, ACloseRequestWaitsForTheClip)
{
    WritePicture(Path("a.bmp"), 64, 48, Qt::green);
    WritePicture(Path("b.bmp"), 64, 48, Qt::blue);
    ShowPics();
    bool asked = false, controlsOff = false, closed = true;
    ASSERT_TRUE(RunOn({"a.bmp", "b.bmp"}, [&](TFilmClipForm& f) {
        f.BitBtn2->click();
        Choose(f.ComboBox4, 0);
        // Runs while the clip lets messages through.
        QTimer::singleShot(0, &f, [&] {
            // The click on BitBtn10 returns only when the clip is done, so this runs inside it.
            // The starting values of asked and closed make the test fail if it never runs.
            asked = true;
            controlsOff = !f.BitBtn6->isEnabled() && !f.BitBtn4->isEnabled() && !f.ListBox2->isEnabled();
            closed = f.TryClose();
        });
        f.BitBtn10->click();
        EXPECT_EQ(f.TimeLine.size(), 2u);
        EXPECT_TRUE(f.BitBtn6->isEnabled());
    }));
    ASSERT_TRUE(asked);
    EXPECT_TRUE(controlsOff);
    EXPECT_FALSE(closed);
    EXPECT_EQ(MessageTexts(), QStringList{"File 'C:\\pics\\My Film Clip.avi' created."});
    EXPECT_EQ(ProbeStream(Native(Clip), "video")["nb_read_frames"].toString(), "2");
    EXPECT_EQ(SelectedNames(), QStringList{"My Film Clip.avi"});
}

}  // namespace
