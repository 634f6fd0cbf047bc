/*
 * Works out plain values for image code and keeps no state: results come back as return values, in
 * the caller's memory or through reference parameters. Rectangles are clipped one axis at a time
 * by running the same one-axis routine for x and then for y, so a change to that routine affects
 * both. An empty clipping result shows up as a length of zero or less, which callers have to test
 * before they use the rectangle.
 */
#include "formats/imaging/ImagingUtility.h"

#include <QFileInfo>
#include <cstring>
#include <zlib.h>

int32_t Log2Exact(int32_t value)
{
    // The shift stops at 30 because 2^31 does not fit an int32_t; 0 and negative values equal none
    // of the powers and give -1.
    for (int32_t i = 0; i <= 30; ++i)
        if (value == (int32_t(1) << i))
            return i;
    return -1;
}

int32_t FloorToInt(float value)
{
    // The cast cuts towards zero, which is already the floor of a positive value. -2.5 becomes -2,
    // the remainder -0.5 is negative, and the result is -3. The value has to fit an int32_t.
    const auto t = int32_t(value);
    return value - float(t) < 0 ? t - 1 : t;
}

int32_t CeilToInt(float value)
{
    // Here the cast is already right for negative values: -2.5 gives -2, while 2.1 gives 2 with a
    // positive remainder and so 3.
    const auto t = int32_t(value);
    return value - float(t) > 0 ? t + 1 : t;
}

void SwapWordBytesArray(uint16_t* data, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        data[i] = SwapWordBytes(data[i]);
}

void SwapDwordBytesArray(uint32_t* data, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        data[i] = SwapDwordBytes(data[i]);
}

void Crc32Update(uint32_t& crc, const void* data, size_t size)
{
    // zlib's CRC-32 inverts before and after; this one leaves that to the caller.
    crc = ~uint32_t(crc32_z(~crc & 0xFFFFFFFFu, static_cast<const Bytef*>(data), size));
}

void FillBytes(void* dest, size_t size, uint8_t value) { std::memset(dest, value, size); }

void FillWords(void* dest, size_t size, uint16_t value)
{
    // size counts bytes. Doubling the value into a dword covers the even part, and an odd last
    // byte takes the low byte: size 7 fills 6 bytes here, then byte 6.
    FillDwords(dest, size & ~size_t(1), uint32_t(value) | (uint32_t(value) << 16));
    if (size & 1)
        static_cast<uint8_t*>(dest)[size - 1] = uint8_t(value);
}

void FillDwords(void* dest, size_t size, uint32_t value)
{
    auto* p = static_cast<uint8_t*>(dest);
    // memcpy allows a dest that is not aligned to 4 bytes.
    for (size_t i = 0; i < size / 4; ++i, p += 4)
        std::memcpy(p, &value, 4);
    if (size & 2) {
        std::memcpy(p, &value, 2);
        p += 2;
    }
    if (size & 1)
        *p = uint8_t(value);
}

int32_t MipLevelCount(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return 0;
    int32_t count = 1;
    // Sides halve rounding down and wait at 1 for the other: 8 x 2, 4 x 1, 2 x 1 and 1 x 1 make 4
    // levels.
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++count;
    }
    return count;
}

int32_t VolumeSliceCount(int32_t depth, int32_t mipMapCount)
{
    int32_t result = depth;
    // Each level halves the depth but keeps at least one slice: depth 8 with 5 levels gives 8 + 4
    // + 2 + 1 + 1 = 16.
    for (int32_t i = 1; i < mipMapCount; ++i)
        result += LimitInt(depth >> i, 1, depth);
    return result;
}

QString FileExtNoDot(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype sep = std::max(fileName.lastIndexOf(QLatin1Char('\\')), fileName.lastIndexOf(QLatin1Char('/')));
    // A dot before the last separator belongs to a folder: "a.b/c" has no extension.
    if (dot < 0 || dot < sep)
        return QString();
    const QString ext = fileName.mid(dot);
    return ext.size() > 1 ? ext.mid(1) : ext;
}

namespace {
bool MatchFrom(const QString& name, qsizetype n, const QString& mask, qsizetype m, bool caseSensitive)
{
    while (m < mask.size()) {
        const QChar mc = mask[m];
        if (mc == QLatin1Char('*')) {
            while (m < mask.size() && mask[m] == QLatin1Char('*'))
                ++m;
            if (m == mask.size())
                return true;
            // The rest of the mask is tried at each remaining position, the end of the name
            // included, so a star can also stand for nothing.
            for (qsizetype k = n; k <= name.size(); ++k)
                if (MatchFrom(name, k, mask, m, caseSensitive))
                    return true;
            return false;
        }
        // Question marks left over at the end of the name need no character: "a?" matches "a".
        if (n == name.size()) {
            // The name is used up: only wildcards may remain.
            for (; m < mask.size(); ++m)
                if (mask[m] != QLatin1Char('*') && mask[m] != QLatin1Char('?'))
                    return false;
            return true;
        }
        if (mc != QLatin1Char('?')) {
            const bool equal = caseSensitive ? mc == name[n] : mc.toUpper() == name[n].toUpper();
            if (!equal)
                return false;
        }
        ++m;
        ++n;
    }
    return n == name.size();
}
}  // namespace

bool MatchFileMask(const QString& name, const QString& mask, bool caseSensitive)
{
    return mask.isEmpty() || MatchFrom(name, 0, mask, 0, caseSensitive);
}

TRect RectFromBounds(int32_t x, int32_t y, int32_t width, int32_t height) { return Rect(x, y, x + width, y + height); }

void ClipRange(int32_t& start, int32_t& length, int32_t low, int32_t high)
{
    // With the range 0 to 5, start -3 and length 10 become 0 and 7, then 0 and 5. A range wholly
    // below low ends with a length of zero or less.
    if (start < low) {
        length -= low - start;
        start = low;
    }
    if (start + length > high)
        length = std::max(high - start, 0);
}

void ClipFillRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height, const TRect& clip)
{
    ClipRange(x, width, clip.Left, clip.Right);
    ClipRange(y, height, clip.Top, clip.Bottom);
}

namespace {
void ClipCopyAxis(int32_t& s, int32_t& n, int32_t& d, int32_t limit, int32_t lo, int32_t hi)
{
    // Cutting the destination's front skips as much of the source: s 0, n 10, d -3 with lo 0
    // become s 3, n 7, d 0.
    if (d < lo) {
        n -= lo - d;
        s += lo - d;
        d = lo;
    }
    // A source start before the image moves the destination start on by as
    // much, so that source and destination stay in step (the destination has
    // already been brought to lo and must not go back before it).
    if (s < 0) {
        n += s;
        d -= s;
        s = 0;
    }
    if (s + n > limit)
        n = limit - s;
    if (d + n > hi)
        n = hi - d;
}

void ClipStretchAxis(int32_t& s, int32_t& sn, int32_t& d, int32_t& dn, int32_t limit, int32_t lo, int32_t hi)
{
    // The scale is taken once, before any cut, and converts lengths for both front cuts. With sn
    // 10 and dn 20 it is 2, so a destination starting 4 before lo loses 4 pixels and the source 2.
    const float f = float(dn) / float(sn);
    if (d < lo) {
        dn -= lo - d;
        const auto t = int32_t(RoundEven(float(lo - d) / f));
        s += t;
        sn -= t;
        d = lo;
    }
    if (s < 0) {
        sn += s;
        const auto t = int32_t(RoundEven(f * float(s)));
        d -= t;
        dn += t;
        s = 0;
    }
    if (s + sn > limit) {
        // dn has to be computed first, since it needs sn from before the cut; below, sn likewise
        // needs the old dn.
        dn = int32_t(RoundEven(float(limit - s) / float(sn) * float(dn)));
        sn = limit - s;
    }
    if (d + dn > hi) {
        sn = int32_t(RoundEven(float(hi - d) / float(dn) * float(sn)));
        dn = hi - d;
    }
}
}  // namespace

void ClipCopyRect(int32_t& srcX, int32_t& srcY, int32_t& width, int32_t& height, int32_t& dstX, int32_t& dstY,
                  int32_t srcImageWidth, int32_t srcImageHeight, const TRect& dstClip)
{
    ClipCopyAxis(srcX, width, dstX, srcImageWidth, dstClip.Left, dstClip.Right);
    ClipCopyAxis(srcY, height, dstY, srcImageHeight, dstClip.Top, dstClip.Bottom);
}

void ClipStretchRect(int32_t& srcX, int32_t& srcY, int32_t& srcWidth, int32_t& srcHeight, int32_t& dstX, int32_t& dstY,
                     int32_t& dstWidth, int32_t& dstHeight, int32_t srcImageWidth, int32_t srcImageHeight,
                     const TRect& dstClip)
{
    if (srcWidth <= 0 || srcHeight <= 0) {
        // Nothing to scale from: leave an empty result instead of dividing by zero.
        dstWidth = dstHeight = 0;
        return;
    }
    ClipStretchAxis(srcX, srcWidth, dstX, dstWidth, srcImageWidth, dstClip.Left, dstClip.Right);
    ClipStretchAxis(srcY, srcHeight, dstY, dstHeight, srcImageHeight, dstClip.Top, dstClip.Bottom);
}
