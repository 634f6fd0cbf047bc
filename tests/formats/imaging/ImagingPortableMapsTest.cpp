// Portable maps read and written, compared with netpbm's own reading of the
// same files; PFM with ImageMagick's files.

#include "FormatOracles.h"

#include "formats/imaging/ImagingPortableMaps.h"

#include <QLocale>
#include <cmath>
#include <cstring>

namespace {

// A source picture with an alpha plane beside it, written once per test folder.
void WriteSources(const TempFolder& folder)
{
    // The 12-byte header "P6 13 7 255\n" stands before the pixels; the float map test below cuts
    // off exactly that many bytes.
    folder.write(QStringLiteral("src.ppm"), PatternPpm(13, 7));
    // The alpha plane is the inverted grey of the same picture, so its size matches and pamstack
    // can join the two.
    Shell(folder, QStringLiteral("ppmtopgm src.ppm | pnminvert > alpha.pgm"));
}

// What a loaded image must hold for netpbm's samples: each scaled to the full
// range of its size (v x full div maxval); black-and-white samples 0 or 255.
std::vector<int> Expected(const NetpbmSamples& s)
{
    // The prefix also covers BLACKANDWHITE_ALPHA, whose samples are 0 or 1 as well.
    const bool bilevel = s.tupleType.startsWith("BLACKANDWHITE");
    // The maximum picks the sample size: 100 scales to 255, while 300 or 1023 already needs 16
    // bits and scales to 65535.
    const int full = s.maxval <= 255 ? 255 : 65535;
    std::vector<int> values;
    // The division drops the fraction: 50 of 100 gives 50 x 255 / 100 = 127. The product is taken
    // in 64 bits because 65535 x 65535 does not fit an int.
    for (int v : s.values)
        values.push_back(bilevel ? v * 255 : int(int64_t(v) * full / s.maxval));
    return values;
}

}  // namespace

// Each command writes one variant of the source picture to t, which is then read twice, by netpbm
// and by the library. Netpbm's samples pass through Expected first, because the library stores
// them stretched to the full range of 8 or 16 bits.
TEST(ImagingPortableMaps, MatchNetpbm)
{
    RegisterImaging();
    TempFolder folder;
    WriteSources(folder);
    struct Case {
        const char* command;  // writes t from the sources
        DataFormat format;
    } cases[] = {
        // P6 whose width, height and maximum stand on the magic's line.
        {"cp src.ppm t", ifR8G8B8},
        {"pnmtoplainpnm src.ppm > t", ifR8G8B8},
        {"ppmtopgm src.ppm > t", ifGray8},
        {"ppmtopgm src.ppm | pnmtoplainpnm > t", ifGray8},
        {"ppmtopgm src.ppm | pgmtopbm -threshold > t", ifGray8},
        {"ppmtopgm src.ppm | pgmtopbm -threshold | pnmtoplainpnm > t", ifGray8},
        {"pamdepth 65535 src.ppm > t", ifR16G16B16},
        {"pamdepth 65535 src.ppm | pnmtoplainpnm > t", ifR16G16B16},
        {"ppmtopgm src.ppm | pamdepth 65535 > t", ifGray16},
        {"ppmtopgm src.ppm | pamdepth 1023 > t", ifGray16},
        {"pamdepth 100 src.ppm > t", ifR8G8B8},
        {"pamdepth 100 src.ppm | pnmtoplainpnm > t", ifR8G8B8},
        {"pamdepth 4095 src.ppm | pnmtoplainpnm > t", ifR16G16B16},
        {"pamtopam < src.ppm > t", ifR8G8B8},
        {"pamstack -tupletype RGB_ALPHA src.ppm alpha.pgm > t", ifA8R8G8B8},
        {"pamstack -tupletype rgb_alpha src.ppm alpha.pgm | pamdepth 65535 > t", ifA16R16G16B16},
        {"ppmtopgm src.ppm | pamstack -tupletype GRAYSCALE_ALPHA - alpha.pgm > t", ifA8Gray8},
        {"ppmtopgm src.ppm | pamstack -tupletype GRAYSCALE_ALPHA - alpha.pgm | pamdepth 300 > t", ifA16Gray16},
        {"ppmtopgm src.ppm | pgmtopbm -threshold | pamtopam > t", ifGray8},
    };
    // The file t is overwritten on each pass, so both readings have to happen before the next
    // command runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Shell(folder, QString::fromLatin1(c.command));
        const NetpbmSamples oracle = NetpbmRead(folder, QStringLiteral("t"));
        Image image;
        // A failed load ends the test here, since the checks below read the fields of the loaded
        // image.
        ASSERT_TRUE(LoadFile(folder, QStringLiteral("t"), image.d));
        // The format follows from the channels and the maximum: a maximum of 300 gives 16-bit
        // channels, and a bit map becomes 8-bit grey.
        EXPECT_EQ(image.d.Format, c.format);
        EXPECT_EQ(image.d.Width, oracle.width);
        EXPECT_EQ(image.d.Height, oracle.height);
        EXPECT_EQ(ImageSamples(image.d), Expected(oracle));
    }
}

// A picture goes from netpbm to the library, out through the library's writer, and then back
// through both readers. This separates a writer at odds with netpbm from one that only agrees with
// the library's own reader.
TEST(ImagingPortableMaps, WrittenFilesReadBackInNetpbm)
{
    RegisterImaging();
    TempFolder folder;
    WriteSources(folder);
    struct Case {
        const char* source;  // command writing s
        const char* extension;
        // PAM has no choice between plain and binary here, so its cases carry 0 and leave the
        // options alone.
        int binaryOption;  // 0 none, else the option id
        bool binary;
        const char* magic;
    } cases[] = {
        {"cp src.ppm s", "ppm", TPPMFileFormat::SaveBinaryOption, true, "P6"},
        {"cp src.ppm s", "ppm", TPPMFileFormat::SaveBinaryOption, false, "P3"},
        {"pamdepth 65535 src.ppm > s", "ppm", TPPMFileFormat::SaveBinaryOption, true, "P6"},
        {"pamdepth 65535 src.ppm > s", "ppm", TPPMFileFormat::SaveBinaryOption, false, "P3"},
        {"ppmtopgm src.ppm > s", "pgm", TPGMFileFormat::SaveBinaryOption, true, "P5"},
        {"ppmtopgm src.ppm > s", "pgm", TPGMFileFormat::SaveBinaryOption, false, "P2"},
        {"ppmtopgm src.ppm | pamdepth 65535 > s", "pgm", TPGMFileFormat::SaveBinaryOption, false, "P2"},
        {"ppmtopgm src.ppm | pamdepth 65535 > s", "pgm", TPGMFileFormat::SaveBinaryOption, true, "P5"},
        {"pamstack -tupletype RGB_ALPHA src.ppm alpha.pgm > s", "pam", 0, true, "P7"},
        {"pamstack -tupletype RGB_ALPHA src.ppm alpha.pgm | pamdepth 65535 > s", "pam", 0, true, "P7"},
        {"ppmtopgm src.ppm | pamstack -tupletype GRAYSCALE_ALPHA - alpha.pgm > s", "pam", 0, true, "P7"},
        {"ppmtopgm src.ppm > s", "pam", 0, true, "P7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.source << " as " << c.extension << " binary " << c.binary);
        Shell(folder, QString::fromLatin1(c.source));
        Image image;
        ASSERT_TRUE(LoadFile(folder, QStringLiteral("s"), image.d));
        // The option is set for the whole program, not for one image, so it must be in place
        // before saving and goes back to 1 straight afterwards for the cases that follow.
        if (c.binaryOption)
            OptionSet(c.binaryOption, c.binary ? 1 : 0);
        const QByteArray bytes = SaveBytes(QString::fromLatin1(c.extension), image.d);
        if (c.binaryOption)
            OptionSet(c.binaryOption, 1);
        // The samples alone cannot tell plain from binary; the magic shows that the option took
        // effect.
        EXPECT_TRUE(bytes.startsWith(c.magic));
        folder.write(QStringLiteral("ours"), bytes);
        const NetpbmSamples oracle = NetpbmRead(folder, QStringLiteral("ours"));
        // Netpbm's numbers are compared without Expected's scaling: the writer has to store the
        // samples just as the image holds them.
        EXPECT_EQ(ImageSamples(image.d), oracle.values);
        // Splitting removes the line feeds, so a line may hold at most 89 characters; the empty
        // piece after a final line feed passes too.
        if (!c.binary) {
            // Plain lines stay short.
            for (const QByteArray& line : bytes.split('\n'))
                EXPECT_LT(line.size(), 90);
        }
        // The library's own reader must also arrive at the same format, so 16-bit samples may not
        // come back as 8-bit ones, nor an alpha channel be lost.
        Image reread;
        ASSERT_TRUE(LoadBytes(bytes, reread.d));
        EXPECT_EQ(reread.d.Format, image.d.Format);
        EXPECT_EQ(ImageSamples(reread.d), ImageSamples(image.d));
    }
}

// German writes the decimal separator as a comma, so a scale parsed or printed by the default
// locale's rules would fail here. The locale stays German for the colour maps and is put back
// before the grey ones.
TEST(ImagingPortableMaps, FloatMapsInBothByteOrdersWhateverTheLocale)
{
    RegisterImaging();
    TempFolder folder;
    WriteSources(folder);
    // Float maps store their rows bottom first: read, they show as ImageMagick shows them.
    Shell(folder,
          QStringLiteral("convert src.ppm -define quantum:format=floating-point -depth 32 big.pfm && "
                         "convert src.ppm -endian LSB -define quantum:format=floating-point -depth 32 little.pfm"));
    // Behind the 12 header bytes lie 13 x 7 x 3 = 273 samples, top row first.
    const QByteArray source = PatternPpm(13, 7).mid(12);
    // A default-constructed QLocale takes the current default, so it has to be made before the
    // default changes.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const char* name : {"big.pfm", "little.pfm"}) {
        SCOPED_TRACE(name);
        Image image;
        ASSERT_TRUE(LoadFile(folder, QString::fromLatin1(name), image.d));
        ASSERT_EQ(image.d.Format, ifA32B32G32R32F);
        const auto* f = reinterpret_cast<const float*>(image.d.Bits.get());
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                for (int c = 0; c < 4; ++c) {
                    // The source has three samples a pixel and the image four: green of pixel (2,
                    // 1) is source[15 * 3 + 1] and f[15 * 4 + 1]. The file holds no alpha, so the
                    // fourth must be 1. Equal y on both sides also proves that the rows were
                    // turned over.
                    const float want = c == 3 ? 1.0f : uint8_t(source[(y * 13 + x) * 3 + c]) / 255.0f;
                    ASSERT_NEAR(f[(y * 13 + x) * 4 + c], want, 1e-6) << x << "," << y << " channel " << c;
                }
        // Written back little-endian with "." and read by ImageMagick as the same picture.
        const QByteArray ours = SaveBytes(QStringLiteral("pfm"), image.d);
        EXPECT_TRUE(ours.startsWith("PF\n13\n7\n-1.0\n"));
        folder.write(QStringLiteral("ours.pfm"), ours);
        // ImageMagick puts line feeds where the source header has blanks; both headers are 12
        // bytes long, and the pixels behind them must be equal byte for byte.
        EXPECT_EQ(Shell(folder, QStringLiteral("convert ours.pfm -depth 8 ppm:-")),
                  PatternPpm(13, 7).replace(0, 12, "P6\n13 7\n255\n"));
    }
    // A scale of 0.5 is positive (big-endian) only when "." is its separator.
    QByteArray half("PF\n1 1\n0.5\n");
    // The bytes are appended highest first on any machine: 0.25 is 0x3E800000 and goes in as 3E 80
    // 00 00.
    for (float v : {0.25f, 0.5f, 0.75f}) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int shift = 24; shift >= 0; shift -= 8)
            half += char(bits >> shift);
    }
    Image image;
    ASSERT_TRUE(LoadBytes(half, image.d));
    const auto* f = reinterpret_cast<const float*>(image.d.Bits.get());
    // The samples come back as stored, not multiplied by 0.5: only the sign of the scale counts.
    // Read in the wrong byte order they would be quite different numbers.
    EXPECT_EQ(f[0], 0.25f);
    EXPECT_EQ(f[2], 0.75f);
    QLocale::setDefault(saved);

    Image grey(2, 1, ifR32F);
    reinterpret_cast<float*>(grey.d.Bits.get())[1] = 0.5f;
    const QByteArray written = SaveBytes(QStringLiteral("pfm"), grey.d);
    // The header takes 12 bytes and the two floats 8. The length 20 is given because the text
    // holds zero bytes, at which a plain literal would end. 0.5 is 0x3F000000, so its 3F comes
    // last in little-endian order.
    EXPECT_EQ(written, QByteArray("Pf\n2\n1\n-1.0\n\0\0\0\0\0\0\0\x3F", 20));
    // Two rows: the bottom row is written first.
    Image tall(1, 2, ifR32F);
    // Index 0 is the top row, so its 0.5 must land in the last four bytes of the file.
    reinterpret_cast<float*>(tall.d.Bits.get())[0] = 0.5f;
    EXPECT_EQ(SaveBytes(QStringLiteral("pfm"), tall.d), QByteArray("Pf\n1\n2\n-1.0\n\0\0\0\0\0\0\0\x3F", 20));
}

TEST(ImagingPortableMaps, GreyFloatPicturesShowGrey)
{
    // A grey float map ("Pf") and a grey float TIFF of the same picture, both
    // written by ImageMagick, show every level in all three channels, the right way up.
    RegisterImaging();
    TempFolder folder;
    WriteSources(folder);
    // The exit status and messages of the TIFF conversion are passed over; test -s decides
    // instead, and fails if grey.tif is missing or empty.
    Shell(folder,
          QStringLiteral("convert alpha.pgm -define quantum:format=floating-point -depth 32 grey.pfm && "
                         "{ convert alpha.pgm -define quantum:format=floating-point -depth 32 grey.tif 2>/dev/null;"
                         " test -s grey.tif; }"));
    const NetpbmSamples grey = NetpbmRead(folder, QStringLiteral("alpha.pgm"));
    // This makes sure ImageMagick wrote a one-channel map; a "PF" file would take the colour path
    // and prove nothing about grey.
    ASSERT_EQ(folder.read(QStringLiteral("grey.pfm")).left(3), QByteArray("Pf\n"));
    for (const char* name : {"grey.pfm", "grey.tif"}) {
        SCOPED_TRACE(name);
        Image image;
        ASSERT_TRUE(LoadFile(folder, QString::fromLatin1(name), image.d));
        ASSERT_EQ(image.d.Format, ifR32F);
        ImageConvert(image.d, ifA8R8G8B8);
        for (int y = 0; y < grey.height; ++y)
            for (int x = 0; x < grey.width; ++x) {
                const uint32_t v = uint32_t(grey.values[size_t(y * grey.width + x)]);
                // Multiplying by 0x010101 copies the level into all three colour bytes: 0x40 gives
                // 0xFF404040. A level of at most 255 cannot carry into the next byte.
                ASSERT_EQ(ImageGetPixel32(image.d, x, y).Color, 0xFF000000u | v * 0x010101u) << x << "," << y;
            }
    }
}

TEST(ImagingPortableMaps, HeaderAndSampleRules)
{
    RegisterImaging();
    // The bits are the image's memory as it stands after loading, so 16-bit samples appear in
    // little-endian order. Texts with zero bytes need an explicit length.
    struct Case {
        QByteArray file;
        DataFormat format;
        QByteArray bits;
    } cases[] = {
        // A raw grey map whose first pixel is a line feed keeps it.
        {"P5 2 1 255\n\n\x20", ifGray8, "\n\x20"},
        // CR LF: little-endian samples; one blank ends the header.
        {"P5\r\n# comment\r\n2 1\r\n65535 \x01\x02\x03\x04", ifGray16, "\x01\x02\x03\x04"},
        {"P5\r\n2 1 65535\r\n\x01\x02\x03", ifGray16, "\n\x01\x02\x03"},
        {"P5\n2 1\n65535\n\x01\x02\x03\x04", ifGray16, "\x02\x01\x04\x03"},
        {"P1\n2 1\n0 1", ifGray8, QByteArray("\xFF\x00", 2)},
        {"P1\n3 1\n011", ifGray8, QByteArray("\xFF\x00\x00", 3)},
        // Plain samples above the maximum are taken as the maximum.
        {"P2\n3 1\n100\n50 100 400", ifGray8, "\x7F\xFF\xFF"},
        {"P4\n10 1\n\xA5\x80", ifGray8, QByteArray("\x00\xFF\x00\xFF\xFF\x00\xFF\x00\x00\xFF", 10)},
        // Short data leaves the rest zero.
        {"P2\n3 2\n255\n7 8 9", ifGray8, QByteArray("\x07\x08\x09\x00\x00\x00", 6)},
        {"P7\nWIDTH 1\nHEIGHT 1\nDEPTH 2\nMAXVAL 1\nTUPLTYPE blackandwhite_alpha\nENDHDR\n\x01\x01", ifA8Gray8,
         "\xFF\xFF"},
    };
    // Some traces: with maximum 100, sample 50 becomes 127 (7F), and 400 is first cut to 100 and
    // so becomes FF. In a bit map 1 is black: A5 is 10100101 and gives 00 FF 00 FF FF 00 FF 00,
    // and only the top two bits of the next byte belong to the ten pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        Image image;
        ASSERT_TRUE(LoadBytes(c.file, image.d));
        EXPECT_EQ(image.d.Format, c.format);
        // The comparison covers the whole buffer, its size included, so the zeros left by short
        // data are checked as well.
        EXPECT_EQ(QByteArray(reinterpret_cast<char*>(image.d.Bits.get()), image.d.Size), c.bits);
    }
    // The stream stands after the pixels.
    TMemoryStream stream(QByteArray("P5 2 1 255\n\x01\x02tail"));
    Image image;
    ASSERT_TRUE(ImageLoadFromStream(stream, image.d));
    // The header is 11 bytes and the two pixels 2 more; "tail" remains unread for whatever follows
    // in the stream.
    EXPECT_EQ(stream.Position(), 13);
}

TEST(ImagingPortableMaps, DamagedFilesAreRefused)
{
    RegisterImaging();
    // The messages quote the offending value, so a case also shows which check refused the file.
    // In the P3 case the numbers 6, 554588 and 231 are width, height and maximum, which leaves "11
    // \n", four bytes, as data.
    struct Case {
        QByteArray file;
        const char* message;
    } cases[] = {
        {"P5 2 1 0\n\x01\x02", "The maximum sample value 0 of the portable map lies outside 1 to 65535."},
        {"P5 2 1 70000\n\x01\x02", "The maximum sample value 70000 of the portable map lies outside 1 to 65535."},
        {"P5 99999999999 1 255\n\x01", "The width 99999999999 of the portable map is too large."},
        {"P2 2 1 255\n1 99999999999", "The sample 99999999999 of the portable map is too large."},
        {"P6 0 5 255\n", "The portable map is 0 x 5 pixels."},
        {"P6 2x 5 255\n", "The width \"2x\" of the portable map is not a number."},
        {"P6 2 5", "The portable map ends before its maximum value."},
        {"P6 60000 60000 255\n\x01", "Picture of 60000 x 60000 pixels is too large"},
        {"P6 4 4 255\n\x01\x02", "The portable map holds 2 bytes of pixel data, less than one row."},
        {"P3\n6 554588 231 11 \n", "The portable map holds 4 bytes of pixel data, less than one row."},
        {"P5 1 1 " + QByteArray(100, '9'), "A value of the portable map header is longer than 64 characters."},
        {"P7\nHEIGHT 1\nWIDTH 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n\x01",
         "The PAM header holds \"HEIGHT\" where \"WIDTH\" belongs."},
        {"P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGBFP\nENDHDR\n\x01\x01\x01",
         "The PAM tuple type \"RGBFP\" is not supported."},
        {"P7\nWIDTH 1\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n\x01\x01",
         "The depth 2 of the portable map does not fit its tuple type RGB."},
        {"PF\n1 1\nscale\n", "The scale \"scale\" of the float map is not a number."},
        {"P1\n2 1\n0 x", "The plain bit map holds the character 120 among its pixels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ExpectRefused(c.file, c.message);
    }
    // A bit map cannot be saved.
    Image image(2, 2, ifGray8);
    TMemoryStream stream;
    // The format can be read but not written, and that is reported by the return value, not by an
    // exception.
    EXPECT_FALSE(ImageSaveToStream(QStringLiteral("pbm"), stream, image.d));
}

// The magic counts only with a blank, tab or line end behind it, which is why "P6x" is not taken
// for a pixel map.
TEST(ImagingPortableMaps, ContentTestsFollowTheMagic)
{
    RegisterImaging();
    struct Case {
        QByteArray start;
        const char* extension;
    } cases[] = {
        {"P1 ", "pbm"},  {"P4\n", "pbm"}, {"P2\t", "pgm"}, {"P5\r", "pgm"}, {"P3 ", "ppm"}, {"P6\n", "ppm"},
        {"P7\n", "pam"}, {"PF\n", "pfm"}, {"Pf\n", "pfm"}, {"P6x", ""},     {"P8 ", ""},
    };
    for (const Case& c : cases) {
        // The zeros make the stream longer than the magic without forming a valid header, so
        // detection must not depend on the width or height.
        TMemoryStream stream(c.start + QByteArray(40, '\0'));
        EXPECT_EQ(DetectStreamFormat(stream), QString::fromLatin1(c.extension)) << c.start.toStdString();
    }
}
