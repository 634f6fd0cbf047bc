// "Acquire..." on a real X display with SANE's test devices, slowed down so
// that a scan takes seconds: the program goes on answering other X clients
// while the picture arrives, Cancel stops it at once, and two scanners of one
// model are told apart.
#include "AcquireFixture.h"

#include "acquire/view/ImageView.h"
#include "acquire/window/ScanForm.h"
#include "platform/twain/SourceManager.h"
#include "platform/twain/window/SourceForm.h"
#include "tests/support/Fixtures.h"

#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

class X11ScanTest : public AcquireFixture {
protected:
    void SetUp() override
    {
        if (qgetenv("QT_QPA_PLATFORM") != "xcb")
            GTEST_SKIP() << "needs an X display (run through xvfb-run)";
        // Two devices of one model under long names; each buffer of the
        // picture comes 0.15 s after the last, so a scan takes seconds.
        qputenv("SANE_CONFIG_DIR", FixtureFile(QStringLiteral("sane-slow")).toLocal8Bit());
        InstallSourceDialog();
        AcquireFixture::SetUp();
        ShowFolder(Shown);
    }
    void TearDown() override
    {
        twain::SourceManager::Instance().SetSourceDialog(nullptr);
        qunsetenv("SANE_CONFIG_DIR");
        AcquireFixture::TearDown();
    }
};

// What another client reads from the clipboard, and how long it waited.
struct Reading {
    std::string text;
    double seconds = 0;
};

Reading ReadClipboardAsAnotherClient()
{
    const auto start = std::chrono::steady_clock::now();
    Reading reading;
    if (FILE* xclip = popen("timeout 20 xclip -o -selection clipboard", "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, xclip))
            reading.text.append(buffer, n);
        pclose(xclip);
    }
    reading.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return reading;
}

TEST_F(X11ScanTest, TheClipboardIsAnsweredWhileAPictureArrivesAndCancelStopsIt)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("copied before the scan"));
    std::vector<Reading> readings;
    std::atomic<bool> read{false};
    std::thread other;
    double scanSeconds = 0, cancelToEnd = 0;
    QColor corner;
    dialogs->OnFormOf<TScanForm>([&](TScanForm& f) {
        QElapsedTimer sinceCancel;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, &f, [&] {
            // Once rows are shown, another client reads the clipboard three
            // times; then the user presses Cancel.
            if (!other.joinable() && !f.Label5->text().isEmpty()) {
                other = std::thread([&] {
                    for (int i = 0; i < 3; ++i)
                        readings.push_back(ReadClipboardAsAnotherClient());
                    read = true;
                });
            }
            if (read && !sinceCancel.isValid()) {
                sinceCancel.start();
                f.BitBtn1->click();
            }
        });
        watch.start();
        QElapsedTimer scan;
        scan.start();
        f.BitBtn3->click();
        scanSeconds = scan.elapsed() / 1000.0;
        cancelToEnd = sinceCancel.isValid() ? sinceCancel.elapsed() / 1000.0 : -1;
        corner = QColor(f.ImageView1->ViewPicture().PixelColor(0, 0));
        f.BitBtn1->click();
    });
    dialogs->OnFormOf<TSourceForm>([](TSourceForm& f) {
        f.ModeBox->setCurrentIndex(2);
        f.ResolutionBox->setCurrentIndex(f.ResolutionBox->findData(75));
        f.ScanButton->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton50Click")));
    if (other.joinable())
        other.join();
    EXPECT_EQ(dialogs->Unused(), 0u);
    ASSERT_EQ(readings.size(), 3u);
    for (const Reading& reading : readings) {
        EXPECT_EQ(reading.text, "copied before the scan");
        // A strip takes 0.15 s; a program that waits for the whole picture
        // answers only after seconds.
        EXPECT_LT(reading.seconds, 1.0);
        std::printf("clipboard answered during the scan in %.3f s\n", reading.seconds);
    }
    // Stopped within a strip, long before the picture's 3.7 s were over, and
    // the view as it was before: the blank view's grey.
    EXPECT_GE(cancelToEnd, 0);
    EXPECT_LT(cancelToEnd, 1.0);
    std::printf("cancel ended the scan after %.3f s (scan %.3f s)\n", cancelToEnd, scanSeconds);
    EXPECT_EQ(corner, QColor(128, 128, 128));
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('|').toStdString();
    EXPECT_TRUE(FilesIn(Shown).isEmpty());
}

TEST_F(X11ScanTest, TwoScannersOfOneModelAreToldApartAndTheSecondOpensTheSecond)
{
    QStringList names;
    QString opened;
    dialogs->OnFormOf<TScanForm>([&](TScanForm& f) {
        for (int i = 0; i < f.ComboBox2->count(); ++i)
            names << f.ComboBox2->itemText(i);
        f.ComboBox2->setCurrentIndex(1);
        f.ComboBox2Change();
        f.BitBtn3->click();
        f.BitBtn1->click();
    });
    dialogs->OnFormOf<TSourceForm>([&](TSourceForm& f) {
        opened = f.windowTitle();
        f.CancelButton->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton50Click")));
    EXPECT_EQ(dialogs->Unused(), 0u);
    EXPECT_EQ(names, (QStringList{"Office-scanner-first-floor-left N", "Office-scanner-first-floor-right"}));
    EXPECT_EQ(opened, QStringLiteral("Office-scanner-first-floor-right"));
}

}  // namespace
