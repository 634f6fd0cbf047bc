// TCanvas::FloodFill: a span fill over the bitmap's rows that compares pixels
// as the bitmap stores them.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/PixelAccess.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace pixels;

namespace {

// The 4-connected area around (x, y) of the pixels area.Inside accepts, filled
// a run at a time with area.Fill. A filled pixel is no longer inside (the area
// marks it so where its new colour would still count). Each segment (x1, x2,
// y, dy) has row y - dy filled over x1..x2, so only the rows beyond need a look.
template <class Area>
void SpanFill(TBitmap& bitmap, int x, int y, Area& area)
{
    struct Segment {
        int x1, x2, y, dy;
    };
    const int width = bitmap.Width(), height = bitmap.Height();
    std::vector<Segment> stack = {{x, x, y, 1}, {x, x, y - 1, -1}};
    while (!stack.empty()) {
        const Segment s = stack.back();
        stack.pop_back();
        if (s.y < 0 || s.y >= height)
            continue;
        uint8_t* row = bitmap.ScanLine(s.y);
        int px = s.x1;
        while (px <= s.x2) {
            while (px <= s.x2 && !area.Inside(row, s.y, px))
                ++px;
            if (px > s.x2)
                break;
            int left = px;
            if (px == s.x1)
                while (left > 0 && area.Inside(row, s.y, left - 1))
                    --left;
            const int right = area.RunEnd(row, s.y, px, width) - 1;
            area.Fill(row, s.y, left, right);
            stack.push_back({left, right, s.y + s.dy, s.dy});
            if (left < s.x1)
                stack.push_back({left, s.x1 - 1, s.y - s.dy, -s.dy});
            if (right > s.x2)
                stack.push_back({s.x2 + 1, right, s.y - s.dy, -s.dy});
            px = right + 2;
        }
    }
}

// The bitmap's stored pixels of `bytes` bytes (3: 24-bit; 4: 32-bit, alpha
// left out of the comparison) compared with a key; filled with fill's bytes.
template <int Bytes>
struct ByteArea {
    uint8_t key[4];
    uint8_t fill[4];
    bool surface;

    bool Matches(const uint8_t* p) const { return p[0] == key[0] && p[1] == key[1] && p[2] == key[2]; }
    bool Inside(const uint8_t* row, int, int x) const { return Matches(row + size_t(x) * Bytes) == surface; }
    // The first pixel from x on (before end) that is not inside.
    int RunEnd(const uint8_t* row, int y, int x, int end) const
    {
        if (Bytes == 3 && surface) {
            // Four pixels (12 bytes) at a time against the key repeated.
            uint8_t pattern[12];
            for (int i = 0; i < 12; ++i)
                pattern[i] = key[i % 3];
            while (x + 4 <= end && std::memcmp(row + size_t(x) * 3, pattern, 12) == 0)
                x += 4;
        }
        while (x < end && Inside(row, y, x))
            ++x;
        return x;
    }
    void Fill(uint8_t* row, int, int left, int right) const
    {
        uint8_t* p = row + size_t(left) * Bytes;
        const size_t count = size_t(right - left + 1);
        if (count == 0)
            return;
        std::memcpy(p, fill, Bytes);
        // Doubling copies: the filled part is the pattern of the rest.
        for (size_t done = 1; done < count;) {
            const size_t n = std::min(done, count - done);
            std::memcpy(p + done * Bytes, p, n * Bytes);
            done += n;
        }
    }
};

// 15- and 16-bit words (15 bits leave the top bit out of the colour).
struct WordArea {
    unsigned key, mask, fill;
    bool surface;
    bool Inside(const uint8_t* row, int, int x) const
    {
        const unsigned w = row[2 * x] | (row[2 * x + 1] << 8);
        return ((w & mask) == key) == surface;
    }
    int RunEnd(const uint8_t* row, int y, int x, int end) const
    {
        while (x < end && Inside(row, y, x))
            ++x;
        return x;
    }
    void Fill(uint8_t* row, int, int left, int right) const
    {
        for (int x = left; x <= right; ++x) {
            row[2 * x] = uint8_t(fill);
            row[2 * x + 1] = uint8_t(fill >> 8);
        }
    }
};

// Palette indices: every index whose colour is the key's counts.
struct IndexArea {
    bool matches[256];
    int bits, fill;
    bool surface;
    bool Inside(const uint8_t* row, int, int x) const { return matches[IndexAt(row, x, bits)] == surface; }
    int RunEnd(const uint8_t* row, int y, int x, int end) const
    {
        while (x < end && Inside(row, y, x))
            ++x;
        return x;
    }
    void Fill(uint8_t* row, int, int left, int right) const
    {
        for (int x = left; x <= right; ++x)
            SetIndexAt(row, x, bits, fill);
    }
};

// An area whose filled pixels would still count as inside (a border fill in
// another colour than the border's): filled pixels are marked.
template <class Area>
struct MarkedArea {
    Area& area;
    int width;
    std::vector<uint8_t> marks;
    bool Inside(const uint8_t* row, int y, int x) const
    {
        return !marks[size_t(y) * size_t(width) + size_t(x)] && area.Inside(row, y, x);
    }
    int RunEnd(const uint8_t* row, int y, int x, int end) const
    {
        while (x < end && Inside(row, y, x))
            ++x;
        return x;
    }
    void Fill(uint8_t* row, int y, int left, int right)
    {
        std::memset(marks.data() + size_t(y) * size_t(width) + size_t(left), 1, size_t(right - left + 1));
        area.Fill(row, y, left, right);
    }
};

template <class Area>
void FillArea(TBitmap& bitmap, int x, int y, Area& area, bool fillStaysInside)
{
    if (!fillStaysInside) {
        SpanFill(bitmap, x, y, area);
        return;
    }
    MarkedArea<Area> marked{area, bitmap.Width(),
                            std::vector<uint8_t>(size_t(bitmap.Width()) * size_t(bitmap.Height()), 0)};
    SpanFill(bitmap, x, y, marked);
}

}  // namespace

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style)
{
    if (!bitmap_ || Brush.Style == bsClear)
        return;
    TBitmap& b = *bitmap_;
    if (x < 0 || y < 0 || x >= b.width_ || y >= b.height_)
        return;
    // Colours are compared as the bitmap stores them: the asked colour and the
    // brush colour are first rounded to the bitmap's format.
    TBitmap probe(1, 1, b.format_);
    probe.palette_ = b.palette_;
    auto stored = [&](TColor c) {
        probe.SetPixelColor(0, 0, c);
        return probe.PixelColor(0, 0);
    };
    const TColor key = stored(color);
    const TColor fill = stored(Brush.Color);
    const bool surface = style == fsSurface;
    if ((b.PixelColor(x, y) == key) != surface || (surface && key == fill))
        return;
    b.Touch();
    // A surface fill changes its area's colour; a border fill in another colour
    // than the border leaves its pixels inside.
    const bool fillStaysInside = !surface && fill != key;

    // The key's and the fill colour's stored pixels.
    const int bits = BitsPerPixel(b.format_);
    const size_t bytes = size_t(std::max(1, bits / 8));
    uint8_t keyBytes[4] = {}, fillBytes[4] = {};
    probe.SetPixelColor(0, 0, key);
    std::memcpy(keyBytes, probe.ScanLine(0), bytes);
    probe.SetPixelColor(0, 0, fill);
    std::memcpy(fillBytes, probe.ScanLine(0), bytes);

    // 24- and 32-bit pixels are compared and written as stored bytes.
    const auto fillStored = [&](auto area) {
        std::memcpy(area.key, keyBytes, 4);
        std::memcpy(area.fill, fillBytes, 4);
        area.surface = surface;
        FillArea(b, x, y, area, fillStaysInside);
    };
    switch (b.format_) {
    case pf24bit: fillStored(ByteArea<3>{}); break;
    case pf32bit: fillStored(ByteArea<4>{}); break;
    case pf15bit:
    case pf16bit: {
        const unsigned mask = b.format_ == pf15bit ? 0x7FFFu : 0xFFFFu;
        WordArea area{(keyBytes[0] | (keyBytes[1] << 8)) & mask, mask, unsigned(fillBytes[0] | (fillBytes[1] << 8)),
                      surface};
        FillArea(b, x, y, area, fillStaysInside);
        break;
    }
    default: {
        IndexArea area{};
        for (int i = 0; i < 256; ++i)
            area.matches[i]
                = (size_t(i) < b.palette_.size() ? ToColor(QuadToRgb(b.palette_[size_t(i)])) : clBlack) == key;
        area.bits = bits;
        area.fill = IndexAt(fillBytes, 0, bits);
        area.surface = surface;
        FillArea(b, x, y, area, fillStaysInside);
        break;
    }
    }
}
