// The picture view acquiring from the scripted source: the picture it shows,
// its resolution, the progress it reports and its zoom by mouse.
#include "acquire/view/ImageView.h"
#include "acquire/view/ImageIO.h"
#include "tests/support/twain/ScriptedSource.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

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
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(finished, 1);

    view.Clear();
    EXPECT_EQ(view.ViewPicture().Width(), 2);
    EXPECT_EQ(view.ViewPicture().PixelColor(1, 2), RGB(128, 128, 128)) << "the view's grey";
}

TEST_F(ImageViewTest, ALeftClickZoomsInAndARightClickOut)
{
    TImageView view;
    view.ViewPicture().SetSize(3, 2);
    view.Update();
    struct Case {
        Qt::MouseButton button;
        double zoom;
    };
    const Case cases[] = {{Qt::LeftButton, 2.0}, {Qt::LeftButton, 4.0}, {Qt::RightButton, 2.0}};
    for (const Case& c : cases) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), c.button, c.button, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &press);  // where clicks on the picture arrive
        EXPECT_EQ(view.widget()->size(), QSize(int(3 * c.zoom), int(2 * c.zoom))) << "the picture shown at the zoom";
    }
}

}  // namespace
