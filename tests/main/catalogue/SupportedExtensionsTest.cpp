// Every extension the catalogue lists opens through the picture holder, or is a
// named format still to come: a listed file that cannot open is never silent.
#include "formats/registration/Registration.h"
#include "main/catalogue/Catalogue.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

constexpr int Width = 4;
constexpr int Height = 3;
const QColor WrittenColour(10, 200, 30);

// Writes a Width x Height picture of WrittenColour with Qt's writer of that format.
void WriteWithQt(const QString& path, const char* format)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(WrittenColour);
    ASSERT_TRUE(image.save(path, format)) << format;
}

// An uncompressed 24-bit TGA written by hand (every pixel alike, so the row
// order does not matter here).
void WriteTga(const QString& path)
{
    QByteArray bytes(18, '\0');
    bytes[2] = 2;  // true colour, uncompressed
    bytes[12] = char(Width);
    bytes[14] = char(Height);
    bytes[16] = 24;
    for (int i = 0; i < Width * Height; ++i)
        bytes.append(char(WrittenColour.blue())).append(char(WrittenColour.green())).append(char(WrittenColour.red()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A one-colour GIF written by hand: a two-entry colour table and an LZW stream
// that clears its table after every two pixels, so that it needs no strings.
void WriteGif(const QString& path)
{
    QByteArray bytes("GIF89a");
    bytes.append(char(Width)).append('\0').append(char(Height)).append('\0');
    bytes.append(char(0x80)).append('\0').append('\0');  // a global table of two colours
    bytes.append(char(WrittenColour.red())).append(char(WrittenColour.green())).append(char(WrittenColour.blue()));
    bytes.append(3, '\0');
    bytes.append(',').append(4, '\0').append(char(Width)).append('\0').append(char(Height)).append('\0').append('\0');
    bytes.append(char(2));  // minimum code size: clear is 4, end is 5, codes of 3 bits
    std::vector<int> codes;
    for (int pixel = 0; pixel < Width * Height; pixel += 2)
        codes.insert(codes.end(), {4, 0, 0});
    codes.push_back(5);
    QByteArray data;
    uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
        bits |= uint32_t(code) << count;
        for (count += 3; count >= 8; count -= 8, bits >>= 8)
            data.append(char(bits & 0xFF));
    }
    if (count > 0)
        data.append(char(bits & 0xFF));
    bytes.append(char(data.size())).append(data).append('\0').append(';');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QImage check(path, "GIF");  // Qt's reader as the oracle of the fixture
    ASSERT_EQ(check.size(), QSize(Width, Height));
    ASSERT_EQ(check.pixelColor(Width - 1, Height - 1), WrittenColour);
}

// A plain Windows metafile in the text map mode: its window extent gives the
// size, one rectangle of Colour with a null pen covers it.
void WriteWmf(const QString& path)
{
    QByteArray records;
    const auto record = [&](uint16_t function, const std::vector<uint16_t>& words) {
        QByteArray bytes(6, '\0');
        qToLittleEndian(uint32_t(3 + words.size()), bytes.data());
        qToLittleEndian(function, bytes.data() + 4);
        for (uint16_t w : words)
            bytes.append(char(w & 0xFF)).append(char(w >> 8));
        records.append(bytes);
    };
    const uint32_t colour
        = uint32_t(WrittenColour.red()) | uint32_t(WrittenColour.green()) << 8 | uint32_t(WrittenColour.blue()) << 16;
    record(0x020C, {uint16_t(Height), uint16_t(Width)});  // window extent
    record(0x02FA, {5, 0, 0, 0, 0});                      // null pen
    record(0x012D, {0});
    record(0x02FC, {0, uint16_t(colour & 0xFFFF), uint16_t(colour >> 16), 0});  // solid brush
    record(0x012D, {1});
    record(0x041B, {uint16_t(Height), uint16_t(Width), 0, 0});  // rectangle
    record(0x0000, {});
    QByteArray header(18, '\0');
    qToLittleEndian(uint16_t(1), header.data());
    qToLittleEndian(uint16_t(9), header.data() + 2);
    qToLittleEndian(uint16_t(0x0300), header.data() + 4);
    qToLittleEndian(uint32_t((18 + records.size()) / 2), header.data() + 6);
    qToLittleEndian(uint16_t(2), header.data() + 10);
    qToLittleEndian(uint32_t(8), header.data() + 12);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(header + records);
}

// An EMF holding a picture of Colour, as the program saves one.
void WriteEmf(const QString& path)
{
    TBitmap bitmap(Width, Height);
    bitmap.Canvas().Brush.Color = RGB(WrittenColour.red(), WrittenColour.green(), WrittenColour.blue());
    bitmap.Canvas().FillRect(Rect(0, 0, Width, Height));
    TMetafile metafile;
    metafile.Assign(bitmap);
    metafile.SaveToFile(ToDrivePath(path));
}

struct Row {
    const char* extension;
    std::function<void(const QString&)> write;
    int tolerance;        // per channel, for lossy formats
    const char* pending;  // why the format cannot open yet; empty when it must
};

const Row Rows[] = {
    {".jpg", [](const QString& p) { WriteWithQt(p, "JPG"); }, 8, ""},
    {".jpeg", [](const QString& p) { WriteWithQt(p, "JPG"); }, 8, ""},
    {".bmp", [](const QString& p) { WriteWithQt(p, "BMP"); }, 0, ""},
    {".png", [](const QString& p) { WriteWithQt(p, "PNG"); }, 0, ""},
    {".tga", WriteTga, 0, ""},
    {".ico", [](const QString& p) { WriteWithQt(p, "ICO"); }, 0, ""},
    {".gif", WriteGif, 0, ""},
    {".wmf", WriteWmf, 0, ""},
    {".emf", WriteEmf, 0, ""},
    // Read by content: a ".psd" or ".tif" file holding a bitmap opens too.
    {".psd", [](const QString& p) { WriteWithQt(p, "BMP"); }, 0, ""},
    {".tif", [](const QString& p) { WriteWithQt(p, "BMP"); }, 0, ""},
};

const Row* RowOf(const QString& extension)
{
    for (const Row& row : Rows)
        if (extension == QLatin1String(row.extension))
            return &row;
    return nullptr;
}

// A listed extension as a case: GoogleTest would print a QString as its characters' bytes.
struct PictureExtension {
    QString text;
};
void PrintTo(const PictureExtension& extension, std::ostream* out) { *out << extension.text.toStdString(); }

class SupportedExtension : public ::testing::TestWithParam<PictureExtension> {};

}  // namespace

TEST_P(SupportedExtension, ResolvesToAPictureClassAndOpensAFixture)
{
    RegisterPictureClasses();
    const QString extension = GetParam().text;
    const Row* row = RowOf(extension);
    ASSERT_NE(row, nullptr) << "a listed extension without a row: " << extension.toStdString();
    QTemporaryDir dir;
    const QString path = ToDrivePath(dir.filePath(QStringLiteral("fixture") + extension));
    row->write(ToNativePath(path));

    TPicture picture;
    QString failure;
    try {
        picture.LoadFromFile(path);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (*row->pending) {
        ASSERT_FALSE(failure.isEmpty()) << extension.toStdString() << " opens now: drop its pending reason";
        GTEST_SKIP() << row->pending << " (" << failure.toStdString() << ")";
    }
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_NE(TPicture::FindFileFormat(extension.mid(1)), nullptr);
    ASSERT_EQ(picture.Width(), Width);
    ASSERT_EQ(picture.Height(), Height);
    TBitmap shown(Width, Height, pf24bit);
    shown.Canvas().StretchDraw(Rect(0, 0, Width, Height), *picture.Graphic());
    const TColor pixel = shown.PixelColor(1, 1);
    EXPECT_LE(std::abs(GetRValue(pixel) - WrittenColour.red()), row->tolerance);
    EXPECT_LE(std::abs(GetGValue(pixel) - WrittenColour.green()), row->tolerance);
    EXPECT_LE(std::abs(GetBValue(pixel) - WrittenColour.blue()), row->tolerance);
}

// Video files are listed too; they are shown by the video picture, not opened.
std::vector<PictureExtension> PictureExtensions()
{
    std::vector<PictureExtension> pictures;
    for (const QString& extension : SupportedExtensions)
        if (extension != QLatin1String(".avi"))
            pictures.push_back({extension});
    return pictures;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SupportedExtension, ::testing::ValuesIn(PictureExtensions()),
                         [](const auto& info) { return info.param.text.mid(1).toStdString(); });
