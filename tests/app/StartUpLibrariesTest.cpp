// The program's start-up maps no library that only a later window needs: the
// browser engine comes with the first shown browser, FFmpeg with the first
// frame of a video, libavdevice with the first capture dialog that lists its
// devices, libsane with the first listing of the scanners, the metafile
// libraries with the first metafile, Qt's printing with the first use of the
// printer, Qt Multimedia with the first graph that plays, libtiff with the first
// TIFF picture and OpenJPEG with the first JPEG 2000 picture; no image-format
// plugin is loaded to read the windows' icons.
#include "ProgramStart.h"
#include "app/ProgramWindows.h"
#include "formats/imaging/ImagingComponents.h"
#include "formats/imaging/ImagingRegistry.h"
#include "main/window/Unit1.h"
#include "output/BMP2AVI.h"
#include "platform/core/Paths.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/media/CaptureDevices.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/FrameReader.h"
#include "platform/print/Printer.h"
#include "platform/twain/SaneSource.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A 64 x 48 picture of one colour.
TBitmap Plain(uint8_t blue, uint8_t green, uint8_t red)
{
    TBitmap picture(64, 48, pf24bit);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            uint8_t* pixel = picture.ScanLine(y) + 3 * x;
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
        }
    return picture;
}

}  // namespace

TEST(StartUpLibraries, TheBrowserEngineAndTheDeviceLibrariesComeOnlyWithTheirWindows)
{
    TempFolder folder;
    ScopedEnv drives("PIXVALE_DRIVES", "C=" + QFile::encodeName(folder.native(QString())) + ":fixed");
    ScopedEnv data("PIXVALE_APPDATA", QFile::encodeName(folder.native(QStringLiteral("appdata"))));
    ScopedEnv program("PIXVALE_PROGRAM_FOLDER", QFile::encodeName(folder.native(QStringLiteral("program"))));
    ScopedEnv capture("PIXVALE_CAPTURE", "Cam=lavfi:testsrc2=size=64x48");
    ScopedEnv sane("SANE_CONFIG_DIR", FixtureFile(QStringLiteral("sane")).toLocal8Bit());
    ProgramWindows windows;
    TForm1* mainWindow = StartProgram(windows, folder);
    mainWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow));
    const QStringList late{"libQt6WebEngineCore", "libQt6WebEngineWidgets", "pixvale_web.so", "libavdevice",
                           "pixvale_capture.so"};
    const QStringList ffmpeg{"libavcodec", "libavformat", "libswscale", "libavutil", "pixvale_media.so"};
    EXPECT_EQ(Mapped(late + ffmpeg), QStringList());
    const QStringList metafiles{"libwmf-", "libwmflite", "libemf2svg", "libuemf", "pixvale_metafile.so"};
    EXPECT_EQ(Mapped(metafiles), QStringList());
    const QStringList printing{"libQt6PrintSupport", "pixvale_print.so"};
    EXPECT_EQ(Mapped(printing), QStringList());
    const QStringList playback{"libQt6Multimedia", "pixvale_playback.so"};
    EXPECT_EQ(Mapped(playback), QStringList());
    const QStringList tiff{"libtiff", "libwebp", "libLerc", "libjbig", "libdeflate", "pixvale_tiff.so"};
    EXPECT_EQ(Mapped(tiff), QStringList());
    const QStringList openJpeg{"libopenjp2", "pixvale_openjpeg.so"};
    EXPECT_EQ(Mapped(openJpeg), QStringList());
    // The windows' icons, Qt's own controls' among them, are read without
    // asking the image-format plugins; Qt SVG would come with its plugin.
    const QStringList imageFormats{"imageformats/libqsvg",  "imageformats/libqgif", "imageformats/libqico",
                                   "imageformats/libqjpeg", "iconengines/",         "libQt6Svg"};
    EXPECT_EQ(Mapped(imageFormats), QStringList());

    // An uncompressed clip, written without FFmpeg: its first frame is read through it.
    TAVICreator clip;
    ASSERT_TRUE(clip.Open(folder.path(QStringLiteral("plain.avi")), 40, 100, Plain(30, 140, 220)));
    ASSERT_TRUE(clip.AddFrame(Plain(30, 140, 220)));
    ASSERT_TRUE(clip.AddFrame(Plain(200, 90, 10)));
    ASSERT_TRUE(clip.Close(false));
    EXPECT_EQ(Mapped(late + ffmpeg), QStringList());
    TBitmap frame;
    ASSERT_TRUE(FrameReader(folder.native(QStringLiteral("plain.avi"))).FrameAt(0, frame));
    ASSERT_EQ(frame.Width(), 64);
    ASSERT_EQ(frame.Height(), 48);
    const uint8_t* pixel = frame.ScanLine(47) + 3 * 63;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(pixel), 3), QByteArray("\x1e\x8c\xdc", 3));
    EXPECT_EQ(Mapped(late + ffmpeg), ffmpeg);

    ASSERT_EQ(CaptureDevices(CaptureKind::Video).size(), 1u);
    EXPECT_EQ(Mapped(late), QStringList({"libavdevice", "pixvale_capture.so"}));

    const QStringList scanning{"libsane", "pixvale_sane.so"};
    EXPECT_EQ(Mapped(scanning), QStringList());
    ASSERT_EQ(twain::SaneSources().size(), 1u);
    EXPECT_EQ(Mapped(scanning), scanning);

    // A picture written as a metafile and read back.
    TMetafile metafile;
    metafile.Assign(Plain(30, 140, 220));
    TBitmap drawn;
    drawn.Assign(metafile);
    ASSERT_EQ(drawn.Width(), 64);
    EXPECT_EQ(drawn.PixelColor(10, 10), RGB(220, 140, 30));
    EXPECT_EQ(Mapped(metafiles), metafiles);

    EXPECT_EQ(Mapped(printing), QStringList());
    Printer().SetPdfFile(folder.native(QStringLiteral("print.pdf")));
    EXPECT_EQ(Mapped(printing), printing);

    EXPECT_EQ(Mapped(playback), QStringList());
    TFilterGraph graph;
    graph.SetActive(true);
    EXPECT_EQ(Mapped(playback), playback);

    folder.write(QStringLiteral("photo.tif"), ReadFixtureFile(QStringLiteral("imaging/tif_rgb_lzw.tif")));
    TPicture photo;
    photo.LoadFromFile(folder.path(QStringLiteral("photo.tif")));
    EXPECT_EQ(photo.Width(), 37);
    EXPECT_EQ(photo.Height(), 29);
    EXPECT_EQ(Mapped(tiff), tiff);

    TImageData written;
    ConvertBitmapToImage(Plain(30, 140, 220), written);
    TMemoryStream saved;
    ASSERT_TRUE(ImageSaveToStream(QStringLiteral("jp2"), saved, written));
    TMemoryStream again(saved.Bytes());
    TImageData read;
    ASSERT_TRUE(ImageLoadFromStream(again, read));
    EXPECT_EQ(read.Width, 64);
    EXPECT_EQ(read.Height, 48);
    EXPECT_EQ(Mapped(openJpeg), openJpeg);
}
