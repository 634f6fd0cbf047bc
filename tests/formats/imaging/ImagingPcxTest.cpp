// PCX reading, compared with Pillow's decode of files that netpbm and
// ImageMagick write; hand-made files for runs, palettes and damage.

#include "FormatOracles.h"

#include "formats/imaging/ImagingStreamUtils.h"

namespace {

QByteArray PcxHeader(int bits, int planes, int width, int height, int bytesPerLine, int encoding = 1, int version = 5)
{
    QByteArray h(128, 0);
    auto* p = reinterpret_cast<uint8_t*>(h.data());
    p[0] = 10, p[1] = uint8_t(version), p[2] = uint8_t(encoding), p[3] = uint8_t(bits);
    PutLE16(p + 8, uint16_t(width - 1));
    PutLE16(p + 10, uint16_t(height - 1));
    for (int i = 0; i < 48; ++i)
        p[16 + i] = uint8_t(i * 5);
    p[65] = uint8_t(planes);
    PutLE16(p + 66, uint16_t(bytesPerLine));
    PutLE16(p + 68, 1);
    return h;
}

}  // namespace

TEST(ImagingPcx, MatchesPillow)
{
    RegisterImaging();
    TempFolder folder;
    folder.write(QStringLiteral("src.ppm"), PatternPpm(13, 7));
    // Six colours, and two: the small palettes.
    folder.write(QStringLiteral("six.ppm"),
                 "P3 5 3 255\n0 0 0 255 255 255 255 0 0 0 255 0 0 0 255 "
                 "255 255 0 0 0 0 255 0 0 0 255 0 0 0 255 "
                 "255 255 0 255 255 255 0 0 0 0 0 0 255 0 0\n");
    folder.write(QStringLiteral("two.ppm"), "P3 11 2 255\n" + QByteArray("0 0 0 255 255 255 ").repeated(11) + '\n');
    folder.write(QStringLiteral("four.ppm"), "P3 4 1 255\n0 0 0 255 0 0 0 255 0 0 0 255\n");
    // Pillow reads no packed 2- and 4-bit files: ImageMagick decodes those.
    struct Case {
        const char* command;
        DataFormat format;
        bool pillow;
    } cases[] = {
        {"ppmtopcx -24bit src.ppm > t.pcx", ifR8G8B8, true},
        {"ppmtopcx -8bit src.ppm > t.pcx", ifIndex8, true},
        {"convert src.ppm t.pcx", ifR8G8B8, true},
        {"ppmtopcx -planes 4 six.ppm > t.pcx", ifIndex8, true},  // 16 colours in four bit planes
        {"ppmtopcx two.ppm > t.pcx", ifIndex8, true},            // 1 bit, one plane
        {"ppmtopcx -8bit six.ppm > t.pcx", ifIndex8, true},
        {"ppmtopcx -packed six.ppm > t.pcx", ifIndex8, false},   // 4 bits a pixel
        {"ppmtopcx -packed four.ppm > t.pcx", ifIndex8, false},  // 2 bits a pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Shell(folder, QString::fromLatin1(c.command) + QStringLiteral(" 2>/dev/null"));
        Image image;
        ASSERT_TRUE(LoadFile(folder, QStringLiteral("t.pcx"), image.d));
        EXPECT_EQ(image.d.Format, c.format);
        ExpectMatchesOracle(image.d,
                            c.pillow ? PillowRgba(folder.native(QStringLiteral("t.pcx")))
                                     : Shell(folder, QStringLiteral("convert t.pcx -depth 8 rgba:-")));
    }
    // True colour with alpha in a fourth plane, as ImageMagick writes it.
    Shell(folder,
          QStringLiteral("convert src.ppm \\( +clone -fx 'i/w' \\) -alpha off -compose copy_opacity -composite "
                         "a.png && convert a.png a.pcx"));
    Image alpha;
    ASSERT_TRUE(LoadFile(folder, QStringLiteral("a.pcx"), alpha.d));
    EXPECT_EQ(alpha.d.Format, ifA8R8G8B8);
    ExpectMatchesOracle(alpha.d, PillowRgba(folder.native(QStringLiteral("a.png"))));
}

TEST(ImagingPcx, RunsCrossLinesAndPlanes)
{
    RegisterImaging();
    // 3 x 2, one plane of 8 bits, 4 bytes a line: a run of three 7s crosses the
    // end of line 0; the last run is cut at the end of the image.
    QByteArray data = PcxHeader(8, 1, 3, 2, 4) + QByteArray("\x01\x02\xC3\x07\x05\x06\xC9\x08", 8);
    Image image;
    ASSERT_TRUE(LoadBytes(data, image.d));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(image.d.Bits.get()), 6), QByteArray("\x01\x02\x07\x07\x05\x06", 6));
    // No palette marker after the data: the palette stays zero and the stream stands after the data.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(image.d.Palette[i].Color, 0u);
    TMemoryStream stream(data + "xyz");
    Image again;
    ASSERT_TRUE(ImageLoadFromStream(stream, again.d));
    EXPECT_EQ(stream.Position(), data.size());

    // With the marker, the 256 entries follow.
    QByteArray palette(768, 0);
    palette[3] = char(0x11), palette[4] = char(0x22), palette[5] = char(0x33);
    Image withPalette;
    ASSERT_TRUE(LoadBytes(data + '\x0C' + palette, withPalette.d));
    EXPECT_EQ(withPalette.d.Palette[1].Color, 0xFF112233u);

    // EGA planes: index bit p comes from plane p.
    QByteArray ega = PcxHeader(1, 4, 8, 1, 2, 0) + QByteArray("\x80\x00\x40\x00\x20\x00\xF0\x00", 8);
    Image planes;
    ASSERT_TRUE(LoadBytes(ega, planes.d));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(planes.d.Bits.get()), 8),
              QByteArray("\x09\x0A\x0C\x08\x00\x00\x00\x00", 8));
    EXPECT_EQ(planes.d.Palette[1].Color, 0xFF0F1419u);  // the header's second triple
}

TEST(ImagingPcx, ContentTest)
{
    RegisterImaging();
    struct Case {
        QByteArray header;
        bool pcx;
    } cases[] = {
        {PcxHeader(8, 1, 2, 2, 2), true},
        {PcxHeader(8, 1, 2, 2, 2, 1, 0), true},
        {PcxHeader(8, 1, 2, 2, 2, 1, 1), false},
        {PcxHeader(8, 1, 2, 2, 2, 2), false},
        {PcxHeader(3, 1, 2, 2, 2), false},
        {PcxHeader(8, 2, 2, 2, 2), false},
        {PcxHeader(8, 1, 2, 2, 2).left(127), false},
    };
    for (const Case& c : cases) {
        TMemoryStream stream(c.header);
        EXPECT_EQ(DetectStreamFormat(stream) == QStringLiteral("pcx"), c.pcx);
    }
}

TEST(ImagingPcx, DamagedFilesAreRefused)
{
    RegisterImaging();
    QByteArray reversed = PcxHeader(8, 1, 2, 2, 2);
    PutLE16(reinterpret_cast<uint8_t*>(reversed.data()) + 4, 9);  // X min beyond X max
    struct Case {
        QByteArray file;
        const char* message;
    } cases[] = {
        {PcxHeader(8, 1, 10, 2, 4) + QByteArray(40, 1), "A PCX line of 4 bytes cannot hold 10 pixels of 8 bits."},
        {PcxHeader(1, 4, 17, 2, 2) + QByteArray(40, 1), "A PCX line of 2 bytes cannot hold 17 pixels of 1 bits."},
        {reversed + QByteArray(8, 1), "The PCX window runs from 9,0 back to 1,1."},
        {PcxHeader(2, 4, 2, 2, 2) + QByteArray(40, 1), "PCX files of 2 bits a pixel in 4 planes are not supported."},
        {PcxHeader(4, 3, 2, 2, 2) + QByteArray(40, 1), "PCX files of 4 bits a pixel in 3 planes are not supported."},
        {PcxHeader(1, 3, 2, 2, 2) + QByteArray(40, 1), "PCX files of 1 bits a pixel in 3 planes are not supported."},
        {PcxHeader(8, 4, 60000, 60000, 60000), "Picture of 60000 x 60000 pixels is too large"},
        {PcxHeader(8, 4, 600, 600, 600), "The PCX file holds no pixel data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ExpectRefused(c.file, c.message);
    }
}
