// The program's start-up maps no library that only a later window needs: the
// browser engine comes with the first shown browser, libavdevice with the
// first capture dialog that lists its devices, and libsane with the first
// listing of the scanners.
#include "app/ProgramWindows.h"
#include "main/window/Unit1.h"
#include "platform/core/Paths.h"
#include "platform/media/CaptureDevices.h"
#include "platform/twain/SaneSource.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Those of names that name a file this process has mapped.
QStringList Mapped(const QStringList& names)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable maps>")};
    const QByteArray text = maps.read(16 << 20);
    QStringList found;
    for (const QString& name : names)
        if (text.contains(name.toUtf8()))
            found << name;
    return found;
}

}  // namespace

TEST(StartUpLibraries, TheBrowserEngineAndTheDeviceLibrariesComeOnlyWithTheirWindows)
{
    TempFolder folder;
    ScopedEnv drives("PIXVALE_DRIVES", "C=" + QFile::encodeName(folder.native(QString())) + ":fixed");
    ScopedEnv data("PIXVALE_APPDATA", QFile::encodeName(folder.native(QStringLiteral("appdata"))));
    ScopedEnv program("PIXVALE_PROGRAM_FOLDER", QFile::encodeName(folder.native(QStringLiteral("program"))));
    ScopedEnv capture("PIXVALE_CAPTURE", "Cam=lavfi:testsrc2=size=64x48");
    ScopedEnv sane("SANE_CONFIG_DIR", QByteArray(PIXVALE_FIXTURES "/sane"));
    QDir().mkpath(folder.native(QStringLiteral("appdata")));
    QDir().mkpath(folder.native(QStringLiteral("program")));
    Drives::Reload();
    PrepareApplication();
    ProgramWindows windows;
    windows.ShowSplash();
    TForm1* mainWindow = windows.CreateAll({});
    mainWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow));
    const QStringList late{"libQt6WebEngineCore", "libQt6WebEngineWidgets", "pixvale_web.so", "libavdevice",
                           "pixvale_capture.so"};
    EXPECT_EQ(Mapped(late), QStringList());

    ASSERT_EQ(CaptureDevices(CaptureKind::Video).size(), 1u);
    EXPECT_EQ(Mapped(late), QStringList({"libavdevice", "pixvale_capture.so"}));

    const QStringList scanning{"libsane", "pixvale_sane.so"};
    EXPECT_EQ(Mapped(scanning), QStringList());
    ASSERT_EQ(twain::SaneSources().size(), 1u);
    EXPECT_EQ(Mapped(scanning), scanning);
}
