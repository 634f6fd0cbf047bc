// The full-screen viewer over a folder of the main window: its placements,
// navigation with wrap, keys, the slideshow, the strip in step with the main
// list, the sliding strip and bars, the video box, the command items and
// command locking, press-to-magnify, and the main window's ways in.
#include "ViewerFixture.h"

#include "platform/forms/Pointer.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

namespace {

// Whether the pointer shows blank over the program's windows.
bool PointerBlank()
{
    // Qt keeps override cursors on a stack and returns null when none is set, so a null pointer
    // has to count as "not blank" before the shape is read.
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BlankCursor;
}

// Adds to the fixture the way in through the main window and the readings the tests compare:
// selected rows of the strip, selected rows of the main list, and the picture as painted. The two
// lists are kept in step by row number, so equal vectors mean equal selections.
class ViewerTest : public ViewerFixture {
protected:
    // Opens the viewer by a double click on the list; script acts in it.
    void OpenViewer(const std::function<void(TViewForm&)>& script)
    {
        // The script has to be registered before the double click, because it runs while the
        // viewer is up, inside ThumbListViewDblClick. By the time that call returns the viewer has
        // closed again. The count is taken first so that a test may open the viewer several times
        // and still see exactly one new form each time.
        const size_t shown = dialogs->Forms().size();
        dialogs->OnFormOf<TViewForm>(script);
        form->ThumbListViewDblClick();
        ASSERT_EQ(dialogs->Forms().size(), shown + 1);
        EXPECT_EQ(dialogs->Forms().back().form, viewer.get());
    }
    std::vector<int> StripSelection() const
    {
        // Rows are gathered from 0 upwards, so the result is in ascending order whatever the order
        // of selecting. Tests can therefore compare it with a plain list such as {0, 2}.
        std::vector<int> rows;
        for (int i = 0; i < viewer->ListBox1->count(); ++i)
            if (viewer->ListBox1->item(i)->isSelected())
                rows.push_back(i);
        return rows;
    }
    std::vector<int> ListSelection() const
    {
        // Asks the main window row by row, in the same ascending order as StripSelection, so the
        // two results can be held against the same expected vector.
        std::vector<int> rows;
        for (int i = 0; i < form->RowCount(); ++i)
            if (form->RowSelected(i))
                rows.push_back(i);
        return rows;
    }
    // The colour at the centre of what the viewer's picture control shows.
    QColor ShownCentre() const
    {
        // Grabbing the control paints it, so the colour includes the effect of centring and
        // stretching and not just the loaded bitmap. A 40 by 30 picture of one colour covers the
        // centre when it is centred, which makes one pixel enough to tell which entry is shown.
        const QImage shown = viewer->Image1->grab().toImage();
        return PixelOf(shown, shown.width() / 2, shown.height() / 2);
    }
};

TEST_F(ViewerTest, ShowPlacesTheStripBelowAndTheBarsAboveTheScreen)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}, {"b.bmp", 40, 30, Qt::green}});
    Focus(1);
    // Both sliding parts start just off the screen. The strip's top lies at the screen's height,
    // the first row below it, and the bars begin at -60 with a height of 60, so their lower edge
    // meets row 0.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    OpenViewer([&](TViewForm& v) {
        EXPECT_EQ(v.geometry(), QRect(0, 0, screen.width(), screen.height()));
        EXPECT_EQ(v.Panel2->geometry(), QRect(0, screen.height(), screen.width(), 160));
        EXPECT_EQ(v.Panel3->geometry(), QRect(0, -60, screen.width(), 60));
        EXPECT_EQ(v.Label1->pos(), QPoint(4, 4));
        EXPECT_EQ(v.Label2->pos(), QPoint(4, 25));
        EXPECT_EQ(v.Label1->text(), QStringLiteral("b.bmp"));
        EXPECT_EQ(v.Label2->text(), QStringLiteral("No comment"));
        EXPECT_EQ(ShownCentre(), QColor(Qt::green));
        EXPECT_EQ(v.ListBox1->count(), 2);
        EXPECT_EQ(StripSelection(), std::vector<int>({1}));
        EXPECT_EQ(v.ListBox1->currentRow(), 1);
        // One column per 312 pixels with the attribute texts.
        EXPECT_EQ(v.ListBox1->Columns(), std::max<int>(1, int(std::nearbyint(screen.width() / 312.0))));
    });
}

TEST_F(ViewerTest, NavigationWrapsAndKeepsListAndStripInStep)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}, {"b.bmp", 40, 30, Qt::green}, {"c.bmp", 40, 30, Qt::blue}});
    struct Case {
        int focused;
        void (TViewForm::*step)();
        int expected;
        QColor colour;
    };
    // Each case holds the starting row, the step as a member function pointer, and the row and
    // colour expected after it. The first two cases cross the ends of the list, from row 2 on to 0
    // and from row 0 back to 2; the rest stay inside it.
    const Case cases[] = {
        {2, &TViewForm::Next1Click, 0, Qt::red},   {0, &TViewForm::Previous1Click, 2, Qt::blue},
        {0, &TViewForm::Next1Click, 1, Qt::green}, {1, &TViewForm::Last1Click, 2, Qt::blue},
        {2, &TViewForm::First1Click, 0, Qt::red},
    };
    for (const Case& c : cases) {
        // Focus clears the selection left by the case before. Without that, older rows would still
        // be selected and the comparison with a single expected row would fail.
        Focus(c.focused);
        OpenViewer([&](TViewForm& v) {
            (v.*c.step)();
            EXPECT_EQ(form->ItemIndex(), c.expected);
            EXPECT_EQ(ListSelection(), std::vector<int>({c.expected}));
            EXPECT_EQ(v.ListBox1->currentRow(), c.expected);
            EXPECT_EQ(StripSelection(), std::vector<int>({c.expected}));
            EXPECT_EQ(v.Label1->text(), form->RowText(c.expected));
            EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), form->RowText(c.expected));  // the preview followed
            EXPECT_EQ(ShownCentre(), c.colour);
        });
    }
}

// Navigation moves the selection of the focused row only. Starting from {0, 1} with the focus on
// 1, a step forward deselects row 1 and selects row 2, while row 0 is left alone, giving {0, 2}.
TEST_F(ViewerTest, OtherSelectedEntriesKeepTheirSelection)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}, {"b.bmp", 40, 30, Qt::green}, {"c.bmp", 40, 30, Qt::blue}});
    Focus(1);
    // Row 0 has to be added after Focus, which clears the whole selection before it selects its
    // own row.
    form->SetRowSelected(0, true);
    OpenViewer([&](TViewForm& v) {
        EXPECT_EQ(StripSelection(), std::vector<int>({0, 1}));
        v.Next1Click();
        EXPECT_EQ(ListSelection(), std::vector<int>({0, 2}));
        EXPECT_EQ(StripSelection(), std::vector<int>({0, 2}));
        EXPECT_EQ(form->ItemIndex(), 2);
    });
}

TEST_F(ViewerTest, OneKeyPressMovesOneEntry)
{
    // Four entries make a doubled step visible: if one press were handled both by the key handler
    // and by a shortcut, Down from row 0 would land on 2 and not on 1.
    ShowFolder({{"a.bmp", 40, 30, Qt::red},
                {"b.bmp", 40, 30, Qt::green},
                {"c.bmp", 40, 30, Qt::blue},
                {"d.bmp", 40, 30, Qt::yellow}});
    Focus(0);
    OpenViewer([&](TViewForm& v) {
        // On the screen and active, so that the window's shortcuts are live too.
        v.show();
        QApplication::setActiveWindow(&v);
        struct Press {
            Qt::Key key;
            int expected;
        };
        // The presses run on from one another, so each expected row depends on the one before: 0
        // to 1 to 2, back to 1, to the end at 3, to the start at 0, and with Up over the edge to 3
        // again.
        for (const Press& press : {Press{Qt::Key_Down, 1}, Press{Qt::Key_Down, 2}, Press{Qt::Key_Up, 1},
                                   Press{Qt::Key_End, 3}, Press{Qt::Key_Home, 0}, Press{Qt::Key_Up, 3}}) {
            QTest::keyClick(&v, press.key);
            EXPECT_EQ(form->ItemIndex(), press.expected) << press.key;
            EXPECT_EQ(v.Label1->text(), form->RowText(press.expected));
        }
        v.hide();
    });
}

TEST_F(ViewerTest, EscapeReleaseClosesAndTheCloseItemCloses)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}});
    Focus(0);
    OpenViewer([&](TViewForm& v) {
        // The press alone must leave the modal result at mrNone; it is the release that sets
        // mrCancel and so ends the show.
        v.FormKeyDown(Qt::Key_Escape);
        EXPECT_EQ(int(v.ModalResult), mrNone);
        v.FormKeyUp(Qt::Key_Escape);
        EXPECT_EQ(int(v.ModalResult), mrCancel);
    });
}

TEST_F(ViewerTest, TheMainWindowHasTheKeyboardAgainAfterTheViewer)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}, {"b.bmp", 40, 30, Qt::blue}});
    Focus(0);
    // The main window is made active before the viewer opens, so that there is a window and a
    // focused list for the keyboard to come back to.
    form->activateWindow();
    OpenViewer([&](TViewForm& v) {
        v.show();
        v.activateWindow();
        // Activation reaches the application through events, so they have to be processed before
        // the active window is asked for. The same holds for the hide below and for the return to
        // the main window.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &v);
        v.FormKeyDown(Qt::Key_Escape);
        v.FormKeyUp(Qt::Key_Escape);
        v.hide();
        QApplication::processEvents();
    });
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), form.get());
    // An active main window is not enough: the focus must be on the thumbnail list itself, or the
    // next arrow key would not go to the list.
    EXPECT_EQ(QApplication::focusWidget(), Control<TThumbList>(*form, "ThumbListView"));
}

TEST_F(ViewerTest, SmallPictureAtItsOwnSizeUnlessStretchSmallImages)
{
    ShowFolder({{"a.bmp", 100, 50, Qt::red}, {"b.bmp", 100, 50, Qt::blue}});
    Focus(0);
    OpenViewer([&](TViewForm& v) {
        // At its own size the 100 pixel wide picture reaches 50 pixels to each side of the middle.
        // The probe 45 pixels left of the middle is therefore inside it and red, and the one at 55
        // pixels is on the black ground.
        const int W = v.width(), H = v.height();
        QImage shown = v.Image1->grab().toImage();
        EXPECT_FALSE(v.Image1->Stretch);
        EXPECT_EQ(PixelOf(shown, W / 2 - 45, H / 2), QColor(Qt::red));
        EXPECT_EQ(PixelOf(shown, W / 2 - 55, H / 2), QColor(Qt::black));
        // A key after "Stretch Small Images" fits the picture to the window.
        preferences->EnsureContents();  // the controls are made on the dialog's first show
        preferences->CheckBox1->setChecked(true);
        v.FormKeyDown(Qt::Key_Down);
        EXPECT_TRUE(v.Image1->Stretch);
        shown = v.Image1->grab().toImage();
        // Column 5 lies far outside a centred 100 pixel picture, so blue there shows that the next
        // entry was loaded and also enlarged.
        EXPECT_EQ(PixelOf(shown, 5, H / 2), QColor(Qt::blue));
        // The menu's navigation stretches only a picture larger than the window.
        v.Next1Click();
        // The preference is still ticked at this point, so the difference from the key press above
        // comes from the way of navigating alone.
        EXPECT_FALSE(v.Image1->Stretch);
    });
}

TEST_F(ViewerTest, SlideshowStepsOnItsIntervalWithThePointerHidden)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}, {"b.bmp", 40, 30, Qt::green}});
    Focus(1);
    preferences->EnsureContents();  // the controls are made on the dialog's first show
    // The spin value is in seconds and the timer's interval in milliseconds, so 7 here becomes the
    // 7000 expected in the script. The text check makes sure the value arrived before the
    // slideshow reads it.
    preferences->SlideUpDown->setValue(7);
    ASSERT_EQ(preferences->StaticText1->text(), QStringLiteral("7"));
    // OpenViewer cannot be used here because it goes through the double click; a slideshow starts
    // from ToolButton29Click, so the script is registered directly.
    dialogs->OnFormOf<TViewForm>([&](TViewForm& v) {
        EXPECT_TRUE(Door(*form).SlideshowRunning());
        EXPECT_TRUE(v.Timer1.Enabled.get());
        EXPECT_EQ(v.Timer1.Interval.get(), 7000);
        EXPECT_TRUE(PointerBlank());
        EXPECT_EQ(v.Label1->text(), QStringLiteral("b.bmp"));
        EXPECT_EQ(ShownCentre(), QColor(Qt::green));
        // The timer's handler is called by hand, which makes each step immediate and spares the
        // test the seven seconds of waiting.
        v.Timer1Timer();
        EXPECT_EQ(form->ItemIndex(), 0);  // from the last back to the first
        EXPECT_EQ(v.Label1->text(), QStringLiteral("a.bmp"));
        EXPECT_EQ(ShownCentre(), QColor(Qt::red));
        EXPECT_EQ(StripSelection(), std::vector<int>({0}));
        v.Timer1Timer();
        EXPECT_EQ(form->ItemIndex(), 1);
        EXPECT_EQ(ShownCentre(), QColor(Qt::green));
        EXPECT_EQ(StripSelection(), std::vector<int>({1}));
        EXPECT_TRUE(v.Timer1.Enabled.get());
        // A press does nothing during a slideshow.
        v.Image1MouseDown(Qt::LeftButton, 10, 10);
        // A press that magnifies hides Label1 until the release, so the label still being visible
        // shows that the press was ignored.
        EXPECT_TRUE(v.Label1->isVisibleTo(&v));
    });
    form->ToolButton29Click();
    ASSERT_EQ(dialogs->Forms().size(), size_t(1));
    // ToolButton29Click returns only after the viewer has closed. The pointer, the slideshow state
    // and the timer must all be back by then, or the main window would be left with a blank
    // pointer and a timer still stepping.
    EXPECT_FALSE(PointerBlank());
    EXPECT_FALSE(Door(*form).SlideshowRunning());
    EXPECT_FALSE(viewer->Timer1.Enabled.get());
}

TEST_F(ViewerTest, PointerComesBackWhenTheShownPictureFailsToLoad)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}});
    // The file is spoiled after the folder has been shown, so the catalogue already has an entry
    // for it and the failure comes when the picture is loaded.
    WriteBytes(QStringLiteral("C:\\photos\\a.bmp"), QByteArray("not a picture"));
    Focus(0);
    dialogs->OnFormOf<TViewForm>([&](TViewForm& v) {
        EXPECT_TRUE(PointerBlank());
        EXPECT_EQ(v.Image1->Picture.Graphic(), nullptr);
    });
    form->ToolButton29Click();
    ASSERT_EQ(dialogs->Messages().size(), size_t(1));  // the platform's error box
    // The pointer was hidden for the slideshow although no picture could be loaded, so it has to
    // be restored on the failing path just as on the normal one.
    EXPECT_FALSE(PointerBlank());
}

TEST_F(ViewerTest, SlideshowOfAnEmptyFolderDoesNotOpen)
{
    // The folder is made before the start and browsed to by hand, and MakeViewer comes after
    // StartUp because the viewer is built on the main window, which must exist by then.
    MakeFolder(QStringLiteral("C:\\empty"));
    StartUp();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\empty")));
    MakeViewer();
    form->ToolButton29Click();
    form->Image1DblClick();
    // Both ways in are tried, the slideshow and the plain full-screen view, and neither may bring
    // up a form when there is no entry to show.
    EXPECT_TRUE(dialogs->Forms().empty());
    EXPECT_FALSE(Door(*form).SlideshowRunning());
    // LoadBitmap without a focused entry shows nothing and raises nothing.
    EXPECT_NO_THROW(viewer->LoadBitmap());
    EXPECT_EQ(viewer->Image1->Picture.Graphic(), nullptr);
}

TEST_F(ViewerTest, ViewFileNameUntickedStaysHiddenThroughNavigation)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}, {"b.bmp", 40, 30, Qt::green}});
    Focus(0);
    OpenViewer([&](TViewForm& v) {
        v.CheckBox1->setChecked(false);
        // In Qt setChecked does not emit the clicked signal, so the handler has to be called by
        // hand after the state is set. The handler then reads the new state.
        v.CheckBox1Click();
        EXPECT_FALSE(v.Label1->isVisibleTo(&v));
        v.Next1Click();
        EXPECT_FALSE(v.Label1->isVisibleTo(&v));
        v.Image1MouseDown(Qt::LeftButton, 5, 5);
        v.Image1MouseUp(Qt::LeftButton, 5, 5);
        // The release after a press normally brings the label back, so this is the place where an
        // unticked box could be overruled.
        EXPECT_FALSE(v.Label1->isVisibleTo(&v));
        v.CheckBox1->setChecked(true);
        v.CheckBox1Click();
        EXPECT_TRUE(v.Label1->isVisibleTo(&v));
        // The label was hidden while the viewer moved from a.bmp to b.bmp. When it is shown again
        // it must carry the name of the present entry, not the one it had when it was hidden.
        EXPECT_EQ(v.Label1->text(), QStringLiteral("b.bmp"));
    });
}

TEST_F(ViewerTest, TickedEntryShowsTheTick)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}, {"b.bmp", 40, 30, Qt::green}});
    // The favourites list runs parallel to the rows, so index 1 ticks b.bmp. Entry a.bmp stays
    // without a tick, which lets one step of navigation show both states.
    Door(*form).ShownCatalogue().Lists().slFavorites.SetString(1, QStringLiteral("1"));
    Focus(0);
    OpenViewer([&](TViewForm& v) {
        EXPECT_FALSE(v.TickImage->isVisibleTo(&v));
        v.Next1Click();
        EXPECT_TRUE(v.TickImage->isVisibleTo(&v));
        EXPECT_EQ(v.TickImage->geometry(), QRect(4, 60, 32, 32));
    });
}

TEST_F(ViewerTest, StripCellsDrawThumbnailTickAndAttributes)
{
    ShowFolder({{"a.bmp", 100, 50, Qt::red}, {"b.bmp", 100, 50, Qt::blue}});
    Door(*form).ShownCatalogue().Lists().slFavorites.SetString(1, QStringLiteral("1"));
    Focus(0);
    OpenViewer([&](TViewForm& v) {
        // Draws one cell into a bitmap filled with fuchsia and slightly larger than the cell, 320
        // by 140 against 312 by 138. Any pixel the drawing did not touch stays fuchsia, which the
        // checks below use to find drawing that is absent or goes over the edge.
        auto draw = [&v](int index, bool selected, int width = 312) {
            TBitmap cell(320, 140, pf24bit);
            cell.Canvas().Brush.Color = clFuchsia;
            cell.Canvas().FillRect(Rect(0, 0, 320, 140));
            v.ListBox1DrawItem(cell.Canvas(), index, Rect(0, 0, width, 138), selected);
            return cell.ToQImage();
        };
        const QImage plain = draw(0, false);
        EXPECT_EQ(PixelOf(plain, 0, 0), QColor(Qt::white));                    // ThumbView
        // The 100 by 50 thumbnail is centred in a square of 134: (134 - 100) / 2 is 17 and (134 -
        // 50) / 2 is 42. With the margin of 2 and half the thumbnail added, the probe lands on its
        // centre at (69, 69).
        EXPECT_EQ(PixelOf(plain, 2 + 17 + 50, 2 + 42 + 25), QColor(Qt::red));  // the thumbnail at (2, 2)
        EXPECT_EQ(PixelOf(plain, 6, 6), QColor(Qt::white));                    // no tick: the thumbnail's ground
        const QImage ticked = draw(1, true);
        EXPECT_EQ(PixelOf(ticked, 0, 0), QColor(0x99, 0xB4, 0xD1));  // ThumbSelected
        EXPECT_EQ(PixelOf(ticked, 6, 6), QColor(Qt::black));         // the tick's frame
        EXPECT_EQ(PixelOf(ticked, 23, 23), QColor(Qt::black));
        EXPECT_EQ(PixelOf(ticked, 8, 8), QColor(Qt::white));  // the tick picture
        // Attribute texts start right of the thumbnail, at 142.
        bool text = false;
        // Looks for any pixel that differs from the selected ground in a band of ten rows, so the
        // check does not depend on the font or on the exact shape of the letters.
        for (int x = 142; x < 300 && !text; ++x)
            for (int y = 36; y < 46 && !text; ++y)
                text = PixelOf(ticked, x, y) != QColor(0x99, 0xB4, 0xD1);
        EXPECT_TRUE(text);
        // Column 140 lies between the thumbnail's square, which ends at 136, and the texts at 142.
        // It must show plain ground over the full height of 138, so neither side may spill into
        // the gap.
        for (int y = 0; y < 138; ++y)
            ASSERT_EQ(PixelOf(ticked, 140, y), QColor(0x99, 0xB4, 0xD1)) << y;
        // An index beyond the catalogue draws nothing.
        EXPECT_EQ(PixelOf(draw(2, false), 0, 0), QColor(Qt::magenta));
        // In a narrow cell every line stops at the cell's edge.
        for (const int width : {312, 260}) {
            const QImage narrow = draw(0, false, width);
            // Looks at every column right of the cell, 312 to 319 in the normal width and 260 to
            // 319 in the narrow one. Only the untouched fuchsia may be there, or a cell would
            // paint over its neighbour.
            for (int x = width; x < 320; ++x)
                for (int y = 0; y < 140; ++y)
                    ASSERT_EQ(PixelOf(narrow, x, y), QColor(Qt::magenta)) << width << ": " << x << ", " << y;
        }
    });
}

TEST_F(ViewerTest, StripClickGivesTheMainListItsSelection)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}, {"b.bmp", 40, 30, Qt::green}, {"c.bmp", 40, 30, Qt::blue}});
    Focus(1);
    OpenViewer([&](TViewForm& v) {
        v.ListBox1->clearSelection();
        v.ListBox1->item(0)->setSelected(true);
        v.ListBox1->item(2)->setSelected(true);
        // NoUpdate moves the current row without touching the selection. A plain setCurrentRow
        // would select row 1 as well and spoil the case of a focus on an unselected item.
        v.ListBox1->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        v.ListBox1Click();
        EXPECT_EQ(ListSelection(), std::vector<int>({0, 2}));
        EXPECT_EQ(form->ItemIndex(), 2);  // the first selected item at or after the focus
        EXPECT_EQ(v.ListBox1->currentRow(), 2);
        EXPECT_EQ(v.Label1->text(), QStringLiteral("c.bmp"));
        EXPECT_EQ(ShownCentre(), QColor(Qt::blue));
    });
}

TEST_F(ViewerTest, StripRisesInEightStepsAndBarsComeDownInSix)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}});
    Focus(0);
    OpenViewer([&](TViewForm& v) {
        const int H = v.height();
        // Calls a timer's handler until the handler switches the timer off, and returns the number
        // of steps that moved something. The guard ends the loop after 100 ticks, so a timer that
        // never stops gives 99 and fails the comparison instead of hanging the test.
        auto run = [](TTimer& timer, const std::function<void()>& tick) {
            int steps = 0;
            for (int guard = 0; timer.Enabled && guard < 100; ++guard) {
                tick();
                ++steps;
            }
            return steps - 1;  // the last tick only stops the timer
        };
        v.Image1MouseMove(100, H - 40);
        EXPECT_FALSE(v.Timer2.Enabled.get());
        // One pixel decides: at 40 above the lower edge the strip stays down, at 39 it starts to
        // rise. Timer2 raises the strip and Timer3 lowers it, so they must not run together.
        v.Image1MouseMove(100, H - 39);
        EXPECT_TRUE(v.Timer2.Enabled.get());
        EXPECT_FALSE(v.Timer3.Enabled.get());
        EXPECT_TRUE(v.Timer5.Enabled.get());
        // Eight steps cover the strip's 160 pixels, 20 a step on average; the bars further down
        // cover their 60 in six, 10 a step.
        EXPECT_EQ(run(v.Timer2, [&v] { v.Timer2Timer(); }), 8);
        EXPECT_EQ(v.Panel2->y(), H - 160);
        v.Image1MouseMove(100, H / 2);
        EXPECT_TRUE(v.Timer3.Enabled.get());
        EXPECT_EQ(run(v.Timer3, [&v] { v.Timer3Timer(); }), 8);
        EXPECT_EQ(v.Panel2->y(), H);

        v.Image1MouseMove(100, 55);
        EXPECT_TRUE(v.Timer4.Enabled.get());
        // Timer5 was switched on by the earlier moves away from the top and was not run since. Row
        // 55 has to switch it off, or it would draw the bars back while Timer4 brings them down.
        // Row 56 is the first that sends them up again.
        EXPECT_FALSE(v.Timer5.Enabled.get());
        EXPECT_EQ(run(v.Timer4, [&v] { v.Timer4Timer(); }), 6);
        EXPECT_EQ(v.Panel3->y(), 0);
        v.Image1MouseMove(100, 56);
        EXPECT_EQ(run(v.Timer5, [&v] { v.Timer5Timer(); }), 6);
        EXPECT_EQ(v.Panel3->y(), -60);
    });
}

TEST_F(ViewerTest, VideoGetsItsBoxCentredAboveTheMiddle)
{
    MakeFolder(QStringLiteral("C:\\photos"));
    WriteBytes(QStringLiteral("C:\\photos\\clip.avi"), MakeAvi(640, 480, {Qt::red, Qt::red}));
    WritePicture(QStringLiteral("C:\\photos\\d.bmp"), 40, 30, Qt::green);
    StartUp();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
    FinishBuild();
    MakeViewer();
    // The row of the clip depends on how the folder is sorted, so it is found by name and not
    // assumed.
    const int row = form->RowText(0) == QLatin1String("clip.avi") ? 0 : 1;
    Focus(row);
    ASSERT_EQ(Door(*form).ShownCatalogue().Lists().slImageWidth[row], QStringLiteral("640"));
    OpenViewer([&](TViewForm& v) {
        const int W = v.width(), H = v.height();
        EXPECT_TRUE(v.Panel5->isVisibleTo(&v));
        // The box is the video's 640 by 480 with 44 rows added, hence 524. Taking another 44 off
        // before halving lifts it above the middle: in a window 1080 high the top is (1080 - 524 -
        // 44) / 2 = 256, where plain centring would give 278.
        EXPECT_EQ(v.Panel5->geometry(), QRect((W - 640) / 2, (H - 524 - 44) / 2, 640, 524));
        EXPECT_TRUE(v.FilterGraph1.Active());
        EXPECT_TRUE(v.FilterGraph1.RenderedFile().endsWith(QStringLiteral("clip.avi")));
        EXPECT_EQ(v.FilterGraph1.Law, VolumeLaw::Linear);
        v.SoundLevel->setValue(5000);
        // Under the linear law the gain is the level's share of the full 10000, so 5000 plays at
        // 0.5.
        EXPECT_DOUBLE_EQ(v.FilterGraph1.Gain(), 0.5);
        v.SpeedButton4Click();
        EXPECT_FALSE(v.FilterGraph1.Active());
        v.Next1Click();
        EXPECT_FALSE(v.Panel5->isVisibleTo(&v));
    });
    EXPECT_TRUE(viewer->FilterGraph1.RenderedFile().isEmpty());
}

TEST_F(ViewerTest, PressMagnifiesALargePictureAndPushesThePointerBackAtTheEdge)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Twice the screen in both directions, so the picture has to be shrunk to fit and a press has
    // something to magnify. The left half is red and the right half blue, which makes the visible
    // part readable from single pixels.
    const int W = screen.width() * 2, H = screen.height() * 2;
    MakeFolder(QStringLiteral("C:\\photos"));
    QImage picture(W, H, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W / 2; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    ASSERT_TRUE(picture.save(Native(QStringLiteral("C:\\photos\\big.bmp")), "BMP"));
    StartUp();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
    FinishBuild();
    MakeViewer();
    Focus(0);
    // Set up before the viewer opens so that every pointer move the viewer asks for is recorded
    // and can be counted.
    RecordedPointerMoves moves;
    OpenViewer([&](TViewForm& v) {
        EXPECT_TRUE(v.Image1->Stretch);
        // Pressed left of the middle: the full-size picture around that spot, all red.
        v.Image1MouseDown(Qt::LeftButton, v.width() / 4, v.height() / 2);
        EXPECT_FALSE(v.Label1->isVisibleTo(&v));
        QImage shown = v.Image1->grab().toImage();
        // In a window 800 wide the picture has 1600 columns. A press at 200 points to column 400,
        // and the view centred there covers columns 0 to 799. Red ends at 799, so even the pixel
        // next to the right edge is still red.
        EXPECT_EQ(PixelOf(shown, v.width() - 2, v.height() / 2), QColor(Qt::red));
        // Moved to the right edge: the pan stops at the picture's edge.
        v.Image1MouseMove(v.width() - 1, v.height() / 2);
        ASSERT_EQ(moves.Moves().size(), size_t(1));
        // At the right edge the pointer is pushed one pixel to the left and not moved vertically.
        EXPECT_EQ(moves.Moves()[0], QPoint(-1, 0));
        v.Image1MouseUp(Qt::LeftButton, v.width() - 1, v.height() / 2);
        EXPECT_TRUE(v.Label1->isVisibleTo(&v));
        EXPECT_TRUE(v.Image1->Stretch);
        shown = v.Image1->grab().toImage();
        // After the release the whole picture is fitted again, so the quarter points of the window
        // fall into the red and the blue half.
        EXPECT_EQ(PixelOf(shown, v.width() / 4, v.height() / 2), QColor(Qt::red));
        EXPECT_EQ(PixelOf(shown, v.width() * 3 / 4, v.height() / 2), QColor(Qt::blue));
    });
}

// --- Command items ------------------------------------------------------------------

TEST_F(ViewerTest, ItemsAreEnabledExactlyWhileTheirCommandIsAttached)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}});
    QAction* brightness = viewer->CommandItem(QStringLiteral("ToolButton38Click"));
    ASSERT_NE(brightness, nullptr);
    EXPECT_EQ(brightness->text(), QStringLiteral("Brightness..."));
    EXPECT_EQ(brightness->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+B")));
    // ShowFolder attaches the editing commands before it makes the viewer, so the item has to pick
    // up a command that was there first. The changes below then test that it follows later
    // attaching and detaching.
    EXPECT_TRUE(brightness->isEnabled());
    // A null handler detaches the command. The menu item and the tool button for the same command
    // must both go grey at once, without the viewer being shown.
    form->AttachCommand(QStringLiteral("ToolButton38Click"), nullptr);
    EXPECT_FALSE(brightness->isEnabled());
    EXPECT_FALSE(viewer->findChild<QToolButton*>(QStringLiteral("BrightnessButton"))->isEnabled());
    form->AttachCommand(QStringLiteral("ToolButton38Click"), [] {});
    EXPECT_TRUE(brightness->isEnabled());
    EXPECT_TRUE(viewer->findChild<QToolButton*>(QStringLiteral("BrightnessButton"))->isEnabled());
    // "View Exif/IPTC" is attached by the main window already.
    EXPECT_TRUE(viewer->CommandItem(QStringLiteral("ToolButton27Click"))->isEnabled());
    EXPECT_FALSE(viewer->CommandItem(QStringLiteral("ToolButton24Click"))->isEnabled());
    // The tick and comment items are also the drop-down menus of their buttons.
    EXPECT_TRUE(viewer->PopupMenu2->actions().contains(viewer->CommandItem(QStringLiteral("ickoff2Click"))));
    EXPECT_TRUE(viewer->PopupMenu3->actions().contains(viewer->CommandItem(QStringLiteral("DeleteComment3Click"))));
}

TEST_F(ViewerTest, ToolButtonsShowThePicturesOfTheirRibbonButtons)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}});
    ASSERT_NE(viewer->CommandItem(QStringLiteral("DeleteButtonClick")), nullptr);
    const auto pictureOf = [](const QToolButton* button) { return button->icon().pixmap(16, 16).toImage(); };
    struct Case {
        const char* viewerButton;
        const char* ribbonButton;
    };
    const Case cases[] = {{"DeleteButton", "DeleteButton"},
                          {"RenameFilesButton", "RenameButton"},
                          {"CopyFilesButton", "CopyFileButton"},
                          {"MoveFileButton", "MoveFileButton"}};
    std::vector<QImage> pictures;
    for (const Case& c : cases) {
        const auto* shown = viewer->findChild<QToolButton*>(QString::fromLatin1(c.viewerButton));
        const auto* ribbon = form->findChild<QToolButton*>(QString::fromLatin1(c.ribbonButton));
        ASSERT_TRUE(shown && ribbon) << c.viewerButton;
        // Two empty icons would compare equal, so the ribbon's icon must be known to hold a
        // picture before the comparison means anything.
        ASSERT_FALSE(ribbon->icon().isNull()) << c.ribbonButton;
        EXPECT_EQ(pictureOf(shown), pictureOf(ribbon)) << c.viewerButton;
        pictures.push_back(pictureOf(shown));
    }
    // Each command keeps a picture of its own, not one shared by the bar.
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[2], pictures[3]);
}

TEST_F(ViewerTest, SharedCommandRefillsTheStripFromTheMainListsSelection)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}, {"b.bmp", 40, 30, Qt::green}, {"c.bmp", 40, 30, Qt::blue}});
    int runs = 0;
    // Takes the place of the command attached by ShowFolder. It adds row 2 to the selection
    // without clearing row 0, so the strip must end up with both rows and the label with the newly
    // focused one.
    form->AttachCommand(QStringLiteral("ToolButton38Click"), [&] {
        ++runs;
        form->SetRowSelected(2, true);
        form->SetItemIndex(2);
        form->ThumbListViewClick();  // as every command ends
    });
    Focus(0);
    OpenViewer([&](TViewForm& v) {
        v.CommandItem(QStringLiteral("ToolButton38Click"))->trigger();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(StripSelection(), std::vector<int>({0, 2}));
        EXPECT_EQ(v.Label1->text(), QStringLiteral("c.bmp"));
        // Nothing selected in the main list: the command does not run.
        Control<TThumbList>(*form, "ThumbListView")->clearSelection();
        v.CommandItem(QStringLiteral("ToolButton38Click"))->trigger();
        EXPECT_EQ(runs, 1);
    });
}

TEST_F(ViewerTest, ViewerClosesWhenADeleteEmptiesTheCatalogue)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}, {"b.bmp", 40, 30, Qt::green}});
    bool emptyAll = false;
    form->AttachCommand(QStringLiteral("DeleteButtonClick"), [&] {
        // The first run stops at one entry and the second at none. With two pictures the first
        // deletes a.bmp and leaves b.bmp, and the second deletes that too.
        while (Door(*form).ShownCatalogue().Count() > (emptyAll ? 0 : 1)) {
            // DeleteCurrentEntry works on the focused entry, so the focus is put back on row 0
            // before each deletion.
            form->SetItemIndex(0);
            Door(*form).ShownCatalogue().DeleteCurrentEntry();
        }
        if (form->RowCount() > 0) {
            form->SetItemIndex(0);
            form->SetRowSelected(0, true);
            form->ThumbListViewClick();
        }
    });
    Focus(0);
    OpenViewer([&](TViewForm& v) {
        v.CommandItem(QStringLiteral("DeleteButtonClick"))->trigger();
        // As long as an entry is left the viewer stays open and shows it; only the empty catalogue
        // sets mrCancel.
        EXPECT_EQ(int(v.ModalResult), mrNone);
        EXPECT_EQ(v.ListBox1->count(), 1);
        EXPECT_EQ(v.Label1->text(), QStringLiteral("b.bmp"));
        emptyAll = true;
        v.CommandItem(QStringLiteral("DeleteButtonClick"))->trigger();
        EXPECT_EQ(v.ListBox1->count(), 0);
        EXPECT_EQ(int(v.ModalResult), mrCancel);
    });
}

TEST_F(ViewerTest, CopyShowsItsInfoBoxWhileTheCommandRuns)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}});
    QString shownDuring;
    form->AttachCommand(QStringLiteral("CopyFileButtonClick"), [&] {
        // The box is up only while the handler runs, so its text has to be read from inside the
        // command. A hidden box gives an empty string, which fails the comparison afterwards.
        shownDuring = viewer->Panel1->isVisibleTo(viewer.get()) ? viewer->InfoLabel->text() : QString();
    });
    Focus(0);
    OpenViewer([&](TViewForm& v) {
        v.CommandItem(QStringLiteral("CopyFileButtonClick"))->trigger();
        EXPECT_EQ(shownDuring, QStringLiteral("Copy File(s)..."));
        EXPECT_FALSE(v.Panel1->isVisibleTo(&v));
    });
}

TEST_F(ViewerTest, ElevenItemsAreOffInAReadOnlyFolder)
{
    const char* const handlers[]
        = {"DeleteButtonClick", "RenameButtonClick", "ToolButton43Click", "ToolButton19Click", "ToolButton4Click",
           "ToolButton48Click", "MoveFileButtonClick", "ToolButton49Click", "ToolButton53Click",
           // inside the "Flip" and "Color" submenus
           "ToolButton12Click", "ToolButton38Click"};
    // Gives every item under test an empty command. An item without a command is off anyway, so
    // only with all of them attached does a grey item prove the effect of the read-only folder.
    auto attachAll = [this] {
        for (const char* handler :
             {"DeleteButtonClick", "RenameButtonClick", "ToolButton43Click", "ToolButton19Click", "ToolButton4Click",
              "ToolButton48Click", "MoveFileButtonClick", "ToolButton49Click", "ToolButton53Click", "ToolButton12Click",
              "ToolButton38Click", "ToolButton62Click", "ToolButton47Click"})
            form->AttachCommand(QString::fromLatin1(handler), [] {});
    };
    MakeFolder(QStringLiteral("E:\\cd"));
    WritePicture(QStringLiteral("E:\\cd\\a.bmp"), 40, 30, Qt::red);
    ShowFolder({{"a.bmp", 40, 30, Qt::red}});
    attachAll();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("E:\\cd")));
    FinishBuild();
    // Makes sure the folder really counts as read-only, since the checks in the script rest on it.
    ASSERT_TRUE(Door(*form).ShownFolderReadOnly());
    Focus(0);
    OpenViewer([&](TViewForm& v) {
        for (const char* handler : handlers)
            EXPECT_FALSE(v.CommandItem(QString::fromLatin1(handler))->isEnabled()) << handler;
        // The submenus go grey as a whole, not just the items inside them.
        EXPECT_FALSE(v.FlipImages1->menuAction()->isEnabled());
        EXPECT_FALSE(v.EditImages1->menuAction()->isEnabled());
        // Saving a copy and the tools that do not overwrite stay on.
        EXPECT_TRUE(v.CommandItem(QStringLiteral("ToolButton62Click"))->isEnabled());
        EXPECT_TRUE(v.CommandItem(QStringLiteral("ToolButton47Click"))->isEnabled());
    });
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
    EXPECT_FALSE(Door(*form).ShownFolderReadOnly());
    // The items come back on with the change of folder alone; the viewer is not opened again in
    // between.
    for (const char* handler : handlers)
        EXPECT_TRUE(viewer->CommandItem(QString::fromLatin1(handler))->isEnabled()) << handler;
    EXPECT_TRUE(viewer->FlipImages1->menuAction()->isEnabled());
}

TEST_F(ViewerTest, ACommandAtWorkShowsItsEntryAndCaptionInTheViewer)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}, {"b.bmp", 50, 20, Qt::blue}});
    Focus(0);
    viewer->ShowCommandProgress(QStringLiteral("Processing..."));  // hidden: nothing to show
    viewer->EnsureContents();                                      // the controls are made on the viewer's first show
    EXPECT_FALSE(viewer->Panel1->isVisibleTo(viewer.get()));
    OpenViewer([&](TViewForm& v) {
        EXPECT_EQ(ShownCentre(), QColor(Qt::red));
        form->SetItemIndex(1);  // the batch focuses the entry it works on
        v.ShowCommandProgress(QStringLiteral("Processing..."));
        // The focus was moved without the usual ThumbListViewClick, so the viewer has to load the
        // focused entry's picture as part of showing the progress.
        EXPECT_EQ(ShownCentre(), QColor(Qt::blue));
        EXPECT_EQ(v.InfoLabel->text(), QStringLiteral("Processing..."));
        EXPECT_TRUE(v.Panel1->isVisibleTo(&v));
    });
}

TEST_F(ViewerTest, CommandLockingActsOnlyWhileTheViewerShows)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}});
    form->AttachCommand(QStringLiteral("ToolButton38Click"), [] {});
    QAction* brightness = viewer->CommandItem(QStringLiteral("ToolButton38Click"));
    // Hidden: nothing changes.
    viewer->SetCommandsBlocked(true);
    // A block set while the viewer is hidden is dropped, not kept for later; otherwise the viewer
    // would open with its commands off.
    EXPECT_TRUE(viewer->ToolBar1->isEnabled());
    EXPECT_TRUE(brightness->isEnabled());
    Focus(0);
    OpenViewer([&](TViewForm& v) {
        // The block reaches beyond the attached commands: both tool bars, the submenus and the
        // navigation items are off as well, so the entry cannot be changed while a command works
        // on it.
        v.SetCommandsBlocked(true);
        EXPECT_FALSE(v.ToolBar2->isEnabled());
        EXPECT_FALSE(v.ToolBar1->isEnabled());
        EXPECT_FALSE(v.EditImages1->menuAction()->isEnabled());
        EXPECT_FALSE(v.findChild<QAction*>(QStringLiteral("Next1"))->isEnabled());
        EXPECT_FALSE(v.CommandItem(QStringLiteral("ToolButton27Click"))->isEnabled());
        EXPECT_FALSE(brightness->isEnabled());
        v.SetCommandsBlocked(false);
        EXPECT_TRUE(v.ToolBar2->isEnabled());
        EXPECT_TRUE(v.ToolBar1->isEnabled());
        EXPECT_TRUE(v.EditImages1->menuAction()->isEnabled());
        EXPECT_TRUE(v.findChild<QAction*>(QStringLiteral("Next1"))->isEnabled());
        EXPECT_TRUE(v.CommandItem(QStringLiteral("ToolButton27Click"))->isEnabled());
        EXPECT_TRUE(brightness->isEnabled());
        // Unattached items stay off after the block.
        EXPECT_FALSE(v.CommandItem(QStringLiteral("ToolButton24Click"))->isEnabled());
        // A block that outlives the show ends with the close.
        v.SetCommandsBlocked(true);
    });
    // The script ended with the block still set, so the tool bar and the item being on here shows
    // that closing lifted it.
    EXPECT_TRUE(viewer->ToolBar1->isEnabled());
    EXPECT_TRUE(brightness->isEnabled());
}

TEST_F(ViewerTest, FullScreenAndDoubleClickOpenTheViewer)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}});
    Focus(0);
    ASSERT_TRUE(form->CommandAttached(QStringLiteral("Image1DblClick")));
    ASSERT_TRUE(form->CommandAttached(QStringLiteral("ToolButton29Click")));
    EXPECT_EQ(WindowShortcut(QStringLiteral("Image1DblClick")), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(WindowShortcut(QStringLiteral("ToolButton29Click")), QKeySequence(QStringLiteral("Ctrl+F2")));
    form->RunCommand(QStringLiteral("Image1DblClick"));
    ASSERT_EQ(dialogs->Forms().size(), size_t(1));
    EXPECT_FALSE(Door(*form).SlideshowRunning());
    // Sends the list's own signal and does not call the handler, so the connection between the
    // list and the viewer is tested too. The second form in the record comes from it.
    emit Control<TThumbList>(*form, "ThumbListView")
        ->itemDoubleClicked(Control<TThumbList>(*form, "ThumbListView")->item(0));
    EXPECT_EQ(dialogs->Forms().size(), size_t(2));
    EXPECT_EQ(dialogs->Forms().back().form, viewer.get());
}

}  // namespace
