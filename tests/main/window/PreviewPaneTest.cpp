// The main window's preview pane on its own: the picture it is given drawn
// on black, the name bar showing its caption, the video pane shown instead of
// the picture, press-to-magnify and the loading gauge.
#include "main/window/PreviewPane.h"

#include "main/shared/VideoPane.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"

#include <QImage>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

TBitmap Filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    TBitmap bitmap;
    bitmap.FromQImage(image);
    return bitmap;
}

class PreviewPaneTest : public ::testing::Test {
protected:
    PreviewPaneTest()
    {
        pane.resize(260, 300);
        pane.show();
    }
    // The pane's pixels where the widget lies, at (x, y) in its own coordinates.
    QColor PixelIn(QWidget* widget, int x, int y)
    {
        const QImage shot = pane.grab().toImage();
        return QColor(shot.pixel(widget->mapTo(&pane, QPoint(x, y))));
    }
    PreviewPane pane;
};

TEST_F(PreviewPaneTest, ThePictureAndTheNameBarShowWhatTheyAreGiven)
{
    TImage* picture = pane.Picture();
    EXPECT_EQ(picture->objectName(), QStringLiteral("Image1"));
    EXPECT_EQ(PixelIn(picture, picture->width() / 2, picture->height() / 2), QColor(Qt::black));

    // A small picture, drawn at its size in the middle of the black.
    picture->Picture.Bitmap() = Filled(40, 30, Qt::red);
    const int cx = picture->width() / 2, cy = picture->height() / 2;
    EXPECT_EQ(PixelIn(picture, cx, cy), QColor(Qt::red));
    EXPECT_EQ(PixelIn(picture, cx + 19, cy + 14), QColor(Qt::red));
    EXPECT_EQ(PixelIn(picture, cx + 25, cy), QColor(Qt::black));

    // The name bar: white text on black, none without a caption.
    TPanel* bar = pane.NameBar();
    auto whitish = [&] {
        const QImage shot = bar->grab().toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += qGray(shot.pixel(x, y)) > 160;
        return count;
    };
    EXPECT_EQ(whitish(), 0);
    bar->SetCaption(QStringLiteral("holiday.jpg"));
    EXPECT_GT(whitish(), 20);
    EXPECT_EQ(bar->height(), 25);
}

TEST_F(PreviewPaneTest, ExactlyOneOfThePictureAndTheVideoShows)
{
    EXPECT_TRUE(pane.PicturePlace()->isVisibleTo(&pane));
    EXPECT_FALSE(pane.Video()->isVisibleTo(&pane));
    pane.ShowVideo(true);
    EXPECT_FALSE(pane.PicturePlace()->isVisibleTo(&pane));
    EXPECT_TRUE(pane.Video()->isVisibleTo(&pane));
    EXPECT_EQ(pane.Video()->objectName(), QStringLiteral("Panel25"));
    EXPECT_EQ(pane.Video()->Graph().Law, VolumeLaw::Decibel);
    pane.ShowVideo(false);
    EXPECT_TRUE(pane.PicturePlace()->isVisibleTo(&pane));
    EXPECT_FALSE(pane.Video()->isVisibleTo(&pane));
}

TEST_F(PreviewPaneTest, PressMagnifiesALargePictureUntilReleased)
{
    // Larger than the pane: shown shrunk, the press shows it at full size
    // around the pointed spot, the release shrinks it again.
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            image.setPixel(x, y, qRgb(0, 200, 0));  // green top-left quarter
    TBitmap big;
    big.FromQImage(image);
    TImage* picture = pane.Picture();
    picture->Picture.Bitmap() = big;
    picture->Stretch = true;
    const int cx = picture->width() / 2, cy = picture->height() / 2;
    EXPECT_EQ(PixelIn(picture, cx - 10, cy - 10), QColor(0, 200, 0));
    EXPECT_EQ(PixelIn(picture, cx + 10, cy + 10), QColor(Qt::blue));

    // Pressed in the bottom right quarter: only blue is seen at full size there.
    pane.PressPicture(Qt::LeftButton, cx + 60, cy + 50);
    EXPECT_EQ(PixelIn(picture, cx - 10, cy - 10), QColor(Qt::blue));
    pane.ReleasePicture(Qt::LeftButton);
    EXPECT_TRUE(picture->Stretch);
    EXPECT_EQ(PixelIn(picture, cx - 10, cy - 10), QColor(0, 200, 0));
    EXPECT_EQ(picture->toolTip(), QStringLiteral("Press and hold to magnify"));
}

TEST_F(PreviewPaneTest, TheGaugeShowsWhileAPictureLoads)
{
    QProgressBar* gauge = pane.LoadGauge();
    EXPECT_FALSE(gauge->isVisibleTo(&pane));
    pane.ShowLoadProgress(psStarting, 0);
    EXPECT_TRUE(gauge->isVisibleTo(&pane));
    pane.ShowLoadProgress(psRunning, 40);
    EXPECT_EQ(gauge->value(), 40);
    pane.ShowLoadProgress(psEnding, 100);
    EXPECT_FALSE(gauge->isVisibleTo(&pane));
    EXPECT_EQ(gauge->value(), 0);
}

}  // namespace
