// The image container's own raw stream: "TIEBITMAPRAW", a version, the
// palette, the size and format, the settings, every row top first, and the
// alpha channel when there is one. All numbers little-endian.

#include "acquire/container/IEBitmap.h"
#include "platform/core/Limits.h"
#include "platform/core/SysUtils.h"

#include <QtEndian>
#include <cstring>

namespace {

// There is no terminating zero, so sizeof is exactly the 12 bytes written and compared.
constexpr char Magic[12] = {'T', 'I', 'E', 'B', 'I', 'T', 'M', 'A', 'P', 'R', 'A', 'W'};

// The type named by the caller fixes the width in the stream, so changing it at a call changes the
// format. LoadRawFromStream must read the same types in the same order.
template <typename T>
void Put(TStream& stream, T value)
{
    qToLittleEndian(value, &value);
    stream.WriteBuffer(&value, sizeof value);
}

// Reads fields until one is short; every later read then fails too.
class Fields {
public:
    explicit Fields(TStream& stream) : stream_(stream) {}
    bool Bytes(void* buffer, int64_t count)
    {
        // After the first short read the stream is not touched again, so callers can read several
        // fields and test Ok once.
        ok_ = ok_ && count >= 0 && stream_.Read(buffer, count) == count;
        return ok_;
    }
    template <typename T>
    T Get()
    {
        T value{};
        // After a failure the value is zero or only partly filled, so it must not be relied on
        // before Ok has been checked.
        if (Bytes(&value, sizeof value))
            value = qFromLittleEndian(value);
        return value;
    }
    bool Ok() const { return ok_; }
    int64_t Remaining() { return stream_.Remaining(); }

private:
    TStream& stream_;
    bool ok_ = true;
};

// Makes the stream at least as large as what is written next, as a file
// target grows once instead of row by row; a stream that cannot grow is left.
void Reserve(TStream& stream, int64_t bytes)
{
    try {
        const int64_t end = stream.Position() + bytes;
        // Only ever grows the stream; data already lying beyond the end is not cut off.
        if (stream.Size() < end)
            stream.SetSize(end);
    } catch (const Exception&) {}
}

int64_t RowBytes(int width, TIEPixelFormat format, int alignment)
{
    // Ten 24-bit pixels are 240 bits; at 32-bit alignment (240 + 31) / 32 = 8 units of 4 bytes
    // make 32 bytes. The 64-bit product keeps wide rows from overflowing.
    const int64_t bits = int64_t(width) * IEBitsPerPixel(format);
    return (bits + alignment - 1) / alignment * (alignment / 8);
}

}  // namespace

void TIEBitmap::SaveRawToStream(TStream& stream)
{
    stream.WriteBuffer(Magic, sizeof Magic);
    Put<int32_t>(stream, 0);
    Put<int32_t>(stream, paletteCount_);
    // Three bytes per entry; with a count of 0 no palette bytes follow.
    if (paletteCount_ > 0)
        stream.WriteBuffer(palette_->data(), 3 * int64_t(paletteCount_));
    Put<int32_t>(stream, Width());
    Put<int32_t>(stream, Height());
    Put<uint8_t>(stream, PixelFormat());
    Put<uint8_t>(stream, full_);
    Put<int32_t>(stream, paletteColors_);
    Put<double>(stream, blackValue_);
    Put<double>(stream, whiteValue_);
    for (float v : display_.values)
        Put<float>(stream, v);
    Put<uint8_t>(stream, display_.flag);
    Put<int32_t>(stream, display_.integer);
    Put<int32_t>(stream, rowAlignment_);
    const auto writeRows = [&stream](TIEBitmap& image) {
        // Rows are only read here, so the access mode is switched for the loop and then put back.
        const TIEDataAccess kept = image.access_;
        image.access_ = iedRead;
        Reserve(stream, int64_t(image.RowLength()) * image.Height());
        for (int y = 0; y < image.Height(); ++y)
            stream.WriteBuffer(image.ScanlinePtr(y), image.RowLength());
        image.ReleaseRows();
        image.access_ = kept;
    };
    writeRows(*this);
    // This byte tells the loader whether alpha rows follow. The alpha channel's size is not
    // stored; the loader takes that of the main image, with ie8g pixels.
    Put<uint8_t>(stream, alpha_ ? 1 : 0);
    if (alpha_) {
        writeRows(*alpha_);
        Put<uint8_t>(stream, alpha_->full_);
    }
}

// Reads into a separate image and hands it over only after every field has arrived, so a damaged
// or short stream is rejected before this image is touched. The stream position is not put back on
// failure.
bool TIEBitmap::LoadRawFromStream(TStream& stream)
{
    try {
        Fields in(stream);
        char magic[sizeof Magic];
        if (!in.Bytes(magic, sizeof magic) || std::memcmp(magic, Magic, sizeof Magic) != 0)
            return false;
        // Zero and above are accepted. A short read here gives no early exit but is caught by the
        // Ok test that follows.
        if (in.Get<int32_t>() < 0)
            return false;
        const auto paletteCount = in.Get<int32_t>();
        if (!in.Ok() || paletteCount < 0 || paletteCount > 256)
            return false;
        // Room for 256 entries of three bytes; the count was checked above, so the read cannot run
        // past it.
        std::array<uint8_t, 768> palette{};
        in.Bytes(palette.data(), 3 * int64_t(paletteCount));
        const auto width = in.Get<int32_t>(), height = in.Get<int32_t>();
        const auto format = in.Get<uint8_t>();
        TIEBitmap loaded;
        loaded.fileStoreThreshold_ = fileStoreThreshold_;
        loaded.isAlpha_ = isAlpha_;
        loaded.full_ = in.Get<uint8_t>() != 0;
        loaded.paletteColors_ = in.Get<int32_t>();
        loaded.blackValue_ = in.Get<double>();
        loaded.whiteValue_ = in.Get<double>();
        for (float& v : loaded.display_.values)
            v = in.Get<float>();
        loaded.display_.flag = in.Get<uint8_t>();
        loaded.display_.integer = in.Get<int32_t>();
        const auto alignment = in.Get<int32_t>();
        // These tests come before RowBytes, which divides by the alignment, and before the format
        // number is cast to the enumeration. The sides are known not to be negative by the time
        // they are multiplied.
        if (!in.Ok() || width < 0 || height < 0 || format > ie32RGB || alignment < 8 || alignment % 8 != 0
            || int64_t(width) * height > limits::MaxPixelCount)
            return false;
        const auto pixelFormat = TIEPixelFormat(format);
        const int64_t rows = RowBytes(width, pixelFormat, alignment) * height;
        // Compared before allocating, so a header claiming more rows than the stream holds costs
        // no memory.
        if (rows > in.Remaining())
            return false;
        loaded.rowAlignment_ = alignment;
        const bool full = loaded.full_;
        if (rows > 0 && !loaded.Allocate(width, height, pixelFormat))
            return false;
        // Set again after Allocate so that the stored flag stands whatever Allocate does to it.
        loaded.full_ = full;
        if (paletteCount > 0 && loaded.EnsurePalette()) {
            *loaded.palette_ = palette;
            loaded.paletteCount_ = paletteCount;
        }
        loaded.access_ = iedWrite;
        // An image with a zero side has no rows and was not allocated, but the fields after the
        // rows are still read.
        for (int y = 0; y < loaded.height_ && rows > 0; ++y)
            in.Bytes(loaded.ScanlinePtr(y), loaded.rowLength_);
        loaded.ReleaseRows();
        loaded.access_ = iedReadWrite;
        if (in.Get<uint8_t>() == 1) {
            auto alpha = std::make_unique<TIEBitmap>();
            alpha->isAlpha_ = true;
            alpha->fileStoreThreshold_ = fileStoreThreshold_;
            // The same test as for the main image: the rows must fit in what is left of the stream
            // before memory is taken for them.
            if (rows > 0
                && (RowBytes(width, ie8g, 32) * height > in.Remaining() || !alpha->Allocate(width, height, ie8g)))
                return false;
            alpha->access_ = iedWrite;
            for (int y = 0; y < alpha->height_; ++y)
                in.Bytes(alpha->ScanlinePtr(y), alpha->rowLength_);
            alpha->ReleaseRows();
            alpha->access_ = iedReadWrite;
            alpha->full_ = in.Get<uint8_t>() != 0;
            loaded.alpha_ = std::move(alpha);
        }
        // One test covers the rows and the alpha channel, since a failed read makes every later
        // one fail.
        if (!in.Ok())
            return false;
        if (location_ == ieTBitmap) {
            // A platform bitmap holds grey, palette and RGB images only.
            const TIEPixelFormat f = loaded.format_;
            if (loaded.IsEmpty() || f == ie32f || f == ieCMYK || f == ieRGB48 || f == ieCIELab)
                return false;
            AssignImage(loaded);
            return !IsEmpty();
        }
        loaded.MoveContentTo(*this);
        return true;
    } catch (const Exception&) {
        // Exceptions from the stream or from building the image are reported as an ordinary
        // failure.
        return false;
    }
}
