// The metafile libraries, built as the module "pixvale_metafile.so"
// (platform/graphics/MetafileLibrary.h): the entry, EMF through libemf2svg,
// EMF written with libuemf's record builders, and drawings through Qt SVG.

#include "platform/graphics/MetafileLibrary.h"
#include "platform/graphics/metafile/MetafileWmf.h"

#include <QPainter>
#include <QRectF>
#include <QSvgRenderer>
#include <QtEndian>

#include <emf2svg.h>
#include <uemf.h>
#include <uemf_safe.h>

#include <cmath>
#include <cstdlib>

namespace {

// A map mode that scales by extents (isotropic, anisotropic) set while the
// records have given no extents: GDI then draws with its default extents of
// 1 x 1, the EMF reader only with extents it reads. The defaults are written
// in after the map mode record. The records have passed the check.
QByteArray WithDefaultExtents(const QByteArray& emf)
{
    const auto word = [&](qsizetype at) { return qFromLittleEndian<uint32_t>(emf.constData() + at); };
    const auto extent = [](uint32_t type) {
        QByteArray record(16, Qt::Uninitialized);
        const uint32_t fields[4] = {type, 16, 1, 1};
        qToLittleEndian<uint32_t>(fields, 4, record.data());
        return record;
    };
    QByteArray out;
    uint32_t added = 0;
    bool windowSet = false;
    bool viewportSet = false;
    for (qsizetype at = 0; at + 8 <= emf.size();) {
        const uint32_t type = word(at);
        const uint32_t length = word(at + 4);
        out.append(emf.constData() + at, length);
        windowSet = windowSet || type == U_EMR_SETWINDOWEXTEX;
        viewportSet = viewportSet || type == U_EMR_SETVIEWPORTEXTEX;
        if (type == U_EMR_SETMAPMODE && (word(at + 8) == U_MM_ISOTROPIC || word(at + 8) == U_MM_ANISOTROPIC)) {
            if (!windowSet)
                out.append(extent(U_EMR_SETWINDOWEXTEX)), ++added, windowSet = true;
            if (!viewportSet)
                out.append(extent(U_EMR_SETVIEWPORTEXTEX)), ++added, viewportSet = true;
        }
        at += length;
    }
    if (added == 0)
        return emf;
    qToLittleEndian<uint32_t>(uint32_t(out.size()), out.data() + 48);
    qToLittleEndian<uint32_t>(word(52) + added, out.data() + 52);
    return out;
}

QByteArray EnhancedToSvg(QByteArray data, const MetafileLayout& layout)
{
    data = WithDefaultExtents(data);
    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.verbose = false;
    options.emfplus = false;
    options.svgDelimiter = true;
    options.imgWidth = layout.width;
    options.imgHeight = layout.height;
    char* out = nullptr;
    size_t outLength = 0;
    const int done = emf2svg(data.data(), size_t(data.size()), &out, &outLength, &options);
    const std::unique_ptr<char, decltype(&std::free)> owner(out, &std::free);
    if (!done || !out)
        throw MetafileRefusal{QStringLiteral("The metafile could not be read: the EMF reader refused it")};
    return QByteArray(out, qsizetype(outLength));
}

// The growing EMF of libuemf's record builders, freed with its buffer.
class EmfBuffer {
public:
    EmfBuffer()
    {
        track_.chunk = 1 << 16;
        track_.allocated = track_.chunk;
        track_.buf = static_cast<char*>(std::malloc(track_.allocated));
        if (!track_.buf)
            throw MetafileRefusal{QStringLiteral("Out of memory while writing a metafile")};
    }
    ~EmfBuffer() { std::free(track_.buf); }
    EmfBuffer(const EmfBuffer&) = delete;
    EmfBuffer& operator=(const EmfBuffer&) = delete;

    EMFTRACK* track() { return &track_; }
    // Appends a record made by a builder (null when the builder failed).
    void Append(char* record)
    {
        if (!record || emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), &track_, U_REC_FREE) != 0)
            throw MetafileRefusal{QStringLiteral("A metafile record could not be written")};
    }
    // The finished file: the header's byte, record and handle counts filled in.
    QByteArray Finish()
    {
        auto* header = reinterpret_cast<U_EMRHEADER*>(track_.buf);
        header->nBytes = uint32_t(track_.used);
        header->nRecords = track_.records;
        header->nHandles = 1;  // index 0 is reserved; the picture creates no objects
        return QByteArray(track_.buf, qsizetype(track_.used));
    }

private:
    EMFTRACK track_{};
};

// A fixed 96-dpi reference device: 1920 x 1440 pixels on 508 x 381 mm.
constexpr U_SIZEL kReferencePixels{1920, 1440};
constexpr U_SIZEL kReferenceMillimetres{508, 381};

int32_t PixelsToHundredthsOfMm(int pixels) { return int32_t(std::lround(pixels * 2540.0 / 96.0)); }

QByteArray StretchedDibEmf(int32_t width, int32_t height, QByteArray dib)
{
    const qsizetype headerSize = qsizetype(sizeof(U_BITMAPINFOHEADER));
    // The bounds end one past the last pixel: libemf2svg scales the drawing by their width.
    const U_RECTL bounds{0, 0, width, height};
    const U_RECTL frame{0, 0, PixelsToHundredthsOfMm(width), PixelsToHundredthsOfMm(height)};
    EmfBuffer emf;
    emf.Append(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, kReferencePixels, kReferenceMillimetres, 0));
    emf.Append(U_EMRSTRETCHDIBITS_set(bounds, U_POINTL{0, 0}, U_POINTL{width, height}, U_POINTL{0, 0},
                                      U_POINTL{width, height}, U_DIB_RGB_COLORS, U_SRCCOPY,
                                      reinterpret_cast<PU_BITMAPINFO>(dib.data()), uint32_t(dib.size() - headerSize),
                                      dib.data() + headerSize));
    emf.Append(U_EMREOF_set(0, nullptr, emf.track()));
    return emf.Finish();
}

class SvgDrawing final : public MetafileDrawing {
public:
    explicit SvgDrawing(const QByteArray& svg) : renderer_(svg) {}
    bool Valid() const { return renderer_.isValid(); }
    void Render(QPainter& painter, const QRectF& bounds) override { renderer_.render(&painter, bounds); }

private:
    QSvgRenderer renderer_;
};

// What a conversion gives, with a refusal as its text.
template <class Convert>
MetafileBytes Made(Convert convert)
{
    try {
        return {convert(), QString()};
    } catch (const MetafileRefusal& refusal) {
        return {QByteArray(), refusal.text};
    }
}

class SystemMetafileLibrary final : public MetafileLibrary {
public:
    bool EnhancedRecordSafe(const char* record) override { return U_emf_record_safe(record) != 0; }

    MetafileBytes ToSvg(const QByteArray& data, const MetafileLayout& layout) override
    {
        return Made([&] { return layout.enhanced ? EnhancedToSvg(data, layout) : WindowsMetafileToSvg(data, layout); });
    }

    std::shared_ptr<MetafileDrawing> Drawing(const QByteArray& svg) override
    {
        auto drawing = std::make_shared<SvgDrawing>(svg);
        if (!drawing->Valid())
            return nullptr;
        return drawing;
    }

    MetafileBytes EnhancedOfDib(int width, int height, const QByteArray& dib) override
    {
        return Made([&] { return StretchedDibEmf(width, height, dib); });
    }
};

}  // namespace

extern "C" Q_DECL_EXPORT MetafileLibrary* PixvaleMetafileLibrary()
{
    static SystemMetafileLibrary library;
    return &library;
}
