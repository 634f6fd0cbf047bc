#include "platform/graphics/Jpeg.h"

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the call that started the work, which then raises the error
// with libjpeg's own message. No C++ object lives between setjmp and longjmp.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (a truncated file, extra bytes) are not shown: the picture decodes as far as it goes.
void OnMessage(j_common_ptr, int) {}

void InitErrors(ErrorManager& manager, j_common_ptr info)
{
    info->err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = OnError;
    manager.pub.emit_message = OnMessage;
    manager.message[0] = 0;
}

[[noreturn]] void Fail(const ErrorManager& manager)
{
    throw EInvalidGraphic(QStringLiteral("JPEG error: %1").arg(QString::fromLocal8Bit(manager.message)));
}

// Reads the header, and unless target is nullptr decodes into target (24-bit),
// which it sizes itself. CMYK pictures are converted to RGB; Adobe's files
// store the inks inverted.
bool Read(const QByteArray& data, int denominator, TBitmap* target, int& width, int& height,
          std::vector<uint8_t>& cmykRow, ErrorManager& errors)
{
    jpeg_decompress_struct info;
    InitErrors(errors, reinterpret_cast<j_common_ptr>(&info));
    jpeg_create_decompress(&info);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
    jpeg_read_header(&info, TRUE);
    width = int(info.image_width);
    height = int(info.image_height);
    if (!target) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    info.scale_num = 1;
    info.scale_denom = unsigned(denominator);
    jpeg_start_decompress(&info);
    target->SetSize(int(info.output_width), int(info.output_height));
    cmykRow.resize(size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW row = cmyk ? cmykRow.data() : target->ScanLine(y);
        jpeg_read_scanlines(&info, &row, 1);
        if (!cmyk)
            continue;
        uint8_t* out = target->ScanLine(y);
        for (unsigned x = 0; x < info.output_width; ++x) {
            int c = cmykRow[4 * x], m = cmykRow[4 * x + 1], yy = cmykRow[4 * x + 2], k = cmykRow[4 * x + 3];
            if (!info.saw_Adobe_marker)
                c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
            out[3 * x] = uint8_t(yy * k / 255);
            out[3 * x + 1] = uint8_t(m * k / 255);
            out[3 * x + 2] = uint8_t(c * k / 255);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool Compress(const TBitmap& source, int quality, unsigned char*& buffer, unsigned long& size, ErrorManager& errors)
{
    jpeg_compress_struct info;
    InitErrors(errors, reinterpret_cast<j_common_ptr>(&info));
    jpeg_create_compress(&info);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(source.Width());
    info.image_height = JDIMENSION(source.Height());
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(source.ScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const
{
    return width_;
}

int TJPEGImage::Height() const
{
    return height_;
}

bool TJPEGImage::Empty() const
{
    return data_.isEmpty();
}

void TJPEGImage::LoadFromStream(TStream& stream)
{
    QByteArray data(qsizetype(std::max<int64_t>(0, stream.Remaining())), Qt::Uninitialized);
    data.resize(qsizetype(stream.Read(data.data(), data.size())));
    ErrorManager errors;
    int width = 0, height = 0;
    std::vector<uint8_t> unused;
    if (!Read(data, 1, nullptr, width, height, unused, errors))
        Fail(errors);
    if (height > MaxPixelCount / std::max(1, width))
        throw EInvalidGraphic(QStringLiteral("JPEG picture of %1 x %2 pixels is too large").arg(width).arg(height));
    data_ = std::move(data);
    width_ = width;
    height_ = height;
    bitmap_.reset();
    reduced_.reset();
    Changed();
}

void TJPEGImage::SaveToStream(TStream& stream)
{
    stream.WriteBuffer(data_.constData(), data_.size());
}

std::unique_ptr<TBitmap> TJPEGImage::Decode(int denominator) const
{
    auto bitmap = std::make_unique<TBitmap>(0, 0, pf24bit);
    if (data_.isEmpty())
        return bitmap;
    ErrorManager errors;
    std::vector<uint8_t> cmykRow;
    int width = 0, height = 0;
    if (!Read(data_, denominator, bitmap.get(), width, height, cmykRow, errors))
        Fail(errors);
    return bitmap;
}

const TBitmap& TJPEGImage::Bitmap() const
{
    if (!bitmap_)
        bitmap_ = Decode(1);
    return *bitmap_;
}

void TJPEGImage::Assign(const TGraphic& source)
{
    if (&source == this)
        return;
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&source)) {
        data_ = jpeg->data_;
        width_ = jpeg->width_;
        height_ = jpeg->height_;
        CompressionQuality = jpeg->CompressionQuality;
        bitmap_.reset();
        reduced_.reset();
        Changed();
        return;
    }
    TBitmap bitmap;
    bitmap.Assign(source);
    bitmap.SetPixelFormat(pf24bit);
    QByteArray data;
    if (!bitmap.Empty()) {
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        ErrorManager errors;
        const bool done = Compress(bitmap, std::clamp(CompressionQuality, 1, 100), buffer, size, errors);
        if (buffer) {
            data = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
            std::free(buffer);
        }
        if (!done)
            Fail(errors);
    }
    data_ = std::move(data);
    width_ = bitmap.Width();
    height_ = bitmap.Height();
    bitmap_.reset();
    reduced_.reset();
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

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect)
{
    if (Empty())
        return;
    // The largest reduction whose result is still at least as large as the target.
    const int targetWidth = std::abs(rect.Width()), targetHeight = std::abs(rect.Height());
    int denominator = 1;
    for (int d : {8, 4, 2})
        if ((width_ + d - 1) / d >= targetWidth && (height_ + d - 1) / d >= targetHeight) {
            denominator = d;
            break;
        }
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

void RegisterJPEGUnit()
{
    const TGraphicClass jpegClass = GraphicClassOf<TJPEGImage>(QStringLiteral("TJPEGImage"));
    TPicture::RegisterFileFormat(QStringLiteral("jpeg"), QStringLiteral("JPEG Image File"), jpegClass);
    TPicture::RegisterFileFormat(QStringLiteral("jpg"), QStringLiteral("JPEG Image File"), jpegClass);
}
