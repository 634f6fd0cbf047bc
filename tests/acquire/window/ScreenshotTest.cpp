// The screenshot frame as a user meets it, with a hot-key layer of the test's
// own: the area it takes, its shape, "Default", the ways out, the refused hot
// key, and its look from the preferences.
#include "AcquireFixture.h"

#include "acquire/window/GetDeskTopForm.h"
#include "main/preferences/Preferences.h"
#include "platform/win/HotKey.h"
#include "platform/win/Screen.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSpinBox>

#include <cmath>

namespace {

// Drives the screenshot command from start to end without a system hot key or a real screen grab.
// SetUp installs a key backend that notes its state in a shared HotKeyLog, and swaps the form's
// capture function for one that records the rectangle and returns a pattern of that size. The
// tests go through Shoot, which queues a script for the frame and runs the command, so the script
// can resize, drag, close or press the key while the frame is open. Results are checked inside the
// script or, through fixture fields and locals, after the command has returned.
struct HotKeyLog {
    bool refuse = false;
    bool held = false;
};

// The backend is handed over as a unique_ptr, so the log is shared: the fixture keeps its own
// pointer and can still read it afterwards.
class TestHotKeys : public Win::HotKeyBackend {
public:
    explicit TestHotKeys(std::shared_ptr<HotKeyLog> log) : log_(std::move(log)) {}
    bool Grab(unsigned modifiers, unsigned key) override
    {
        // Grants Ctrl-Shift-F1 and nothing else, so a frame that asked for another key would leave
        // held false and fail the test that reads it.
        if (log_->refuse || modifiers != (Win::MOD_CONTROL | Win::MOD_SHIFT) || key != Win::VK_F1)
            return false;
        log_->held = true;
        return true;
    }
    void Ungrab(unsigned, unsigned) override { log_->held = false; }

private:
    std::shared_ptr<HotKeyLog> log_;
};

class ScreenshotTest : public AcquireFixture {
protected:
    void SetUp() override
    {
        AcquireFixture::SetUp();
        Win::SetHotKeyBackend(std::make_unique<TestHotKeys>(keys));
        // The pattern has the size of the area asked for, so the saved file shows which size was
        // taken as well as that something was.
        screenshot->CaptureScreen = [this](const QRect& area) {
            asked.push_back(area);
            return Pattern(area.width(), area.height());
        };
        ShowFolder(Shown);
    }
    void TearDown() override
    {
        Win::SetHotKeyBackend(nullptr);
        AcquireFixture::TearDown();
    }
    static void PressHotKey()
    {
        Win::HotKeyPressed(Win::MOD_CONTROL | Win::MOD_SHIFT, Win::VK_F1);
        // Delivers what the press has queued before the script goes on.
        QCoreApplication::processEvents();
    }
    // Runs the command with the frame scripted; when the script takes the
    // area, the paste dialog's caption is recorded and the picture saved into
    // the shown folder.
    void Shoot(const std::function<void(TGetDeskTopForm&)>& script, bool takes = false)
    {
        dialogs->OnFormOf<TGetDeskTopForm>([&](TGetDeskTopForm& f) {
            // Sampled while the frame is open, since the window is shown again and the key
            // released by the time the command returns.
            hiddenDuring = form->isHidden() && Door(*form).TakingScreenshot();
            heldDuring = keys->held;
            script(f);
        });
        // Cleared on each run, so a caption from an earlier run in the same test cannot pass for
        // this one's.
        pasteCaption.clear();
        if (takes)
            SaveNextPaste(&pasteCaption);
        // A fatal failure here leaves Shoot only; the calling test carries on with its own checks.
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton25Click")));
    }
    void ExpectBack()
    {
        EXPECT_EQ(dialogs->Unused(), 0u);
        EXPECT_FALSE(form->isHidden());
        EXPECT_FALSE(Door(*form).TakingScreenshot());
        EXPECT_FALSE(keys->held);
    }
    std::shared_ptr<HotKeyLog> keys = std::make_shared<HotKeyLog>();
    std::vector<QRect> asked;
    QString pasteCaption;
    bool hiddenDuring = false;
    bool heldDuring = false;
};

TEST_F(ScreenshotTest, TheHotKeyTakesTheAreaInsideTheBandIntoThePasteDialog)
{
    struct Case {
        QSize frame;
        QRect area;
        QString written;
    };
    // With the frame at (100, 50) the area starts 8 to the right and 30 down, at (108, 80), and is
    // 16 narrower and 38 lower than the frame: 300 x 200 gives 284 x 162. The order matters, as
    // the second name counts up past the file the first case wrote.
    const std::vector<Case> cases = {
        {{400, 400}, {108, 80, 384, 362}, "Screenshot.bmp"},
        {{300, 200}, {108, 80, 284, 162}, "Screenshot1.bmp"},
    };
    for (const Case& c : cases) {
        Shoot(
            [&](TGetDeskTopForm& f) {
                f.resize(c.frame);
                f.move(100, 50);
                PressHotKey();
            },
            true);
        // The captures add up over the loop: one after the first case, two after the second. The
        // index comes from the address of c, so c must stay a reference into the vector.
        ASSERT_EQ(asked.size(), size_t(&c - cases.data() + 1));
        EXPECT_EQ(asked.back(), c.area);
        EXPECT_TRUE(hiddenDuring);
        EXPECT_TRUE(heldDuring);
        EXPECT_EQ(pasteCaption, QStringLiteral("Paste ScreenShot from Clipboard"));
        EXPECT_EQ(ReadImage(Shown + QStringLiteral("\\") + c.written), Pattern(c.area.width(), c.area.height()));
        ExpectBack();
    }
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(ScreenshotTest, TheBandIsTheWindowsShape)
{
    Shoot([](TGetDeskTopForm& f) {
        f.resize(400, 400);
        f.FormActivate();
        // The inner rectangle lies wholly inside the outer one, so the exclusive-or leaves just
        // the band: 30 at the top and 8 on each other side.
        EXPECT_EQ(f.mask(), QRegion(0, 0, 400, 400).xored(QRegion(8, 30, 384, 362)));
        f.resize(300, 200);
        f.FormResize();
        EXPECT_EQ(f.mask(), QRegion(0, 0, 300, 200).xored(QRegion(8, 30, 284, 162)));
        f.FormDblClick();
    });
}

TEST_F(ScreenshotTest, DefaultCentresAFrameOf400AndAMovedFrameStaysWhereItWasLeft)
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    QRect placed, afterDefault;
    // This run only leaves the frame somewhere; the next one reads where it opens before touching
    // it.
    Shoot([](TGetDeskTopForm& f) {
        f.resize(250, 150);
        f.move(30, 40);
        f.Close1->trigger();
    });
    Shoot([&](TGetDeskTopForm& f) {
        placed = f.geometry();
        f.Default1->trigger();
        afterDefault = f.geometry();
        f.Close1->trigger();
    });
    EXPECT_EQ(placed, QRect(30, 40, 250, 150));
    // On a 1920 x 1080 desktop starting at (0, 0) this would be (760, 340).
    EXPECT_EQ(
        afterDefault,
        QRect(desktop.left() + (desktop.width() - 400) / 2, desktop.top() + (desktop.height() - 400) / 2, 400, 400));
}

TEST_F(ScreenshotTest, DraggingTheBandMovesTheFrameByTheMousesTravel)
{
    QPoint moved;
    Shoot([&](TGetDeskTopForm& f) {
        f.move(100, 100);
        f.FormMouseDown(Qt::LeftButton, QPoint(20, 15));  // the top band, off its border
        EXPECT_EQ(f.cursor().shape(), Qt::SizeAllCursor);
        // Positions are relative to the frame: from (20, 15) to (40, 25) is a travel of (20, 10),
        // which takes it from (100, 100) to (120, 110).
        f.FormMouseMove(QPoint(40, 25));
        f.FormMouseUp();
        EXPECT_EQ(f.cursor().shape(), Qt::DragMoveCursor);
        f.FormMouseMove(QPoint(90, 90));  // no longer dragging
        moved = f.pos();
        f.FormDblClick();
    });
    EXPECT_EQ(moved, QPoint(120, 110));
}

// The border sizes the frame (here by the frame's own hit-test: the test's
// screen has no window manager), and the frame's edges snap to the screen's.
TEST_F(ScreenshotTest, DraggingTheBorderSizesTheFrameAndItsEdgesSnapToTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The edges not dragged stay put: the left edge pulled by -40 gives x 160 and width 340. The
    // smallest frame, 17 x 39, leaves one pixel inside the band. In the last case the edge would
    // stop 6 pixels from the screen's and snaps to it, while the right edge stays at 499.
    struct Case {
        const char* name;
        QPoint press;  // in the frame
        QPoint travel;
        QRect expected;
        Qt::CursorShape cursor;
    };
    // The frame starts at (200, 150), 300 x 200.
    const Case cases[] = {
        {"bottom-right corner", {298, 198}, {50, 30}, {200, 150, 350, 230}, Qt::SizeFDiagCursor},
        {"left edge", {2, 100}, {-40, 0}, {160, 150, 340, 200}, Qt::SizeHorCursor},
        {"top edge", {150, 3}, {0, 20}, {200, 170, 300, 180}, Qt::SizeVerCursor},
        {"top-right corner", {297, 2}, {10, -10}, {200, 140, 310, 210}, Qt::SizeBDiagCursor},
        {"smaller than the band", {298, 198}, {-400, -400}, {200, 150, 17, 39}, Qt::SizeFDiagCursor},
        {"left edge to the screen",
         {2, 100},
         {screen.left() - 200 + 6, 0},
         QRect(QPoint(screen.left(), 150), QPoint(499, 349)),
         Qt::SizeHorCursor},
    };
    Shoot([&](TGetDeskTopForm& f) {
        for (const Case& c : cases) {
            // Each drag leaves the frame changed, so every case starts from the same geometry.
            f.setGeometry(200, 150, 300, 200);
            f.FormMouseMove(c.press);  // hovering shows the sizing cursor
            EXPECT_EQ(f.cursor().shape(), c.cursor) << c.name;
            // Kept in screen coordinates because dragging the left or top edge moves the frame's
            // origin. The position inside the frame is worked out anew for each move, and two
            // moves show that the travel is not added up twice.
            const QPoint start = f.mapToGlobal(c.press);
            f.FormMouseDown(Qt::LeftButton, c.press);
            f.FormMouseMove(f.mapFromGlobal(start + c.travel / 2));
            f.FormMouseMove(f.mapFromGlobal(start + c.travel));
            f.FormMouseUp();
            EXPECT_EQ(f.geometry(), c.expected) << c.name;
        }
        // A 300 x 200 frame takes 284 x 162.
        f.setGeometry(200, 150, 300, 200);
        EXPECT_EQ(f.InnerRect(), QRect(208, 180, 284, 162));
        // Moved near the screen's top-left corner, the frame goes against it.
        f.FormMouseDown(Qt::LeftButton, QPoint(20, 15));
        // Without snapping the frame would land 7 right of and 4 below the screen's corner.
        f.FormMouseMove(QPoint(20 + screen.left() - 200 + 7, 15 + screen.top() - 150 + 4));
        f.FormMouseUp();
        EXPECT_EQ(f.pos(), screen.topLeft());
        f.FormDblClick();
    });
}

TEST_F(ScreenshotTest, EveryWayOutWithoutTheHotKeyTakesNothing)
{
    const std::vector<std::function<void(TGetDeskTopForm&)>> ways = {
        [](TGetDeskTopForm& f) { f.FormDblClick(); },
        [](TGetDeskTopForm& f) { f.Close1->trigger(); },
        [](TGetDeskTopForm& f) { f.Close(); },
    };
    for (const auto& way : ways) {
        Shoot(way);
        EXPECT_TRUE(pasteCaption.isEmpty());
        ExpectBack();
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(FilesIn(Shown).isEmpty());
    EXPECT_EQ(screenshot->Close1->shortcut(), QKeySequence(Qt::Key_Escape));
}

TEST_F(ScreenshotTest, ARefusedHotKeyIsReportedAndTheFrameStillCloses)
{
    // Set before the frame opens, since the key is already asked for when the script starts.
    keys->refuse = true;
    Shoot([](TGetDeskTopForm& f) {
        PressHotKey();  // not registered: nothing comes
        f.Close1->trigger();
    });
    EXPECT_EQ(MessageTexts(), QStringList{"Unable to assign Ctrl-Shift-F1 as hotkey."});
    EXPECT_TRUE(asked.empty());
    ExpectBack();
}

TEST_F(ScreenshotTest, AFailingPasteStillGivesTheWindowBack)
{
    // A folder under the name the paste takes: the writer cannot open it.
    MakeFolder(Shown + QStringLiteral("\\Screenshot.bmp"));
    // The area is still taken and the paste dialog still answered; the failure comes only when the
    // picture is written.
    Shoot([](TGetDeskTopForm&) { PressHotKey(); }, true);
    EXPECT_EQ(MessageTexts().size(), 1);
    ExpectBack();
    EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
}

TEST_F(ScreenshotTest, OpacityAndColourFollowThePreferences)
{
    struct Seen {
        int opacity;
        QColor colour;
    };
    auto look = [this] {
        Seen seen{};
        Shoot([&](TGetDeskTopForm& f) {
            // The window's opacity is a fraction from 0 to 1, so it is scaled to 255 and rounded;
            // cutting it off could turn 150 into 149.
            seen = {int(std::lround(f.windowOpacity() * 255)), f.palette().color(QPalette::Window)};
            f.FormDblClick();
        });
        return seen;
    };
    EXPECT_EQ(look().opacity, 200);  // no key in the settings at start-up

    dialogs->OnFormOf<TPreferencesForm>([](TPreferencesForm& f) {
        f.ScrSpinEdit->setValue(150);
        f.SetScrColor(TColor(0x0000FF));  // red, as the platform orders its bytes
        f.ModalResult = mrOk;
    });
    form->ToolButton14Click();
    const Seen confirmed = look();
    EXPECT_EQ(confirmed.opacity, 150);
    EXPECT_EQ(confirmed.colour, QColor(Qt::red));

    // Cancelling must keep the confirmed 150 and not fall back to the starting 200.
    dialogs->OnFormOf<TPreferencesForm>([](TPreferencesForm& f) { f.ModalResult = mrCancel; });
    form->ToolButton14Click();
    EXPECT_EQ(look().opacity, 150);  // read back from the settings file
}

}  // namespace
