// The work display on a panel of its own, with no main window: the processing
// panel with its caption, its picture and gauge placed for its size, the
// status bar's gauge and the message panel.
#include "main/window/WorkDisplay.h"

#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class WorkDisplayTest : public ::testing::Test {
protected:
    WorkDisplayTest()
    {
        list.resize(400, 300);
        list.show();
    }
    QWidget list;
    WorkDisplay display{&list};
};

TEST_F(WorkDisplayTest, TheProcessingPanelShowsItsCaptionAndThePictureWorkedOn)
{
    display.HideWorkPanel();
    EXPECT_FALSE(display.WorkPanel()->isVisible());
    EXPECT_EQ(display.WorkCaption(), QStringLiteral("P r o c e s s i n g . . ."));
    display.WorkPanel()->setGeometry(0, 0, 400, 300);
    display.ShowWorkPanel();
    EXPECT_TRUE(display.WorkPanel()->isVisible());
    display.SetWorkCaption(QStringLiteral("Resize 2 of 5"));
    EXPECT_EQ(display.WorkPanel()->Caption(), QStringLiteral("Resize 2 of 5"));

    // The picture: a square of 300 / 2 - 30 pixels, centred, 10 from the top;
    // the gauge centred in the fifth below the middle.
    display.PlaceWorkPanelContents();
    EXPECT_EQ(display.PicturePlace()->geometry(), QRect(140, 10, 120, 120));
    EXPECT_EQ(display.GaugePlace()->geometry(), QRect(140, 150 + (60 - 18) / 2, 120, 18));

    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    TBitmap picture;
    picture.FromQImage(red);
    TBitmap& shown = display.ShowWorkPicture(std::move(picture));
    EXPECT_EQ(shown.Width(), 40);
    const QImage panel = display.WorkPanel()->grab().toImage();
    EXPECT_EQ(QColor(panel.pixel(200, 70)), QColor(Qt::red));
    display.ClearWorkPicture();
    EXPECT_EQ(display.WorkPicture()->Picture.Graphic(), nullptr);

    display.HideWorkPanel();
    EXPECT_FALSE(display.WorkPanel()->isVisible());
}

TEST_F(WorkDisplayTest, GaugesAndTheMessagePanel)
{
    display.SetProgressVisible(true);
    display.SetProgressMax(8);
    display.SetProgressPosition(3);
    EXPECT_TRUE(display.Progress()->isVisible());
    EXPECT_EQ(display.Progress()->maximum(), 8);
    EXPECT_EQ(display.Progress()->value(), 3);
    display.SetProgressVisible(false);
    EXPECT_FALSE(display.Progress()->isVisible());

    display.SetPictureGaugeMax(100);
    display.SetPictureGaugePosition(42);
    EXPECT_EQ(display.PictureGauge()->value(), 42);

    EXPECT_FALSE(display.InfoPanel()->isVisible());
    display.ShowInfo(QStringLiteral("Wait..."));
    EXPECT_TRUE(display.InfoPanel()->isVisible());
    EXPECT_EQ(display.InfoLabel()->text(), QStringLiteral("Wait..."));
    display.SetInfoText(QStringLiteral("12 files"));
    EXPECT_EQ(display.InfoLabel()->text(), QStringLiteral("12 files"));
    display.HideInfo();
    EXPECT_FALSE(display.InfoPanel()->isVisible());
}

}  // namespace
