// Every kind of GIF our writer saves opens again in both of our GIF readers
// (the GIF picture class and the Imaging library's GIF format) with the same
// frames: their places, sizes, colours and transparent pixels.
#include "GifTestSupport.h"

#include "formats/gif/GifExtensions.h"
#include "formats/imaging/ImagingGif.h"
#include "formats/imaging/ImagingRegistration.h"
#include "formats/imaging/ImagingRegistry.h"
#include "platform/core/Streams.h"

#include <gtest/gtest.h>

namespace {

// One frame the writer is given: its place, pixels (x * a + y * b) mod the
// colours, and its own table, transparency and interlacing.
struct FrameSetting {
    int left, top, width, height;
    int localColors = 0;  // 0: the global table
    int transparentIndex = -1;
    bool interlaced = false;
    int a = 1, b = 3;
};

struct WriterSetting {
    const char* what;
    int screenWidth = 0, screenHeight = 0;  // 0: as the frames make it
    int globalColors = 0;
    std::vector<FrameSetting> frames;
    uint8_t encoder = 0;
};

// Turns a setting into a picture ready for Save. Both tables come from GreyRamp but get unequal
// channels, so swapped channels or a mix-up of global and local table in one reader shows as a
// wrong colour: global entry 1 of 16 is (17, 238, 8), where local entry 1 of 16 would be (238, 17,
// 17).
std::unique_ptr<TGIFImage> Build(const WriterSetting& setting)
{
    auto picture = std::make_unique<TGIFImage>();
    picture->Encoder = setting.encoder;
    for (const Rgb& c : GreyRamp(setting.globalColors))
        picture->Header.GlobalColorMap.Add(RGB(c[0], 255 - c[1], c[2] / 2));
    for (const FrameSetting& f : setting.frames) {
        auto frame = std::make_unique<TGIFSubImage>(picture.get());
        frame->SetFrameRect(f.left, f.top, f.width, f.height);
        // The modulus of the pattern is the size of the table the frame is shown with, so each
        // index has a colour. A setting must give one of the two sizes, as the pattern divides by
        // it.
        const int colors = f.localColors ? f.localColors : setting.globalColors;
        const FrameSpec pattern = PatternFrame(f.width, f.height, colors, f.a, f.b);
        // The copy adds no elements, so SetFrameRect has to come first and give Pixels its size.
        std::copy(pattern.pixels.begin(), pattern.pixels.end(), frame->Pixels.begin());
        for (const Rgb& c : GreyRamp(f.localColors))
            frame->LocalColorMap.Add(RGB(255 - c[0], c[1], c[2]));
        if (f.interlaced)
            frame->PackedFields |= 0x40;
        if (f.transparentIndex >= 0) {
            auto control = std::make_unique<TGIFGraphicControlExtension>(frame.get());
            control->SetTransparent(true);
            control->SetTransparentIndex(f.transparentIndex);
            control->SetDelay(5);
            frame->Extensions.Add(std::move(control));
        }
        picture->FrameList.Add(std::move(frame));
    }
    if (setting.screenWidth) {
        picture->SetWidth(setting.screenWidth);
        picture->SetHeight(setting.screenHeight);
    }
    return picture;
}

// The Imaging GIF format's images of bytes: each frame on its own, or composed
// onto the screen.
TDynImageDataArray ImagingFrames(const QByteArray& bytes, bool composed)
{
    RegisterImagingUnits();
    auto* format = FormatRegistryFindByClass<TGIFFileFormat>();
    // A plain EXPECT, since the fatal ASSERT macros cannot be used in a function that returns a
    // value; the check below then returns no images.
    EXPECT_NE(format, nullptr);
    TDynImageDataArray images;
    if (!format)
        return images;
    // The format object is found in the registry again by later calls, so the flag is put back
    // after loading; otherwise a composed load would change how they treat frames.
    const int32_t saved = format->FLoadAnimated;
    format->FLoadAnimated = composed ? 1 : 0;
    TMemoryStream stream(bytes);
    const bool loaded = format->LoadImagesFromStream(stream, images, false);
    format->FLoadAnimated = saved;
    EXPECT_TRUE(loaded);
    return images;
}

}  // namespace

TEST(GifRoundTrip, EveryWriterSettingOpensInBothReadersWithTheSameFrames)
{
    // Several numbers sit at the limits of the 16-bit fields and of the screen: 65000 + 535 =
    // 65535 is the largest width a field holds, 1990 + 10 and 995 + 5 end exactly on the 2000 x
    // 1000 screen, and the 1 x 1 frame at 39, 29 is the last pixel of the 40 x 30 one.
    const WriterSetting settings[] = {
        {"one frame, global table", 0, 0, 16, {{0, 0, 13, 7}}},
        {"run-length encoder", 0, 0, 16, {{0, 0, 13, 7}}, 1},
        {"interlaced frames of odd heights", 0, 0, 8, {{0, 0, 9, 1, 0, -1, true}, {0, 0, 9, 17, 0, -1, true}}},
        {"local tables of every size",
         0,
         0,
         0,
         {{0, 0, 5, 4, 2}, {1, 1, 6, 3, 16}, {0, 0, 7, 7, 256, -1, false, 7, 11}}},
        {"transparent indices, global and local", 0, 0, 4, {{0, 0, 6, 6, 0, 2}, {2, 3, 4, 2, 8, 0}}},
        {"frames at offsets", 0, 0, 32, {{0, 0, 40, 30}, {10, 5, 12, 9}, {39, 29, 1, 1}, {20, 0, 20, 30, 0, 31}}},
        {"a large screen with small frames", 2000, 1000, 4, {{0, 0, 1, 1}, {1990, 995, 10, 5}, {700, 300, 3, 2}}},
        {"the widest screen with a one-row frame", 65535, 16, 2, {{65000, 15, 535, 1}}},
    };
    for (const WriterSetting& setting : settings) {
        SCOPED_TRACE(setting.what);
        const std::unique_ptr<TGIFImage> written = Build(setting);
        const QByteArray bytes = Save(*written);
        const Loaded ours = LoadGif(bytes);
        const TDynImageDataArray imaging = ImagingFrames(bytes, false);
        const int count = int(setting.frames.size());
        ASSERT_EQ(ours.picture->FrameList.Count(), count);
        ASSERT_EQ(int(imaging.size()), count);
        EXPECT_EQ(ours.picture->Width(), written->Width());
        EXPECT_EQ(ours.picture->Height(), written->Height());
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const TGIFSubImage& expected = *written->Frame(i);
            TGIFSubImage& read = *ours.picture->Frame(i);
            const TImageData& other = imaging[size_t(i)];
            ASSERT_EQ(read.BoundsRect(), expected.BoundsRect());
            ASSERT_EQ(other.Width, expected.Width);
            ASSERT_EQ(other.Height, expected.Height);
            EXPECT_EQ(PixelsOf(read), PixelsOf(expected));
            // Without transparency this is -1, which no 8-bit index equals, so a clear pixel
            // anywhere is then a mismatch.
            const int transparent = setting.frames[size_t(i)].transparentIndex;
            TGIFColorMap& map = read.EffectiveColorMap();
            int mismatches = 0;
            for (int p = 0; p < expected.Width * expected.Height; ++p) {
                const uint8_t index = read.Pixels[size_t(p)];
                // Bits holds one palette index a byte, row after row without padding, as Pixels
                // does, so the same p reaches the same pixel in both.
                const Color32 theirs = other.Palette[other.Bits[p]];
                const TColor colour = map.ColorAt(index);
                const bool clear = theirs.A == 0;
                // A transparent pixel is compared by its alpha only, not by its colour. Wrong
                // pixels are counted, so a bad frame gives one failure rather than one a pixel.
                if (clear != (index == transparent) || (!clear && RGB(theirs.R, theirs.G, theirs.B) != colour))
                    ++mismatches;
            }
            EXPECT_EQ(mismatches, 0);
        }
        // Composed onto the screen, the Imaging reader plays as many frames.
        EXPECT_EQ(int(ImagingFrames(bytes, true).size()), count);
    }
}
