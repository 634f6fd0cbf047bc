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
#include <cstring>

namespace {

// Each channel changes at its own pace across the picture, so a shifted, swapped or wrongly scaled
// result differs from the expected one. The seed sets two pictures of the same size apart.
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
            // 24-bit rows store each pixel as blue, green, red.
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
    // The wipe takes 25 steps, each rounded from the exact position so that errors don't add up:
    // at j = 7 a width of 320 gives 89.6, so 90, and a height of 240 gives 67.2, so 67. Past 25
    // the result is larger than the frame, and the caller has to clip it.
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

// One way of making the clip's frames. Only a compressed route without stretching centres the
// pictures, while the other two fill the frame.
struct Route {
    const char* name;
    bool compressed;
    bool stretch;
};

// The sizes of the picture going out and the one coming in.
struct SizeCase {
    int widthA, heightA, widthB, heightB;
};

void PrintTo(const Route& route, std::ostream* out) { *out << route.name; }
void PrintTo(const SizeCase& size, std::ostream* out)
{
    *out << size.widthA << "x" << size.heightA << " to " << size.widthB << "x" << size.heightB;
}

class ClipFramesTest : public ::testing::TestWithParam<std::tuple<Route, SizeCase>> {
protected:
    // Runs once before the suite's first test, so the classes are registered before the maker
    // loads a PNG.
    static void SetUpTestSuite() { RegisterPictureClasses(); }
};

// Each wipe frame is picture A fitted to the frame with the wipe's rectangle
// of the frame taken from picture B fitted to the frame: the rectangle is
// counted on the frame, whatever the pictures' own sizes.
TEST_P(ClipFramesTest, WipeFramesTakeTheFramesRectangleOfTheFittedPictureComingIn)
{
    const Route route = std::get<0>(GetParam());
    const SizeCase size = std::get<1>(GetParam());
    const int frameWidth = 320, frameHeight = 240;
    TempFolder folder;
    // The different seeds keep A and B apart even where both are 320 x 240.
    const QImage a = Picture(size.widthA, size.heightA, 1), b = Picture(size.widthB, size.heightB, 90);
    ASSERT_TRUE(a.save(folder.native("a.png")));
    ASSERT_TRUE(b.save(folder.native("b.png")));
    FrameRoute frame{frameWidth, frameHeight, pf24bit, route.compressed, route.stretch};
    const ClipFrameMaker maker(frame);
    const ClipPicture first = maker.Prepare(folder.path("a.png"));
    const ClipPicture second = maker.Prepare(folder.path("b.png"));
    // Builds the expected picture from the source image and not from the maker, so an error in
    // Prepare can't hide in both sides of the comparison.
    const auto fitted = [&](const QImage& picture) {
        if (route.stretch || !route.compressed) {
            // Stretched as the catalogue's stretch does it.
            TBitmap bitmap = ToBitmap(picture);
            EXPECT_TRUE(StretchGraphic(bitmap, frameWidth, frameHeight));
            return bitmap;
        }
        // Centred on black, a larger picture cropped around its centre.
        QImage centred(frameWidth, frameHeight, QImage::Format_RGB32);
        centred.fill(Qt::black);
        // The offset is negative for a larger picture, (320 - 800) / 2 = -240, which crops it
        // evenly. The temporary painter ends with the statement, before the image is read.
        QPainter(&centred).drawImage((frameWidth - picture.width()) / 2, (frameHeight - picture.height()) / 2, picture);
        return ToBitmap(centred);
    };
    const TBitmap fittedA = fitted(a), fittedB = fitted(b);
    // Checked first, so that a failure of the fitting is not taken for one of the wipe.
    ASSERT_EQ(PackedRows(first.frame), PackedRows(fittedA));
    for (WipeKind kind : {WipeKind::LeftToRight, WipeKind::RightToLeft, WipeKind::TopToBottom, WipeKind::BottomToTop})
        for (int j : {1, 2, 7, 13, 24, 25, 26}) {
            // Clipping matters at j = 26: the width becomes 333 and a wipe from the right starts
            // at -13, outside the rows written below.
            const QRect r = Wiped(kind, frameWidth, frameHeight, j) & QRect(0, 0, frameWidth, frameHeight);
            TBitmap expected = fittedA;
            // QRect's bottom and right are the last row and column inside it, hence the <=.
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    std::memcpy(expected.ScanLine(y) + 3 * x, fittedB.ScanLine(y) + 3 * x, 3);
            const TBitmap wipe = maker.Wipe(first, second, kind, j);
            ASSERT_EQ(PackedRows(wipe), PackedRows(expected)) << int(kind) << " j " << j;
            // From step 25 on the rectangle covers the whole frame, and nothing of picture A may
            // remain.
            if (j >= 25) {
                ASSERT_EQ(PackedRows(wipe), PackedRows(fittedB));
            }
        }
}

// Three routes by three size pairs give nine tests. 300 x 500 is narrower and taller than the
// frame, so it grows one way and shrinks the other, and 320 x 240 needs no fitting.
INSTANTIATE_TEST_SUITE_P(
    Routes, ClipFramesTest,
    ::testing::Combine(::testing::Values(Route{"ByTheDialog", false, true}, Route{"Stretched", true, true},
                                         Route{"Centred", true, false}),
                       ::testing::Values(SizeCase{800, 600, 300, 500}, SizeCase{200, 300, 500, 400},
                                         SizeCase{320, 240, 320, 240})),
    [](const auto& info) {
        // The name is put together from letters, digits and underscores only, as GoogleTest
        // requires, and the sizes keep it unique within a route.
        const SizeCase size = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(size.widthA) + "x"
            + std::to_string(size.heightA) + "_" + std::to_string(size.widthB) + "x" + std::to_string(size.heightB);
    });

}  // namespace
