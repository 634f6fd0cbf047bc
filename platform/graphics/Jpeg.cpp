#include "platform/graphics/Jpeg.h"

#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/JpegGuard.h"
#include "platform/graphics/Orientation.h"
#include "platform/graphics/Picture.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <jerror.h>
#include <vector>

namespace {

using Decompressor = JpegCodec<jpeg_decompress_struct, jpeg_destroy_decompress>;
using Compressor = JpegCodec<jpeg_compress_struct, jpeg_destroy_compress>;

template <class Codec>
[[noreturn]] void FailJpeg(const Codec& jpeg)
{
    throw EInvalidGraphic(QStringLiteral("JPEG error: %1").arg(QString::fromLocal8Bit(jpeg.errors.message)));
}

// Creates the decompressor, gives it its source (attach) of heldBytes and
// reads the header; raises on failure, when the picture is too large to
// decode, and when those bytes could never code it.
template <class Attach>
void ReadHeaderFrom(Decompressor& jpeg, int64_t heldBytes, const Attach& attach)
{
    const bool read = JpegProtected(jpeg.errors, [&] {
        jpeg_create_decompress(&jpeg.info);
        attach(&jpeg.info);
        jpeg_read_header(&jpeg.info, TRUE);
    });
    if (!read)
        FailJpeg(jpeg);
    const JDIMENSION width = jpeg.info.image_width, height = jpeg.info.image_height;
    if (height > MaxPixelCount / std::max<JDIMENSION>(1, width))
        throw EInvalidGraphic(QStringLiteral("JPEG picture of %1 x %2 pixels is too large").arg(width).arg(height));
    if (!JpegBytesCanCode(jpeg.info, heldBytes))
        throw EInvalidGraphic(QStringLiteral("JPEG picture of %1 x %2 pixels cannot be coded in its %3 bytes")
                                  .arg(width)
                                  .arg(height)
                                  .arg(heldBytes));
}

void ReadHeader(Decompressor& jpeg, const QByteArray& data)
{
    ReadHeaderFrom(jpeg, data.size(), [&](j_decompress_ptr info) {
        jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
    });
}

// libjpeg's source over a stream, a buffer at a time. Its end reads as the
// end of the picture and an empty stream as empty input, as the bytes of a
// picture in memory do; a read that fails ends the decode with libjpeg's read
// error.
struct StreamSource {
    jpeg_source_mgr manager{};
    TStream* stream = nullptr;
    bool started = false;  // a buffer was read
    std::array<JOCTET, 64 * 1024> buffer{};
};

boolean FillFromStream(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<StreamSource*>(info->src);
    int64_t count = -1;
    try {
        count = source->stream->Read(source->buffer.data(), int64_t(source->buffer.size()));
    } catch (const std::exception&) {
        // reported below, outside the handler: libjpeg's error jumps over this frame
    }
    if (count < 0)
        ERREXIT(info, JERR_FILE_READ);
    if (count == 0 && !source->started)
        ERREXIT(info, JERR_INPUT_EMPTY);
    source->started = true;
    if (count == 0) {
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->manager.next_input_byte = source->buffer.data();
    source->manager.bytes_in_buffer = size_t(count);
    return TRUE;
}

void SkipInStream(j_decompress_ptr info, long count)
{
    jpeg_source_mgr& manager = *info->src;
    while (count > long(manager.bytes_in_buffer)) {
        count -= long(manager.bytes_in_buffer);
        FillFromStream(info);
    }
    if (count > 0) {
        manager.next_input_byte += count;
        manager.bytes_in_buffer -= size_t(count);
    }
}

void NoSourceStep(j_decompress_ptr) {}

// The caller's progress handler, reached from libjpeg's progress monitor.
struct ProgressMonitor {
    jpeg_progress_mgr manager{};
    const std::function<void(int)>* handler = nullptr;
    int last = -1;
};

void ReportProgress(j_common_ptr info)
{
    auto* monitor = reinterpret_cast<ProgressMonitor*>(info->progress);
    const jpeg_progress_mgr& m = monitor->manager;
    if (m.pass_limit <= 0 || m.total_passes <= 0)
        return;
    const long long done = (long long)m.completed_passes * m.pass_limit + m.pass_counter;
    const int percent = int(done * 100 / ((long long)m.total_passes * m.pass_limit));
    if (percent != monitor->last) {
        monitor->last = percent;
        (*monitor->handler)(percent);
    }
}

// Decodes the picture whose header jpeg has read into target (24-bit) at
// 1/denominator of the size. CMYK pictures are
// converted to RGB from inks stored inverted, as Adobe's files store them; a
// file that has lost its Adobe marker holds them the same way.
// progress, when set, gets the percent done as the decode runs and 100 at its end.
void Decode(Decompressor& jpeg, int denominator, TBitmap& target, const std::function<void(int)>& progress)
{
    jpeg_decompress_struct& info = jpeg.info;
    ProgressMonitor monitor;
    if (progress) {
        monitor.manager.progress_monitor = ReportProgress;
        monitor.handler = &progress;
        info.progress = &monitor.manager;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool started = JpegProtected(jpeg.errors, [&] {
        info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
        info.scale_num = 1;
        info.scale_denom = unsigned(denominator);
        jpeg_start_decompress(&info);
    });
    if (!started)
        FailJpeg(jpeg);
    // Everything that allocates or may raise happens here, between the protected steps.
    // libjpeg writes every row: the rows start as they are, not painted white first.
    target = TBitmap(int(info.output_width), int(info.output_height), pf24bit, TBitmap::RowsToFollow{});
    std::vector<uint8_t*> rows(info.output_height);
    for (JDIMENSION y = 0; y < info.output_height; ++y)
        rows[y] = target.ScanLine(int(y));
    std::vector<uint8_t> cmykRow(cmyk ? size_t(info.output_width) * 4 : 0);
    const bool decoded = JpegProtected(jpeg.errors, [&] {
        while (info.output_scanline < info.output_height) {
            uint8_t* out = rows[info.output_scanline];
            JSAMPROW row = cmyk ? cmykRow.data() : out;
            jpeg_read_scanlines(&info, &row, 1);
            if (!cmyk)
                continue;
            for (unsigned x = 0; x < info.output_width; ++x) {
                const int c = cmykRow[4 * x], m = cmykRow[4 * x + 1], yy = cmykRow[4 * x + 2], k = cmykRow[4 * x + 3];
                out[3 * x] = uint8_t(yy * k / 255);
                out[3 * x + 1] = uint8_t(m * k / 255);
                out[3 * x + 2] = uint8_t(c * k / 255);
            }
        }
        jpeg_finish_decompress(&info);
    });
    if (!decoded)
        FailJpeg(jpeg);
    if (progress)
        progress(100);
}

// libjpeg's destination over a stream, a buffer at a time: the compressed
// bytes go on as they are made, never gathered first. A write that fails ends
// the compression with libjpeg's write error; the stream's own error is kept
// and raised once libjpeg is left.
struct StreamDestination {
    jpeg_destination_mgr manager{};
    TStream* stream = nullptr;
    std::exception_ptr failure;
    std::array<JOCTET, 64 * 1024> buffer{};
};

void StartDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<StreamDestination*>(info->dest);
    destination->manager.next_output_byte = destination->buffer.data();
    destination->manager.free_in_buffer = destination->buffer.size();
}

// Writes the first count bytes of the buffer; false when the stream failed.
bool WriteDestination(StreamDestination& destination, size_t count)
{
    try {
        destination.stream->WriteBuffer(destination.buffer.data(), int64_t(count));
        return true;
    } catch (...) {
        // raised after libjpeg is left: its error jumps over this frame
        destination.failure = std::current_exception();
        return false;
    }
}

boolean EmptyDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<StreamDestination*>(info->dest);
    if (!WriteDestination(*destination, destination->buffer.size()))
        ERREXIT(info, JERR_FILE_WRITE);
    StartDestination(info);
    return TRUE;
}

void FinishDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<StreamDestination*>(info->dest);
    if (!WriteDestination(*destination, destination->buffer.size() - destination->manager.free_in_buffer))
        ERREXIT(info, JERR_FILE_WRITE);
}

// Compresses a 24-bit bitmap at quality into stream.
void Compress(const TBitmap& source, int quality, TStream& stream)
{
    std::vector<const uint8_t*> rows(size_t(source.Height()));
    for (int y = 0; y < source.Height(); ++y)
        rows[size_t(y)] = source.ScanLine(y);
    StreamDestination destination;  // outlives the compressor, which points at it
    destination.stream = &stream;
    destination.manager.init_destination = StartDestination;
    destination.manager.empty_output_buffer = EmptyDestination;
    destination.manager.term_destination = FinishDestination;
    Compressor jpeg;
    jpeg_compress_struct& info = jpeg.info;
    const bool done = JpegProtected(jpeg.errors, [&] {
        jpeg_create_compress(&info);
        info.dest = &destination.manager;
        info.image_width = JDIMENSION(source.Width());
        info.image_height = JDIMENSION(source.Height());
        info.input_components = 3;
        info.in_color_space = JCS_EXT_BGR;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        if (source.DpiX() > 0 && source.DpiY() > 0 && source.DpiX() <= 65535 && source.DpiY() <= 65535) {
            info.density_unit = 1;  // dots per inch
            info.X_density = UINT16(source.DpiX());
            info.Y_density = UINT16(source.DpiY());
        }
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<uint8_t*>(rows[info.next_scanline]);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
    });
    if (destination.failure)
        std::rethrow_exception(destination.failure);
    if (!done)
        FailJpeg(jpeg);
}

}  // namespace

int JpegCoveringDenominator(int pictureWidth, int pictureHeight, int width, int height)
{
    for (int d : {8, 4, 2})
        if ((pictureWidth + d - 1) / d >= width && (pictureHeight + d - 1) / d >= height)
            return d;
    return 1;
}

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const { return OrientationSwapsSides(orientation_) ? height_ : width_; }

int TJPEGImage::Height() const { return OrientationSwapsSides(orientation_) ? width_ : height_; }

void TJPEGImage::SetOrientation(int tag)
{
    const int orientation = IsExifOrientation(tag) ? tag : OrientationNormal;
    if (orientation == orientation_)
        return;
    orientation_ = orientation;
    DropDecodes();
    Changed();
}

void TJPEGImage::DropDecodes()
{
    bitmap_.reset();
    reduced_.reset();
}

bool TJPEGImage::Empty() const { return data_.isEmpty(); }

void TJPEGImage::LoadFromStream(TStream& stream)
{
    QByteArray data(qsizetype(std::max<int64_t>(0, stream.Remaining())), Qt::Uninitialized);
    data.resize(qsizetype(stream.Read(data.data(), data.size())));
    int width = 0, height = 0;
    {
        Decompressor jpeg;
        ReadHeader(jpeg, data);
        width = int(jpeg.info.image_width);
        height = int(jpeg.info.image_height);
    }
    data_ = std::move(data);
    width_ = width;
    height_ = height;
    orientation_ = OrientationNormal;
    DropDecodes();
    Changed();
}

void TJPEGImage::SaveToStream(TStream& stream) { stream.WriteBuffer(data_.constData(), data_.size()); }

std::unique_ptr<TBitmap> TJPEGImage::Decode(int denominator) const
{
    auto bitmap = std::make_unique<TBitmap>(0, 0, pf24bit);
    if (data_.isEmpty())
        return bitmap;
    Decompressor jpeg;
    ReadHeader(jpeg, data_);
    ::Decode(jpeg, denominator, *bitmap, OnProgress);
    if (orientation_ != OrientationNormal)
        *bitmap = ApplyExifOrientation(*bitmap, orientation_);
    return bitmap;
}

const TBitmap& TJPEGImage::Bitmap() const
{
    if (!bitmap_)
        bitmap_ = Decode(1);
    return *bitmap_;
}

TBitmap TJPEGImage::TakeBitmap()
{
    const std::unique_ptr<TBitmap> decoded = bitmap_ ? std::move(bitmap_) : Decode(1);
    return std::move(*decoded);
}

void TJPEGImage::Assign(const TGraphic& source)
{
    if (&source == this)
        return;
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&source)) {
        data_ = jpeg->data_;
        width_ = jpeg->width_;
        height_ = jpeg->height_;
        orientation_ = jpeg->orientation_;
        CompressionQuality = jpeg->CompressionQuality;
        DropDecodes();
        Changed();
        return;
    }
    // A bitmap is compressed as WriteJpeg takes it; any other picture through
    // a bitmap of its own.
    const auto* given = dynamic_cast<const TBitmap*>(&source);
    TBitmap copy;
    if (!given) {
        copy.Assign(source);
        given = &copy;
    }
    const TBitmap& bitmap = *given;
    TMemoryStream data;
    WriteJpeg(bitmap, CompressionQuality, data);
    data_ = data.Bytes();
    width_ = bitmap.Width();
    height_ = bitmap.Height();
    orientation_ = OrientationNormal;
    DropDecodes();
    Changed();
}

void TJPEGImage::AssignTo(TGraphic& dest) const
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
        bitmap->Assign(Bitmap());
        return;
    }
    TGraphic::AssignTo(dest);
}

int TJPEGImage::CoveringDenominator(int width, int height) const
{
    if (OrientationSwapsSides(orientation_))
        std::swap(width, height);
    return JpegCoveringDenominator(width_, height_, width, height);
}

TBitmap TJPEGImage::DecodeCovering(int width, int height) const
{
    const int denominator = CoveringDenominator(width, height);
    if (denominator == 1)
        return Bitmap();
    return std::move(*Decode(denominator));
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect)
{
    if (Empty())
        return;
    // The largest reduction whose result is still at least as large as the target.
    const int denominator = CoveringDenominator(std::abs(rect.Width()), std::abs(rect.Height()));
    if (denominator == 1) {
        canvas.DrawBitmap(rect, Bitmap());
        return;
    }
    if (!reduced_ || reducedDenominator_ != denominator) {
        reduced_ = Decode(denominator);
        reducedDenominator_ = denominator;
    }
    canvas.DrawBitmap(rect, *reduced_);
}

struct TJPEGFileReader::File {
    explicit File(const QString& path) : stream(path, fmOpenRead | fmShareDenyWrite) {}
    TFileStream stream;
    StreamSource source;
    Decompressor jpeg;
};

TJPEGFileReader::TJPEGFileReader(const QString& path) : file_(std::make_unique<File>(path))
{
    StreamSource& source = file_->source;
    source.stream = &file_->stream;
    source.manager.init_source = NoSourceStep;
    source.manager.fill_input_buffer = FillFromStream;
    source.manager.skip_input_data = SkipInStream;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = NoSourceStep;
    ReadHeaderFrom(file_->jpeg, file_->stream.Size(), [&](j_decompress_ptr info) { info->src = &source.manager; });
}

TJPEGFileReader::~TJPEGFileReader() = default;

int TJPEGFileReader::Width() const { return int(file_->jpeg.info.image_width); }

int TJPEGFileReader::Height() const { return int(file_->jpeg.info.image_height); }

int64_t TJPEGFileReader::CoveringBytes(int width, int height) const
{
    const int denominator = JpegCoveringDenominator(Width(), Height(), width, height);
    return int64_t((Width() + denominator - 1) / denominator) * ((Height() + denominator - 1) / denominator) * 3;
}

TBitmap TJPEGFileReader::DecodeCovering(int width, int height)
{
    TBitmap bitmap(0, 0, pf24bit);
    Decode(file_->jpeg, JpegCoveringDenominator(Width(), Height(), width, height), bitmap, {});
    return bitmap;
}

void WriteJpeg(const TBitmap& bitmap, int quality, TStream& stream)
{
    if (bitmap.PixelFormat() != pf24bit) {
        TBitmap copy(bitmap);
        copy.SetPixelFormat(pf24bit);
        WriteJpeg(copy, quality, stream);
        return;
    }
    if (!bitmap.Empty())
        Compress(bitmap, std::clamp(quality, 1, 100), stream);
}

void RegisterJPEGUnit()
{
    const TGraphicClass jpegClass = GraphicClassOf<TJPEGImage>(QStringLiteral("TJPEGImage"));
    TPicture::RegisterFileFormat(QStringLiteral("jpeg"), QStringLiteral("JPEG Image File"), jpegClass);
    TPicture::RegisterFileFormat(QStringLiteral("jpg"), QStringLiteral("JPEG Image File"), jpegClass);
}
