// Which class loads each extension once every picture class has registered, and
// what a file opened through the picture holder turns out to be.
#include "formats/registration/Registration.h"
#include "platform/core/Paths.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace {

// Checks the picture class registry in two steps: first which class an extension leads to, then
// what that class does with real bytes. The tests call RegisterPictureClasses themselves and then
// go through the static TPicture functions, so they can run alone or together in one process.
// Lookup works on the registered list, where a later entry hides an earlier one for the same
// extension. Loading a file picks the class by the name's extension, and that class then accepts
// or refuses the content.
QString classFor(const QString& extension)
{
    const TGraphicClass* found = TPicture::FindFileFormat(extension);
    // An extension without a class gives a null pointer, which becomes a string without text, so
    // the xyz row can sit in the same table as the others.
    return found ? found->name : QString();
}

}  // namespace

TEST(PictureRegistration, LastRegistrationOfAnExtensionDecides)
{
    RegisterPictureClasses();
    // The upper-case rows hold the lookup to ignoring case. The png rows show the rule at work:
    // TPNGGraphic and, after it, TPNGObject are both listed for png, and the later one is found.
    const std::pair<const char*, const char*> expected[] = {
        {"jpg", "TJPEGImage"},      {"JPEG", "TJPEGImage"},     {"bmp", "TImagingBitmap"},  {"dib", "TImagingBitmap"},
        {"gif", "TGIFImage"},       {"GIF", "TGIFImage"},       {"png", "TPNGObject"},      {"PNG", "TPNGObject"},
        {"wmf", "TMetafile"},       {"emf", "TMetafile"},       {"ico", "TIcon"},           {"tga", "TImagingTarga"},
        {"psd", "TImagingGraphic"}, {"pdd", "TImagingGraphic"}, {"tif", "TImagingGraphic"}, {"tiff", "TImagingGraphic"},
        {"pcx", "TImagingGraphic"}, {"xpm", "TImagingGraphic"}, {"pbm", "TImagingGraphic"}, {"pgm", "TImagingGraphic"},
        {"ppm", "TImagingGraphic"}, {"pam", "TImagingGraphic"}, {"pfm", "TImagingGraphic"}, {"jp2", "TImagingGraphic"},
        {"j2k", "TImagingGraphic"}, {"j2c", "TImagingGraphic"}, {"jpx", "TImagingGraphic"}, {"jpc", "TImagingGraphic"},
        {"dds", "TImagingDDS"},     {"mng", "TImagingMNG"},     {"jng", "TImagingJNG"},     {"jfif", "TImagingJpeg"},
        {"JPE", "TImagingJpeg"},    {"jif", "TImagingJpeg"},    {"", "TOleGraphic"},        {"xyz", ""},
    };
    for (const auto& [extension, className] : expected)
        EXPECT_EQ(classFor(extension), className) << extension;
}

TEST(PictureRegistration, TheLaterUnitsRegisterInTheirOrder)
{
    RegisterPictureClasses();
    const auto& formats = TPicture::FileFormats();
    // Must stop the test here, because the unsigned subtraction below would wrap on a list shorter
    // than the tail.
    ASSERT_GE(formats.size(), 6u);
    const std::tuple<const char*, const char*, const char*> tail[] = {
        {"jpeg", "TJPEGImage", "JPEG Image File"},
        {"jpg", "TJPEGImage", "JPEG Image File"},
        {"png", "TPNGGraphic", "Portable network graphics (skinned controls)"},
        {"", "TOleGraphic", ""},
        {"png", "TPNGObject", "Portable Network Graphics"},
        {"gif", "TGIFImage", "GIF Image"},
    };
    // The tail is compared from the end, so classes registered earlier may change in number: with
    // 40 entries the comparison would start at index 34.
    const size_t first = formats.size() - std::size(tail);
    for (size_t i = 0; i < std::size(tail); ++i) {
        const auto& [extension, className, description] = tail[i];
        EXPECT_EQ(formats[first + i].extension, extension) << i;
        EXPECT_EQ(formats[first + i].graphicClass.name, className) << i;
        EXPECT_EQ(formats[first + i].description, description) << i;
    }
}

TEST(PictureRegistration, TheSkinnedControlsPngClassReadsAndWritesPng)
{
    RegisterPictureClasses();
    const TGraphicClass* png = nullptr;
    // Looking up png by extension would give TPNGObject, so the hidden class is found by walking
    // the list for its name.
    for (const TFileFormatEntry& entry : TPicture::FileFormats())
        if (entry.graphicClass.name == "TPNGGraphic")
            png = &entry.graphicClass;
    ASSERT_NE(png, nullptr);
    QImage written(4, 3, QImage::Format_ARGB32);
    // One opaque pixel on a transparent ground shows in a single round trip that place, colour and
    // alpha survive.
    written.fill(qRgba(0, 0, 0, 0));
    written.setPixel(2, 1, qRgba(200, 10, 60, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(written.save(&buffer, "PNG"));
    const std::unique_ptr<TGraphic> graphic = png->create();
    TMemoryStream in(bytes);
    graphic->LoadFromStream(in);
    ASSERT_EQ(graphic->Width(), 4);
    ASSERT_EQ(graphic->Height(), 3);
    TMemoryStream out;
    graphic->SaveToStream(out);
    const QImage back = QImage::fromData(out.Bytes(), "PNG");
    EXPECT_EQ(back.pixel(2, 1), qRgba(200, 10, 60, 255));
    EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);

    // Two kinds of bad input: a foreign signature, and a true PNG cut at 20 bytes, which ends
    // inside its header chunk, after the width and before the height.
    const QByteArray notPng[] = {QByteArray("BM\0\0", 4), bytes.left(20)};
    for (const QByteArray& bad : notPng) {
        TMemoryStream stream(bad);
        try {
            png->create()->LoadFromStream(stream);
            ADD_FAILURE() << "no PNG: " << bad.toHex().constData();
        } catch (const EInvalidGraphic& e) {
            EXPECT_TRUE(e.Message().startsWith("PNG image is not valid")) << e.Message().toStdString();
        }
    }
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
    // SaveToFile writes bitmap data whatever the extension says, so this file has a png name
    // without PNG content and must be refused below.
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

    // PNG data under a ".bmp" name opens by content; under its own name the PNG class reads it.
    QImage written(3, 2, QImage::Format_RGB32);
    written.fill(Qt::white);
    written.setPixel(1, 1, qRgb(200, 10, 60));
    ASSERT_TRUE(written.save(dir.filePath("real.png"), "PNG"));
    ASSERT_TRUE(QFile::copy(dir.filePath("real.png"), dir.filePath("real.bmp")));
    const QString pngData = ToDrivePath(dir.filePath("real.png"));
    const QString misnamed = ToDrivePath(dir.filePath("real.bmp"));
    // The same bytes are loaded under two names. The name alone decides the class, and both
    // classes must still show the pixel at (1, 1) in its colour.
    for (const auto& [name, className] : {std::pair{misnamed, "TImagingBitmap"}, std::pair{pngData, "TPNGObject"}}) {
        TPicture loaded;
        loaded.LoadFromFile(name);
        ASSERT_NE(loaded.Graphic(), nullptr);
        EXPECT_EQ(loaded.Graphic()->ClassName(), className);
        TBitmap seen(3, 2);
        seen.Canvas().StretchDraw(Rect(0, 0, 3, 2), *loaded.Graphic());
        EXPECT_EQ(seen.PixelColor(1, 1), RGB(200, 10, 60)) << className;
    }

    try {
        picture.LoadFromFile(ToDrivePath(dir.filePath("notes.xyz")));
        FAIL() << "an unknown extension must raise";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Unknown picture file extension (.xyz)");
    }
}
