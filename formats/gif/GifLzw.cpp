#include "formats/gif/GifLzw.h"

#include "formats/gif/GifCommon.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int TableSize = 4096;

// Codes are taken least significant bit first from the data sub-blocks; a code
// may span two sub-blocks.
class CodeReader {
public:
    CodeReader(TStream& stream, const TGifWarn& warn) : stream_(stream), warn_(warn) {}

    // The next code of size bits, or -1 once the data has ended.
    int Next(int size)
    {
        while (bitCount_ < size) {
            if (position_ == length_ && !Load())
                return -1;
            bits_ |= static_cast<uint32_t>(block_[position_++]) << bitCount_;
            bitCount_ += 8;
        }
        const int code = static_cast<int>(bits_ & ((1u << size) - 1));
        bits_ >>= size;
        bitCount_ -= size;
        return code;
    }

    // Leaves the stream behind the block terminator.
    void Finish()
    {
        if (!ended_)
            SkipSubBlocks(stream_);
        ended_ = true;
    }

private:
    bool Load()
    {
        if (ended_)
            return false;
        uint8_t size = 0;
        if (!ReadByte(stream_, size) || size == 0) {
            ended_ = true;
            return false;
        }
        int64_t count = size;
        const int64_t left = stream_.Remaining();
        if (count > left) {
            warn_(GifText::PrematureEnd);
            count = left;
        }
        length_ = static_cast<int>(stream_.Read(block_, count));
        position_ = 0;
        if (length_ == 0) {
            ended_ = true;
            return false;
        }
        return true;
    }

    TStream& stream_;
    const TGifWarn& warn_;
    uint8_t block_[256];
    int position_ = 0;
    int length_ = 0;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    bool ended_ = false;
};

// Decodes into out (count bytes in data order); returns the bytes produced.
int64_t DecodeCodes(CodeReader& reader, int minimumCodeSize, uint8_t* out, int64_t count, const TGifWarn& warn)
{
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    // Each entry is its prefix code plus one suffix byte, so a string is found by
    // walking prefixes down to a literal. An entry is only ever made from codes
    // that are already defined, so every prefix is lower than its entry: chains
    // always end and never reach an undefined entry.
    uint16_t prefix[TableSize];
    uint8_t suffix[TableSize];
    uint8_t first[TableSize];
    uint16_t length[TableSize];
    for (int i = 0; i < clearCode; ++i) {
        prefix[i] = 0;
        suffix[i] = first[i] = static_cast<uint8_t>(i);
        length[i] = 1;
    }
    uint8_t spill[TableSize];

    int codeSize = minimumCodeSize + 1;
    int limit = 2 * clearCode;
    int freeCode = clearCode + 2;
    int previous = -1;
    int64_t position = 0;
    bool damaged = false;

    while (position < count) {
        int code = reader.Next(codeSize);
        if (code < 0) {
            warn(GifText::BitUnderrun);
            break;
        }
        if (code == clearCode) {
            codeSize = minimumCodeSize + 1;
            limit = 2 * clearCode;
            freeCode = clearCode + 2;
            previous = -1;
            continue;
        }
        if (code == endCode)
            break;
        if (previous < 0) {
            // Right after a clear only a literal names an entry.
            if (code > clearCode)
                RaiseGifError(GifText::CircularTable);
        } else {
            // A code past the next free one cannot come from an encoder: it is
            // read as the next free code, the previous string plus its own first
            // byte, like the code that is just being defined.
            if (code > freeCode) {
                if (!damaged) {
                    warn(GifText::InvalidData);
                    damaged = true;
                }
                code = freeCode;
            }
            if (freeCode < TableSize) {
                const uint8_t head = code == freeCode ? first[previous] : first[code];
                prefix[freeCode] = static_cast<uint16_t>(previous);
                suffix[freeCode] = head;
                first[freeCode] = first[previous];
                length[freeCode] = static_cast<uint16_t>(length[previous] + 1);
                ++freeCode;
                if (freeCode >= limit && limit < TableSize) {
                    limit *= 2;
                    ++codeSize;
                }
            }
        }
        previous = code;

        const int stringLength = length[code];
        const bool fits = position + stringLength <= count;
        uint8_t* target = fits ? out + position : spill;
        int k = code;
        for (int p = stringLength - 1; p > 0; --p) {
            target[p] = suffix[k];
            k = prefix[k];
        }
        target[0] = static_cast<uint8_t>(k);
        if (fits) {
            position += stringLength;
        } else {
            std::memcpy(out + position, spill, static_cast<size_t>(count - position));
            position = count;
        }
    }
    return position;
}

}  // namespace

int InterlacedRow(int n, int height)
{
    static const int starts[4] = {0, 4, 2, 1};
    static const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = starts[pass] < height ? (height - starts[pass] + steps[pass] - 1) / steps[pass] : 0;
        if (n < rows)
            return starts[pass] + n * steps[pass];
        n -= rows;
    }
    return -1;
}

void DecodeLzw(TStream& stream, uint8_t* pixels, int width, int height, bool interlaced, uint8_t fill,
               const TGifWarn& warn)
{
    const int64_t count = static_cast<int64_t>(width) * height;
    uint8_t minimumCodeSize = 0;
    const bool hasData = ReadByte(stream, minimumCodeSize);
    CodeReader reader(stream, warn);
    int64_t produced = 0;
    if (hasData && count > 0) {
        const int bits = std::min<int>(minimumCodeSize, 8);
        if (!interlaced) {
            produced = DecodeCodes(reader, bits, pixels, count, warn);
        } else {
            const std::unique_ptr<uint8_t[]> ordered(new uint8_t[static_cast<size_t>(count)]);
            produced = DecodeCodes(reader, bits, ordered.get(), count, warn);
            for (int64_t start = 0; start < produced; start += width)
                std::memcpy(pixels
                                + static_cast<int64_t>(InterlacedRow(static_cast<int>(start / width), height)) * width,
                            ordered.get() + start, static_cast<size_t>(std::min<int64_t>(width, produced - start)));
        }
    }
    if (hasData)
        reader.Finish();
    if (fill == 0 || produced == count)
        return;
    // The pixels are zero where the data did not reach; give them the fill value.
    if (!interlaced) {
        std::memset(pixels + produced, fill, static_cast<size_t>(count - produced));
        return;
    }
    for (int64_t start = produced / width * width; start < count; start += width) {
        const int64_t from = std::max(start, produced) - start;
        std::memset(pixels + static_cast<int64_t>(InterlacedRow(static_cast<int>(start / width), height)) * width
                        + from,
                    fill, static_cast<size_t>(width - from));
    }
}
