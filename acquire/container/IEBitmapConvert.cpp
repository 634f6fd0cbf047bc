// Pixel format conversions of the image container, copies from platform
// bitmaps and selection masks, and the view's drawing into another image.
// Every conversion runs row by row through ScanlinePtr, so an image in a
// temporary file has one row of each container mapped at a time.
//
// Each source row is first read as blue, green, red bytes (the row as 24-bit
// colour); every target format is computed from that, except the few pairs
// that keep more than 8 bits of a 16-bit or floating-point source.

#include "acquire/container/IEBitmap.h"
#include "acquire/container/Simd.h"
#include "formats/gif/GifReduce.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// The classic 8 x 8 ordered-dither matrix, row-major.
constexpr uint8_t Bayer[64] = {0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
                               6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
                               49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

// A floating-point grey limited to 0..1 (NaN reads as 0).
double Unit(float value) { return value > 0.0f ? std::min(double(value), 1.0) : 0.0; }

// Copied with memcpy so that p may have any alignment; the two bytes are taken in the machine's
// own order. The same holds for the three helpers that follow.
uint16_t Word(const uint8_t* p)
{
    uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
}

void PutWord(uint8_t* p, uint16_t w) { std::memcpy(p, &w, 2); }

float Float(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

void PutFloat(uint8_t* p, float f) { std::memcpy(p, &f, 4); }

// The grey weights, read once per row.
struct Weights {
    // The weights count as hundredths: Sum is divided by 100 by its callers, and with the defaults
    // 21 + 71 + 8 = 100 a white pixel sums to 25500 and gives 255.
    const int r = TIEBitmapDefaults::RedToGray, g = TIEBitmapDefaults::GreenToGray, b = TIEBitmapDefaults::BlueToGray;
    int Sum(const uint8_t* bgr) const { return bgr[2] * r + bgr[1] * g + bgr[0] * b; }
};

// Takes red, green, blue but hands them on in stored order, so that a single colour gets exactly
// the same grey as a pixel of a row.
int Grey(int r, int g, int b)
{
    const uint8_t bgr[3] = {uint8_t(b), uint8_t(g), uint8_t(r)};
    return Weights().Sum(bgr) / 100;
}

// The weighted sums of a row of pixels handed to one of the callers below:
// in 16 bits, twice as many at a time, when the weights allow it.
template <typename Out>
inline void WeightedSums(const uint8_t* __restrict bgr, int width, Out out)
{
    const Weights w;
    // A pixel's sum is at most 255 * (r + g + b), and 255 * 257 = 65535 is the largest 16-bit
    // value. With non-negative weights adding up to 257 or less no sum can wrap; larger weights
    // take the int loop below.
    if (w.r + w.g + w.b <= 257) {
        const auto r = uint16_t(w.r), g = uint16_t(w.g), b = uint16_t(w.b);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = bgr + 3 * x;
            out(x, uint16_t(uint16_t(p[2] * r) + uint16_t(p[1] * g) + uint16_t(p[0] * b)));
        }
        return;
    }
    for (int x = 0; x < width; ++x)
        out(x, w.Sum(bgr + 3 * x));
}

IE_ROW_LOOP void GreyOfBgr(const uint8_t* __restrict bgr, uint8_t* __restrict out, int width)
{
    // The sum arrives as uint16_t or int, depending on the path WeightedSums took, hence auto. The
    // weights must not add up to more than 100, or the quotient for bright pixels no longer fits
    // the byte.
    WeightedSums(bgr, width, [out](int x, auto sum) { out[x] = uint8_t(sum / 100); });
}

// 1 where a pixel's grey lies above the threshold, else 0.
IE_ROW_LOOP void WhiteAbove(const uint8_t* __restrict bgr, uint8_t* __restrict ones, int width, int threshold)
{
    WeightedSums(bgr, width, [ones, threshold](int x, auto sum) { ones[x] = uint8_t(sum / 100) > threshold ? 1 : 0; });
}

// 1 where a grey, shifted down by two bits, lies above its column's limit, else 0.
IE_ROW_LOOP void AboveLimits(const uint8_t* __restrict grey, const uint8_t* __restrict limits, uint8_t* __restrict ones,
                             int width)
{
    // The shift brings a grey of 0..255 to 0..63, the range of the dither matrix. The comparison
    // is strict: greys 0 to 3 become 0 and never pass, and 255 becomes 63, which fails against the
    // limit 63.
    for (int x = 0; x < width; ++x)
        ones[x] = limits[x] < (grey[x] >> 2) ? 1 : 0;
}

// Blue, green, red and an opaque fourth byte.
IE_ROW_LOOP void BgrToBgra(const uint8_t* __restrict bgr, uint8_t* __restrict out, int width)
{
    for (int x = 0; x < width; ++x) {
        out[4 * x] = bgr[3 * x];
        out[4 * x + 1] = bgr[3 * x + 1];
        out[4 * x + 2] = bgr[3 * x + 2];
        out[4 * x + 3] = 255;
    }
}

// Bytes of 0 or 1 packed eight to a byte, the first in the top bit; the
// bits of a last partial byte beyond the width stay 0.
IE_ROW_LOOP void PackBits(const uint8_t* __restrict ones, uint8_t* __restrict out, int width)
{
    // The loop moves ones on by eight per output byte, so afterwards ones[0] is the first pixel of
    // the partial byte. A width of 10 gives one whole byte and a second one using its two top
    // bits.
    const int whole = width / 8;
    for (int j = 0; j < whole; ++j, ones += 8)
        out[j] = uint8_t(ones[0] << 7 | ones[1] << 6 | ones[2] << 5 | ones[3] << 4 | ones[4] << 3 | ones[5] << 2
                         | ones[6] << 1 | ones[7]);
    if (width % 8 == 0)
        return;
    uint8_t last = 0;
    for (int x = 0; x < width % 8; ++x)
        last = uint8_t(last | ones[x] << (7 - x));
    out[whole] = last;
}

// Adds the blue, green and red bytes of a row to the sums: sixteen pixels
// at a time into 48 16-bit counters, emptied before they could overflow.
IE_ROW_LOOP void AddChannels(const uint8_t* __restrict bgr, int width, int64_t (&sums)[3])
{
    // The sums are added to, not reset, so the caller starts them at 0 and can pass row after row.
    const int64_t n = int64_t(width) * 3;
    int64_t i = 0;
    while (i + 48 <= n) {
        uint16_t acc[48] = {};
        // 257 additions of at most 255 reach 65535, the most a 16-bit counter holds; a 258th could
        // wrap. The outer loop then adds the counters to the 64-bit sums and starts from zeroed
        // ones.
        for (int blocks = 0; blocks < 257 && i + 48 <= n; ++blocks, i += 48) {
            for (int k = 0; k < 48; ++k)
                acc[k] = uint16_t(acc[k] + bgr[i + k]);
        }
        // 48 is a multiple of 3, so k % 3 is the channel: 0 blue, 1 green, 2 red. For the same
        // reason i % 3 is right for the leftover bytes below.
        for (int k = 0; k < 48; ++k)
            sums[k % 3] += acc[k];
    }
    for (; i < n; ++i)
        sums[i % 3] += bgr[i];
}

// Reads the rows of a source container as 24-bit colour or as 8-bit grey.
class SourceRows {
public:
    // Format, width, palette and grey window are copied here, so a later change to them in the
    // source is not seen. The source itself is kept by reference and must outlive this object.
    // Without a palette the copy stays all zero.
    SourceRows(TIEBitmap& source) : source_(source), format_(source.PixelFormat()), width_(source.Width())
    {
        if (source.PaletteBuffer())
            std::memcpy(palette_, source.PaletteBuffer(), sizeof palette_);
        black_ = source.BlackValue();
        white_ = source.WhiteValue();
        bgr_.resize(size_t(width_) * 3);
        grey_.resize(size_t(width_));
    }

    TIEPixelFormat Format() const { return format_; }
    // Row y as stored; mapped once however often it is asked for.
    const uint8_t* Raw(int y)
    {
        // The kept pointer is the one ScanlinePtr returned last, so while this object is in use
        // nothing else should map or release rows of the source. Asking for another row may also
        // end the life of the previous pointer.
        if (y != rawY_) {
            raw_ = source_.ScanlinePtr(y);
            rawY_ = y;
        }
        return raw_;
    }

    // Row y as blue, green, red. The grey window applies to 16-bit grey when
    // asked; otherwise its high byte is taken.
    const uint8_t* Bgr(int y, bool window)
    {
        const uint8_t* in = Raw(y);
        // 24-bit rows are handed out without a copy: the result points into the source. For other
        // formats it points to bgr_, which the next call overwrites, also one made through
        // GreyRow.
        if (format_ == ie24RGB)
            return in;
        uint8_t* out = bgr_.data();
        for (int x = 0; x < width_; ++x, out += 3) {
            IEBgr c;
            switch (format_) {
            case ie1g: c.b = c.g = c.r = RowBit(in, x) ? 255 : 0; break;
            case ie8p: {
                // A byte index reaches at most entry 255, whose three bytes end exactly at the 768
                // bytes of the table, so no range check is needed.
                const uint8_t* e = palette_ + 3 * in[x];
                c = {e[0], e[1], e[2]};
                break;
            }
            case ie8g: c.b = c.g = c.r = in[x]; break;
            // Without the window 0x1234 becomes 0x12.
            case ie16g: c.b = c.g = c.r = window ? Windowed(Word(in + 2 * x)) : uint8_t(Word(in + 2 * x) >> 8); break;
            // The product is cut, not rounded: 0.5 gives 127, and only 1.0 or more gives 255.
            case ie32f: c.b = c.g = c.r = uint8_t(Unit(Float(in + 4 * x)) * 255); break;
            case ieCMYK: c = CmykToBgr({in[4 * x], in[4 * x + 1], in[4 * x + 2], in[4 * x + 3]}); break;
            // A 48-bit pixel holds red, green and blue as words in that order, low byte first.
            // Bytes 5, 3 and 1 are therefore the high bytes of blue, green and red.
            case ieRGB48: c = {in[6 * x + 5], in[6 * x + 3], in[6 * x + 1]}; break;
            case ieCIELab: c = LabToBgr({in[3 * x], in[3 * x + 1], in[3 * x + 2]}); break;
            // Four-byte colour: the fourth byte is dropped. 24-bit rows have already returned
            // above.
            default: c = {in[4 * x], in[4 * x + 1], in[4 * x + 2]}; break;
            }
            out[0] = c.b, out[1] = c.g, out[2] = c.r;
        }
        return bgr_.data();
    }

    // Row y as 8-bit grey.
    const uint8_t* GreyRow(int y)
    {
        if (format_ == ie8g)
            return Raw(y);
        // A grey pixel has three equal channels, so weights adding up to 100 give its value back
        // unchanged. The window is off, so 16-bit grey counts with its high byte.
        GreyOfBgr(Bgr(y, false), grey_.data(), width_);
        return grey_.data();
    }

private:
    // The grey window: values limited to the interval between the black and
    // the white value and stretched over 0..255; without a window the high byte.
    uint8_t Windowed(uint16_t v) const
    {
        // The span is absolute and the limits are sorted, so swapping black and white changes
        // nothing. With 1000 and 3000 a value of 2000 gives 1000 / 2000 * 255 = 127.5, cut to 127.
        const double span = std::abs(white_ - black_);
        // Written as a negation so that a span that is not a number is caught together with zero;
        // either would spoil the division below.
        if (!(span > 0.0) || !std::isfinite(span))
            return uint8_t(v >> 8);
        const double low = std::trunc(std::min(black_, white_)), high = std::trunc(std::max(black_, white_));
        const double limited = std::clamp(double(v), low, high);
        // The limits are truncated but the span is not, so the quotient can pass 1. With 0.9 and
        // 2.1, a value of 2 gives 2 / 1.2 * 255 = 425, which the clamp brings to 255.
        return uint8_t(std::clamp(std::trunc((limited - low) / span * 255.0), 0.0, 255.0));
    }

    TIEBitmap& source_;
    const TIEPixelFormat format_;
    const int width_;
    uint8_t palette_[768] = {};
    double black_ = 0.0, white_ = 0.0;
    std::vector<uint8_t> bgr_, grey_;
    const uint8_t* raw_ = nullptr;
    // No row has the index -1, so the first call to Raw maps its row.
    int rawY_ = -1;
};

// Formats whose 8-bit palette image is simply a grey ramp indexed by the grey level. 1-bit images
// are left out because ConvertFrom gives them a palette of their own.
bool GreySource(TIEPixelFormat format) { return format == ie8g || format == ie16g || format == ie32f; }

// Source and target rows are mapped read-only and write-only during a
// conversion; both come back as they were when the returned guard goes.
auto MapForConversion(TIEBitmap& source, TIEBitmap& target)
{
    // Both modes are read before either is changed. The guard holds references, so both containers
    // must outlive it, and the caller must keep the returned object in a variable or the modes
    // revert at once.
    const TIEDataAccess sourceAccess = source.Access(), targetAccess = target.Access();
    source.SetAccess(iedRead);
    target.SetAccess(iedWrite);
    return qScopeGuard([&source, &target, sourceAccess, targetAccess] {
        source.SetAccess(sourceAccess);
        target.SetAccess(targetAccess);
    });
}

// One row of the target from one row of the source, for every target but
// 1-bit and a palette built by the quantiser.
void ConvertRow(SourceRows& source, int y, TIEPixelFormat to, uint8_t* out, int width)
{
    const TIEPixelFormat from = source.Format();
    // Mapped here for the branches that read stored values directly; the calls to Bgr and GreyRow
    // below ask for the same y and reuse the mapping.
    const uint8_t* in = source.Raw(y);
    switch (to) {
    case ie8p: {
        // The values written are palette indexes that rely on the palette set by ConvertFrom:
        // entry 1 is white for a 1-bit source, and entry i is grey i otherwise. Coloured sources
        // do not come here but go through Quantise.
        if (from == ie1g) {
            for (int x = 0; x < width; ++x)
                out[x] = RowBit(in, x) ? 1 : 0;
        } else {
            std::memcpy(out, source.GreyRow(y), size_t(width));
        }
        return;
    }
    case ie8g:
        // Writes the grey straight into the target instead of going through the buffer of
        // SourceRows.
        if (from == ie24RGB)
            GreyOfBgr(in, out, width);
        else
            std::memcpy(out, source.GreyRow(y), size_t(width));
        return;
    case ie16g:
        if (from == ie32f || from == ieRGB48) {
            for (int x = 0; x < width; ++x) {
                // Keeps the full depth of the source. The colour weights 212, 713 and 75 add up to
                // 1000, so white stays 65535, and the largest sum, 65535000, fits an int.
                const uint8_t* p = in + (from == ie32f ? 4 : 6) * x;
                PutWord(out + 2 * x,
                        from == ie32f ? uint16_t(Unit(Float(p)) * 65535)
                                      : uint16_t((Word(p) * 212 + Word(p + 2) * 713 + Word(p + 4) * 75) / 1000));
            }
            return;
        }
        // The weights add up to 257000, so dividing by 1000 also stretches 8 bits to 16: 255 gives
        // 65535 and a grey of 128 gives 128 * 257 = 32896.
        for (const uint8_t* bgr = source.Bgr(y, true); width-- > 0; bgr += 3, out += 2)
            PutWord(out, uint16_t((bgr[2] * 54484 + bgr[1] * 183241 + bgr[0] * 19275) / 1000));
        return;
    case ie32f: {
        // These sources are scaled from their stored values to 0..1. 16-bit grey takes this path,
        // so the black and white values have no effect on a floating-point target.
        if (from == ie8g || from == ie16g || from == ie1g || from == ieRGB48) {
            for (int x = 0; x < width; ++x) {
                double v;
                if (from == ie8g)
                    v = in[x] / 255.0;
                else if (from == ie16g)
                    v = Word(in + 2 * x) / 65535.0;
                else if (from == ie1g)
                    v = RowBit(in, x) ? 1.0 : 0.0;
                else
                    v = (Word(in + 6 * x) * 0.2126 + Word(in + 6 * x + 2) * 0.7152 + Word(in + 6 * x + 4) * 0.0722)
                        / 65535.0;
                PutFloat(out + 4 * x, float(v));
            }
            return;
        }
        const uint8_t* bgr = source.Bgr(y, true);
        for (int x = 0; x < width; ++x, bgr += 3)
            PutFloat(out + 4 * x, float((bgr[2] * 0.2126 + bgr[1] * 0.7152 + bgr[0] * 0.0722) / 255.0));
        return;
    }
    case ieRGB48: {
        // One 16-bit value is repeated for red, green and blue. The source's depth is kept, and
        // the grey window is not applied.
        if (from == ie16g || from == ie32f) {
            for (int x = 0; x < width; ++x) {
                const auto v = from == ie16g ? Word(in + 2 * x) : uint16_t(Unit(Float(in + 4 * x)) * 65535);
                PutWord(out + 6 * x, v), PutWord(out + 6 * x + 2, v), PutWord(out + 6 * x + 4, v);
            }
            return;
        }
        const uint8_t* bgr = source.Bgr(y, true);
        for (int x = 0; x < width; ++x, bgr += 3) {
            // Multiplying by 257 repeats the byte in both halves of the word, 0x80 becoming
            // 0x8080, so 0 and 255 reach the ends of the 16-bit range. Red is stored first, the
            // reverse of the 24-bit order.
            PutWord(out + 6 * x, uint16_t(bgr[2] * 257));
            PutWord(out + 6 * x + 2, uint16_t(bgr[1] * 257));
            PutWord(out + 6 * x + 4, uint16_t(bgr[0] * 257));
        }
        return;
    }
    // The grey window is off here, unlike for 24-bit colour below: a 16-bit grey source gives its
    // high byte.
    case ie32RGB: BgrToBgra(source.Bgr(y, false), out, width); return;
    case ieCMYK: {
        const uint8_t* bgr = source.Bgr(y, true);
        for (int x = 0; x < width; ++x, bgr += 3) {
            const IECmyk c = BgrToCmyk({bgr[0], bgr[1], bgr[2]});
            out[4 * x] = c.c, out[4 * x + 1] = c.m, out[4 * x + 2] = c.y, out[4 * x + 3] = c.k;
        }
        return;
    }
    case ieCIELab: {
        const uint8_t* bgr = source.Bgr(y, true);
        for (int x = 0; x < width; ++x, bgr += 3) {
            const IELab l = BgrToLab({bgr[0], bgr[1], bgr[2]});
            out[3 * x] = l.l, out[3 * x + 1] = l.a, out[3 * x + 2] = l.b;
        }
        return;
    }
    // The 24-bit target: the source row, read through the grey window if it is 16-bit grey, is
    // already in the stored layout.
    default: std::memcpy(out, source.Bgr(y, true), size_t(width) * 3); return;
    }
}

// The nearest palette entry of a colour (squared distance), remembered per colour.
class NearestEntry {
public:
    // The table is held by reference and results are remembered, so it must neither change nor go
    // away while this object is used. It may hold at most 256 entries, as the index is returned in
    // a byte.
    explicit NearestEntry(const std::vector<TRGBQuad>& table) : table_(table) {}
    uint8_t operator()(const uint8_t* bgr)
    {
        const uint32_t key = bgr[0] | uint32_t(bgr[1]) << 8 | uint32_t(bgr[2]) << 16;
        const auto found = cache_.find(key);
        if (found != cache_.end())
            return found->second;
        // A distance is at most 3 * 255 * 255 = 195075, well inside an int. On a tie the lowest
        // index wins because the test is strict, and an empty table gives index 0.
        int best = 0, bestDistance = INT32_MAX;
        for (size_t i = 0; i < table_.size(); ++i) {
            const int db = table_[i].rgbBlue - bgr[0], dg = table_[i].rgbGreen - bgr[1], dr = table_[i].rgbRed - bgr[2];
            const int distance = db * db + dg * dg + dr * dr;
            if (distance < bestDistance)
                best = int(i), bestDistance = distance;
        }
        cache_.emplace(key, uint8_t(best));
        return uint8_t(best);
    }

private:
    const std::vector<TRGBQuad>& table_;
    std::unordered_map<uint32_t, uint8_t> cache_;
};

}  // namespace

// Needs an already allocated target and picks one of three ways: ConvertToMono for 1-bit, Quantise
// for a palette made from colours, ConvertRow for the rest. When the check below fails it returns
// without a sign to the caller and changes nothing.
void TIEBitmap::ConvertFrom(TIEBitmap& source)
{
    if (&source == this || location_ == ieTBitmap || source.IsEmpty() || IsEmpty() || source.Width() != Width()
        || source.Height() != Height() || source.PixelFormat() == PixelFormat())
        return;
    {
        // The inner block ends the changed access modes: the rows are released while the modes
        // still hold, and the guard restores them at the closing brace, before the alpha channel
        // is copied.
        const auto access = MapForConversion(source, *this);
        const TIEPixelFormat from = source.PixelFormat();
        if (format_ == ie1g) {
            ConvertToMono(source, false);
        } else if (format_ == ie8p && from != ie1g && !GreySource(from)) {
            Quantise(source);
        } else {
            if (format_ == ie8p) {
                // Set before the rows because ConvertRow writes indexes that count on this
                // palette. From 1-bit only entry 1 is white and the others are black.
                for (int i = 0; i < 256; ++i)
                    SetPaletteColor(i,
                                    from == ie1g ? (i == 1 ? IEBgr{255, 255, 255} : IEBgr{})
                                                 : IEBgr{uint8_t(i), uint8_t(i), uint8_t(i)});
            }
            SourceRows rows(source);
            for (int i = 0; i < height_; ++i) {
                // Follows the source's storage order, so a one-block memory image of 100 rows
                // starts at y = 99. The same y is used for both images, which is why their heights
                // must agree.
                const int y = source.StoredRow(i);
                ConvertRow(rows, y, format_, ScanlinePtr(y), width_);
            }
        }
        source.ReleaseRows();
        ReleaseRows();
    }
    // A source without an alpha channel leaves the one of this container, if any, as it is.
    if (source.alpha_)
        AlphaChannel().AssignImage(*source.alpha_);
    UpdateVclPalette();
}

// Fills this container, which must already be 1-bit, of the source's size and not empty. With a
// nonzero monoConversion_ one threshold serves the whole image and platformDither has no effect;
// with 0 an ordered dither is used.
void TIEBitmap::ConvertToMono(TIEBitmap& source, bool platformDither)
{
    SourceRows rows(source);
    // Rows are visited in the order the source keeps them, which reads a
    // memory image straight through.
    const size_t width = static_cast<size_t>(width_), rowLength = static_cast<size_t>(rowLength_);
    std::vector<uint8_t> ones(width);
    const auto putRow = [&](int y) {
        uint8_t* out = ScanlinePtr(y);
        PackBits(ones.data(), out, width_);
        // Clears the row from the end of the packed pixels to its full length, so no old bytes
        // stay in the padding. Ten pixels use two bytes, leaving two to clear in a four-byte row.
        std::memset(out + (width + 7) / 8, 0, rowLength - (width + 7) / 8);
    };
    if (monoConversion_ != 0) {
        // White above the grey of the image's mean colour.
        int64_t sums[3] = {0, 0, 0};
        for (int i = 0; i < height_; ++i)
            AddChannels(rows.Bgr(source.StoredRow(i), false), width_, sums);
        // Zero for an empty image, which would break the divisions below; the callers rule that
        // out first.
        const int64_t count = int64_t(width_) * height_;
        // The channel means are truncated before weighting. Means of red 200, green 100 and blue
        // 50 give 11700 / 100 = 117 with the default weights, and a pixel must be above 117 to
        // turn white.
        const int threshold = Grey(int(sums[2] / count), int(sums[1] / count), int(sums[0] / count));
        for (int i = 0; i < height_; ++i) {
            const int y = source.StoredRow(i);
            WhiteAbove(rows.Bgr(y, false), ones.data(), width_, threshold);
            putRow(y);
        }
        return;
    }
    // The ordered dither's limit of every column, for each of the eight row phases.
    std::vector<uint8_t> limits(width * 8);
    for (int phase = 0; phase < 8; ++phase)
        for (int x = 0; x < width_; ++x)
            limits[size_t(phase) * width + size_t(x)] = Bayer[(x & 7) * 8 + phase];
    for (int i = 0; i < height_; ++i) {
        const int y = source.StoredRow(i);
        AboveLimits(rows.GreyRow(y), limits.data() + size_t(y & 7) * width, ones.data(), width_);
        if (platformDither) {
            // Without this, even pure white would leave black dots where the limit is 63. Pixels
            // with all three channels at 251 or more are forced to white after the dither.
            const uint8_t* bgr = rows.Bgr(y, false);
            for (int x = 0; x < width_; ++x)
                if (bgr[3 * x] >= 251 && bgr[3 * x + 1] >= 251 && bgr[3 * x + 2] >= 251)
                    ones[size_t(x)] = 1;
        }
        putRow(y);
    }
}

// Reads the source twice: first to collect its colours, then to map each pixel to the finished
// table. Both passes must read the rows with the same window setting, or the pixels mapped would
// not be the colours counted.
void TIEBitmap::Quantise(TIEBitmap& source)
{
    SourceRows rows(source);
    TColorQuantizer quantizer(std::clamp(paletteColors_, 1, 256), 8);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* bgr = rows.Bgr(y, true);
        for (int x = 0; x < width_; ++x, bgr += 3)
            quantizer.AddColor(bgr[2], bgr[1], bgr[0]);
    }
    std::vector<TRGBQuad> table = quantizer.ReadColorTable();
    // Keeps the table within what a byte index and the palette can address. It must have its final
    // size before NearestEntry takes its reference.
    table.resize(std::min<size_t>(table.size(), 256));
    // All 256 entries are written, those beyond the table as black, so nothing of an earlier
    // palette stays.
    for (int i = 0; i < 256; ++i) {
        const TRGBQuad q = size_t(i) < table.size() ? table[size_t(i)] : TRGBQuad{};
        SetPaletteColor(i, {q.rgbBlue, q.rgbGreen, q.rgbRed});
    }
    NearestEntry nearest(table);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* bgr = rows.Bgr(y, true);
        uint8_t* out = ScanlinePtr(y);
        for (int x = 0; x < width_; ++x, bgr += 3)
            out[x] = nearest(bgr);
    }
}

// Outside a platform bitmap the image is moved to a temporary container, this one is allocated
// anew in the new format, and ConvertFrom computes the pixels back from the temporary.
void TIEBitmap::SetPixelFormat(TIEPixelFormat format)
{
    if (format == PixelFormat())
        return;
    if (location_ == ieTBitmap) {
        ConvertPlatformBitmap(format);
        return;
    }
    TIEBitmap old;
    MoveContentTo(old);
    width_ = old.width_;
    height_ = old.height_;
    format_ = format;
    // On failure the container is left without a size, and the old pixels go away with the
    // temporary.
    if (!AllocateImage()) {
        width_ = height_ = rowLength_ = 0;
        return;
    }
    if (old.format_ != ienull)
        ConvertFrom(old);
}

// Changes the pixel format of the wrapped bitmap. The platform turns 1-bit into 24-bit, while
// 24-bit to 1-bit or grey is computed here through two memory images, because ConvertFrom refuses
// a container located in a platform bitmap.
void TIEBitmap::ConvertPlatformBitmap(TIEPixelFormat format)
{
    if (!vclBitmap_) {
        ownedVclBitmap_ = std::make_unique<TBitmap>(0, 0);
        vclBitmap_ = ownedVclBitmap_.get();
    }
    TBitmap& bitmap = *vclBitmap_;
    const TPixelFormat pf = bitmap.PixelFormat();
    // Without pixels there is nothing to convert; the bitmap just takes on the format for later
    // use.
    if (bitmap.Empty()) {
        if (format == ie1g || format == ie24RGB)
            bitmap.SetPixelFormat(format == ie1g ? pf1bit : pf24bit);
    } else if (pf == pf1bit && format == ie24RGB) {
        bitmap.SetPixelFormat(pf24bit);
    } else if (pf == pf24bit && (format == ie1g || format == ie8g)) {
        TIEBitmap copy;
        copy.location_ = ieMemory;
        copy.CopyImage(*this);
        TIEBitmap converted;
        converted.location_ = ieMemory;
        // The mode belongs to the container that converts, so the temporary needs this one's
        // setting to choose between threshold and dither.
        converted.monoConversion_ = monoConversion_;
        if (converted.Allocate(width_, height_, format)) {
            if (format == ie1g) {
                // ConvertToMono is called directly because ConvertFrom always passes false for
                // platformDither. The access modes and the release of the rows that ConvertFrom
                // would handle are therefore done here.
                const auto access = MapForConversion(copy, converted);
                converted.ConvertToMono(copy, true);
                converted.ReleaseRows();
            } else {
                converted.ConvertFrom(copy);
            }
            CopyImage(converted);
        }
    }
    format_ = format;
    Recompute();
    BuildScanlineCache();
}

void TIEBitmap::CopyFromTBitmap(TBitmap& bitmap)
{
    needsAllocation_ = true;
    if (location_ == ieTBitmap) {
        const TPixelFormat pf = bitmap.PixelFormat();
        // Changes the caller's own bitmap, not a copy: an 8-bit source is 24-bit afterwards. The
        // format is therefore read again from the bitmap further down.
        if (pf != pf1bit && pf != pf24bit && pf != pf32bit)
            bitmap.SetPixelFormat(pf24bit);
        // When the container already wraps this very bitmap, there is nothing to copy and just the
        // size and format are taken over.
        if (vclBitmap_ != &bitmap) {
            if (!vclBitmap_) {
                ownedVclBitmap_ = std::make_unique<TBitmap>();
                vclBitmap_ = ownedVclBitmap_.get();
            }
            *vclBitmap_ = bitmap;
        }
        width_ = bitmap.Width();
        height_ = bitmap.Height();
        format_ = bitmap.PixelFormat() == pf1bit ? ie1g : bitmap.PixelFormat() == pf32bit ? ie32RGB : ie24RGB;
        Recompute();
        BuildScanlineCache();
        return;
    }
    const TPixelFormat pf = bitmap.PixelFormat();
    const auto& table = bitmap.Palette();
    // Only a palette of exactly black, then white gives the bits the meaning they have in ie1g.
    // Any other 1-bit image becomes ie8p with indexes 0 and 1, so that its two colours survive.
    const bool monochrome = pf == pf1bit && table.size() == 2 && table[0].rgbRed == 0 && table[0].rgbGreen == 0
        && table[0].rgbBlue == 0 && table[1].rgbRed == 255 && table[1].rgbGreen == 255 && table[1].rgbBlue == 255;
    TIEPixelFormat format;
    switch (pf) {
    case pf1bit: format = monochrome ? ie1g : ie8p; break;
    case pf4bit:
    case pf8bit: format = ie8p; break;
    case pf15bit:
    case pf16bit:
    case pf24bit: format = ie24RGB; break;
    case pf32bit: format = ie32RGB; break;
    default: return;
    }
    if (!Allocate(bitmap.Width(), bitmap.Height(), format))
        return;
    full_ = false;
    if (format == ie8p) {
        for (size_t i = 0; i < table.size() && i < 256; ++i)
            SetPaletteColor(int(i), {table[i].rgbBlue, table[i].rgbGreen, table[i].rgbRed});
    }
    const TIEDataAccess kept = access_;
    access_ = iedWrite;
    // These formats have the same pixel layout on both sides and can be copied by the row; the
    // others are unpacked pixel by pixel.
    const bool copyRows = pf == pf8bit || pf == pf24bit || pf == pf32bit || monochrome;
    // The two row lengths can differ in their padding, so the shorter one limits the copy.
    const auto length = size_t(std::min(rowLength_, bitmap.BytesPerRow()));
    for (int y = 0; y < height_; ++y) {
        const uint8_t* in = bitmap.ScanLine(y);
        uint8_t* out = ScanlinePtr(y);
        if (copyRows) {
            std::memcpy(out, in, length);
            continue;
        }
        for (int x = 0; x < width_; ++x) {
            switch (pf) {
            case pf1bit: out[x] = RowBit(in, x) ? 1 : 0; break;
            // The even pixel sits in the high half: 0x3A holds index 3, then index 10.
            case pf4bit: out[x] = x % 2 ? in[x / 2] & 15 : in[x / 2] >> 4; break;
            case pf15bit: {
                // Five bits per channel, blue lowest. Each is shifted to the top of its byte, so
                // the largest value, 31, becomes 248.
                const uint16_t p = Word(in + 2 * x);
                out[3 * x] = uint8_t((p & 31) << 3);
                out[3 * x + 1] = uint8_t(((p >> 5) & 31) << 3);
                out[3 * x + 2] = uint8_t(((p >> 10) & 31) << 3);
                break;
            }
            default: {
                // As above, but green has six bits: its largest value, 63, becomes 252.
                const uint16_t p = Word(in + 2 * x);
                out[3 * x] = uint8_t((p & 31) << 3);
                out[3 * x + 1] = uint8_t(((p >> 5) & 63) << 2);
                out[3 * x + 2] = uint8_t((p >> 11) << 3);
                break;
            }
            }
        }
    }
    ReleaseRows();
    access_ = kept;
}

void TIEBitmap::CopyFromDibBitmap(const TBitmap& dib)
{
    // The leading :: is needed because the member function of the same name would hide the
    // platform's.
    const int bits = ::BitsPerPixel(dib.PixelFormat());
    if (bits != 1 && bits != 8 && bits != 24)
        return;
    if (location_ == ieTBitmap) {
        if (!vclBitmap_) {
            ownedVclBitmap_ = std::make_unique<TBitmap>(0, 0);
            vclBitmap_ = ownedVclBitmap_.get();
        }
        if (bits != 8)
            vclBitmap_->SetPixelFormat(bits == 1 ? pf1bit : pf24bit);
        vclBitmap_->SetSize(dib.Width(), dib.Height());
        SyncWithVclBitmap();
    } else if (!Allocate(dib.Width(), dib.Height(), bits == 1 ? ie1g : bits == 8 ? ie8g : ie24RGB)) {
        return;
    }
    WriteRows([&dib](int y) { return dib.ScanLine(y); }, dib.BytesPerRow());
}

// Copies bytes without converting, so row(y) must already have this image's pixel layout, and its
// source must have at least Height() rows of rowLength bytes. If those rows are shorter, the rest
// of the row is not written.
template <class Row>
void TIEBitmap::WriteRows(Row row, int rowLength)
{
    const TIEDataAccess kept = access_;
    access_ = iedWrite;
    const auto length = size_t(std::min(RowLength(), rowLength));
    for (int y = 0; y < Height(); ++y)
        std::memcpy(ScanlinePtr(y), row(y), length);
    ReleaseRows();
    access_ = kept;
}

void TIEBitmap::AlphaFromMask(const TIEMask* mask)
{
    if (!mask) {
        Fill(255);
        return;
    }
    const int bits = mask->BitsPerPixel();
    // The depth is tested before Allocate, so a mask of another depth leaves the present image
    // alone.
    if ((bits != 1 && bits != 8) || !Allocate(mask->Width(), mask->Height(), bits == 1 ? ie1g : ie8g))
        return;
    WriteRows([mask](int y) { return mask->ScanLine(y); }, mask->RowLength());
    full_ = mask->Full();
}

void TIEBitmap::MaskFromAlpha(TIEMask& mask)
{
    const TIEPixelFormat format = PixelFormat();
    if ((format != ie1g && format != ie8g && format != ie24RGB)
        || !mask.Allocate(Width(), Height(), format == ie1g ? 1 : 8))
        return;
    const TIEDataAccess kept = access_;
    access_ = iedRead;
    for (int y = 0; y < Height(); ++y) {
        uint8_t* out = mask.ScanLine(y);
        if (format == ie24RGB) {
            GreyOfBgr(ScanlinePtr(y), out, width_);
            // Brings the grey to 0..63, 255 becoming 63.
            for (int x = 0; x < width_; ++x)
                out[x] = uint8_t(out[x] >> 2);
        } else {
            std::memcpy(out, ScanlinePtr(y), size_t(std::min(mask.RowLength(), RowLength())));
        }
    }
    ReleaseRows();
    access_ = kept;
    // A mask made from colour does not take over the full flag.
    if (format != ie24RGB)
        mask.SetFull(full_);
}

void TIEBitmap::RenderToTBitmap(TBitmap& bitmap, int xDst, int yDst, int dxDst, int dyDst, int xSrc, int ySrc,
                                int dxSrc, int dySrc)
{
    // A short-lived container around the caller's bitmap, so that the one drawing routine serves
    // both kinds of target.
    TIEBitmap wrapped;
    wrapped.WrapVclBitmap(&bitmap, false);
    RenderToBitmap(*this, wrapped, {xDst, yDst, dxDst, dyDst}, {xSrc, ySrc, dxSrc, dySrc});
}

void TIEBitmap::RenderToTIEBitmap(TIEBitmap& target, int xDst, int yDst, int dxDst, int dyDst, int xSrc, int ySrc,
                                  int dxSrc, int dySrc)
{
    RenderToBitmap(*this, target, {xDst, yDst, dxDst, dyDst}, {xSrc, ySrc, dxSrc, dySrc});
}

void RenderToBitmap(TIEBitmap& source, TIEBitmap& target, TIERect to, TIERect from)
{
    const TIEPixelFormat format = target.PixelFormat();
    if ((format != ie24RGB && format != ie32RGB) || &source == &target || source.IsEmpty() || to.width <= 0
        || to.height <= 0 || from.width <= 0 || from.height <= 0)
        return;
    const int step = format == ie24RGB ? 3 : 4;
    // Computed in 64 bits because position plus size could overflow an int. A rectangle wholly
    // outside the target gives right <= left or bottom <= top, and the loops do nothing.
    const int64_t left = std::max(0, to.x), right = std::min<int64_t>(int64_t(to.x) + to.width, target.Width());
    const int64_t top = std::max(0, to.y), bottom = std::min<int64_t>(int64_t(to.y) + to.height, target.Height());
    // The source column of every target column drawn (-1 outside the source).
    std::vector<int> columns;
    for (int64_t x = left; x < right; ++x) {
        // Drawing starts at or after to.x, so the offset is never negative and the division rounds
        // down. Eight source columns over four target columns give 0, 2, 4, 6; two over four give
        // 0, 0, 1, 1.
        const int64_t sx = from.x + (x - to.x) * from.width / to.width;
        columns.push_back(sx >= 0 && sx < source.Width() ? int(sx) : -1);
    }
    const TIEDataAccess kept = source.Access();
    // Just the source's mode is changed; the target, whose rows may be drawn in part, keeps its
    // own.
    source.SetAccess(iedRead);
    SourceRows rows(source);
    for (int64_t y = top; y < bottom; ++y) {
        const int64_t sy = from.y + (y - to.y) * from.height / to.height;
        if (sy < 0 || sy >= source.Height())
            continue;
        // The grey window is not applied, so 16-bit grey is shown by its high byte. When
        // enlarging, consecutive target rows can share a source row, which SourceRows then does
        // not map again.
        const uint8_t* bgr = rows.Bgr(int(sy), false);
        uint8_t* out = target.ScanlinePtr(int(y)) + left * step;
        for (const int sx : columns) {
            if (sx >= 0)
                std::memcpy(out, bgr + 3 * sx, 3);
            out += step;
        }
    }
    source.ReleaseRows();
    target.ScanlinePtr(0);  // writes back the last row of a file store
    source.SetAccess(kept);
}
