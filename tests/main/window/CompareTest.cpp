// "Compare Images": the command's refusals, which two pictures go where, the
// overview fit, the navigators with their drag and edge push-back, and
// "View Navigators".
#include "ViewerFixture.h"

#include "platform/forms/Pointer.h"
#include "tests/support/WindowControls.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>

namespace {

// Fixture for the compare window. Select sets up the rows the command or the window works on, and
// ShowCompare runs checks while the window is on screen.
class CompareTest : public ViewerFixture {
protected:
    // Replaces the whole selection and makes the first given row the current one. The list must
    // not be empty, since its first element is read without a check.
    void Select(std::initializer_list<int> rows)
    {
        Control<TThumbList>(*form, "ThumbListView")->clearSelection();
        for (int row : rows)
            form->SetRowSelected(row, true);
        form->SetItemIndex(*rows.begin());
    }
    // Shows the compare window on the (offscreen) screen, as the command does,
    // and runs script in it.
    void ShowCompare(const std::function<void(TCompareForm&)>& script)
    {
        // Shown directly and not through the dialog seam, so isVisible and the laid-out sizes can
        // be checked inside the script.
        compare->show();
        script(*compare);
        // Starts as false, so the close query itself must grant the closing.
        bool canClose = false;
        compare->FormCloseQuery(canClose);
        EXPECT_TRUE(canClose);
        compare->hide();
    }
};

// Both refusals must come before the compare window opens: too few pictures first, then a pair of
// which one is a video.
TEST_F(CompareTest, RefusesFewerThanTwoAndVideos)
{
    MakeFolder(QStringLiteral("C:\\photos"));
    WriteBytes(QStringLiteral("C:\\photos\\clip.avi"), MakeAvi(16, 16, {Qt::red}));
    ShowFolder({{"a.bmp", 40, 30, Qt::red}, {"b.bmp", 40, 30, Qt::green}});
    ASSERT_EQ(form->RowCount(), 3);
    ASSERT_TRUE(form->CommandAttached(QStringLiteral("CompareButtonClick")));
    // The video may be listed before or after the two pictures, so its row is looked up and a
    // picture row is chosen to suit.
    const int video = form->RowText(0) == QLatin1String("clip.avi") ? 0 : 2;
    const int picture = video == 0 ? 1 : 0;
    Select({picture});
    form->RunCommand(QStringLiteral("CompareButtonClick"));
    Select({picture, video});
    form->RunCommand(QStringLiteral("CompareButtonClick"));
    ASSERT_EQ(dialogs->Messages().size(), size_t(2));
    EXPECT_EQ(dialogs->Messages()[0].text, QStringLiteral("     You must select two images!     "));
    EXPECT_EQ(dialogs->Messages()[1].text,
              QStringLiteral(
                  "The selected items contains video files.\rDeselect item with video file and try again, please!"));
    EXPECT_TRUE(dialogs->Forms().empty());
}

// With rows 2, 5 and 9 selected, the lowest is ignored; of the other two, the lower row goes left
// and the higher right.
TEST_F(CompareTest, TheTwoHighestSelectedGoLeftAndRight)
{
    std::vector<Picture> pictures;
    static const char* const names[]
        = {"p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp", "p4.bmp", "p5.bmp", "p6.bmp", "p7.bmp", "p8.bmp", "p9.bmp"};
    for (int i = 0; i < 10; ++i)
        pictures.push_back({names[i], 40, 30, QColor(i * 20, 0, 255 - i * 20)});
    ShowFolder(pictures);
    Select({2, 5, 9});
    dialogs->OnFormOf<TCompareForm>([&](TCompareForm& c) {
        EXPECT_EQ(c.Label1->text(), QStringLiteral("p5.bmp"));
        EXPECT_EQ(c.Label2->text(), QStringLiteral("p9.bmp"));
        // Image1 is the overview and is stretched on screen, so its source picture is measured.
        // Image2 is the detail view and has the picture's own size.
        EXPECT_EQ(c.Image1->Picture.Width(), 40);
        EXPECT_EQ(c.Image2->size(), QSize(40, 30));
        EXPECT_FALSE(c.Panel5->isVisibleTo(&c));  // "Processing..." goes once loaded
    });
    form->CompareButtonClick();
    ASSERT_EQ(dialogs->Forms().size(), size_t(1));
    EXPECT_TRUE(dialogs->Messages().empty());
    EXPECT_TRUE(compare->Panel5->isVisibleTo(compare.get()));  // ready for the next show
}

// One unreadable picture ends the whole comparison: even the readable left one is dropped, so
// nothing from the earlier show can be mistaken for the new pair.
TEST_F(CompareTest, APictureThatFailsToLoadLeavesNoEarlierComparisonAndNoBox)
{
    ShowFolder({{"a.bmp", 40, 30, Qt::red}, {"b.bmp", 40, 30, Qt::green}, {"c.bmp", 40, 30, Qt::blue}});
    Select({0, 1});
    form->CompareButtonClick();
    // Confirms that the first comparison really left a picture behind; otherwise finding the
    // images empty later would prove nothing.
    ASSERT_EQ(compare->Image1->Picture.Width(), 40);
    // c.bmp is damaged after the folder was read.
    WriteBytes(QStringLiteral("C:\\photos\\c.bmp"), QByteArray("BM not a picture"));
    Select({0, 2});
    dialogs->OnFormOf<TCompareForm>([&](TCompareForm& c) {
        EXPECT_EQ(int(c.ModalResult), mrCancel) << "the failed show ends the window";
        EXPECT_FALSE(c.Panel5->isVisibleTo(&c));
        for (TImage* image : {c.Image1, c.Image2, c.Image3, c.Image4})
            EXPECT_EQ(image->Picture.Graphic(), nullptr);
        EXPECT_EQ(c.Label1->text(), QString());
        EXPECT_EQ(c.Label2->text(), QString());
    });
    form->CompareButtonClick();
    ASSERT_EQ(dialogs->Forms().size(), size_t(2));
    EXPECT_EQ(dialogs->Forms()[1].result, mrCancel);
    ASSERT_EQ(dialogs->Messages().size(), size_t(1));
}

TEST_F(CompareTest, OverviewFitsThePictureInItsPane)
{
    // W and H are the pane, pw and ph the picture; fit is the expected size, then the offsets that
    // centre it.
    struct Case {
        int W, H, pw, ph;
        OverviewFit fit;
    };
    // In 800x400 the height limits a 4:3 picture: 400 * 4000 / 3000 gives 533, and (800 - 533) / 2
    // is cut to 133. In 400x800 the width limits, giving 300 high and 250 above. The 100x100
    // picture is enlarged to 300. A pane without width yields all zeros, offsets included.
    const Case cases[] = {
        {800, 400, 4000, 3000, {533, 400, 133, 0}}, {400, 800, 4000, 3000, {400, 300, 0, 250}},
        {400, 300, 4000, 3000, {400, 300, 0, 0}},   {401, 300, 100, 100, {300, 300, 50, 0}},
        {0, 300, 100, 100, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const OverviewFit fit = FitInPane(c.W, c.H, c.pw, c.ph);
        EXPECT_EQ(fit.w, c.fit.w) << c.W << "x" << c.H;
        EXPECT_EQ(fit.h, c.fit.h) << c.W << "x" << c.H;
        EXPECT_EQ(fit.ox, c.fit.ox) << c.W << "x" << c.H;
        EXPECT_EQ(fit.oy, c.fit.oy) << c.W << "x" << c.H;
    }
}

// A 60x40 picture fits its detail pane whole, so the navigator has nothing to leave out and must
// cover the overview exactly on both sides.
TEST_F(CompareTest, SmallPictureGetsANavigatorAsLargeAsItsOverview)
{
    ShowFolder({{"a.bmp", 60, 40, Qt::red}, {"b.bmp", 60, 40, Qt::green}});
    Select({0, 1});
    ShowCompare([&](TCompareForm& c) {
        const OverviewFit fit = FitInPane(c.Panel1->width(), c.Panel1->height(), 60, 40);
        EXPECT_EQ(c.Panel6->width(), c.width() / 2);
        EXPECT_EQ(c.Image1->geometry(), QRect(fit.ox, fit.oy, fit.w, fit.h));
        EXPECT_EQ(c.Shape1->geometry(), c.Image1->geometry());
        EXPECT_EQ(c.Shape2->geometry(), c.Image3->geometry());
        // What the overview shows: the picture stretched into its bounds.
        const QImage shown = c.Panel1->grab().toImage();
        // The middle of the overview is sampled because it lies inside the picture whatever the
        // margins around it are.
        EXPECT_EQ(PixelOf(shown, fit.ox + fit.w / 2, fit.oy + fit.h / 2), QColor(Qt::red));
    });
}

// Turning the navigators off hides the detail panes and the navigator shapes, and the overviews
// are fitted again to the height set free. A second call must bring everything back.
TEST_F(CompareTest, ViewNavigatorsOffLeavesTwoFullHeightOverviews)
{
    ShowFolder({{"a.bmp", 60, 40, Qt::red}, {"b.bmp", 60, 40, Qt::green}});
    Select({0, 1});
    ShowCompare([&](TCompareForm& c) {
        EXPECT_TRUE(c.ViewNavigators1->isChecked());
        EXPECT_EQ(c.ViewNavigators1->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        c.ViewNavigators1Click();
        EXPECT_FALSE(c.ViewNavigators1->isChecked());
        EXPECT_FALSE(c.Panel2->isVisible());
        EXPECT_FALSE(c.Panel4->isVisible());
        EXPECT_FALSE(c.Shape1->isVisible());
        EXPECT_EQ(c.Panel1->height(), c.Panel6->height());
        EXPECT_EQ(c.Panel3->height(), c.Panel7->height());
        // The overview fits the picture into the full height.
        const OverviewFit fit = FitInPane(c.Panel1->width(), c.Panel6->height(), 60, 40);
        EXPECT_EQ(c.Image1->geometry(), QRect(fit.ox, fit.oy, fit.w, fit.h));
        c.ViewNavigators1Click();
        EXPECT_TRUE(c.Panel2->isVisible());
        EXPECT_TRUE(c.Shape2->isVisible());
    });
}

// Runs the same drag on both sides. The navigator must stay within the overview, and at each edge
// the pointer is pushed back one pixel, once for each time the edge is reached.
TEST_F(CompareTest, DraggedNavigatorStopsAtEachEdgeAndScrollsItsDetailPane)
{
    ShowFolder({{"a.bmp", 2000, 1500, Qt::red}, {"b.bmp", 2000, 1500, Qt::green}});
    Select({0, 1});
    // Collects the push-backs as relative steps, so they can be counted and compared.
    RecordedPointerMoves moves;
    ShowCompare([&](TCompareForm& c) {
        // Holds one side's handlers as member pointers, so that left and right go through
        // identical steps; side tells which overview belongs to the navigator.
        struct Drag {
            TNavigatorShape* shape;
            void (TCompareForm::*down)(int, int);
            void (TCompareForm::*move)(int, int);
            void (TCompareForm::*up)();
            QScrollArea* scroll;
            int side;
        };
        for (const Drag& d : {Drag{c.Shape1, &TCompareForm::Shape1MouseDown, &TCompareForm::Shape1MouseMove,
                                   &TCompareForm::Shape1MouseUp, c.ScrollBox2, 0},
                              Drag{c.Shape2, &TCompareForm::Shape2MouseDown, &TCompareForm::Shape2MouseMove,
                                   &TCompareForm::Shape2MouseUp, c.ScrollBox4, 1}}) {
            // Where the overview shows the picture.
            const QRect overview = (d.side == 0 ? c.Image1 : c.Image3)->geometry();
            const OverviewFit fit{overview.width(), overview.height(), overview.x(), overview.y()};
            // A navigator as large as the overview would have no room to move, and the edge checks
            // below would pass or fail for the wrong reason.
            ASSERT_LT(d.shape->width(), fit.w);
            ASSERT_LT(d.shape->height(), fit.h);
            moves.Clear();
            (c.*d.down)(5, 5);
            // Left against the edge: held at ox, the pointer pushed one pixel right.
            (c.*d.move)(2, 5);
            EXPECT_EQ(d.shape->x(), fit.ox);
            ASSERT_EQ(moves.Moves(), std::vector<QPoint>({QPoint(1, 0)}));
            // Further left does nothing until a move right releases it.
            (c.*d.move)(0, 5);
            EXPECT_EQ(moves.Moves().size(), size_t(1));
            (c.*d.move)(25, 5);
            // Mouse positions are relative to the shape, which was gripped at 5: a move to 25
            // shifts it by 20 from the edge.
            EXPECT_EQ(d.shape->x(), fit.ox + 20);
            // The detail pane scrolls by the same distance in picture pixels. With an overview 400
            // wide, 20 would become 20 * 2000 / 400 = 100.
            EXPECT_EQ(d.scroll->horizontalScrollBar()->value(), int(20 * 2000 / fit.w));
            // Right to the edge.
            (c.*d.move)(5 + fit.w, 5);
            // The move overshoots by the full overview width, so the shape must stop with its
            // right side on the overview's edge.
            EXPECT_EQ(d.shape->x(), fit.ox + fit.w - d.shape->width());
            EXPECT_EQ(moves.Moves().back(), QPoint(-1, 0));
            // Up and down against the edges.
            (c.*d.move)(5, 0);
            EXPECT_EQ(d.shape->y(), fit.oy);
            EXPECT_EQ(moves.Moves().back(), QPoint(0, 1));
            (c.*d.move)(5, 15);
            EXPECT_EQ(d.shape->y(), fit.oy + 10);
            EXPECT_EQ(d.scroll->verticalScrollBar()->value(), int(10 * 1500 / fit.h));
            (c.*d.move)(5, 5 + fit.h);
            EXPECT_EQ(d.shape->y(), fit.oy + fit.h - d.shape->height());
            EXPECT_EQ(moves.Moves().back(), QPoint(0, -1));
            // One push for each of the four edges; the moves in between, away from the edges, must
            // add none.
            EXPECT_EQ(moves.Moves().size(), size_t(4));
            (c.*d.up)();
            // Released: moves do nothing.
            const QPoint at = d.shape->pos();
            (c.*d.move)(-50, -50);
            EXPECT_EQ(d.shape->pos(), at);
        }
    });
}

// The reverse of dragging: a scroll value is divided by the picture-to-overview ratio and shifted
// by the overview's offset to place the navigator.
TEST_F(CompareTest, ScrollingTheDetailPaneMovesTheNavigator)
{
    ShowFolder({{"a.bmp", 2000, 1500, Qt::red}, {"b.bmp", 2000, 1500, Qt::green}});
    Select({0, 1});
    ShowCompare([&](TCompareForm& c) {
        const QRect fit = c.Image3->geometry();  // where the overview shows the picture
        QScrollBar* bar = c.ScrollBox4->horizontalScrollBar();
        bar->setSliderPosition(bar->maximum() / 2);  // as the user drags the bar
        // The horizontal position is cut to a whole pixel, while the vertical one below is
        // rounded: 12.6 would give 12 here and 13 there, so the two formulas cannot be swapped.
        EXPECT_EQ(c.Shape2->x(), int(bar->maximum() / 2 / (2000.0 / fit.width())) + fit.x());
        QScrollBar* vertical = c.ScrollBox2->verticalScrollBar();
        vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
        const QRect left = c.Image1->geometry();
        EXPECT_EQ(c.Shape1->y(), int(std::lround(vertical->value() / (1500.0 / left.height()))) + left.y());
    });
    // Closed: the watchers are gone.
    const QPoint at = compare->Shape2->pos();
    // The bar was left halfway, so going to 0 is a real change that a connected navigator would
    // follow.
    compare->ScrollBox4->horizontalScrollBar()->setSliderPosition(0);
    EXPECT_EQ(compare->Shape2->pos(), at);
}

}  // namespace
