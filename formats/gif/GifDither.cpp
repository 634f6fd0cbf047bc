#include "formats/gif/GifDither.h"

#include <algorithm>

namespace {

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

uint8_t TDitherEngine::MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                                uint8_t& outBlue)
{
    const uint8_t index = ColorMap.MapColor(red, green, blue, outRed, outGreen, outBlue);
    Step();
    return index;
}

void TDitherEngine::EndRow()
{
    Direction = -Direction;
    Column = Direction > 0 ? 0 : RowWidth - 1;
}

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int width, TColorLookup& lookup) : TDitherEngine(width, lookup)
{
    for (Channel& channel : channels_)
        channel.Errors.assign(static_cast<size_t>(width) + 2, 0);
}

// A pixel whose error is 0 still moves the running values on (to 0), so an
// error read from the row above is never applied a second time.
uint8_t TFloydSteinbergDitherer::MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                                          uint8_t& outBlue)
{
    const uint8_t input[3] = {red, green, blue};
    uint8_t value[3];
    for (int c = 0; c < 3; ++c) {
        const Channel& channel = channels_[static_cast<size_t>(c)];
        value[c] = Clamp(input[c] + (channel.Errors[static_cast<size_t>(cursor_)] + channel.Ahead + 8) / 16);
    }
    const uint8_t index = ColorMap.MapColor(value[0], value[1], value[2], outRed, outGreen, outBlue);
    const uint8_t chosen[3] = {outRed, outGreen, outBlue};
    for (int c = 0; c < 3; ++c) {
        Channel& channel = channels_[static_cast<size_t>(c)];
        const int d = value[c] - chosen[c];
        channel.Errors[static_cast<size_t>(cursor_)] = channel.Behind + 3 * d;
        channel.Behind = channel.Below + 5 * d;
        channel.Below = d;
        channel.Ahead = 7 * d;
    }
    cursor_ += Direction;
    Step();
    return index;
}

void TFloydSteinbergDitherer::EndRow()
{
    for (Channel& channel : channels_) {
        channel.Errors[static_cast<size_t>(cursor_)] = channel.Behind;
        channel.Ahead = channel.Below = channel.Behind = 0;
    }
    TDitherEngine::EndRow();
    cursor_ = Direction > 0 ? 0 : RowWidth + 1;
}

TDiffusionDitherer::TDiffusionDitherer(int width, TColorLookup& lookup, int rows, int margin, int divisor,
                                       std::vector<TErrorWeight> weights)
    : TDitherEngine(width, lookup), Divisor(divisor), margin_(margin), weights_(std::move(weights)), cursor_(margin)
{
    for (auto& channel : rows_)
        channel.assign(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(width + 2 * margin), 0));
}

uint8_t TDiffusionDitherer::MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                                     uint8_t& outBlue)
{
    const uint8_t input[3] = {red, green, blue};
    uint8_t value[3];
    for (int c = 0; c < 3; ++c)
        value[c] = Clamp(input[c]
                         + (rows_[static_cast<size_t>(c)][0][static_cast<size_t>(cursor_)] + Divisor / 2) / Divisor);
    const uint8_t index = ColorMap.MapColor(value[0], value[1], value[2], outRed, outGreen, outBlue);
    const uint8_t chosen[3] = {outRed, outGreen, outBlue};
    for (int c = 0; c < 3; ++c) {
        const int d = value[c] - chosen[c];
        if (d == 0)
            continue;
        auto& channel = rows_[static_cast<size_t>(c)];
        for (const TErrorWeight& w : weights_)
            channel[static_cast<size_t>(w.row)][static_cast<size_t>(cursor_ + w.offset * Direction)] += w.weight * d;
    }
    cursor_ += Direction;
    Step();
    return index;
}

void TDiffusionDitherer::EndRow()
{
    for (auto& channel : rows_) {
        std::fill(channel.front().begin(), channel.front().end(), 0);
        std::rotate(channel.begin(), channel.begin() + 1, channel.end());
    }
    TDitherEngine::EndRow();
    cursor_ = Column + margin_;
}

TStuckiDitherer::TStuckiDitherer(int width, TColorLookup& lookup)
    : T5by3Ditherer(width, lookup, 42,
                    {{0, 1, 8},
                     {0, 2, 4},
                     {1, -2, 2},
                     {1, -1, 4},
                     {1, 0, 8},
                     {1, 1, 4},
                     {1, 2, 2},
                     {2, -2, 1},
                     {2, -1, 2},
                     {2, 0, 4},
                     {2, 1, 2},
                     {2, 2, 1}})
{}

TSierraDitherer::TSierraDitherer(int width, TColorLookup& lookup)
    : T5by3Ditherer(width, lookup, 32,
                    {{0, 1, 5},
                     {0, 2, 3},
                     {1, -2, 2},
                     {1, -1, 4},
                     {1, 0, 5},
                     {1, 1, 4},
                     {1, 2, 2},
                     {2, -1, 2},
                     {2, 0, 3},
                     {2, 1, 2}})
{}

TJaJuNiDitherer::TJaJuNiDitherer(int width, TColorLookup& lookup)
    : T5by3Ditherer(width, lookup, 48,
                    {{0, 1, 7},
                     {0, 2, 5},
                     {1, -2, 3},
                     {1, -1, 5},
                     {1, 0, 7},
                     {1, 1, 5},
                     {1, 2, 3},
                     {2, -2, 1},
                     {2, -1, 3},
                     {2, 0, 5},
                     {2, 1, 3},
                     {2, 2, 1}})
{}

TSteveArcheDitherer::TSteveArcheDitherer(int width, TColorLookup& lookup)
    : TDiffusionDitherer(width, lookup, 4, 3, 200,
                         {{0, 2, 32},
                          {1, -3, 12},
                          {1, -1, 26},
                          {1, 1, 30},
                          {1, 3, 16},
                          {2, -2, 12},
                          {2, 0, 26},
                          {2, 2, 12},
                          {3, -3, 5},
                          {3, -1, 12},
                          {3, 1, 12},
                          {3, 3, 5}})
{}

TBurkesDitherer::TBurkesDitherer(int width, TColorLookup& lookup)
    : TDiffusionDitherer(width, lookup, 2, 2, 32,
                         {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}})
{}

std::unique_ptr<TDitherEngine> MakeDitherer(int method, int width, TColorLookup& lookup)
{
    switch (method) {
    case 0: return std::make_unique<TDitherEngine>(width, lookup);
    case 1: return std::make_unique<TFloydSteinbergDitherer>(width, lookup);
    case 2: return std::make_unique<TStuckiDitherer>(width, lookup);
    case 3: return std::make_unique<TSierraDitherer>(width, lookup);
    case 4: return std::make_unique<TJaJuNiDitherer>(width, lookup);
    case 5: return std::make_unique<TSteveArcheDitherer>(width, lookup);
    case 6: return std::make_unique<TBurkesDitherer>(width, lookup);
    default: RaiseGifError(GifText::UnsupportedDither);
    }
}
