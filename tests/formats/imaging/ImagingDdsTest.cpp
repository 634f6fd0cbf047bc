// DDS reading and writing: ImageMagick's files against Pillow's decode, our
// files read back by Pillow, and hand-made cube maps, volumes and pitches.

#include "FormatOracles.h"

#include "formats/imaging/ImagingComponents.h"
#include "formats/imaging/ImagingDds.h"
#include "formats/imaging/ImagingStreamUtils.h"

#include <QtEndian>
#include <cstdlib>
#include <cstring>

namespace {

// The helpers assemble 128-byte DDS headers in memory, run the loader on them and compare pixels
// with an outside decoder. Two tests convert through command-line tools in a temporary folder, one
// going from foreign files to our loader and the other from our writer to foreign decoders. The
// remaining tests join a hand-made header to raw pixel bytes, or save image arrays and inspect the
// stream. RegisterImaging comes first in each test, since the loads and saves go through the
// registered formats. Loader results such as the mip count are read from global options, so they
// must be checked before another load.
struct DdsLayout {
    int width = 4, height = 4;
    // The flags, zero pitch and 32 bits describe tightly packed rows: a default picture needs 4 x
    // 4 x 4 = 64 bytes of pixels after the header. Tests add 0x20000 when they set a mip count and
    // 0x800000 when they set a depth.
    uint32_t flags = 0x1007 | 0x80000;
    uint32_t pitch = 0;
    uint32_t depth = 0, mipMaps = 0;
    uint32_t pfFlags = 0x40, fourCC = 0, bits = 32;
    // The masks apply to the little-endian pixel value, so the default order in the file is blue,
    // green, red, unused byte. A zero alpha mask makes the picture opaque whatever the fourth byte
    // holds.
    uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0};  // red, green, blue, alpha
    uint32_t caps = 0x1000, caps2 = 0;
};

QByteArray DdsHeader(const DdsLayout& l)
{
    // Offsets below count from the start of the file, including the four magic bytes. The stored
    // header size is therefore 128 - 4 = 124, and fields not set here stay zero.
    QByteArray h(128, 0);
    auto* p = reinterpret_cast<uint8_t*>(h.data());
    std::memcpy(p, "DDS ", 4);
    PutLE32(p + 4, 124);
    PutLE32(p + 8, l.flags);
    PutLE32(p + 12, uint32_t(l.height));
    PutLE32(p + 16, uint32_t(l.width));
    PutLE32(p + 20, l.pitch);
    PutLE32(p + 24, l.depth);
    PutLE32(p + 28, l.mipMaps);
    // The pixel format is a nested record of 32 bytes, from offset 76 up to the caps at 108, and
    // it stores its own size first.
    PutLE32(p + 76, 32);
    PutLE32(p + 80, l.pfFlags);
    PutLE32(p + 84, l.fourCC);
    PutLE32(p + 88, l.bits);
    for (int i = 0; i < 4; ++i)
        PutLE32(p + 92 + 4 * i, l.masks[i]);
    PutLE32(p + 108, l.caps);
    PutLE32(p + 112, l.caps2);
    return h;
}

// Every image of a DDS file (not just the first).
bool LoadAll(const QByteArray& bytes, TDynImageDataArray& images)
{
    TMemoryStream stream(bytes);
    // The format object is called directly, so neither a file name nor content detection plays a
    // part here.
    return FormatRegistryFindByClass<TDDSFileFormat>()->LoadImagesFromStream(stream, images, false);
}

// Compares with an RGBA decode, each channel within the tolerance.
void ExpectNear(const TImageData& source, const QByteArray& rgba, int tolerance)
{
    Image decoded;
    // The conversion works on a clone because the source is const and callers may still need its
    // original format. A failed ASSERT leaves this helper only; the calling test runs on.
    ASSERT_TRUE(ImageClone(source, decoded.d));
    ASSERT_TRUE(ImageConvert(decoded.d, ifA8R8G8B8));
    const TImageData& image = decoded.d;
    ASSERT_EQ(rgba.size(), qsizetype(image.Width) * image.Height * 4);
    // Collecting the largest difference gives one failure per picture instead of one for each bad
    // pixel.
    int worst = 0;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const Color32 c = ImageGetPixel32(image, x, y);
            const auto* o = reinterpret_cast<const uint8_t*>(rgba.constData()) + (y * image.Width + x) * 4;
            const int got[4] = {c.R, c.G, c.B, c.A};
            // Fully transparent pixels show no colour (decoders differ in the colour they keep).
            for (int k = got[3] == 0 && o[3] == 0 ? 3 : 0; k < 4; ++k)
                worst = std::max(worst, std::abs(got[k] - int(o[k])));
        }
    EXPECT_LE(worst, tolerance);
}

// QByteArray copies the buffer, so the result stays valid after the image is freed or converted.
QByteArray Bytes(const TImageData& image) { return QByteArray(reinterpret_cast<char*>(image.Bits.get()), image.Size); }

}  // namespace

TEST(ImagingDds, MatchesPillow)
{
    RegisterImaging();
    TempFolder folder;
    folder.write(QStringLiteral("src.ppm"), PatternPpm(16, 8));
    // The alpha ramp i/w runs from 0 in the left column to 15/16 in the right one, so the DXT5 and
    // uncompressed cases carry transparent and partly transparent pixels.
    Shell(folder,
          QStringLiteral("convert src.ppm \\( +clone -fx 'i/w' \\) -alpha off -compose copy_opacity -composite a.png"));
    struct Case {
        const char* command;
        DataFormat format;
        // The count includes the full-size picture: mipmaps=3 gives 4 levels, and the default
        // chain of a 16 x 8 picture is 16, 8, 4, 2, 1 wide, hence 5.
        int levels;
        // Block decoders may round interpolated colours differently by one step; uncompressed
        // pixels must agree exactly.
        int tolerance;
    } cases[] = {
        {"convert src.ppm -define dds:compression=dxt1 -define dds:mipmaps=0 t.dds", ifDXT1, 1, 1},
        {"convert a.png -define dds:compression=dxt5 -define dds:mipmaps=3 t.dds", ifDXT5, 4, 1},
        {"convert a.png -define dds:compression=dxt5 t.dds", ifDXT5, 5, 1},
        {"convert a.png -define dds:compression=none -define dds:mipmaps=0 t.dds", ifA8R8G8B8, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Shell(folder, QString::fromLatin1(c.command));
        TDynImageDataArray all;
        ASSERT_TRUE(LoadAll(folder.read(QStringLiteral("t.dds")), all));
        ASSERT_EQ(int(all.size()), c.levels);
        // This must stay ahead of the LoadFile call below, which loads the file again.
        EXPECT_EQ(OptionGet(TDDSFileFormat::LoadedMipMapCountOption), c.levels);
        EXPECT_EQ(all[0].Format, c.format);
        for (int i = 0; i < c.levels; ++i) {
            // Block images keep whole blocks: 16 x 8, 8 x 4, then 4 x 4.
            EXPECT_EQ(all[size_t(i)].Width, c.format == ifA8R8G8B8 ? 16 >> i : std::max(16 >> i, 4)) << i;
        }
        Image first;
        ASSERT_TRUE(LoadFile(folder, QStringLiteral("t.dds"), first.d));
        ExpectNear(first.d, PillowRgba(folder.native(QStringLiteral("t.dds"))), c.tolerance);
    }
}

TEST(ImagingDds, WrittenFilesReadBackInPillow)
{
    RegisterImaging();
    TempFolder folder;
    folder.write(QStringLiteral("src.ppm"), PatternPpm(16, 8));
    // Here the ramp is vertical, j/h from 0 to 7/8, so alpha varies between rows.
    Shell(folder,
          QStringLiteral("convert src.ppm \\( +clone -fx 'j/h' \\) -alpha off -compose copy_opacity -composite a.png"));
    Image source;
    ASSERT_TRUE(LoadBytes(Shell(folder, QStringLiteral("convert a.png tga:-")), source.d));
    for (DataFormat format : {ifA8R8G8B8, ifX8R8G8B8, ifDXT1, ifDXT3, ifDXT5}) {
        SCOPED_TRACE(int(format));
        Image image;
        ASSERT_TRUE(ImageClone(source.d, image.d));
        ASSERT_TRUE(ImageConvert(image.d, format));
        const QByteArray bytes = SaveBytes(QStringLiteral("dds"), image.d);
        // 0x81007 lacks the 0x20000 bit that a file with several levels carries.
        EXPECT_EQ(qFromLittleEndian<uint32_t>(bytes.constData() + 8), 0x81007u);  // one level
        folder.write(QStringLiteral("ours.dds"), bytes);
        Image reread;
        ASSERT_TRUE(LoadBytes(bytes, reread.d));
        EXPECT_EQ(reread.d.Format, format);
        // The stored bytes are compared before the conversion below, so block data must survive
        // the round trip unchanged, without any tolerance.
        EXPECT_EQ(Bytes(reread.d), Bytes(image.d));
        ImageConvert(reread.d, ifA8R8G8B8);
        // Pillow reads 32-bit files without alpha as 24-bit ones: ImageMagick decodes those.
        const QByteArray oracle = format == ifX8R8G8B8
            ? Shell(folder, QStringLiteral("convert ours.dds -depth 8 rgba:-"))
            : PillowRgba(folder.native(QStringLiteral("ours.dds")));
        // The comparison relies on enum order: the block formats must be numbered from ifDXT1
        // upwards and the two 32-bit formats below it.
        ExpectNear(reread.d, oracle, format >= ifDXT1 ? 1 : 0);
    }
}

TEST(ImagingDds, PictureClassWritesItsCompression)
{
    RegisterImaging();
    TImagingDDS graphic;
    // 64 bytes of 0xFF make a white 4 x 4 picture, one block in the DXT formats. White survives
    // each compression exactly, so the pixel check needs no tolerance.
    TMemoryStream source(DdsHeader(DdsLayout()) + QByteArray(64, '\xFF'));
    graphic.LoadFromStream(source);
    for (auto [compression, code] : {std::pair{TImagingDDS::dcNone, "\0\0\0\0"},
                                     {TImagingDDS::dcDXT1, "DXT1"},
                                     {TImagingDDS::dcDXT3, "DXT3"},
                                     {TImagingDDS::dcDXT5, "DXT5"}}) {
        graphic.Compression = compression;
        TMemoryStream out;
        graphic.SaveToStream(out);
        // Offset 84 holds the compression code. The explicit length of 4 matters for dcNone, whose
        // code would otherwise end at its first zero byte.
        EXPECT_EQ(out.Bytes().mid(84, 4), QByteArray(code, 4)) << int(compression);
        Image back;
        ASSERT_TRUE(LoadBytes(out.Bytes(), back.d));
        ImageConvert(back.d, ifA8R8G8B8);
        EXPECT_EQ(ImageGetPixel32(back.d, 3, 3).Color, 0xFFFFFFFFu);
    }
}

TEST(ImagingDds, MipMapLevelsAreWrittenAtTheirSizes)
{
    RegisterImaging();
    TDynImageDataArray levels;
    levels.resize(5);
    // The sides are 64, 32, 16, 8 and 4, each half of the one before, so the images already fit as
    // a mip chain.
    for (int i = 0; i < 5; ++i)
        ImageAllocate(64 >> i, 64 >> i, ifA8R8G8B8, levels[size_t(i)]);
    // Each level gets its own fill byte, 1, 11, 21, 31 and 41, so a swapped or repeated level
    // would show in the comparison.
    for (int i = 0; i < 5; ++i)
        std::memset(levels[size_t(i)].Bits.get(), 10 * i + 1, size_t(levels[size_t(i)].Size));
    TDDSFileFormat* dds = FormatRegistryFindByClass<TDDSFileFormat>();
    TMemoryStream stream;
    ASSERT_TRUE(dds->SaveImagesToStream(stream, levels, false));
    const QByteArray bytes = stream.Bytes();
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    // 0xA1007 is the one-level value 0x81007 plus 0x20000; the level count itself follows at
    // offset 28.
    EXPECT_EQ(qFromLittleEndian<uint32_t>(p + 8), 0xA1007u);
    EXPECT_EQ(qFromLittleEndian<uint32_t>(p + 28), 5u);
    EXPECT_EQ(qFromLittleEndian<uint32_t>(p + 108), 0x401008u);
    TDynImageDataArray all;
    ASSERT_TRUE(LoadAll(bytes, all));
    ASSERT_EQ(all.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Bytes(all[size_t(i)]), Bytes(levels[size_t(i)])) << i;

    // A level of another format is converted at its place.
    ImageConvert(levels[3], ifR8G8B8);
    TMemoryStream converted;
    ASSERT_TRUE(dds->SaveImagesToStream(converted, levels, false));
    TDynImageDataArray back;
    ASSERT_TRUE(LoadAll(converted.Bytes(), back));
    EXPECT_EQ(back[3].Format, ifA8R8G8B8);
    // Level 3 was filled with 31, which is 0x1F. Its alpha was lost in the 24-bit format, so it
    // comes back as 0xFF rather than 0x1F.
    EXPECT_EQ(ImageGetPixel32(back[3], 1, 1).Color, 0xFF1F1F1Fu);

    // A level of another size is resized to its place: a uniform 5 x 5 level becomes 16 x 16 of its colour.
    ImageAllocate(5, 5, ifA8R8G8B8, levels[2]);
    std::memset(levels[2].Bits.get(), 0x55, size_t(levels[2].Size));
    TMemoryStream resized;
    ASSERT_TRUE(dds->SaveImagesToStream(resized, levels, false));
    TDynImageDataArray chainBack;
    ASSERT_TRUE(LoadAll(resized.Bytes(), chainBack));
    ASSERT_EQ(chainBack.size(), 5u);
    EXPECT_EQ(chainBack[2].Width, 16);
    EXPECT_EQ(Bytes(chainBack[2]), QByteArray(16 * 16 * 4, '\x55'));

    // Both cube map and volume asked: the cube map stays.
    OptionSet(TDDSFileFormat::SaveCubeMapOption, -1);
    OptionSet(TDDSFileFormat::SaveVolumeOption, -1);
    dds->ValidateOptions();
    EXPECT_EQ(OptionGet(TDDSFileFormat::SaveVolumeOption), 0);
    EXPECT_EQ(OptionGet(TDDSFileFormat::SaveCubeMapOption), -1);
    // Options are global and outlive the test, so the cube map switch is turned off again for
    // later saves.
    OptionSet(TDDSFileFormat::SaveCubeMapOption, 0);
}

TEST(ImagingDds, CubeMapsVolumesAndPitches)
{
    RegisterImaging();
    // A cube map of six 2 x 2 faces, one level.
    DdsLayout cube;
    cube.width = cube.height = 2;
    // 0x200 marks a cube map and 0xFC00 has six bits set, one for each face present. With 0x200
    // alone the loader refuses the file.
    cube.caps2 = 0x200 | 0xFC00;
    QByteArray cubeData;
    // A face takes 2 x 2 x 4 = 16 bytes and is filled with its number from 1, so the last face
    // must start with 6.
    for (int face = 0; face < 6; ++face)
        cubeData += QByteArray(16, char(face + 1));
    TDynImageDataArray faces;
    ASSERT_TRUE(LoadAll(DdsHeader(cube) + cubeData, faces));
    ASSERT_EQ(faces.size(), 6u);
    EXPECT_EQ(OptionGet(TDDSFileFormat::LoadedDepthOption), 6);
    EXPECT_EQ(OptionGet(TDDSFileFormat::LoadedCubeMapOption), -1);
    EXPECT_EQ(faces[5].Bits[0], 6);

    // A volume of depth 4 with 3 levels: 4 + 2 + 1 slices of 4 x 4, 2 x 2, 1 x 1.
    DdsLayout volume;
    volume.flags |= 0x800000 | 0x20000;
    volume.depth = 4;
    volume.mipMaps = 3;
    volume.caps2 = 0x200000;
    TDynImageDataArray slices;
    ASSERT_TRUE(LoadAll(DdsHeader(volume) + QByteArray(4 * 64 + 2 * 16 + 4, 7), slices));
    ASSERT_EQ(slices.size(), 7u);
    // Slices are stored level by level: 0 to 3 are 4 x 4, 4 and 5 are 2 x 2, and 6 is 1 x 1.
    EXPECT_EQ(slices[4].Width, 2);
    EXPECT_EQ(slices[6].Width, 1);
    EXPECT_EQ(OptionGet(TDDSFileFormat::LoadedVolumeOption), -1);
    // A depth beyond the data is bounded by the slices present.
    volume.depth = 1000000;
    // The mip flag stays set while the count is zero, which must still load as one level. The data
    // holds 3 slices of 64 bytes, so 3 images are expected.
    volume.mipMaps = 0;
    TDynImageDataArray few;
    ASSERT_TRUE(LoadAll(DdsHeader(volume) + QByteArray(3 * 64, 7), few));
    EXPECT_EQ(few.size(), 3u);
    // A mip count beyond the picture's own chain is bounded by it.
    DdsLayout mips;
    mips.flags |= 0x20000;
    mips.mipMaps = 40;
    TDynImageDataArray chain;
    // A 4 x 4 picture shrinks to 2 x 2 and 1 x 1, taking 64 + 16 + 4 bytes, so 3 of the 40
    // announced levels exist.
    ASSERT_TRUE(LoadAll(DdsHeader(mips) + QByteArray(64 + 16 + 4, 1), chain));
    EXPECT_EQ(chain.size(), 3u);

    // 32-bit RGB with blue in the third byte: red and blue are exchanged into place.
    DdsLayout swapped;
    swapped.width = 1, swapped.height = 1;
    swapped.masks[0] = 0xFF, swapped.masks[2] = 0xFF0000;
    Image image;
    // Red is the lowest byte, 0x10, and blue the third, 0x30, which gives 0x102030 after the
    // exchange. The zero fourth byte must not become alpha.
    ASSERT_TRUE(LoadBytes(DdsHeader(swapped) + QByteArray("\x10\x20\x30\x00", 4), image.d));
    EXPECT_EQ(image.d.Format, ifX8R8G8B8);
    EXPECT_EQ(ImageGetPixel32(image.d, 0, 0).Color, 0xFF102030u);

    // Pitched rows: 3 x 2 pixels of 3 bytes in rows of 12 bytes.
    DdsLayout pitched;
    pitched.width = 3, pitched.height = 2;
    pitched.flags = 0x1007 | 0x8;
    pitched.bits = 24;
    pitched.pitch = 12;
    Image rows;
    // A row holds 3 x 3 = 9 bytes of pixels and 3 of padding. The XYZ fillers must be gone from
    // the loaded image, leaving 18 bytes.
    ASSERT_TRUE(LoadBytes(DdsHeader(pitched) + QByteArray("abcdefghiXYZjklmnopqrXYZ"), rows.d));
    EXPECT_EQ(Bytes(rows.d), QByteArray("abcdefghijklmnopqr"));
}

TEST(ImagingDds, DamagedFilesAreRefused)
{
    RegisterImaging();
    DdsLayout odd;
    odd.bits = 16;
    // The blue mask 0x1E has four bits where the usual 5-5-5 layout has 0x1F, so the masks match
    // no known 16-bit format.
    odd.masks[0] = 0x7C00, odd.masks[1] = 0x3E0, odd.masks[2] = 0x1E;
    DdsLayout shortPitch;
    shortPitch.flags = 0x1007 | 0x8;
    shortPitch.pitch = 8;
    DdsLayout noFaces;
    noFaces.caps2 = 0x200;
    DdsLayout huge;
    // The claimed size must be refused from the header, since 60000 x 60000 pixels of 4 bytes
    // would need 14.4 billion bytes.
    huge.width = huge.height = 60000;
    DdsLayout empty;
    empty.width = 0;
    struct Case {
        QByteArray file;
        const char* message;
    } cases[] = {
        {DdsHeader(odd) + QByteArray(32, 0), "The DDS pixel format (flags 0x40, code 0x0, 16 bits) is not supported."},
        {DdsHeader(shortPitch) + QByteArray(64, 0), "The DDS pitch of 8 bytes is shorter than a row of 16 bytes."},
        {DdsHeader(noFaces) + QByteArray(64, 0), "The DDS cube map holds no faces."},
        {DdsHeader(huge) + QByteArray(64, 0), "Picture of 60000 x 60000 pixels is too large"},
        {DdsHeader(empty) + QByteArray(64, 0), "The DDS surface is 0 x 4 pixels."},
        {DdsHeader(DdsLayout()) + QByteArray(15, 0), "The DDS file holds 15 bytes of pixel data, less than one row."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ExpectRefused(c.file, c.message);
    }
}
