// Portable maps, PCX, XPM and DDS files opened through the picture holder,
// under a ".bmp" or ".tga" name and under their own: the colours a user sees
// are the independent tool's.

#include "FormatOracles.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"

// Writes one small picture in several formats with outside tools, opens each file through TPicture
// and compares every pixel with the original. The graphic class follows the file's extension while
// the decoder follows its content: a portable map named a.tga gives a TImagingTarga, yet still
// shows the right colours.
TEST(ImagingByContent, PictureHolderOpensEveryFormatByContent)
{
    RegisterImaging();
    TempFolder folder;
    // 13 x 7 is 91 pixels, so there can be no more than 91 colours. The palette formats in the
    // table, 8-bit PCX and XPM, can therefore hold the picture exactly.
    folder.write(QStringLiteral("src.ppm"), PatternPpm(13, 7));
    struct Case {
        const char* command;  // writes the file from src.ppm
        const char* name;
        const char* graphicClass;
    } cases[] = {
        {"cp src.ppm", "a.tga", "TImagingTarga"},
        {"cp src.ppm", "a.ppm", "TImagingGraphic"},
        {"pnmtoplainpnm src.ppm >", "b.bmp", "TImagingBitmap"},
        {"ppmtopgm src.ppm >", "c.pgm", "TImagingGraphic"},
        {"ppmtopcx -24bit src.ppm >", "d.bmp", "TImagingBitmap"},
        {"ppmtopcx -8bit src.ppm >", "e.pcx", "TImagingGraphic"},
        {"ppmtoxpm -hexonly src.ppm >", "f.tga", "TImagingTarga"},
        {"ppmtoxpm -hexonly src.ppm >", "g.xpm", "TImagingGraphic"},
        {"convert src.ppm -define dds:compression=none", "h.bmp", "TImagingBitmap"},
        {"convert src.ppm -define dds:compression=none", "i.dds", "TImagingDDS"},
        {"pamtopam < src.ppm >", "j.pam", "TImagingGraphic"},
    };
    // Drops the 12-byte header, leaving red, green, blue triples from the top row down.
    const QByteArray pattern = PatternPpm(13, 7).mid(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const bool magick = QByteArray(c.command).startsWith("convert");
        // The "dds:" prefix makes ImageMagick write DDS whatever the extension says, which h.bmp
        // needs. The netpbm commands end in a redirection, so the file name simply follows them.
        Shell(folder,
              QStringLiteral("%1 %2%3 2>/dev/null")
                  .arg(QString::fromLatin1(c.command), magick ? QStringLiteral("dds:") : QString(), name));
        TPicture picture;
        picture.LoadFromFile(folder.path(name));
        ASSERT_NE(picture.Graphic(), nullptr);
        EXPECT_EQ(picture.Graphic()->ClassName(), QString::fromLatin1(c.graphicClass));
        // Pixels are read through TBitmap, so each class named in the table has to derive from it.
        auto* bitmap = dynamic_cast<TBitmap*>(picture.Graphic());
        ASSERT_NE(bitmap, nullptr);
        ASSERT_EQ(bitmap->Width(), 13);
        ASSERT_EQ(bitmap->Height(), 7);
        const bool grey = name.endsWith(QStringLiteral(".pgm"));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) {
                const TColor color = bitmap->PixelColor(x, y);
                // The last pixel, (12, 6), starts at (6 * 13 + 12) * 3 = 270, the final triple of
                // 273 bytes.
                const auto* o = reinterpret_cast<const uint8_t*>(pattern.constData()) + (y * 13 + x) * 3;
                if (grey) {
                    // netpbm's grey: (299 R + 587 G + 114 B) / 1000, rounded.
                    const int want = (299 * o[0] + 587 * o[1] + 114 * o[2] + 500) / 1000;
                    // Pure red, for example, gives (299 * 255 + 500) / 1000 = 76. One level of
                    // tolerance covers a different rounding of the same weights.
                    ASSERT_NEAR(GetRValue(color), want, 1) << x << "," << y;
                    continue;
                }
                ASSERT_EQ(GetRValue(color), o[0]) << x << "," << y;
                ASSERT_EQ(GetGValue(color), o[1]) << x << "," << y;
                ASSERT_EQ(GetBValue(color), o[2]) << x << "," << y;
            }
    }
}
