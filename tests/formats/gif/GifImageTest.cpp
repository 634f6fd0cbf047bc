// The GIF picture class: life cycle, copying, import of bitmaps and icons as
// frames, palettes, registration and the clipboard.
#include "GifTestSupport.h"

#include "formats/gif/GifDib.h"
#include "formats/gif/GifExtensions.h"
#include "formats/gif/GifReduce.h"
#include "formats/gif/GifWrite.h"
#include "platform/core/Paths.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/win/Clipboard.h"
#include "tests/support/Fixtures.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Two frames over a global table: a full 6 x 4 frame with a comment and a
// 3 x 2 transparent frame at 2,1 with delay 7 and disposal 2.
GifSpec TwoFrames()
{
    FrameSpec first = PatternFrame(6, 4, 4);
    first.comment = QStringLiteral("first");
    FrameSpec second = PatternFrame(3, 2, 4, 2, 1);
    second.left = 2;
    second.top = 1;
    second.transparentIndex = 3;
    second.delay = 7;
    second.disposal = 2;
    // The order is screen width, height, global table, background index and frames. The second
    // frame ends at 2 + 3 = 5 across and 1 + 2 = 3 down, so the first frame alone decides how
    // small the screen may become.
    return {6, 4, Four, 1, {first, second}};
}

// Takes coordinates within the frame, not on the logical screen, and does not check them. Entries
// hold three bytes a colour in red, green, blue order: in a frame 3 wide, point 1,1 is Pixels[4],
// and an index of 2 there reads Entries[6] to Entries[8].
TColor ColorOf(const TGIFSubImage& frame, int x, int y)
{
    // The effective table serves both kinds of frame used here: imported ones with a local table
    // and those from TwoFrames, which lean on the global one.
    TGIFColorMap& map = const_cast<TGIFSubImage&>(frame).EffectiveColorMap();
    const int index = frame.Pixels[size_t(y * frame.Width + x)];
    return RGB(map.Entries[size_t(index) * 3], map.Entries[size_t(index) * 3 + 1], map.Entries[size_t(index) * 3 + 2]);
}

}  // namespace

// Other tests build on these values. The copy test, for instance, recognises settings that Assign
// leaves alone by finding 8, 0 and 100 still in PaletteBits, Encoder and SpeedPercent.
TEST(GifImage, NewPictureTakesTheUnitDefaults)
{
    TGIFImage picture;
    EXPECT_EQ(picture.DrawOptions, 0x068F);
    EXPECT_EQ(picture.ReductionMethod, 6);
    EXPECT_EQ(picture.PaletteBits, 8);
    EXPECT_EQ(picture.DitherMethod, 0);
    EXPECT_EQ(picture.Encoder, 0);
    EXPECT_EQ(picture.SpeedPercent, 100);
    EXPECT_EQ(picture.StillFrame, -1);
    EXPECT_EQ(picture.FillColor, clNone);
    EXPECT_TRUE(picture.Empty());
    // This switch belongs to no picture. A test that turned it on without restoring it would make
    // this line fail when both run in one process.
    EXPECT_FALSE(OptimizeOnStore);
}

TEST(GifImage, LoadThenClearLeavesAnEmptyPicture)
{
    Loaded loaded = LoadGif(EncodeWithGiflib(TwoFrames()));
    TGIFImage& picture = *loaded.picture;
    ASSERT_EQ(picture.FrameList.Count(), 2);
    // Asking for the composed bitmap first makes sure there is one to drop; otherwise the null
    // check after Clear would prove nothing.
    ASSERT_NE(picture.ComposedBitmap(), nullptr);
    picture.Clear();
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.Height(), 0);
    EXPECT_EQ(picture.Header.GlobalColorMap.Count, 0);
    EXPECT_EQ(picture.ComposedBitmap(), nullptr);
    TMemoryStream stream;
    // EXPECT_THROW would check the type alone, so the message is compared in a handler. FAIL()
    // returns from the test rather than throwing, so the handler cannot swallow it.
    try {
        picture.SaveToStream(stream);
        FAIL() << "nothing to save";
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), "Unsupported GIF version");
    }
}

TEST(GifImage, SizeSettersRefuseToCutFramesAndReportRealChangesOnly)
{
    Loaded loaded = LoadGif(EncodeWithGiflib(TwoFrames()));
    TGIFImage& picture = *loaded.picture;
    int changes = 0;
    picture.OnChange = [&](void*) { ++changes; };
    // The picture is already 6 wide, and setting the same size must not raise OnChange.
    picture.SetWidth(6);
    EXPECT_EQ(changes, 0);
    try {
        // The first frame spans columns 0 to 5 and rows 0 to 3, so a width of 5 or a height of 3
        // would cut it. The setter must raise and leave the old size in place.
        picture.SetWidth(5);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), "Image width too small for contained frames");
    }
    try {
        picture.SetHeight(3);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), "Image height too small for contained frames");
    }
    EXPECT_EQ(picture.Width(), 6);
    picture.SetHeight(9);
    EXPECT_EQ(picture.Height(), 9);
    // Four setter calls give one event: the equal width and the two refused sizes do not count,
    // the height of 9 does.
    EXPECT_EQ(changes, 1);
}

TEST(GifImage, PictureWithoutAnyColorTable)
{
    FrameSpec frame = PatternFrame(4, 4, 2);
    // The table is taken out after encoding, so the frames still carry pixel indexes but nothing
    // gives those indexes a colour.
    Loaded loaded = LoadGif(WithoutGlobalTable(EncodeWithGiflib({4, 4, Four, 0, {frame, frame}})));
    try {
        loaded.picture->GetPalette();
        FAIL() << "no table, no palette";
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), "No global or local color table defined");
    }
    TBitmap target(4, 4);
    // Clearing the default options makes the draw run without any of their flags. The missing
    // table must then surface through the canvas as an exception, not as a blank picture.
    loaded.picture->DrawOptions = 0;
    EXPECT_THROW(target.Canvas().StretchDraw(Rect(0, 0, 4, 4), *loaded.picture), GIFException);
}

TEST(GifImage, RenderedFramePaletteIsPaddedWithOpaqueBlack)
{
    Loaded loaded = LoadGif(EncodeWithGiflib({5, 3, Four, 0, {PatternFrame(5, 3, 4)}}));
    // Index 9 lies in the padded range 4 to 255. In a row of 5, Pixels[4] is point 4,0, which is
    // read back from the image below. The change comes before the bitmap is asked for, so that it
    // is rendered with it.
    loaded.picture->Frame(0)->Pixels[4] = 9;  // beyond the four colours
    TBitmap* bitmap = loaded.picture->Frame(0)->FrameBitmap();
    ASSERT_NE(bitmap, nullptr);
    // An assertion, because the loop below reads up to entry 255 and would run past a shorter
    // palette.
    ASSERT_EQ(bitmap->Palette().size(), 256u);
    for (size_t i = 4; i < 256; ++i)
        EXPECT_EQ(bitmap->Palette()[i], (TRGBQuad{0, 0, 0, 0})) << i;
    const QImage shown = bitmap->ToQImage();
    // The padding has a fourth byte of 0, yet the pixel must come out with alpha 255: that byte is
    // not to be taken as transparency.
    EXPECT_EQ(shown.pixel(4, 0), qRgba(0, 0, 0, 255));
}

TEST(GifImage, AssignFromAnotherPictureCopiesWhatItShould)
{
    Loaded source = LoadGif(EncodeWithGiflib(TwoFrames()));
    // The values differ from what a new picture has where the outcome depends on it: PaletteBits 4
    // against 8, Encoder 1 against 0, SpeedPercent 50 against 100. With equal values, copied and
    // kept would look the same.
    source.picture->DrawOptions = goPlayAnimation | goTileFrames;
    source.picture->ReductionMethod = 3;
    source.picture->DitherMethod = 2;
    source.picture->PaletteBits = 4;
    source.picture->Encoder = 1;
    source.picture->SpeedPercent = 50;
    source.picture->StillFrame = 1;
    source.picture->FillColor = clRed;
    source.picture->PainterPriority = 2;
    int sourceStarts = 0;
    source.picture->OnAnimationStart = [&](void*) { ++sourceStarts; };
    QStringList sourceProgress;
    source.picture->OnProgress
        = [&](TGraphic*, TProgressStage stage, uint8_t percent, bool, const TRect&, const QString& message) {
              sourceProgress.append(QStringLiteral("%1 %2 %3").arg(int(stage)).arg(percent).arg(message));
          };

    TGIFImage copy;
    QStringList ownWarnings;
    // Both handlers are set before Assign, because the test is about what happens to handlers that
    // the target already has.
    copy.WarningHandler = [&](const void*, int, const QString& message) { ownWarnings.append(message); };
    int ownProgress = 0;
    copy.OnProgress = [&](TGraphic*, TProgressStage, uint8_t, bool, const TRect&, const QString&) { ++ownProgress; };
    copy.Assign(*source.picture);

    // One start report, one running report for each of the two frames (1 of 2 is 50, 2 of 2 is
    // 100) and one end report.
    EXPECT_EQ(sourceProgress,
              (QStringList{"0 0 Copying...", "1 50 Copying...", "1 100 Copying...", "2 100 Copying..."}));
    EXPECT_EQ(ownProgress, 0) << "the source's progress event serves during the copy";
    EXPECT_EQ(copy.DrawOptions, goPlayAnimation | goTileFrames);
    EXPECT_EQ(copy.ReductionMethod, 3);
    EXPECT_EQ(copy.DitherMethod, 2);
    EXPECT_EQ(copy.StillFrame, 1);
    EXPECT_EQ(copy.FillColor, clRed);
    EXPECT_EQ(copy.PainterPriority, 2);
    EXPECT_EQ(copy.PaletteBits, 8) << "kept";
    EXPECT_EQ(copy.Encoder, 0) << "kept";
    EXPECT_EQ(copy.SpeedPercent, 100) << "kept";
    ASSERT_TRUE(copy.OnAnimationStart);
    // The event is copied along with the settings, so calling it on the copy runs the source's
    // handler and raises the source's counter. The handler ignores its argument, hence the null.
    copy.OnAnimationStart(nullptr);
    EXPECT_EQ(sourceStarts, 1);

    // Our own handlers stay ours after the copy.
    ASSERT_TRUE(copy.WarningHandler);
    copy.ReportWarning(&copy, 1, QStringLiteral("after"));
    EXPECT_EQ(ownWarnings, QStringList{"after"});
    ASSERT_TRUE(copy.OnProgress);
    // Rendering a frame reports progress. The check that OnProgress is set would also pass with
    // the source's handler left in place; a rising ownProgress shows that the copy's own one is
    // back.
    copy.Frame(0)->FrameBitmap();
    EXPECT_GT(ownProgress, 0);

    // Frames, header and extensions are copies that outlive the source.
    const GifSpec spec = TwoFrames();
    // The source is destroyed before the copy is examined, so a frame, table or extension still
    // shared between the two would be gone by now.
    source.picture.reset();
    EXPECT_EQ(copy.Width(), 6);
    EXPECT_EQ(copy.Height(), 4);
    EXPECT_EQ(copy.Header.BackgroundColorIndex, 1);
    EXPECT_EQ(Colors(copy.Header.GlobalColorMap), Four);
    ASSERT_EQ(copy.FrameList.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TGIFSubImage& frame = *copy.Frame(i);
        // The back pointers must lead to the new owners: a frame to the copy, an extension to the
        // copied frame. Values alone could match while these still pointed into the destroyed
        // source.
        EXPECT_EQ(frame.Picture, &copy);
        EXPECT_EQ(frame.Left, spec.frames[size_t(i)].left);
        EXPECT_EQ(frame.Top, spec.frames[size_t(i)].top);
        EXPECT_EQ(PixelsOf(frame), spec.frames[size_t(i)].pixels);
    }
    auto* comment = dynamic_cast<TGIFCommentExtension*>(copy.Frame(0)->Extensions[0]);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->Lines, QStringList{"first"});
    EXPECT_EQ(comment->Frame, copy.Frame(0));
    TGIFSubImage& second = *copy.Frame(1);
    ASSERT_NE(second.ControlExtension, nullptr);
    EXPECT_EQ(second.ControlExtension->Frame, &second);
    EXPECT_TRUE(second.Transparent);
    EXPECT_EQ(second.ControlExtension->TransparentIndex(), 3);
    EXPECT_EQ(second.ControlExtension->Delay(), 7);
    EXPECT_EQ(second.ControlExtension->DisposalMethod(), 2);
}

TEST(GifImage, AssignFromA24BitBitmapReducesToOneFrame)
{
    TBitmap bitmap(300, 200, pf24bit);
    // The casts wrap at 256, so columns 256 to 299 repeat columns 0 to 43. That leaves 256 * 200 =
    // 51200 different colours, far too many for one table, and the import has to reduce them.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            bitmap.SetPixelColor(x, y, RGB(uint8_t(x), uint8_t(y), uint8_t(x + y)));
    TGIFImage picture;
    picture.ReductionMethod = 8;
    picture.DitherMethod = 1;
    QStringList stages;
    picture.OnProgress
        = [&](TGraphic*, TProgressStage stage, uint8_t percent, bool, const TRect&, const QString& message) {
              // Running reports are left out, so the test fixes the start and the end but not how
              // many steps the conversion announces in between.
              if (stage != psRunning)
                  stages.append(QStringLiteral("%1 %2 %3").arg(int(stage)).arg(percent).arg(message));
          };
    picture.Assign(bitmap);
    EXPECT_EQ(stages, (QStringList{"0 0 Converting...", "2 100 Converting..."}));
    ASSERT_EQ(picture.FrameList.Count(), 1);
    const TGIFSubImage& frame = *picture.Frame(0);
    EXPECT_EQ(picture.Width(), 300);
    EXPECT_EQ(picture.Height(), 200);
    EXPECT_EQ(frame.Left, 0);
    EXPECT_EQ(frame.Top, 0);
    EXPECT_EQ(frame.Width, 300);
    EXPECT_EQ(frame.Height, 200);
    // An import puts its colours in the frame's own table and leaves the global one empty.
    EXPECT_EQ(frame.LocalColorMap.Count, 256);
    EXPECT_EQ(picture.Header.GlobalColorMap.Count, 0);
    EXPECT_EQ(frame.Extensions.Count(), 0);
    // The frame shows what the reduction made of each pixel.
    TBitmap copy(bitmap);
    // Reduces a copy with the settings the picture used: method 8, dithering 1 and the default 8
    // palette bits. The comparison relies on the reduction giving the same result for the same
    // input, and must be changed along with the settings above.
    const std::unique_ptr<TBitmap> reduced = ReduceToPalette(copy, 8, 1, 8, nullptr);
    for (const TPoint p : {Point(0, 0), Point(299, 0), Point(150, 100), Point(299, 199)})
        EXPECT_EQ(ColorOf(frame, p.X, p.Y), reduced->PixelColor(p.X, p.Y)) << p.X << "," << p.Y;
}

TEST(GifImage, PalettedBitmapsKeepTheirIndexesAndColors)
{
    // 8 bits: the palette becomes the table, the bytes the pixels; no reduction.
    TBitmap eight(3, 2, pf8bit);
    std::vector<TRGBQuad> palette(256, TRGBQuad{0, 0, 0, 0});
    // Palette entries are in blue, green, red order, so {30, 20, 10} is expected as RGB(10, 20,
    // 30). Grey values would not reveal a swap of red and blue.
    palette[7] = {30, 20, 10, 0};
    palette[200] = {1, 2, 3, 0};
    eight.SetPalette(palette);
    eight.ScanLine(0)[0] = 7;
    // Column 2 of row 1 becomes Pixels[1 * 3 + 2], that is Pixels[5]: the frame stores its rows
    // without gaps.
    eight.ScanLine(1)[2] = 200;
    TGIFImage picture;
    picture.Assign(eight);
    const TGIFSubImage& frame = *picture.Frame(0);
    // The full table of 256 is taken over although two indexes are set, since dropping entries
    // would renumber the pixels.
    EXPECT_EQ(frame.LocalColorMap.Count, 256);
    EXPECT_EQ(frame.Pixels[0], 7);
    EXPECT_EQ(frame.Pixels[5], 200);
    EXPECT_EQ(ColorOf(frame, 0, 0), RGB(10, 20, 30));
    EXPECT_EQ(ColorOf(frame, 2, 1), RGB(3, 2, 1));

    // 1 bit, 10 wide: two bytes a row, high bits first.
    TBitmap one(10, 1, pf1bit);
    one.SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
    // 0xA5 is 10100101 and gives the first eight pixels. Of 0x80 the top two bits, 1 and 0, are
    // used; the other six lie beyond the width of 10.
    one.ScanLine(0)[0] = 0xA5;
    one.ScanLine(0)[1] = 0x80;
    // Assigning again replaces the earlier import instead of adding a frame, which is why Frame(0)
    // is read afresh from here on.
    picture.Assign(one);
    EXPECT_EQ(PixelsOf(*picture.Frame(0)), (std::vector<uint8_t>{1, 0, 1, 0, 0, 1, 0, 1, 1, 0}));
    EXPECT_EQ(picture.Frame(0)->LocalColorMap.Count, 2);

    // 4 bits: two pixels a byte, high half first.
    TBitmap four(3, 1, pf4bit);
    // 0x3C splits into 3 and 12, 0x50 into 5 and a low half that lies beyond the width of 3. No
    // palette is set, yet the table must have the 16 entries that 4 bits can address.
    four.ScanLine(0)[0] = 0x3C;
    four.ScanLine(0)[1] = 0x50;
    picture.Assign(four);
    EXPECT_EQ(PixelsOf(*picture.Frame(0)), (std::vector<uint8_t>{3, 12, 5}));
    EXPECT_EQ(picture.Frame(0)->LocalColorMap.Count, 16);
}

TEST(GifImage, TransparentBitmapGetsATransparentBlackEntry)
{
    TGIFImage picture;
    picture.ReductionMethod = 0;  // 24-bit rows: the table holds exactly the colours met
    TBitmap bitmap(4, 2, pf24bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            bitmap.SetPixelColor(x, y, x < 2 ? clLime : clBlue);
    // This leaves four lime pixels, three blue and one fuchsia. The fuchsia one is Pixels[1 * 4 +
    // 3], the Pixels[7] checked below.
    bitmap.SetPixelColor(3, 1, clFuchsia);
    bitmap.SetTransparent(true);
    bitmap.SetTransparentColor(clFuchsia);
    picture.Assign(bitmap);
    const TGIFSubImage& frame = *picture.Frame(0);
    // Sorted by use (lime and blue tie; fuchsia least), then black added.
    ASSERT_EQ(frame.LocalColorMap.Count, 4);
    EXPECT_EQ(Colors(frame.LocalColorMap)[3], (Rgb{0, 0, 0}));
    ASSERT_NE(frame.ControlExtension, nullptr);
    EXPECT_TRUE(frame.Transparent);
    EXPECT_EQ(frame.ControlExtension->TransparentIndex(), 3);
    // The masked pixel now points at the added black entry, while the three colours met in the
    // bitmap keep their places before it: 3 + 1 = 4 entries.
    EXPECT_EQ(frame.Pixels[7], 3);
    EXPECT_EQ(ColorOf(frame, 0, 0), clLime);
    EXPECT_EQ(ColorOf(frame, 3, 0), clBlue);

    // A mask that marks nothing leaves the table as sorted and adds nothing.
    bitmap.SetTransparentColor(clRed);
    // The same picture is used again on purpose, so a control extension or transparent flag left
    // over from the previous import would show up.
    picture.Assign(bitmap);
    EXPECT_EQ(picture.Frame(0)->LocalColorMap.Count, 3);
    EXPECT_EQ(picture.Frame(0)->Extensions.Count(), 0);
    EXPECT_FALSE(picture.Frame(0)->Transparent);

    // A full table gets no transparent colour.
    TBitmap full(256, 1, pf8bit);
    std::vector<TRGBQuad> grey(256);
    for (int i = 0; i < 256; ++i) {
        grey[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
        full.ScanLine(0)[i] = uint8_t(i);
    }
    full.SetPalette(grey);
    full.SetTransparent(true);
    // The mask does match here, at pixel 5. But indexes are single bytes and the 256 in use leave
    // no free one for the extra black entry, so the import must go on without transparency.
    full.SetTransparentColor(RGB(5, 5, 5));
    picture.Assign(full);
    EXPECT_EQ(picture.Frame(0)->LocalColorMap.Count, 256);
    EXPECT_EQ(picture.Frame(0)->Extensions.Count(), 0);
}

TEST(GifImage, IconImportsWithItsClearPartsTransparent)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(qRgba(200, 10, 10, 255));
    // Two opposite corners are clear. In a 4 x 4 frame they are Pixels[0] and Pixels[3 * 4 + 3] =
    // Pixels[15]; Pixels[5] is the opaque point 1,1.
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(3, 3, qRgba(0, 0, 0, 0));
    QTemporaryDir dir;
    const QString path = dir.filePath("icon.ico");
    ASSERT_TRUE(image.save(path, "ICO"));
    TIcon icon;
    icon.LoadFromFile(ToDrivePath(path));
    TGIFImage picture;
    picture.Assign(icon);
    ASSERT_EQ(picture.FrameList.Count(), 1);
    const TGIFSubImage& frame = *picture.Frame(0);
    // An assertion, because the next line goes through ControlExtension, which is null in a frame
    // without one.
    ASSERT_TRUE(frame.Transparent);
    const int clear = frame.ControlExtension->TransparentIndex();
    EXPECT_EQ(frame.Pixels[0], clear);
    EXPECT_EQ(frame.Pixels[15], clear);
    EXPECT_NE(frame.Pixels[5], clear);
    EXPECT_EQ(Colors(frame.LocalColorMap)[size_t(clear)], (Rgb{0, 0, 0}));
}

TEST(GifImage, MetafileImportsWithItsUnpaintedPlacesTransparent)
{
    // fig2dev's drawing: a red block, a gap, a blue and a green block; the
    // gap and the margin around the blocks are painted by nothing.
    TMetafile metafile;
    metafile.LoadFromFile(ToDrivePath(FixtureFile(QStringLiteral("graphics/fig2dev.emf"))));
    TGIFImage picture;
    picture.Assign(metafile);
    ASSERT_EQ(picture.FrameList.Count(), 1);
    const TGIFSubImage& frame = *picture.Frame(0);
    ASSERT_EQ(frame.Width, metafile.Width());
    ASSERT_TRUE(frame.Transparent);
    const int clear = frame.ControlExtension->TransparentIndex();
    // Takes fractions of the frame from 0 up to but not including 1, so the checks do not depend
    // on the metafile's size in pixels. At 200 x 100, for example, 0.55 and 0.5 give column 110 of
    // row 50, Pixels[10110].
    const auto at = [&](double fx, double fy) {
        return frame.Pixels[size_t(int(fy * frame.Height) * frame.Width + int(fx * frame.Width))];
    };
    EXPECT_EQ(at(0.55, 0.5), clear);    // the gap
    EXPECT_EQ(frame.Pixels[0], clear);  // the margin
    EXPECT_NE(at(0.25, 0.5), clear);    // red
    EXPECT_NE(at(0.8, 0.25), clear);    // blue
    const TColor red = ColorOf(frame, int(0.25 * frame.Width), frame.Height / 2);
    // Ranges instead of an exact colour, since the default reduction need not keep red as it was.
    // This is the same spot that was compared with the clear index above.
    EXPECT_TRUE(GetRValue(red) > 200 && GetGValue(red) < 60 && GetBValue(red) < 60) << std::hex << red;
    EXPECT_EQ(Colors(frame.LocalColorMap)[size_t(clear)], (Rgb{0, 0, 0}));
}

namespace {

// A graphic that draws itself but raises when it is asked to convert, or
// raises both ways.
class DrawnOnly : public TGraphic {
public:
    explicit DrawnOnly(bool draws) : draws_(draws) {}
    QString ClassName() const override { return QStringLiteral("TDrawnOnly"); }
    int Width() const override { return 3; }
    int Height() const override { return 2; }
    bool Empty() const override { return false; }
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) override {}
    // Raising here is what sends TGIFImage::Assign on to Draw. When Draw raises too, its exception
    // is the one the caller gets, so the two texts differ to tell them apart.
    void AssignTo(TGraphic&) const override { throw EInvalidGraphicOperation(QStringLiteral("no conversion")); }
    void Draw(TCanvas& canvas, const TRect& rect) override
    {
        if (!draws_)
            throw EInvalidGraphicOperation(QStringLiteral("no drawing"));
        canvas.Brush.Color = RGB(200, 10, 60);
        canvas.FillRect(rect);
    }

private:
    bool draws_;
};

}  // namespace

TEST(GifImage, AGraphicThatCannotBeAssignedIsDrawn)
{
    TGIFImage picture;
    // The graphic is a temporary that ends with this statement, so the picture must hold pixels of
    // its own by then.
    picture.Assign(DrawnOnly(true));
    ASSERT_EQ(picture.FrameList.Count(), 1);
    EXPECT_EQ(picture.Frame(0)->Width, 3);
    // Point 2,1 is the last pixel of the 3 x 2 graphic, so the drawing has to fill the whole size
    // that Width and Height report.
    const TColor drawn = ColorOf(*picture.Frame(0), 2, 1);
    // The brush was RGB(200, 10, 60), and these limits leave each channel 50 of room in the
    // direction tested.
    EXPECT_TRUE(GetRValue(drawn) > 150 && GetGValue(drawn) < 60 && GetBValue(drawn) < 110) << std::hex << drawn;
    TGIFImage failing;
    try {
        failing.Assign(DrawnOnly(false));
        FAIL() << "a graphic that neither converts nor draws must raise";
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_EQ(e.Message(), "no drawing");
    }
}

TEST(GifImage, AssignToABitmapGivesTheComposedFirstFrame)
{
    FrameSpec small = PatternFrame(2, 2, 4);
    small.left = 1;
    small.top = 1;
    Loaded loaded = LoadGif(EncodeWithGiflib({4, 3, Four, 1, {small}}));
    TBitmap bitmap;
    // The bitmap takes the size of the logical screen, 4 x 3, not that of the 2 x 2 frame, whose
    // pixel 0,0 therefore lands on 1,1.
    bitmap.Assign(*loaded.picture);
    ASSERT_EQ(bitmap.Width(), 4);
    ASSERT_EQ(bitmap.Height(), 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(bitmap.PixelColor(x + 1, y + 1), ColorOf(*loaded.picture->Frame(0), x, y));

    // FrameBitmap, by contrast, covers the frame alone and uses the frame's own coordinates, so no
    // offset is added here.
    const TBitmap* frameBitmap = loaded.picture->Frame(0)->FrameBitmap();
    ASSERT_NE(frameBitmap, nullptr);
    EXPECT_EQ(frameBitmap->Width(), 2);
    EXPECT_EQ(frameBitmap->PixelColor(1, 1), ColorOf(*loaded.picture->Frame(0), 1, 1));
}

TEST(GifImage, AssignFromAPictureHoldersGraphic)
{
    TPicture holder;
    holder.SetGraphic(std::make_unique<TBitmap>(3, 3, pf24bit));
    TGIFImage picture;
    // The holder owns the bitmap and hands it out as a plain TGraphic, so Assign has to find out
    // at run time what it was given.
    picture.Assign(*holder.Graphic());
    EXPECT_EQ(picture.FrameList.Count(), 1);
    EXPECT_EQ(picture.Width(), 3);
}

// A GIF picture equals only itself, where the platform's pictures compare
// what they save.
TEST(GifImage, EqualsOnlyItself)
{
    const QByteArray bytes = EncodeWithGiflib(TwoFrames());
    Loaded first = LoadGif(bytes);
    // Both pictures come from the same bytes, so comparing what they save would call them equal;
    // the expected result is false nevertheless. Two empty pictures are unequal as well.
    Loaded second = LoadGif(bytes);
    EXPECT_TRUE(first.picture->Equals(*first.picture));
    EXPECT_FALSE(first.picture->Equals(*second.picture));
    TGIFImage empty, otherEmpty;
    EXPECT_FALSE(empty.Equals(otherEmpty));

    const auto solid = [](TColor colour) {
        auto bitmap = std::make_unique<TBitmap>(3, 2, pf24bit);
        bitmap->Canvas().Brush.Color = colour;
        bitmap->Canvas().FillRect(Rect(0, 0, 3, 2));
        return bitmap;
    };
    const std::unique_ptr<TBitmap> red = solid(clRed), sameRed = solid(clRed), blue = solid(clBlue);
    EXPECT_TRUE(red->Equals(*sameRed));
    EXPECT_FALSE(red->Equals(*blue));
    EXPECT_FALSE(red->Equals(*first.picture));
}

TEST(GifImage, RegisteredForGifFilesAndTheClipboardFormat)
{
    // Registration has to come before the lookups below. The extension is then asked for in upper
    // case, so the match must not depend on case.
    RegisterGIFUnit();
    const TGraphicClass* found = TPicture::FindFileFormat(QStringLiteral(".GIF"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "TGIFImage");
    // Registering a name that is already known returns its existing number, which makes this a
    // lookup. The checks on back() expect the GIF entry to be the last in the list, so a format
    // registered after it would break them.
    const unsigned format = TPicture::RegisterClipboardFormatName(QStringLiteral("GIF Image"));
    EXPECT_EQ(TPicture::ClipboardFormats().back().format, format);
    EXPECT_EQ(TPicture::ClipboardFormats().back().graphicClass.name, "TGIFImage");

    const QByteArray bytes = EncodeWithGiflib(TwoFrames());
    QTemporaryDir dir;
    // Qt writes the file under its own path, while the picture loads it through the converted one;
    // both name the same file.
    const QString path = ToDrivePath(dir.filePath("two.gif"));
    QFile file(dir.filePath("two.gif"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the buffered bytes, without which the load below could find a short file.
    file.close();
    TPicture picture;
    picture.LoadFromFile(path);
    ASSERT_NE(dynamic_cast<TGIFImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 6);
    EXPECT_EQ(picture.Height(), 4);

    // Pasted as "GIF Image", the stream becomes a GIF picture with its frames;
    // a bitmap block stays a bitmap.
    TPicture pasted;
    pasted.LoadFromClipboardFormat(format, bytes, {});
    auto* gif = dynamic_cast<TGIFImage*>(pasted.Graphic());
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->FrameList.Count(), 2);
    EXPECT_EQ(ColorOf(*gif->Frame(0), 1, 0), clLime);
    TBitmap blue(2, 2, pf24bit);
    blue.Canvas().Brush.Color = clBlue;
    blue.Canvas().FillRect(Rect(0, 0, 2, 2));
    // The holder owns the graphic that gif points to and replaces it here, so gif must not be used
    // from this line on.
    pasted.LoadFromClipboardFormat(CF_BITMAP, blue.ToDIB(), {});
    ASSERT_NE(dynamic_cast<TBitmap*>(pasted.Graphic()), nullptr);
    EXPECT_EQ(pasted.Bitmap().Canvas().Pixel(1, 1), clBlue);
    // The bytes are a valid GIF, but the format number decides, not the content. The refusal must
    // also leave the bitmap pasted before in place.
    EXPECT_THROW(
        pasted.LoadFromClipboardFormat(TPicture::RegisterClipboardFormatName(QStringLiteral("PNG")), bytes, {}),
        EInvalidGraphic);
    EXPECT_NE(dynamic_cast<TBitmap*>(pasted.Graphic()), nullptr);
}

TEST(GifImage, ClipboardWithoutGifOrPicture)
{
    // Text replaces whatever an earlier test left on the clipboard. With no picture there, loading
    // returns false instead of raising.
    Win::SetClipboardText(QStringLiteral("words"));
    TGIFImage picture;
    EXPECT_FALSE(Win::LoadClipboardGraphic(picture));
    EXPECT_TRUE(picture.Empty());
    // A plain picture on the clipboard arrives as one frame.
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    QGuiApplication::clipboard()->setImage(image);
    ASSERT_TRUE(Win::LoadClipboardGraphic(picture));
    ASSERT_EQ(picture.FrameList.Count(), 1);
    EXPECT_EQ(picture.Width(), 5);
    EXPECT_EQ(ColorOf(*picture.Frame(0), 4, 2), clBlue);
}

TEST(GifImage, ClipboardThroughTheGraphicClassKeepsStreamAndPicture)
{
    Loaded loaded = LoadGif(EncodeWithGiflib(TwoFrames()));
    TMemoryStream saved;
    loaded.picture->SaveToStream(saved);
    TGraphic& graphic = *loaded.picture;
    Win::SetClipboardGraphic(graphic);

    // The clipboard must carry exactly the bytes that SaveToStream wrote, so saving the same
    // picture twice has to give the same stream.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/gif")), saved.Bytes());
    const QImage plain = Win::ClipboardPicture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(plain.size(), QSize(6, 4));
    // Qt::green is full green, the same colour as clLime, and an RGB32 pixel reads back with alpha
    // 255, as rgb() gives it.
    EXPECT_EQ(plain.pixel(1, 0), QColor(Qt::green).rgb());

    // Taken back through the graphic class, the picture comes as one frame.
    TGIFImage pasted;
    TGraphic& target = pasted;
    ASSERT_TRUE(Win::LoadClipboardGraphic(target));
    ASSERT_EQ(pasted.FrameList.Count(), 1);
    EXPECT_EQ(ColorOf(*pasted.Frame(0), 1, 0), clLime);

    // A format it does not know is refused with the platform's text.
    try {
        // The expected text is about the format, so the format has to be judged before the one
        // byte of data.
        target.LoadFromClipboardFormat(CF_ENHMETAFILE, QByteArray("x"), {});
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), "Unsupported clipboard format");
    }
    // An empty picture puts nothing there.
    Win::SetClipboardText(QStringLiteral("kept"));
    TGIFImage empty;
    // The exception must come before the clipboard is cleared, or the text placed there just now
    // would be lost.
    EXPECT_THROW(Win::SetClipboardGraphic(empty), EInvalidGraphic);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}
