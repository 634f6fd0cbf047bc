/*
 * Turns a portable map into one image and one image into a portable map, with a TPortableMapInfo
 * as the link between the steps. Reading parses the text header into it, picks a pixel format from
 * it, fills the image with one of three sample readers and then stretches samples whose maximum is
 * below the full range. Header and samples come through the same read buffer, so samples have to
 * be taken from that buffer and not from the handle, which may already stand further on. Saving
 * fills the structure from the converted image, lets the subclass settle magic and mode in
 * SetUpSave, and then writes header and samples through a TextOut that has to be flushed at the
 * end.
 */
#include "formats/imaging/ImagingPortableMaps.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingOperations.h"
#include "formats/imaging/ImagingReadBuffer.h"
#include "formats/imaging/ImagingStreamUtils.h"
#include "formats/imaging/ImagingUtility.h"
#include "platform/core/Limits.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Header values are short; anything longer is not a portable map.
constexpr qsizetype kMaxTokenLength = 64;

// Indexed by the value of TTupleType, so the order here has to follow the enum. ReadPamHeader
// looks names up in it and WriteHeader prints them.
constexpr const char* kTupleTypeNames[] = {
    "INVALID",         "BLACKANDWHITE", "GRAYSCALE",   "RGB",   "BLACKANDWHITE_ALPHA",
    "GRAYSCALE_ALPHA", "RGB_ALPHA",     "GRAYSCALEFP", "RGBFP",
};

// Takes the int of TReadBuffer::Next, so the negative value for the end of the data is simply not
// a blank.
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Token text for error messages. Latin-1 gives every byte a character, so binary rubbish in a
// header can still be shown.
QString Shown(const QByteArray& token) { return QString::fromLatin1(token.left(kMaxTokenLength)); }

// Blank-separated tokens with comments (a number sign at the start of a token
// up to the end of its line); one delimiter after a token is used with it.
class TokenReader {
public:
    explicit TokenReader(TReadBuffer& input) : input_(input) {}

    // The next token, empty at the end of the data.
    QByteArray Token()
    {
        // An int, because the end of the data is reported as a negative value that must stay
        // distinct from byte 255.
        int c;
        for (;;) {
            c = input_.Next();
            if (c < 0)
                return {};
            if (IsBlank(c))
                continue;
            if (c != '#')
                break;
            // Uses up the line end as well. After CR LF the LF is still there, and the next pass
            // of the outer loop skips it as a blank.
            while ((c = input_.Next()) >= 0 && c != '\n' && c != '\r') {}
        }
        QByteArray token(1, char(c));
        // The blank that ends the token is consumed here and no further one. Raw samples begin
        // right after the last header value, and a sample byte may well have the value of a blank.
        // A number sign inside a token does not start a comment.
        while ((c = input_.Next()) >= 0 && !IsBlank(c)) {
            // Tested before the append, so a token of 64 characters passes and the 65th throws.
            // This keeps binary data without blanks from growing the token without bound.
            if (token.size() == kMaxTokenLength)
                throw EImagingError(QStringLiteral("A value of the portable map header is longer than %1 characters.")
                                        .arg(kMaxTokenLength));
            token += char(c);
        }
        return token;
    }

    // A decimal number of at most 31 bits; what names it in the messages.
    int32_t Number(const char* what)
    {
        const QByteArray token = Token();
        if (token.isEmpty())
            throw EImagingError(QStringLiteral("The portable map ends before its %1.").arg(QLatin1String(what)));
        return ParseNumber(token, what);
    }

    // Accepts digits alone, so a sign, a point or an exponent is an error. An empty token would
    // give 0; both callers test for that beforehand.
    static int32_t ParseNumber(const QByteArray& token, const char* what)
    {
        int64_t value = 0;
        for (const char c : token) {
            if (c < '0' || c > '9')
                throw EImagingError(QStringLiteral("The %1 \"%2\" of the portable map is not a number.")
                                        .arg(QLatin1String(what), Shown(token)));
            // The limit is tested after each digit, so value is at most 2147483647 before the
            // multiplication and the 64-bit sum cannot overflow.
            value = value * 10 + (c - '0');
            if (value > std::numeric_limits<int32_t>::max())
                throw EImagingError(QStringLiteral("The %1 %2 of the portable map is too large.")
                                        .arg(QLatin1String(what), Shown(token)));
        }
        return int32_t(value);
    }

private:
    TReadBuffer& input_;
};

// A maximum of 255 still fits one byte; 256 already needs two bytes for each sample.
int32_t SampleBits(int32_t maxVal) { return maxVal <= 255 ? 8 : 16; }

void CheckMaxVal(int32_t maxVal)
{
    // The lower bound also protects ScaleSamples, which divides by this value; the upper one is
    // the largest 16-bit sample.
    if (maxVal < 1 || maxVal > 65535)
        throw EImagingError(
            QStringLiteral("The maximum sample value %1 of the portable map lies outside 1 to 65535.").arg(maxVal));
}

// Expects the keywords in one fixed order, the one WriteHeader uses, and throws on any other.
// Comments between them are skipped by the TokenReader. The delimiter after ENDHDR goes with that
// token, so the samples follow directly.
void ReadPamHeader(TokenReader& tokens, TPortableMapInfo& info)
{
    auto expect = [&](const char* item) {
        const QByteArray token = tokens.Token();
        if (token != item)
            throw EImagingError(QStringLiteral("The PAM header holds \"%1\" where \"%2\" belongs.")
                                    .arg(Shown(token), QLatin1String(item)));
    };
    expect("WIDTH");
    info.Width = tokens.Number("width");
    expect("HEIGHT");
    info.Height = tokens.Number("height");
    expect("DEPTH");
    info.Depth = tokens.Number("depth");
    expect("MAXVAL");
    info.MaxVal = tokens.Number("maximum value");
    CheckMaxVal(info.MaxVal);
    info.BitCount = SampleBits(info.MaxVal);
    expect("TUPLTYPE");
    // The tuple name is matched without regard to case, while the keywords have to match exactly.
    const QByteArray name = tokens.Token().toUpper();
    // Stops at RGBAlpha, so the names of the float types are not accepted in a PAM header. An
    // unknown name leaves the type Invalid, which is tested next.
    for (int32_t i = 1; i <= int32_t(TTupleType::RGBAlpha); ++i)
        if (name == kTupleTypeNames[i])
            info.TupleType = TTupleType(i);
    if (info.TupleType == TTupleType::Invalid)
        throw EImagingError(QStringLiteral("The PAM tuple type \"%1\" is not supported.").arg(Shown(name)));
    expect("ENDHDR");
}

// Float maps carry a scale where the others have a maximum value, so MaxVal stays 0 and
// ScaleSamples must leave these types alone.
void ReadFloatMapHeader(TokenReader& tokens, TPortableMapInfo& info)
{
    info.Width = tokens.Number("width");
    info.Height = tokens.Number("height");
    const QByteArray token = tokens.Token();
    // The scale is written with "." whatever the locale (QByteArray parses in the C locale).
    bool ok = false;
    const double scale = token.toDouble(&ok);
    if (!ok)
        throw EImagingError(QStringLiteral("The scale \"%1\" of the float map is not a number.").arg(Shown(token)));
    // Just the sign of the scale is used: "1.0" means big-endian samples, "-1.0" little-endian
    // ones. The magnitude is not applied to the samples.
    info.IsBigEndian = scale > 0;
    const bool colour = info.Magic == 'F';
    info.TupleType = colour ? TTupleType::RGBFP : TTupleType::GrayscaleFP;
    info.Depth = colour ? 3 : 1;
    // For colour this is the size of the whole pixel, 3 x 32 bits, not of one sample. ReadImages
    // turns 96 back into 4 bytes a sample.
    info.BitCount = colour ? 96 : 32;
}

// The samples a pixel of each tuple type must have. ReadHeader holds this against the depth of the
// header; Invalid gives 0.
int32_t DepthOf(TTupleType type)
{
    switch (type) {
    case TTupleType::BlackAndWhite:
    case TTupleType::Grayscale:
    case TTupleType::GrayscaleFP: return 1;
    case TTupleType::RGB:
    case TTupleType::RGBFP: return 3;
    case TTupleType::BlackAndWhiteAlpha:
    case TTupleType::GrayscaleAlpha: return 2;
    case TTupleType::RGBAlpha: return 4;
    default: return 0;
    }
}

// Parses the header up to the first sample and checks that its values fit together. On return the
// buffer stands at the pixel data, and Width and Height are positive.
TPortableMapInfo ReadHeader(TReadBuffer& input)
{
    TPortableMapInfo info;
    // The search for the line ending looks straight into the buffer, so the buffer must hold data
    // first. It consumes nothing; the parsing below starts at the first byte.
    input.FillIfEmpty();
    // The line ending of the file: CR LF when a CR comes before the first LF.
    const uint8_t* start = input.Buffered();
    const auto* lf = static_cast<const uint8_t*>(std::memchr(start, '\n', size_t(input.BufferedCount())));
    const bool crlf = lf && std::memchr(start, '\r', size_t(lf - start)) != nullptr;
    // Steps over the "P"; IsOwnContent is where that letter is tested.
    input.Next();
    info.Magic = char(input.Next());
    TokenReader tokens(input);
    switch (info.Magic) {
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6': {
        info.Width = tokens.Number("width");
        info.Height = tokens.Number("height");
        const bool bilevel = info.Magic == '1' || info.Magic == '4';
        // Bit maps have no maximum value in their header, so reading one here would swallow the
        // first pixels.
        if (bilevel) {
            info.MaxVal = 1;
            info.BitCount = 1;
        } else {
            info.MaxVal = tokens.Number("maximum value");
            CheckMaxVal(info.MaxVal);
            info.BitCount = SampleBits(info.MaxVal);
        }
        // The digits form two groups of three, plain and raw, with the same order of kinds. '2'
        // gives 1 % 3 = 1 and '5' gives 4 % 3 = 1, both gray; '3' and '6' give 2, colour.
        const int kind = (info.Magic - '1') % 3;
        info.TupleType = kind == 0 ? TTupleType::BlackAndWhite : kind == 1 ? TTupleType::Grayscale : TTupleType::RGB;
        info.Depth = kind == 2 ? 3 : 1;
        break;
    }
    case '7':
        info.HasPAMHeader = true;
        ReadPamHeader(tokens, info);
        break;
    case 'F':
    case 'f': ReadFloatMapHeader(tokens, info); break;
    default:
        throw EImagingError(QStringLiteral("\"P%1\" is not the magic of a portable map.").arg(QLatin1Char(info.Magic)));
    }
    info.Binary = (info.Magic >= '4' && info.Magic <= '7') || info.Magic == 'F' || info.Magic == 'f';
    // For raw integer samples the byte order follows the line ending: a file with CR LF lines is
    // taken as little-endian, any other as big-endian. Float maps keep the order their scale gave
    // them. It matters for 16-bit samples alone.
    if (info.Binary && info.Magic != 'F' && info.Magic != 'f')
        info.IsBigEndian = !crlf;
    // Number lets 0 through, so empty pictures are refused here, before a size is computed from
    // them.
    if (info.Width <= 0 || info.Height <= 0)
        throw EImagingError(QStringLiteral("The portable map is %1 x %2 pixels.").arg(info.Width).arg(info.Height));
    // Can fail for PAM, whose header states depth and tuple type separately: DEPTH 3 with
    // RGB_ALPHA is refused because that type needs 4. For the other magics the depth was set to
    // match.
    if (info.Depth != DepthOf(info.TupleType))
        throw EImagingError(QStringLiteral("The depth %1 of the portable map does not fit its tuple type %2.")
                                .arg(info.Depth)
                                .arg(QLatin1String(kTupleTypeNames[int(info.TupleType)])));
    CheckPixelCount(info.Width, info.Height);
    return info;
}

// The pixel format the sample readers fill. Bit maps become whole gray bytes, and colour float
// maps get a four-channel format whose last float ReadFloatSamples has to supply.
DataFormat FormatOf(const TPortableMapInfo& info)
{
    const bool wide = info.BitCount == 16;
    switch (info.TupleType) {
    case TTupleType::BlackAndWhite: return ifGray8;
    case TTupleType::Grayscale: return wide ? ifGray16 : ifGray8;
    case TTupleType::RGB: return wide ? ifR16G16B16 : ifR8G8B8;
    case TTupleType::BlackAndWhiteAlpha: return ifA8Gray8;
    case TTupleType::GrayscaleAlpha: return wide ? ifA16Gray16 : ifA8Gray8;
    case TTupleType::RGBAlpha: return wide ? ifA16R16G16B16 : ifA8R8G8B8;
    case TTupleType::GrayscaleFP: return ifR32F;
    case TTupleType::RGBFP: return ifA32B32G32R32F;
    default: return ifUnknown;
    }
}

// Plain samples, one number each (plain bit maps: one digit each, blanks optional).
void ReadPlainSamples(TReadBuffer& input, const TPortableMapInfo& info, TImageData& image)
{
    const int64_t samples = int64_t(image.Width) * image.Height * info.Depth;
    // Read character by character and not by token, since digits may stand together: "0110" is
    // four pixels.
    if (info.Magic == '1') {
        for (int64_t i = 0; i < samples;) {
            const int c = input.Next();
            if (c < 0)
                break;
            if (c == '#') {
                int d;
                while ((d = input.Next()) >= 0 && d != '\n' && d != '\r') {}
            } else if (c == '0' || c == '1') {
                // In a bit map 0 is white and 1 is black. '0' gives -1, which wraps to 255, and
                // '1' gives 0.
                image.Bits[i++] = uint8_t(c - '0' - 1);
            } else if (!IsBlank(c)) {
                throw EImagingError(
                    QStringLiteral("The plain bit map holds the character %1 among its pixels.").arg(c));
            }
        }
        return;
    }
    // Works on the same buffer as the header reader, so it goes on exactly where that one stopped,
    // and comments among the samples are skipped too.
    TokenReader tokens(input);
    auto* words = reinterpret_cast<uint16_t*>(image.Bits.get());
    for (int64_t i = 0; i < samples; ++i) {
        const QByteArray token = tokens.Token();
        if (token.isEmpty())
            break;
        // Samples above the maximum are taken as the maximum.
        const int32_t value = std::min(TokenReader::ParseNumber(token, "sample"), info.MaxVal);
        if (info.BitCount == 16)
            words[i] = uint16_t(value);
        else
            image.Bits[i] = uint8_t(value);
    }
    // The file has red first, memory has blue first. Done once after the loop, so it also covers a
    // picture whose samples ended early.
    if (info.TupleType == TTupleType::RGB)
        ImageSwapChannels(image, 0, 2);
}

// Reads row by row and copies sample by sample, as a colour pixel is 12 bytes in the file but 16
// in the image. Channels stay in file order because the target format has red first. Rows land in
// file order; ReadImages flips them afterwards.
void ReadFloatSamples(TReadBuffer& input, const TPortableMapInfo& info, TImageData& image)
{
    const int64_t pixels = int64_t(image.Width) * image.Height;
    auto* floats = reinterpret_cast<float*>(image.Bits.get());
    // Floats from one pixel to the next in the image, in contrast to info.Depth, which is the
    // count in the file.
    const int32_t stride = info.Depth == 3 ? 4 : 1;
    std::vector<uint8_t> row(size_t(image.Width) * size_t(info.Depth) * 4);
    for (int64_t p = 0; p < pixels;) {
        const int64_t got = input.Read(row.data(), int64_t(row.size()));
        // A short read counts whole pixels alone. With two colour pixels a row is 24 bytes; if 20
        // arrive, 20 / 12 = 1 pixel is taken and the rest dropped.
        const int64_t complete = got / (4 * info.Depth);
        for (int64_t k = 0; k < complete; ++k, ++p) {
            for (int32_t c = 0; c < info.Depth; ++c) {
                uint32_t bits;
                // The sample is handled as an integer until its bytes are in order, since a
                // pattern in the wrong order may not be a meaningful float. The copies also avoid
                // reading a float from a byte buffer directly.
                std::memcpy(&bits, row.data() + (k * info.Depth + c) * 4, 4);
                if (info.IsBigEndian)
                    bits = SwapDwordBytes(bits);
                std::memcpy(floats + p * stride + c, &bits, 4);
            }
            // The file has no alpha, so pixels that were read are made opaque.
            if (stride == 4)
                floats[p * 4 + 3] = 1.0f;
        }
        if (got < int64_t(row.size()))
            break;
    }
}

// Reads the samples in one block and then brings them into memory form: bilevel values to 0 or
// 255, colours to blue first, 16-bit samples to machine order.
void ReadRawSamples(TReadBuffer& input, const TPortableMapInfo& info, TImageData& image)
{
    if (info.Magic == '4') {
        // Each row of a raw bit map fills whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes,
        // with 6 bits unused.
        const int64_t rowBytes = (int64_t(image.Width) + 7) / 8;
        // Starts zeroed, so rows the file lacks hold 0 bits.
        std::vector<uint8_t> packed(size_t(rowBytes * image.Height));
        input.Read(packed.data(), int64_t(packed.size()));
        ExpandBitsToBytes(packed.data(), image.Bits.get(), image.Width, image.Height, int32_t(rowBytes), 1);
        // The expanded bits are 0 or 1; subtracting 1 turns 0 into 255, white, and 1 into 0,
        // black.
        for (int32_t i = 0; i < image.Size; ++i)
            image.Bits[i] = uint8_t(image.Bits[i] - 1);
        return;
    }
    input.Read(image.Bits.get(), image.Size);
    // Bit maps have returned above, so these types come from PAM, where 1 is white: the negation
    // wraps 1 to 255 and keeps 0. For the type with alpha it treats both samples of a pixel alike.
    if (info.TupleType == TTupleType::BlackAndWhite || info.TupleType == TTupleType::BlackAndWhiteAlpha)
        for (int32_t i = 0; i < image.Size; ++i)
            image.Bits[i] = uint8_t(-image.Bits[i]);
    if (info.TupleType == TTupleType::RGB || info.TupleType == TTupleType::RGBAlpha)
        ImageSwapChannels(image, 0, 2);
    // Size counts bytes, so half of it is the number of 16-bit samples.
    if (info.BitCount == 16 && info.IsBigEndian)
        SwapWordBytesArray(reinterpret_cast<uint16_t*>(image.Bits.get()), image.Size / 2);
}

// Samples of a smaller maximum are stretched to the full range of their size;
// samples above the maximum become the full value.
void ScaleSamples(const TPortableMapInfo& info, TImageData& image)
{
    // Bilevel types are left out because the sample readers already gave them 0 and 255. Float
    // types must be left out too: their MaxVal is 0 and would end up as the divisor.
    const bool scaled = info.TupleType == TTupleType::Grayscale || info.TupleType == TTupleType::RGB
        || info.TupleType == TTupleType::GrayscaleAlpha || info.TupleType == TTupleType::RGBAlpha;
    const int64_t full = info.BitCount == 16 ? 65535 : 255;
    if (!scaled || info.MaxVal == full)
        return;
    // The product is formed in 64 bits, as 65535 x 65535 does not fit 32. With a maximum of 15 in
    // 8 bits, sample 7 becomes 7 x 255 / 15 = 119, and a stray 20 is first cut to 15 and becomes
    // 255.
    if (info.BitCount == 16) {
        auto* words = reinterpret_cast<uint16_t*>(image.Bits.get());
        for (int32_t i = 0; i < image.Size / 2; ++i)
            words[i] = uint16_t(std::min<int64_t>(words[i], info.MaxVal) * full / info.MaxVal);
    } else {
        for (int32_t i = 0; i < image.Size; ++i)
            image.Bits[i] = uint8_t(std::min<int64_t>(image.Bits[i], info.MaxVal) * full / info.MaxVal);
    }
}

// --- writing ---

class TextOut {
public:
    // Collects output so that many small pieces reach the handle in few writes. Nothing is flushed
    // on destruction: whoever uses it has to call Flush after the last Add, as WriteImages does.
    explicit TextOut(IOHandle handle) : handle_(handle) {}
    void Add(const QByteArray& text)
    {
        buffer_ += text;
        // The test comes after the append, so a large block such as a whole raw picture is taken
        // in and written at once.
        if (buffer_.size() >= 65536)
            Flush();
    }
    void Flush()
    {
        IOWrite(handle_, buffer_.constData(), int32_t(buffer_.size()));
        buffer_.clear();
    }

private:
    IOHandle handle_;
    QByteArray buffer_;
};

// Needs Magic, TupleType, Depth and HasPAMHeader as SetUpSave left them. The order of the PAM
// lines is the one ReadPamHeader insists on.
void WriteHeader(TextOut& out, const TPortableMapInfo& info)
{
    out.Add(QByteArray("P") + info.Magic + '\n');
    // Saved samples use the full range, so the maximum follows from their size: 8 bits give 255,
    // 16 bits give 65535. Float maps do not write it.
    const QByteArray maxVal = QByteArray::number(int64_t(PowerOfTwo(info.BitCount)) - 1);
    if (info.HasPAMHeader) {
        out.Add("WIDTH " + QByteArray::number(info.Width) + '\n');
        out.Add("HEIGHT " + QByteArray::number(info.Height) + '\n');
        out.Add("DEPTH " + QByteArray::number(info.Depth) + '\n');
        out.Add("MAXVAL " + maxVal + '\n');
        out.Add(QByteArray("TUPLTYPE ") + kTupleTypeNames[int(info.TupleType)] + '\n');
        out.Add("ENDHDR\n");
        return;
    }
    out.Add(QByteArray::number(info.Width) + '\n');
    out.Add(QByteArray::number(info.Height) + '\n');
    // The third value depends on the kind: a maximum for gray and colour maps, a scale for float
    // maps. The negative scale announces the float bytes that WriteRawSamples copies without
    // swapping.
    if (info.TupleType == TTupleType::Grayscale || info.TupleType == TTupleType::RGB)
        out.Add(maxVal + '\n');
    else if (info.TupleType == TTupleType::GrayscaleFP || info.TupleType == TTupleType::RGBFP)
        out.Add("-1.0\n");  // little-endian samples
}

// Three cases: float maps, samples whose memory layout already is the file layout, and samples
// that need their channels or bytes reordered.
void WriteRawSamples(TextOut& out, const TPortableMapInfo& info, const TImageData& image)
{
    const int64_t pixels = int64_t(image.Width) * image.Height;
    if (info.TupleType == TTupleType::RGBFP || info.TupleType == TTupleType::GrayscaleFP) {
        // Float maps store their rows from the bottom up.
        const int32_t sampleBytes = info.Depth * 4, pixelBytes = info.Depth == 3 ? 16 : 4;
        // Sized by the samples of the file. A colour pixel copies the first 12 of its 16 bytes,
        // which drops the alpha.
        QByteArray data(qsizetype(pixels * sampleBytes), Qt::Uninitialized);
        char* target = data.data();
        for (int32_t y = image.Height - 1; y >= 0; --y) {
            const uint8_t* row = image.Bits.get() + int64_t(y) * image.Width * pixelBytes;
            for (int32_t x = 0; x < image.Width; ++x, target += sampleBytes)
                std::memcpy(target, row + int64_t(x) * pixelBytes, size_t(sampleBytes));
        }
        out.Add(data);
        return;
    }
    const bool colour = info.TupleType == TTupleType::RGB || info.TupleType == TTupleType::RGBAlpha;
    // 8-bit gray, with or without alpha, has the same layout in memory and file, so it goes out as
    // one block.
    if (!colour && info.BitCount != 16) {
        out.Add(QByteArray(reinterpret_cast<const char*>(image.Bits.get()), image.Size));
        return;
    }
    // Colour samples in red, green, blue (alpha) order; 16-bit samples big-endian.
    QByteArray data(image.Size, Qt::Uninitialized);
    const int32_t sampleBytes = info.BitCount / 8;
    const int32_t pixelBytes = info.Depth * sampleBytes;
    for (int64_t p = 0; p < pixels; ++p) {
        const uint8_t* source = image.Bits.get() + p * pixelBytes;
        uint8_t* target = reinterpret_cast<uint8_t*>(data.data()) + p * pixelBytes;
        for (int32_t c = 0; c < info.Depth; ++c) {
            // Reverses the three colours and leaves the rest: file channels 0, 1, 2, 3 come from
            // memory channels 2, 1, 0, 3. Gray with alpha keeps its order.
            const int32_t from = colour && c < 3 ? 2 - c : c;
            const uint8_t* s = source + from * sampleBytes;
            uint8_t* t = target + c * sampleBytes;
            if (sampleBytes == 2)
                t[0] = s[1], t[1] = s[0];
            else
                t[0] = s[0];
        }
    }
    out.Add(data);
}

// PGM and PPM can reach this, so Depth is 1 or 3. PAM and float maps set Binary.
void WritePlainSamples(TextOut& out, const TPortableMapInfo& info, const TImageData& image)
{
    const int64_t pixels = int64_t(image.Width) * image.Height;
    const auto* words = reinterpret_cast<const uint16_t*>(image.Bits.get());
    auto sample = [&](int64_t i) { return info.BitCount == 16 ? int32_t(words[i]) : int32_t(image.Bits[i]); };
    QByteArray line;
    for (int64_t p = 0; p < pixels; ++p) {
        // Memory has blue first, so the samples of a pixel are printed from the last to the first
        // to give red, green, blue.
        if (info.Depth == 3)
            line += QByteArray::number(sample(p * 3 + 2)) + ' ' + QByteArray::number(sample(p * 3 + 1)) + ' '
                + QByteArray::number(sample(p * 3)) + ' ';
        else
            line += QByteArray::number(sample(p)) + ' ';
        // Lines break between pixels once they pass 65 characters. Gray samples of 255 take 4
        // characters each, so a line ends after 17 of them, at 68.
        if (line.size() > 65) {
            out.Add(line + '\n');
            line.clear();
        }
    }
    out.Add(line);
}

}  // namespace

TPortableMapFileFormat::TPortableMapFileFormat(const QString& name, const QString& mask, char plainMagic, char rawMagic,
                                               std::initializer_list<DataFormat> supported)
    : FPlainMagic(plainMagic), FRawMagic(rawMagic)
{
    SetUpSingleImageFormat(name, mask, supported);
    // An empty list of formats makes the class read only, which is how the bit map class uses it.
    FCanSave = supported.size() > 0;
}

// Goes back by the number of bytes really read, so the position is unchanged even when the input
// is shorter than four bytes. The blank after the magic is required, which keeps text that merely
// begins with the two characters from matching.
bool TPortableMapFileFormat::IsOwnContent(IOHandle handle)
{
    uint8_t id[4] = {};
    const int32_t got = handle ? IORead(handle, id, 4) : 0;
    if (handle)
        CurrentIO.Seek(handle, -got, 1);
    return got >= 3 && id[0] == 'P' && (id[1] == uint8_t(FPlainMagic) || id[1] == uint8_t(FRawMagic)) && IsBlank(id[2]);
}

// The order matters: the size checks use the parsed header and stand before the allocation, and
// the sample readers need the allocated image.
bool TPortableMapFileFormat::ReadImages(IOHandle handle, TDynImageDataArray& images, bool)
{
    TReadBuffer input(handle);
    const TPortableMapInfo info = ReadHeader(input);
    // Data that cannot hold one row is no picture; shorter data keeps the rest zero.
    // Plain samples take a digit and a blank each (plain bit maps one digit).
    const int32_t sampleBytes = info.BitCount == 96 ? 4 : info.BitCount / 8;
    // The least a row can take in the file. The general formula suits raw samples of whole bytes;
    // the branches below replace it for bit maps and plain samples. Four plain gray samples need 4
    // x 2 - 1 = 7 characters, since the last one needs no blank after it.
    int64_t rowBytes = int64_t(info.Width) * info.Depth * sampleBytes;
    if (info.Magic == '4')
        rowBytes = (int64_t(info.Width) + 7) / 8;
    else if (info.Magic == '1')
        rowBytes = info.Width;
    else if (!info.Binary)
        rowBytes = int64_t(info.Width) * info.Depth * 2 - 1;
    // The buffer has read ahead of the header, so the data left is what it still holds plus what
    // the handle has not delivered yet.
    const int64_t left = int64_t(input.BufferedCount()) + IOBytesLeft(handle);
    if (left < rowBytes)
        throw EImagingError(
            QStringLiteral("The portable map holds %1 bytes of pixel data, less than one row.").arg(left));
    CheckDataCanFill(QStringLiteral("portable map"), info.Width, info.Height, rowBytes * info.Height, left,
                     limits::RawExpansion);
    images.resize(1);
    TImageData& image = images[0];
    ImageAllocate(info.Width, info.Height, FormatOf(info), image);
    // Relies on the two float types being the last values of TTupleType.
    if (info.TupleType >= TTupleType::GrayscaleFP) {
        ReadFloatSamples(input, info, image);
        ImageFlipVertical(image);  // float maps store their rows from the bottom up
    } else if (info.Binary)
        ReadRawSamples(input, info, image);
    else
        ReadPlainSamples(input, info, image);
    input.GiveBack();
    // Has to follow the sample readers, because it computes with the samples and needs them in
    // machine order.
    ScaleSamples(info, image);
    return true;
}

// Describes the converted image in a TPortableMapInfo and then hands over to the shared writers.
// Returns false when the image cannot be brought into a supported format.
bool TPortableMapFileFormat::WriteImages(IOHandle handle, TImageSpan images, int32_t index)
{
    TSaveableImage saveable;
    if (!MakeSaveable(images[size_t(index)], saveable))
        return false;
    const TImageData& image = saveable.Image();
    const FormatInfo& format = FormatInfoOf(image.Format);
    TPortableMapInfo info;
    info.Width = image.Width;
    info.Height = image.Height;
    info.Depth = format.ChannelCount;
    // Bits of one sample: 6 bytes over 3 channels give 16, and the 16 bytes of a four-float pixel
    // over 4 channels give 32.
    info.BitCount = format.BytesPerPixel / format.ChannelCount * 8;
    if (format.HasGrayChannel)
        info.TupleType = format.HasAlphaChannel ? TTupleType::GrayscaleAlpha : TTupleType::Grayscale;
    else
        info.TupleType = format.HasAlphaChannel ? TTupleType::RGBAlpha : TTupleType::RGB;
    // Must come before WriteHeader, as magic, mode and header style are still unset. The float map
    // class also replaces the tuple type and depth chosen above.
    SetUpSave(info, format);
    TextOut out(handle);
    WriteHeader(out, info);
    if (info.Binary)
        WriteRawSamples(out, info, image);
    else
        WritePlainSamples(out, info, image);
    // Writes what is left in the buffer; a small picture may be in there completely.
    out.Flush();
    return true;
}

// --- the five formats ---

TPBMFileFormat::TPBMFileFormat()
    : TPortableMapFileFormat(QStringLiteral("Portable Bit Map"), QStringLiteral("*.pbm"), '1', '4', {})
{}

TPlainOrRawMapFormat::TPlainOrRawMapFormat(const QString& name, const QString& mask, char plainMagic, char rawMagic,
                                           DataFormat narrow, DataFormat wide, int32_t saveBinaryOption)
    : TPortableMapFileFormat(name, mask, plainMagic, rawMagic, {narrow, wide}), narrow_(narrow), wide_(wide)
{
    RegisterOption(saveBinaryOption, &FSaveBinary);
}

// The magic has to go with the mode, because a reader tells plain from raw samples by the magic
// alone.
void TPlainOrRawMapFormat::SetUpSave(TPortableMapInfo& info, const FormatInfo&)
{
    info.Binary = FSaveBinary != 0;
    info.Magic = info.Binary ? FRawMagic : FPlainMagic;
}

// 16-bit samples for floats, for grey samples wider than a byte and for other
// formats of 5 bytes a pixel or more.
void TPlainOrRawMapFormat::MakeSupported(TImageData& image, const FormatInfo& info)
{
    // Gray is judged by the size of one sample, so gray with alpha at 2 bytes a pixel gives 2 / 2
    // = 1 and stays narrow, while 16-bit gray gives 2 and is wide. Colours of 3 or 4 bytes stay
    // narrow and those of 6 become wide.
    const bool wide = info.IsFloatingPoint
        || (info.HasGrayChannel ? info.BytesPerPixel / info.ChannelCount > 1 : info.BytesPerPixel >= 5);
    ImageConvert(image, wide ? wide_ : narrow_);
}

TPGMFileFormat::TPGMFileFormat()
    : TPlainOrRawMapFormat(QStringLiteral("Portable Gray Map"), QStringLiteral("*.pgm"), '2', '5', ifGray8, ifGray16,
                           SaveBinaryOption)
{}

TPPMFileFormat::TPPMFileFormat()
    : TPlainOrRawMapFormat(QStringLiteral("Portable Pixel Map"), QStringLiteral("*.ppm"), '3', '6', ifR8G8B8,
                           ifR16G16B16, SaveBinaryOption)
{}

TPAMFileFormat::TPAMFileFormat()
    : TPortableMapFileFormat(
        QStringLiteral("Portable Arbitrary Map"), QStringLiteral("*.pam"), '7', '7',
        {ifGray8, ifA8Gray8, ifGray16, ifA16Gray16, ifR8G8B8, ifA8R8G8B8, ifR16G16B16, ifA16R16G16B16})
{}

// HasPAMHeader switches WriteHeader to keyword lines. Tuple type and depth stay as WriteImages
// derived them from the format.
void TPAMFileFormat::SetUpSave(TPortableMapInfo& info, const FormatInfo&)
{
    info.Magic = '7';
    info.Binary = true;
    info.HasPAMHeader = true;
}

// Floating-point input goes to 16-bit colour, gray floats included, and gray input goes to 16 bits
// whatever its size. Indexed pixels take one byte and so fall under the branch for at most 4
// bytes.
void TPAMFileFormat::MakeSupported(TImageData& image, const FormatInfo& info)
{
    const bool alpha = info.HasAlphaChannel;
    DataFormat target;
    if (info.IsFloatingPoint)
        target = alpha ? ifA16R16G16B16 : ifR16G16B16;
    else if (info.HasGrayChannel)
        target = alpha ? ifA16Gray16 : ifGray16;
    else if (info.BytesPerPixel <= 4)
        target = alpha ? ifA8R8G8B8 : ifR8G8B8;
    else
        target = alpha ? ifA16R16G16B16 : ifR16G16B16;
    ImageConvert(image, target);
}

TPFMFileFormat::TPFMFileFormat()
    : TPortableMapFileFormat(QStringLiteral("Portable Float Map"), QStringLiteral("*.pfm"), 'F', 'f',
                             {ifR32F, ifA32B32G32R32F})
{}

// The colour format has four channels, so WriteImages arrived at a depth of 4 and an RGBA tuple
// type. The file holds three floats a pixel, hence both are replaced here; BitCount stays at 32.
void TPFMFileFormat::SetUpSave(TPortableMapInfo& info, const FormatInfo& format)
{
    const bool colour = format.ChannelCount > 1 || format.IsIndexed;
    info.TupleType = colour ? TTupleType::RGBFP : TTupleType::GrayscaleFP;
    info.Magic = colour ? 'F' : 'f';
    info.Depth = colour ? 3 : 1;
    info.Binary = true;
}

// An indexed image has a single channel but its palette holds colours, so it is tested separately
// and saved as colour.
void TPFMFileFormat::MakeSupported(TImageData& image, const FormatInfo& info)
{
    ImageConvert(image, info.ChannelCount > 1 || info.IsIndexed ? ifA32B32G32R32F : ifR32F);
}
