#include "platform/graphics/Metafile.h"

#include "platform/core/Limits.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/MetafileCheck.h"
#include "platform/graphics/MetafileWmf.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtEndian>

#include <emf2svg.h>
#include <uemf.h>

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

// True when a drawing attribute of the SVG holds a coordinate that is not a
// number ("nan", "inf"): the reader could not place the drawing.
bool HasUnplacedCoordinates(const QByteArray& svg)
{
    static const QRegularExpression notANumber(QStringLiteral("(^|[^a-z])-?(nan|inf)([^a-z]|$)"),
                                               QRegularExpression::CaseInsensitiveOption);
    QXmlStreamReader reader(svg);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                if (notANumber.match(attribute.value()).hasMatch())
                    return true;
    return false;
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
        throw EInvalidGraphic(QStringLiteral("The metafile could not be read: the EMF reader refused it"));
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
            throw EOutOfResources(QStringLiteral("Out of memory while writing a metafile"));
    }
    ~EmfBuffer() { std::free(track_.buf); }
    EmfBuffer(const EmfBuffer&) = delete;
    EmfBuffer& operator=(const EmfBuffer&) = delete;

    EMFTRACK* track() { return &track_; }
    // Appends a record made by a builder (null when the builder failed).
    void Append(char* record)
    {
        if (!record || emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), &track_, U_REC_FREE) != 0)
            throw EOutOfResources(QStringLiteral("A metafile record could not be written"));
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

QByteArray EnhancedOfBitmap(const TBitmap& source)
{
    TBitmap bitmap(source);
    bitmap.SetPixelFormat(pf24bit);
    const int32_t width = bitmap.Width();
    const int32_t height = bitmap.Height();
    QByteArray dib = bitmap.ToDIB();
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

}  // namespace

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

void TMetafile::Take(QByteArray data)
{
    const MetafileLayout layout = CheckMetafile(reinterpret_cast<const uint8_t*>(data.constData()), data.size());
    data.truncate(qsizetype(layout.length));
    const QByteArray svg = layout.enhanced ? EnhancedToSvg(data, layout) : WindowsMetafileToSvg(data, layout);
    if (HasUnplacedCoordinates(svg))
        throw EInvalidGraphic(
            QStringLiteral("The metafile could not be read: its drawing has coordinates that are not numbers"));
    auto renderer = std::make_shared<QSvgRenderer>(svg);
    if (!renderer->isValid())
        throw EInvalidGraphic(QStringLiteral("The metafile could not be read: its drawing could not be rendered"));
    data_ = std::move(data);
    enhanced_ = layout.enhanced;
    width_ = layout.width;
    height_ = layout.height;
    renderer_ = std::move(renderer);
    Changed();
}

void TMetafile::LoadFromStream(TStream& stream)
{
    const int64_t size = stream.Size() - stream.Position();
    if (size <= 0)
        throw EInvalidGraphic(QStringLiteral("The data is not a Windows metafile (.wmf, .emf)"));
    if (size > limits::MaxPixelCount * 4)
        throw EInvalidGraphic(QStringLiteral("The metafile is too large: %1 bytes").arg(size));
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    stream.ReadBuffer(data.data(), size);
    Take(std::move(data));
}

void TMetafile::SaveToStream(TStream& stream)
{
    if (Empty())
        throw EInvalidGraphicOperation(QStringLiteral("An empty metafile cannot be saved"));
    stream.WriteBuffer(data_.constData(), data_.size());
}

void TMetafile::Assign(const TGraphic& source)
{
    if (&source == this)
        return;
    if (const auto* metafile = dynamic_cast<const TMetafile*>(&source)) {
        data_ = metafile->data_;
        enhanced_ = metafile->enhanced_;
        width_ = metafile->width_;
        height_ = metafile->height_;
        renderer_ = metafile->renderer_;
        Changed();
        return;
    }
    if (source.Empty()) {
        data_.clear();
        enhanced_ = false;
        width_ = height_ = 0;
        renderer_.reset();
        Changed();
        return;
    }
    const auto* bitmap = dynamic_cast<const TBitmap*>(&source);
    TBitmap converted;
    if (!bitmap) {
        converted.Assign(source);
        bitmap = &converted;
    }
    Take(EnhancedOfBitmap(*bitmap));
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect)
{
    if (!renderer_ || rect.Width() == 0 || rect.Height() == 0)
        return;
    // The drawing is rendered at the size it is drawn at, at most at the pixel cap.
    int64_t width = std::abs(rect.Width());
    int64_t height = std::abs(rect.Height());
    if (width * height > limits::MaxPixelCount) {
        const double scale = std::sqrt(double(limits::MaxPixelCount) / double(width * height));
        width = std::max<int64_t>(1, int64_t(width * scale));
        height = std::max<int64_t>(1, int64_t(height * scale));
    }
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer_->render(&painter, QRectF(0, 0, double(width), double(height)));
    painter.end();
    canvas.DrawImage(rect, image);
}
