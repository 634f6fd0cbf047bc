// The screenshot and the clipboard on a real X display, with other X clients:
// xdotool presses the hot key, another client holds it, xclip puts a picture
// on the clipboard and reads the copied one back.
#include "AcquireFixture.h"

#include "acquire/window/GetDeskTopForm.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Screen.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/Tools.h"
#include "tests/support/WindowControls.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// A frameless window painted with a picture whose every pixel differs.
class Reference : public QWidget {
public:
    explicit Reference(QImage picture) : picture_(std::move(picture))
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(100, 100, picture_.width(), picture_.height());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture_); }

private:
    QImage picture_;
};

// Lets the event loop run until done() holds or ten seconds pass.
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QTest::qWait(20);
    return done();
}

class X11Test : public AcquireFixture {
protected:
    void SetUp() override
    {
        if (qgetenv("QT_QPA_PLATFORM") != "xcb")
            GTEST_SKIP() << "needs an X display (run through xvfb-run)";
        AcquireFixture::SetUp();
        ShowFolder(Shown);
    }
    // Runs the command; the frame is shown over the reference and the hot
    // key pressed by xdotool; the paste dialog saves into the shown folder.
    void Shoot(const QRect& frame, bool pressKey)
    {
        dialogs->OnFormOf<TGetDeskTopForm>([&](TGetDeskTopForm& f) {
            f.setGeometry(frame);
            if (!pressKey) {
                f.FormDblClick();
                return;
            }
            f.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+F1")});
            EXPECT_TRUE(WaitFor([&] { return f.ModalResult == mrOk; }));
        });
        if (pressKey)
            SaveNextPaste(&caption);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton25Click")));
    }
    QString caption;
};

TEST_F(X11Test, TheHotKeyTakesTheScreenInsideTheFrame)
{
    const QImage picture = Pattern(400, 300);
    Reference reference(picture);
    reference.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reference));
    // The frame over the reference: its inside is the reference's (40, 50) 300 x 200.
    const QRect frame(100 + 40 - 8, 100 + 50 - 30, 300 + 16, 200 + 38);
    for (const char* name : {"Screenshot.bmp", "Screenshot1.bmp"}) {
        Shoot(frame, true);
        EXPECT_EQ(caption, QStringLiteral("Paste ScreenShot from Clipboard"));
        const QImage written = ReadImage(Shown + QStringLiteral("\\") + QString::fromLatin1(name));
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), picture.copy(40, 50, 300, 200)) << name;
    }
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('|').toStdString();
    EXPECT_FALSE(Door(*form).TakingScreenshot());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(X11Test, AKeyHeldByAnotherClientIsRefused)
{
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const KeyCode f1 = XKeysymToKeycode(other, XK_F1);
    XGrabKey(other, f1, ControlMask | ShiftMask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    Shoot(QRect(100, 100, 400, 400), false);
    XCloseDisplay(other);
    EXPECT_EQ(MessageTexts(), QStringList{"Unable to assign Ctrl-Shift-F1 as hotkey."});
    EXPECT_TRUE(FilesIn(Shown).isEmpty());
    EXPECT_FALSE(Door(*form).TakingScreenshot());

    // Once the other client has let go the key is ours again.
    Shoot(QRect(100, 100, 400, 400), true);
    EXPECT_EQ(FilesIn(Shown), QStringList{"Screenshot.bmp"});
}

TEST_F(X11Test, PicturesTravelBetweenXclipAndTheProgram)
{
    const QImage picture = Pattern(30, 20);
    const QString png = temp.filePath(QStringLiteral("in.png"));
    ASSERT_TRUE(picture.save(png));
    Win::SetClipboardText(QStringLiteral("no picture yet"));
    QProcess serving;
    serving.start(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png});
    ASSERT_TRUE(serving.waitForStarted());
    ASSERT_TRUE(WaitFor([] { return Win::ClipboardHasPicture(); }));
    SaveNextPaste();
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton43Click")));
    const QImage pasted = ReadImage(Shown + QStringLiteral("\\Clipboard.bmp")).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(pasted.size(), picture.size());
    EXPECT_EQ(pasted, picture);

    // Copy the previewed picture (the one just pasted); xclip reads it while
    // the event loop serves the clipboard.
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton18Click")));
    // xclip ends once the copy has taken the clipboard from it.
    EXPECT_TRUE(WaitFor([&] { return serving.state() == QProcess::NotRunning; }));
    QProcess reading;
    reading.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-o", "-t", "image/png"});
    ASSERT_TRUE(WaitFor([&] { return reading.state() == QProcess::NotRunning; }));
    const QImage copied = QImage::fromData(reading.readAllStandardOutput(), "PNG");
    EXPECT_EQ(copied.size(), picture.size());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), picture);
}

// The pixels in which two pictures of one size differ.
int DifferingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// The screen scaled by 2 (QT_SCALE_FACTOR, set by a run of its own): the
// screenshot carries the screen's device pixels, as another X client sees them.
class X11ScaledTest : public X11Test {
protected:
    void SetUp() override
    {
        X11Test::SetUp();
        if (!IsSkipped() && QGuiApplication::primaryScreen()->devicePixelRatio() != 2)
            GTEST_SKIP() << "needs a screen scaled by 2 (QT_SCALE_FACTOR=2)";
    }
};

TEST_F(X11ScaledTest, TheScreenshotCarriesTheScreensDevicePixels)
{
    // A picture of 400 x 300 device pixels, every one drawn as it is.
    const QImage device = Pattern(400, 300);
    QImage picture = device;
    picture.setDevicePixelRatio(2);
    Reference reference(picture);
    reference.resize(200, 150);
    reference.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reference));

    // The whole screen as ImageMagick takes it from the X server.
    const QString root = temp.filePath(QStringLiteral("root.png"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("import"), {"-window", "root", root}), 0);
    const QImage expected = QImage(root).convertToFormat(QImage::Format_RGB32);
    const QImage desktop = Win::CaptureDesktop();
    ASSERT_EQ(desktop.size(), expected.size());
    // The reference's device pixels, where ImageMagick finds them too.
    const QRect area(200, 200, 400, 300);
    EXPECT_EQ(DifferingPixels(expected.copy(area), device), 0);
    EXPECT_EQ(DifferingPixels(desktop.copy(area), device), 0);
    EXPECT_EQ(Win::CaptureDesktopRect(QRect(100, 100, 200, 150)), device);

    // The frame's inside is the reference's (20, 25) 150 x 100: twice as
    // many pixels each way.
    Shoot(QRect(100 + 20 - 8, 100 + 25 - 30, 150 + 16, 100 + 38), true);
    const QImage written = ReadImage(Shown + QStringLiteral("\\Screenshot.bmp"));
    EXPECT_EQ(written.size(), QSize(300, 200));
    EXPECT_EQ(written, device.copy(40, 50, 300, 200));
}

// "Paste File(s)" and "Paste Image" follow what the clipboard's owner offers:
// another client with a picture, with files or with text only, and no one at
// all once that client has gone.
TEST_F(X11Test, ThePasteCommandsFollowWhatTheClipboardsOwnerOffers)
{
    const auto write = [this](const char* name, const QByteArray& bytes) {
        QFile file(temp.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString png = temp.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(Pattern(8, 6).save(png));
    struct Offer {
        const char* target;
        QString file;
        bool picture;
        bool files;
    };
    const Offer offers[] = {
        {"image/png", png, true, false},
        {"text/uri-list", write("files.txt", "file:///tmp/one.jpg\r\nfile:///tmp/two.jpg\r\n"), false, true},
        {"UTF8_STRING", write("words.txt", "only words"), false, false},
    };
    int changes = 0;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, form.get(), [&changes] { ++changes; });
    auto* pasteFiles = form->findChild<QToolButton*>(QStringLiteral("ToolButton60"));
    ASSERT_NE(pasteFiles, nullptr);
    const auto expectOffered = [&](bool picture, bool files, const char* owner) {
        form->WatchClipboard();
        EXPECT_EQ(Win::ClipboardHasPicture(), picture) << owner;
        EXPECT_EQ(Win::ClipboardHasFiles(), files) << owner;
        EXPECT_EQ(Control<QAction>(*form, "PasteImage1")->isEnabled(), picture) << owner;
        EXPECT_EQ(pasteFiles->isEnabled(), files) << owner;
    };
    for (const Offer& offer : offers) {
        QProcess serving;
        const int before = changes;
        serving.start(QStringLiteral("xclip"),
                      {"-quiet", "-selection", "clipboard", "-t", offer.target, "-i", offer.file});
        ASSERT_TRUE(serving.waitForStarted());
        ASSERT_TRUE(WaitFor([&] { return changes > before; })) << offer.target;
        expectOffered(offer.picture, offer.files, offer.target);

        const int held = changes;
        serving.kill();
        serving.waitForFinished();
        ASSERT_TRUE(WaitFor([&] { return changes > held; })) << offer.target;
        expectOffered(false, false, "no one");
    }
}

}  // namespace
