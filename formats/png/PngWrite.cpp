// Writing: the signature, every chunk in list order, and the encoding of the
// image data into IDAT chunks.
#include "formats/png/PngChunks.h"
#include "formats/png/PngObject.h"
#include "formats/png/PngRows.h"
#include "formats/png/PngSamples.h"

#include <zlib.h>

#include <bit>
#include <cstring>

namespace {

// Deflates pieces of image data and writes the output as IDAT chunks of
// exactly limit bytes, the last one holding the rest.
class IdatSink {
public:
    // The whole buffer is offered to zlib as output space, so avail_out reaching 0 means that
    // exactly one chunk of limit bytes is ready.
    IdatSink(TStream& stream, int level, size_t limit) : stream_(stream), buffer_(limit)
    {
        if (deflateInit2(&z_, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EPNGOutMemory();
        z_.next_out = buffer_.data();
        z_.avail_out = uInt(buffer_.size());
    }
    ~IdatSink() { deflateEnd(&z_); }
    IdatSink(const IdatSink&) = delete;
    IdatSink& operator=(const IdatSink&) = delete;

    // Returns only when zlib has taken all the input, so the caller may reuse or change data at
    // once. Chunks go to the stream only when the buffer is full, so most output of a short feed
    // may still sit in zlib or the buffer.
    void Feed(const uint8_t* data, size_t count)
    {
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = uInt(count);
        while (z_.avail_in > 0) {
            if (z_.avail_out == 0)
                Flush();
            Deflate(Z_NO_FLUSH);
        }
    }

    // Must be called once after the last Feed: the destructor only frees zlib's state and writes
    // nothing. Z_FINISH returns Z_OK while output is still pending, so the loop empties the full
    // buffer and asks again until the stream ends; the last Flush writes the remainder.
    void Finish()
    {
        for (;;) {
            if (z_.avail_out == 0)
                Flush();
            if (Deflate(Z_FINISH) == Z_STREAM_END)
                break;
        }
        Flush();
    }

private:
    int Deflate(int flush)
    {
        // Both callers make room in the buffer first, because a call that can make no progress
        // returns Z_BUF_ERROR, which is thrown here like a real failure.
        const int result = deflate(&z_, flush);
        if (result != Z_OK && result != Z_STREAM_END)
            throw EPNGZLIBError(result);
        return result;
    }

    void Flush()
    {
        const size_t used = buffer_.size() - z_.avail_out;
        if (used > 0) {
            uint8_t head[8], tail[4];
            PutBE32(head, uint32_t(used));
            std::memcpy(head + 4, "IDAT", 4);
            // The CRC runs over the type and the data but not the length, the same span the reader
            // checks.
            PutBE32(tail, UpdateCrc(UpdateCrc(0, head + 4, 4), buffer_.data(), used));
            stream_.WriteBuffer(head, 8);
            stream_.WriteBuffer(buffer_.data(), int64_t(used));
            stream_.WriteBuffer(tail, 4);
        }
        z_.next_out = buffer_.data();
        z_.avail_out = uInt(buffer_.size());
    }

    TStream& stream_;
    std::vector<uint8_t> buffer_;
    z_stream z_{};
};

// Builds the file's raw row of count pixels of image row y, columns x0, x0 + dx, ...
void BuildRawRow(const TChunkIHDR& header, const std::array<uint8_t, 256>& ungamma, uint8_t* raw, uint32_t y,
                 uint32_t x0, uint32_t dx, uint32_t count)
{
    const uint8_t* src = header.Section->ScanLine(int(y));
    const uint8_t* alpha = header.AlphaPlane.empty() ? nullptr : &header.AlphaPlane[size_t(y) * header.Width];
    const int depth = header.BitDepth;
    const size_t step = depth == 16 ? 2 : 1;
    switch (header.ColorType) {
    // Grey samples and palette indexes skip the ungamma lookup: for grey images the reader puts
    // gamma into the palette, not into the stored samples.
    case 0:
    case 3:
        if (depth == 16) {
            for (uint32_t k = 0; k < count; ++k) {
                // Storage keeps only the high byte of a 16-bit sample, so 0xAB is written as
                // 0xAB00.
                raw[2 * k] = src[x0 + k * dx];
                raw[2 * k + 1] = 0;
            }
        } else if (dx == 1 && x0 == 0) {
            std::memcpy(raw, src, (size_t(count) * depth + 7) / 8);
        } else {
            std::memset(raw, 0, (size_t(count) * depth + 7) / 8);
            for (uint32_t k = 0; k < count; ++k)
                pngrows::SetSample(raw, k, depth, pngrows::GetSample(src, x0 + size_t(k) * dx, depth));
        }
        break;
    case 2:
    case 6: {
        const size_t pixel = step * (header.ColorType == 6 ? 4 : 3);
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t* s = src + 3 * size_t(x0 + k * dx);
            uint8_t* d = raw + k * pixel;
            // The section stores blue, green, red and the file wants red, green, blue. Stored 10,
            // 20, 30 becomes 30, 20, 10 when the lookup is the identity. Alpha is copied without
            // the lookup.
            d[0] = ungamma[s[2]];
            d[step] = ungamma[s[1]];
            d[2 * step] = ungamma[s[0]];
            if (alpha)
                d[3 * step] = alpha[x0 + k * dx];
            if (step == 2) {
                d[1] = d[3] = d[5] = 0;
                if (alpha)
                    d[7] = 0;
            }
        }
        break;
    }
    case 4:
        for (uint32_t k = 0; k < count; ++k) {
            uint8_t* d = raw + 2 * step * k;
            d[0] = src[x0 + k * dx];
            d[step] = alpha[x0 + k * dx];
            if (step == 2)
                d[1] = d[3] = 0;
        }
        break;
    default: break;
    }
}

// Chooses the filter of one row among the kinds in filters and returns the
// filtered row to write (raw itself for None).
const uint8_t* ChooseFilter(uint8_t filters, const uint8_t* raw, const uint8_t* prior, size_t length, int stride,
                            std::vector<uint8_t> candidates[5], uint8_t& chosen)
{
    chosen = 0;
    filters &= 0x1F;
    // An empty set and None alone both mean unfiltered rows with type 0.
    if ((filters & ~pfNone) == 0)
        return raw;
    // With one kind there is nothing to score, and its bit position is the filter type: pfUp = 4
    // gives 2.
    if (std::has_single_bit(filters)) {
        chosen = uint8_t(std::countr_zero(filters));
        pngrows::FilterRow(chosen, raw, prior, candidates[chosen].data(), length, stride);
        return candidates[chosen].data();
    }
    const uint8_t* best = raw;
    size_t bestScore = 0;
    for (uint8_t kind = 0; kind < 5; ++kind) {
        if (!(filters & (1 << kind)))
            continue;
        const uint8_t* candidate = raw;
        if (kind > 0) {
            pngrows::FilterRow(kind, raw, prior, candidates[kind].data(), length, stride);
            candidate = candidates[kind].data();
        }
        const size_t score = pngrows::RepeatScore(candidate, length);
        // A strict comparison keeps the lowest kind on a tie. If every candidate scores 0, the raw
        // row with type 0 stays chosen, even when None is not in the set.
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
            chosen = kind;
        }
    }
    return best;
}

}  // namespace

// Encodes the image row by row: build the raw row, choose its filter, then feed the type byte and
// the row to one zlib stream shared by all passes. Chunks reach the stream while encoding runs, so
// an exception midway leaves a partial file behind.
bool TChunkIDAT::WriteChunk(TStream& stream)
{
    const TPNGObject& picture = *OwnerPicture;
    const TChunkIHDR& header = picture.HeaderChunk();
    if (!header.Section)
        throw EPNGHeaderNotPresent();
    const int stride = pngrows::FilterStride(header.ColorType, header.BitDepth);
    const size_t fullRow = pngrows::PackedRowBytes(header.ColorType, header.BitDepth, header.Width);
    std::vector<uint8_t> raw(fullRow), prior(fullRow);
    std::vector<uint8_t> candidates[5];
    // ChooseFilter writes only to candidates of enabled kinds, so only those get memory. Full
    // width suffices, as no pass row is longer.
    for (int kind = 1; kind < 5; ++kind)
        if (picture.RowFilters & (1 << kind))
            candidates[kind].resize(fullRow);
    IdatSink sink(stream, picture.DeflateLevel, size_t(picture.IdatChunkLimit()));

    auto encodeRows = [&](uint32_t y0, uint32_t dy, uint32_t x0, uint32_t dx, uint32_t width) {
        const size_t rowBytes = pngrows::PackedRowBytes(header.ColorType, header.BitDepth, width);
        // A pass without columns must emit nothing, not even filter bytes, just as the reader
        // skips it.
        if (rowBytes == 0)
            return;
        // Each pass is filtered as an image of its own, its first row against zeros.
        std::fill(prior.begin(), prior.begin() + rowBytes, 0);
        for (uint32_t y = y0; y < header.Height; y += dy) {
            BuildRawRow(header, picture.UngammaLookup, raw.data(), y, x0, dx, width);
            uint8_t kind = 0;
            const uint8_t* row
                = ChooseFilter(picture.RowFilters, raw.data(), prior.data(), rowBytes, stride, candidates, kind);
            sink.Feed(&kind, 1);
            sink.Feed(row, rowBytes);
            // The raw row, not the filtered one, becomes the predictor for the next; the old prior
            // buffer is then overwritten.
            std::swap(raw, prior);
        }
    };
    pngrows::ForEachPass(picture.InterlaceKind != 0, header.Width, encodeRows);
    sink.Finish();
    return true;
}

void TPNGObject::SaveToStream(TStream& stream)
{
    // Checked before the signature goes out, so an empty picture leaves the stream untouched.
    if (!HasHeader())
        throw EPNGHeaderNotPresent();
    stream.WriteBuffer(PngSignature, 8);
    for (int i = 0; i < ChunkList.Count(); ++i)
        ChunkList.Item(i)->WriteChunk(stream);
}
