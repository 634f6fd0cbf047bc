// The image container: its row layouts in the three places it keeps pixels,
// the wrapped platform bitmap, fills, alpha merging and the per-pixel reads.
#include "acquire/container/IEBitmap.h"
#include "platform/core/SysUtils.h"
#include "tests/platform/win/SmallDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

// Caps the allocator for the length of a scope. The destructor passes -1, not the limit that held
// before, so an inner limit does not bring back an outer one when it ends.
struct AllocatorLimit {
    explicit AllocatorLimit(int64_t bytes) { iealloc::RefuseAbove(bytes); }
    ~AllocatorLimit() { iealloc::RefuseAbove(-1); }
};

// The temporary folder, changed for the length of a test.
class TemporaryFolder {
public:
    // The old value is taken in the initialiser list, before the body overwrites the variable, and
    // the destructor puts it back. A store has to be created while this object lives for its file
    // to land in the folder.
    explicit TemporaryFolder(const QString& path) : kept_(qgetenv("TMPDIR")) { qputenv("TMPDIR", path.toLocal8Bit()); }
    ~TemporaryFolder() { qputenv("TMPDIR", kept_); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
    const QByteArray kept_;
};

// The sizes of the files of a folder this process holds open, as the system
// lists them: a store's file may have no name in the folder at all.
std::vector<int64_t> OpenFileSizesIn(const QString& folder)
{
    std::vector<int64_t> sizes;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // System entries are asked for as well, because Qt counts a link whose target name is gone as
    // one of them. Without the flag, a store whose file was unlinked after opening would be left
    // out.
    for (const QString& fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = descriptors.filePath(fd);
        struct stat status {};
        // The slash after the folder keeps out a sibling whose name merely begins the same. The
        // stat call goes through the descriptor's link to the open file itself, so it gives the
        // size even when no name is left.
        if (QFileInfo(path).symLinkTarget().startsWith(folder + QLatin1Char('/'))
            && ::stat(path.toLocal8Bit().constData(), &status) == 0)
            sizes.push_back(int64_t(status.st_size));
    }
    return sizes;
}

// Writes a pattern that tells rows and columns apart, then reads it back.
void WritePattern(TIEBitmap& image)
{
    // Row y starts at y * 7 modulo 256, so row 0 begins 0, 1, 2 and row 1 begins 7, 8, 9. As 7 is
    // odd, no two of the first 256 rows are alike, and a swapped or repeated row shows. Padding
    // bytes are written too.
    for (int y = 0; y < image.Height(); ++y) {
        uint8_t* row = image.ScanlinePtr(y);
        for (int i = 0; i < image.RowLength(); ++i)
            row[i] = uint8_t(y * 7 + i);
    }
}

bool PatternReadsBack(TIEBitmap& image)
{
    // This is a pass of its own over the image, run once the whole pattern is written. Checking
    // each row straight after writing it would not show a later row overwriting an earlier one.
    for (int y = 0; y < image.Height(); ++y) {
        const uint8_t* row = image.ScanlinePtr(y);
        for (int i = 0; i < image.RowLength(); ++i) {
            if (row[i] != uint8_t(y * 7 + i))
                return false;
        }
    }
    return true;
}

TEST(IEBitmap, RowLengthsFollowWidthAndFormat)
{
    struct Case {
        int width;
        TIEPixelFormat format;
        int rowLength;
    };
    // Rows are rounded up to a multiple of four bytes. 101 pixels of 24 bits take 303 bytes and
    // become 304; 33 pixels of one bit take 5 bytes and become 8; five pixels of 48 bits take 30
    // and become 32.
    const Case cases[] = {{100, ie24RGB, 300}, {101, ie24RGB, 304}, {9, ie1g, 4},     {3, ie16g, 8},
                          {5, ieRGB48, 32},    {3, ie32f, 12},      {2, ieCIELab, 8}, {33, ie1g, 8}};
    for (const Case& c : cases) {
        TIEBitmap image(c.width, 10, c.format);
        EXPECT_EQ(image.RowLength(), c.rowLength) << c.width << " " << int(c.format);
        EXPECT_EQ(image.Location(), ieMemory);
    }
}

TEST(IEBitmap, AllocatingTheSameImageAgainKeepsItUntilItIsReplaced)
{
    TIEBitmap image(4, 3, ie24RGB);
    image.SetRGB(1, 1, {1, 2, 3});
    // The same size and format as the image already has, so the pixel set before must survive the
    // call.
    ASSERT_TRUE(image.Allocate(4, 3, ie24RGB));
    EXPECT_EQ(image.GetRGB(1, 1), (IEBgr{1, 2, 3}));
    TIEBitmap other(4, 3, ie24RGB);
    other.SetRGB(1, 1, {9, 9, 9});
    image.AssignImage(other);
    EXPECT_EQ(image.GetRGB(1, 1), (IEBgr{9, 9, 9}));
    // The arguments are those of the call above, but the image has been assigned from another
    // since. This time the pixels are cleared, so equal dimensions alone do not decide whether
    // content is kept.
    ASSERT_TRUE(image.Allocate(4, 3, ie24RGB));
    EXPECT_EQ(image.GetRGB(1, 1), (IEBgr{0, 0, 0}));
    // A zero width fails and also drops the old image: width 0 and empty, not the 4 x 3 pixels it
    // held.
    EXPECT_FALSE(image.Allocate(0, 3, ie24RGB));
    EXPECT_EQ(image.Width(), 0);
    EXPECT_TRUE(image.IsEmpty());
}

TEST(IEBitmap, OneMemoryBlockStartsWithTheBottomRow)
{
    TIEBitmap image(10, 5, ie24RGB);
    const uint8_t* top = image.ScanlinePtr(0);
    const uint8_t* bottom = image.ScanlinePtr(4);
    // The bottom row sits at the lowest address, on a 64-byte boundary. Ten pixels take 30 bytes,
    // padded to 32, so the top row lies 4 * 32 = 128 bytes above it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bottom) % 64, 0u);
    EXPECT_EQ(top - bottom, 4 * image.RowLength());
}

TEST(IEBitmap, RefusedBlocksFallBackToSegmentsThenToTheFile)
{
    struct Case {
        int64_t limit;
        bool segmented;
        TIELocation location;
    };
    // 40 rows of 120 bytes: one block needs 4,800 bytes, four segments 1,200 each.
    const Case cases[] = {{100000, false, ieMemory}, {1200, true, ieMemory}, {100, false, ieFile}};
    // A limit of 1,200 still admits a segment of exactly that size, ten rows, but not the block of
    // 4,800. At 100 even a segment is refused and the file is what remains.
    for (const Case& c : cases) {
        // Declared before the image, so the limit is in force while the image allocates and is
        // lifted only after the image has been destroyed.
        AllocatorLimit limit(c.limit);
        TIEBitmap image(40, 40, ie24RGB);
        ASSERT_FALSE(image.IsEmpty()) << c.limit;
        EXPECT_EQ(image.Location(), c.location) << c.limit;
        if (c.location == ieMemory) {  // segments keep their rows top-down, one block bottom-up
            // Rows 0 and 1 share a segment of ten rows, so their distance is one row length in
            // both layouts and only the sign tells them apart.
            EXPECT_EQ(image.ScanlinePtr(1) - image.ScanlinePtr(0), (c.segmented ? 1 : -1) * image.RowLength())
                << c.limit;
        }
        WritePattern(image);
        EXPECT_TRUE(PatternReadsBack(image)) << c.limit;
    }
}

TEST(IEBitmap, ALargeImageLivesInATemporaryFileAndReadsBackRowByRow)
{
    QTemporaryDir temporary;
    const TemporaryFolder folder(temporary.path());
    TIEBitmap image;
    // 50 pixels take 150 bytes, padded to 152, and 20 rows make 3,040 bytes, well over this
    // threshold of 1,000.
    image.SetFileStoreThreshold(1000);
    ASSERT_TRUE(image.Allocate(50, 20, ie24RGB));
    EXPECT_EQ(image.Location(), ieFile);
    // The file holds the padded rows and nothing else: 20 * 152 bytes, with no header.
    EXPECT_EQ(OpenFileSizesIn(temporary.path()), std::vector<int64_t>{20 * 152});
    WritePattern(image);
    EXPECT_TRUE(PatternReadsBack(image));
    // Two rows are held at once. The pointer to row 2 must stay good after row 3 is fetched, and
    // both changes must be found again once the rows are released.
    uint8_t* first = image.GetRow(2);
    uint8_t* second = image.GetRow(3);
    first[0] = 0xEE;
    second[0] = 0xDD;
    image.ReleaseRow(first);
    image.ReleaseRow(second);
    EXPECT_EQ(image.ScanlinePtr(2)[0], 0xEE);
    EXPECT_EQ(image.ScanlinePtr(3)[0], 0xDD);
    // Moved into memory the content stays.
    image.SetFileStoreThreshold(int64_t(1) << 40);
    // The threshold was raised to 2^40 bytes first, so the 3,040 bytes now count as small enough
    // for memory.
    image.SetLocation(ieMemory);
    EXPECT_EQ(image.Location(), ieMemory);
    EXPECT_EQ(image.ScanlinePtr(3)[0], 0xDD);
    image.FreeImage(true);
    // Freeing must close the descriptor as well as remove the name, since an unlinked file keeps
    // its disk space for as long as it is open.
    EXPECT_TRUE(OpenFileSizesIn(temporary.path()).empty());
    EXPECT_TRUE(QDir(temporary.path()).isEmpty());
}

TEST(IEBitmap, ARowTheFullDiskCannotTakeBackFailsTheCallButNotTheImagesEnd)
{
    SmallDisk disk(64);
    if (!disk.Mounted())
        GTEST_SKIP() << SmallDisk::NeedsRoot;
    const TemporaryFolder folder(disk.Native());
    auto image = std::make_unique<TIEBitmap>();
    // With a threshold of zero even these 30,000 bytes go to the file.
    image->SetFileStoreThreshold(0);
    ASSERT_TRUE(image->Allocate(100, 100, ie24RGB));
    ASSERT_EQ(OpenFileSizesIn(disk.Native()).size(), 1u);
    disk.Fill();
    // Only the row's copy in memory changes here, so the full disk is not noticed yet.
    std::memset(image->ScanlinePtr(5), 0x55, 300);
    QString name;
    try {
        // Asking for another row forces row 5 back to the file. The write fails there, and the
        // error comes out of this call.
        image->ScanlinePtr(6);
        ADD_FAILURE() << "the row was not written back";
    } catch (const EWriteError& e) {
        const QString says = QStringLiteral("Cannot write the image store ");
        EXPECT_TRUE(e.Message().startsWith(says + QDir(disk.Native()).filePath(QStringLiteral("IMG"))))
            << e.Message().toStdString();
        // What follows the fixed words is the file's name, kept to check after the image is gone
        // that no such file remains.
        name = e.Message().mid(says.size());
    }
    // A row changed while the image goes away is dropped with its file.
    std::memset(image->ScanlinePtr(7), 0x77, 300);
    // The destructor meets the same full disk with row 7 changed. It must not throw, and it must
    // still close and remove the file.
    image.reset();
    EXPECT_TRUE(OpenFileSizesIn(disk.Native()).empty());
    EXPECT_FALSE(QFileInfo::exists(name));
}

TEST(IEBitmap, AWrappedPlatformBitmapIsWrittenInPlace)
{
    TBitmap bitmap(3, 2, pf24bit);
    TIEBitmap image;
    image.WrapVclBitmap(&bitmap, true);
    EXPECT_EQ(image.Location(), ieTBitmap);
    // Equal pointers show that the image works on the bitmap's own rows and holds no copy.
    EXPECT_EQ(image.ScanlinePtr(0), bitmap.ScanLine(0));
    image.SetRGB(2, 1, {10, 20, 30});
    // IEBgr lists blue first and RGB takes red first, so {10, 20, 30} comes back as RGB(30, 20,
    // 10).
    EXPECT_EQ(bitmap.PixelColor(2, 1), RGB(30, 20, 10));

    // A wrapped bitmap does not take 16-bit grey. The call succeeds with 8-bit grey instead and
    // gives the bitmap a ramp of 256 greys, so callers have to read the format back.
    ASSERT_TRUE(image.Allocate(4, 5, ie16g));
    EXPECT_EQ(image.PixelFormat(), ie8g);
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
    EXPECT_EQ(bitmap.Width(), 4);
    ASSERT_EQ(bitmap.Palette().size(), 256u);
    EXPECT_EQ(bitmap.Palette()[77], (TRGBQuad{77, 77, 77, 0}));

    // For 48-bit colour there is no such substitute: the call fails and leaves the image without a
    // size.
    EXPECT_FALSE(image.Allocate(4, 5, ieRGB48));
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
}

TEST(IEBitmap, ChangesMadeToTheWrappedBitmapAreSeenByTheNextGetter)
{
    TBitmap bitmap(3, 2, pf24bit);
    TIEBitmap image;
    image.WrapVclBitmap(&bitmap, true);
    // The bitmap is resized behind the image's back. The getters have to look at the bitmap again,
    // or they would report 3 x 2 and hand out rows that no longer exist.
    bitmap.SetSize(7, 9);
    EXPECT_EQ(image.Width(), 7);
    EXPECT_EQ(image.Height(), 9);
    EXPECT_EQ(image.ScanlinePtr(8), bitmap.ScanLine(8));

    bitmap.SetPixelFormat(pf8bit);
    std::vector<TRGBQuad> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    bitmap.SetPalette(ramp);
    EXPECT_EQ(image.PixelFormat(), ie8g);
    // One entry that is not its own grey level is enough to turn the format from 8-bit grey to
    // palette.
    ramp[5] = {1, 2, 3, 0};
    bitmap.SetPalette(ramp);
    EXPECT_EQ(image.PixelFormat(), ie8p);
    IEBgr colour;
    image.GetPaletteColor(5, colour);
    EXPECT_EQ(colour, (IEBgr{1, 2, 3}));
}

TEST(IEBitmap, FillWritesEveryRowAndSaysWhenItIsFull)
{
    TIEBitmap image(3, 4, ie32RGB);
    for (int y = 0; y < 4; ++y)
        image.ScanlinePtr(y)[3] = 0x42;
    // The fourth byte of each first pixel was set to 0x42 beforehand. The fill writes blue, green
    // and red and must leave that byte alone.
    image.Fill(double(clWhite));
    EXPECT_TRUE(image.Full());
    for (int y = 0; y < 4; ++y) {
        const uint8_t* row = image.ScanlinePtr(y);
        EXPECT_EQ(row[0], 255);
        EXPECT_EQ(row[2], 255);
        EXPECT_EQ(row[3], 0x42) << y;
        EXPECT_EQ(row[4 * 2 + 1], 255);
    }
    struct Case {
        TIEPixelFormat format;
        double value;
        bool full;
        IEBgr pixel;
    };
    // Fractions are cut, not rounded: 100.7 gives 100, and 0.5 of 255 gives 127. A 16-bit grey
    // shows its high byte, so 0x1234 reads as 0x12. For colour formats the value is a packed
    // colour, red first, read back here blue first.
    const Case cases[] = {
        {ie1g, 1, true, {255, 255, 255}},
        {ie1g, 0, false, {0, 0, 0}},
        {ie8g, 255, true, {255, 255, 255}},
        {ie8g, 100.7, false, {100, 100, 100}},
        {ie16g, 65535, true, {255, 255, 255}},
        {ie16g, 0x1234, false, {0x12, 0x12, 0x12}},
        {ie32f, 1.0, true, {255, 255, 255}},
        {ie32f, 0.5, false, {127, 127, 127}},
        {ie24RGB, double(RGB(1, 2, 3)), false, {3, 2, 1}},
        {ieRGB48, double(RGB(1, 2, 3)), false, {3, 2, 1}},
        {ieCMYK, double(RGB(255, 0, 0)), false, {0, 0, 255}},
        {ieCMYK, double(clWhite), true, {255, 255, 255}},
        {ieCIELab, double(clWhite), true, {255, 255, 255}},
        {ieCIELab, double(RGB(200, 30, 90)), false, {90, 30, 200}},  // within one step: bytes quantise L, a, b
    };
    for (const Case& c : cases) {
        TIEBitmap filled(5, 2, c.format);
        filled.Fill(c.value);
        EXPECT_EQ(filled.Full(), c.full) << int(c.format) << " " << c.value;
        const IEBgr pixel = filled.GetPixelRGB(4, 1);
        const int tolerance = c.format == ieCIELab ? 1 : 0;
        EXPECT_NEAR(pixel.b, c.pixel.b, tolerance) << int(c.format) << " " << c.value;
        EXPECT_NEAR(pixel.g, c.pixel.g, tolerance) << int(c.format) << " " << c.value;
        EXPECT_NEAR(pixel.r, c.pixel.r, tolerance) << int(c.format) << " " << c.value;
    }
}

TEST(IEBitmap, MergingTheAlphaChannelBlendsOverTheBackground)
{
    TIEBitmap image(2, 1, ie24RGB);
    image.SetRGB(0, 0, {0, 100, 200});
    image.SetRGB(1, 0, {0, 100, 200});
    // Setting one alpha value creates the channel, and the pixels not named start opaque at 255.
    image.SetAlpha(0, 0, 128);
    EXPECT_TRUE(image.HasAlphaChannel());
    EXPECT_EQ(image.GetAlpha(1, 0), 255);
    image.RemoveAlphaChannel(true, clWhite);
    EXPECT_FALSE(image.HasAlphaChannel());
    // Each byte is (colour * 128 + 255 * 127) / 255, cut to a whole number: 0 gives 127, 100 gives
    // 177 and 200 gives 227. The opaque neighbour keeps its colour.
    EXPECT_EQ(image.GetRGB(0, 0), (IEBgr{127, 177, 227}));
    EXPECT_EQ(image.GetRGB(1, 0), (IEBgr{0, 100, 200}));
}

TEST(IEBitmap, GreyScaleLooksAtThePixelsOfEveryColourFormat)
{
    struct Case {
        TIEPixelFormat format;
        double colour;
        bool grey;
    };
    // A difference of one step in one channel already counts as colour, as in 9, 9, 8. The 16-bit
    // grey format is grey whatever its value.
    const Case cases[] = {
        {ie24RGB, double(RGB(9, 9, 9)), true},     {ie24RGB, double(RGB(9, 9, 8)), false},
        {ie32RGB, double(RGB(1, 2, 3)), false},    {ieRGB48, double(RGB(50, 50, 50)), true},
        {ieRGB48, double(RGB(50, 51, 50)), false}, {ieCMYK, double(RGB(80, 80, 80)), true},
        {ieCMYK, double(RGB(80, 0, 80)), false},   {ieCIELab, double(RGB(0, 0, 255)), false},
        {ieCIELab, double(clWhite), true},         {ie16g, 7, true},
    };
    for (const Case& c : cases) {
        TIEBitmap image(3, 3, c.format);
        image.Fill(c.colour);
        EXPECT_EQ(image.IsGrayScale(), c.grey) << int(c.format) << " " << c.colour;
    }
}

TEST(IEBitmap, CopyingAPaletteImageCarriesItsColours)
{
    TIEBitmap source(2, 2, ie8p);
    source.SetPaletteColor(3, {10, 20, 30});
    source.SetByte(1, 1, 3);
    source.SetPaletteColor(300, {1, 1, 1});  // outside the palette: ignored
    TIEBitmap target;
    target.AssignImage(source);
    EXPECT_EQ(target.PixelFormat(), ie8p);
    EXPECT_EQ(target.PaletteCount(), 256);
    // The pixel stores only index 3, so this colour appears only if the palette came across with
    // the bytes.
    EXPECT_EQ(target.GetPixelRGB(1, 1), (IEBgr{10, 20, 30}));
    EXPECT_FALSE(target.IsAllZero());
    target.Fill(0);
    EXPECT_TRUE(target.IsAllZero());
}

}  // namespace
