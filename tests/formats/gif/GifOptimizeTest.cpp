// The frame optimizer: what each step removes, and that an animation shows the
// same pictures after it.
#include "GifTestSupport.h"

#include "formats/gif/GifExtensions.h"
#include "formats/gif/GifWrite.h"

#include <gtest/gtest.h>

namespace {

const std::vector<Rgb> BlackAndPrimaries = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

struct FrameOf {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;
    int transparent = -1;  // >= 0: a graphic control extension with this index
    int disposal = -1;     // >= 0: a graphic control extension with this method
    int delay = 0;
};

std::unique_ptr<TGIFImage> Animation(const std::vector<FrameOf>& frames,
                                     const std::vector<Rgb>& global = BlackAndPrimaries)
{
    auto picture = std::make_unique<TGIFImage>();
    for (const Rgb& c : global)
        picture->Header.GlobalColorMap.Add(RGB(c[0], c[1], c[2]));
    for (const FrameOf& spec : frames) {
        auto frame = std::make_unique<TGIFSubImage>(picture.get());
        frame->SetFrameRect(spec.left, spec.top, spec.width, spec.height);
        std::copy(spec.pixels.begin(), spec.pixels.end(), frame->Pixels.begin());
        if (spec.transparent >= 0 || spec.disposal >= 0 || spec.delay > 0) {
            auto control = std::make_unique<TGIFGraphicControlExtension>(frame.get());
            control->SetDisposalMethod(std::max(spec.disposal, 0));
            control->SetDelay(spec.delay);
            if (spec.transparent >= 0) {
                control->SetTransparent(true);
                control->SetTransparentIndex(spec.transparent);
            }
            frame->Extensions.Add(std::move(control));
        }
        picture->FrameList.Add(std::move(frame));
    }
    return picture;
}

// The logical screen after each frame, as colour values, for frames that do
// not restore anything.
std::vector<std::vector<int>> Screens(TGIFImage& picture)
{
    std::vector<int> screen(static_cast<size_t>(picture.Width() * picture.Height()), -1);
    std::vector<std::vector<int>> screens;
    for (int i = 0; i < picture.FrameList.Count(); ++i) {
        TGIFSubImage* frame = picture.Frame(i);
        for (int y = 0; y < frame->Height; ++y)
            for (int x = 0; x < frame->Width; ++x) {
                const int index = frame->RowPixels(y)[x];
                if (!(frame->Transparent && index == frame->TransparentIndex()))
                    screen[static_cast<size_t>((frame->Top + y) * picture.Width() + frame->Left + x)]
                        = static_cast<int>(frame->EffectiveColorMap().ColorAt(index));
            }
        screens.push_back(screen);
    }
    return screens;
}

std::vector<int> Delays(TGIFImage& picture)
{
    std::vector<int> delays;
    for (int i = 0; i < picture.FrameList.Count(); ++i)
        delays.push_back(picture.Frame(i)->ControlExtension ? picture.Frame(i)->ControlExtension->Delay() : -1);
    return delays;
}

QString OptimizeError(TGIFImage& picture, uint8_t options, int method)
{
    try {
        picture.OptimizeFrames(options, method, 8, 0);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

}  // namespace

TEST(GifOptimize, SingleFrameLosesExtensionsThatChangeNothing)
{
    // Delay and disposal mean nothing in a picture of one frame.
    auto plain = Animation({{0, 0, 2, 1, {1, 2}, -1, 2, 50}});
    TGIFSubImage* frame = plain->Frame(0);
    frame->Extensions.Add(std::make_unique<TGIFAppExtNSLoop>(frame));
    frame->Extensions.Add(std::make_unique<TGIFCommentExtension>(frame));
    plain->OptimizeFrames(ooCleanupFrames, 0, 8, 0);
    EXPECT_EQ(plain->Frame(0)->Extensions.Count(), 0);
    EXPECT_EQ(plain->Frame(0)->ControlExtension, nullptr);

    // Transparency (used) or a user input flag keep the control extension.
    auto transparent = Animation({{0, 0, 2, 1, {1, 0}, 0, 0, 0}});
    transparent->OptimizeFrames(ooCleanupFrames, 0, 8, 0);
    ASSERT_NE(transparent->Frame(0)->ControlExtension, nullptr);
    EXPECT_TRUE(transparent->Frame(0)->Transparent);
    auto input = Animation({{0, 0, 2, 1, {1, 0}, -1, 0, 0}});
    input->Frame(0)->ControlExtension->PackedFields |= 2;
    input->OptimizeFrames(ooCleanupFrames, 0, 8, 0);
    EXPECT_NE(input->Frame(0)->ControlExtension, nullptr);

    // A transparent index no pixel uses is dropped, and the extension with it.
    auto unused = Animation({{0, 0, 2, 1, {1, 2}, 3, 0, 0}});
    unused->OptimizeFrames(ooCleanupFrames, 0, 8, 0);
    EXPECT_FALSE(unused->Frame(0)->Transparent);
    EXPECT_EQ(unused->Frame(0)->ControlExtension, nullptr);
}

TEST(GifOptimize, CleanupKeepsTheLoopOfAnAnimationAndWhatTimesIt)
{
    auto picture
        = Animation({{0, 0, 2, 1, {1, 2}, -1, 2, 0}, {0, 0, 2, 1, {3, 3}, -1, 1, 10}, {0, 0, 1, 1, {2}, -1, 2, 0}});
    TGIFSubImage* first = picture->Frame(0);
    first->Extensions.Add(std::make_unique<TGIFAppExtNSLoop>(first));
    TGIFSubImage* second = picture->Frame(1);
    second->Extensions.Add(std::make_unique<TGIFAppExtNSLoop>(second));
    auto unknown = std::make_unique<TGIFUnknownAppExtension>(second);
    second->Extensions.Add(std::move(unknown));
    picture->OptimizeFrames(ooCleanupFrames, 0, 8, 0);
    ASSERT_EQ(picture->FrameList.Count(), 3);
    // Frame 0 is restored to the background but frame 1 covers it opaquely:
    // its disposal goes, and with it the extension.
    ASSERT_EQ(picture->Frame(0)->Extensions.Count(), 1);
    EXPECT_NE(dynamic_cast<TGIFAppExtNSLoop*>(picture->Frame(0)->Extensions[0]), nullptr);
    EXPECT_EQ(picture->Frame(0)->ControlExtension, nullptr);
    // A delay keeps it; the loop of a later frame and unknown blocks go.
    ASSERT_EQ(picture->Frame(1)->Extensions.Count(), 1);
    EXPECT_EQ(picture->Frame(1)->ControlExtension->Delay(), 10);
    // Restoring the last frame still matters when the animation repeats.
    ASSERT_NE(picture->Frame(2)->ControlExtension, nullptr);
    EXPECT_EQ(picture->Frame(2)->ControlExtension->DisposalMethod(), dmBackground);
}

TEST(GifOptimize, RepeatedPixelsBecomeTransparentAndTheAnimationLooksTheSame)
{
    auto picture = Animation({{0, 0, 4, 2, {1, 1, 2, 2, 3, 3, 0, 0}, -1, 1, 10},
                              {0, 0, 4, 2, {1, 2, 2, 2, 3, 3, 0, 1}, -1, 1, 10},
                              {1, 0, 3, 2, {2, 2, 2, 3, 0, 1}, -1, 1, 10}});
    const auto before = Screens(*picture);
    ASSERT_EQ(before[2], before[1]);
    picture->OptimizeFrames(ooMergeFrames | ooTrimFrames, 0, 8, 0);
    EXPECT_EQ(Screens(*picture), std::vector<std::vector<int>>(before.begin(), before.begin() + 2));
    // Frame 1 keeps its two changed pixels; black was added to the global table
    // as the transparent index.
    TGIFSubImage* second = picture->Frame(1);
    EXPECT_TRUE(second->Transparent);
    EXPECT_EQ(second->TransparentIndex(), 4);
    EXPECT_EQ(picture->Header.GlobalColorMap.Count, 5);
    EXPECT_EQ(second->BoundsRect(), Rect(1, 0, 4, 2));
    EXPECT_EQ(PixelsOf(*second), std::vector<uint8_t>({2, 4, 4, 4, 4, 1}));
    // Frame 2 repeats frame 1 entirely: it goes, its delay joins frame 1's.
    ASSERT_EQ(picture->FrameList.Count(), 2);
    EXPECT_EQ(Delays(*picture), std::vector<int>({10, 20}));

    // Written and read by giflib.
    TMemoryStream stream;
    picture->SaveToStream(stream);
    const GiflibPicture decoded = DecodeWithGiflib(stream.Bytes());
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.frames[1].pixels, PixelsOf(*second));
}

TEST(GifOptimize, TrimmedFrameDelaysAddUpToTheLimit)
{
    auto picture = Animation({{0, 0, 2, 2, {1, 2, 3, 1}, 0, 1, 65000}, {0, 0, 2, 2, {0, 0, 0, 0}, 0, 1, 1000}});
    picture->OptimizeFrames(ooTrimFrames, 0, 8, 0);
    ASSERT_EQ(picture->FrameList.Count(), 1);
    EXPECT_EQ(Delays(*picture), std::vector<int>({65535}));

    // Only a transparent previous frame takes the delay.
    auto opaque = Animation({{0, 0, 1, 1, {1}, -1, 1, 5}, {0, 0, 1, 1, {0}, 0, 1, 7}});
    opaque->OptimizeFrames(ooTrimFrames, 0, 8, 0);
    EXPECT_EQ(Delays(*opaque), std::vector<int>({5}));
}

TEST(GifOptimize, TrimmingKeepsTheOpaqueBlock)
{
    auto picture = Animation({{2,
                               3,
                               5,
                               4,
                               {0, 0, 0, 0, 0,  //
                                0, 0, 1, 2, 0,  //
                                0, 0, 0, 3, 0,  //
                                0, 0, 0, 0, 0},
                               0,
                               1,
                               0}});
    picture->OptimizeFrames(ooTrimFrames, 0, 8, 0);
    EXPECT_EQ(picture->Frame(0)->BoundsRect(), Rect(4, 4, 6, 6));
    EXPECT_EQ(PixelsOf(*picture->Frame(0)), std::vector<uint8_t>({1, 2, 0, 3}));
}

TEST(GifOptimize, RestoreToPreviousComparesWithTheFrameBefore)
{
    // Frame 1 is shown and then restored: frame 2 is compared with frame 0.
    auto picture
        = Animation({{0, 0, 2, 1, {1, 2}, -1, 1, 0}, {0, 0, 2, 1, {3, 3}, -1, 3, 0}, {0, 0, 2, 1, {1, 3}, -1, 1, 0}});
    picture->OptimizeFrames(ooMergeFrames, 0, 8, 0);
    EXPECT_EQ(PixelsOf(*picture->Frame(2)), std::vector<uint8_t>({4, 3}));
    EXPECT_EQ(PixelsOf(*picture->Frame(1)), std::vector<uint8_t>({3, 3}));
}

TEST(GifOptimize, TransparentIndexOfAnotherFrameIsReusedOnlyWhenUnused)
{
    // Frame 0 is transparent with index 3; frame 2 uses index 3 as a colour, so
    // it gets black added instead; frame 1 does not and reuses 3.
    auto picture
        = Animation({{0, 0, 2, 1, {1, 3}, 3, 1, 0}, {0, 0, 2, 1, {1, 2}, -1, 1, 0}, {0, 0, 2, 1, {1, 3}, -1, 1, 0}});
    picture->Frame(0)->Pixels[1] = 2;
    const auto before = Screens(*picture);
    picture->OptimizeFrames(ooMergeFrames, 0, 8, 0);
    EXPECT_EQ(Screens(*picture), before);
    EXPECT_EQ(picture->Frame(1)->TransparentIndex(), 3);
    EXPECT_EQ(picture->Frame(2)->TransparentIndex(), 4);
    EXPECT_EQ(PixelsOf(*picture->Frame(2)), std::vector<uint8_t>({4, 3}));
}

TEST(GifOptimize, FullTableWithoutTransparencyIsNotMerged)
{
    std::vector<Rgb> full;
    for (int i = 0; i < 256; ++i)
        full.push_back({uint8_t(i), 0, 0});
    auto picture = Animation({{0, 0, 2, 1, {5, 6}, -1, 1, 0}, {0, 0, 2, 1, {5, 6}, -1, 1, 0}}, full);
    picture->OptimizeFrames(ooMergeFrames, 0, 8, 0);
    EXPECT_EQ(PixelsOf(*picture->Frame(1)), std::vector<uint8_t>({5, 6}));
    EXPECT_FALSE(picture->Frame(1)->Transparent);

    // With frames of their own tables, equal colours count, not equal indexes:
    // black, red over black, green.
    auto local = Animation({{0, 0, 2, 1, {0, 1}, -1, 1, 0}, {0, 0, 2, 1, {1, 2}, -1, 1, 0}}, {});
    for (const Rgb& c : BlackAndPrimaries)
        local->Frame(0)->LocalColorMap.Add(RGB(c[0], c[1], c[2]));
    for (const Rgb& c : {BlackAndPrimaries[1], BlackAndPrimaries[0], BlackAndPrimaries[2], BlackAndPrimaries[3]})
        local->Frame(1)->LocalColorMap.Add(RGB(c[0], c[1], c[2]));
    local->OptimizeFrames(ooMergeFrames, 0, 8, 0);
    EXPECT_EQ(PixelsOf(*local->Frame(1)), std::vector<uint8_t>({4, 2}));
    EXPECT_EQ(local->Frame(1)->LocalColorMap.Count, 5);
}

TEST(GifOptimize, ColourTablesSortedByUse)
{
    // Green is used nowhere and goes; black stays as the background colour
    // (index 0), after the two colours the pixels use.
    auto picture = Animation({{0, 0, 4, 1, {3, 3, 3, 1}, -1, -1, 0}});
    picture->OptimizeFrames(ooSortColorTables, 0, 8, 0);
    TGIFColorMap& map = picture->Header.GlobalColorMap;
    EXPECT_TRUE(map.Sorted);
    EXPECT_EQ(map.Count, 3);
    EXPECT_EQ(map.ColorAt(0), RGB(0, 0, 255));
    EXPECT_EQ(map.ColorAt(2), RGB(0, 0, 0));
    EXPECT_EQ(picture->Header.BackgroundColorIndex, 2);
    EXPECT_EQ(PixelsOf(*picture->Frame(0)), std::vector<uint8_t>({0, 0, 0, 1}));
}

TEST(GifOptimize, SortingKeepsTheBackgroundColour)
{
    // The background index names the same colour after the sort, as giflib
    // reads the stored picture; a background colour no pixel uses stays.
    struct Case {
        const char* name;
        std::vector<uint8_t> pixels;
        int background;
    };
    const Case cases[] = {
        {"used background moves", {3, 3, 3, 1, 2, 2}, 2},
        {"unused background kept", {3, 3, 3, 1}, 2},
        {"background at the front moves back", {1, 1, 3, 3, 3, 0}, 0},
    };
    for (const Case& c : cases) {
        auto picture = Animation(
            {{0, 0, int(c.pixels.size()), 1, c.pixels, -1, dmBackground, 10}, {0, 0, 1, 1, {c.pixels[0]}, -1, 1, 10}});
        picture->Header.BackgroundColorIndex = uint8_t(c.background);
        const TColor before = picture->Header.BackgroundColor();
        picture->OptimizeFrames(ooSortColorTables, 0, 8, 0);
        EXPECT_EQ(picture->Header.BackgroundColor(), before) << c.name;
        TMemoryStream stream;
        picture->SaveToStream(stream);
        const GiflibPicture decoded = DecodeWithGiflib(stream.Bytes());
        ASSERT_TRUE(decoded.ok) << c.name;
        EXPECT_EQ(decoded.background, BlackAndPrimaries[size_t(c.background)]) << c.name;
    }
}

TEST(GifOptimize, ReducePaletteWithCustomMethodNeedsCleanup)
{
    auto picture = Animation({{0, 0, 1, 1, {1}, -1, -1, 0}});
    EXPECT_EQ(OptimizeError(*picture, ooReducePalette, 9), QStringLiteral("Invalid reduction method"));
    EXPECT_EQ(OptimizeError(*picture, ooReducePalette | ooCleanupFrames, 9), QString());
    EXPECT_EQ(OptimizeError(*picture, ooReducePalette, 8), QString());
}

TEST(GifOptimize, ProgressAndStoring)
{
    auto picture = Animation({{0, 0, 1, 1, {1}, -1, 1, 5}, {0, 0, 1, 1, {1}, -1, 1, 5}});
    QStringList notices;
    picture->OnProgress
        = [&](TGraphic*, TProgressStage stage, uint8_t percent, bool, const TRect&, const QString& message) {
              if (message == QStringLiteral("Optimizing..."))
                  notices << QStringLiteral("%1 %2").arg(int(stage)).arg(percent);
          };
    picture->OptimizeFrames(ooSortColorTables, 0, 8, 0);
    EXPECT_EQ(notices, QStringList({"0 0", "1 8", "1 16", "2 100"}));

    // With OptimizeOnStore the second frame, a repeat of the first, is merged
    // and trimmed away before the picture is written.
    OptimizeOnStore = true;
    TMemoryStream stream;
    picture->SaveToStream(stream);
    OptimizeOnStore = false;
    EXPECT_EQ(DecodeWithGiflib(stream.Bytes()).frames.size(), 1u);
}
