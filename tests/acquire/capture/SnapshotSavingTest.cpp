// The saving of snapshots: numbered files beside the ones a folder holds, the
// screen-list sheet, Cancel, another folder's cache and a write that fails,
// with the written pictures read back by Pillow.

#include "CaptureFixture.h"

#include "main/catalogue/CacheFiles.h"
#include "main/dialogs/DirectoryDialog.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/ClipOracle.h"
#include "tests/support/Tools.h"
#include "tests/support/WindowControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

namespace {

// Pillow's pixel at (x, y) as packed bgr24 of a frame of ffmpeg's decoding.
QRgb FramePixel(const QByteArray& frames, int frame, int width, int height, int x, int y)
{
    // The frames lie one after another with no padding between rows, 3 bytes a pixel. For 64 x 48,
    // pixel (2, 1) of frame 1 starts at (3072 + 64 + 2) x 3 = 9414. The bytes are blue, green,
    // red, so red is read from at + 2.
    const qsizetype at = (qsizetype(frame) * width * height + qsizetype(y) * width + x) * 3;
    return qRgb(uint8_t(frames[at + 2]), uint8_t(frames[at + 1]), uint8_t(frames[at]));
}

}  // namespace

class SnapshotSavingTest : public CaptureFixture {
protected:
    // Takes snapshots at the positions and closes the dialog with "Save To..."
    // as base name + the extension of the list's index; the folder dialog
    // then chooses folder, or is cancelled when folder is empty.
    void SaveSnapshotsAt(const std::vector<int>& positions, int extensionIndex, bool screenList, const QString& folder)
    {
        // The positions have to rise, because SnapAt advances from where the graph stands.
        RunGrabber([&](TSimpleGrabberForm& f) {
            for (int position : positions)
                SnapAt(f, position);
            // The answer to the folder dialog is registered before BitBtn8 is clicked, since that
            // click leads to the dialog.
            if (folder.isEmpty())
                dialogs->OnFormOf<TDirectoryDialogForm>([](TDirectoryDialogForm& d) { d.ModalResult = mrCancel; });
            else
                ChooseFolder(folder);
            f.Edit1->setText(QStringLiteral("Image"));
            f.ComboBox1->setCurrentIndex(extensionIndex);
            f.CheckBox2->setChecked(screenList);
            f.BitBtn8->click();
        });
    }
};

TEST_F(SnapshotSavingTest, FramesAreNumberedBesideTheFilesTheFolderHolds)
{
    ShowClip(QStringLiteral("64x48"));
    WritePattern(QStringLiteral("C:\\photos\\Image001.png"), 8, 8, "PNG");
    const QByteArray before = ReadBytes(QStringLiteral("C:\\photos\\Image001.png"));
    // Index 3 writes png here; the tests below use 0 for bmp and 1 for jpg.
    SaveSnapshotsAt({200, 400, 600}, 3, false, QStringLiteral("C:\\photos"));
    // Image001.png is taken, so the first picture becomes Image_1_001.png. The number still moves
    // on for the next picture, and the names 002 and 003, being free, need no addition.
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\photos")),
              QStringList({"Image001.png", "Image002.png", "Image003.png", "Image_1_001.png", "clip.avi"}));
    EXPECT_EQ(ReadBytes(QStringLiteral("C:\\photos\\Image001.png")), before);
    const QByteArray frames = DecodedBgr(clipPath);
    // The paths are in the order the snapshots were taken, not in the folder's order, to match
    // frameOf.
    const std::vector<RgbImage> written
        = PillowDecode({Native("C:\\photos\\Image_1_001.png"), Native("C:\\photos\\Image002.png"),
                        Native("C:\\photos\\Image003.png")});
    // 200, 400 and 600 ms at 40 ms a frame.
    const int frameOf[] = {5, 10, 15};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(written[size_t(i)].width, 64);
        ASSERT_EQ(written[size_t(i)].height, 48);
        // Steps of 7 and 5 sample the picture over its whole area without comparing all 3072
        // pixels.
        for (int y = 0; y < 48; y += 7)
            for (int x = 0; x < 64; x += 5)
                ASSERT_EQ(written[size_t(i)].At(x, y), FramePixel(frames, frameOf[i], 64, 48, x, y))
                    << i << " at " << x << "," << y;
    }
    EXPECT_TRUE(RowNames().contains("Image_1_001.png"));
    // Of the files just written the last one ends up selected.
    EXPECT_EQ(SelectedNames(), QStringList{"Image003.png"});
    EXPECT_EQ(Door(*form).TakenSnapshots(), nullptr);
    EXPECT_FALSE(Control<TPanel>(*form, "Panel19")->isVisible());
    EXPECT_FALSE(Control<QProgressBar>(*form, "ProgressBar")->isVisible());
}

TEST_F(SnapshotSavingTest, SevenFramesMakeATwoRowScreenListUnderAFreeName)
{
    ShowClip(QStringLiteral("100x80"));
    WritePattern(QStringLiteral("C:\\photos\\Image.png"), 8, 8, "PNG");
    // Positions 40 ms apart are the consecutive frames 0 to 6, so a frame's number is also its
    // place on the sheet.
    SaveSnapshotsAt({0, 40, 80, 120, 160, 200, 240}, 3, true, QStringLiteral("C:\\photos"));
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\photos")), QStringList({"Image.png", "Image_1.png", "clip.avi"}));
    const RgbImage sheet = PillowDecode({Native("C:\\photos\\Image_1.png")})[0];
    // Five columns of 180 make 900; seven pictures need two rows, 2 x 180 = 360.
    ASSERT_EQ(sheet.width, 900);
    ASSERT_EQ(sheet.height, 360);
    const QByteArray frames = DecodedBgr(clipPath);
    // Frame s at column s mod 5, row s div 5: its 100 x 80 picture at
    // (40 + column x 180, 40 + row x 180) inside a black frame line.
    for (int s : {0, 4, 6}) {
        // Frame 4 is the last of the first row, at left 40 + 4 x 180 = 760. Frame 6 is column 1 of
        // row 1, at left 220 and top 220.
        const int left = 40 + (s % 5) * 180;
        const int top = 40 + (s / 5) * 180;
        EXPECT_EQ(sheet.At(left, top), qRgb(0, 0, 0)) << s;
        EXPECT_EQ(sheet.At(left + 99, top + 79), qRgb(0, 0, 0)) << s;
        // The loops start at 1 and stop short of the last row and column, because the frame line
        // has replaced the picture's outermost pixels.
        for (int y = 1; y < 79; y += 6)
            for (int x = 1; x < 99; x += 7)
                ASSERT_EQ(sheet.At(left + x, top + y), FramePixel(frames, s, 100, 80, x, y))
                    << s << " at " << x << "," << y;
    }
    // Captions in white (grey at the letters' smoothed edges) below each
    // picture; the empty cells stay black.
    const auto whiteIn = [&](int left, int top) {
        // Counts grey or white pixels in a strip of 170 x 20. Equal red, green and blue above 100
        // accept the smoothed letters and pass over the black ground.
        int white = 0;
        for (int y = top; y < top + 20; ++y)
            for (int x = left; x < left + 170; ++x) {
                const QRgb pixel = sheet.At(x, y);
                white += qRed(pixel) > 100 && qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
            }
        return white;
    };
    // The strips lie below frame 0, below frame 6 (column 1, row 1) and in column 2 of row 1,
    // where an eighth picture would be. More than 20 bright pixels show that something was
    // written, without depending on the font's exact shapes.
    EXPECT_GT(whiteIn(10, 160), 20);
    EXPECT_GT(whiteIn(190, 340), 20);
    EXPECT_EQ(whiteIn(370, 340), 0);
    EXPECT_EQ(sheet.At(500, 250), qRgb(0, 0, 0));
    EXPECT_EQ(SelectedNames(), QStringList{"Image_1.png"});
}

TEST_F(SnapshotSavingTest, CancelWritesNothingAndAnotherFolderGetsItsCache)
{
    ShowClip(QStringLiteral("64x48"));
    RunGrabber([&](TSimpleGrabberForm& f) {
        SnapAt(f, 200);
        // The first way out is the dialog's own Cancel. The call below confirms the grabber but
        // cancels the folder dialog. Both drop the pictures, and the folder trees must not stay
        // locked afterwards.
        f.BitBtn3->click();
    });
    EXPECT_EQ(Door(*form).TakenSnapshots(), nullptr);
    SaveSnapshotsAt({200}, 0, false, QString());
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\photos")), QStringList{"clip.avi"});
    EXPECT_EQ(Door(*form).TakenSnapshots(), nullptr);
    EXPECT_FALSE(Door(*form).FolderTreesLocked());

    MakeFolder(QStringLiteral("C:\\other"));
    SaveSnapshotsAt({200, 400}, 1, false, QStringLiteral("C:\\other"));
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\other")), QStringList({"Image001.jpg", "Image002.jpg"}));
    // The cache of a folder that is not on show is brought up to date with the new names, while
    // the rows of the shown folder stay as they are.
    EXPECT_EQ(CacheLines(QStringLiteral("C:\\other\\"), CacheFiles::BitMap),
              QStringList({"Image001.jpg", "Image002.jpg"}));
    EXPECT_EQ(RowNames(), QStringList{"clip.avi"});
}

TEST_F(SnapshotSavingTest, AWriteThatFailsStopsTheSaveWithItsTextOnce)
{
    ShowClip(QStringLiteral("64x48"));
    // A folder where the second picture's file would go.
    MakeFolder(QStringLiteral("C:\\photos\\Image002.bmp"));
    SaveSnapshotsAt({200, 400, 600}, 0, false, QStringLiteral("C:\\photos"));
    // The first picture stays on disk, the second cannot be written where a folder has its name,
    // and the third is not tried: there is no Image003.bmp. The folder itself is not among the
    // files listed.
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\photos")), QStringList({"Image001.bmp", "clip.avi"}));
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_FALSE(MessageTexts()[0].isEmpty());
    // What was written before the failure still gets its row and the selection, so the list agrees
    // with the disk.
    EXPECT_EQ(RowNames(), QStringList({"clip.avi", "Image001.bmp"}));
    EXPECT_EQ(SelectedNames(), QStringList{"Image001.bmp"});
    EXPECT_EQ(Door(*form).TakenSnapshots(), nullptr);
    EXPECT_FALSE(Control<QProgressBar>(*form, "ProgressBar")->isVisible());
}

TEST_F(SnapshotSavingTest, WhileThumbnailsAreBuiltTheShownFolderIsRefusedOnce)
{
    ShowClip(QStringLiteral("64x48"));
    RunGrabber([&](TSimpleGrabberForm& f) {
        SnapAt(f, 200);
        SnapAt(f, 400);
        Door(*form).ShownCatalogue().RefreshButtonClick();  // the folder's thumbnails built anew
        // Without a build in progress the refusal below could not happen, so the test stops here
        // if none has started.
        ASSERT_TRUE(form->Timer1Enabled());
        ChooseFolder(QStringLiteral("C:\\photos"));
        f.BitBtn8->click();
    });
    // Two pictures were waiting but the refusal comes once for the whole save, and the pictures
    // are dropped rather than kept for another try.
    EXPECT_EQ(MessageTexts(), QStringList{"Thumbnails are being built. Please wait until they are done."});
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\photos")), QStringList{"clip.avi"});
    EXPECT_EQ(Door(*form).TakenSnapshots(), nullptr);
    // Lets the build run to its end, to show that the refused save left no row behind.
    FinishBuild();
    EXPECT_EQ(RowNames(), QStringList{"clip.avi"});
}
