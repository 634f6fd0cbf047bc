// YUV frames in device-independent bitmaps, decoded by their code and
// compared with FFmpeg's conversion of the same frame to 24-bit colour.
#include "acquire/container/YuvFrames.h"
#include "acquire/twain/TwainSession.h"
#include "tests/support/Files.h"
#include "tests/support/Tools.h"
#include "tests/support/twain/ScriptedSource.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cstring>
#include <functional>

using namespace twain;

namespace {

// Both sizes divide evenly by every chroma block and pixel group used below, up to 4 x 4 blocks
// and groups of eight. Every row also comes out a multiple of four bytes, so none needs padding.
constexpr int W = 16, H = 8;
using Bytes = std::vector<uint8_t>;

// A frame as planes: luma at every lumaStep-th pixel of a row, chroma for
// sx x sy pixels; values within the studio range.
struct Frame {
    int sx, sy, lumaStep;
    Bytes y, u, v;
    int Cw() const { return W / sx; }
    // The accessors take pixel coordinates and find the sample that covers them. With a luma step
    // of 2, pixels 6 and 7 both read sample 3; with 4 x 4 chroma, pixel 5 of row 6 reads sample 1
    // * 4 + 1 = 5.
    uint8_t Y(int x, int r) const { return y[size_t(r) * size_t(W / lumaStep) + size_t(x / lumaStep)]; }
    uint8_t U(int x, int r) const { return u[size_t(r / sy) * size_t(Cw()) + size_t(x / sx)]; }
    uint8_t V(int x, int r) const { return v[size_t(r / sy) * size_t(Cw()) + size_t(x / sx)]; }
};

// The upper bounds are exclusive, so luma runs from 16 to 235 and chroma from 16 to 240. For 2 x 2
// chroma this makes 128 luma values and 32 each of U and V.
Frame MakeFrame(int sx, int sy, int lumaStep, QRandomGenerator& random)
{
    Frame f{sx, sy, lumaStep, {}, {}, {}};
    for (int i = 0; i < W / lumaStep * H; ++i)
        f.y.push_back(uint8_t(random.bounded(16, 236)));
    for (int i = 0; i < W / sx * (H / sy); ++i) {
        f.u.push_back(uint8_t(random.bounded(16, 241)));
        f.v.push_back(uint8_t(random.bounded(16, 241)));
    }
    return f;
}

// The frame as FFmpeg's planar format of its chroma sampling, luma at every pixel.
Bytes PlanarForFfmpeg(const Frame& f)
{
    Bytes out;
    // Reading through the accessor repeats luma that is stored only at every second pixel, so the
    // plane has W * H bytes whatever the step. Chroma stays at its own sampling, U before V.
    for (int r = 0; r < H; ++r)
        for (int x = 0; x < W; ++x)
            out.push_back(f.Y(x, r));
    for (const Bytes* plane : {&f.u, &f.v})
        out.insert(out.end(), plane->begin(), plane->end());
    return out;
}

const char* PlanarName(const Frame& f)
{
    // Width and height of the chroma block form one two-digit key: 4 wide and 1 high gives 41. The
    // default serves the 1 x 1 frames.
    switch (f.sx * 10 + f.sy) {
    case 22: return "yuv420p";
    case 44: return "yuv410p";
    case 21: return "yuv422p";
    case 41: return "yuv411p";
    default: return "yuv444p";
    }
}

// Rows of a packed frame, each from a group of pixels at a time.
Bytes Packed(const Frame& f, int groupPixels, const std::function<Bytes(const Frame&, int, int)>& group)
{
    // The callback gets the first pixel of its group and may read on to the group's last one, so
    // groupPixels has to divide W.
    Bytes out;
    for (int r = 0; r < H; ++r)
        for (int x = 0; x < W; x += groupPixels) {
            const Bytes g = group(f, x, r);
            out.insert(out.end(), g.begin(), g.end());
        }
    return out;
}

Bytes Reversed(const Bytes& frame)
{
    // The row length is taken from the total, 192 / 8 = 24 bytes at 12 bits a pixel. That holds
    // only for packed frames, whose rows are alike; planes would be cut in the wrong places.
    const size_t stride = frame.size() / H;
    Bytes out;
    for (int r = H - 1; r >= 0; --r)
        out.insert(out.end(), frame.begin() + long(r * stride), frame.begin() + long((r + 1) * stride));
    return out;
}

// A bitmap header of the frame's code, positive height.
Bytes Header(const char* code, int bits)
{
    // The header is 40 bytes: size, width and height in the first twelve, the plane count at 12,
    // the bit depth at 14 and the four-character code at 16. The rest stays zero, the image size
    // included, so the decoder has to work that out itself.
    Bytes dib(40, 0);
    const int32_t fields[] = {40, W, H};
    std::memcpy(dib.data(), fields, sizeof fields);
    dib[12] = 1;
    dib[14] = uint8_t(bits);
    std::memcpy(dib.data() + 16, code, 4);
    return dib;
}

// FFmpeg's conversion of a frame to blue, green, red rows, chroma given to
// each pixel it covers.
Bytes FfmpegBgr(const Bytes& frame, const QStringList& input)
{
    // A raw frame says nothing about itself, so size and layout go on the command line; the 16x8
    // there must be kept in step with W and H. Nearest-neighbour scaling gives each pixel the
    // chroma sample that covers it, where smoothing would blend neighbouring samples.
    TempFolder folder;
    folder.write(QStringLiteral("frame.raw"),
                 QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size())));
    const QByteArray out = RunTool(QStringLiteral("ffmpeg"),
                                   QStringList{"-v", "error", "-f", "rawvideo", "-video_size", "16x8"} + input
                                       + QStringList{"-i", folder.native("frame.raw"), "-sws_flags",
                                                     "neighbor+accurate_rnd+full_chroma_int", "-f", "rawvideo",
                                                     "-pix_fmt", "bgr24", "pipe:1"});
    return Bytes(out.begin(), out.end());
}

Bytes Rows(TIEBitmap& bitmap)
{
    Bytes out;
    // Reads from the top row down, the order in which FFmpeg writes its rows. A row of 3 * 16 = 48
    // bytes has no padding to skip.
    for (int y = 0; y < bitmap.Height(); ++y)
        out.insert(out.end(), bitmap.ScanlinePtr(y), bitmap.ScanlinePtr(y) + 3 * W);
    return out;
}

int LargestDifference(const Bytes& a, const Bytes& b)
{
    // Frames of different size start at 256, more than two bytes can ever differ. A short or empty
    // output from the tool therefore fails the comparison instead of passing on the part that
    // matches.
    int largest = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

// One code under test. Both functions are given the same frame, so the two decoders start from the
// same samples even where the byte layouts differ. The bit depth goes into the header and is also
// the result expected from the decoder.
struct Case {
    const char* code;
    int bits, sx, sy, lumaStep;
    // The frame as the bitmap holds it, and as FFmpeg reads it with its options.
    std::function<Bytes(const Frame&)> dib;
    std::function<std::pair<Bytes, QStringList>(const Frame&)> ffmpeg;
};

// Used where FFmpeg is not given the code's own layout: it reads the same samples as plain planes
// instead.
std::pair<Bytes, QStringList> AsPlanar(const Frame& f)
{
    return {PlanarForFfmpeg(f), {"-pixel_format", PlanarName(f)}};
}

Bytes PlanesYvu(const Frame& f)
{
    Bytes out = PlanarForFfmpeg(f);
    // V goes where U was, at byte 128, and U follows. Both planes have the same size, so the two
    // copies overwrite exactly the old chroma; with 2 x 2 chroma they start at 128 and 160.
    std::copy(f.v.begin(), f.v.end(), out.begin() + W * H);
    std::copy(f.u.begin(), f.u.end(), out.begin() + long(W * H + f.u.size()));
    return out;
}

Bytes Yuy2(const Frame& f)
{
    // Two pixels in four bytes: the luma of both, with one U and one V shared between them.
    return Packed(f, 2, [](const Frame& f, int x, int r) {
        return Bytes{f.Y(x, r), f.U(x, r), f.Y(x + 1, r), f.V(x, r)};
    });
}

Bytes Uyvy(const Frame& f)
{
    return Packed(f, 2, [](const Frame& f, int x, int r) {
        return Bytes{f.U(x, r), f.Y(x, r), f.V(x, r), f.Y(x + 1, r)};
    });
}

// The bit depth fixes the frame's size. At 9 bits the 128 pixels take 144 bytes, which is 128 of
// luma and 8 for each chroma plane; at 12 bits they take 192.
const Case Cases[] = {
    {"I420", 12, 2, 2, 1, PlanarForFfmpeg, AsPlanar},
    {"IYUV", 12, 2, 2, 1, PlanarForFfmpeg, AsPlanar},
    {"YV12", 12, 2, 2, 1, PlanesYvu, AsPlanar},
    {"YVU9", 9, 4, 4, 1, PlanesYvu, AsPlanar},
    {"YUY2", 16, 2, 1, 1, Yuy2,
     [](const Frame& f) {
         return std::pair{Yuy2(f), QStringList{"-pixel_format", "yuyv422"}};
     }},
    {"YUNV", 16, 2, 1, 1, Yuy2, AsPlanar},
    {"YVYU", 16, 2, 1, 1,
     [](const Frame& f) {
         return Packed(f, 2, [](const Frame& f, int x, int r) {
             return Bytes{f.Y(x, r), f.V(x, r), f.Y(x + 1, r), f.U(x, r)};
         });
     },
     AsPlanar},
    {"UYVY", 16, 2, 1, 1, Uyvy,
     [](const Frame& f) {
         return std::pair{Uyvy(f), QStringList{"-pixel_format", "uyvy422"}};
     }},
    {"UYNV", 16, 2, 1, 1, Uyvy, AsPlanar},
    // Its rows run from the bottom up.
    {"cyuv", 16, 2, 1, 1, [](const Frame& f) { return Reversed(Uyvy(f)); }, AsPlanar},
    {"Y41P", 12, 4, 1, 1,
     [](const Frame& f) {
         // Eight pixels in twelve bytes. The two chroma pairs cover pixels 0 to 3 and 4 to 7 and
         // are interleaved with the first four luma values, and the last four follow on their own.
         // The rows are then turned bottom up.
         return Reversed(Packed(f, 8, [](const Frame& f, int x, int r) {
             return Bytes{f.U(x, r),     f.Y(x, r),     f.V(x, r),     f.Y(x + 1, r), f.U(x + 4, r), f.Y(x + 2, r),
                          f.V(x + 4, r), f.Y(x + 3, r), f.Y(x + 4, r), f.Y(x + 5, r), f.Y(x + 6, r), f.Y(x + 7, r)};
         }));
     },
     AsPlanar},
    {"Y211", 8, 4, 1, 2,
     [](const Frame& f) {
         // Four pixels in four bytes: luma is kept for pixels 0 and 2 only, and each value serves
         // the pixel to its right as well.
         return Packed(f, 4, [](const Frame& f, int x, int r) {
             return Bytes{f.Y(x, r), f.U(x, r), f.Y(x + 2, r), f.V(x, r)};
         });
     },
     AsPlanar},
    {"IYU1", 12, 4, 1, 1,
     [](const Frame& f) {
         return Packed(f, 4, [](const Frame& f, int x, int r) {
             return Bytes{f.U(x, r), f.Y(x, r), f.Y(x + 1, r), f.V(x, r), f.Y(x + 2, r), f.Y(x + 3, r)};
         });
     },
     AsPlanar},
    {"IYU2", 24, 1, 1, 1,
     [](const Frame& f) {
         return Packed(f, 1, [](const Frame& f, int x, int r) { return Bytes{f.U(x, r), f.Y(x, r), f.V(x, r)}; });
     },
     AsPlanar},
};

TEST(YuvFrames, EveryCodeDecodesAsFfmpegConvertsTheSameFrame)
{
    // A fixed seed makes every run draw the same frames. All codes draw from one generator in
    // turn, so a new entry in the table changes the frames of those after it.
    QRandomGenerator random(61);
    for (const Case& c : Cases) {
        const Frame frame = MakeFrame(c.sx, c.sy, c.lumaStep, random);
        const Bytes pixels = c.dib(frame);
        const Bytes dib = Header(c.code, c.bits);
        TIEBitmap bitmap;
        // Without its pixels given, a frame decodes nothing.
        EXPECT_EQ(CopyDIBToBitmap(dib.data(), dib.size(), bitmap), 0) << c.code;
        ASSERT_EQ(CopyDIBToBitmap(dib.data(), dib.size(), bitmap, pixels.data(), pixels.size()), c.bits) << c.code;
        EXPECT_EQ(bitmap.PixelFormat(), ie24RGB) << c.code;
        const auto [input, options] = c.ffmpeg(frame);
        // One step of difference is allowed for rounding in the conversion to RGB.
        EXPECT_LE(LargestDifference(Rows(bitmap), FfmpegBgr(input, options)), 1) << c.code;
        // One byte short: nothing.
        EXPECT_EQ(CopyDIBToBitmap(dib.data(), dib.size(), bitmap, pixels.data(), pixels.size() - 1), 0) << c.code;
    }
}

TEST(YuvFrames, CirrusLogicWordsDecodeAsFfmpegsOwnDecoderReadsThem)
{
    // Four pixels a word, high byte first: luma 3, 2, 1, 0 in five bits, then
    // U and V in six, all kept within the studio range.
    QRandomGenerator random(1994);
    Bytes pixels;
    // Each word covers four pixels: 4 * 5 bits of luma and 2 * 6 of chroma fill its 32 bits. The
    // first luma drawn is pushed up to the top five, the place of pixel 3. 32 words make the 128
    // bytes of a frame at 8 bits a pixel.
    for (int i = 0; i < W * H / 4; ++i) {
        uint32_t word = 0;
        for (int k = 0; k < 4; ++k)
            word = word << 5 | uint32_t(random.bounded(2, 29));
        word = word << 6 | uint32_t(random.bounded(4, 61));
        word = word << 6 | uint32_t(random.bounded(4, 61));
        for (int shift : {24, 16, 8, 0})
            pixels.push_back(uint8_t(word >> shift));
    }
    const Bytes dib = Header("CLJR", 8);
    TIEBitmap bitmap;
    ASSERT_EQ(CopyDIBToBitmap(dib.data(), dib.size(), bitmap, pixels.data(), pixels.size()), 8);
    // The grey format is there only for its size: one byte a pixel makes the raw reader hand over
    // all 128 bytes as one frame, which the named decoder then reads.
    EXPECT_LE(LargestDifference(Rows(bitmap), FfmpegBgr(pixels, {"-pixel_format", "gray", "-c:v", "cljr"})), 1);
}

TEST(YuvFrames, AScannersNativeTransferOfAYuvFrameShowsItsPicture)
{
    QRandomGenerator random(7);
    const Frame frame = MakeFrame(2, 1, 1, random);
    test::Script script;
    test::ColourPicture(script, W, H);
    script.capabilities[ICAP_XFERMECH] = {TWON_ENUMERATION, TWTY_UINT16, {0}, 0, {}, TWRC_SUCCESS};
    // Header and pixels form one block here, the way a source hands over a bitmap. The transfer
    // has to find the pixels behind the 40 header bytes, where the tests above pass them
    // separately.
    script.dib = Header("YUY2", 16);
    const Bytes pixels = Yuy2(frame);
    script.dib.insert(script.dib.end(), pixels.begin(), pixels.end());
    // The scripted source has to stay in place until the acquisition below has returned.
    test::ScopedSources sources({script});
    TIETWainParams params;
    params.ShowSourceUI = false;
    TIEBitmap bitmap;
    TIOParamsVals io;
    ASSERT_TRUE(IETW_Acquire(bitmap, false, params, false, nullptr, nullptr, io));
    EXPECT_LE(LargestDifference(Rows(bitmap), FfmpegBgr(pixels, {"-pixel_format", "yuyv422"})), 1);
}

}  // namespace
