// The picture holder's registry of graphic classes by extension, and the
// loader for files without an extension.

#include "Oracle.h"

#include "platform/core/Paths.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/OleGraphic.h"
#include "platform/graphics/Picture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A format that reads any bytes starting with "FAKE" as a 3 x 2 picture.
class TFakeGraphic : public TGraphic {
public:
    QString ClassName() const override { return QStringLiteral("TFakeGraphic"); }
    int Width() const override { return loaded_ ? 3 : 0; }
    int Height() const override { return loaded_ ? 2 : 0; }
    bool Empty() const override { return !loaded_; }
    void LoadFromStream(TStream& stream) override
    {
        // Zero-filled, so a stream shorter than four bytes fails the comparison below instead of
        // leaving stray bytes in it.
        char head[4] = {};
        stream.Read(head, 4);
        // Just the first four bytes count, which is why "FAKE and more" loads as well as "FAKE".
        if (QByteArray(head, 4) != "FAKE")
            throw EInvalidGraphic(QStringLiteral("not fake"));
        // Set after the check, so a refused stream leaves an unloaded object empty, with width and
        // height 0.
        loaded_ = true;
    }
    void SaveToStream(TStream& stream) override { stream.WriteBuffer("FAKE", 4); }
    void Draw(TCanvas&, const TRect&) override {}

private:
    bool loaded_ = false;
};

// Looks the extension up in the registry and gives the name of the class found. No match gives a
// null string, which the tests compare with QString().
QString ClassFor(const QString& extension)
{
    const TGraphicClass* found = TPicture::FindFileFormat(extension);
    return found ? found->name : QString();
}

// Runs the action and returns the text of the platform Exception it throws. Other exception types
// are not caught and fail the test. When nothing is thrown the returned marker differs from each
// expected message, so a missing error shows up as a mismatch.
std::string MessageRaisedBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message().toStdString();
    }
    return "(no error)";
}

}  // namespace

// The registry is shared by the tests of this process and others may have added classes, so the
// sizes are checked as lower bounds and only the leading entries by position.
TEST(Picture, RegistryStartsWithThePlatformClasses)
{
    const auto& formats = TPicture::FileFormats();
    ASSERT_GE(formats.size(), 4u);
    const char* expected[4][2] = {{"wmf", "TMetafile"}, {"emf", "TMetafile"}, {"ico", "TIcon"}, {"bmp", "TBitmap"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(formats[size_t(i)].extension, QLatin1String(expected[i][0]));
        EXPECT_EQ(formats[size_t(i)].graphicClass.name, QLatin1String(expected[i][1]));
        // The name is plain data beside the factory, so an object is really created to prove that
        // both mean the same class.
        EXPECT_EQ(formats[size_t(i)].graphicClass.create()->ClassName(), QLatin1String(expected[i][1]));
        EXPECT_EQ(formats[size_t(i)].descriptionId, 0);
    }
    const auto& clipboard = TPicture::ClipboardFormats();
    ASSERT_GE(clipboard.size(), 3u);
    EXPECT_EQ(clipboard[0].format, unsigned(CF_METAFILEPICT));
    EXPECT_EQ(clipboard[1].format, unsigned(CF_ENHMETAFILE));
    EXPECT_EQ(clipboard[2].format, unsigned(CF_BITMAP));
    EXPECT_EQ(clipboard[1].graphicClass.name, QStringLiteral("TMetafile"));
    EXPECT_EQ(clipboard[2].graphicClass.name, QStringLiteral("TBitmap"));
}

// Named clipboard formats get one number per name, in any case; a format no
// class is registered for is refused, a bitmap block becomes a bitmap.
TEST(Picture, ClipboardFormatsByName)
{
    const unsigned gif = TPicture::RegisterClipboardFormatName(QStringLiteral("GIF Image"));
    // Windows numbers registered clipboard formats from 0xC000 up, which keeps them clear of
    // predefined ones such as CF_BITMAP.
    EXPECT_GE(gif, 0xC000u);
    EXPECT_EQ(TPicture::RegisterClipboardFormatName(QStringLiteral("gif image")), gif);
    const unsigned own = TPicture::RegisterClipboardFormatName(QStringLiteral("Pixvale test picture"));
    EXPECT_NE(own, gif);

    TBitmap green(3, 1, pf24bit);
    green.Canvas().Brush.Color = clLime;
    green.Canvas().FillRect(Rect(0, 0, 3, 1));
    TPicture picture;
    // Having a number is not enough: this name was never tied to a graphic class, so the load
    // throws, and the holder must still have no graphic afterwards.
    EXPECT_THROW(picture.LoadFromClipboardFormat(own, green.ToDIB(), {}), EInvalidGraphic);
    EXPECT_EQ(picture.Graphic(), nullptr);
    picture.LoadFromClipboardFormat(CF_BITMAP, green.ToDIB(), {});
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 3);
    // The last of the three pixels is read, so the whole row has to survive the trip through the
    // DIB block, where its 9 bytes are padded to 12.
    EXPECT_EQ(picture.Bitmap().Canvas().Pixel(2, 0), clLime);
}

// Follows one extension through the registry as registrations are added and removed. A later entry
// hides an earlier one without replacing it, so removing the later one brings the earlier one
// back.
TEST(Picture, LastRegistrationWinsWhateverTheCase)
{
    RegisterJPEGUnit();
    EXPECT_EQ(ClassFor(QStringLiteral("jpg")), QStringLiteral("TJPEGImage"));
    EXPECT_EQ(ClassFor(QStringLiteral("JPEG")), QStringLiteral("TJPEGImage"));
    EXPECT_EQ(TPicture::FileFormats().back().description, QStringLiteral("JPEG Image File"));

    // Registered in capitals on purpose: the entry is stored as "bmp", and lookups below succeed
    // in mixed case and with a leading dot.
    TPicture::RegisterFileFormat(QStringLiteral("BMP"), QStringLiteral("Fake"),
                                 GraphicClassOf<TFakeGraphic>(QStringLiteral("TFakeGraphic")));
    EXPECT_EQ(TPicture::FileFormats().back().extension, QStringLiteral("bmp"));
    EXPECT_EQ(ClassFor(QStringLiteral("bmp")), QStringLiteral("TFakeGraphic"));
    EXPECT_EQ(ClassFor(QStringLiteral(".Bmp")), QStringLiteral("TFakeGraphic"));
    EXPECT_EQ(ClassFor(QStringLiteral("xyz")), QString());

    // Removal goes by class name, not by extension. It is part of the check and also puts the
    // shared registry back for the tests that follow, which need "bmp" to mean TBitmap again.
    TPicture::UnregisterGraphicClass(QStringLiteral("TFakeGraphic"));
    TPicture::UnregisterGraphicClass(QStringLiteral("TJPEGImage"));
    EXPECT_EQ(ClassFor(QStringLiteral("bmp")), QStringLiteral("TBitmap"));
    EXPECT_EQ(ClassFor(QStringLiteral("jpg")), QString());
}

TEST(Picture, LoadFromFilePicksTheClassByExtension)
{
    QTemporaryDir dir;
    // An 8-bit bitmap, so the format check after loading would notice a loader that converts to
    // another depth.
    TBitmap bitmap(5, 4, pf8bit);
    bitmap.SaveToFile(ToDrivePath(dir.filePath(QStringLiteral("a.BMP"))));
    // The same four bytes go under a registered and an unregistered extension, so the different
    // outcomes below can come only from the file name.
    WriteFile(dir.filePath(QStringLiteral("b.Fake")), "FAKE");
    WriteFile(dir.filePath(QStringLiteral("c.xyz")), "FAKE");
    TPicture::RegisterFileFormat(QStringLiteral("fake"), QString(),
                                 GraphicClassOf<TFakeGraphic>(QStringLiteral("TFakeGraphic")));

    TPicture picture;
    picture.LoadFromFile(ToDrivePath(dir.filePath(QStringLiteral("a.BMP"))));
    EXPECT_EQ(picture.Graphic()->ClassName(), QStringLiteral("TBitmap"));
    EXPECT_EQ(picture.Width(), 5);
    EXPECT_EQ(picture.Bitmap().PixelFormat(), pf8bit);

    picture.LoadFromFile(ToDrivePath(dir.filePath(QStringLiteral("b.Fake"))));
    EXPECT_EQ(picture.Graphic()->ClassName(), QStringLiteral("TFakeGraphic"));
    // Asking for the bitmap of another class gives a fresh, empty bitmap.
    EXPECT_TRUE(picture.Bitmap().Empty());

    EXPECT_EQ(MessageRaisedBy([&] { picture.LoadFromFile(ToDrivePath(dir.filePath(QStringLiteral("c.xyz")))); }),
              "Unknown picture file extension (.xyz)");
    // The dot in the folder name must not count: the extension is what follows a dot in the last
    // path part, here nothing, hence "(.)". This message also needs no class to be registered for
    // the empty extension, so the test for such files has to unregister TOleGraphic when it ends.
    EXPECT_EQ(MessageRaisedBy([&] { picture.LoadFromFile(QStringLiteral("C:\\photos.2008\\noext")); }),
              "Unknown picture file extension (.)");
    // A file that its class cannot read passes that class's error through.
    WriteFile(dir.filePath(QStringLiteral("d.ico")), "FAKE");
    EXPECT_EQ(MessageRaisedBy([&] { picture.LoadFromFile(ToDrivePath(dir.filePath(QStringLiteral("d.ico")))); }),
              "Icon image is not valid");
    TPicture::UnregisterGraphicClass(QStringLiteral("TFakeGraphic"));
}

// A file without an extension goes to the class registered for the empty one, TOleGraphic, which
// settles the format by content. The fake class is registered too, so that a format other than the
// built-in ones can be recognised this way.
TEST(Picture, FilesWithoutExtensionLoadByContent)
{
    QTemporaryDir dir;
    RegisterOleGraphicUnit();
    TPicture::RegisterFileFormat(QStringLiteral("fake"), QString(),
                                 GraphicClassOf<TFakeGraphic>(QStringLiteral("TFakeGraphic")));
    EXPECT_EQ(ClassFor(QString()), QStringLiteral("TOleGraphic"));

    TBitmap bitmap(6, 2, pf24bit);
    // One red pixel on the otherwise white bitmap serves as a marker, followed below through the
    // file, the loaded graphic and each copy.
    bitmap.SetPixelColor(0, 0, clRed);
    bitmap.SaveToFile(ToDrivePath(dir.filePath(QStringLiteral("bitmap"))));
    WriteFile(dir.filePath(QStringLiteral("fake")), "FAKE and more");
    WriteFile(dir.filePath(QStringLiteral("junk")), "nothing anyone reads");

    TPicture picture;
    picture.LoadFromFile(ToDrivePath(dir.filePath(QStringLiteral("bitmap"))));
    auto* ole = dynamic_cast<TOleGraphic*>(picture.Graphic());
    ASSERT_NE(ole, nullptr);
    TMemoryStream saved;
    ole->SaveToStream(saved);
    EXPECT_EQ(saved.Bytes().left(2), "BM") << "it holds the file's bitmap and saves it as one";
    TBitmap copy;
    // Assigning to a bitmap draws out the picture held inside the TOleGraphic, so size and marker
    // pixel can be checked without knowing how it is stored.
    copy.Assign(*ole);
    EXPECT_EQ(copy.Width(), 6);
    EXPECT_EQ(copy.PixelColor(0, 0), clRed);

    // Another holder takes a copy: the same class where it can copy, else a bitmap.
    TPicture other;
    other.Assign(picture.Graphic());
    EXPECT_EQ(other.Graphic()->ClassName(), QStringLiteral("TBitmap"));
    EXPECT_EQ(other.Bitmap().PixelColor(0, 0), clRed);

    picture.LoadFromFile(ToDrivePath(dir.filePath(QStringLiteral("fake"))));
    // Width 3 is what TFakeGraphic reports once loaded, so the content was offered to the
    // registered fake class and accepted.
    EXPECT_EQ(picture.Width(), 3);
    // No registered class accepts these bytes, and the error is the loader's own message, not the
    // "not fake" of a class that was tried.
    EXPECT_EQ(MessageRaisedBy([&] { picture.LoadFromFile(ToDrivePath(dir.filePath(QStringLiteral("junk")))); }),
              "The picture format of the file is not recognised");

    // Both classes leave the shared registry again. With TOleGraphic still there, a name without
    // an extension would no longer give the unknown extension error that another test expects.
    TPicture::UnregisterGraphicClass(QStringLiteral("TFakeGraphic"));
    TPicture::UnregisterGraphicClass(QStringLiteral("TOleGraphic"));
}

// Icons are read with their largest image; a damaged icon gives an error.
TEST(Picture, IconsReadTheLargestImage)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("p.ppm")), PatternPpm(48, 48));
    // The sizes are listed with 48 in the middle, so a reader that simply took the first or last
    // image listed would not pass for one that picks the largest.
    RunTool(QStringLiteral("convert"),
            {dir.filePath(QStringLiteral("p.ppm")), QStringLiteral("-define"),
             QStringLiteral("icon:auto-resize=16,48,32"), dir.filePath(QStringLiteral("i.ico"))});
    TPicture picture;
    picture.LoadFromFile(ToDrivePath(dir.filePath(QStringLiteral("i.ico"))));
    EXPECT_EQ(picture.Graphic()->ClassName(), QStringLiteral("TIcon"));
    EXPECT_EQ(picture.Width(), 48);
    TBitmap bitmap;
    // The icon is turned into a bitmap to reach its pixels, which shows that the 48-pixel image
    // itself was decoded and not just its size read from the directory.
    bitmap.Assign(*picture.Graphic());
    EXPECT_EQ(bitmap.Width(), 48);
    // The pattern's top-right corner is red.
    EXPECT_EQ(GetRValue(bitmap.PixelColor(47, 0)), 255);

    TIcon icon;
    // An icon file has a 6-byte header and 16 bytes per directory entry, 54 bytes for three
    // images. Keeping 30 cuts it inside the second entry, before any image data.
    QByteArray damaged = ReadFile(dir.filePath(QStringLiteral("i.ico"))).left(30);
    TMemoryStream stream(damaged);
    // Only the first 23 characters are compared, exactly the length of the expected text, so the
    // message may go on with further detail.
    EXPECT_EQ(MessageRaisedBy([&] { icon.LoadFromStream(stream); }).substr(0, 23), "Icon image is not valid");
}
