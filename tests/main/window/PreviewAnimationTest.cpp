// The preview control shows an animating GIF picture again on each change
// notice, and a still picture only when it is asked to.
#include "formats/gif/GifImage.h"
#include "platform/forms/Controls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A 2 x 2 GIF of two frames, red then blue, 3 hundredths each, looping for
// ever: header, global table (red, blue), the looping extension, then per
// frame a control extension and the image.
QByteArray TwoFrameGif()
{
    QByteArray bytes = QByteArray::fromHex("474946383961"
                                           "0200"
                                           "0200"
                                           "80"
                                           "00"
                                           "00"
                                           "ff0000"
                                           "0000ff");
    bytes += QByteArray::fromHex("21ff0b"
                                 "4e45545343415045322e30"
                                 "03"
                                 "01"
                                 "0000"
                                 "00");
    for (const char* pixels : {"02"
                               "02"
                               "8451"
                               "00",
                               "02"
                               "02"
                               "8c53"
                               "00"}) {
        bytes += QByteArray::fromHex("21f904"
                                     "00"
                                     "0300"
                                     "00"
                                     "00");
        bytes += QByteArray::fromHex("2c"
                                     "0000"
                                     "0000"
                                     "0200"
                                     "0200"
                                     "00");
        bytes += QByteArray::fromHex(pixels);
    }
    return bytes + QByteArray::fromHex("3b");
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

int PaintsWithin(TImage& image, int ms)
{
    PaintCounter counter;
    image.installEventFilter(&counter);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    image.removeEventFilter(&counter);
    return counter.paints;
}

}  // namespace

TEST(PreviewAnimation, AnAnimatingPictureIsShownAgainOnItsChangeNotice)
{
    auto picture = std::make_unique<TGIFImage>();
    TMemoryStream stream(TwoFrameGif());
    picture->LoadFromStream(stream);
    ASSERT_EQ(picture->FrameList.Count(), 2);
    TImage image;
    image.resize(40, 40);
    image.Stretch = true;
    image.Picture.SetGraphic(std::move(picture));
    image.show();
    EXPECT_GE(PaintsWithin(image, 600), 6) << "a frame about every 36 ms";
    // The frames alternate in what the control shows.
    bool red = false, blue = false;
    for (int i = 0; i < 40 && !(red && blue); ++i) {
        const QRgb shown = image.grab().toImage().pixel(20, 20);
        red = red || shown == qRgb(255, 0, 0);
        blue = blue || shown == qRgb(0, 0, 255);
        PaintsWithin(image, 20);
    }
    EXPECT_TRUE(red && blue);

    // A picture that does not change is not painted again.
    image.Picture.SetGraphic(std::make_unique<TGIFImage>());
    image.update();
    EXPECT_LE(PaintsWithin(image, 300), 1);
}
