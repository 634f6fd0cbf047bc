// Which class loads each extension once every picture class has registered, and
// what a file opened through the picture holder turns out to be.
#include "formats/registration/Registration.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString classFor(const QString& extension)
{
    const TGraphicClass* found = TPicture::FindFileFormat(extension);
    return found ? found->name : QString();
}

} // namespace

TEST(PictureRegistration, LastRegistrationOfAnExtensionDecides)
{
    RegisterPictureClasses();
    const std::pair<const char*, const char*> expected[] = {
        {"jpg", "TJPEGImage"},       {"JPEG", "TJPEGImage"},  {"bmp", "TImagingBitmap"},
        {"dib", "TImagingBitmap"},   {"png", "TPNGObject"},   {"gif", "TGIFImage"},  {"GIF", "TGIFImage"},   {"PNG", "TPNGObject"},
        {"tga", "TImagingTarga"},    {"wmf", "TMetafile"},    {"emf", "TMetafile"},
        {"ico", "TIcon"},            {"", "TOleGraphic"},
        {"jfif", "TImagingJpeg"},    {"JPE", "TImagingJpeg"},  {"jif", "TImagingJpeg"},
        {"jp2", "TImagingGraphic"},  {"j2k", "TImagingGraphic"}, {"jpc", "TImagingGraphic"},
    };
    for (const auto& [extension, className] : expected)
        EXPECT_EQ(classFor(extension), className) << extension;
}

TEST(PictureRegistration, ImagingExtensionsReadByContentOthersByName)
{
    RegisterPictureClasses();
    QTemporaryDir dir;
    TBitmap source(3, 2);
    source.SetPixelColor(2, 1, RGB(10, 200, 30));
    const QString tga = ToDrivePath(dir.filePath("bitmap.tga"));
    const QString png = ToDrivePath(dir.filePath("bitmap.png"));
    source.SaveToFile(tga);
    source.SaveToFile(png);

    // Windows-bitmap data under a ".tga" name opens as the bitmap it is.
    TPicture picture;
    picture.LoadFromFile(tga);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TImagingTarga");
    TBitmap shown(picture.Width(), picture.Height());
    shown.Canvas().StretchDraw(Rect(0, 0, 3, 2), *picture.Graphic());
    EXPECT_EQ(shown.PixelColor(2, 1), RGB(10, 200, 30));
    EXPECT_EQ(shown.PixelColor(0, 0), clWhite);

    // The PNG class reads PNG only.
    EXPECT_THROW(picture.LoadFromFile(png), Exception);

    try {
        picture.LoadFromFile(ToDrivePath(dir.filePath("notes.xyz")));
        FAIL() << "an unknown extension must raise";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Unknown picture file extension (.xyz)");
    }
}
