// XPM reading and writing, compared with ImageMagick's decode of netpbm's and
// its own files, and of the files we write.

#include "FormatOracles.h"

#include <QRegularExpression>

namespace {

// Checks XPM reading and writing against ImageMagick and netpbm, and against hand-written text for
// details such as short rows, colour names and damaged headers. Xpm wraps a values line and
// further lines into a complete file, which goes through the registry's loader, and PixelAt then
// reads single results. Pixels are treated as 0xAARRGGBB words, where 0 stands for a transparent
// or undefined one. Tests register the imaging units first, since loading and saving find the
// format through the registry.
QByteArray Xpm(const QByteArray& values, const QList<QByteArray>& lines)
{
    QByteArray text = "/* XPM */\nstatic char *x[] = {\n\"" + values + "\",\n";
    for (const QByteArray& line : lines)
        text += "\"" + line + "\",\n";
    return text + "};\n";
}

// Reads the pixel as one 32-bit word, so the image must be ifA8R8G8B8; neither the format nor the
// coordinates are checked here.
uint32_t PixelAt(const TImageData& image, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(image.Bits.get())[y * image.Width + x];
}

}  // namespace

TEST(ImagingXpm, MatchesImageMagick)
{
    RegisterImaging();
    TempFolder folder;
    folder.write(QStringLiteral("src.ppm"), PatternPpm(13, 7));
    folder.write(QStringLiteral("wide.ppm"), PatternPpm(40, 30));  // several hundred colours
    // With -hexonly, ppmtoxpm writes colours as hex digits, which keeps colour names out of this
    // comparison. Both commands write t.xpm, so each has to be loaded before the next one runs.
    for (const char* command : {"ppmtoxpm -hexonly src.ppm > t.xpm", "ppmtoxpm -hexonly wide.ppm > t.xpm"}) {
        SCOPED_TRACE(command);
        Shell(folder, QString::fromLatin1(command) + QStringLiteral(" 2>/dev/null"));
        Image image;
        ASSERT_TRUE(LoadFile(folder, QStringLiteral("t.xpm"), image.d));
        EXPECT_EQ(image.d.Format, ifA8R8G8B8);
        ExpectMatchesOracle(image.d, Shell(folder, QStringLiteral("convert t.xpm -depth 8 rgba:-")));
    }
}

TEST(ImagingXpm, WrittenFilesReadBackInImageMagick)
{
    RegisterImaging();
    TempFolder folder;
    // The sizes sit on both sides of where keys grow longer. The expected lengths fit an alphabet
    // of 92 characters: 92 colours need one character, 93 need two, and 92 * 92 = 8464 is the last
    // count that two can cover.
    struct Case {
        int colours;
        int charsPerPixel;
    } cases[] = {{1, 1}, {92, 1}, {93, 2}, {256, 2}, {8464, 2}, {8465, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        Image image(c.colours, 2, ifA8R8G8B8);
        auto* pixels = reinterpret_cast<uint32_t*>(image.d.Bits.get());
        for (int i = 0; i < c.colours; ++i) {
            // Alpha 127 is written as None, 128 with its colour.
            const uint32_t alpha = i == 1 ? 127u : i == 2 ? 128u : 255u;
            // Multiplying by an odd number never maps two different indices to the same low 24
            // bits, so each pixel of the row has its own colour and the colour count equals the
            // width. For i = 1 the word is 0x7F3779B1.
            pixels[i] = (alpha << 24) | uint32_t(i * 2654435761u & 0xFFFFFF);
            // The second row repeats the first, giving the picture a height of 2 without adding
            // colours.
            pixels[c.colours + i] = pixels[i];
        }
        const QByteArray bytes = SaveBytes(QStringLiteral("xpm"), image.d);
        EXPECT_TRUE(bytes.startsWith("/* XPM */\r\nstatic char *graphic[] = {\r\n"));
        // Width and colour count are the same number here, so 93 colours must give "93 2 93 2".
        // The transparent entry counts as a colour.
        EXPECT_TRUE(bytes.contains(
            QStringLiteral("\"%1 2 %2 %3\", \r\n").arg(c.colours).arg(c.colours).arg(c.charsPerPixel).toLatin1()));
        EXPECT_TRUE(bytes.endsWith("\"\r\n};\r\n"));
        folder.write(QStringLiteral("ours.xpm"), bytes);
        const QByteArray oracle = Shell(folder, QStringLiteral("convert ours.xpm -depth 8 rgba:-"));
        Image expected(c.colours, 2, ifA8R8G8B8);
        auto* e = reinterpret_cast<uint32_t*>(expected.d.Bits.get());
        // XPM has no partial alpha, so it is rounded to nothing or full: 0x7F3779B1 becomes 0,
        // while 0x806EF362 becomes 0xFF6EF362.
        for (int i = 0; i < 2 * c.colours; ++i)
            e[i] = pixels[i] >> 24 >= 128 ? pixels[i] | 0xFF000000u : 0u;
        ExpectMatchesOracle(expected.d, oracle, /*compareAlpha=*/true);
        Image reread;
        ASSERT_TRUE(LoadBytes(bytes, reread.d));
        // Our own reader must return the same pixels that ImageMagick found, down to the zero
        // colour under transparent ones.
        EXPECT_EQ(QByteArray(reinterpret_cast<char*>(reread.d.Bits.get()), reread.d.Size),
                  QByteArray(reinterpret_cast<char*>(expected.d.Bits.get()), expected.d.Size));
    }
}

TEST(ImagingXpm, ColoursRowsAndComments)
{
    RegisterImaging();
    // The nine colours announced include the repeated b, so dropping a colour line would shift the
    // start of the rows. The line without quotes is not counted, and the extra word after the
    // values is ignored.
    const QByteArray text = "/* XPM */\n/* a comment */\nstatic char *x[] = {\n"
                            "\"9 2 9 1 extra\",\n"
                            "\"a c #FF8000\",\n"
                            "\"b c Navy\",\n"
                            "\"b c #FFFFFF\",\n"  // the first definition of b counts
                            "\"c c orange\",\n"   // an X11 name
                            "\"d c #f80\",\n"
                            "\"e c #123456789ABC\",\n"
                            "some line without quotes\n"
                            "\"f c #12345\",\n"
                            "\"g c None\",\n"
                            "\"h s key c #00ff00\",\n"  // only the first key and colour are read
                            "\"abcdefghz\",\n"
                            "\"ab\"\n};\n";
    Image image;
    ASSERT_TRUE(LoadBytes(text, image.d));
    // Short hex doubles its digits (#f80 gives FF8800) and 12-digit hex keeps the high byte of
    // each channel (#123456789ABC gives 12569A). The last four are 0 for different reasons: five
    // digits, None, a first key that is not c, and the undefined z.
    const uint32_t row0[] = {0xFFFF8000u, 0xFF000080u, 0xFFFFA500u, 0xFFFF8800u, 0xFF12569Au, 0u, 0u, 0u, 0u};
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(PixelAt(image.d, x, 0), row0[x]) << x;
    // A short row leaves its last pixels 0.
    EXPECT_EQ(PixelAt(image.d, 0, 1), 0xFFFF8000u);
    EXPECT_EQ(PixelAt(image.d, 2, 1), 0u);
}

TEST(ImagingXpm, ColourNamesOutsideTheTableAreX11Names)
{
    // netpbm reading the same file with the system's X11 colour database.
    RegisterImaging();
    TempFolder folder;
    const QList<QByteArray> names = {"gray50",      "grey",      "LightGoldenrod", "DARKSLATEGRAY4", "orange",
                                     "NavajoWhite", "lightgrey", "SteelBlue3",     "Gray",           "green"};
    QList<QByteArray> lines;
    QByteArray row;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Each name gets its own letter from 'a' on, and the single row lists the letters in
        // order, so pixel x shows the colour of names[x].
        lines.append(QByteArray(1, char('a' + i)) + " c " + names[i]);
        row += char('a' + i);
    }
    lines.append(row);
    const QByteArray text
        = Xpm(QByteArray::number(names.size()) + " 1 " + QByteArray::number(names.size()) + " 1", lines);
    folder.write(QStringLiteral("names.xpm"), text);
    const QByteArray oracle
        = Shell(folder, QStringLiteral("RGBDEF=/usr/share/X11/rgb.txt xpmtoppm names.xpm | ppmtoppm"));
    // The PPM header varies in length, so the pixels are taken from the end: 10 names of 3 bytes
    // are the last 30.
    const QByteArray rgb = oracle.right(names.size() * 3);
    Image image;
    ASSERT_TRUE(LoadBytes(text, image.d));
    for (int x = 0; x < int(names.size()); ++x) {
        const auto* p = reinterpret_cast<const uint8_t*>(rgb.constData()) + x * 3;
        // Starts from the X11 value, then overrides two names for which X11 differs: its gray is
        // BEBEBE and its green 00FF00. The lower-case "grey" is not overridden and must follow
        // X11.
        uint32_t expected = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        // The format's own table keeps its values for its names.
        if (names[x] == "Gray")
            expected = 0xFFC0C0C0u;
        else if (names[x] == "green")
            expected = 0xFF008000u;
        EXPECT_EQ(PixelAt(image.d, x, 0), expected) << names[x].constData();
    }
    // X11 numbers its greys from 0 to 100, so gray101 is as unknown as an invented name. Such a
    // colour does not make the file fail; its pixels are 0.
    const QByteArray unknown = Xpm("2 1 2 1", {"a c nosuchcolour", "b c gray101", "ab"});
    ASSERT_TRUE(LoadBytes(unknown, image.d));
    EXPECT_EQ(PixelAt(image.d, 0, 0), 0u);
    EXPECT_EQ(PixelAt(image.d, 1, 0), 0u);
}

TEST(ImagingXpm, DamagedFilesAreRefused)
{
    RegisterImaging();
    // ExpectRefused compares the end of the error text, so each message must be complete up to its
    // last character, while anything may stand before it.
    struct Case {
        QByteArray file;
        const char* message;
    } cases[] = {
        {Xpm("2 2 x 1", {}), "The XPM values line does not give the number of colours."},
        {Xpm("2 2 1", {}), "The XPM values line does not give the characters per pixel."},
        {Xpm("0 2 1 1", {}), "The XPM picture is 0 x 2 pixels."},
        {Xpm("2 2 -1 1", {}), "The XPM picture has -1 colours."},
        {Xpm("2 2 1 9", {}), "The XPM picture has 9 characters per pixel; 1 to 8 are read."},
        {Xpm("60000 60000 1 1", {}), "Picture of 60000 x 60000 pixels is too large"},
        {"/* XPM */ no quotes at all", "The XPM file holds no quoted lines."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ExpectRefused(c.file, c.message);
    }
    // Colour lines and rows stop at the lines present.
    Image image;
    // A million colours are announced but two lines follow, so "aaa" is used up as a colour line
    // and no row is left. The load still succeeds, and the pixel is 0 instead of 0xFF010203.
    ASSERT_TRUE(LoadBytes(Xpm("3 3 1000000 1", {"a c #010203", "aaa"}), image.d));
    EXPECT_EQ(PixelAt(image.d, 0, 0), 0u);
}
