// Median-cut reduction of a true-colour image to a palette.

#include "formats/imaging/ImagingBlocks.h"
#include "formats/imaging/ImagingUtility.h"

#include <array>
#include <vector>

namespace {

constexpr int32_t kColourHashSize = 32768;
constexpr int32_t kMaxBoxes = 4096;

struct ColorEntry {
    // Already masked, so colours that differ only in the dropped low bits share one entry.
    Color32 color;
    uint32_t count;
    // Index of the next entry in the same hash chain, -1 at the end. Indices are used because the
    // vector may reallocate as it grows.
    int32_t next;
};

struct Box {
    std::array<int32_t, 4> min{};  // A, R, G, B
    std::array<int32_t, 4> max{};
    uint64_t total = 0;
    Color32 color{0};
    std::vector<int32_t> entries;
};

int32_t ChannelOf(Color32 c, int ch)
{
    switch (ch) {
    case 0: return c.A;
    case 1: return c.R;
    case 2: return c.G;
    default: return c.B;
    }
}

// The working state of the reduction, kept between its steps.
struct MedianCutState {
    std::vector<int32_t> heads = std::vector<int32_t>(kColourHashSize, -1);
    std::vector<ColorEntry> entries;
    std::vector<Box> boxes;
};
// Shared by the whole file and kept between calls, so several pictures can be counted before one
// palette is built. One reduction has to finish before another begins, or their counts and boxes
// mix.
MedianCutState state;

void Recompute(Box& box)
{
    // Out-of-range start values let the first entry set both ends. A box without entries keeps
    // them, so its extents are negative and it is never split.
    box.min = {256, 256, 256, 256};
    box.max = {-1, -1, -1, -1};
    box.total = 0;
    for (int32_t e : box.entries) {
        const ColorEntry& entry = state.entries[size_t(e)];
        for (int ch = 0; ch < 4; ++ch) {
            box.min[size_t(ch)] = std::min(box.min[size_t(ch)], ChannelOf(entry.color, ch));
            box.max[size_t(ch)] = std::max(box.max[size_t(ch)], ChannelOf(entry.color, ch));
        }
        box.total += entry.count;
    }
}

// Weights in A, R, G, B order. A green span of 100 gives 120200 and beats a red span of 150, which
// gives 91800.
constexpr std::array<int64_t, 4> kWeights = {1024, 612, 1202, 234};

int64_t ChannelSpan(const Box& box, int ch)
{
    return int64_t(box.max[size_t(ch)] - box.min[size_t(ch)]) * kWeights[size_t(ch)];
}

int64_t MaxExtent(const Box& box)
{
    int64_t m = ChannelSpan(box, 0);
    for (int ch = 1; ch < 4; ++ch)
        m = std::max(m, ChannelSpan(box, ch));
    return m;
}

void CountColors(int64_t count, const uint8_t* source, const FormatInfo& info, uint8_t mask)
{
    for (int64_t i = 0; i < count; ++i, source += info.BytesPerPixel) {
        Color32 c = info.GetPixel32(source, &info, nullptr);
        // The multiplication copies the mask into all four bytes, alpha included: 0xF8 becomes
        // 0xF8F8F8F8.
        c.Color &= uint32_t(mask) * 0x01010101u;
        // The 15-bit result must stay within kColourHashSize. Different colours may share a slot,
        // so the chain walk compares the full colour.
        const uint32_t hash = (c.A + 11u * c.B + 59u * c.R + 119u * c.G) & 0x7FFF;
        int32_t e = state.heads[hash];
        while (e >= 0 && state.entries[size_t(e)].color.Color != c.Color)
            e = state.entries[size_t(e)].next;
        if (e >= 0) {
            ++state.entries[size_t(e)].count;
        } else {
            state.entries.push_back({c, 1, state.heads[hash]});
            state.heads[hash] = int32_t(state.entries.size() - 1);
        }
    }
}

void BuildPalette(int32_t maxColors, uint8_t mask, Color32* palette)
{
    state.boxes.assign(1, Box());
    for (int32_t i = 0; i < int32_t(state.entries.size()); ++i)
        state.boxes[0].entries.push_back(i);
    // The chains point into entries, which is emptied below, so they are reset here and later
    // counting starts afresh.
    std::fill(state.heads.begin(), state.heads.end(), -1);
    Recompute(state.boxes[0]);
    while (int32_t(state.boxes.size()) < maxColors) {
        size_t best = 0;
        int64_t bestExtent = MaxExtent(state.boxes[0]);
        for (size_t b = 1; b < state.boxes.size(); ++b) {
            const int64_t e = MaxExtent(state.boxes[b]);
            if (e > bestExtent)
                best = b, bestExtent = e;
        }
        // Every box now holds a single colour, or there are no entries at all, so fewer than
        // maxColors boxes can result.
        if (bestExtent <= 0)
            break;
        Box& box = state.boxes[best];
        int ch = 0;
        // Ends within the four channels, because bestExtent came from this same box. On a tie the
        // earlier channel wins.
        while (ChannelSpan(box, ch) != bestExtent)
            ++ch;
        // With min 10 and max 13 the split is 11: 10 stays and 13 moves. As min <= split < max,
        // neither half is ever empty.
        const int32_t split = (box.max[size_t(ch)] + box.min[size_t(ch)]) >> 1;
        Box other;
        std::vector<int32_t> stay;
        for (int32_t e : box.entries)
            (ChannelOf(state.entries[size_t(e)].color, ch) <= split ? stay : other.entries).push_back(e);
        box.entries.swap(stay);
        Recompute(box);
        Recompute(other);
        // May reallocate the vector and leave the reference box dangling, so it has to come last
        // in the loop.
        state.boxes.push_back(std::move(other));
    }
    const uint32_t notMask = uint32_t(~mask) & 0xFF;
    for (Box& box : state.boxes) {
        uint64_t sum[4] = {0, 0, 0, 0};
        for (int32_t e : box.entries) {
            const ColorEntry& entry = state.entries[size_t(e)];
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += uint64_t(ChannelOf(entry.color, ch)) * entry.count;
        }
        if (box.total > 0) {
            // Average weighted by pixel count and rounded down: 10 three times and 13 once give 43
            // / 4 = 10.
            box.color.A = uint8_t(sum[0] / box.total);
            box.color.R = uint8_t(sum[1] / box.total);
            box.color.G = uint8_t(sum[2] / box.total);
            box.color.B = uint8_t(sum[3] / box.total);
        }
        box.entries.clear();
        // Widens the ranges to take in the bits the mask removed, since MapPixels compares
        // unmasked colours. With mask 0xF8 a maximum of 0xF8 becomes 0xFF.
        for (int ch = 0; ch < 4; ++ch) {
            box.min[size_t(ch)] &= mask;
            box.max[size_t(ch)] = int32_t((uint32_t(box.max[size_t(ch)]) & mask) + notMask);
        }
    }
    state.entries.clear();
    // Sorts by falling pixel count, so common colours come first in the palette and are found
    // soonest when mapping. Box order must match palette order from here on.
    for (size_t i = 0; i + 1 < state.boxes.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < state.boxes.size(); ++j)
            if (state.boxes[j].total > state.boxes[best].total)
                best = j;
        std::swap(state.boxes[i], state.boxes[best]);
    }
    for (int32_t i = 0; i < maxColors; ++i) {
        if (i < int32_t(state.boxes.size()))
            palette[i] = state.boxes[size_t(i)].color;
        else
            palette[i].Color = 0xFF000000u;
    }
}

void MapPixels(int64_t count, const uint8_t* source, uint8_t* dest, const FormatInfo& info, const FormatInfo& destInfo)
{
    for (int64_t i = 0; i < count; ++i, source += info.BytesPerPixel, dest += destInfo.BytesPerPixel) {
        const Color32 c = info.GetPixel32(source, &info, nullptr);
        // A colour outside every box, possible if it was never counted, keeps index 0.
        uint32_t index = 0;
        for (size_t b = 0; b < state.boxes.size(); ++b) {
            const Box& box = state.boxes[b];
            bool inside = true;
            for (int ch = 0; ch < 4 && inside; ++ch) {
                const int32_t v = ChannelOf(c, ch);
                inside = v >= box.min[size_t(ch)] && v <= box.max[size_t(ch)];
            }
            if (inside) {
                index = uint32_t(b);
                break;
            }
        }
        // Writes the index low byte first: 0x0123 becomes 0x23, 0x01. A one-byte destination needs
        // maxColors of at most 256.
        for (int32_t k = 0; k < destInfo.BytesPerPixel; ++k)
            dest[k] = uint8_t(index >> (8 * k));
    }
}

}  // namespace

// Runs the chosen steps in fixed order: clear, count, build, map. They may be spread over several
// calls, with the same channelMask for counting and building. Mapping uses the boxes of the latest
// build.
void MedianCutReduce(int64_t count, const uint8_t* source, uint8_t* dest, const FormatInfo& sourceInfo,
                     const FormatInfo& destInfo, int32_t maxColors, uint8_t channelMask, Color32* destPalette,
                     uint32_t steps)
{
    // The palette is filled up to this limited count, so destPalette needs room for two colours
    // even when one is asked for.
    maxColors = LimitInt(maxColors, 2, kMaxBoxes);
    const bool readsPixels = steps & (mcCountColors | mcMapPixels);
    ImagingCheck(!readsPixels || (!sourceInfo.IsSpecial && !sourceInfo.IsIndexed && sourceInfo.GetPixel32),
                 "median cut needs an ordinary, non-indexed source");
    if (steps & mcClearHash) {
        std::fill(state.heads.begin(), state.heads.end(), -1);
        state.entries.clear();
    }
    if (steps & mcCountColors)
        CountColors(count, source, sourceInfo, channelMask);
    if (steps & mcBuildPalette) {
        ImagingCheck(destPalette != nullptr, "palette must not be null");
        BuildPalette(maxColors, channelMask, destPalette);
    }
    if (steps & mcMapPixels)
        MapPixels(count, source, dest, sourceInfo, destInfo);
}
