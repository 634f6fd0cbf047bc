// The frames made from fitted pictures equal the fitted composed picture:
// wipes through every route, sizes that shrink, grow or stay.
#include "output/film/ClipFrames.h"
#include "formats/registration/Registration.h"
#include "main/catalogue/StretchGraphic.h"
#include "platform/graphics/Canvas.h"
#include "tests/support/ClipOracle.h"
#include "tests/support/Files.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QImage Picture(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed) % 256, (y * 5 + seed * 3) % 256, (x + y + seed) % 256));
    return image;
}

TBitmap ToBitmap(const QImage& image)
{
    TBitmap bitmap(image.width(), image.height(), pf24bit);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            uint8_t* row = bitmap.ScanLine(y) + 3 * x;
            row[0] = uint8_t(qBlue(p));
            row[1] = uint8_t(qGreen(p));
            row[2] = uint8_t(qRed(p));
        }
    return bitmap;
}

// The wipe's rectangle as the clip's rule gives it.
QRect Wiped(WipeKind kind, int w, int h, int j)
{
    const int s = int(std::nearbyint(double(w) / 25 * j));
    const int v = int(std::nearbyint(double(h) / 25 * j));
    switch (kind) {
    case WipeKind::LeftToRight: return QRect(0, 0, s, h);
    case WipeKind::RightToLeft: return QRect(w - s, 0, s, h);
    case WipeKind::TopToBottom: return QRect(0, 0, w, v);
    case WipeKind::BottomToTop: break;
    }
    return QRect(0, h - v, w, v);
}

struct Route {
    const char* name;
    bool compressed;
    bool stretch;
};

struct SizeCase {
    int width, height;
};

class ClipFramesTest : public ::testing::TestWithParam<std::tuple<Route, SizeCase>> {
protected:
    static void SetUpTestSuite() { RegisterPictureClasses(); }
};

TEST_P(ClipFramesTest, WipeFramesEqualTheComposedPictureFitted)
{
    const auto [route, size] = GetParam();
    const int frameWidth = 320, frameHeight = 240;
    TempFolder folder;
    const QImage a = Picture(size.width, size.height, 1), b = Picture(size.width, size.height, 90);
    ASSERT_TRUE(a.save(folder.native("a.png")));
    ASSERT_TRUE(b.save(folder.native("b.png")));
    FrameRoute frame{frameWidth, frameHeight, pf24bit, route.compressed, route.stretch};
    const ClipFrameMaker maker(frame);
    const ClipPicture first = maker.Prepare(folder.path("a.png"));
    const ClipPicture second = maker.Prepare(folder.path("b.png"));
    for (WipeKind kind : {WipeKind::LeftToRight, WipeKind::RightToLeft, WipeKind::TopToBottom, WipeKind::BottomToTop})
        for (int j : {1, 2, 7, 13, 24, 25, 26}) {
            QImage composed = a;
            QPainter(&composed).drawImage(Wiped(kind, size.width, size.height, j).topLeft(),
                                          b.copy(Wiped(kind, size.width, size.height, j)));
            TBitmap expected;
            if (route.stretch || !route.compressed) {
                // Stretched as the picture of the clip, the way the catalogue's stretch goes.
                expected = ToBitmap(composed);
                ASSERT_TRUE(StretchGraphic(expected, frameWidth, frameHeight));
            } else {
                // Centred on black, a larger picture cropped around its centre.
                QImage centred(frameWidth, frameHeight, QImage::Format_RGB32);
                centred.fill(Qt::black);
                QPainter(&centred).drawImage((frameWidth - size.width) / 2, (frameHeight - size.height) / 2, composed);
                expected = ToBitmap(centred);
            }
            const TBitmap wipe = maker.Wipe(first, second, kind, j);
            ASSERT_EQ(PackedRows(wipe), PackedRows(expected)) << int(kind) << " j " << j;
        }
}

INSTANTIATE_TEST_SUITE_P(Routes, ClipFramesTest,
                         ::testing::Combine(::testing::Values(Route{"ByTheDialog", false, true},
                                                              Route{"Stretched", true, true},
                                                              Route{"Centred", true, false}),
                                            ::testing::Values(SizeCase{800, 600}, SizeCase{500, 400},
                                                              SizeCase{200, 150}, SizeCase{320, 240})),
                         [](const auto& info) {
                             const SizeCase size = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_" + std::to_string(size.width) + "x"
                                 + std::to_string(size.height);
                         });

}  // namespace
