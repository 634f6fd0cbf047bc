// PNG, animated PNG, MNG and JNG files written by the library, checked by
// pngcheck, Pillow and the library's own reader.

#include "NetworkGraphicsSupport.h"

#include "formats/imaging/ImagingNetworkGraphics.h"

#include <QRegularExpression>

namespace {

// Adds pngcheck to the folder fixture. Check and RowFilters also leave the bytes in the folder
// under the given name, and the tests rely on that when they open the same name with Pillow,
// ImageMagick or the library's reader.
class ImagingNgWrite : public ImagingFolderTest {
protected:
    // pngcheck's verbose report of the bytes written under the name; the
    // test fails when pngcheck finds an error.
    QString Check(const QString& name, const QByteArray& bytes, const char* verbosity = "-v")
    {
        Write(name, bytes);
        // Starts at a failing value, so an exit code that is not filled in cannot pass for
        // success.
        int exit = -1;
        const QString report
            = RunIn(dir_.path(), QStringLiteral("pngcheck"), {QString::fromLatin1(verbosity), name}, &exit);
        EXPECT_EQ(exit, 0) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("No errors detected"))) << report.toStdString();
        return report;
    }

    // The row filters pngcheck lists for the image data.
    QList<int> RowFilters(const QString& name, const QByteArray& bytes)
    {
        // The row filters are listed at the higher verbosity, so the plain -v report would not do
        // here.
        const QString report = Check(name, bytes, "-vv");
        const qsizetype start = report.indexOf(QStringLiteral("row filters"));
        EXPECT_GE(start, 0) << report.toStdString();
        QList<int> filters;
        // Skips the rest of the heading line, then gathers numbers line by line. The text after a
        // bracket is cut off first, so the counts in a closing remark such as "(11 out of 11)" are
        // not taken for filters. The line with that remark ends the list, after its own numbers
        // were added.
        for (const QString& line : report.mid(start).split(QLatin1Char('\n')).mid(1)) {
            const QString numbers = line.section(QLatin1Char('('), 0, 0);
            for (const QString& n : numbers.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                filters << n.toInt();
            if (line.contains(QStringLiteral("out of")))
                break;
        }
        return filters;
    }
};

// Sets numbered options for the length of a scope.
struct ScopedOptions {
    // Pushes the current options before changing them, and the destructor pops them, also when a
    // failed ASSERT leaves the test early. The object needs a name: a temporary would restore the
    // options before the save that depends on them.
    explicit ScopedOptions(std::initializer_list<std::pair<int32_t, int32_t>> options)
    {
        OptionsPush();
        for (const auto& [id, value] : options)
            OptionSet(id, value);
    }
    ~ScopedOptions() { OptionsPop(); }
};

// One format with what the written file must show: the PNG colour type in the header, the filter
// number of the rows, and whether one palette entry is made transparent first.
struct WriteCase {
    DataFormat format;
    int colorType;
    int filter;  // of every row with the default pre-filter
    bool transparency;
    int tolerance;  // 16-bit samples: ImageMagick rounds, the image truncates
};

}  // namespace

TEST_F(ImagingNgWrite, EachDataFormatAsPngcheckAndPillowReadIt)
{
    // True colour formats are written with filter 4 (Paeth), grey and indexed ones with filter 0
    // (none). ifB16G16R16 shares colour type 2 with ifR16G16B16, because PNG has a single channel
    // order. ifIndex8 appears twice, to cover a palette with and without transparency.
    const WriteCase cases[] = {
        {ifR8G8B8, 2, 4, false, 0},    {ifA8R8G8B8, 6, 4, false, 0}, {ifGray8, 0, 0, false, 0},
        {ifA8Gray8, 4, 0, false, 0},   {ifGray16, 0, 0, false, 1},   {ifR16G16B16, 2, 4, false, 1},
        {ifB16G16R16, 2, 4, false, 1}, {ifIndex8, 3, 0, false, 0},   {ifIndex8, 3, 0, true, 0},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(DataFormatName(c.format).toStdString() + (c.transparency ? " with alpha" : ""));
        Image image(23, 11, c.format);
        FillColors(image.d, FindFormatInfo(c.format)->HasAlphaChannel ? 20 : 255);
        if (c.transparency)
            image.d.Palette[7].A = 0;
        const QByteArray bytes = SaveBytes(QStringLiteral("png"), image.d);
        // Also writes w.png, which the comparison at the end of the loop opens, so this call must
        // come before it.
        const QList<int> filters = RowFilters(QStringLiteral("w.png"), bytes);
        EXPECT_EQ(filters, QList<int>(11, c.filter));
        const std::vector<Chunk> chunks = ChunksOf(bytes);
        ASSERT_GE(chunks.size(), 3u);
        // The colour type is byte 9 of the IHDR data, after a 4-byte width, a 4-byte height and
        // the bit depth.
        EXPECT_EQ(int(uint8_t(chunks[0].data.at(9))), c.colorType);
        const QStringList types = ChunkTypes(bytes);
        EXPECT_EQ(types.count(QStringLiteral("IDAT")), 1);
        EXPECT_EQ(types.contains(QStringLiteral("tRNS")), c.transparency);
        for (const Chunk& chunk : chunks) {
            if (chunk.type == "tRNS") {
                // PNG allows a tRNS chunk shorter than the palette. The writer is expected to
                // store one alpha byte for each of the 256 entries.
                EXPECT_EQ(chunk.data.size(), 256);
            }
        }
        if (c.tolerance)
            ExpectWithin(image.d, MagickRgba(Native("w.png")), c.tolerance);
        else
            ExpectMatchesOracle(image.d, PillowRgba(Native("w.png")));
    }
}

TEST_F(ImagingNgWrite, AdaptiveFilterTakesTheRowsSmallestSum)
{
    // Row 0 rises evenly (Sub), row 1 repeats it (Up), row 2 is flat (Sub),
    // row 3 rises from the flat row (Paeth).
    Image image(16, 4, ifGray8);
    for (int x = 0; x < 16; ++x) {
        // The image is 16 bytes wide without padding, so the rows start at 0, 16, 32 and 48.
        image.d.Bits[x] = uint8_t(10 * x);
        image.d.Bits[16 + x] = uint8_t(10 * x);
        image.d.Bits[32 + x] = 77;
        image.d.Bits[48 + x] = uint8_t(3 * x + 77);
    }
    const ScopedOptions adaptive({{TPNGFileFormat::PreFilterOption, 6}});
    const QByteArray bytes = SaveBytes(QStringLiteral("png"), image.d);
    // Sums of the absolute filtered bytes give these choices. Row 0: Sub leaves 15 steps of 10, or
    // 150. Row 1: Up leaves 0. Row 2: Sub leaves 77 for the first byte and then zeros. Row 3:
    // Paeth leaves 15 * 3 = 45, against 122 for Sub. Paeth ties with Sub on row 0 and with Up on
    // row 1, so a tie goes to the lower filter number.
    EXPECT_EQ(RowFilters(QStringLiteral("a.png"), bytes), QList<int>({1, 2, 1, 4}));
    ExpectMatchesOracle(image.d, PillowRgba(Native("a.png")));
}

TEST_F(ImagingNgWrite, OutOfRangeOptionsWriteAsTheDefaults)
{
    Image image(31, 17, ifA8R8G8B8);
    FillColors(image.d, 40);
    QByteArray clamped, defaults;
    {
        // The block restores the options before the second save; without it the out-of-range
        // values would still be set there. Lossy compression is on in both saves, so they differ
        // in nothing but the three bad values.
        const ScopedOptions options({{TMNGFileFormat::LossyCompressionOption, 1},
                                     {TMNGFileFormat::PreFilterOption, 9},
                                     {TMNGFileFormat::CompressLevelOption, 12},
                                     {TMNGFileFormat::QualityOption, 0}});
        clamped = SaveBytes(QStringLiteral("mng"), image.d);
    }
    {
        const ScopedOptions options({{TMNGFileFormat::LossyCompressionOption, 1}});
        defaults = SaveBytes(QStringLiteral("mng"), image.d);
    }
    EXPECT_EQ(clamped, defaults);
    // The quality setting matters only for JPEG data. A JDAT chunk shows that the lossy path ran,
    // so the equal bytes say something about the quality as well.
    EXPECT_TRUE(ChunkTypes(clamped).contains(QStringLiteral("JDAT")));
    const ScopedOptions png({{TPNGFileFormat::PreFilterOption, 9}, {TPNGFileFormat::CompressLevelOption, 12}});
    const QByteArray bytes = SaveBytes(QStringLiteral("png"), image.d);
    EXPECT_EQ(RowFilters(QStringLiteral("c.png"), bytes), QList<int>(17, 4));
    // pngcheck takes these words from the level bits in the zlib header. Had 12 been cut down to
    // the highest level, 9, the report would speak of maximum compression.
    EXPECT_TRUE(Check(QStringLiteral("c.png"), bytes).contains(QStringLiteral("fast compression")));
}

TEST_F(ImagingNgWrite, TwoImagesMakeAnAnimationPillowPlays)
{
    Image small(10, 10, ifR8G8B8), wide(20, 5, ifR8G8B8);
    FillColors(small.d);
    FillColors(wide.d);
    const QByteArray bytes = SaveAll(QStringLiteral("png"), {&small.d, &wide.d});
    Check(QStringLiteral("anim.png"), bytes);
    const std::vector<Chunk> chunks = ChunksOf(bytes);
    EXPECT_EQ(ChunkTypes(bytes), QStringList({"IHDR", "acTL", "fcTL", "IDAT", "fcTL", "fdAT", "IEND"}));
    // The canvas takes the largest width and the largest height, here from different pictures: 20
    // from the wide one and 10 from the small one.
    EXPECT_EQ(chunks[0].BE32(0), 20u);
    EXPECT_EQ(chunks[0].BE32(4), 10u);
    EXPECT_EQ(chunks[1].BE32(0), 2u);
    EXPECT_EQ(chunks[1].BE32(4), 1u);
    const Chunk& first = chunks[2];
    const Chunk& second = chunks[4];
    EXPECT_EQ(first.BE32(0), 0u);
    EXPECT_EQ(second.BE32(0), 1u);
    // fcTL and fdAT chunks share one running sequence number, and IDAT carries none. The order
    // fcTL, IDAT, fcTL, fdAT therefore counts 0, 1, 2.
    EXPECT_EQ(chunks[5].BE32(0), 2u);
    // Offsets 12 and 16 hold the frame's x and y position, 20 and 22 the delay as a fraction. Both
    // frames sit at the origin and last 1/3 of a second.
    for (const Chunk* control : {&first, &second}) {
        EXPECT_EQ(control->BE32(12), 0u);
        EXPECT_EQ(control->BE32(16), 0u);
        EXPECT_EQ(control->BE16(20), 1u);
        EXPECT_EQ(control->BE16(22), 3u);
    }
    EXPECT_EQ(second.BE32(4), 20u);
    EXPECT_EQ(second.BE32(8), 5u);

    const std::vector<QByteArray> pillow = PillowFrames(Native("anim.png"));
    ASSERT_EQ(pillow.size(), 2u);
    TDynImageDataArray frames;
    LoadAll<TPNGFileFormat>(Native("anim.png"), frames);
    ASSERT_EQ(frames.size(), 2u);
    ExpectMatchesOracle(frames[0], pillow[0]);
    ExpectMatchesOracle(frames[1], pillow[1]);
    // The first picture sits in the top-left corner of the larger frame.
    EXPECT_EQ(ImageGetPixel32(frames[0], 9, 9).Color, ImageGetPixel32(small.d, 9, 9).Color);
    // (15, 8) is outside the 10 x 10 picture but inside the 20 x 10 canvas. The uncovered part
    // must be opaque black.
    EXPECT_EQ(ImageGetPixel32(frames[0], 15, 8).Color, 0xFF000000u);
}

TEST_F(ImagingNgWrite, ThreeImagesMakeAnMngReadBackAsTheyWere)
{
    Image rgb(5, 4, ifR8G8B8), grey(7, 3, ifGray8), indexed(6, 6, ifIndex8);
    for (Image* image : {&rgb, &grey, &indexed})
        FillColors(image->d);
    const QByteArray bytes = SaveAll(QStringLiteral("mng"), {&rgb.d, &grey.d, &indexed.d});
    Check(QStringLiteral("three.mng"), bytes);
    EXPECT_EQ(
        ChunkTypes(bytes),
        QStringList({"MHDR", "IHDR", "IDAT", "IEND", "IHDR", "IDAT", "IEND", "IHDR", "PLTE", "IDAT", "IEND", "MEND"}));
    const Chunk header = ChunksOf(bytes)[0];
    // The first two values are the largest width, 7 from the grey image, and the largest height, 6
    // from the indexed one. The fifth is the number of images.
    const uint32_t expected[7] = {7, 6, 0, 0, 3, 0, 473};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(header.BE32(4 * i), expected[i]) << i;
    TDynImageDataArray read;
    LoadAll<TMNGFileFormat>(Native("three.mng"), read);
    ASSERT_EQ(read.size(), 3u);
    ExpectSameImage(read[0], rgb.d);
    ExpectSameImage(read[1], grey.d);
    ExpectSameImage(read[2], indexed.d);
}

TEST_F(ImagingNgWrite, JngKeepsAlphaExactlyOrAsJpegWhenLossy)
{
    struct JngCase {
        DataFormat format;
        bool lossyAlpha;
        bool progressive;
        int colorType;
        const char* alphaChunk;
    };
    // In JNG, colour type 14 is colour with alpha, 12 grey with alpha and 10 colour alone. Alpha
    // goes into IDAT when kept exactly and into JDAA when stored as JPEG; a null name means that
    // no alpha chunk may appear.
    const JngCase cases[] = {
        {ifA8R8G8B8, false, false, 14, "IDAT"},
        {ifA8R8G8B8, true, true, 14, "JDAA"},
        {ifA8Gray8, false, true, 12, "IDAT"},
        {ifR8G8B8, false, false, 10, nullptr},
    };
    for (const JngCase& c : cases) {
        SCOPED_TRACE(DataFormatName(c.format).toStdString() + (c.lossyAlpha ? " lossy alpha" : ""));
        Image image(40, 24, c.format);
        FillColors(image.d, FindFormatInfo(c.format)->HasAlphaChannel ? 0 : 255);
        const ScopedOptions options({{TJNGFileFormat::LossyAlphaOption, c.lossyAlpha ? 1 : 0},
                                     {TJNGFileFormat::ProgressiveOption, c.progressive ? 1 : 0}});
        const QByteArray bytes = SaveBytes(QStringLiteral("jng"), image.d);
        // pngcheck refuses alpha compression method 8, which JNG defines for JDAA data.
        if (!c.lossyAlpha)
            Check(QStringLiteral("w.jng"), bytes);
        QStringList expected = {"JHDR", "JDAT"};
        if (c.alphaChunk)
            expected << QString::fromLatin1(c.alphaChunk);
        EXPECT_EQ(ChunkTypes(bytes), expected << "IEND");
        const Chunk header = ChunksOf(bytes)[0];
        // Byte 8 of the JHDR data follows the two 4-byte sizes and is the colour type. Byte 11 is
        // the interlace method of the JPEG data, where 8 stands for progressive.
        EXPECT_EQ(int(uint8_t(header.data.at(8))), c.colorType);
        EXPECT_EQ(int(uint8_t(header.data.at(11))), c.progressive ? 8 : 0);

        Write("w.bmp", bytes);
        Image read;
        ASSERT_TRUE(ImageLoadFromFile(ToDrivePath(Native("w.bmp")), read.d));
        ASSERT_EQ(read.d.Format, c.format);
        // The colours are those of the JPEG data as Pillow decodes it; the
        // alpha is exact, or that of its own JPEG data.
        QByteArray jpeg, alphaJpeg;
        // Takes the raw JPEG streams out of the file so that Pillow can decode them on their own.
        // Appending joins the data in file order, since JNG lets a stream span several chunks.
        for (const Chunk& chunk : ChunksOf(bytes)) {
            if (chunk.type == "JDAT")
                jpeg += chunk.data;
            if (chunk.type == "JDAA")
                alphaJpeg += chunk.data;
        }
        Write("colour.jpg", jpeg);
        ExpectWithin(read.d, PillowRgba(Native("colour.jpg")), 1, false);
        QByteArray alpha;
        if (c.lossyAlpha) {
            Write("alpha.jpg", alphaJpeg);
            const QByteArray grey = PillowRgba(Native("alpha.jpg"));
            // The alpha JPEG is grey, so red, green and blue are equal in Pillow's four bytes per
            // pixel and the first of them is the alpha value.
            for (qsizetype i = 0; i < grey.size(); i += 4)
                alpha += grey[i];
        } else {
            for (int32_t i = 0; i < image.d.Width * image.d.Height; ++i)
                alpha += char(ImageGetPixel32(image.d, i % image.d.Width, i / image.d.Width).A);
        }
        // Turns the running index into a position: with a width of 40, index 45 is x = 5, y = 1.
        // ASSERT stops at the first difference, where EXPECT could print up to 960 of them.
        for (int32_t i = 0; i < image.d.Width * image.d.Height; ++i)
            ASSERT_EQ(ImageGetPixel32(read.d, i % image.d.Width, i / image.d.Width).A, uint8_t(alpha[i])) << i;
    }
}
