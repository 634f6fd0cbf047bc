// The Imaging JPEG 2000 format against OpenJPEG's own tools and Pillow: code
// streams and JP2 files made by opj_compress from known samples decode to what
// opj_decompress gives, channel definitions place components, files we write
// read back, and damaged data raises.

#include "ImagingFolderTest.h"

#include "formats/imaging/ImagingJpeg2000.h"
#include "tests/support/Tools.h"

#include <cstdlib>
#include <functional>

namespace {

// Samples of every component, planar, each with its subsampling.
struct Planes {
    int width, height, precision;
    bool isSigned;
    std::vector<std::pair<int, int>> steps;  // dx, dy of each component
    std::vector<std::vector<int>> samples;

    int Components() const { return int(steps.size()); }
    // Rounds up, so a last column that is only partly covered still gets a sample: width 21 at dx
    // 2 gives 11.
    int CompWidth(int k) const { return (width + steps[size_t(k)].first - 1) / steps[size_t(k)].first; }
    int CompHeight(int k) const { return (height + steps[size_t(k)].second - 1) / steps[size_t(k)].second; }
    // The sample that covers pixel (x, y), unsigned.
    int At(int k, int x, int y) const
    {
        // Division runs before multiplication here, which picks the row first. At width 16 with
        // steps 2x2, pixel (5, 3) reads row 1 of 8 samples, column 2: index 10.
        const int v
            = samples[size_t(k)][size_t(y / steps[size_t(k)].second * CompWidth(k) + x / steps[size_t(k)].first)];
        // Signed samples move up by half the range: at 8 bits, -128 becomes 0 and 127 becomes 255.
        return isSigned ? v + (1 << (precision - 1)) : v;
    }
};

// Fills the planes with a fixed pattern whose factors and offset differ by component, so
// components that change places show up as mismatches.
Planes MakePlanes(int width, int height, int components, int precision, bool isSigned = false,
                  std::vector<std::pair<int, int>> steps = {})
{
    Planes p{width, height, precision, isSigned, steps, {}};
    // Missing steps become 1x1. This has to come before the loop below, because CompWidth and
    // CompHeight index steps by component.
    p.steps.resize(size_t(components), {1, 1});
    for (int k = 0; k < components; ++k) {
        std::vector<int> plane;
        for (int y = 0; y < p.CompHeight(k); ++y)
            for (int x = 0; x < p.CompWidth(k); ++x) {
                // For k = 1, x = 2, y = 3 at 8 bits: 46 + 120 + 50 + 6 = 222, stored as 94 when
                // signed. The remainder keeps values within the precision.
                const int v = (x * (17 + k * 6) + y * (29 + k * 11) + k * 50 + x * y) % (1 << precision);
                plane.push_back(isSigned ? v - (1 << (precision - 1)) : v);
            }
        p.samples.push_back(plane);
    }
    return p;
}

// A PNM or PAM picture as opj_decompress writes it.
struct Pnm {
    int width = 0, height = 0, depth = 0, maxval = 0;
    std::vector<int> samples;
    int At(int x, int y, int c) const { return samples[size_t((y * width + x) * depth + c)]; }
};

// Reads the text header line by line, by keyword for P7 and by position for the others, then takes
// the rest as binary samples. The header loops consume whole lines, so pos ends on the first
// sample byte.
Pnm ParsePnm(const QByteArray& bytes)
{
    Pnm pnm;
    qsizetype pos = 0;
    auto line = [&] {
        const qsizetype end = bytes.indexOf('\n', pos);
        const QByteArray text = bytes.mid(pos, end - pos);
        pos = end + 1;
        return text;
    };
    const QByteArray magic = line();
    if (magic == "P7") {
        // Keywords not tested below, such as the tuple type, are passed over. ENDHDR is consumed
        // as well, which leaves pos at the samples.
        for (QByteArray l = line(); l != "ENDHDR"; l = line()) {
            const QList<QByteArray> f = l.split(' ');
            if (f[0] == "WIDTH")
                pnm.width = f[1].toInt();
            if (f[0] == "HEIGHT")
                pnm.height = f[1].toInt();
            if (f[0] == "DEPTH")
                pnm.depth = f[1].toInt();
            if (f[0] == "MAXVAL")
                pnm.maxval = f[1].toInt();
        }
    } else {
        pnm.depth = magic == "P6" ? 3 : 1;
        QList<int> fields;
        // Width, height and maxval may share a line or stand on several, so numbers are collected
        // until there are three. Comment lines add none.
        while (fields.size() < 3) {
            const QByteArray l = line();
            if (l.startsWith('#'))
                continue;
            for (const QByteArray& f : l.simplified().split(' '))
                fields << f.toInt();
        }
        pnm.width = fields[0], pnm.height = fields[1], pnm.maxval = fields[2];
    }
    // A maxval above 255 means two bytes a sample, high byte first: with maxval 4095 the bytes 01
    // 2C give 300.
    const int size = pnm.maxval > 255 ? 2 : 1;
    for (qsizetype i = pos; i + size <= bytes.size(); i += size)
        pnm.samples.push_back(size == 2 ? uchar(bytes[i]) << 8 | uchar(bytes[i + 1]) : uchar(bytes[i]));
    return pnm;
}

// The lowest bytes of value, highest of them first: BE(300, 4) is 00 00 01 2C. The cast to char
// drops the bits above each byte, so a value too large for the count loses its upper part.
QByteArray BE(uint32_t value, int bytes)
{
    QByteArray out;
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.append(char(value >> shift));
    return out;
}

// The length in front counts its own four bytes and the four of the type, hence the 8: seven bytes
// of content give a box of length 15.
QByteArray Box(const char* type, const QByteArray& content)
{
    return BE(uint32_t(8 + content.size()), 4) + type + content;
}

// One entry of the channel definition box: which component, what it holds (0 colour, 1 opacity)
// and what it belongs to (0 the whole picture, 1 to 3 red, green, blue in an RGB file).
struct Definition {
    int index, type, association;
};

// A JP2 file around a code stream: colour space and channel definitions of our choice.
QByteArray Jp2Around(const QByteArray& codeStream, int width, int height, int components, int enumCs,
                     const std::vector<Definition>& definitions, int cdefLengthError = 0)
{
    // The entry count comes first, then six bytes an entry, so a sound box holds 2 + 6n bytes.
    QByteArray cdef = BE(uint32_t(definitions.size()), 2);
    for (const Definition& d : definitions)
        cdef += BE(uint32_t(d.index), 2) + BE(uint32_t(d.type), 2) + BE(uint32_t(d.association), 2);
    // Zero bytes beyond the entries make the box length disagree with the count, for the test of
    // damaged data.
    cdef += QByteArray(cdefLengthError, 0);
    // Height is stored before width, the reverse of this function's parameters. The bit depth is
    // stored less one, so the first 07 means 8 bits; the code stream passed in should have that
    // precision. Literals holding zero bytes need their explicit length, or they would end at the
    // first zero.
    QByteArray header = Box("ihdr",
                            BE(uint32_t(height), 4) + BE(uint32_t(width), 4) + BE(uint32_t(components), 2)
                                + QByteArray("\x07\x07\x00\x00", 4))
        + Box("colr", QByteArray("\x01\x00\x00", 3) + BE(uint32_t(enumCs), 4));
    // Without definitions or a length error the box is left out altogether, which is a different
    // case for a reader than an empty box.
    if (!definitions.empty() || cdefLengthError)
        header += Box("cdef", cdef);
    return Box("jP  ", QByteArray("\x0D\x0A\x87\x0A", 4)) + Box("ftyp", QByteArray("jp2 \0\0\0\0jp2 ", 12))
        + Box("jp2h", header) + Box("jp2c", codeStream);
}

// The value of one colour (0 red, 1 green, 2 blue, 3 alpha; grey formats 0 grey, 3 alpha) of a pixel.
int ChannelValue(const TImageData& image, int x, int y, int colour)
{
    // The format must be a registered one, since the result is used without a null check. Channel
    // size is one or two bytes, from the pixel size divided by the channel count.
    const FormatInfo& info = *FindFormatInfo(image.Format);
    const int size = info.BytesPerPixel / info.ChannelCount;
    int slot;
    // Grey pixels hold grey then alpha. Colour pixels lie in memory as blue, green, red, alpha, so
    // red (0) maps to slot 2 and blue (2) to slot 0.
    if (info.HasGrayChannel)
        slot = colour == 3 ? 1 : 0;
    else
        slot = colour == 3 ? 3 : 2 - colour;
    // Rows follow each other without padding, so the pixel number times the pixel size is the
    // offset. The 64-bit product keeps y * Width from overflowing.
    const uint8_t* p = image.Bits.get() + (int64_t(y) * image.Width + x) * info.BytesPerPixel + slot * size;
    // Two-byte channels are stored low byte first: 34 12 reads as 0x1234.
    return size == 1 ? *p : p[0] | p[1] << 8;
}

int ChannelMax(const TImageData& image)
{
    const FormatInfo& info = *FindFormatInfo(image.Format);
    return info.BytesPerPixel / info.ChannelCount == 1 ? 255 : 65535;
}

// Compares every pixel: expected(x, y, colour) gives the value, or -1 to skip.
void ExpectPixels(const TImageData& image, int width, int height, const std::vector<int>& colours,
                  const std::function<int(int, int, int)>& expected, int tolerance = 0)
{
    // A failed size check returns from this helper before pixels outside the image are read, but
    // the calling test goes on.
    ASSERT_EQ(image.Width, width);
    ASSERT_EQ(image.Height, height);
    int mismatches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int colour : colours) {
                const int want = expected(x, y, colour), got = ChannelValue(image, x, y, colour);
                // Only differences beyond the tolerance reach the counter. The first five are
                // reported one by one; later ones just add to the total checked at the end.
                if (std::abs(want - got) > tolerance && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " colour " << colour << ": " << got << " != " << want;
            }
    EXPECT_EQ(mismatches, 0);
}

// Runs the OpenJPEG tools in the test's folder. OpjCompress leaves its result there under the
// given name, so OpjDecompress can be called with that name afterwards.
class ImagingJpeg2000 : public ImagingFolderTest {
protected:
    // opj_compress's lossless file of the planes (a code stream or a JP2 file by the name).
    QByteArray OpjCompress(const QString& name, const Planes& planes) const
    {
        QByteArray raw;
        // Components go out one after the other, not interleaved. Above 8 bits a sample takes two
        // bytes, high byte first, and the mask keeps the two's complement of negative ones: -1
        // becomes FF FF.
        for (const std::vector<int>& plane : planes.samples)
            for (int v : plane)
                raw += planes.precision > 8 ? BE(uint32_t(v) & 0xFFFF, 2) : QByteArray(1, char(v));
        Write(QStringLiteral("in.raw"), raw);
        // Raw samples carry no header, so the tool learns their layout from this text, for example
        // 21,13,3,8,u@1x1:1x1:1x1 for three unsigned 8-bit components.
        QString format = QStringLiteral("%1,%2,%3,%4,%5@")
                             .arg(planes.width)
                             .arg(planes.height)
                             .arg(planes.Components())
                             .arg(planes.precision)
                             .arg(planes.isSigned ? 's' : 'u');
        QStringList steps;
        for (const auto& [dx, dy] : planes.steps)
            steps << QStringLiteral("%1x%2").arg(dx).arg(dy);
        format += steps.join(':');
        // Three resolutions halve the picture twice, which even the 8 x 8 planes allow: 8, 4, 2.
        RunTool(QStringLiteral("opj_compress"),
                {QStringLiteral("-i"), Native(QStringLiteral("in.raw")), QStringLiteral("-o"), Native(name),
                 QStringLiteral("-F"), format, QStringLiteral("-n"), QStringLiteral("3")});
        return Read(name);
    }

    Pnm OpjDecompress(const QString& name) const
    {
        // The suffix is added to the whole name, so rgb8.j2k and rgb8.jp2 get separate outputs.
        const QString out = Native(name + QStringLiteral(".pnm"));
        RunTool(QStringLiteral("opj_decompress"), {QStringLiteral("-i"), Native(name), QStringLiteral("-o"), out});
        QFile f(out);
        // An ASSERT cannot stand here, since it returns without a value and this function has one
        // to return.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return ParsePnm(f.readAll());
    }
};

// The oracle's sample for one of our colours: its components in RGB(A) or grey(alpha) order.
int OracleColour(const Pnm& pnm, int x, int y, int colour)
{
    // One or two components mean grey, with alpha second. With three or four the colour numbers
    // already match the component order.
    if (pnm.depth <= 2)
        return pnm.At(x, y, colour == 3 ? 1 : 0);
    return pnm.At(x, y, colour);
}

}  // namespace

TEST_F(ImagingJpeg2000, DecodesLikeOpjDecompress)
{
    // Precisions above 8 bits are expected in the 16-bit formats and lower ones in the 8-bit
    // formats; two and four components include alpha.
    const struct {
        const char* name;
        int components, precision;
        bool isSigned;
        DataFormat format;
    } cases[] = {
        {"rgb8.j2k", 3, 8, false, ifR8G8B8},
        {"rgb8.jp2", 3, 8, false, ifR8G8B8},
        {"rgba8.jp2", 4, 8, false, ifA8R8G8B8},
        {"grey_alpha.j2k", 2, 8, false, ifA8Gray8},
        {"grey12.j2k", 1, 12, false, ifGray16},
        {"rgb16.j2k", 3, 16, false, ifR16G16B16},
        {"grey_signed.j2k", 1, 8, true, ifGray8},
        {"grey4.j2k", 1, 4, false, ifGray8},
        {"grey_alpha12.jp2", 2, 12, false, ifA16Gray16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const Planes planes = MakePlanes(21, 13, c.components, c.precision, c.isSigned);
        Image image;
        // OpjCompress also leaves the file in the folder under this name, where the oracle reads
        // it a few lines down.
        ASSERT_TRUE(LoadBytes(OpjCompress(name, planes), image.d));
        EXPECT_EQ(image.d.Format, c.format);
        const Pnm oracle = OpjDecompress(name);
        // Both the scaling below and its divisor rely on maxval being the full range of the
        // precision, 4095 for 12 bits.
        ASSERT_EQ(oracle.maxval, (1 << c.precision) - 1);
        const int channelMax = ChannelMax(image.d);
        std::vector<int> colours = c.components >= 3 ? std::vector<int>{0, 1, 2} : std::vector<int>{0};
        // The even counts, 2 and 4, are the ones with alpha.
        if (c.components % 2 == 0)
            colours.push_back(3);
        ExpectPixels(image.d, 21, 13, colours, [&](int x, int y, int colour) {
            // Samples are stretched to the channel's range and truncated: a 4-bit 7 becomes 7 *
            // 255 / 15 = 119, a 12-bit 2048 becomes 32775. The product needs 64 bits, as 65535 *
            // 65535 overflows an int.
            return int(int64_t(OracleColour(oracle, x, y, colour)) * channelMax / oracle.maxval);
        });
    }
}

TEST_F(ImagingJpeg2000, LargePictureDecodedOnEveryCoreLikeOpjDecompress)
{
    // Large enough a code stream for OpenJPEG's own threads.
    const Planes planes = MakePlanes(1000, 800, 3, 8);
    const QByteArray bytes = OpjCompress(QStringLiteral("large.j2k"), planes);
    // Guards the test itself: the pattern compresses, and a smaller stream would no longer
    // exercise the case meant here.
    ASSERT_GE(bytes.size(), 256 * 1024);
    Image image;
    ASSERT_TRUE(LoadBytes(bytes, image.d));
    const Pnm oracle = OpjDecompress(QStringLiteral("large.j2k"));
    ExpectPixels(image.d, 1000, 800, {0, 1, 2}, [&](int x, int y, int colour) { return oracle.At(x, y, colour); });
}

TEST_F(ImagingJpeg2000, ChannelDefinitionsPlaceComponents)
{
    // Opacity first, then red, green, blue: opj_decompress shows the file as RGBA.
    const Planes argb = MakePlanes(19, 11, 4, 8);
    const QByteArray codeStream = OpjCompress(QStringLiteral("argb.j2k"), argb);
    // Entry {0, 1, 0} makes component 0 the opacity of the whole picture; the other three give
    // red, green and blue to components 1 to 3. Colour space 16 is sRGB.
    Write(QStringLiteral("argb.jp2"),
          Jp2Around(codeStream, 19, 11, 4, 16, {{0, 1, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}}));
    Image image;
    ASSERT_TRUE(LoadBytes(Read(QStringLiteral("argb.jp2")), image.d));
    ASSERT_EQ(image.d.Format, ifA8R8G8B8);
    const Pnm oracle = OpjDecompress(QStringLiteral("argb.jp2"));
    ASSERT_EQ(oracle.depth, 4);
    ExpectPixels(image.d, 19, 11, {0, 1, 2, 3}, [&](int x, int y, int colour) { return oracle.At(x, y, colour); });
    // Alpha is also checked against the source samples, so the placement does not rest on the
    // oracle alone.
    ExpectPixels(image.d, 19, 11, {3}, [&](int x, int y, int) { return argb.At(0, x, y); });

    // Roles the format has no slot for fall back to the components' positions.
    const Planes two = MakePlanes(8, 8, 2, 8);
    const QByteArray twoStream = OpjCompress(QStringLiteral("two.j2k"), two);
    Image grey;
    // Component 1 claims to be green, but a grey format with alpha has no green slot, so it lands
    // in alpha by its position.
    ASSERT_TRUE(LoadBytes(Jp2Around(twoStream, 8, 8, 2, 16, {{0, 0, 1}, {1, 0, 2}}), grey.d));
    ASSERT_EQ(grey.d.Format, ifA8Gray8);
    ExpectPixels(grey.d, 8, 8, {0, 3}, [&](int x, int y, int colour) { return two.At(colour == 3 ? 1 : 0, x, y); });

    // An entry naming a component the file does not have is ignored.
    Image rgb;
    // Only components 0 and 1 exist, so index 7 must neither be followed nor disturb the placement
    // by position.
    ASSERT_TRUE(LoadBytes(Jp2Around(twoStream, 8, 8, 2, 16, {{7, 1, 0}}), rgb.d));
    ExpectPixels(rgb.d, 8, 8, {0, 3}, [&](int x, int y, int colour) { return two.At(colour == 3 ? 1 : 0, x, y); });
}

TEST_F(ImagingJpeg2000, SyccIsConvertedToRgb)
{
    const Planes ycc = MakePlanes(17, 9, 3, 8);
    // The samples are the plain pattern; it is colour space 18, sYCC, in the wrapper that makes a
    // reader take them as luma and chroma.
    Write(QStringLiteral("sycc.jp2"), Jp2Around(OpjCompress(QStringLiteral("ycc.j2k"), ycc), 17, 9, 3, 18, {}));
    Image image;
    ASSERT_TRUE(LoadBytes(Read(QStringLiteral("sycc.jp2")), image.d));
    ASSERT_EQ(image.d.Format, ifR8G8B8);
    const Pnm oracle = OpjDecompress(QStringLiteral("sycc.jp2"));
    // OpenJPEG's tool truncates where we round: within one level.
    ExpectPixels(
        image.d, 17, 9, {0, 1, 2}, [&](int x, int y, int colour) { return oracle.At(x, y, colour); }, 1);
}

TEST_F(ImagingJpeg2000, SubsampledComponentsCoverTheirPixels)
{
    // Even sizes: opj_compress reads odd-sized subsampled planes short.
    const Planes planes = MakePlanes(16, 10, 3, 8, false, {{1, 1}, {2, 1}, {2, 2}});
    Image image;
    ASSERT_TRUE(LoadBytes(OpjCompress(QStringLiteral("sub.j2k"), planes), image.d));
    ASSERT_EQ(image.d.Format, ifR8G8B8);
    ExpectPixels(image.d, 16, 10, {0, 1, 2}, [&](int x, int y, int colour) { return planes.At(colour, x, y); });
}

TEST_F(ImagingJpeg2000, DamagedDataRaises)
{
    const QByteArray stream = OpjCompress(QStringLiteral("a.j2k"), MakePlanes(16, 16, 3, 8));
    // The sizes lie at fixed offsets because the SIZ segment follows the two-byte start marker
    // directly. Image and tile grow together, so the stream still describes a single tile.
    QByteArray huge = stream;
    // SIZ: image and tile 100000 x 100000 pixels.
    for (int offset : {8, 12, 24, 28})
        huge.replace(offset, 4, BE(100000, 4));
    // The box of 11 bytes is a count of 2, one entry of 6 and 3 bytes too many. The boxes before
    // the code stream take 12 + 20 + 45 = 77 bytes, so a cut at 80 falls inside the header of the
    // jp2c box.
    const struct {
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {stream.left(30), "The JPEG 2000 code stream has a damaged header"},
        {huge, "Picture of 100000 x 100000 pixels is too large"},
        {Jp2Around(stream, 16, 16, 3, 16, {{0, 0, 1}}, 3), "The JPEG 2000 channel definition box of 11 bytes"},
        {Jp2Around(stream, 16, 16, 3, 16, {}).left(80), "The JPEG 2000 file holds no code stream."},
        {stream.left(12) + QByteArray(200, '\x5A'), "JPEG 2000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Image image;
        try {
            LoadBytes(c.bytes, image.d);
            // Reached only if nothing was raised; a false result from LoadBytes would not do
            // either.
            ADD_FAILURE() << "loaded";
        } catch (const EImagingError& error) {
            EXPECT_TRUE(error.Message().contains(QString::fromLatin1(c.message))) << error.Message().toStdString();
        }
    }
}

TEST_F(ImagingJpeg2000, WrittenFilesReadBack)
{
    // This is the registered object that SaveBytes works through, so options set on it last beyond
    // one save and have to be put back.
    auto* format = FormatRegistryFindByClass<TJpeg2000FileFormat>();
    const DataFormat formats[] = {ifR8G8B8, ifA8R8G8B8, ifGray8, ifA8Gray8, ifR16G16B16, ifGray16, ifA16Gray16};
    for (const DataFormat f : formats)
        for (const bool codeStream : {false, true}) {
            SCOPED_TRACE(std::string(FindFormatInfo(f)->Name) + (codeStream ? " j2k" : " jp2"));
            // The bytes are filled without regard to channels, so alpha and both halves of 16-bit
            // samples vary too.
            Image source(23, 14, f);
            for (int i = 0; i < source.d.Size; ++i)
                source.d.Bits[i] = uint8_t(i * 7 + i / 5);
            format->FLosslessCompression = 1;
            format->FCodeStreamOnly = codeStream;
            const QByteArray file = Write(QStringLiteral("ours.jp2"), SaveBytes(QStringLiteral("jp2"), source.d));
            // Reset before the first ASSERT below: a failure there leaves the test, and the
            // options would stay set for later ones.
            format->FLosslessCompression = 0;
            format->FCodeStreamOnly = 0;
            Image back;
            ASSERT_TRUE(LoadBytes(file, back.d));
            ASSERT_EQ(back.d.Format, f);
            // Lossless saving has to return every byte, so the pixel memory is compared as a
            // whole.
            EXPECT_EQ(QByteArray(reinterpret_cast<char*>(back.d.Bits.get()), back.d.Size),
                      QByteArray(reinterpret_cast<char*>(source.d.Bits.get()), source.d.Size));
            const Pnm oracle = OpjDecompress(QStringLiteral("ours.jp2"));
            const FormatInfo& info = *FindFormatInfo(f);
            std::vector<int> colours = info.HasGrayChannel ? std::vector<int>{0} : std::vector<int>{0, 1, 2};
            if (info.HasAlphaChannel)
                colours.push_back(3);
            // No scaling is needed, as the files are written at the full 8 or 16 bits of the
            // source's channels.
            ExpectPixels(source.d, 23, 14, colours,
                         [&](int x, int y, int colour) { return OracleColour(oracle, x, y, colour); });
        }
    // Pillow reads our JP2 files too.
    Image rgb(31, 17, ifR8G8B8);
    for (int i = 0; i < rgb.d.Size; ++i)
        rgb.d.Bits[i] = uint8_t(i * 13);
    format->FLosslessCompression = 1;
    Write(QStringLiteral("pillow.jp2"), SaveBytes(QStringLiteral("jp2"), rgb.d));
    format->FLosslessCompression = 0;
    const RgbImage pillow = PillowDecode({Native(QStringLiteral("pillow.jp2"))})[0];
    ExpectPixels(rgb.d, 31, 17, {0, 1, 2}, [&](int x, int y, int colour) {
        const QRgb p = pillow.At(x, y);
        return colour == 0 ? qRed(p) : colour == 1 ? qGreen(p) : qBlue(p);
    });
}

TEST_F(ImagingJpeg2000, GreyWithAlphaWritesItsChannelDefinitions)
{
    Image image(8, 8, ifA8Gray8);
    const QByteArray file = SaveBytes(QStringLiteral("jp2"), image.d);
    // Two entries: component 0 is colour 1, component 1 is opacity for the whole picture. The
    // length of 18 is 4 for the type, 2 for the count and 2 * 6; without it the literal would end
    // at its first zero.
    EXPECT_TRUE(file.contains(QByteArray("cdef\x00\x02\x00\x00\x00\x00\x00\x01\x00\x01\x00\x01\x00\x00", 18)));
    Image rgb(8, 8, ifR8G8B8);
    EXPECT_TRUE(SaveBytes(QStringLiteral("jp2"), rgb.d)
                    .contains(QByteArray(
                        "cdef\x00\x03\x00\x00\x00\x00\x00\x01\x00\x01\x00\x00\x00\x02\x00\x02\x00\x00\x00\x03", 24)));
}

TEST_F(ImagingJpeg2000, QualitySetsTheSizeAndSmallPicturesSave)
{
    auto* format = FormatRegistryFindByClass<TJpeg2000FileFormat>();
    Image photo(256, 192, ifR8G8B8);
    // A row has 768 bytes, so this is a slope across, a slope down that restarts every 50 rows,
    // and noise of 0 to 15 from the top four bits of the product. The noise is hard to compress,
    // which keeps files from falling far below the target size.
    for (int i = 0; i < photo.d.Size; ++i)
        photo.d.Bits[i] = uint8_t((i % 768) / 3 + (i / 768) % 50 + (i * 2654435761u >> 28));
    const float raw = float(photo.d.Size);
    // Raw size is 256 * 192 * 3 = 147456 bytes, so quality 80 aims at 12037 + 834 = 12871 bytes, a
    // rate of about 11.46.
    EXPECT_FLOAT_EQ(Jpeg2000Rate(80, false, photo.d.Size, 3),
                    1.0f / ((raw * 100.0f / 1225.0f + 550.0f + 284.0f) / raw));
    // Rate 0 asks OpenJPEG for no size limit, which is what lossless needs.
    EXPECT_EQ(Jpeg2000Rate(80, true, photo.d.Size, 3), 0.0f);
    for (const int quality : {20, 80}) {
        SCOPED_TRACE(quality);
        format->FQuality = quality;
        const QByteArray file = SaveBytes(QStringLiteral("jp2"), photo.d);
        const double target = raw / Jpeg2000Rate(quality, false, photo.d.Size, 3);
        // For quality 80 the file must lie between about 6436 and 13715 bytes. The added 200 leave
        // room for fixed overhead.
        EXPECT_LT(file.size(), target * 1.05 + 200);
        EXPECT_GT(file.size(), target * 0.5);
        Image back;
        ASSERT_TRUE(LoadBytes(file, back.d));
        EXPECT_EQ(back.d.Width, 256);
    }
    // Zero is out of range: the save replaces it and stores the default back in the field, which
    // also clears the 80 left by the loop above.
    format->FQuality = 0;
    SaveBytes(QStringLiteral("jp2"), photo.d);
    EXPECT_EQ(format->FQuality, TJpeg2000FileFormat::DefaultQuality);

    // A 1 x 1 picture cannot be halved even once, and 40 x 5 runs out of rows long before columns.
    // These saves are lossy, so only the sizes are compared.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{40, 5}}) {
        SCOPED_TRACE(w * 100 + h);
        Image small(w, h, ifR8G8B8);
        for (int i = 0; i < small.d.Size; ++i)
            small.d.Bits[i] = uint8_t(i * 40);
        Image back;
        ASSERT_TRUE(LoadBytes(SaveBytes(QStringLiteral("jp2"), small.d), back.d));
        EXPECT_EQ(back.d.Width, w);
        EXPECT_EQ(back.d.Height, h);
    }
}
