// Without the module of FFmpeg every use of it says why, in the module
// loader's words, instead of reading or writing anything; with the module
// back, the next use loads it. The same for the module of Qt Multimedia.

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/media/AviFile.h"
#include "platform/media/CaptureRecorder.h"
#include "platform/media/CaptureSource.h"
#include "platform/media/Compressors.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/FrameReader.h"
#include "platform/media/WavFile.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/ModuleAbsence.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

TEST(MediaModule, EveryUseWithoutItSaysWhyAndTouchesNoFile)
{
    TempFolder folder;
    WithoutModules modules;
    folder.write(QStringLiteral("tone.wav"), QByteArray("RIFF"));
    ExpectEachUseSaysWhy(modules.Why("The media libraries cannot be loaded", "pixvale_media.so"),
                         {
                             {"video frames", [&] { FrameReader(folder.native("clip.avi")); }},
                             {"WAV sound", [&] { ReadWavFile(folder.native("tone.wav")); }},
                             {"compressor list", [] { UsableCompressors(64, 48, 24); }},
                             {"AVI clip", [&] { CreateAviFile(folder.native("made.avi")); }},
                             {"capture source",
                              [&] {
                                  CaptureSource({QStringLiteral("Clip"), QString(), folder.native("clip.avi")});
                              }},
                             {"recorder",
                              [&] {
                                  CaptureRecorder(
                                      folder.native("take.avi"),
                                      RecorderInput{{QStringLiteral("Clip"), QString(), folder.native("clip.avi")}, {}},
                                      std::nullopt);
                              }},
                         });
    EXPECT_EQ(QDir(folder.native(QString())).entryList(QDir::Files), QStringList{"tone.wav"});

    modules.Restore();
    EXPECT_FALSE(UsableCompressors(64, 48, 24).empty());
}

// Without the module of Qt Multimedia a shown video window says why where the
// video would be, and a graph made active plays nothing without raising (a
// click on a video never ends in an error escaping the window); with the module
// back, the next graph plays through it.
TEST(PlaybackModule, VideoWindowAndGraphSayWhyWithoutIt)
{
    WithoutModules modules;
    const QString why = modules.Why("The playback library cannot be loaded", "pixvale_playback.so");
    TVideoWindow window;
    window.resize(320, 240);
    window.show();
    QApplication::processEvents();
    const auto* label = window.findChild<QLabel*>(QStringLiteral("PlaybackMissing"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().startsWith(why)) << label->text().toStdString();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(window.Surface(), nullptr);

    TFilterGraph graph;
    graph.SetVideoWindow(&window);
    graph.SetActive(true);
    EXPECT_TRUE(graph.Active());
    graph.Play();
    EXPECT_EQ(graph.State(), GraphState::Stopped);
    EXPECT_EQ(graph.Position(), 0);
    graph.SetActive(false);

    modules.Restore();
    TVideoWindow shown;
    shown.show();
    QApplication::processEvents();
    EXPECT_NE(shown.Surface(), nullptr);
    graph.SetVideoWindow(&shown);
    graph.SetActive(true);
    EXPECT_TRUE(graph.Active());
    EXPECT_EQ(Mapped({"pixvale_playback.so"}), QStringList{"pixvale_playback.so"});
}
