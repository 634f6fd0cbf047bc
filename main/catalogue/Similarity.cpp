#include "main/catalogue/Similarity.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

// How many windows each byte of the buffer lies in (0 .. 8): window y starts
// at the first byte of row y, stored (133 - y) rows from the buffer's start.
const std::array<uint8_t, ComparisonCellBytes>& ByteWeights()
{
    static const auto weights = [] {
        std::array<uint8_t, ComparisonCellBytes> w{};
        for (int stored = 0; stored < ComparisonCellSide; ++stored) {
            const int start = stored * ComparisonRowBytes;
            const int end = std::min(start + ComparisonWindowBytes, ComparisonCellBytes);
            for (int p = start; p < end; ++p)
                ++w[p];
        }
        return w;
    }();
    return weights;
}

void CheckCell(const QByteArray& cell)
{
    if (cell.size() != ComparisonCellBytes)
        throw std::invalid_argument("a comparison cell holds 9112 bytes");
}

} // namespace

const std::array<TColor, 16>& ComparisonColours()
{
    static const std::array<TColor, 16> colours = {
        RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
        RGB(0, 0, 128),   RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
        RGB(192, 192, 192), RGB(255, 0, 0), RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    return colours;
}

int NearestComparisonColour(TColor rgb)
{
    const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    int best = 0;
    int bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const TColor c = ComparisonColours()[i];
        const int dr = r - GetRValue(c), dg = g - GetGValue(c), db = b - GetBValue(c);
        const int distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

QByteArray PrepareComparisonCell(const TBitmap& thumbnail)
{
    std::vector<TRGBQuad> palette;
    for (TColor c : ComparisonColours())
        palette.push_back({GetBValue(c), GetGValue(c), GetRValue(c), 0});
    TBitmap cell(ComparisonCellSide, ComparisonCellSide, pf4bit);
    cell.SetPalette(palette);
    // The picture drawn at (0, 0), each colour the nearest of the table; the
    // rest of the cell keeps the new bitmap's white.
    const int white = NearestComparisonColour(clWhite);
    const bool rows24 = thumbnail.PixelFormat() == pf24bit;
    const int width = std::min(thumbnail.Width(), ComparisonCellSide);
    const int height = std::min(thumbnail.Height(), ComparisonCellSide);
    // A small memo of the last colour: pictures hold long runs of one colour.
    TColor lastColour = clWhite;
    int lastIndex = white;
    for (int y = 0; y < ComparisonCellSide; ++y) {
        uint8_t* out = cell.ScanLine(y);
        const uint8_t* in = y < height && rows24 ? thumbnail.ScanLine(y) : nullptr;
        for (int x = 0; x < ComparisonCellSide; x += 2) {
            int pair[2] = {white, white};
            for (int k = 0; k < 2; ++k) {
                const int px = x + k;
                if (y >= height || px >= width)
                    continue;
                const TColor colour = in ? RGB(in[px * 3 + 2], in[px * 3 + 1], in[px * 3])
                                         : ColorToRGB(thumbnail.PixelColor(px, y));
                if (colour != lastColour) {
                    lastColour = colour;
                    lastIndex = NearestComparisonColour(colour);
                }
                pair[k] = lastIndex;
            }
            out[x / 2] = uint8_t(pair[0] << 4 | pair[1]);
        }
    }
    TCanvas& canvas = cell.Canvas();
    canvas.Brush.Color = clBlack;
    canvas.Brush.Style = bsSolid;
    for (int k = 0; k <= 2; ++k)
        canvas.FloodFill(k, k, canvas.Pixel(k, k), fsSurface);
    const QByteArray dib = cell.ToDIB();
    return dib.right(ComparisonCellBytes);
}

int CellDifference(const QByteArray& a, const QByteArray& b)
{
    CheckCell(a);
    CheckCell(b);
    int sum = 0;
    for (int y = 0; y <= 133; ++y) {
        const int start = (133 - y) * ComparisonRowBytes;
        for (int p = start; p < start + ComparisonWindowBytes && p < ComparisonCellBytes; ++p)
            sum += a[p] != b[p] ? 1 : 0;
    }
    return sum;
}

int CellDifferenceUpTo(const QByteArray& a, const QByteArray& b, int limit)
{
    CheckCell(a);
    CheckCell(b);
    const auto* pa = reinterpret_cast<const uint8_t*>(a.constData());
    const auto* pb = reinterpret_cast<const uint8_t*>(b.constData());
    const uint8_t* w = ByteWeights().data();
    // Blocks of 4 rows, summed without a branch so the compiler can vectorise,
    // with the check against the limit between blocks.
    constexpr int Block = ComparisonRowBytes * 4;
    int sum = 0;
    for (int start = 0; start < ComparisonCellBytes; start += Block) {
        const int end = std::min(start + Block, ComparisonCellBytes);
        unsigned block = 0;
        for (int p = start; p < end; ++p)
            block += pa[p] != pb[p] ? w[p] : 0U;
        sum += int(block);
        if (sum >= limit)
            return sum;
    }
    return sum;
}

const std::array<const char*, 6>& DifferenceLevelItems()
{
    static const std::array<const char*, 6> items = {"Dif.< 5 %", "Dif. <10 %", "Dif. <20 %",
                                                     "Dif. <30%", "Dif. <40%", "Dif. <50%"};
    return items;
}

int DifferenceLevel(int itemIndex)
{
    return itemIndex >= 0 && itemIndex < int(DifferenceLevels.size()) ? DifferenceLevels[size_t(itemIndex)]
                                                                        : DifferenceLevels[0];
}

SimilarityOrder SortBySimilarityOrder(const std::vector<QByteArray>& cells, int level,
                                      const std::function<bool(int)>& progress)
{
    const int n = int(cells.size());
    SimilarityOrder result;
    result.order.resize(size_t(n));
    result.moved.assign(size_t(n), false);
    for (int i = 0; i < n; ++i)
        result.order[size_t(i)] = i;
    std::vector<int> found, kept;
    for (int i = 0; i < n; ++i) {
        // Pass i: the entries after i that are close to the reference go to
        // position i one after another, so they end in reverse order of
        // finding, ahead of the reference and of the others in their order.
        const QByteArray& reference = cells[size_t(result.order[size_t(i)])];
        found.clear();
        kept.clear();
        kept.push_back(result.order[size_t(i)]);
        for (int j = i + 1; j < n; ++j) {
            const int entry = result.order[size_t(j)];
            if (CellDifferenceUpTo(cells[size_t(entry)], reference, level) < level)
                found.push_back(entry);
            else
                kept.push_back(entry);
        }
        if (!found.empty()) {
            auto out = result.order.begin() + i;
            for (auto it = found.rbegin(); it != found.rend(); ++it) {
                result.moved[size_t(*it)] = true;
                *out++ = *it;
            }
            std::copy(kept.begin(), kept.end(), out);
        }
        if (progress && !progress(i))
            break;
    }
    return result;
}
