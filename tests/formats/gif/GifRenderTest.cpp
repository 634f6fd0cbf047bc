// Rendering frames to bitmaps and masks, and drawing them scaled, tiled and
// transparent; the composed first frame.
#include "GifTestSupport.h"

#include "formats/gif/GifLookup.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "tests/support/HeapPeak.h"

#include <gtest/gtest.h>

namespace {

TColor RgbColor(const Rgb& c) { return RGB(c[0], c[1], c[2]); }

// A picture of the given screen with one frame.
Loaded OneFrame(int screenWidth, int screenHeight, FrameSpec frame)
{
    // Encodes the one frame with giflib and reads it back, so the tests render a picture that came
    // through the reader. The four colours of Four are its global table.
    return LoadGif(EncodeWithGiflib({screenWidth, screenHeight, Four, 0, {std::move(frame)}}));
}

}  // namespace

TEST(GifRender, FrameBitmapHoldsTheTableColors)
{
    FrameSpec frame = PatternFrame(7, 5, 4);
    Loaded loaded = OneFrame(7, 5, frame);
    TGIFSubImage& f = *loaded.picture->Frame(0);
    // Both copies change together, so the expected indexes stay in step. This has to come before
    // FrameBitmap, which renders once and keeps the result.
    f.Pixels[3] = frame.pixels[3] = 200;  // beyond the table
    std::vector<QString> progress;
    // Notes stage, percentage and message of each report: stage 0 opens the rendering, 1 is under
    // way and 2 closes it at 100.
    loaded.picture->OnProgress
        = [&](TGraphic*, TProgressStage stage, uint8_t percent, bool, const TRect&, const QString& message) {
              progress.push_back(QStringLiteral("%1 %2 %3").arg(int(stage)).arg(percent).arg(message));
          };
    TBitmap* bitmap = f.FrameBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->PixelFormat(), pf8bit);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const int index = frame.pixels[size_t(y) * 7 + size_t(x)];
            EXPECT_EQ(bitmap->PixelColor(x, y), index < 4 ? RgbColor(Four[size_t(index)]) : clBlack) << x << "," << y;
        }
    EXPECT_EQ(f.FrameBitmap(), bitmap) << "rendered once";
    EXPECT_EQ(progress,
              (std::vector<QString>{QStringLiteral("0 0 Rendering..."), QStringLiteral("1 0 Rendering..."),
                                    QStringLiteral("2 100 Rendering...")}));
    EXPECT_FALSE(f.MaskReady());
    EXPECT_TRUE(loaded.warnings.isEmpty());
}

TEST(GifRender, MaskMarksTransparentPixels)
{
    FrameSpec frame = PatternFrame(9, 3, 4);
    frame.transparentIndex = 2;
    Loaded loaded = OneFrame(9, 3, frame);
    TGIFSubImage& f = *loaded.picture->Frame(0);
    // MaskReady is asked before Mask is read, and the test has not called FrameBitmap up to here.
    // In the 1-bit mask white stands for transparent, black for painted.
    ASSERT_TRUE(f.MaskReady());
    ASSERT_NE(f.Mask, nullptr);
    EXPECT_EQ(f.Mask->PixelFormat(), pf1bit);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(f.Mask->PixelColor(x, y), frame.pixels[size_t(y) * 9 + size_t(x)] == 2 ? clWhite : clBlack)
                << x << "," << y;

    // Transparent, but no pixel uses the index: no mask.
    FrameSpec opaque = Solid(0, 0, 4, 4, 1);
    // The frame uses index 1 throughout, so Transparent stays set while MaskReady is false.
    // Transparent drawing then has no mask to work with and paints the frame whole.
    opaque.transparentIndex = 3;
    Loaded unused = OneFrame(4, 4, opaque);
    EXPECT_TRUE(unused.picture->Frame(0)->Transparent);
    EXPECT_FALSE(unused.picture->Frame(0)->MaskReady());
    unused.picture->DrawOptions |= goDrawTransparent;
    TBitmap target(4, 4, pf24bit);
    unused.picture->Draw(target.Canvas(), Rect(0, 0, 4, 4));
    EXPECT_EQ(target.PixelColor(3, 3), clLime) << "drawn opaque";
}

TEST(GifRender, FramePlaceIsScaledIntoTheRectangle)
{
    Loaded loaded = OneFrame(40, 40, Solid(10, 10, 20, 20, 0));
    TBitmap target(80, 80, pf24bit);
    // The 40 x 40 screen is doubled, so the frame from 10 to 30 lands on 20 to 60, the end
    // excluded. The points test both sides of its edges: 19 is white and 20 red, 59 red and 60
    // white.
    loaded.picture->Draw(target.Canvas(), Rect(0, 0, 80, 80));
    for (const auto& [x, y, color] : {std::tuple{19, 40, clWhite},
                                      {20, 40, clRed},
                                      {59, 20, clRed},
                                      {60, 40, clWhite},
                                      {40, 19, clWhite},
                                      {40, 59, clRed},
                                      {40, 60, clWhite}})
        EXPECT_EQ(target.PixelColor(x, y), color) << x << "," << y;
}

TEST(GifRender, TilesRepeatEveryPictureWidth)
{
    FrameSpec frame = PatternFrame(40, 40, 4, 1, 2);
    Loaded loaded = OneFrame(40, 40, frame);
    loaded.picture->DrawOptions |= goTileFrames;
    TBitmap target(100, 100, pf24bit);
    // Copies start at 0, 40 and 80; the last one is cut off at 100 after half its size, which the
    // modulo below covers.
    loaded.picture->Draw(target.Canvas(), Rect(0, 0, 100, 100));
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            wrong += target.PixelColor(x, y) != RgbColor(Four[frame.pixels[size_t((y % 40) * 40 + x % 40)]]);
    EXPECT_EQ(wrong, 0);
}

TEST(GifRender, TransparentPixelsKeepTheTarget)
{
    FrameSpec frame = PatternFrame(6, 6, 4);
    frame.transparentIndex = 1;
    for (bool transparent : {true, false}) {
        Loaded loaded = OneFrame(6, 6, frame);
        loaded.picture->DrawOptions = transparent ? goDrawTransparent : 0;
        TBitmap target(6, 6, pf24bit);
        // A colour that the frame's table does not have, so a kept pixel cannot be mistaken for a
        // painted one.
        target.Canvas().Brush.Color = RGB(1, 2, 3);
        target.Canvas().FillRect(Rect(0, 0, 6, 6));
        loaded.picture->Draw(target.Canvas(), Rect(0, 0, 6, 6));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                const int index = frame.pixels[size_t(y) * 6 + size_t(x)];
                const TColor expected = transparent && index == 1 ? RGB(1, 2, 3) : RgbColor(Four[size_t(index)]);
                EXPECT_EQ(target.PixelColor(x, y), expected) << transparent << " " << x << "," << y;
            }
    }
}

TEST(GifRender, RowsWrittenStraightEqualTheDrawnImage)
{
    // A frame landing at its own size on a 24-bit bitmap is written there row
    // by row; on a 32-bit one it goes through its full-colour image. Both show
    // the same pixels: opaque or with its mask, an index past the table black,
    // and a place reaching past any side of the target.
    FrameSpec frame = PatternFrame(9, 7, 4);
    frame.transparentIndex = 1;
    // All three rectangles measure 9 x 7, the frame's size, on a target of 8 x 6. The first and
    // last run over the right and bottom edges, the second over the left and top.
    for (bool transparent : {false, true})
        for (const TRect& rect : {Rect(0, 0, 9, 7), Rect(-3, -2, 6, 5), Rect(4, 3, 13, 10)}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2,%3").arg(transparent).arg(rect.Left).arg(rect.Top).toStdString());
            QImage shown[2];
            for (TPixelFormat format : {pf24bit, pf32bit}) {
                // Loaded again for each format, so neither drawing finds images that the other one
                // left behind.
                Loaded loaded = OneFrame(9, 7, frame);
                loaded.picture->Frame(0)->Pixels[10] = 200;  // beyond the table, at 1,1
                TBitmap target(8, 6, format);
                target.Canvas().Brush.Color = RGB(1, 2, 3);
                target.Canvas().FillRect(Rect(0, 0, 8, 6));
                loaded.picture->Frame(0)->DrawFrame(target.Canvas(), rect, false, transparent);
                // Both results are brought to one QImage format, as images of different formats do
                // not compare equal.
                shown[format == pf32bit] = target.ToQImage().convertToFormat(QImage::Format_RGB32);
            }
            EXPECT_EQ(shown[0], shown[1]);
            // Pixel 10 of a frame 9 wide lies at 1,1. Placed at -3,-2 it falls on -2,-1, outside
            // the target, and is not looked up; at 4,3 it shows at 5,4.
            const QPoint past = QPoint(1, 1) + QPoint(rect.Left, rect.Top);
            if (QRect(0, 0, 8, 6).contains(past)) {
                EXPECT_EQ(shown[0].pixel(past), qRgb(0, 0, 0)) << "index 200";
            }
        }
}

TEST(GifRender, ComposedBitmapOfTheFirstFrame)
{
    FrameSpec full = PatternFrame(5, 4, 4);
    Loaded covering = OneFrame(5, 4, full);
    TBitmap* copy = covering.picture->ComposedBitmap();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->PixelColor(4, 3), RgbColor(Four[full.pixels.back()]));
    EXPECT_EQ(covering.picture->ComposedBitmap(), copy);

    // The frame covers x 2 to 4 and y 1 to 2 of the 8 x 6 screen; the composed bitmap has the
    // screen's size and is white around it.
    Loaded smaller = OneFrame(8, 6, Solid(2, 1, 3, 2, 2));
    TBitmap* composed = smaller.picture->ComposedBitmap();
    ASSERT_NE(composed, nullptr);
    EXPECT_EQ(composed->Width(), 8);
    EXPECT_EQ(composed->Height(), 6);
    EXPECT_EQ(composed->PixelColor(2, 1), clBlue);
    EXPECT_EQ(composed->PixelColor(4, 2), clBlue);
    EXPECT_EQ(composed->PixelColor(5, 2), clWhite);
    EXPECT_EQ(composed->PixelColor(1, 1), clWhite);
    composed->SetPixelColor(1, 1, clRed);  // kept, the composed bitmap would show it again
    int changes = 0;
    smaller.picture->OnChange = [&](void*) { ++changes; };
    // Frees the bitmap behind composed, so that pointer must not be used from here on and the next
    // call fetches a new one.
    smaller.picture->SetPalette(MakeWebPalette());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(smaller.picture->ComposedBitmap()->PixelColor(1, 1), clWhite)
        << "a new palette frees the composed bitmap: it is composed again";
    TGIFImage empty;
    EXPECT_EQ(empty.ComposedBitmap(), nullptr);
}

TEST(GifRender, PaletteDisplaysGetDitheredWebColors)
{
    FrameSpec frame = PatternFrame(8, 4, 4);
    frame.transparentIndex = 0;
    Loaded plain = OneFrame(8, 4, frame);
    EXPECT_FALSE(plain.picture->DitherWanted());
    PaletteDisplay = true;
    Loaded dithered = OneFrame(8, 4, frame);
    EXPECT_TRUE(dithered.picture->DitherWanted());
    TGIFSubImage& f = *dithered.picture->Frame(0);
    TBitmap* bitmap = f.FrameBitmap();
    // The flag is global: it is cleared before the next ASSERT, which returns from the test on
    // failure and would leave it set for later tests.
    PaletteDisplay = false;
    ASSERT_NE(bitmap, nullptr);
    const TLogPalette web = *MakeWebPalette();
    for (size_t i = 0; i < web.size(); ++i)
        EXPECT_EQ(bitmap->Palette()[i], (TRGBQuad{web[i].peBlue, web[i].peGreen, web[i].peRed, 0}));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const int index = frame.pixels[size_t(y) * 8 + size_t(x)];
            // Mask is read without a call of MaskReady, so it must exist once FrameBitmap has
            // returned.
            EXPECT_EQ(f.Mask->PixelColor(x, y), index == 0 ? clWhite : clBlack);
            if (index != 0) {  // the four table colours are web colours: no error to spread
                EXPECT_EQ(bitmap->PixelColor(x, y), RgbColor(Four[size_t(index)])) << x << "," << y;
            }
        }
}

TEST(GifRender, PictureWithoutColorTables)
{
    // Flags 00 in both descriptors mean no colour table at all. The bytes 44 34 05 hold clear 4
    // and the pixels 0, 1, 2 as three-bit codes; the code table then has eight entries, so 3 and
    // the end code 5 follow in four bits.
    Loaded loaded = LoadGif(QByteArray::fromHex("474946383961"
                                                "0300"
                                                "0300"
                                                "00"
                                                "00"
                                                "00"
                                                "2c"
                                                "0000"
                                                "0000"
                                                "0200"
                                                "0200"
                                                "00"
                                                "02"
                                                "03"
                                                "443405"
                                                "00"
                                                "3b"));
    // Reading succeeds, as indexes need no colours; the error comes with rendering.
    EXPECT_EQ(PixelsOf(*loaded.picture->Frame(0)), (std::vector<uint8_t>{0, 1, 2, 3}));
    try {
        loaded.picture->Frame(0)->FrameBitmap();
        FAIL() << "rendered without colours";
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No global or local color table defined"));
    }
}

TEST(GifRender, PlayingALongAnimationKeepsOnlyAFewFullColourFrames)
{
    if (!heap_peak::Available())
        GTEST_SKIP() << "the heap is measured through the sanitizer's hooks";
    constexpr int Width = 200, Height = 150, Frames = 40;
    GifSpec spec{Width, Height, {}, 0, {}};
    for (int i = 0; i < 256; ++i)
        spec.globalColors.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
    for (int n = 0; n < Frames; ++n) {
        FrameSpec frame;
        frame.width = Width, frame.height = Height;
        frame.pixels.assign(size_t(Width) * Height, uint8_t(n * 5));
        spec.frames.push_back(std::move(frame));
    }
    Loaded loaded = LoadGif(EncodeWithGiflib(spec));
    TBitmap target(Width, Height, pf24bit);
    const TRect whole = Rect(0, 0, Width, Height);
    // The first frame shown, as a still picture shows it.
    loaded.picture->Frame(0)->DrawFrame(target.Canvas(), whole, false, false);
    // What the first drawing took is left out of the rise measured from here.
    heap_peak::Reset();
    // The second round meets frames that have been drawn before, when a cache that never let go
    // would be fullest.
    for (int round = 0; round < 2; ++round)
        for (int n = 0; n < Frames; ++n) {
            loaded.picture->Frame(n)->DrawFrame(target.Canvas(), whole, false, false);
            const Rgb& want = spec.globalColors[size_t(n) * 5];
            // The colour in the middle shows that this frame was really drawn and not one before
            // it, as neighbouring frames differ.
            ASSERT_EQ(target.PixelColor(Width / 2, Height / 2), RgbColor(want)) << round << " " << n;
        }
    // Each frame keeps its 8-bit bitmap; full-colour images only for a few.
    const int64_t eightBit = int64_t(Frames) * Width * Height;
    const int64_t fullColour = int64_t(Width) * Height * 4;
    // The 8-bit bitmaps take 40 * 200 * 150 = 1,200,000 bytes and a full-colour image 120,000, so
    // the limit is 1,800,000 + 960,000 = 2,760,000. Keeping all forty full-colour images would
    // need 4,800,000 and fail.
    EXPECT_LT(heap_peak::RiseSinceReset(), eightBit * 3 / 2 + 8 * fullColour);
}
