// Canvases: construction and the registry, lines and rectangles with the pen,
// fill and clipping, alpha blending (plain and stretched), convolution,
// inversion and point transforms, seen in the pixels they leave.

#include "ImagingTestSupport.h"

#include "formats/imaging/ImagingCanvases.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The Gray8 image as rows of '#' (255) and '.' (0).
std::vector<std::string> Picture(const TImageData& image)
{
    std::vector<std::string> rows;
    for (int32_t y = 0; y < image.Height; ++y) {
        std::string row;
        for (int32_t x = 0; x < image.Width; ++x) {
            // Gray8 rows are read without padding, one byte per pixel. A value between 0 and 255
            // shows as '?', so a partly blended pixel cannot pass for drawn or empty.
            const uint8_t v = image.Bits[y * image.Width + x];
            row += v == 255 ? '#' : (v == 0 ? '.' : '?');
        }
        rows.push_back(row);
    }
    return rows;
}

// Returns the message of the refusal, or an empty string after recording a failure if the canvas
// could be made. An exception of another type is not caught and fails the test by itself.
template <class Canvas = TImagingCanvas>
std::string ExpectRefusedCanvas(TImageData* image)
{
    try {
        Canvas canvas(image);
        ADD_FAILURE() << "canvas made";
    } catch (const EImagingCanvasError& e) {
        return e.Message().toStdString();
    }
    return {};
}

// Returns the refusal's message, or an empty string when the pair of factors is accepted.
std::string BlendingError(TBlendingFactor src, TBlendingFactor dst, TImagingCanvas& dest)
{
    try {
        TImagingCanvas::CheckBeforeBlending(src, dst, dest);
    } catch (const EImagingCanvasBlendingError& e) {
        return e.Message().toStdString();
    }
    return {};
}

Color32 Argb(uint32_t value)
{
    Color32 c;
    c.Color = value;
    return c;
}

}  // namespace

TEST(ImagingCanvas, ConstructionErrorsAndTheRegistry)
{
    EXPECT_EQ(ExpectRefusedCanvas(nullptr),
              "Invalid pointer (0000000000000000) to TImageData passed to TImagingCanvas constructor.");
    TImageData empty;
    // rfind with position 0 matches only at the start, so this is a prefix test. The rest of the
    // message holds an address that differs from run to run.
    EXPECT_EQ(ExpectRefusedCanvas(&empty).rfind("Invalid image data passed to TImagingCanvas constructor "
                                                "(Access violation encountered when getting info on image at address ",
                                                0),
              0u);
    Image dxt(4, 4, ifDXT1);
    EXPECT_EQ(ExpectRefusedCanvas(&dxt.d).rfind(
                  "Image passed to TImagingCanvas constructor is in unsupported format (Image @", 0),
              0u);
    // ifR8G8B8 suits the general canvas but not the A8R8G8B8 one. The message still names
    // TImagingCanvas, even though the derived class was asked for.
    Image rgb(2, 2, ifR8G8B8);
    EXPECT_EQ(ExpectRefusedCanvas<TFastARGB32Canvas>(&rgb.d).rfind(
                  "Image passed to TImagingCanvas constructor is in unsupported format (Image @", 0),
              0u);
    EXPECT_STREQ(FindBestCanvasForFormat(ifA8R8G8B8).Name, "TFastARGB32Canvas");
    EXPECT_STREQ(FindBestCanvasForFormat(ifR8G8B8).Name, "TImagingCanvas");
    // The lookup falls back to the general canvas for a format it has no special one for, even
    // though constructing that canvas on ifDXT1 is refused above. A found canvas is therefore no
    // promise that it can be made.
    EXPECT_STREQ(FindBestCanvasForFormat(ifDXT1).Name, "TImagingCanvas");
    Image argb(2, 2, ifA8R8G8B8);
    const std::unique_ptr<TImagingCanvas> canvas = FindBestCanvasForImage(argb.d).Create(&argb.d);
    EXPECT_NE(dynamic_cast<TFastARGB32Canvas*>(canvas.get()), nullptr);
    // A new canvas clears with opaque black and draws lines one white pixel wide.
    canvas->Clear();
    // A vertical line leaves out its lower end, so of the two pixels named only (0, 0) turns
    // white.
    canvas->Line(0, 0, 0, 1);
    EXPECT_EQ(canvas->GetPixel32(0, 0).Color, 0xFFFFFFFFu);
    EXPECT_EQ(canvas->GetPixel32(1, 0).Color, 0xFF000000u);
    EXPECT_EQ(canvas->GetPixel32(0, 1).Color, 0xFF000000u);
}

TEST(ImagingCanvas, LinesWithPenWidthAndClipping)
{
    // Horizontal and vertical lines leave out the end with the larger coordinate, whichever way
    // they are given: the vertical case from 4 to 1 paints rows 1 to 3. Sloped lines include both
    // ends. Wider pens repeat the line beside itself, and the clipping rectangle leaves out its
    // right and bottom edges.
    struct Case {
        const char* what;
        int32_t width;
        TRect clip;
        int32_t x1, y1, x2, y2;
        std::vector<std::string> expect;
    } cases[] = {
        {"horizontal 2..5 excludes 5",
         1,
         Rect(0, 0, 8, 6),
         2,
         3,
         5,
         3,
         {"........", "........", "........", "..###...", "........", "........"}},
        {"diagonal keeps both ends",
         1,
         Rect(0, 0, 8, 6),
         0,
         0,
         3,
         3,
         {"#.......", ".#......", "..#.....", "...#....", "........", "........"}},
        {"shallow slope drawn from its left end",
         1,
         Rect(0, 0, 8, 6),
         7,
         2,
         0,
         0,
         {"##......", "..####..", "......##", "........", "........", "........"}},
        {"vertical line, width 3",
         3,
         Rect(0, 0, 8, 6),
         4,
         4,
         4,
         1,
         {"........", "...###..", "...###..", "...###..", "........", "........"}},
        {"horizontal line, width 2: one row above",
         2,
         Rect(0, 0, 8, 6),
         1,
         3,
         4,
         3,
         {"........", "........", ".###....", ".###....", "........", "........"}},
        {"sloped line, width 3: copies above and below",
         3,
         Rect(0, 0, 8, 6),
         0,
         1,
         7,
         3,
         {"##......", "######..", "########", "..######", "......##", "........"}},
        {"steep line, width 2: a copy to the right",
         2,
         Rect(0, 0, 8, 6),
         1,
         0,
         3,
         5,
         {".##.....", ".##.....", "..##....", "..##....", "...##...", "...##..."}},
        {"clipped to the top left",
         1,
         Rect(0, 0, 3, 3),
         0,
         0,
         5,
         5,
         {"#.......", ".#......", "..#.....", "........", "........", "........"}},
        {"outside the clipping rectangle",
         1,
         Rect(0, 0, 3, 3),
         4,
         4,
         7,
         5,
         {"........", "........", "........", "........", "........", "........"}},
    };
    for (const Case& c : cases) {
        // Every case gets a fresh image and canvas, because pen width, clip and earlier pixels
        // would otherwise carry over. The new image is black and the default pen white, which
        // gives '.' and '#'.
        Image image(8, 6, ifGray8);
        TImagingCanvas canvas(&image.d);
        canvas.SetPenWidth(c.width);
        canvas.SetClipRect(c.clip);
        canvas.Line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Picture(image.d), c.expect) << c.what;
    }
    Image image(8, 6, ifGray8);
    TImagingCanvas canvas(&image.d);
    // With pmClear the pen paints nothing, neither through Line nor through HorzLine, which is
    // called directly here.
    canvas.SetPenMode(pmClear);
    canvas.Line(0, 0, 5, 5);
    canvas.HorzLine(0, 5, 1);
    EXPECT_EQ(Picture(image.d), std::vector<std::string>(6, "........"));
}

TEST(ImagingCanvas, FillRectAndClear)
{
    Image image(6, 4, ifR8G8B8);
    TImagingCanvas canvas(&image.d);
    canvas.SetFillColor32(0xFF102030);
    // The rectangle leaves out its right and bottom edges, so the fill reaches x 1 to 3 and y 1 to
    // 2. That makes (3, 2) the last filled pixel and (4, 2) the first one left alone.
    canvas.SetClipRect(Rect(1, 1, 4, 3));
    canvas.FillRect(Rect(0, 0, 6, 4));
    EXPECT_EQ(ImageGetPixel32(image.d, 1, 1).Color, 0xFF102030u);
    EXPECT_EQ(ImageGetPixel32(image.d, 3, 2).Color, 0xFF102030u);
    EXPECT_EQ(ImageGetPixel32(image.d, 4, 2).Color, 0xFF000000u);
    EXPECT_EQ(ImageGetPixel32(image.d, 0, 0).Color, 0xFF000000u);

    canvas.SetFillColor32(0xFFFFFFFF);
    // fmClear turns filling off; it does not erase. The pixel checked next keeps its old colour
    // although the fill colour is now white.
    canvas.SetFillMode(fmClear);
    canvas.FillRect(Rect(0, 0, 6, 4));
    EXPECT_EQ(ImageGetPixel32(image.d, 1, 1).Color, 0xFF102030u);
    canvas.Clear();  // the whole image, whatever the clip and the fill mode
    EXPECT_EQ(ImageGetPixel32(image.d, 0, 0).Color, 0xFFFFFFFFu);
    EXPECT_EQ(ImageGetPixel32(image.d, 5, 3).Color, 0xFFFFFFFFu);

    // A clipping rectangle past the image is kept inside it.
    canvas.SetClipRect(Rect(-5, -5, 50, 50));
    EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 6, 4));
    // x = 6 is one past the row. Unchecked, the write would land on the first pixel of the next
    // row, so that is the pixel examined.
    canvas.SetPixel32(6, 0, Argb(0));
    EXPECT_EQ(ImageGetPixel32(image.d, 0, 1).Color, 0xFFFFFFFFu);
}

// Each source pixel over each destination pixel, by the floating rule of the
// general canvas and by the byte rule of the A8R8G8B8 canvas.
TEST(ImagingCanvas, DrawWithAlpha)
{
    // The two rules may differ slightly, so each has its own expected value. Half red over blue is
    // 255 * 128 / 255 = 128 red and 127 blue by the floating rule, while the byte rule gives 127
    // for both. Over nothing the byte rule is one off in alpha and two off in red.
    struct Case {
        uint32_t source, dest, floatRule, byteRule;
    } cases[] = {
        {0xFF112233, 0xFF0000FF, 0xFF112233, 0xFF112233},  // opaque replaces
        {0xFFFFFFFF, 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF},  // opaque keeps its colour over nothing
        {0x00FF0000, 0x805060A0, 0x805060A0, 0x805060A0},  // transparent leaves the destination
        {0x80FF0000, 0xFF0000FF, 0xFF80007F, 0xFF7F007F},  // half red over opaque blue
        {0x80FF0000, 0x00000000, 0x80FF0000, 0x81FD0000},  // half red over nothing
    };
    for (const Case& c : cases) {
        // The floating and byte draws get separate destinations, since each draw overwrites the
        // pixel it blends with.
        Image src(1, 1, ifA8R8G8B8), dstFloat(1, 1, ifA8R8G8B8), dstByte(1, 1, ifA8R8G8B8);
        std::memcpy(src.d.Bits.get(), &c.source, 4);
        std::memcpy(dstFloat.d.Bits.get(), &c.dest, 4);
        std::memcpy(dstByte.d.Bits.get(), &c.dest, 4);
        TImagingCanvas general(&src.d), generalDest(&dstFloat.d);
        general.DrawAlpha(Rect(0, 0, 1, 1), generalDest, 0, 0);
        EXPECT_EQ(ImageGetPixel32(dstFloat.d, 0, 0).Color, c.floatRule) << std::hex << c.source << " over " << c.dest;
        // Source and destination must both be the A8R8G8B8 canvas for the byte rule to apply; the
        // pair above uses the general canvas on the same format.
        TFastARGB32Canvas fast(&src.d), fastDest(&dstByte.d);
        fast.DrawAlpha(Rect(0, 0, 1, 1), fastDest, 0, 0);
        EXPECT_EQ(ImageGetPixel32(dstByte.d, 0, 0).Color, c.byteRule) << std::hex << c.source << " over " << c.dest;
    }
}

TEST(ImagingCanvas, DrawIsClippedToBothImagesAndToTheClipRect)
{
    Image src(4, 4, ifA8R8G8B8), dst(4, 4, ifR8G8B8);
    // Each source pixel carries its own number, y * 4 + x + 1, in blue, so the result shows which
    // source pixel arrived where.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            ImageSetPixel32(src.d, x, y, Argb(0xFF000000u | uint32_t(y * 4 + x + 1)));
    TFastARGB32Canvas source(&src.d);
    TImagingCanvas dest(&dst.d);
    dest.SetClipRect(Rect(0, 0, 4, 1));
    source.DrawAlpha(Rect(0, 0, 4, 4), dest, -2, -2);  // falls back to the floating rule: another canvas class
    // Drawing at (-2, -2) puts source pixel (2, 2) at the origin: 2 * 4 + 2 + 1 = 11, or 0x0B,
    // with 0x0C to its right. Pixel (2, 0) would need source column 4, which does not exist, and
    // (0, 1) lies below the one-row clip.
    EXPECT_EQ(ImageGetPixel32(dst.d, 0, 0).Color, 0xFF00000Bu);
    EXPECT_EQ(ImageGetPixel32(dst.d, 1, 0).Color, 0xFF00000Cu);
    EXPECT_EQ(ImageGetPixel32(dst.d, 2, 0).Color, 0xFF000000u);
    EXPECT_EQ(ImageGetPixel32(dst.d, 0, 1).Color, 0xFF000000u);
}

TEST(ImagingCanvas, BlendingErrors)
{
    Image indexed(2, 2, ifIndex8), argb(2, 2, ifA8R8G8B8);
    TImagingCanvas source(&argb.d), dest(&indexed.d);
    try {
        // An indexed pixel is a palette position, so there is no colour to mix in place. Both the
        // plain and the stretched draw must refuse before touching the destination.
        source.DrawAlpha(Rect(0, 0, 2, 2), dest, 0, 0);
        ADD_FAILURE() << "drawn onto an indexed image";
    } catch (const EImagingCanvasBlendingError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Blending destination canvas cannot be in indexed mode."));
    }
    EXPECT_THROW(source.StretchDrawAlpha(Rect(0, 0, 2, 2), dest, Rect(0, 0, 2, 2), rfBilinear),
                 EImagingCanvasBlendingError);
    TImagingCanvas fine(&argb.d);
    // A side may not use its own colour as its factor: the source factor cannot be built from the
    // source colour, nor the destination factor from the destination colour. The usual alpha pair
    // passes, which shows as an empty message.
    EXPECT_EQ(BlendingError(bfSrcColor, bfIgnore, fine),
              "Invalid source blending factor. Check the documentation for TBlendingFactor.");
    EXPECT_EQ(BlendingError(bfOneMinusSrcColor, bfIgnore, fine),
              "Invalid source blending factor. Check the documentation for TBlendingFactor.");
    EXPECT_EQ(BlendingError(bfIgnore, bfDstColor, fine),
              "Invalid destination blending factor. Check the documentation for TBlendingFactor.");
    EXPECT_EQ(BlendingError(bfIgnore, bfOneMinusDstColor, fine),
              "Invalid destination blending factor. Check the documentation for TBlendingFactor.");
    EXPECT_EQ(BlendingError(bfSrcAlpha, bfOneMinusSrcAlpha, fine), "");
}

// [0, 255] stretched to four pixels: both canvases sample the same places
// (the byte canvas in 16.16 fixed point with its first sample clamped to the
// first pixel), and an opaque result replaces the destination.
TEST(ImagingCanvas, StretchDrawWithAlpha)
{
    for (const TResizeFilter filter : {rfNearest, rfBilinear, rfBicubic})
        for (const bool fastSource : {false, true}) {
            Image src(2, 1, ifA8R8G8B8), dst(6, 2, ifA8R8G8B8);
            ImageSetPixel32(src.d, 0, 0, Argb(0xFF000000));
            ImageSetPixel32(src.d, 1, 0, Argb(0xFFFFFFFF));
            // 0x11 marks untouched pixels. It must survive to the left and right of the target and
            // in the row above it.
            std::memset(dst.d.Bits.get(), 0x11, size_t(dst.d.Size));
            std::unique_ptr<TImagingCanvas> source
                = fastSource ? std::make_unique<TFastARGB32Canvas>(&src.d) : std::make_unique<TImagingCanvas>(&src.d);
            TFastARGB32Canvas dest(&dst.d);
            dest.SetClipRect(Rect(0, 0, 5, 2));
            source->StretchDrawAlpha(Rect(0, 0, 2, 1), dest, Rect(1, 1, 5, 2), filter);
            std::vector<uint8_t> red;
            for (int32_t x = 0; x < 6; ++x)
                red.push_back(ImageGetPixel32(dst.d, x, 1).R);
            // The four target pixels sample the source at -0.25, 0.25, 0.75 and 1.25, counted from
            // the first pixel's centre. Bilinear gives 255 * 0.25 = 64 and 255 * 0.75 = 191 in the
            // middle. Bicubic is steeper with 52 and 203, the values Catmull-Rom weights give with
            // the edge pixels repeated.
            const std::vector<uint8_t> expect = filter == rfNearest ? std::vector<uint8_t>{0x11, 0, 0, 255, 255, 0x11}
                : filter == rfBilinear                              ? std::vector<uint8_t>{0x11, 0, 64, 191, 255, 0x11}
                                                                    : std::vector<uint8_t>{0x11, 0, 52, 203, 255, 0x11};
            EXPECT_EQ(red, expect) << "filter " << filter << (fastSource ? " fast" : " general");
            EXPECT_EQ(ImageGetPixel32(dst.d, 2, 1).A, 255);
            EXPECT_EQ(ImageGetPixel32(dst.d, 2, 0).Color, 0x11111111u);
        }
}

TEST(ImagingCanvas, Convolution)
{
    // A box blur of one bright pixel: every pixel sees it once (edges clamped).
    Image gray(3, 3, ifGray8);
    gray.d.Bits[4] = 90;
    TImagingCanvas blur(&gray.d);
    const int32_t box[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The nine products are summed and divided by 9, so the single 90 becomes 10 wherever the
    // kernel covers it. In a 3 x 3 image that is every pixel, corners included.
    blur.ApplyConvolution(box, 3, 9, 0.0f, true);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(gray.d.Bits.get()), 9), QByteArray(9, char(10)));

    // Sharpening one pixel of 200 among 100s: 600 at the centre, 0 beside it,
    // limited to 0..1 with clamping; alpha kept.
    const int32_t sharpen[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    // The centre is 5 * 200 - 4 * 100 = 600. The pixel above it is 5 * 100 - 200 - 3 * 100 = 0,
    // with its missing upper neighbour replaced by itself. A floating-point image is needed here
    // because a byte format could not hold 600 / 255 when clamping is off.
    for (const bool clamp : {true, false}) {
        Image image(3, 3, ifA32R32G32B32F);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x) {
                const float v = (x == 1 && y == 1 ? 200.0f : 100.0f) / 255.0f;
                ImageSetPixelFP(image.d, x, y, ColorFP{v, v, v, 0.5f});
            }
        TImagingCanvas canvas(&image.d);
        canvas.ApplyConvolution(sharpen, 3, 1, 0.0f, clamp);
        const ColorFP centre = ImageGetPixelFP(image.d, 1, 1), side = ImageGetPixelFP(image.d, 1, 0);
        EXPECT_NEAR(centre.R, clamp ? 1.0f : 600.0f / 255.0f, 1e-5);
        EXPECT_NEAR(side.G, 0.0f, 1e-5);
        EXPECT_EQ(centre.A, 0.5f);
    }

    // Only the clipping rectangle changes, and its edges are clamped to it.
    Image row(5, 1, ifGray8);
    std::memcpy(row.d.Bits.get(), "\x0a\x14\x1e\x28\x32", 5);
    TImagingCanvas clipped(&row.d);
    clipped.SetClipRect(Rect(1, 0, 4, 1));
    // The one weight sits right of the kernel's centre, so each pixel takes its right neighbour's
    // value. With 10, 20, 30, 40, 50 and the clip over positions 1 to 3, the first two become 30
    // and 40. Position 3 keeps 40, because its neighbour 50 lies outside the clip and the edge is
    // repeated instead.
    const int32_t shiftLeft[9] = {0, 0, 0, 0, 0, 1, 0, 0, 0};
    clipped.ApplyConvolution(shiftLeft, 3, 1, 0.0f, true);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(row.d.Bits.get()), 5), QByteArray("\x0a\x1e\x28\x28\x32", 5));
}

TEST(ImagingCanvas, InvertAndPointTransform)
{
    Image argb(2, 1, ifA8R8G8B8), rgb(2, 1, ifR8G8B8);
    const uint32_t argbPixels[2] = {0x40102030, 0x40102030};
    std::memcpy(argb.d.Bits.get(), argbPixels, 8);
    std::memcpy(rgb.d.Bits.get(), "\x30\x20\x10\x30\x20\x10", 6);
    TFastARGB32Canvas fast(&argb.d);
    // Both pixels start equal and the clip covers just the second, so the first shows that nothing
    // outside is inverted. Alpha stays at 0x40 while each colour byte c becomes 255 - c, for
    // example 0x10 to 0xEF.
    fast.SetClipRect(Rect(1, 0, 2, 1));
    fast.InvertColors();
    EXPECT_EQ(ImageGetPixel32(argb.d, 0, 0).Color, 0x40102030u);
    EXPECT_EQ(ImageGetPixel32(argb.d, 1, 0).Color, 0x40EFDFCFu);
    TImagingCanvas general(&rgb.d);
    general.InvertColors();
    EXPECT_EQ(ImageGetPixel32(rgb.d, 0, 0).Color, 0xFFEFDFCFu);

    // A routine of three parameters: red scaled by the first, blue set to the second.
    TImagingCanvas transform(&argb.d);
    // The source is pixel 0, still 0x40102030 after the clipped inversion. Red 0x10 is halved to
    // 0x08, green stays 0x20 and blue becomes 1.0, or 0xFF. ColorFP lists blue first, so swapping
    // the order in the lambda would exchange red and blue. The third parameter is unnamed because
    // this routine does not use it.
    transform.PointTransform(
        [](const ColorFP& p, float scale, float blue, float) {
            return ColorFP{blue, p.G, p.R * scale, p.A};
        },
        0.5f, 1.0f, 0.0f);
    EXPECT_EQ(ImageGetPixel32(argb.d, 0, 0).Color, 0x400820FFu);
}
