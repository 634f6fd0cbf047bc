#include "formats/gif/GifEncode.h"

#include "formats/gif/GifLzw.h"
#include "formats/gif/GifWrite.h"

#include <algorithm>
#include <cmath>

// ---- streams

namespace {
[[noreturn]] void RaiseInvalidOperation() { throw Exception(QStringLiteral("Invalid stream operation")); }
}  // namespace

int64_t TGIFStream::Read(void*, int64_t) { RaiseInvalidOperation(); }

int64_t TGIFStream::Write(const void*, int64_t) { RaiseInvalidOperation(); }

int64_t TGIFStream::Seek(int64_t, TSeekOrigin) { RaiseInvalidOperation(); }

void TGIFStream::SetSize(int64_t) { RaiseInvalidOperation(); }

int64_t TGIFWriter::Write(const void* buffer, int64_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    for (int64_t i = 0; i < count; ++i)
        WriteByte(bytes[i]);
    return count;
}

void TGIFWriter::FlushBlock()
{
    buffer_[0] = static_cast<uint8_t>(held_);
    target_.WriteBuffer(buffer_.data(), held_ + 1);
    held_ = 0;
}

// ---- string table

void THashTable::Insert(int key, int code)
{
    int slot = FirstSlot(key);
    for (int probes = 0; probes < Size; ++probes) {
        uint32_t& entry = slots_[static_cast<size_t>(slot)];
        if (entry == Empty) {
            entry = static_cast<uint32_t>(key) << 12 | static_cast<uint32_t>(code);
            return;
        }
        slot = slot + 1 == Size ? 0 : slot + 1;
    }
    RaiseGifError(GifText::HashTableFull);
}

// ---- encoders

void TGIFEncoder::EncodeFrame(TStream& stream, int bitsPerPixel, int width, int height, bool interlaced,
                              const uint8_t* pixels, int colorCount)
{
    Bits = std::max(bitsPerPixel, 2);
    const auto codeSize = static_cast<uint8_t>(Bits);
    stream.WriteBuffer(&codeSize, 1);
    ClearCode = 1 << Bits;
    EndCode = ClearCode + 1;
    FirstFreeCode = ClearCode + 2;
    CodeWidth = Bits + 1;
    CodeLimit = (1 << CodeWidth) - 1;
    Width = width;
    Height = height;
    Interlaced = interlaced;
    Pixels = pixels;
    ColorCount = colorCount;

    TGIFWriter writer(stream);
    writer_ = &writer;
    bucket_ = 0;
    bucketBits_ = 0;
    if (pixels && width > 0 && height > 0)
        EncodePixels();
    EmitCode(EndCode);
    FlushBits();
    writer.Finish();
    writer_ = nullptr;
    const uint8_t terminator = 0;
    stream.WriteBuffer(&terminator, 1);
}

void TGIFEncoder::EmitCode(int code)
{
    bucket_ |= static_cast<uint64_t>(code) << bucketBits_;
    bucketBits_ += CodeWidth;
    while (bucketBits_ >= 8) {
        writer_->WriteByte(static_cast<uint8_t>(bucket_));
        bucket_ >>= 8;
        bucketBits_ -= 8;
    }
}

void TGIFEncoder::FlushBits()
{
    if (bucketBits_ > 0)
        writer_->WriteByte(static_cast<uint8_t>(bucket_));
    bucket_ = 0;
    bucketBits_ = 0;
}

void TGIFEncoder::ClearTable()
{
    EmitCode(ClearCode);
    CodeWidth = Bits + 1;
    CodeLimit = (1 << CodeWidth) - 1;
}

template <class Visit>
void TGIFEncoder::ForEachRow(Visit visit) const
{
    for (int n = 0; n < Height; ++n) {
        const int row = Interlaced ? InterlacedRow(n, Height) : n;
        visit(Pixels + static_cast<size_t>(row) * static_cast<size_t>(Width));
    }
}

void TGIFEncoder::RaiseColorNotInTable() { RaiseGifError(GifText::ColorNotInTable); }

// LZW: the width grows once the next code to be assigned no longer fits it.
void TLZWEncoder::EmitCode(int code)
{
    TGIFEncoder::EmitCode(code);
    if (code == ClearCode) {
        CodeWidth = Bits + 1;
        CodeLimit = (1 << CodeWidth) - 1;
    } else if (nextCode_ > CodeLimit) {
        ++CodeWidth;
        CodeLimit = CodeWidth == 12 ? 4096 : (1 << CodeWidth) - 1;
    }
}

void TLZWEncoder::ClearTable()
{
    TGIFEncoder::ClearTable();
    table_->Clear();
    nextCode_ = FirstFreeCode;
}

void TLZWEncoder::EncodePixels()
{
    table_ = std::make_unique<THashTable>();
    ClearTable();
    int prefix = -1;
    ForEachRow([&](const uint8_t* row) {
        for (int x = 0; x < Width; ++x) {
            const int pixel = row[x];
            if (pixel >= ColorCount)
                RaiseColorNotInTable();
            if (prefix < 0) {
                prefix = pixel;
                continue;
            }
            const int key = prefix << 8 | pixel;
            const int code = table_->Lookup(key);
            if (code >= 0) {
                prefix = code;
                continue;
            }
            EmitCode(prefix);
            prefix = pixel;
            if (nextCode_ >= 4095)
                ClearTable();
            else
                table_->Insert(key, nextCode_++);
        }
    });
    EmitCode(prefix);
    table_.reset();
}

// Run-length codes. After a clear code a decoder reads the pixel p as itself,
// then every code equal to its next free code as the previous string plus p:
// codes base, base + 1, ... stand for runs of 2, 3, ... pixels p. The encoder
// counts the codes since the last clear to follow the decoder's code width, and
// clears before the table would fill.
void TRLEEncoder::ClearTable()
{
    bumpPoint_ = bumpStart_;
    clearPoint_ = clearStart_;
    count_ = 0;
    runTableLength_ = 0;
    justCleared_ = true;
    TGIFEncoder::ClearTable();
}

void TRLEEncoder::Output(int code)
{
    justCleared_ = false;
    EmitCode(code);
    ++count_;
    if (count_ == bumpPoint_) {
        bumpPoint_ += 1 << CodeWidth;
        ++CodeWidth;
    }
    if (count_ == clearPoint_)
        ClearTable();
}

// Codes needed to write the pixels as growing runs from an empty table: runs of
// 1, 2, ... k pixels take k codes for k (k + 1) / 2 pixels.
int TRLEEncoder::TriangleCost(int pixels) const
{
    const long long limit = runCodeLimit_;
    const long long full = limit * (limit + 1) / 2;
    long long cost = pixels / full * limit;
    const long long rest = pixels % full;
    if (rest > 0) {
        auto k = static_cast<long long>((std::sqrt(8.0 * static_cast<double>(rest) + 1) - 1) / 2);
        while (k * (k + 1) / 2 < rest)
            ++k;
        while (k > 1 && (k - 1) * k / 2 >= rest)
            --k;
        cost += k;
    }
    return static_cast<int>(cost);
}

// The clear point returns to its start; a count that reached it clears.
void TRLEEncoder::EndRuns()
{
    clearPoint_ = clearStart_;
    if (count_ >= clearPoint_)
        ClearTable();
}

void TRLEEncoder::FlushFromClear(int pixels)
{
    clearPoint_ = runCodeLimit_;
    runTablePixel_ = pixel_;
    int run = 1;
    while (pixels > 0) {
        if (run == 1) {
            runTableLength_ = 1;
            Output(pixel_);
            pixels -= 1;
        } else if (run <= pixels) {
            runTableLength_ = run;
            Output(base_ + run - 2);
            pixels -= run;
        } else {
            ++runTableLength_;
            Output(pixels == 1 ? pixel_ : base_ + pixels - 2);
            pixels = 0;
        }
        run = justCleared_ ? 1 : run + 1;
    }
    EndRuns();
}

void TRLEEncoder::FlushRepeating(int pixels)
{
    const int length = runTableLength_;
    long long repeats = pixels / length;
    long long rest = pixels % length;
    long long restCost = rest > 0 ? 1 : 0;
    if (count_ + repeats + restCost > runCodeLimit_) {
        repeats = runCodeLimit_ - count_;
        rest = pixels - repeats * length;
        restCost = 1 + TriangleCost(static_cast<int>(rest));
    }
    if (1 + TriangleCost(pixels) < repeats + restCost) {
        ClearTable();
        FlushFromClear(pixels);
        return;
    }
    clearPoint_ = runCodeLimit_;
    for (long long i = 0; i < repeats; ++i)
        Output(base_ + length - 2);
    if (rest > 0) {
        if (justCleared_)
            FlushFromClear(static_cast<int>(rest));
        else
            Output(rest == 1 ? pixel_ : base_ + static_cast<int>(rest) - 2);
    }
    EndRuns();
}

void TRLEEncoder::FlushWithoutTable(int pixels)
{
    if (1 + TriangleCost(pixels) < pixels) {
        ClearTable();
        FlushFromClear(pixels);
        return;
    }
    for (int i = 0; i < pixels; ++i)
        Output(pixel_);
}

void TRLEEncoder::Flush(int pixels)
{
    if (pixels == 1)
        Output(pixel_);
    else if (justCleared_)
        FlushFromClear(pixels);
    else if (runTableLength_ > 1 && runTablePixel_ == pixel_)
        FlushRepeating(pixels);
    else
        FlushWithoutTable(pixels);
}

void TRLEEncoder::EncodePixels()
{
    base_ = ClearCode + 2;
    runCodeLimit_ = 4095 - base_;
    bumpStart_ = ClearCode - 1;
    clearStart_ = Bits > 3 ? ClearCode - 2 : 9;
    runTablePixel_ = -1;
    ClearTable();
    pixel_ = -1;
    int run = 0;
    ForEachRow([&](const uint8_t* row) {
        for (int x = 0; x < Width; ++x) {
            const int pixel = row[x];
            if (pixel >= ColorCount)
                RaiseColorNotInTable();
            if (run > 0 && pixel == pixel_) {
                ++run;
                continue;
            }
            if (run > 0)
                Flush(run);
            pixel_ = pixel;
            run = 1;
        }
    });
    if (run > 0)
        Flush(run);
}
