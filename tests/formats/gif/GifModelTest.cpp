// The GIF model: colour tables, frame geometry and the extension registries.
#include "GifTestSupport.h"

#include "formats/gif/GifExtensions.h"
#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

namespace {}  // namespace

TEST(GifModel, ColorTableCapacityAndOverflow)
{
    TGIFImage picture;
    TGIFColorMap& map = picture.Header.GlobalColorMap;
    // Requests are rounded up, 5 to 16 and 17 to 32, and capped at 256. Asking for 300 is no
    // error; the failure comes with the 257th colour added.
    map.Reserve(5);
    EXPECT_EQ(map.Capacity, 16);
    map.Reserve(17);
    EXPECT_EQ(map.Capacity, 32);
    map.Reserve(300);
    EXPECT_EQ(map.Capacity, 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(map.Add(RGB(uint8_t(i), 0, 0)), i);
    EXPECT_EQ(map.Capacity, 256);
    try {
        map.Add(clWhite);
        FAIL() << "a 257th colour was accepted";
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Color table overflow"));
    }
    EXPECT_EQ(map.IndexBits(), 8);
    // IndexBits is the smallest number of bits that can address the table, but at least 1 once it
    // has a colour: 3 colours need 2 bits, and 129 need 8 because 7 reach just 128. An empty table
    // gives 0 bits and so a resolution of -1.
    for (const auto& [count, bits] : {std::pair{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {129, 8}}) {
        TGIFImage other;
        for (int i = 0; i < count; ++i)
            other.Header.GlobalColorMap.Add(RGB(uint8_t(i), 1, 2));
        EXPECT_EQ(other.Header.GlobalColorMap.IndexBits(), bits) << count;
        EXPECT_EQ(other.Header.ColorResolution(), bits - 1) << count;
    }
}

// A colour table taken from a logical palette and from a bitmap's colour table:
// up to 256 entries in order, nothing from an empty source.
TEST(GifModel, ColorTableFromPalettesAndBitmaps)
{
    TLogPalette three{{255, 0, 0, 0}, {0, 128, 0, PC_NOCOLLAPSE}, {1, 2, 3, 0}};
    TLogPalette many(300);
    // Has 44 entries more than a table can hold; the surplus must be cut off without an error.
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = {uint8_t(i), uint8_t(i / 2), 7, 0};
    TBitmap fourBits(2, 2, pf4bit);
    std::vector<TRGBQuad> sixteen(16);
    // Entries are in blue, green, red order. Entry 1 is blue 16, green 0, red 254, so the table
    // must read {254, 0, 16}.
    for (int i = 0; i < 16; ++i)
        sixteen[size_t(i)] = {uint8_t(i * 16), 0, uint8_t(255 - i), 0};
    fourBits.SetPalette(sixteen);
    const TBitmap trueColour(2, 2, pf24bit);

    // A case lists just the leading colours it wants compared, while count covers the whole table.
    struct Case {
        const char* source;
        std::function<void(TGIFColorMap&)> fill;
        std::vector<Rgb> first;
        int count;
    } cases[] = {
        {"palette",
         [&](TGIFColorMap& m) { m.FromPalette(MakePalette(three)); },
         {{255, 0, 0}, {0, 128, 0}, {1, 2, 3}},
         3},
        {"long palette", [&](TGIFColorMap& m) { m.FromPalette(MakePalette(many)); }, {{0, 0, 7}, {1, 0, 7}}, 256},
        {"empty palette", [&](TGIFColorMap& m) { m.FromPalette(MakePalette({})); }, {}, 0},
        {"4-bit bitmap", [&](TGIFColorMap& m) { m.FromDIBColorTable(fourBits); }, {{255, 0, 0}, {254, 0, 16}}, 16},
        {"24-bit bitmap", [&](TGIFColorMap& m) { m.FromDIBColorTable(trueColour); }, {}, 0},
    };
    for (const Case& c : cases) {
        TGIFImage picture;
        TGIFColorMap& map = picture.Header.GlobalColorMap;
        map.Add(clWhite);  // replaced, not kept
        c.fill(map);
        EXPECT_EQ(map.Count, c.count) << c.source;
        const std::vector<Rgb> colours = Colors(map);
        // The shorter length bounds the range, so a table with too few colours fails the
        // comparison instead of being read past its end.
        EXPECT_EQ(std::vector<Rgb>(colours.begin(), colours.begin() + std::min(colours.size(), c.first.size())),
                  c.first)
            << c.source;
    }
}

TEST(GifModel, ColorTableLookupAndErrors)
{
    TGIFImage picture;
    QStringList warnings;
    picture.WarningHandler = [&](const void*, int, const QString& message) { warnings.append(message); };
    TGIFColorMap& map = picture.Header.GlobalColorMap;
    try {
        // An empty table has no entry to fall back on, so this raises, whereas a bad index into a
        // filled table, tried below, only warns.
        map.ColorAt(0);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Color table is empty"));
    }
    // Add does not look for duplicates, so red ends up at 0, 2 and 7. The two search directions
    // are told apart by that.
    for (TColor c : {clRed, clLime, clRed, clBlue, clWhite, clBlack, clNavy, clRed})
        map.Add(c);
    EXPECT_EQ(map.IndexOf(clRed), 7) << "an unsorted table is searched from the end";
    // Setting the flag moves no colours; it changes the end from which IndexOf starts.
    map.Sorted = true;
    EXPECT_EQ(map.IndexOf(clRed), 0) << "a sorted table is searched from the start";
    EXPECT_EQ(map.IndexOf(clYellow), -1);
    EXPECT_EQ(map.AddIfMissing(clBlue), 3);
    EXPECT_EQ(map.AddIfMissing(clYellow), 8);
    // There are nine entries by now, so 20 is out of range and the answer falls back to entry 0,
    // red.
    EXPECT_EQ(map.ColorAt(20), clRed);
    // This constructor makes a list of two equal strings, so the message is expected twice.
    EXPECT_EQ(warnings, QStringList(2, QStringLiteral("Invalid color index")));
    // The later entries move down by one: lime comes to 0 and white to 3, where the palette check
    // finds it. Eight remain, so index 8 is just past the end.
    map.Delete(0);
    EXPECT_EQ(map.ColorAt(0), clLime);
    EXPECT_EQ(map.Count, 8);
    EXPECT_THROW(map.Delete(8), GIFException);
    const HPALETTE palette = map.ToPalette();
    ASSERT_EQ(PaletteEntryCount(palette), 8);
    EXPECT_EQ((*palette)[3], (TPaletteEntry{255, 255, 255, PC_NOCOLLAPSE}));
}

TEST(GifModel, SortByUseOrdersAndDropsUnusedColors)
{
    TGIFImage picture;
    auto frame = std::make_unique<TGIFSubImage>(&picture);
    // The list takes ownership of the frame; this plain pointer stays usable for as long as the
    // picture keeps it.
    TGIFSubImage* f = frame.get();
    picture.FrameList.Add(std::move(frame));
    f->SetFrameRect(0, 0, 3, 2);
    for (TColor c : {clRed, clLime, clBlue, clWhite})
        f->LocalColorMap.Add(c);
    // Uses: index 2 three times, index 0 twice, index 3 once, index 1 never.
    f->Pixels = {2, 0, 2, 3, 2, 0};
    auto* control = new TGIFGraphicControlExtension(f);
    f->Extensions.Add(std::unique_ptr<TGIFExtension>(control));
    control->SetTransparent(true);
    // The index is checked against the colour table, so the four colours have to be added before
    // this call.
    control->SetTransparentIndex(3);
    // Old indexes 2, 0 and 3 become 0, 1 and 2, and the unused 1 is dropped. Pixels and
    // transparent index must be renumbered along with the table, or they would point at other
    // colours.
    EXPECT_TRUE(f->LocalColorMap.SortByUse());
    EXPECT_EQ(Colors(f->LocalColorMap), (std::vector<Rgb>{{0, 0, 255}, {255, 0, 0}, {255, 255, 255}}));
    EXPECT_EQ(PixelsOf(*f), (std::vector<uint8_t>{0, 1, 0, 2, 0, 1}));
    EXPECT_EQ(control->TransparentIndex(), 2);

    // Colours already in order of use stay, the unused one included.
    f->LocalColorMap.Clear();
    for (TColor c : {clRed, clLime, clBlue})
        f->LocalColorMap.Add(c);
    f->Pixels = {0, 0, 0, 1, 1, 0};
    EXPECT_TRUE(f->LocalColorMap.SortByUse());
    EXPECT_EQ(f->LocalColorMap.Count, 3);
    EXPECT_FALSE(picture.Header.GlobalColorMap.SortByUse());
}

TEST(GifModel, FrameGeometryGrowsTheLogicalScreen)
{
    TGIFImage picture;
    QStringList warnings;
    picture.WarningHandler = [&](const void*, int, const QString& message) { warnings.append(message); };
    TGIFSubImage frame(&picture);
    // The frame ends at 10 + 20 = 30, which becomes the screen width, and it owns 20 * 5 = 100
    // pixel bytes.
    frame.SetFrameRect(10, 0, 20, 5);
    EXPECT_TRUE(warnings.isEmpty()) << "a picture of width 0 grows without a warning";
    EXPECT_EQ(picture.Width(), 30);
    EXPECT_EQ(frame.PixelBytes(), 100);

    TGIFImage narrow;
    // The copied handler still appends to the same list, which is empty up to here.
    narrow.WarningHandler = picture.WarningHandler;
    // At 25 the screen is narrower than the 30 the frame needs, but the height of 5 fits, so no
    // warning about the height is expected.
    narrow.Header.ScreenWidth = 25;
    narrow.Header.ScreenHeight = 5;
    TGIFSubImage wide(&narrow);
    wide.SetFrameRect(10, 0, 20, 5);
    EXPECT_EQ(warnings,
              (QStringList{QStringLiteral("Image width too small for contained frames"),
                           QStringLiteral("Image exceeds Logical Screen size")}));
    EXPECT_EQ(narrow.Width(), 30);

    wide.Pixels[0] = 7;
    wide.SetWidth(21);
    EXPECT_EQ(wide.PixelBytes(), 105);
    EXPECT_EQ(wide.Pixels[0], 0) << "a new width gives fresh pixels";
    // Column 20 of row 4 is the last of the 21 * 5 = 105 bytes; row 5 is the first one outside.
    EXPECT_EQ(wide.RowPixels(4)[20], 0);
    EXPECT_THROW(wide.RowPixels(5), GIFException);
    TGIFSubImage empty(&narrow);
    EXPECT_TRUE(empty.IsEmpty());
    try {
        empty.SetFrameRect(0, 0, 0, 0);
        // Setting the field directly makes row 0 a valid row while the width stays 0, so the error
        // must come from the missing pixels and not from the row number.
        empty.Height = 1;
        empty.RowPixels(0);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Image is empty"));
    }
}

TEST(GifModel, ControlExtensionTransparency)
{
    TGIFImage picture;
    QStringList warnings;
    picture.WarningHandler = [&](const void*, int, const QString& message) { warnings.append(message); };
    TGIFSubImage frame(&picture);
    for (int i = 0; i < 8; ++i)
        frame.LocalColorMap.Add(RGB(uint8_t(i), 0, 0));
    {
        auto control = std::make_unique<TGIFGraphicControlExtension>(&frame);
        // The constructor enters the extension in its frame, without any call to Extensions.Add.
        EXPECT_EQ(frame.ControlExtension, control.get());
        control->SetTransparent(true);
        EXPECT_TRUE(frame.Transparent);
        // Eight colours allow 0 to 7. The call with 9 warns and stores 0 instead of raising.
        control->SetTransparentIndex(9);
        EXPECT_EQ(control->TransparentIndex(), 0);
        EXPECT_EQ(warnings, QStringList{QStringLiteral("Invalid color index")});
        control->SetDisposalMethod(dmPrevious);
        // 0x0D is binary 1101: the transparency flag in bit 0 and disposal method 3 from bit 2 up,
        // 3 * 4 + 1 = 13.
        EXPECT_EQ(control->PackedFields, 0x0D);
        EXPECT_EQ(control->DisposalMethod(), dmPrevious);
    }
    // The end of the block destroyed the extension, which must take itself out of the frame;
    // otherwise the frame would keep a dangling pointer.
    EXPECT_FALSE(frame.Transparent);
    EXPECT_EQ(frame.ControlExtension, nullptr);
    TGIFSubImage bare(&picture);
    TGIFGraphicControlExtension control(&bare);
    control.SetTransparentIndex(200);
    EXPECT_EQ(control.TransparentIndex(), 200) << "with an empty table any index is stored";
}

TEST(GifModel, Registries)
{
    EXPECT_EQ(FindExtension(0xF9), &TGIFGraphicControlExtension::Class);
    EXPECT_EQ(FindExtension(0x02), nullptr);
    // An application is identified by 11 bytes, eight for the name and three for the code after
    // it, here ANIMEXTS and 1.0.
    EXPECT_EQ(FindAppExtension(AppIdOf("ANIMEXTS1.0")), &TGIFAppExtNSLoop::Class);
    EXPECT_EQ(FindAppExtension(AppIdOf("NETSCAPE2.1")), nullptr) << "all 11 bytes must match";
}
