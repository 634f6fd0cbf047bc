/*
 * Converts between pixel indices and GIF's LZW codes, whose width grows from the starting size to
 * 12 bits. The decoder takes codes from CodeReader, rebuilds each string from a prefix table and
 * lets PixelSink place the pixels in row order. The encoder finds known strings in a hash table
 * and has CodeWriter pack their codes into sub-blocks. Both sides must widen codes and restart
 * their tables at the same point of the stream, so a change to one needs its counterpart in the
 * other.
 */
#include "formats/imaging/ImagingGif.h"

#include <QByteArray>
#include <array>
#include <vector>

namespace {

// The number of values a 12-bit code can take.
constexpr int32_t kMaxCodes = 4096;

[[noreturn]] void LzwError() { throw EImagingError(QStringLiteral("Error when decoding GIF LZW data")); }

// Codes least significant bit first across the joined sub-block data.
class CodeReader {
public:
    CodeReader(const uint8_t* data, int64_t size) : data_(data), size_(size) {}
    // False at the end of the data.
    bool Next(int32_t width, int32_t& code)
    {
        // Codes have at most 12 bits, so the buffer never holds more than 11 + 8 = 19. Leftover
        // bits too few for a code are discarded at the end.
        while (bits_ < width) {
            if (position_ >= size_)
                return false;
            buffer_ |= uint32_t(data_[position_++]) << bits_;
            bits_ += 8;
        }
        // With width 9, the bytes 0x00 0x03 form 0x300: the code is 256, and 7 bits with the value
        // 1 remain.
        code = int32_t(buffer_ & ((1u << width) - 1));
        buffer_ >>= width;
        bits_ -= width;
        return true;
    }

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t position_ = 0;
    uint32_t buffer_ = 0;
    int32_t bits_ = 0;
};

// Rows in the order the pixels come: plain, or the four interlace passes.
std::vector<int32_t> RowOrder(int32_t height, bool interlaced)
{
    std::vector<int32_t> rows;
    rows.reserve(size_t(height));
    if (!interlaced) {
        for (int32_t y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    // Ten rows come as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9, so each row appears once.
    constexpr int32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int32_t y = kStart[pass]; y < height; y += kStep[pass])
            rows.push_back(y);
    return rows;
}

// Places a running sequence of pixels into rows that are packed without padding.
class PixelSink {
public:
    PixelSink(uint8_t* pixels, int32_t width, int32_t height, bool interlaced)
        : pixels_(pixels), width_(width), total_(int64_t(width) * height), rows_(RowOrder(height, interlaced))
    {}
    bool Full() const { return done_ >= total_; }
    void Put(uint8_t index)
    {
        // Drops what a last string has beyond the image, and also keeps a zero width from reaching
        // the division below.
        if (Full())
            return;
        const int64_t row = done_ / width_, column = done_ % width_;
        pixels_[int64_t(rows_[size_t(row)]) * width_ + column] = index;
        ++done_;
    }

private:
    uint8_t* pixels_;
    int32_t width_;
    int64_t total_;
    int64_t done_ = 0;
    std::vector<int32_t> rows_;
};

}  // namespace

void DecodeGifLzw(const uint8_t* data, int64_t size, int32_t minCodeSize, bool interlaced, int32_t width,
                  int32_t height, uint8_t* pixels)
{
    if (minCodeSize < 2 || minCodeSize > 9)
        LzwError();
    // For a code size of 8, clear is 256, end is 257 and the first table entry is 258.
    const int32_t clear = 1 << minCodeSize, end = clear + 1;
    // The string of an entry is the string of its prefix followed by its suffix character.
    std::vector<uint16_t> prefix(kMaxCodes, 0);
    std::vector<uint8_t> suffix(kMaxCodes, 0);
    // One more than the table size, for the root character pushed after the chain.
    std::vector<uint8_t> stack(kMaxCodes + 1);
    for (int32_t i = 0; i < clear && i < kMaxCodes; ++i)
        suffix[size_t(i)] = uint8_t(i);
    int32_t width_ = minCodeSize + 1, next = clear + 2, previous = -1;
    uint8_t firstChar = 0;
    CodeReader reader(data, size);
    PixelSink sink(pixels, width, height, interlaced);
    int32_t code = 0;
    // Data that ends before the image is full is no error; the remaining pixels are left as they
    // were.
    while (!sink.Full() && reader.Next(width_, code)) {
        // Old entries need no erasing, because codes above next are rejected until they are
        // defined again.
        if (code == clear) {
            width_ = minCodeSize + 1, next = clear + 2, previous = -1;
            continue;
        }
        if (code == end)
            break;
        if (previous < 0) {
            // Right after a clear (or at the start) only a single character may come.
            if (code > clear)
                LzwError();
            sink.Put(uint8_t(code));
            firstChar = uint8_t(code);
            previous = code;
            continue;
        }
        if (code > next || (code == next && next >= kMaxCodes))
            LzwError();
        int32_t depth = 0;
        int32_t current = code;
        // The code about to be defined is the previous string plus its own first character. Pixels
        // 5 5 5 arrive as 5, 258: at 258 the stack gets 5, then the root 5, which yields the last
        // two pixels.
        if (code == next) {
            stack[size_t(depth++)] = firstChar;
            current = previous;
        }
        // Walks from the last character to the first, hence the stack. A prefix is always smaller
        // than its entry, so the chain ends.
        while (current > end) {
            if (depth >= kMaxCodes)
                LzwError();
            stack[size_t(depth++)] = suffix[size_t(current)];
            current = prefix[size_t(current)];
        }
        if (current >= clear)
            LzwError();
        stack[size_t(depth++)] = uint8_t(current);
        firstChar = uint8_t(current);
        while (depth > 0)
            sink.Put(stack[size_t(--depth)]);
        // The new entry joins the previous string and this string's first character. Once the
        // table is full it stays as it is until a clear code.
        if (next < kMaxCodes) {
            prefix[size_t(next)] = uint16_t(previous);
            suffix[size_t(next)] = firstChar;
            ++next;
            // After entry 511 is stored, next is 512 and the following code has 10 bits; 12 is the
            // limit.
            if (next == (1 << width_) && width_ < 12)
                ++width_;
        }
        previous = code;
    }
}

namespace {

// Far above the 3838 entries (258 to 4095) held between resets, so probing always meets a free
// slot.
constexpr int32_t kLzwHashSize = 17777;

class CodeWriter {
public:
    explicit CodeWriter(QByteArray& out) : out_(out) {}
    void Put(int32_t code, int32_t width)
    {
        buffer_ |= uint32_t(code) << bits_;
        bits_ += width;
        while (bits_ >= 8) {
            Byte(uint8_t(buffer_));
            buffer_ >>= 8;
            bits_ -= 8;
        }
    }
    void Finish()
    {
        // Leftover bits go out padded with zeros, and the partial block must be flushed before the
        // terminator.
        if (bits_ > 0)
            Byte(uint8_t(buffer_));
        // An empty block would write a length of 0, which readers take for the terminator.
        if (!block_.isEmpty())
            Flush();
        out_.append('\0');
    }

private:
    void Byte(uint8_t value)
    {
        block_.append(char(value));
        if (block_.size() == 255)
            Flush();
    }
    void Flush()
    {
        out_.append(char(block_.size()));
        out_.append(block_);
        block_.clear();
    }
    QByteArray& out_;
    QByteArray block_;
    uint32_t buffer_ = 0;
    int32_t bits_ = 0;
};

// A known string, kept as prefix code plus last character; a prefix of -1 marks a free slot.
struct HashSlot {
    int32_t prefix = -1;
    int32_t character = 0;
    int32_t code = 0;
};

}  // namespace

QByteArray EncodeGifLzw(const uint8_t* pixels, int64_t count)
{
    constexpr int32_t kCodeSize = 8, kClear = 1 << kCodeSize, kEnd = kClear + 1;
    QByteArray out;
    out.append(char(kCodeSize));
    CodeWriter writer(out);
    std::vector<HashSlot> table(kLzwHashSize);
    int32_t width = kCodeSize + 1, next = kEnd + 1;
    auto reset = [&] {
        std::fill(table.begin(), table.end(), HashSlot{});
        width = kCodeSize + 1, next = kEnd + 1;
    };
    writer.Put(kClear, width);
    if (count > 0) {
        int32_t string = pixels[0];
        int64_t length = 1;
        int64_t hash = (int64_t(pixels[0]) * 301 + 903) % kLzwHashSize;
        for (int64_t i = 1; i < count; ++i) {
            const int32_t c = pixels[i];
            // Depends only on the string's characters and length, so the same string starts at the
            // same slot. Collisions are settled by comparing prefix and character.
            const int64_t extended = ((c + length + 4) * hash) % kLzwHashSize;
            int64_t slot = extended;
            while (table[size_t(slot)].prefix >= 0
                   && !(table[size_t(slot)].prefix == string && table[size_t(slot)].character == c))
                slot = (slot + 1) % kLzwHashSize;
            if (table[size_t(slot)].prefix >= 0) {
                string = table[size_t(slot)].code;
                // Keeps the computed hash and not the probed slot, which depends on what else is
                // in the table.
                hash = extended;
                ++length;
                continue;
            }
            writer.Put(string, width);
            table[size_t(slot)] = {string, c, next};
            // Tested before next is raised, since the decoder defines each entry one code later.
            // Both sides thus move to 10 bits after the 255th code following a clear.
            if (next == (1 << width) && width < 12)
                ++width;
            ++next;
            if (next == kMaxCodes) {
                // The table is full: the decoder starts again with the current character.
                writer.Put(kClear, width);
                // Must follow the clear code, which the decoder still reads at the old width.
                reset();
            }
            string = c, length = 1;
            hash = (int64_t(c) * 301 + 903) % kLzwHashSize;
        }
        writer.Put(string, width);
        // The decoder adds an entry for this last code before it reads the end code.
        if (next < kMaxCodes && next == (1 << width) && width < 12)
            ++width;
    }
    writer.Put(kEnd, width);
    writer.Finish();
    return out;
}
