// Reading: the chunk loop and the decoding of the image data.
#include "formats/png/PngChunks.h"
#include "formats/png/PngObject.h"
#include "formats/png/PngRows.h"
#include "formats/png/PngSamples.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace {

// Pulls inflated bytes from a run of IDAT chunks, checking each chunk's CRC.
class IdatSource {
public:
    IdatSource(TStream& stream, uint32_t length) : stream_(stream), left_(length), buffer_(65535)
    {
        crc_ = UpdateCrc(0, reinterpret_cast<const uint8_t*>("IDAT"), 4);
        if (inflateInit(&z_) != Z_OK)
            throw EPNGZLIBError(Z_MEM_ERROR);
    }
    ~IdatSource() { inflateEnd(&z_); }
    IdatSource(const IdatSource&) = delete;
    IdatSource& operator=(const IdatSource&) = delete;

    // Fills exactly count bytes; a compressed stream that ends first means
    // image parts are missing.
    void Pull(uint8_t* out, size_t count)
    {
        z_.next_out = out;
        z_.avail_out = uInt(count);
        while (z_.avail_out > 0) {
            if (ended_)
                throw EPNGMissingMultipleIDAT();
            if (z_.avail_in == 0)
                Refill();
            Inflate();
        }
    }

    // Once every row is decoded, the compressed bytes that are left (the
    // stream's checksum, or more data than the picture needs, which is ignored
    // as other readers do) are read without inflating them: what is left of the
    // current chunk and of the IDAT chunks that directly follow, every chunk's
    // CRC checked. Nothing is inflated, so a stream that would unpack to far
    // more than the picture costs no more than reading its bytes.
    void Finish()
    {
        for (;;) {
            while (left_ > 0)
                Refill();
            CheckChunkCrc(stream_, crc_);
            if (!NextIsIdat())
                return;
            ReadNextHeader();
        }
    }

private:
    void Inflate()
    {
        const int result = inflate(&z_, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            ended_ = true;
        else if (result != Z_OK)
            throw EPNGZLIBError(result, z_.msg);
    }

    // Reads the next piece of compressed data, moving on to following IDAT
    // chunks (zero-length ones included) when the current one is used up.
    void Refill()
    {
        while (left_ == 0)
            NextChunk();
        const auto piece = int64_t(std::min<uint32_t>(left_, uint32_t(buffer_.size())));
        ReadExactly(stream_, buffer_.data(), piece);
        crc_ = UpdateCrc(crc_, buffer_.data(), size_t(piece));
        left_ -= uint32_t(piece);
        z_.next_in = buffer_.data();
        z_.avail_in = uInt(piece);
    }

    bool NextIsIdat()
    {
        uint8_t head[8];
        if (stream_.Remaining() < 8)
            return false;
        ReadExactly(stream_, head, 8);
        stream_.Seek(-8, soCurrent);
        return std::memcmp(head + 4, "IDAT", 4) == 0;
    }

    void NextChunk()
    {
        CheckChunkCrc(stream_, crc_);
        ReadNextHeader();
    }

    void ReadNextHeader()
    {
        uint8_t head[8];
        ReadExactly(stream_, head, 8);
        if (std::memcmp(head + 4, "IDAT", 4) != 0)
            throw EPNGMissingMultipleIDAT();
        left_ = PngBytes(head, 4, QStringLiteral("IDAT chunk length")).BE32();
        CheckChunkFits(stream_, left_);
        crc_ = UpdateCrc(0, head + 4, 4);
    }

    TStream& stream_;
    uint32_t left_;  // bytes of the current chunk's data not yet read
    uint32_t crc_;
    std::vector<uint8_t> buffer_;
    z_stream z_{};
    bool ended_ = false;
};

// Stores one unfiltered row (or pass row) of count pixels into the image
// storage at image row y, columns x0, x0 + dx, ...
class RowStore {
public:
    RowStore(TChunkIHDR& header, const std::array<uint8_t, 256>& gamma, const TChunktRNS* trns)
        : header_(header), gamma_(gamma)
    {
        identity_ = true;
        for (int i = 0; i < 256; ++i)
            identity_ = identity_ && gamma[i] == i;
        // A grey or RGB key is matched against the file's samples, so that no
        // opaque pixel shares it through the 8-bit storage or the gamma lookup.
        const size_t samples = header.ColorType == 0 ? 1 : header.ColorType == 2 ? 3 : 0;
        if (samples > 0 && trns && trns->Body.size() >= 2 * samples) {
            for (size_t i = 0; i < samples; ++i)
                key_[i] = uint16_t(trns->Body[2 * i] << 8 | trns->Body[2 * i + 1]);
            keySamples_ = samples;
            header.KeyMask.assign(size_t(header.Width) * header.Height, 0);
        }
    }

    void Store(const uint8_t* src, uint32_t y, uint32_t x0, uint32_t dx, uint32_t count)
    {
        if (keySamples_ > 0)
            MarkKey(src, &header_.KeyMask[size_t(y) * header_.Width], x0, dx, count);
        uint8_t* dst = header_.Section->ScanLine(int(y));
        uint8_t* alpha = header_.AlphaPlane.empty() ? nullptr : &header_.AlphaPlane[size_t(y) * header_.Width];
        const int depth = header_.BitDepth;
        switch (header_.ColorType) {
        case 0:
        case 3:
            if (depth == 16) {
                for (uint32_t k = 0; k < count; ++k)
                    dst[x0 + k * dx] = src[2 * k];
            } else {
                StorePacked(src, dst, x0, dx, count);
            }
            break;
        case 2:
        case 6: {
            const size_t step = depth == 16 ? 2 : 1;
            const size_t pixel = step * (header_.ColorType == 6 ? 4 : 3);
            if (identity_ && step == 1 && dx == 1 && !alpha)
                SwapRgb(src, dst + 3 * size_t(x0), count);
            else
                for (uint32_t k = 0; k < count; ++k) {
                    const uint8_t* s = src + k * pixel;
                    uint8_t* d = dst + 3 * size_t(x0 + k * dx);
                    d[0] = gamma_[s[2 * step]];
                    d[1] = gamma_[s[step]];
                    d[2] = gamma_[s[0]];
                    if (alpha)
                        alpha[x0 + k * dx] = s[3 * step];
                }
            break;
        }
        case 4: {
            const size_t step = depth == 16 ? 2 : 1;
            for (uint32_t k = 0; k < count; ++k) {
                dst[x0 + k * dx] = src[2 * step * k];
                alpha[x0 + k * dx] = src[2 * step * k + step];
            }
            break;
        }
        default: break;
        }
    }

private:
    void StorePacked(const uint8_t* src, uint8_t* dst, uint32_t x0, uint32_t dx, uint32_t count)
    {
        const int depth = header_.BitDepth;
        const int bits = header_.SectionBits();
        if (depth == bits && dx == 1 && x0 == 0) {
            std::memcpy(dst, src, (size_t(count) * depth + 7) / 8);
            return;
        }
        // 2-bit grey widens to the 4-bit grey ramp (level k x 17), so 3 -> 15.
        const int widen = header_.ColorType == 0 && depth == 2 ? 5 : 1;
        for (uint32_t k = 0; k < count; ++k)
            pngrows::SetSample(dst, x0 + size_t(k) * dx, bits, uint8_t(pngrows::GetSample(src, k, depth) * widen));
    }

    void MarkKey(const uint8_t* src, uint8_t* mask, uint32_t x0, uint32_t dx, uint32_t count) const
    {
        const int depth = header_.BitDepth;
        for (uint32_t k = 0; k < count; ++k) {
            bool keyed = true;
            for (size_t i = 0; i < keySamples_ && keyed; ++i) {
                const size_t index = size_t(k) * keySamples_ + i;
                const uint16_t sample = depth == 16 ? uint16_t(src[2 * index] << 8 | src[2 * index + 1])
                                                    : pngrows::GetSample(src, index, depth);
                keyed = sample == key_[i];
            }
            mask[x0 + size_t(k) * dx] = keyed ? 1 : 0;
        }
    }

    static void SwapRgb(const uint8_t* src, uint8_t* dst, uint32_t count)
    {
        for (uint32_t k = 0; k < count; ++k, src += 3, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }

    TChunkIHDR& header_;
    const std::array<uint8_t, 256>& gamma_;
    bool identity_;
    uint16_t key_[3] = {0, 0, 0};
    size_t keySamples_ = 0;
};

}  // namespace

bool TChunkIDAT::ReadBody(TStream& stream, const std::string& type, uint32_t length)
{
    CheckChunkFits(stream, length);
    TPNGObject& picture = *OwnerPicture;
    TChunkIHDR& header = picture.HeaderChunk();
    if (!header.Section)
        throw EPNGHeaderNotPresent();
    if (header.HasPaletteDib && (header.ColorType == 0 || header.ColorType == 4))
        picture.SetPalette(GreyRamp(1 << header.SectionBits(), picture.GammaLookup));

    IdatSource source(stream, length);
    RowStore store(header, picture.GammaLookup, picture.ChunkList.FindChunk<TChunktRNS>());
    const int stride = pngrows::FilterStride(header.ColorType, header.BitDepth);
    const size_t fullRow = pngrows::PackedRowBytes(header.ColorType, header.BitDepth, header.Width);
    std::vector<uint8_t> current(fullRow + 1), prior(fullRow + 1);

    auto decodeRows = [&](uint32_t y0, uint32_t dy, uint32_t x0, uint32_t dx, uint32_t width) {
        const size_t rowBytes = pngrows::PackedRowBytes(header.ColorType, header.BitDepth, width);
        if (rowBytes == 0)
            return;
        std::fill(prior.begin(), prior.begin() + rowBytes + 1, 0);
        for (uint32_t y = y0; y < header.Height; y += dy) {
            source.Pull(current.data(), rowBytes + 1);
            pngrows::UnfilterRow(current[0], current.data() + 1, prior.data() + 1, rowBytes, stride);
            store.Store(current.data() + 1, y, x0, dx, width);
            std::swap(current, prior);
        }
    };
    pngrows::ForEachPass(picture.InterlaceKind != 0, header.Width, decodeRows);
    source.Finish();
    return true;
}

void TPNGObject::LoadFromStream(TStream& stream)
{
    ClearChunks();
    uint8_t signature[8] = {};
    if (stream.Read(signature, 8) != 8 || std::memcmp(signature, PngSignature, 8) != 0)
        throw EPNGInvalidFileHeader();
    bool dataMet = false;
    for (bool first = true;; first = false) {
        uint8_t head[8];
        if (stream.Read(head, 4) != 4)
            throw EPngUnexpectedEnd();
        ReadExactly(stream, head + 4, 4);
        const uint32_t length = PngBytes(head, 4, QStringLiteral("chunk length")).BE32();
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        if (first && type != "IHDR")
            throw EPNGIHDRNotFirst();
        if ((type == "IDAT" && dataMet) || type == "cHRM") {
            CheckChunkFits(stream, length);
            stream.Seek(int64_t(length) + 4, soCurrent);
        } else {
            dataMet = dataMet || type == "IDAT";
            auto owned = ChunkClassFor(this, type);
            TChunk* chunk = owned.get();
            ChunkList.Add(std::move(owned));
            const bool critical = (head[4] & 0x20) == 0 && head[4] != 0;
            if (typeid(*chunk) == typeid(TChunk) && critical)
                throw EPNGUnknownCriticalChunk();
            if (!chunk->ReadBody(stream, type, length))
                break;
        }
        if (type == "IEND")
            break;
    }
    if (!dataMet)
        throw EPNGNoImageData();
}
