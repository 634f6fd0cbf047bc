// The transfer of one image from the source into the container: buffered
// strips placed as they arrive, or one device-independent bitmap.
#include "acquire/twain/TwainSession.h"

#include "acquire/container/Simd.h"
#include "acquire/container/YuvFrames.h"
#include "platform/core/ByteReader.h"
#include "platform/core/SysUtils.h"
#include "platform/twain/Memory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using namespace twain;

namespace {

// A strip kept until the source tells the image's length.
struct KeptStrip {
    // Keeps the strip's offsets, row stride and size. Its memory pointer still names the shared
    // transfer buffer, so MemoryTransfer points it at bytes before the strip is placed.
    TW_IMAGEMEMXFER xfer;
    std::vector<uint8_t> bytes;
};

// Offsets and sizes arrive unsigned. A field the source left at TWON_DONTCARE32 (0xFFFFFFFF) reads
// as -1 here, so PlaceStrip can reject it together with other values past INT32_MAX.
bool Negative(TW_UINT32 v) { return int32_t(v) < 0; }

// PerRow is the percentage one row is worth, and 0 while the image's length is unknown, which
// keeps the callback quiet. For 200 rows PerRow is 0.5, so a strip at offset 50 with 50 rows
// reports (50 + 50) * 0.5 = 50 percent.
void Report(TWainSession& s, const TW_IMAGEMEMXFER& xfer)
{
    if (!s.Progress || !s.Progress->Callback || s.Progress->PerRow <= 0)
        return;
    // The sum is made in double because offset plus rows could wrap in 32 bits. The results are
    // then cut to INT_MAX and to 100 before they become int.
    const double top = double(TW_UINT32(xfer.YOffset));
    const double rows = top + double(TW_UINT32(xfer.Rows));
    s.Progress->StripTop = int(std::min(top, double(INT_MAX)));
    s.Progress->StripBottom = int(std::min(rows, double(INT_MAX)));
    s.Progress->Callback(int(std::min(rows * s.Progress->PerRow, 100.0)));
}

// Places a strip whose bytes are given (bounded by size).
void PlaceStrip(TWainSession& s, TIEBitmap& bitmap, const TW_IMAGEINFO& info, const TW_IMAGEMEMXFER& xfer,
                const uint8_t* source, size_t size)
{
    // The 64-bit arithmetic below relies on these values being non-negative: a negative offset
    // would address memory before the row.
    if (!source || Negative(xfer.XOffset) || Negative(xfer.YOffset) || Negative(xfer.Rows) || Negative(xfer.Columns))
        return;
    const int bpp = info.BitsPerPixel;
    const int width = bitmap.Width(), height = bitmap.Height();
    const int64_t xOffset = xfer.XOffset;
    if (xOffset >= width)
        return;
    // Clips the strip to the container's right edge. The row loop does the same at the bottom, so
    // a source may send padded columns or surplus rows without writing outside the bitmap.
    const int64_t columns = std::min<int64_t>(xfer.Columns, width - xOffset);
    for (int64_t r = 0; r < int64_t(xfer.Rows); ++r) {
        const int64_t y = int64_t(xfer.YOffset) + r;
        if (y >= height)
            break;
        // The step between rows is the source's own BytesPerRow, which may include padding, and
        // not a value worked out from the columns.
        const int64_t start = r * int64_t(xfer.BytesPerRow);
        if (start >= int64_t(size))
            break;
        const uint8_t* src = source + start;
        const int64_t avail = int64_t(size) - start;
        // Limits the row to the whole pixels that are really present. With 10 bytes left at 24
        // bits, 10 * 8 / 24 gives 3 pixels, and the tenth byte is ignored. A depth of 0 gives no
        // pixels and avoids the division.
        const int64_t n = bpp > 0 ? std::min<int64_t>(columns, avail * 8 / bpp) : 0;
        if (n <= 0)
            break;
        uint8_t* row = bitmap.ScanlinePtr(int(y));
        // Must agree with the pixel format chosen in IETW_XferReadyImageInfo. With NativeFormat
        // the row holds 1, 2 or 6 bytes per pixel at depths 8, 16 and 48; without it those depths
        // are reduced to 3 bytes per pixel, so the offsets differ.
        const bool native = s.NativeFormat;
        switch (bpp) {
        // The horizontal offset counts bits here and need not fall on a byte boundary, so the run
        // is copied bit by bit and neighbouring pixels in a shared byte survive.
        case 1: CopyBitRun(row, src, int(xOffset), int(std::min<int64_t>(avail, (n + 7) / 8)), int(n), 0); break;
        case 8:
            if (native) {
                std::memcpy(row + xOffset, src, size_t(n));
            } else {
                for (int64_t x = 0; x < n; ++x)
                    std::memset(row + 3 * (xOffset + x), src[x], 3);
            }
            break;
        case 16:
            if (native) {
                std::memcpy(row + 2 * xOffset, src, size_t(2 * n));
            } else {
                // Samples are little-endian, so the byte at 2 * x + 1 is the high one. It becomes
                // the grey value of all three channels, and the low byte is dropped.
                for (int64_t x = 0; x < n; ++x)
                    std::memset(row + 3 * (xOffset + x), src[2 * x + 1], 3);
            }
            break;
        case 24: CopyRGBSwapped(row + 3 * xOffset, src, int(n)); break;
        case 48:
            if (native) {
                std::memcpy(row + 6 * xOffset, src, size_t(6 * n));
            } else {
                // Takes the high byte of each 16-bit sample and turns the source's red, green,
                // blue order into the container's blue, green, red.
                for (int64_t x = 0; x < n; ++x) {
                    uint8_t* p = row + 3 * (xOffset + x);
                    p[2] = src[6 * x + 1];
                    p[1] = src[6 * x + 3];
                    p[0] = src[6 * x + 5];
                }
            }
            break;
        default: return;
        }
    }
    bitmap.ScanlinePtr(0);  // writes back the last row of a file store
}

// Counts the lowest unbroken run of ones: 0x7C00 gives 5 and 0x07E0 gives 6. The test for a
// non-zero mask in the first loop keeps an empty mask from looping forever; it gives 0.
int MaskBitCount(uint32_t mask)
{
    while (mask && !(mask & 1))
        mask >>= 1;
    int n = 0;
    while (mask & 1) {
        mask >>= 1;
        ++n;
    }
    return n;
}

}  // namespace

// Copies count bits, the highest bit of a byte being the first pixel, and leaves target bits
// outside the run as they were. The count is cut to what the source holds, but the target's size
// is not known here: the caller must make room for targetBit + count bits.
void CopyBitRun(unsigned char* target, const unsigned char* source, int targetBit, int sourceByteLimit, int count,
                int sourceBit)
{
    if (count < 1 || targetBit < 0 || sourceBit < 0 || sourceByteLimit < 1)
        return;
    // Reading from a copy lets source and target overlap. All sourceByteLimit bytes are read at
    // once, so the caller must own that many even for a short run.
    std::vector<unsigned char> copy(source, source + sourceByteLimit);
    const int64_t available = int64_t(sourceByteLimit) * 8 - sourceBit;
    const int64_t n = std::min<int64_t>(count, available);
    for (int64_t i = 0; i < n; ++i) {
        const int64_t from = sourceBit + i, to = targetBit + i;
        // Bit 0 is the top bit of byte 0. Writing two pixels from target bit 3 touches masks 0x10
        // and 0x08 of the first byte.
        const bool bit = copy[size_t(from >> 3)] & (0x80 >> (from & 7));
        unsigned char& byte = target[to >> 3];
        const auto mask = static_cast<unsigned char>(0x80 >> (to & 7));
        byte = bit ? (byte | mask) : (byte & ~mask);
    }
}

namespace {

// Sixteen bytes as one value, so that a byte shuffle turns five pixels round at once.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

// The restrict qualifiers promise that the two buffers do not overlap; CopyRGBSwapped keeps the
// in-place case away from here. With 12 pixels the wide loop runs at 0 and 5, and the tail handles
// pixels 10 and 11.
IE_ROW_LOOP void SwapInto(unsigned char* __restrict target, const unsigned char* __restrict source, int count)
{
    int i = 0;
    // Each step reads and writes sixteen bytes but moves on by five pixels
    // (fifteen), so it stops while a sixth pixel still follows.
    for (; i + 6 <= count; i += 5) {
        Bytes16 v;
        std::memcpy(&v, source + 3 * i, 16);
        v = __builtin_shufflevector(v, v, 2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
        // The sixteenth byte lands unswapped in the first byte of the next pixel. That is harmless
        // because the next step or the tail loop writes that pixel afterwards from the source.
        std::memcpy(target + 3 * i, &v, 16);
    }
    for (; i < count; ++i) {
        target[3 * i] = source[3 * i + 2];
        target[3 * i + 1] = source[3 * i + 1];
        target[3 * i + 2] = source[3 * i];
    }
}

}  // namespace

// Exchanges the first and third byte of each pixel, so it serves RGB to BGR and back. Source and
// target must be either the same pointer or fully separate; a partial overlap would break the
// promise made to SwapInto.
void CopyRGBSwapped(unsigned char* target, const unsigned char* source, int count)
{
    if (target != source) {
        SwapInto(target, source, count);
        return;
    }
    for (int i = 0; i < count; ++i)
        std::swap(target[3 * i], target[3 * i + 2]);
}

// Works in bytes, not pixels, so unused bits at the end of a row are turned along with the visible
// ones.
void InvertMonoBitmap(TIEBitmap& bitmap)
{
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* row = bitmap.ScanlinePtr(y);
        for (int i = 0; i < bitmap.RowLength() / 2 * 2; ++i)
            row[i] = uint8_t(~row[i]);
    }
    bitmap.ScanlinePtr(0);
}

// With handle set, the block is locked for the duration of the call and the smaller of its size
// and BytesWritten bounds the read. Without it, BytesWritten is the sole bound, so the caller must
// set it to what the pointer really holds, as MemoryTransfer does for kept strips.
void CopyBuffer(TWainSession& s, TIEBitmap& bitmap, const TW_IMAGEINFO& info, bool handle, const TW_IMAGEMEMXFER& xfer)
{
    if (handle) {
        HandleLock lock(xfer.Memory.TheMem);
        const size_t size = std::min<size_t>(lock.Size(), xfer.BytesWritten);
        PlaceStrip(s, bitmap, info, xfer, lock.Data(), size);
    } else {
        PlaceStrip(s, bitmap, info, xfer, static_cast<const uint8_t*>(xfer.Memory.TheMem), xfer.BytesWritten);
    }
}

namespace {

// Packs four characters with the first in the lowest byte, matching a little-endian read of the
// header field: "I420" becomes 0x30323449. The array length of 5 admits four characters and the
// closing zero.
constexpr uint32_t Code(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16
        | uint32_t(uint8_t(code[3])) << 24;
}

// A YUV frame's decoder by its code, and whether its rows run the other way.
struct YuvDecoder {
    uint32_t code;
    bool (*decode)(const uint8_t*, size_t, TIEBitmap&, bool);
    // Inverts the row direction taken from the sign of the bitmap's height before it is handed to
    // the decoder.
    bool reversed;
};

// An exact, case-sensitive match. Several codes share one decoder, and nullptr means that the
// bitmap is to be treated as an ordinary one.
const YuvDecoder* FindYuvDecoder(uint32_t compression)
{
    static const YuvDecoder decoders[] = {
        {Code("I420"), DecodeI420, false}, {Code("IYUV"), DecodeI420, false}, {Code("YV12"), DecodeYV12, false},
        {Code("YVU9"), DecodeYVU9, false}, {Code("YUY2"), DecodeYUY2, false}, {Code("YUNV"), DecodeYUY2, false},
        {Code("YVYU"), DecodeYVYU, false}, {Code("UYVY"), DecodeUYVY, false}, {Code("UYNV"), DecodeUYVY, false},
        {Code("cyuv"), DecodeUYVY, true},  {Code("Y41P"), DecodeY41P, true},  {Code("Y211"), DecodeY211, false},
        {Code("IYU1"), DecodeIYU1, false}, {Code("IYU2"), DecodeIYU2, false}, {Code("CLJR"), DecodeCLJR, false},
    };
    for (const YuvDecoder& d : decoders)
        if (d.code == compression)
            return &d;
    return nullptr;
}

}  // namespace

bool IsYuvFrame(const unsigned char* dib, size_t size)
{
    // The compression field sits at bytes 16 to 19, inside the 40-byte minimum header. The top
    // byte is widened before its shift so that it cannot run into the sign bit of an int.
    return dib && size >= 40
        && FindYuvDecoder(uint32_t(dib[16] | dib[17] << 8 | dib[18] << 16 | uint32_t(dib[19]) << 24));
}

// Checks the header, palette and pixel sizes against the given lengths first, then allocates the
// container and fills it row by row. An ordinary bitmap that fails a check leaves the container
// untouched.
int CopyDIBToBitmap(const unsigned char* dib, size_t size, TIEBitmap& bitmap, const unsigned char* pixels,
                    size_t pixelSize)
{
    if (!dib || size < 40)
        return 0;
    ByteReader<EReadError> header(dib, int64_t(size), QStringLiteral("scanned bitmap"));
    const uint32_t biSize = header.LE32At(0);
    const int32_t biWidth = int32_t(header.LE32At(4));
    const int32_t biHeight = int32_t(header.LE32At(8));
    const int bits = header.LE16At(14);
    const uint32_t compression = header.LE32At(16);
    const uint32_t clrUsed = header.LE32At(32);
    // INT32_MIN is refused because the negation below has no 32-bit result for it. A negative
    // height otherwise means that the rows are stored top first.
    if (biSize < 40 || biSize > size || biWidth <= 0 || biHeight == 0 || biHeight == INT32_MIN)
        return 0;
    const bool topDown = biHeight < 0;
    const int height = topDown ? -biHeight : biHeight;
    if (int64_t(biWidth) * height > limits::MaxPixelCount)
        return 0;
    // A YUV frame is decoded from the pixels given with it, and from nothing else.
    if (const YuvDecoder* yuv = FindYuvDecoder(compression)) {
        // Allocation precedes decoding, so a frame whose decoder fails returns 0 with the
        // container already resized.
        if (!pixels || !bitmap.Allocate(biWidth, height, ie24RGB))
            return 0;
        return yuv->decode(pixels, pixelSize, bitmap, (biHeight > 0) != yuv->reversed) ? bits : 0;
    }
    if (compression > 3)
        return 0;
    // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, and (240 + 31) / 32 * 4
    // gives 32 bytes.
    const int64_t stride = (int64_t(biWidth) * bits + 31) / 32 * 4;
    int64_t start = biSize;
    size_t tableEntries = 0;
    if (bits == 1 || bits == 4 || bits == 8) {
        // A count of zero stands for the full table, such as 16 entries at 4 bits. At four bytes
        // per entry the pixels then begin 64 bytes after the header.
        tableEntries = clrUsed ? clrUsed : size_t(1) << bits;
        if (tableEntries > 256)
            return 0;
        start += int64_t(tableEntries) * 4;
    } else if (compression == 3 && (bits == 16 || bits == 32)) {
        start += 12;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return 0;
    const unsigned char* base = pixels ? pixels : dib + start;
    const int64_t available = pixels ? int64_t(pixelSize) : int64_t(size) - start;
    // The table or masks must fit in the header block even when the pixels come separately, since
    // both are read from dib later on.
    if (start > int64_t(size) || stride * height > available)
        return 0;
    if (!bitmap.Allocate(biWidth, height, bits == 1 ? ie1g : ie24RGB))
        return 0;
    const unsigned char* table = dib + biSize;
    // A 1-bit table of (white, black) stores black as 1: its bits are turned round.
    const bool flipMono
        = bits == 1 && tableEntries >= 2 && table[0] + table[1] + table[2] > table[4] + table[5] + table[6];
    // The 5-5-5 layout, used for 16-bit pixels unless the bitmap brings its own masks.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (compression == 3 && bits == 16) {
        for (int i = 0; i < 3; ++i)
            masks[i] = header.LE32At(int64_t(biSize) + 4 * i);  // inside: start was checked
    }
    // The bit counts replace explicit mask positions, which assumes blue lowest, then green, then
    // red, without gaps. For 5-6-5 red moves right by 5 + 6 + 5 - 8 = 8 and green by 6 + 5 - 8 =
    // 3, leaving their top bits at the top of the byte. Low bits stay zero, so a full 5-bit
    // channel becomes 248.
    const int r = MaskBitCount(masks[0]), g = MaskBitCount(masks[1]), b = MaskBitCount(masks[2]);
    for (int line = 0; line < height; ++line) {
        const unsigned char* src = base + stride * line;
        const int y = topDown ? line : height - 1 - line;
        uint8_t* row = bitmap.ScanlinePtr(y);
        switch (bits) {
        case 1:
            // The two row lengths may be padded differently, so the shorter one decides.
            std::memcpy(row, src, size_t(std::min<int64_t>(stride, bitmap.RowLength())));
            if (flipMono) {
                for (int i = 0; i < bitmap.RowLength(); ++i)
                    row[i] = uint8_t(~row[i]);
            }
            break;
        case 4:
        case 8:
            for (int x = 0; x < biWidth; ++x) {
                // At 4 bits the even pixel is in the high half of the byte and the odd one in the
                // low half.
                const int index = bits == 8 ? src[x] : (x & 1 ? src[x / 2] & 0x0F : src[x / 2] >> 4);
                // An index beyond a shortened table is skipped, as reading its colour would run
                // into the pixels or past the block.
                if (size_t(index) < tableEntries)
                    std::memcpy(row + 3 * x, table + 4 * index, 3);
            }
            break;
        case 16:
            for (int x = 0; x < biWidth; ++x) {
                const uint32_t p = uint32_t(src[2 * x] | (src[2 * x + 1] << 8));
                // Masks of any width: a shift past the word leaves nothing.
                auto shift = [](uint32_t v, int by) {
                    return by >= 32 || by <= -32 ? 0u : by >= 0 ? v >> by : v << -by;
                };
                row[3 * x + 2] = uint8_t(shift(p & masks[0], r + g + b - 8));
                row[3 * x + 1] = uint8_t(shift(p & masks[1], g + b - 8));
                row[3 * x] = uint8_t(((p & 0xFF) & (masks[2] & 0xFF)) << std::max(8 - b, 0));
            }
            break;
        case 24:
            if (compression == 0)
                std::memcpy(row, src, size_t(biWidth) * 3);
            break;
        case 32:
            if (compression == 0 || compression == 3) {
                for (int x = 0; x < biWidth; ++x)
                    std::memcpy(row + 3 * x, src + 4 * x, 3);
            }
            break;
        }
    }
    bitmap.ScanlinePtr(0);
    return bits;
}

// Asks for the image's description, fills the parameters and prepares the container. When it
// returns false the failure has been recorded and the pending transfers aborted. MemoryTransfer
// calls it a second time for an image whose size was unknown at first.
bool IETW_XferReadyImageInfo(TWainSession& s, TW_IMAGEINFO& info, bool& deferred)
{
    info = {};
    if (!IETW_DS(s, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info)) {
        RecordTransferFailure(s);
        IETW_AbortAllPendingXfers(s);
        return false;
    }
    // PlaceStrip lays out uncompressed, interleaved pixels without a palette, so other images are
    // switched to the native transfer. The change is made in the session, which is why
    // IETW_XferReady reads the mode after this call.
    if (s.TransferMode != 2 && (info.PixelType > TWPT_RGB || info.Planar || info.Compression != TWCP_NONE))
        s.TransferMode = 0;
    TIOParamsVals& io = *s.IOParams;
    if (info.BitsPerPixel >= 1 && info.BitsPerPixel <= 8) {
        io.BitsPerSample = info.BitsPerPixel;
        io.SamplesPerPixel = 1;
    } else if (info.BitsPerPixel == 24) {
        io.BitsPerSample = 8;
        io.SamplesPerPixel = 3;
    } else if (info.BitsPerPixel == 48) {
        io.BitsPerSample = 16;
        io.SamplesPerPixel = 3;
    }
    io.SetDpiX(int(std::nearbyint(FromFix32(info.XResolution))));
    io.SetDpiY(int(std::nearbyint(FromFix32(info.YResolution))));
    io.Width = io.OriginalWidth = info.ImageWidth;
    io.Height = io.OriginalHeight = info.ImageLength;
    io.FreeColorMap();
    // A negative size means that the source does not know it yet. The container is not allocated
    // in that case, and the strips have to wait.
    deferred = info.ImageWidth < 0 || info.ImageLength < 0;
    if (deferred)
        return true;
    if (info.ImageWidth == 0 || info.ImageLength == 0) {
        RecordTransferFailure(s, QStringLiteral("The scanner sent an empty picture"));
        IETW_AbortAllPendingXfers(s);
        return false;
    }
    // PlaceStrip computes its byte offsets from the same NativeFormat flag and depth, so a change
    // to this choice must be made there too.
    TIEPixelFormat format;
    if (s.NativeFormat) {
        switch (info.BitsPerPixel) {
        case 1: format = ie1g; break;
        case 8: format = ie8g; break;
        case 16: format = ie16g; break;
        case 48: format = ieRGB48; break;
        default: format = ie24RGB;
        }
    } else {
        format = info.SamplesPerPixel == 1 && info.BitsPerPixel == 1 ? ie1g : ie24RGB;
    }
    TIEBitmap& bitmap = *s.Bitmap;
    // A container that already fits is kept along with its old pixels, which the arriving strips
    // overwrite.
    if (bitmap.Width() != info.ImageWidth || bitmap.Height() != info.ImageLength || bitmap.PixelFormat() != format)
        bitmap.Allocate(info.ImageWidth, info.ImageLength, format);
    return true;
}

namespace {

void NativeTransfer(TWainSession& s)
{
    TW_HANDLE dib = nullptr;
    IETW_DS(s, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    // The source allocates the block and the application must free it. The owner is created after
    // the call, when dib has its final value, and covers the cancel and failure paths too.
    OwnedHandle block(dib);
    switch (s.LastReturnCode) {
    case TWRC_XFERDONE: {
        HandleLock lock(block.Get());
        // State 7 means that the transfer still has to be acknowledged with MSG_ENDXFER.
        s.State = 7;
        // A YUV frame's pixels follow its header; they are handed over with it.
        const unsigned char* data = lock.Data();
        // The offset is the header size from its first two bytes, cut to the block, so the
        // subtraction below cannot wrap. For an ordinary bitmap it is 0 and pixels stays null,
        // which makes CopyDIBToBitmap find the pixels itself.
        const size_t header = IsYuvFrame(data, lock.Size()) ? std::min<size_t>(data[0] | data[1] << 8, lock.Size()) : 0;
        const unsigned char* pixels = header ? data + header : nullptr;
        if (CopyDIBToBitmap(data, lock.Size(), *s.Bitmap, pixels, lock.Size() - header) != 0)
            s.Acquired = true;
        break;
    }
    case TWRC_CANCEL:
        s.Done = true;
        s.State = 7;
        // Joined with the old value so that a stop requested earlier is kept when the dialog is
        // visible.
        s.StopAfterTransfer = s.StopAfterTransfer || s.HideUI;
        break;
    case TWRC_FAILURE:
        RecordTransferFailure(s);
        s.State = 6;
        s.StopAfterTransfer = s.StopAfterTransfer || s.HideUI;
        break;
    default: s.State = 6;
    }
}

// Requests strips into one reused buffer until the source reports the end, a failure or a cancel,
// or the user aborts. Strips go straight into the container, or into kept while the image's size
// is unknown.
void MemoryTransfer(TWainSession& s, TW_IMAGEINFO& info, bool deferred)
{
    std::vector<KeptStrip> kept;
    if (s.Progress)
        s.Progress->PerRow = info.ImageLength > 0 ? 100.0 / info.ImageLength : 0.0;
    TW_SETUPMEMXFER setup{0, 0, 0};
    IETW_DS(s, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    // Without an answer, a buffer for 64 rows of the widest pixels.
    const TW_UINT32 preferred
        = setup.Preferred ? setup.Preferred : TW_UINT32(std::max<int32_t>(1, int32_t(info.ImageWidth)) * 6 * 64);
    OwnedHandle buffer(MemAlloc(preferred));
    TW_IMAGEMEMXFER xfer{};
    xfer.Compression = TWON_DONTCARE16;
    // The source fills these fields in; one it leaves alone stays recognisable to Negative.
    xfer.BytesPerRow = xfer.Columns = xfer.Rows = xfer.XOffset = xfer.YOffset = xfer.BytesWritten = TWON_DONTCARE32;
    xfer.Memory.Length = preferred;
    void* locked = nullptr;
    if (s.Params->UseMemoryHandle) {
        xfer.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
        xfer.Memory.TheMem = buffer.Get();
    } else {
        xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        locked = MemLock(buffer.Get());
        xfer.Memory.TheMem = locked;
    }
    auto place = [&] {
        if (deferred) {
            HandleLock lock(buffer.Get());
            // The next request overwrites the buffer, so a waiting strip needs its own copy, no
            // longer than the locked block.
            const size_t n = std::min<size_t>(lock.Size(), xfer.BytesWritten);
            TW_IMAGEMEMXFER copy = xfer;
            KeptStrip strip{copy, std::vector<uint8_t>(lock.Data(), lock.Data() + n)};
            kept.push_back(std::move(strip));
        } else {
            CopyBuffer(s, *s.Bitmap, info, true, xfer);
        }
    };
    for (bool more = true; more;) {
        IETW_DS(s, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        switch (s.LastReturnCode) {
        case TWRC_SUCCESS:
            place();
            Report(s, xfer);
            // The rest of the program runs between two strips; a stop asked
            // meanwhile ends the transfer here.
            LetOthersRun();
            // Checked after LetOthersRun, since that is when a handler can set the flag. Acquired
            // stays false, so the partial image does not count as a result.
            if (s.Progress && s.Progress->Aborting && *s.Progress->Aborting) {
                s.State = 7;
                s.StopAfterTransfer = s.StopAfterTransfer || s.HideUI;
                more = false;
            }
            break;
        case TWRC_XFERDONE: {
            // The final answer carries a strip as well; without this the bottom of the image would
            // be lost.
            place();
            QString caption;
            if (twaincaps::GetStringCapability(s, CAP_CAPTION, caption))
                s.IOParams->Caption = caption;
            else
                s.IOParams->Caption.clear();
            s.State = 7;
            s.Acquired = true;
            if (deferred) {
                // The answer to MSG_ENDXFER tells how many images wait: with some left the session
                // is back at state 6, with none at state 5.
                if (s.State == 7 && IETW_DS(s, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &s.PendingXfers))
                    s.State = s.PendingXfers.Count != 0 ? 6 : 5;
                bool stillDeferred = false;
                // This call updates info and allocates the container, and both must have happened
                // before the kept strips can be placed. If the size is still unknown or the call
                // fails, the image is given up.
                if (IETW_XferReadyImageInfo(s, info, stillDeferred) && !stillDeferred) {
                    for (KeptStrip& strip : kept) {
                        strip.xfer.BytesWritten = TW_UINT32(strip.bytes.size());
                        strip.xfer.Memory.TheMem = strip.bytes.data();
                        CopyBuffer(s, *s.Bitmap, info, false, strip.xfer);
                    }
                } else {
                    s.Acquired = false;
                }
            }
            more = false;
            break;
        }
        case TWRC_FAILURE:
            RecordTransferFailure(s);
            s.State = 6;
            s.StopAfterTransfer = s.StopAfterTransfer || s.HideUI;
            more = false;
            break;
        case TWRC_CANCEL:
            s.Done = true;
            s.State = 7;
            s.StopAfterTransfer = s.StopAfterTransfer || s.HideUI;
            more = false;
            break;
        default: Report(s, xfer); LetOthersRun();
        }
    }
    // The pointer variant holds the buffer locked throughout the loop, because the source writes
    // through the same address at each request.
    if (locked)
        MemUnlock(buffer.Get());
}

}  // namespace

// Describes the image, transfers it and drops whatever else the source has waiting, so a session
// yields one image. Done marks the end whatever the outcome; Acquired tells whether there is a
// picture.
void IETW_XferReady(TWainSession& s)
{
    TW_IMAGEINFO info{};
    bool deferred = false;
    if (!IETW_XferReadyImageInfo(s, info, deferred)) {
        s.StopAfterTransfer = true;
        return;
    }
    // An image of unknown size needs no special care in the native transfer, since CopyDIBToBitmap
    // allocates the container from the bitmap's own header.
    if (s.TransferMode == 1)
        MemoryTransfer(s, info, deferred);
    else
        NativeTransfer(s);
    s.Done = true;
    IETW_AbortAllPendingXfers(s);
}
