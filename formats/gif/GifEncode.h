#pragma once
// Writing GIF image data: the writer that cuts output into data sub-blocks, the
// string table of the dictionary encoder, and the two encoders: LZW, and a
// run-length encoder whose codes any standard decoder expands without keeping a
// real dictionary.

#include "formats/gif/GifCommon.h"

#include <array>
#include <memory>

// A stream that refuses reading, writing and seeking with the plain exception
// "Invalid stream operation"; writers built on it replace what they support.
class TGIFStream : public TStream {
public:
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;
};

// Cuts everything written through it into data sub-blocks of at most 255 bytes
// on the target stream. Finish writes the last, shorter sub-block.
class TGIFWriter : public TGIFStream {
public:
    explicit TGIFWriter(TStream& target) : target_(target) {}
    int64_t Write(const void* buffer, int64_t count) override;
    void WriteByte(uint8_t value)
    {
        buffer_[++held_] = value;
        if (held_ == 255)
            FlushBlock();
    }
    // Writes the pending bytes as a last sub-block.
    void Finish()
    {
        if (held_ > 0)
            FlushBlock();
    }

private:
    void FlushBlock();

    TStream& target_;
    // Byte 0 holds the length of the sub-block that follows it.
    std::array<uint8_t, 256> buffer_{};
    int held_ = 0;
};

// The strings of the LZW encoder: 8009 slots of 32 bits, each key x 4096 + code,
// every bit set when empty. A key is prefix code x 256 + pixel. Probing moves
// one slot on from the first, wrapping, so every slot is visited.
class THashTable {
public:
    static constexpr int Size = 8009;

    THashTable() { Clear(); }
    void Clear() { slots_.fill(Empty); }
    void Insert(int key, int code);
    // The code of the key, or -1.
    int Lookup(int key) const
    {
        int slot = FirstSlot(key);
        for (int probes = 0; probes < Size; ++probes) {
            const uint32_t entry = slots_[static_cast<size_t>(slot)];
            if (entry == Empty)
                return -1;
            if (static_cast<int>(entry >> 12) == key)
                return static_cast<int>(entry & 0xFFF);
            slot = slot + 1 == Size ? 0 : slot + 1;
        }
        return -1;
    }

private:
    static constexpr uint32_t Empty = 0xFFFFFFFFu;
    static int FirstSlot(int key) { return (key ^ (key >> 4)) % Size; }

    std::array<uint32_t, Size> slots_;
};

// Writes one frame's image data: the minimum code size byte, the codes in data
// sub-blocks and the block terminator.
class TGIFEncoder {
public:
    virtual ~TGIFEncoder() = default;

    // Pixels are width x height indexes, rows from the top; an interlaced frame
    // is written in the four GIF passes. A pixel not below colorCount raises
    // GIFException "Color not in color table".
    void EncodeFrame(TStream& stream, int bitsPerPixel, int width, int height, bool interlaced, const uint8_t* pixels,
                     int colorCount);

protected:
    // Packs the code at the current width, least significant bit first.
    virtual void EmitCode(int code);
    // Writes the clear code and starts the code width again.
    virtual void ClearTable();
    virtual void EncodePixels() = 0;

    // Calls visit(row pixels) for each row in the order it is written.
    template <class Visit>
    void ForEachRow(Visit visit) const;
    [[noreturn]] static void RaiseColorNotInTable();

    int Bits = 0;
    int ClearCode = 0;
    int EndCode = 0;
    int FirstFreeCode = 0;
    int CodeWidth = 0;
    int CodeLimit = 0;
    int Width = 0;
    int Height = 0;
    bool Interlaced = false;
    const uint8_t* Pixels = nullptr;
    int ColorCount = 0;

private:
    void FlushBits();

    TGIFWriter* writer_ = nullptr;
    uint64_t bucket_ = 0;
    int bucketBits_ = 0;
};

// The dictionary encoder. A table of 4094 codes is cleared when it is full.
class TLZWEncoder final : public TGIFEncoder {
protected:
    void EmitCode(int code) override;
    void ClearTable() override;
    void EncodePixels() override;

private:
    std::unique_ptr<THashTable> table_;
    int nextCode_ = 0;
};

// Writes runs of one pixel value as the codes a decoder builds for such runs,
// tracking the decoder's table instead of keeping strings.
class TRLEEncoder final : public TGIFEncoder {
protected:
    void ClearTable() override;
    void EncodePixels() override;

private:
    void Output(int code);
    int TriangleCost(int pixels) const;
    void Flush(int pixels);
    void FlushFromClear(int pixels);
    void FlushRepeating(int pixels);
    void FlushWithoutTable(int pixels);
    void EndRuns();

    int base_ = 0;
    int runCodeLimit_ = 0;
    int bumpStart_ = 0;
    int clearStart_ = 0;
    int count_ = 0;
    int bumpPoint_ = 0;
    int clearPoint_ = 0;
    int runTableLength_ = 0;
    int runTablePixel_ = -1;
    int pixel_ = -1;
    bool justCleared_ = false;
};
