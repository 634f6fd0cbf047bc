#include "main/catalogue/Similarity.h"

#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace {

// How many windows hold the byte at offset p: window y starts at the first
// byte of row y, stored (133 - y) rows from the buffer's start.
int WindowsHolding(int p)
{
    int count = 0;
    for (int stored = 0; stored < ComparisonCellSide; ++stored)
        count += stored * ComparisonRowBytes <= p && p < stored * ComparisonRowBytes + ComparisonWindowBytes;
    return count;
}

// Each stored row splits into its first 60 bytes and its last 8: a window
// spans seven rows and 60 bytes (536 = 7 x 68 + 60), so every byte of a part
// lies in the same number of windows.
constexpr int RowHead = ComparisonWindowBytes % ComparisonRowBytes;  // 60
struct RowWeights {
    uint8_t head, tail;
};
const std::array<RowWeights, ComparisonCellSide>& SegmentWeights()
{
    static const auto weights = [] {
        std::array<RowWeights, ComparisonCellSide> w{};
        for (int row = 0; row < ComparisonCellSide; ++row)
            w[size_t(row)] = {uint8_t(WindowsHolding(row * ComparisonRowBytes)),
                              uint8_t(WindowsHolding(row * ComparisonRowBytes + RowHead))};
        return w;
    }();
    return weights;
}

// The number of differing bytes among the n (a multiple of 4, at most 8)
// bytes at a and b, read as one word.
template <int N>
unsigned DifferingBytes(const uint8_t* a, const uint8_t* b)
{
    using Word = std::conditional_t<N == 8, uint64_t, uint32_t>;
    constexpr Word low7 = Word(0x7F7F7F7F7F7F7F7FULL), ones = Word(0x0101010101010101ULL);
    Word x, y;
    std::memcpy(&x, a, N);
    std::memcpy(&y, b, N);
    const Word d = x ^ y;
    // The top bit of each byte set when the byte is not zero, moved down and
    // summed into the top byte.
    const Word nonzero = (((d & low7) + low7) | d) & ~low7;
    return unsigned(Word((nonzero >> 7) * ones) >> (8 * (N - 1)));
}

void CheckCell(const QByteArray& cell)
{
    if (cell.size() != ComparisonCellBytes)
        throw std::invalid_argument("a comparison cell holds 9112 bytes");
}

}  // namespace

namespace {

// What one channel value adds to the distances and indices below: its square
// distance to the nearer of 0 and 128 (and whether that is 128), to the nearer
// of 0 and 255 (and whether that is 255), and to 192.
struct ChannelShare {
    int dark, bright, silver;
    bool dark128, bright255;
};
const std::array<ChannelShare, 256>& ChannelShares()
{
    static const auto shares = [] {
        std::array<ChannelShare, 256> table{};
        for (int v = 0; v < 256; ++v) {
            const int to0 = v * v, to128 = (v - 128) * (v - 128), to255 = (v - 255) * (v - 255);
            table[size_t(v)]
                = {std::min(to0, to128), std::min(to0, to255), (v - 192) * (v - 192), to128 < to0, to255 < to0};
        }
        return table;
    }();
    return shares;
}

}  // namespace

int NearestComparisonColour(TColor rgb)
{
    // The table is black and the seven other mixes of 0 and 128 (indices 0-7,
    // red adding 1, green 2, blue 4), silver (8), and the seven mixes of 0 and
    // 255 other than black (8 plus the same bits). Within each set of mixes the
    // nearest is chosen channel by channel, a tie keeping 0 (the lower index);
    // the three candidates are then taken in index order, an equal distance
    // keeping the earlier.
    const auto& shares = ChannelShares();
    const ChannelShare& r = shares[GetRValue(rgb)];
    const ChannelShare& g = shares[GetGValue(rgb)];
    const ChannelShare& b = shares[GetBValue(rgb)];
    int best = int(r.dark128) | int(g.dark128) << 1 | int(b.dark128) << 2;
    int bestDistance = r.dark + g.dark + b.dark;
    const int silverDistance = r.silver + g.silver + b.silver;
    if (silverDistance < bestDistance) {
        best = 8;
        bestDistance = silverDistance;
    }
    // Without a 255 channel the bright mix is black, which the dark set holds.
    const int bright = int(r.bright255) | int(g.bright255) << 1 | int(b.bright255) << 2;
    if (bright != 0 && r.bright + g.bright + b.bright < bestDistance)
        best = 8 + bright;
    return best;
}

namespace {

// The cell as one colour index per pixel, top row first.
using IndexCell = std::array<uint8_t, ComparisonCellSide * ComparisonCellSide>;

// Gives the 4-connected area of the colour at (x, y) the colour black (0), a
// run of a row at a time, as the platform's surface flood fill does.
void FillBlack(IndexCell& cell, int x, int y)
{
    const uint8_t key = cell[size_t(y * ComparisonCellSide + x)];
    if (key == 0)
        return;
    auto at = [&](int px, int py) -> uint8_t& { return cell[size_t(py * ComparisonCellSide + px)]; };
    std::vector<std::pair<int, int>> stack = {{x, y}};
    while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        if (at(px, py) != key)
            continue;
        int left = px, right = px;
        while (left > 0 && at(left - 1, py) == key)
            --left;
        while (right + 1 < ComparisonCellSide && at(right + 1, py) == key)
            ++right;
        for (int i = left; i <= right; ++i)
            at(i, py) = 0;
        for (int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= ComparisonCellSide)
                continue;
            // One seed per run of the key colour along the neighbouring row.
            for (int i = left; i <= right; ++i)
                if (at(i, ny) == key && (i == left || at(i - 1, ny) != key))
                    stack.emplace_back(i, ny);
        }
    }
}

}  // namespace

QByteArray PrepareComparisonCell(const TBitmap& thumbnail)
{
    // The picture drawn at (0, 0), each colour the nearest of the table; the
    // rest of the cell white.
    const auto white = uint8_t(NearestComparisonColour(clWhite));
    IndexCell cell;
    cell.fill(white);
    const bool rows24 = thumbnail.PixelFormat() == pf24bit;
    const int width = std::min(thumbnail.Width(), ComparisonCellSide);
    const int height = std::min(thumbnail.Height(), ComparisonCellSide);
    // A small memo of the last colour: pictures hold long runs of one colour.
    TColor lastColour = clWhite;
    uint8_t lastIndex = white;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = rows24 ? thumbnail.ScanLine(y) : nullptr;
        uint8_t* out = cell.data() + size_t(y) * ComparisonCellSide;
        for (int x = 0; x < width; ++x) {
            const TColor colour
                = in ? RGB(in[x * 3 + 2], in[x * 3 + 1], in[x * 3]) : ColorToRGB(thumbnail.PixelColor(x, y));
            if (colour != lastColour) {
                lastColour = colour;
                lastIndex = uint8_t(NearestComparisonColour(colour));
            }
            out[x] = lastIndex;
        }
    }
    for (int k = 0; k <= 2; ++k)
        FillBlack(cell, k, k);
    // Two pixels a byte, the first in the high half; rows bottom-up, each
    // padded with a zero byte to 68.
    QByteArray bytes(ComparisonCellBytes, '\0');
    for (int y = 0; y < ComparisonCellSide; ++y) {
        const uint8_t* in = cell.data() + size_t(y) * ComparisonCellSide;
        auto* out = reinterpret_cast<uint8_t*>(bytes.data()) + (ComparisonCellSide - 1 - y) * ComparisonRowBytes;
        for (int x = 0; x < ComparisonCellSide; x += 2)
            out[x / 2] = uint8_t(in[x] << 4 | in[x + 1]);
    }
    return bytes;
}

int CellDifferenceUpTo(const QByteArray& a, const QByteArray& b, int limit)
{
    CheckCell(a);
    CheckCell(b);
    const auto* pa = reinterpret_cast<const uint8_t*>(a.constData());
    const auto* pb = reinterpret_cast<const uint8_t*>(b.constData());
    const auto& weights = SegmentWeights();
    int sum = 0;
    for (int row = 0; row < ComparisonCellSide; ++row) {
        const uint8_t* ra = pa + row * ComparisonRowBytes;
        const uint8_t* rb = pb + row * ComparisonRowBytes;
        unsigned head = DifferingBytes<4>(ra + 56, rb + 56);
        for (int k = 0; k < 56; k += 8)
            head += DifferingBytes<8>(ra + k, rb + k);
        const unsigned tail = DifferingBytes<8>(ra + RowHead, rb + RowHead);
        sum += int(head * weights[size_t(row)].head + tail * weights[size_t(row)].tail);
        if ((row & 3) == 3 && sum >= limit)
            return sum;
    }
    return sum;
}

const std::array<const char*, 6>& DifferenceLevelItems()
{
    static const std::array<const char*, 6> items
        = {"Dif.< 5 %", "Dif. <10 %", "Dif. <20 %", "Dif. <30%", "Dif. <40%", "Dif. <50%"};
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
