// TMetafile: EMF files made with libuemf's record builders and WMF files whose
// records are written here, read through the metafile libraries and drawn;
// damaged files refused; a bitmap written as EMF and read back.

#include "platform/graphics/Metafile.h"
#include "platform/core/Paths.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ModuleAbsence.h"
#include "tests/support/Tools.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <uemf.h>
#include <uemf_safe.h>

#include <functional>
#include <optional>
#include <set>

namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 80;

struct Probe {
    int x;
    int y;
    TColor color;
};

std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EInvalidGraphic& e) {
        return e.Message().toStdString();
    }
    return "(no error)";
}

// The picture as the thumbnail road sees it: drawn on a white bitmap of its size.
TBitmap Rendered(const QByteArray& file, TMetafile& metafile)
{
    TMemoryStream stream(file);
    metafile.LoadFromStream(stream);
    TBitmap bitmap;
    bitmap.Assign(metafile);
    return bitmap;
}

// The bytes a save writes.
QByteArray Saved(TMetafile& metafile)
{
    TMemoryStream stream;
    metafile.SaveToStream(stream);
    return stream.Bytes();
}

void ExpectProbes(const TBitmap& bitmap, const std::vector<Probe>& probes)
{
    for (const Probe& p : probes)
        EXPECT_EQ(bitmap.PixelColor(p.x, p.y), p.color) << "at " << p.x << ", " << p.y;
}

// ---- EMF through libuemf's builders -------------------------------------------------

// An EMF of kWidth x kHeight pixels at 96 dpi, written by libuemf to a file.
class EmfMaker {
public:
    explicit EmfMaker(const QString& path, int width = kWidth, int height = kHeight)
    {
        EXPECT_EQ(emf_start(path.toLocal8Bit().constData(), 1 << 16, 1 << 16, &track_), 0);
        EXPECT_EQ(emf_htable_create(64, 64, &handles_), 0);
        const U_RECTL bounds{0, 0, width - 1, height - 1};
        const U_RECTL frame{0, 0, width * 2540 / 96, height * 2540 / 96};
        Add(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, U_SIZEL{1920, 1440}, U_SIZEL{508, 381}, 0));
        Add(U_EMRSELECTOBJECT_set(U_NULL_PEN));
    }
    ~EmfMaker()
    {
        emf_free(&track_);
        emf_htable_free(&handles_);
    }
    void Add(char* record) { ASSERT_EQ(emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), track_, U_REC_FREE), 0); }
    void Brush(TColor color)
    {
        uint32_t handle = 0;
        emf_htable_insert(&handle, handles_);
        Add(U_EMRCREATEBRUSHINDIRECT_set(handle, U_LOGBRUSH{U_BS_SOLID, ColorRef(color), 0}));
        Add(U_EMRSELECTOBJECT_set(handle));
    }
    // A geometric pen (libemf2svg draws the older CREATEPEN pens 1 pixel wide whatever their width).
    void Pen(TColor color, int width)
    {
        uint32_t handle = 0;
        emf_htable_insert(&handle, handles_);
        const std::unique_ptr<U_EXTLOGPEN, decltype(&std::free)> pen(
            extlogpen_set(U_PS_SOLID | U_PS_GEOMETRIC, uint32_t(width), U_BS_SOLID, ColorRef(color), 0, 0, nullptr),
            &std::free);
        Add(U_EMREXTCREATEPEN_set(handle, nullptr, 0, nullptr, pen.get()));
        Add(U_EMRSELECTOBJECT_set(handle));
    }
    void Finish()
    {
        Add(U_EMREOF_set(0, nullptr, track_));
        EXPECT_EQ(emf_finish(track_, handles_), 0);
    }
    static U_COLORREF ColorRef(TColor c) { return colorref3_set(GetRValue(c), GetGValue(c), GetBValue(c)); }

private:
    EMFTRACK* track_ = nullptr;
    EMFHANDLES* handles_ = nullptr;
};

// A 4 x 4 24-bit DIB of 2 x 2 quadrants: top red, green; bottom blue, white.
// (Qt SVG stretches pictures smoothly: only the quadrants' inner parts stay solid.)
QByteArray QuadrantDib()
{
    TBitmap bitmap(4, 4);
    const TColor colors[2][2] = {{clRed, clLime}, {clBlue, clWhite}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            bitmap.SetPixelColor(x, y, colors[y / 2][x / 2]);
    return bitmap.ToDIB();
}

const std::vector<Probe> kQuadrantProbes = {{25, 20, clRed}, {75, 20, clLime}, {25, 60, clBlue}, {75, 60, clWhite}};

struct EmfCase {
    const char* name;
    std::function<void(EmfMaker&)> draw;
    std::vector<Probe> probes;
};

const std::vector<EmfCase> kEmfCases = {
    {"rectangle",
     [](EmfMaker& m) {
         m.Brush(clRed);
         m.Add(U_EMRRECTANGLE_set(U_RECTL{10, 10, 50, 40}));
     },
     {{30, 25, clRed}, {12, 12, clRed}, {70, 60, clWhite}, {55, 25, clWhite}}},
    {"ellipse",
     [](EmfMaker& m) {
         m.Brush(clBlue);
         m.Add(U_EMRELLIPSE_set(U_RECTL{20, 10, 80, 70}));
     },
     {{50, 40, clBlue}, {22, 12, clWhite}, {78, 68, clWhite}}},
    {"polygon",
     [](EmfMaker& m) {
         m.Brush(clLime);
         const U_POINT16 points[] = {{10, 70}, {90, 70}, {50, 10}};
         m.Add(U_EMRPOLYGON16_set(U_RECTL{10, 10, 90, 70}, 3, points));
     },
     {{50, 60, clLime}, {12, 12, clWhite}, {88, 20, clWhite}}},
    {"line",
     [](EmfMaker& m) {
         m.Pen(clFuchsia, 9);
         m.Add(U_EMRMOVETOEX_set(U_POINTL{10, 40}));
         m.Add(U_EMRLINETO_set(U_POINTL{90, 40}));
     },
     {{50, 40, clFuchsia}, {50, 38, clFuchsia}, {50, 25, clWhite}}},
    {"stretched DIB",
     [](EmfMaker& m) {
         QByteArray dib = QuadrantDib();
         m.Add(U_EMRSTRETCHDIBITS_set(U_RECTL{0, 0, kWidth - 1, kHeight - 1}, U_POINTL{0, 0}, U_POINTL{kWidth, kHeight},
                                      U_POINTL{0, 0}, U_POINTL{4, 4}, U_DIB_RGB_COLORS, U_SRCCOPY,
                                      reinterpret_cast<PU_BITMAPINFO>(dib.data()), uint32_t(dib.size() - 40),
                                      dib.data() + 40));
     },
     kQuadrantProbes},
    {"anisotropic map mode",
     [](EmfMaker& m) {
         m.Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
         m.Add(U_EMRSETWINDOWEXTEX_set(U_SIZEL{1000, 800}));
         m.Add(U_EMRSETVIEWPORTEXTEX_set(U_SIZEL{kWidth, kHeight}));
         m.Brush(clRed);
         m.Add(U_EMRRECTANGLE_set(U_RECTL{100, 100, 500, 400}));
     },
     {{30, 25, clRed}, {48, 38, clRed}, {60, 50, clWhite}}},
};

// ---- WMF records written here ---------------------------------------------------------

// A Windows metafile: the records are appended one by one; Bytes() puts the
// header (and the placeable header) in front and the end record behind.
class WmfMaker {
public:
    // scale: logical units per pixel.
    explicit WmfMaker(int scale) : scale_(scale) {}

    void Record(uint16_t function, const std::vector<int>& words, const QByteArray& tail = {})
    {
        const uint32_t size = uint32_t(3 + words.size() + tail.size() / 2);
        largest_ = std::max(largest_, size);
        Put32(size);
        Put16(function);
        for (int w : words)
            Put16(uint16_t(w));
        records_.append(tail);
    }
    void MapMode(int mode) { Record(0x0103, {mode}); }
    void WindowExtent(int width, int height) { Record(0x020C, {height, width}); }
    void Object(uint16_t function, const std::vector<int>& words)
    {
        Record(function, words);
        Record(0x012D, {objects_++});
    }
    void NullPen() { Object(0x02FA, {5, 0, 0, 0, 0}); }
    void Brush(TColor c) { Object(0x02FC, {0, int(c & 0xFFFF), int(c >> 16), 0}); }
    // Shapes in pixels, scaled to logical units.
    void Rectangle(int l, int t, int r, int b) { Record(0x041B, {b * scale_, r * scale_, t * scale_, l * scale_}); }
    void Ellipse(int l, int t, int r, int b) { Record(0x0418, {b * scale_, r * scale_, t * scale_, l * scale_}); }
    void Polygon(const std::vector<std::pair<int, int>>& points)
    {
        std::vector<int> words{int(points.size())};
        for (auto [x, y] : points) {
            words.push_back(x * scale_);
            words.push_back(y * scale_);
        }
        Record(0x0324, words);
    }
    void StretchDib(const QByteArray& dib, int srcWidth, int srcHeight, int width, int height)
    {
        Record(0x0F43, {0x0020, 0x00CC, 0, srcHeight, srcWidth, 0, 0, height * scale_, width * scale_, 0, 0}, dib);
    }

    QByteArray Bytes(bool placeable, int width, int height)
    {
        Record(0x0000, {});
        QByteArray out;
        if (placeable) {
            const std::vector<uint16_t> words
                = {0xCDD7, 0x9AC6, 0, 0, 0, uint16_t(width * scale_), uint16_t(height * scale_), uint16_t(96 * scale_),
                   0,      0};
            uint16_t checksum = 0;
            for (uint16_t w : words) {
                checksum ^= w;
                Append16(out, w);
            }
            Append16(out, checksum);
        }
        Append16(out, 1);
        Append16(out, 9);
        Append16(out, 0x0300);
        Append32(out, uint32_t(9 + records_.size() / 2));
        Append16(out, uint16_t(objects_));
        Append32(out, largest_);
        Append16(out, 0);
        return out + records_;
    }

private:
    static void Append16(QByteArray& out, uint16_t v)
    {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    }
    static void Append32(QByteArray& out, uint32_t v)
    {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    void Put16(uint16_t v) { Append16(records_, v); }
    void Put32(uint32_t v) { Append32(records_, v); }

    int scale_;
    int objects_ = 0;
    uint32_t largest_ = 3;
    QByteArray records_;
};

struct WmfCase {
    const char* name;
    std::function<void(WmfMaker&)> draw;
    std::vector<Probe> probes;
};

// Colours off SVG's named ones: libwmf's SVG device names colours, and the
// metafile class keeps them exact all the same.
const TColor kGreenish = RGB(10, 200, 30);
const TColor kPlum = RGB(200, 30, 90);
const TColor kGreener = RGB(20, 190, 40);  // the same nearest name as kGreenish

const std::vector<WmfCase> kWmfCases = {
    {"rectangle",
     [](WmfMaker& m) {
         m.Brush(kGreenish);
         m.Rectangle(10, 10, 50, 40);
     },
     {{30, 25, kGreenish}, {12, 12, kGreenish}, {70, 60, clWhite}, {55, 25, clWhite}}},
    {"ellipse",
     [](WmfMaker& m) {
         m.Brush(kPlum);
         m.Ellipse(20, 10, 80, 70);
     },
     {{50, 40, kPlum}, {22, 12, clWhite}, {78, 68, clWhite}}},
    {"polygon",
     [](WmfMaker& m) {
         m.Brush(kGreenish);
         m.Rectangle(0, 0, 10, 10);
         m.Brush(kGreener);
         m.Polygon({{10, 70}, {90, 70}, {50, 10}});
     },
     {{50, 60, kGreener}, {5, 5, kGreenish}, {12, 12, clWhite}, {88, 20, clWhite}}},
    {"stretched DIB", [](WmfMaker& m) { m.StretchDib(QuadrantDib(), 4, 4, kWidth, kHeight); }, kQuadrantProbes},
    // Ten colours, each standing in for a name of its own while libwmf plays them.
    {"ten stripes",
     [](WmfMaker& m) {
         for (int i = 0; i < 10; ++i) {
             m.Brush(RGB(20 * i + 1, 100, 3));
             m.Rectangle(10 * i, 0, 10 * i + 10, 40);
         }
     },
     {{5, 20, RGB(1, 100, 3)}, {75, 20, RGB(141, 100, 3)}, {95, 20, RGB(181, 100, 3)}, {50, 60, clWhite}}},
};

// A WMF in one of the two forms: placeable with logical units of 1/15 pixel in
// the anisotropic map mode, or plain in the text map mode (logical unit = pixel)
// with its size in the window extent.
QByteArray WmfOf(const WmfCase& c, bool placeable)
{
    WmfMaker maker(placeable ? 15 : 1);
    maker.MapMode(placeable ? 8 : 1);
    maker.WindowExtent(kWidth * (placeable ? 15 : 1), kHeight * (placeable ? 15 : 1));
    if (placeable)
        maker.Record(0x020E, {kHeight, kWidth});  // viewport extent
    maker.NullPen();
    c.draw(maker);
    return maker.Bytes(placeable, kWidth, kHeight);
}

QByteArray EmfOf(const std::function<void(EmfMaker&)>& draw, int width = kWidth, int height = kHeight)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.emf"));
    {
        EmfMaker maker(path, width, height);
        draw(maker);
        maker.Finish();
    }
    return ReadFile(path);
}

// The records of an EMF as libuemf checks them: (kind, safe) of each.
std::vector<std::pair<uint32_t, bool>> EmfRecords(const QByteArray& emf)
{
    std::vector<std::pair<uint32_t, bool>> records;
    for (qsizetype at = 0; at + 8 <= emf.size();) {
        const uint32_t type = qFromLittleEndian<uint32_t>(emf.constData() + at);
        const uint32_t size = qFromLittleEndian<uint32_t>(emf.constData() + at + 4);
        if (size < 8 || at + size > emf.size())
            break;
        records.emplace_back(type, U_emf_record_safe(emf.constData() + at) != 0);
        at += size;
    }
    return records;
}

void Put32(QByteArray& bytes, qsizetype at, uint32_t value) { qToLittleEndian(value, bytes.data() + at); }

}  // namespace

TEST(Metafile, EmfRecordKindsDrawAtTheirPlaces)
{
    for (const EmfCase& c : kEmfCases) {
        SCOPED_TRACE(c.name);
        TMetafile metafile;
        const TBitmap bitmap = Rendered(EmfOf(c.draw), metafile);
        EXPECT_EQ(Saved(metafile), EmfOf(c.draw)) << "kept as the EMF it is";
        EXPECT_EQ(metafile.Width(), kWidth);
        EXPECT_EQ(metafile.Height(), kHeight);
        ExpectProbes(bitmap, c.probes);
    }
}

TEST(Metafile, WmfRecordKindsDrawAtTheirPlacesPlaceableOrPlain)
{
    for (const WmfCase& c : kWmfCases) {
        for (bool placeable : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (placeable ? ", placeable" : ", plain"));
            TMetafile metafile;
            const TBitmap bitmap = Rendered(WmfOf(c, placeable), metafile);
            EXPECT_EQ(Saved(metafile), WmfOf(c, placeable)) << "kept as the WMF it is, not made an EMF";
            EXPECT_EQ(metafile.Width(), kWidth);
            EXPECT_EQ(metafile.Height(), kHeight);
            ExpectProbes(bitmap, c.probes);
        }
    }
}

// The size in pixels at 96 dpi: EMF frame in 0.01 mm, placeable box by its units
// per inch, plain WMF by its window extent.
TEST(Metafile, SizesComeFromFrameBoxOrWindowExtent)
{
    TMetafile metafile;
    Rendered(EmfOf([](EmfMaker&) {}, 640, 3), metafile);
    EXPECT_EQ(metafile.Width(), 640);
    EXPECT_EQ(metafile.Height(), 3);

    WmfMaker placeable(15);  // 1440 units per inch
    QByteArray wmf = placeable.Bytes(true, 300, 20);
    Rendered(wmf, metafile);
    EXPECT_EQ(metafile.Width(), 300);
    EXPECT_EQ(metafile.Height(), 20);

    WmfMaker plain(1);
    plain.WindowExtent(-57, 31);
    Rendered(plain.Bytes(false, 0, 0), metafile);
    EXPECT_EQ(metafile.Width(), 57);
    EXPECT_EQ(metafile.Height(), 31);
}

// Metafiles of outside writers beside a raster of the same drawing (made by
// tests/fixtures/graphics/make_metafiles.sh): a red block on the left, a white
// gap, a blue and a green block on the right. Each probe, at a fraction of the
// picture's width and height, shows the raster's colour.
TEST(Metafile, OutsideWritersDrawAsTheirRasters)
{
    struct Case {
        const char* metafile;
        const char* raster;
    };
    const Case cases[] = {{"pstoedit.emf", "pstoedit.png"}, {"fig2dev.emf", "fig2dev.png"}};
    const QPointF probes[]
        = {{0.1, 0.5}, {0.25, 0.25}, {0.4, 0.75}, {0.55, 0.5}, {0.7, 0.25}, {0.9, 0.3}, {0.7, 0.75}, {0.9, 0.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metafile);
        const QString folder = FixtureFile(QStringLiteral("graphics/"));
        const QImage raster(folder + QLatin1String(c.raster));
        ASSERT_FALSE(raster.isNull());
        TMetafile metafile;
        const TBitmap bitmap = Rendered(ReadFile(folder + QLatin1String(c.metafile)), metafile);
        ASSERT_GT(bitmap.Width(), 100);
        std::set<QRgb> seen;
        for (const QPointF& p : probes) {
            const QRgb expected = raster.pixel(int(p.x() * raster.width()), int(p.y() * raster.height()));
            const TColor shown = bitmap.PixelColor(int(p.x() * bitmap.Width()), int(p.y() * bitmap.Height()));
            seen.insert(expected);
            EXPECT_LE(std::abs(qRed(expected) - GetRValue(shown)) + std::abs(qGreen(expected) - GetGValue(shown))
                          + std::abs(qBlue(expected) - GetBValue(shown)),
                      12)
                << "at " << p.x() << ", " << p.y();
        }
        EXPECT_EQ(seen.size(), 4u);  // red, white, blue, green
    }
}

// A map mode that scales by extents, set without them: GDI's default extents
// (1 x 1) keep logical units as pixels. Extents of 0 give coordinates that are
// not numbers: the picture is refused, never shown blank.
TEST(Metafile, MapModesWithoutExtentsDrawWithTheDefaults)
{
    const auto drawing = [](int mode, std::optional<int> extent) {
        return EmfOf([=](EmfMaker& m) {
            m.Add(U_EMRSETMAPMODE_set(uint32_t(mode)));
            if (extent) {
                m.Add(U_EMRSETWINDOWEXTEX_set(U_SIZEL{*extent, *extent}));
                m.Add(U_EMRSETVIEWPORTEXTEX_set(U_SIZEL{*extent, *extent}));
            }
            m.Brush(kPlum);
            m.Add(U_EMRRECTANGLE_set(U_RECTL{10, 10, 50, 40}));
        });
    };
    const std::vector<Probe> probes = {{30, 25, kPlum}, {12, 12, kPlum}, {70, 60, clWhite}, {55, 25, clWhite}};
    for (int mode : {U_MM_ANISOTROPIC, U_MM_ISOTROPIC}) {
        SCOPED_TRACE(mode);
        TMetafile metafile;
        ExpectProbes(Rendered(drawing(mode, std::nullopt), metafile), probes);
        ExpectProbes(Rendered(drawing(mode, 3), metafile), probes);
        TMetafile unplaced;
        EXPECT_EQ(MessageOf([&] { Rendered(drawing(mode, 0), unplaced); }),
                  "The metafile could not be read: its drawing has coordinates that are not numbers");
        EXPECT_TRUE(unplaced.Empty());
    }
}

TEST(Metafile, DamagedFilesRaiseAndLeaveThePictureAsItWas)
{
    const QByteArray emf = EmfOf(kEmfCases[0].draw);
    const QByteArray wmf = WmfOf(kWmfCases[0], true);
    const QByteArray plainWmf = WmfOf(kWmfCases[3], false);
    const qsizetype firstWmfRecord = 22 + 18;
    struct Damage {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    QByteArray emfBadLength = emf;
    Put32(emfBadLength, qFromLittleEndian<uint32_t>(emf.constData() + 4) + 4, 10);
    QByteArray emfHugeFrame = emf;
    Put32(emfHugeFrame, 32, 0x7FFFFFFF);
    Put32(emfHugeFrame, 36, 0x7FFFFFFF);
    QByteArray emfCounts = emf;
    Put32(emfCounts, 52, 0x10000000);
    QByteArray emfSecondHeader = emf;
    Put32(emfSecondHeader, 108, U_EMR_HEADER);
    // A description of no characters that starts where the header ends (found
    // by the fuzzer; the library read on past the file for its end), and one
    // of more characters than the header holds.
    const uint32_t emfHeaderLength = qFromLittleEndian<uint32_t>(emf.constData() + 4);
    QByteArray descriptionPastHeader = emf;
    Put32(descriptionPastHeader, 64, emfHeaderLength);
    QByteArray descriptionCount = emf;
    Put32(descriptionCount, 60, emfHeaderLength / 2);
    Put32(descriptionCount, 64, 88);
    QByteArray hugeDib = EmfOf(kEmfCases[4].draw);
    // The stretch-DIB record follows the header and the pen selection; its bitmap header starts at 80.
    const qsizetype stretch = qFromLittleEndian<uint32_t>(hugeDib.constData() + 4) + 12;
    Put32(hugeDib, stretch + 80 + 4, 100000);
    Put32(hugeDib, stretch + 80 + 8, 100000);
    QByteArray polygonCount = EmfOf(kEmfCases[2].draw);
    const qsizetype polygon = polygonCount.size() - 20 - 40;  // the polygon of 3 points is the last before EOF
    Put32(polygonCount, polygon + 24, 1000);
    QByteArray noUnits = wmf;
    noUnits[14] = 0;
    noUnits[15] = 0;
    QByteArray zeroRecord = wmf;
    Put32(zeroRecord, firstWmfRecord, 0);
    QByteArray overLargest = wmf;
    Put32(overLargest, 22 + 12, 4);
    QByteArray noExtent = plainWmf;
    noExtent[18 + 8 + 4] = 0x0B;  // the window extent record becomes a window origin
    // Records whose counts say more than their words hold: two polygons of 65535
    // points with none, a palette of 65535 entries with none, a text of 60000 characters.
    const auto lying = [](uint16_t function, const std::vector<int>& words) {
        return WmfOf({"lying", [=](WmfMaker& m) { m.Record(function, words); }, {}}, true);
    };

    // A stretch-DIB record whose 4 x 4 bitmap counts 4294967295 colours in a
    // record of 116 bytes (found by the fuzzer; the reader allocated them).
    const QByteArray colourCount = QByteArray::fromBase64(
        "AQAJAAADTwAAAAAAOgAAAAAABAAAAAMBAQAFAAAADAJQAGQAOgAAAEMPIADMAAAABAAEAAAAAAAoADIAFAAeACgAAAAEAAAABAAAAAEAGAAAAA"
        "AA"
        "MAQAAAAAAAAAAAAA//////////j/AAD/AAD/////////AAD/AAD///////8AAP8AAP8A/wAA/wAAAP8AAP8A/wAA/wADAAAAAAA=");

    // The same record with a bitmap header of 31 bytes, a size no version has
    // (found by the fuzzer; the reader never came back).
    QByteArray headerSize = colourCount;
    Put32(headerSize, 36 + 28, 31);
    Put32(headerSize, 36 + 28 + 32, 0);
    // The same record with a bitmap 124 pixels wide to the left, stored top-down
    // (found by the fuzzer; the reader allocated 4 GB for it).
    QByteArray negativeWidth = colourCount;
    Put32(negativeWidth, 36 + 28 + 4, uint32_t(-124));
    Put32(negativeWidth, 36 + 28 + 8, uint32_t(-1));
    Put32(negativeWidth, 36 + 28 + 32, 0);

    const std::vector<Damage> cases = {
        {"empty", QByteArray(), "The data is not a Windows metafile (.wmf, .emf)"},
        {"text", QByteArray("this is no metafile at all, just words"),
         "The data is not a Windows metafile (.wmf, .emf)"},
        {"EMF cut short", emf.left(emf.size() - 8), "The metafile is damaged: record 5 at offset 180 is 20 bytes long"},
        {"EMF header only", emf.left(100), "The metafile is damaged: its header record is 108 bytes long"},
        {"EMF record length", emfBadLength, "The metafile is damaged: record 1 at offset 108 is 10 bytes long"},
        {"EMF huge frame", emfHugeFrame, "The metafile is too large: its frame is 81164736 x 81164736 pixels"},
        {"EMF record count", emfCounts, "The metafile is damaged: its header counts 268435456 records in 200 bytes"},
        {"EMF second header", emfSecondHeader, "The metafile is damaged: record 1 at offset 108 is of kind 1"},
        {"EMF description past its header", descriptionPastHeader,
         "The metafile is damaged: its description lies outside its header record"},
        {"EMF description count", descriptionCount,
         "The metafile is damaged: its description lies outside its header record"},
        {"EMF huge bitmap", hugeDib, "The metafile is too large: a bitmap in it is 100000 x 100000 pixels"},
        {"EMF polygon count", polygonCount, ""},
        {"WMF cut short", wmf.left(wmf.size() - 6), "The metafile is damaged: it ends before its end record"},
        {"WMF no units per inch", noUnits, "The metafile is damaged: its placeable header gives no units per inch"},
        {"WMF zero record", zeroRecord, "The metafile is damaged: record 0 at offset 40 is 0 words long"},
        {"WMF record over the largest", overLargest, "The metafile is damaged: record 1 at offset 48 is 5 words long"},
        {"WMF no size", noExtent, "The metafile is damaged: it gives no size (no placeable header, no window extent)"},
        {"WMF polypolygon counts", lying(0x0538, {2, 0xFFFF, 0xFFFF}),
         "The metafile is damaged: record 5 at offset 92 counts more than its 6 words hold"},
        {"WMF polygon count", lying(0x0324, {0xFFFF, 1, 2}),
         "The metafile is damaged: record 5 at offset 92 counts more than its 6 words hold"},
        {"WMF palette count", lying(0x00F7, {0x300, 0xFFFF}),
         "The metafile is damaged: record 5 at offset 92 counts more than its 5 words hold"},
        {"WMF text length", lying(0x0521, {60000, 0, 0}),
         "The metafile is damaged: record 5 at offset 92 counts more than its 6 words hold"},
        {"WMF colour count", colourCount,
         "The metafile is damaged: a bitmap's colour table lies outside its record at offset 36"},
        {"WMF bitmap header size", headerSize,
         "The metafile is damaged: a bitmap header in the record at offset 36 is 31 bytes long"},
        {"WMF bitmap width", negativeWidth, "The metafile is damaged: a bitmap in it has no size"},
        // A 4 x 4 bitmap with the short 16-byte header, which the metafile library never finished reading.
        {"WMF short bitmap header",
         QByteArray::fromBase64("AQAJAAADTwAAAAAAOgAAAAAABAAAAAMBAQAFAAAADAK3/5v/OgAAAEMPIADMAAAABAAEAAAAAAAoADIA"
                                "FAAeARAAAAAEAAAABAAAAAEAGAAAAAAAMAAAAAAAAAAAAAAAAAAAAAAAAAD/AAD/AAD/////////AAD/"
                                "AAD///////8AAP8AAP8A/wAA/wAAAP8AAP8A/wAA/wADAAAAAAA="),
         "The metafile is damaged: a bitmap header in the record at offset 36 is 16 bytes long"},
    };
    TMetafile metafile;
    Rendered(EmfOf([](EmfMaker&) {}, 7, 5), metafile);
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        const std::string message = MessageOf([&] {
            TMemoryStream stream(d.bytes);
            metafile.LoadFromStream(stream);
        });
        if (*d.message)
            EXPECT_EQ(message, d.message);
        else
            EXPECT_TRUE(message.rfind("The metafile is damaged: ", 0) == 0) << message;
        EXPECT_EQ(metafile.Width(), 7);
        EXPECT_EQ(metafile.Height(), 5);
    }
}

// A bitmap assigned to a metafile and saved gives an EMF of header, one
// stretch-DIB record and the end record that libuemf finds sound, with its frame
// at 96 dpi; it reads back pixel for pixel.
TEST(Metafile, BitmapSavedAsEmfReadsBackIdentical)
{
    TBitmap bitmap(53, 31, pf32bit);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.SetPixelColor(x, y, RGB(x * 4, y * 8, (x * y) % 256));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.emf"));
    WriteFile(path, "old");
    TMetafile metafile;
    metafile.Assign(bitmap);
    metafile.SaveToFile(ToDrivePath(path));
    const QByteArray emf = ReadFile(path);

    const auto records = EmfRecords(emf);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], std::make_pair(uint32_t(U_EMR_HEADER), true));
    EXPECT_EQ(records[1], std::make_pair(uint32_t(U_EMR_STRETCHDIBITS), true));
    EXPECT_EQ(records[2], std::make_pair(uint32_t(U_EMR_EOF), true));
    const auto* header = reinterpret_cast<const U_EMRHEADER*>(emf.constData());
    EXPECT_EQ(header->rclFrame.right, 1402);  // 53 pixels at 96 dpi in 0.01 mm
    EXPECT_EQ(header->rclFrame.bottom, 820);
    EXPECT_EQ(header->nBytes, uint32_t(emf.size()));
    EXPECT_EQ(header->nRecords, 3u);
    EXPECT_EQ(header->szlDevice.cx, 1920);
    EXPECT_EQ(header->szlMillimeters.cx, 508);

    TPicture picture;
    picture.LoadFromFile(ToDrivePath(path));
    ASSERT_EQ(picture.Graphic()->ClassName(), QStringLiteral("TMetafile"));
    TBitmap back;
    back.Assign(*picture.Graphic());
    ASSERT_EQ(back.Width(), 53);
    ASSERT_EQ(back.Height(), 31);
    for (int y = 0; y < back.Height(); ++y)
        for (int x = 0; x < back.Width(); ++x)
            ASSERT_EQ(back.PixelColor(x, y), bitmap.PixelColor(x, y)) << x << ", " << y;

    // The metafile keeps its bytes: saving again writes the same file.
    TMemoryStream again;
    picture.Graphic()->SaveToStream(again);
    EXPECT_EQ(again.Bytes(), emf);

    TMetafile empty;
    EXPECT_THROW(empty.SaveToStream(again), EInvalidGraphicOperation);
}

// ".wmf" and ".emf" files load through the picture holder as metafiles.
TEST(Metafile, PictureHolderLoadsBothExtensions)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("a.WMF")), WmfOf(kWmfCases[1], true));
    WriteFile(dir.filePath(QStringLiteral("b.emf")), EmfOf(kEmfCases[1].draw));
    for (auto [name, colour] : {std::pair("a.WMF", kPlum), std::pair("b.emf", clBlue)}) {
        SCOPED_TRACE(name);
        TPicture picture;
        picture.LoadFromFile(ToDrivePath(dir.filePath(QString::fromLatin1(name))));
        EXPECT_EQ(picture.Graphic()->ClassName(), QStringLiteral("TMetafile"));
        EXPECT_EQ(picture.Width(), kWidth);
        TBitmap bitmap;
        bitmap.Assign(*picture.Graphic());
        EXPECT_EQ(bitmap.PixelColor(50, 40), colour);
    }
}

// Without the module of the metafile libraries every reading and writing of a
// metafile says why in the module loader's words and leaves the picture as it
// was; with the module back, the next use loads it. A fixture of its own, so
// that its process has not loaded the module for another test first.
TEST(MetafileModule, WithoutItEveryUseSaysWhy)
{
    const QByteArray emf = EmfOf(kEmfCases[1].draw);
    const QByteArray wmf = WmfOf(kWmfCases[1], true);
    TBitmap bitmap(8, 6, pf24bit);
    WithoutModules modules;
    TMetafile metafile;
    ExpectEachUseSaysWhy(modules.Why("The metafile libraries cannot be loaded", "pixvale_metafile.so"),
                         {
                             {"EMF", [&] { Rendered(emf, metafile); }},
                             {"WMF", [&] { Rendered(wmf, metafile); }},
                             {"bitmap as EMF", [&] { metafile.Assign(bitmap); }},
                         },
                         [&metafile](const char* use) { EXPECT_TRUE(metafile.Empty()) << use; });

    modules.Restore();
    EXPECT_EQ(Rendered(emf, metafile).PixelColor(50, 40), clBlue);
}
