/*
 * Turns a bitmap into an 8-bit one by picking a palette, pairing it with a matching colour lookup
 * and sending the pixels row by row through a dithering engine. The optimised palettes come from
 * an octree whose nodes live in one vector and refer to each other by index, with -1 for none.
 * Pixels are added one at a time, and the tree is folded from its deepest level whenever it has
 * too many leaves. The colour table can be read once the pixels are in, and its entries become the
 * palette.
 */
#include "formats/gif/GifReduce.h"

#include "formats/gif/GifDither.h"

TColorQuantizer::TColorQuantizer(int maxColors, int colorBits) : ColorLimit(maxColors), TreeDepth(colorBits)
{
    reducible_.fill(-1);
    root_ = NewNode(0);
}

// Takes a freed slot before growing the vector, so repeated folding does not make the tree's
// storage grow without end. A node at TreeDepth is born a leaf and counted; a shallower one goes
// to the head of its level's reducible list. That list array has eight slots, so TreeDepth may be
// at most 8.
int TColorQuantizer::NewNode(int level)
{
    int index;
    if (!freeNodes_.empty()) {
        index = freeNodes_.back();
        freeNodes_.pop_back();
        // A freed slot still holds its old sums and leaf flag, which must not leak into the new
        // node.
        nodes_[static_cast<size_t>(index)] = Node();
    } else {
        index = static_cast<int>(nodes_.size());
        nodes_.emplace_back();
    }
    Node& node = nodes_[static_cast<size_t>(index)];
    node.Children.fill(-1);
    if (level == TreeDepth) {
        node.Leaf = true;
        ++Leaves;
    } else {
        node.NextReducible = reducible_[static_cast<size_t>(level)];
        reducible_[static_cast<size_t>(level)] = index;
    }
    return index;
}

void TColorQuantizer::FreeNode(int index) { freeNodes_.push_back(index); }

// Walks down from the root until it meets a leaf, creating missing nodes on the way. The leaf may
// lie above TreeDepth, because Reduce turns inner nodes into leaves; colours that share its
// leading bits then simply add to its sums.
void TColorQuantizer::AddColor(uint8_t red, uint8_t green, uint8_t blue)
{
    int index = root_;
    for (int level = 0;; ++level) {
        Node& node = nodes_[static_cast<size_t>(index)];
        if (node.Leaf) {
            ++node.Pixels;
            node.SumRed += red;
            node.SumGreen += green;
            node.SumBlue += blue;
            return;
        }
        // Each level uses the next lower bit of the three components, the top bit first. For red
        // 200, green 100, blue 50 the top bits are 1, 0, 0, giving child 4; the next bits are 1,
        // 1, 0, giving child 6.
        const int shift = 7 - level;
        const int child = ((red >> shift) & 1) * 4 + ((green >> shift) & 1) * 2 + ((blue >> shift) & 1);
        int next = node.Children[static_cast<size_t>(child)];
        if (next < 0) {
            next = NewNode(level + 1);  // may move nodes_
            nodes_[static_cast<size_t>(index)].Children[static_cast<size_t>(child)] = next;
        }
        index = next;
    }
}

// Folds the children of one inner node into it. The node is taken from the deepest level that
// still has inner nodes, so its children are all leaves and their sums are complete.
void TColorQuantizer::Reduce()
{
    int level = TreeDepth - 1;
    while (level > 0 && reducible_[static_cast<size_t>(level)] < 0)
        --level;
    const int index = reducible_[static_cast<size_t>(level)];
    if (index < 0)
        return;
    Node& node = nodes_[static_cast<size_t>(index)];
    // The node is unlinked first, since it is about to become a leaf and must not be picked again.
    reducible_[static_cast<size_t>(level)] = node.NextReducible;
    int children = 0;
    for (int& child : node.Children) {
        if (child < 0)
            continue;
        const Node& leaf = nodes_[static_cast<size_t>(child)];
        node.Pixels += leaf.Pixels;
        node.SumRed += leaf.SumRed;
        node.SumGreen += leaf.SumGreen;
        node.SumBlue += leaf.SumBlue;
        FreeNode(child);
        child = -1;
        ++children;
    }
    node.Leaf = true;
    // The children vanish and the node itself becomes a leaf: five children leave four leaves
    // fewer. A node with a single child saves nothing, which is why AddPicture calls Reduce in a
    // loop.
    Leaves -= children - 1;
}

void TColorQuantizer::AddPicture(TDIB& reader, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = reader.RowAddress(y);
        for (int x = 0; x < width; ++x, row += 3) {
            // The 24-bit rows store blue first, so red is the third byte.
            AddColor(row[2], row[1], row[0]);
            while (Leaves > ColorLimit)
                Reduce();
        }
    }
}

void TColorQuantizer::Collect(int index, std::vector<TRGBQuad>& table) const
{
    const Node& node = nodes_[static_cast<size_t>(index)];
    if (node.Leaf) {
        if (node.Pixels == 0)
            table.push_back({0, 0, 0, 0});
        else
            table.push_back({uint8_t(node.SumBlue / node.Pixels), uint8_t(node.SumGreen / node.Pixels),
                             uint8_t(node.SumRed / node.Pixels), 0});
        return;
    }
    for (int child : node.Children)
        if (child >= 0)
            Collect(child, table);
}

std::vector<TRGBQuad> TColorQuantizer::ReadColorTable() const
{
    std::vector<TRGBQuad> table;
    Collect(root_, table);
    return table;
}

HPALETTE MakeQuantizedPalette(TDIB& reader, int width, int height, int count, int colorBits, bool withSystemColors)
{
    TLogPalette entries(static_cast<size_t>(count));
    int start = 0;
    if (withSystemColors) {
        const TLogPalette& stock = StockDefaultPalette();
        // The palette is always 256 entries here, whatever count was passed. Quantized colours can
        // fill entries 10 to 245 (10 + 235), just below the stock colours that begin again at 246.
        entries.assign(256, TPaletteEntry());
        std::copy(stock.begin(), stock.begin() + 10, entries.begin());
        std::copy(stock.begin() + 10, stock.end(), entries.begin() + 246);
        count = 236;
        start = 10;
    }
    TColorQuantizer quantizer(count, colorBits);
    quantizer.AddPicture(reader, width, height);
    const std::vector<TRGBQuad> table = quantizer.ReadColorTable();
    for (int i = 0; i < count && i < static_cast<int>(table.size()); ++i)
        entries[static_cast<size_t>(start + i)]
            = {table[static_cast<size_t>(i)].rgbRed, table[static_cast<size_t>(i)].rgbGreen,
               table[static_cast<size_t>(i)].rgbBlue, 0};
    return MakePalette(std::move(entries));
}

HPALETTE MakeQuantizedPaletteOfBitmap(TBitmap& bitmap, int count, int colorBits, bool withSystemColors)
{
    TDIBReader reader(bitmap, pf24bit);
    return MakeQuantizedPalette(reader, bitmap.Width(), bitmap.Height(), count, colorBits, withSystemColors);
}

namespace {

HPALETTE MethodPalette(int method, TDIBReader& reader, int width, int height, int reductionBits,
                       const HPALETTE& customPalette)
{
    switch (method) {
    case 1: return MakePalette(StockDefaultPalette());
    case 2: return MakeHalftonePalette();
    case 3: return MakeFourGreyPalette();
    case 4: return MakeBlackWhitePalette();
    case 5: return MakeGreyPalette();
    case 6: return MakeWebPalette();
    case 7:
        // The shift below gives 2 to 256 colours, for example 32 for 5 bits, so the result still
        // fits 8-bit indexes.
        if (reductionBits < 1 || reductionBits > 8)
            RaiseGifError(GifText::UnsupportedColorCount);
        return MakeQuantizedPalette(reader, width, height, 1 << reductionBits, 8, false);
    case 8: return MakeQuantizedPalette(reader, width, height, 256, 8, true);
    case 9: return customPalette ? MakePalette(*customPalette) : nullptr;
    default: RaiseGifError(GifText::UnsupportedReduction);
    }
}

// Methods 4, 5 and 6 get lookups that are not handed the palette, so their indexes must agree with
// the entry order of the palettes MethodPalette makes for the same numbers. The others search the
// palette given.
std::unique_ptr<TColorLookup> MethodLookup(int method, const HPALETTE& palette)
{
    switch (method) {
    case 4: return std::make_unique<TMonochromeLookup>();
    case 5: return std::make_unique<TGrayScaleLookup>();
    case 6: return std::make_unique<TNetscapeColorLookup>();
    case 7: return std::make_unique<TFastColorLookup>(palette);
    default: return std::make_unique<TSlowColorLookup>(palette);
    }
}

}  // namespace

std::unique_ptr<TBitmap> ReduceToPalette(TBitmap& bitmap, int reductionMethod, int ditherMethod, int reductionBits,
                                         const HPALETTE& customPalette)
{
    auto result = std::make_unique<TBitmap>();
    // Leaves before the dither method is checked, so method 0 accepts any value there.
    if (reductionMethod == 0) {
        *result = bitmap;
        result->SetPixelFormat(pf24bit);
        return result;
    }
    if (reductionMethod < 0 || reductionMethod > 9)
        RaiseGifError(GifText::UnsupportedReduction);
    if (ditherMethod < 0 || ditherMethod > 6)
        RaiseGifError(GifText::UnsupportedDither);
    TDIBReader reader(bitmap, pf24bit);
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const HPALETTE palette = MethodPalette(reductionMethod, reader, width, height, reductionBits, customPalette);
    const std::unique_ptr<TColorLookup> lookup = MethodLookup(reductionMethod, palette);
    if (lookup->ColorCount == 0)
        RaiseGifError(GifText::EmptyPalette);
    const std::unique_ptr<TDitherEngine> ditherer = MakeDitherer(ditherMethod, width, *lookup);
    TDIBWriter writer(*result, pf8bit, width, height, palette);
    uint8_t red, green, blue;
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = reader.RowAddress(y);
        uint8_t* target = writer.RowAddress(y);
        // The engine owns the column, and MapPixel has to move it, as nothing else in this loop
        // does. Both ends are tested because a row may run in either direction.
        while (ditherer->Column >= 0 && ditherer->Column < width) {
            const int x = ditherer->Column;
            const uint8_t* pixel = source + 3 * x;
            target[x] = ditherer->MapPixel(pixel[2], pixel[1], pixel[0], red, green, blue);
        }
        ditherer->EndRow();
    }
    writer.Store();
    return result;
}
