// The picture view acquiring from the scripted source: the picture it shows,
// its resolution, the progress it reports and its zoom by mouse.
#include "acquire/view/ImageView.h"
#include "acquire/view/ImageIO.h"
#include "tests/support/twain/ScriptedSource.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>

using namespace twain;

namespace {

// The view scans three grey rows: 10, 20 and 30.
class ImageViewTest : public ::testing::Test {
protected:
    test::ScopedSources sources{
        {test::ThreeStrips("Flatbed", {10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20, 20, 30, 30, 30, 30, 30, 30})}};
};

TEST_F(ImageViewTest, AcquiringFillsThePictureAndReportsProgress)
{
    TImageView view;
    std::vector<int> progress;
    int finished = 0;
    view.OnProgress = [&](QObject*, int percent) { progress.push_back(percent); };
    view.OnFinishWork = [&](QObject*) { ++finished; };
    TImageIO& io = view.ViewIO();
    EXPECT_EQ(&view.ViewIO(), &io);
    EXPECT_EQ(io.TWainParams().SourceName(0), "Flatbed");
    EXPECT_TRUE(io.Acquire(0));
    EXPECT_EQ(view.ViewPicture().Width(), 2);
    EXPECT_EQ(view.ViewPicture().Height(), 3);
    EXPECT_EQ(view.ViewPicture().PixelFormat(), pf24bit);
    EXPECT_EQ(view.ViewPicture().PixelColor(1, 2), RGB(30, 30, 30));
    EXPECT_EQ(view.DpiX(), 300);
    EXPECT_EQ(view.DpiY(), 300);
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(finished, 1);

    view.Clear();
    EXPECT_EQ(view.ViewPicture().Width(), 2);
    EXPECT_EQ(view.ViewPicture().PixelColor(1, 2), RGB(128, 128, 128));
}

TEST_F(ImageViewTest, TheComponentFollowsTheViewsPictureUntilGivenAnotherContainer)
{
    TImageView view;
    TImageIO& io = view.ViewIO();
    EXPECT_EQ(io.AttachedImageView(), &view);
    // The picture changed behind the component: it is told, and reads the
    // new size and resolution.
    view.ViewPicture().SetSize(7, 5);
    view.SetDpi(150, 75);
    view.BitmapChanged();
    EXPECT_EQ(io.WorkBitmap().Width(), 7);
    EXPECT_EQ(io.WorkBitmap().Height(), 5);
    EXPECT_EQ(io.IOParams().DpiX, 150);
    EXPECT_EQ(io.IOParams().DpiY, 75);

    // A null container leaves it on the view.
    io.AttachBitmap(nullptr);
    EXPECT_EQ(io.AttachedImageView(), &view);
    // Given its own container, the scan lands there and the view keeps its picture.
    TIEBitmap own;
    io.AttachBitmap(&own);
    EXPECT_EQ(io.AttachedImageView(), nullptr);
    EXPECT_TRUE(io.Acquire(0));
    EXPECT_EQ(own.Width(), 2);
    EXPECT_EQ(own.Height(), 3);
    EXPECT_EQ(own.GetPixelRGB(1, 2), (IEBgr{30, 30, 30}));
    EXPECT_EQ(view.ViewPicture().Width(), 7);
    EXPECT_EQ(view.DpiX(), 150);
    // Detached, the view's notices reach it no more.
    view.SetDpi(600, 600);
    view.BitmapChanged();
    EXPECT_EQ(io.IOParams().DpiX, 300);

    // SetWorkBitmap switches containers without touching the view.
    TIEBitmap other(4, 4, ie8g);
    io.SetWorkBitmap(other);
    EXPECT_EQ(&io.WorkBitmap(), &other);
}

TEST_F(ImageViewTest, AComponentOfAViewThatGoesAwayForgetsIt)
{
    TImageIO io(nullptr);
    auto view = std::make_unique<TImageView>();
    io.SetAttachedImageView(view.get());
    view->ViewPicture().SetSize(3, 2);
    view->BitmapChanged();
    EXPECT_EQ(io.WorkBitmap().Width(), 3);
    view.reset();
    EXPECT_EQ(io.AttachedImageView(), nullptr);
    // Without a view, the scan fills the component's own container.
    EXPECT_TRUE(io.Acquire(0));
    EXPECT_EQ(io.WorkBitmap().GetPixelRGB(0, 0), (IEBgr{10, 10, 10}));
}

TEST_F(ImageViewTest, ALeftClickZoomsInAndARightClickOut)
{
    TImageView view;
    view.ViewPicture().SetSize(10, 6);
    view.Update();
    ASSERT_EQ(view.widget()->size(), QSize(10, 6));
    struct Case {
        Qt::MouseButton button;
        QSize shown;  // the size the picture is shown at
    };
    const Case cases[] = {{Qt::LeftButton, {20, 12}}, {Qt::LeftButton, {40, 24}}, {Qt::RightButton, {20, 12}}};
    for (const Case& c : cases) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), c.button, c.button, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &press);  // where clicks on the picture arrive
        EXPECT_EQ(view.widget()->size(), c.shown);
    }
}

// What the view paints is the picture at its zoom, pixel for pixel, also where
// only a part is in sight at 16 times.
TEST_F(ImageViewTest, TheZoomedPictureIsPaintedAsItIs)
{
    TImageView view;
    view.resize(200, 150);
    TBitmap& picture = view.ViewPicture();
    picture.SetSize(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.SetPixelColor(x, y, RGB(x * 6, y * 8, (x + y) * 3));
    for (const int zoom : {1, 2, 16}) {
        view.SetZoom(zoom);
        view.horizontalScrollBar()->setValue(zoom * 17);
        view.verticalScrollBar()->setValue(zoom * 11);
        const QRect part = QRect(zoom * 17, zoom * 11, 100, 80).intersected(view.widget()->rect());
        const QImage shown = view.widget()->grab(part).toImage();
        int differences = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const int px = 17 + x / zoom, py = 11 + y / zoom;
                differences += shown.pixel(x, y) != qRgb(px * 6, py * 8, (px + py) * 3);
            }
        }
        EXPECT_EQ(differences, 0) << zoom;
    }
}

}  // namespace
