// The video window: its surface is made when the window is first shown or a
// graph first plays into it; full screen shows it over the screen.

#include "platform/media/FilterGraph.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <gtest/gtest.h>

namespace {

// A window of 400 x 300 with the video window in its layout, under a strip.
struct Placed {
    QWidget frame;
    TVideoWindow* video = new TVideoWindow;
    Placed()
    {
        frame.resize(400, 300);
        auto* column = new QVBoxLayout(&frame);
        column->addWidget(new QWidget);
        column->addWidget(video, 1);
    }
};

TEST(VideoWindowTest, ItsSurfaceIsMadeWhenFirstShownAndFillsIt)
{
    Placed placed;
    EXPECT_EQ(placed.video->findChild<QVideoWidget*>(), nullptr);
    placed.frame.show();
    QApplication::processEvents();
    const auto surfaces = placed.video->findChildren<QVideoWidget*>();
    ASSERT_EQ(surfaces.size(), 1);
    EXPECT_EQ(surfaces[0], placed.video->Surface());
    EXPECT_EQ(surfaces[0]->geometry(), placed.video->rect());
    EXPECT_TRUE(surfaces[0]->isVisible());
}

TEST(VideoWindowTest, AGraphThatBecomesActiveMakesTheSurfaceOfAHiddenWindow)
{
    Placed placed;
    TFilterGraph graph;
    graph.SetVideoWindow(placed.video);
    EXPECT_EQ(placed.video->findChild<QVideoWidget*>(), nullptr);
    graph.SetActive(true);
    EXPECT_NE(placed.video->findChild<QVideoWidget*>(), nullptr);
    graph.SetActive(false);
}

TEST(VideoWindowTest, FullScreenShowsTheWindowOverTheScreen)
{
    Placed placed;
    placed.frame.show();
    QApplication::processEvents();
    placed.video->SetFullScreen(true);
    QApplication::processEvents();
    EXPECT_TRUE(placed.video->isWindow());
    EXPECT_TRUE(placed.video->isFullScreen());
    EXPECT_TRUE(placed.video->isVisible());
    EXPECT_TRUE(placed.video->Surface()->isVisible());
}

}  // namespace
