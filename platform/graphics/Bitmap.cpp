/*
 * Keeps a picture as rows of packed pixels in one buffer, with a palette for the indexed formats,
 * and converts it between pixel formats, QImage and other graphics. Allocate is the common base:
 * it sets size, format, stride, buffer and palette together, and resizing, conversion and loading
 * then write their rows into the result. Touch() accompanies new pixels and also the handing out
 * of a writable row or the canvas, whereas Changed() is called at the end of whole operations such
 * as a resize or a palette change.
 */
#include "platform/graphics/Bitmap.h"

#include "platform/core/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/PixelAccess.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

using namespace pixels;

int BitsPerPixel(TPixelFormat format)
{
    switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pfDevice:
    case pf24bit: return 24;
    case pf32bit: return 32;
    default: return 0;
    }
}

namespace {
// Turns a requested format into one that can be stored: pfDevice becomes pf24bit and pfCustom
// throws, so the code after it needs no case for either.
TPixelFormat Normalized(TPixelFormat format)
{
    if (format == pfDevice)
        return pf24bit;
    if (format == pfCustom)
        throw EInvalidGraphicOperation(QStringLiteral("A bitmap cannot take a custom pixel format"));
    return format;
}

// Fills the pixels of every row with white in the given format and palette;
// row padding stays 0.
void FillWhite(uint8_t* pixels, int width, int height, int stride, TPixelFormat format,
               const std::vector<TRGBQuad>& palette)
{
    if (width == 0 || height == 0)
        return;
    std::vector<QRgb> white(size_t(width), 0xFFFFFFFFu);
    PaletteMatcher matcher(palette);
    // Only the first row is converted, and the others are byte copies of it, padding included. The
    // first row's padding must therefore be 0 already, which Allocate sees to before it calls
    // this.
    WriteRow(white.data(), width, format, &matcher, pixels);
    for (int y = 1; y < height; ++y)
        std::memcpy(pixels + size_t(y) * stride, pixels, size_t(stride));
}
}  // namespace

uint64_t TBitmap::NewVersion()
{
    // One counter serves all bitmaps, so two bitmaps do not get the same number; atomic, as they
    // may live on different threads. The first number given is 1.
    static std::atomic<uint64_t> versions{0};
    return ++versions;
}

TBitmap::TBitmap() { Allocate(0, 0, pf24bit); }

TBitmap::TBitmap(int width, int height, TPixelFormat format) { Allocate(width, height, Normalized(format)); }

// Leaves the pixels unset and clears only the row ends, so the caller must write every row before
// anything reads the bitmap.
TBitmap::TBitmap(int width, int height, TPixelFormat format, RowsToFollow)
{
    Allocate(width, height, Normalized(format), Start::RowsToFollow);
}

TBitmap::TBitmap(const TBitmap& other) : TGraphic(other)
{
    // The base copy brought the source's handlers along. They are dropped before the assignment,
    // so that the copy does not report to listeners of the original.
    OnChange = nullptr;
    OnProgress = nullptr;
    *this = other;
}

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    if (this == &other)
        return *this;
    // canvas_ is not copied, because a canvas is made for one particular bitmap. Changed() is not
    // called here either; Assign adds it.
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
    stride_ = other.stride_;
    pixels_ = other.pixels_;
    palette_ = other.palette_;
    transparentColor_ = other.transparentColor_;
    dpiX_ = other.dpiX_;
    dpiY_ = other.dpiY_;
    SetTransparent(other.Transparent());
    Touch();
    return *this;
}

TBitmap::TBitmap(TBitmap&& other) noexcept { *this = std::move(other); }

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept
{
    if (this == &other)
        return *this;
    // The source is left as an empty 0 x 0 bitmap that keeps its format and stays usable.
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    format_ = other.format_;
    stride_ = std::exchange(other.stride_, 0);
    pixels_ = std::move(other.pixels_);
    palette_ = other.palette_;  // the emptied bitmap keeps the palette of its format
    transparentColor_ = other.transparentColor_;
    dpiX_ = other.dpiX_;
    dpiY_ = other.dpiY_;
    SetTransparent(other.Transparent());
    Touch();
    other.Touch();
    return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::Allocate(int width, int height, TPixelFormat format, Start start)
{
    CheckPixelCount(width, height);
    // Rows of any width within the cap fit an int, even when there are none.
    if (width > MaxPixelCount || height > MaxPixelCount)
        throw EOutOfResources(QStringLiteral("Picture of %1 x %2 pixels is too large").arg(width).arg(height));
    const long long stride = RowBytes(width, BitsPerPixel(format));
    const size_t bytes = size_t(stride) * size_t(height);
    // Zero bytes only where asked: white and written pixels need no pass first.
    const bool zero = start == Start::Zero;
    // A buffer of the same byte count is reused, old contents included, so it has to be cleared by
    // hand when zeros were asked for.
    if (pixels_.size() != bytes)
        pixels_ = PixelMemory(bytes, zero);
    else if (zero && bytes > 0)
        std::memset(pixels_.data(), 0, bytes);
    width_ = width;
    height_ = height;
    format_ = format;
    stride_ = int(stride);
    if (IsPaletted(format)) {
        // A palette with the right number of entries survives a new allocation; otherwise the
        // format's default replaces it.
        if (int(palette_.size()) != PaletteSize(format))
            palette_ = DefaultPalette(format);
    } else {
        palette_.clear();
    }
    Touch();
    if (!zero) {
        // Each row's padding is 0, from the byte that holds its last pixel's
        // bits when a pixel ends inside a byte.
        const size_t used = size_t(width) * size_t(BitsPerPixel(format)) / 8;
        // For 10 pixels of 1 bit, used is 10 / 8 = 1, so clearing starts at byte 1, which also
        // holds pixels 8 and 9. That does no harm, as the rows are written afterwards. For 5
        // pixels of 24 bits it starts at byte 15.
        for (int y = 0; y < height && used < size_t(stride); ++y)
            std::memset(pixels_.data() + size_t(y) * size_t(stride) + used, 0, size_t(stride) - used);
    }
    if (start == Start::White)
        FillWhite(pixels_.data(), width, height, stride_, format, palette_);
}

// Swaps the buffers instead of copying pixels. This bitmap's resolution, transparent colour and
// handlers stay its own.
void TBitmap::TakePixels(TBitmap& other)
{
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
    stride_ = other.stride_;
    pixels_.swap(other.pixels_);
    palette_.swap(other.palette_);
    Touch();
    Changed();
}

void TBitmap::SetWidth(int width) { SetSize(width, height_); }

void TBitmap::SetHeight(int height) { SetSize(width_, height); }

void TBitmap::SetSize(int width, int height)
{
    if (width == width_ && height == height_)
        return;
    // Checked before the old rows are moved out, so a size refused here leaves the bitmap
    // untouched.
    CheckPixelCount(width, height);
    const decltype(pixels_) old = std::move(pixels_);
    const int oldWidth = width_, oldHeight = height_, oldStride = stride_;
    Allocate(width, height, format_);
    const int keepWidth = std::min(width, oldWidth);
    const int keepHeight = std::min(height, oldHeight);
    const int bits = BitsPerPixel(format_);
    for (int y = 0; y < keepHeight && keepWidth > 0; ++y) {
        const uint8_t* from = old.data() + size_t(y) * oldStride;
        uint8_t* to = ScanLine(y);
        if (bits >= 8) {
            std::memcpy(to, from, size_t(keepWidth) * (bits / 8));
        } else {
            // The last kept pixel may share its byte with new ones: at 4 bits, keeping 3 pixels
            // ends in the middle of byte 1. Copying whole bytes would overwrite the new neighbour.
            for (int x = 0; x < keepWidth; ++x)
                SetIndexAt(to, x, bits, IndexAt(from, x, bits));
        }
    }
    Changed();
}

// Converts by way of 32-bit colour rows into a second bitmap, then takes over its buffer. For an
// indexed target each colour is matched to the new palette, so colours can be lost for good.
void TBitmap::SetPixelFormat(TPixelFormat format)
{
    format = Normalized(format);
    if (format == format_)
        return;
    TBitmap converted;
    if (IsPaletted(format) && int(palette_.size()) == PaletteSize(format))
        converted.palette_ = palette_;
    converted.Allocate(width_, height_, format, Start::Zero);
    PaletteMatcher matcher(converted.palette_);
    std::vector<QRgb> row(static_cast<size_t>(width_));
    for (int y = 0; y < height_; ++y) {
        ReadRow(ScanLine(y), width_, format_, palette_, row.data());
        // Only pf32bit stores alpha, so pixels from the other formats are made opaque here; a
        // pf32bit source keeps its own fourth byte.
        if (format_ != pf32bit)
            for (QRgb& c : row)
                c |= 0xFF000000u;
        WriteRow(row.data(), width_, format, &matcher, converted.ScanLine(y));
    }
    format_ = format;
    stride_ = converted.stride_;
    pixels_ = std::move(converted.pixels_);
    palette_ = std::move(converted.palette_);
    Touch();
    Changed();
}

uint8_t* TBitmap::ScanLine(int row)
{
    const uint8_t* line = std::as_const(*this).ScanLine(row);
    // Writes through the returned pointer cannot be noticed, so handing it out already counts as a
    // change. Code that only reads should use the const overload.
    Touch();
    return const_cast<uint8_t*>(line);
}

const uint8_t* TBitmap::ScanLine(int row) const
{
    if (row < 0 || row >= height_)
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    return pixels_.data() + size_t(row) * size_t(stride_);
}

void TBitmap::SetPalette(const std::vector<TRGBQuad>& palette)
{
    if (!IsPaletted(format_))
        return;
    palette_ = palette;
    // Missing entries become black and surplus ones are dropped. The pixels keep their indices, so
    // their colours change with the palette.
    palette_.resize(size_t(PaletteSize(format_)), TRGBQuad{0, 0, 0, 0});
    Touch();
    Changed();
}

TColor TBitmap::PixelColor(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return clBlack;
    const uint8_t* row = ScanLine(y);
    if (IsPaletted(format_)) {
        const size_t index = size_t(IndexAt(row, x, BitsPerPixel(format_)));
        return index < palette_.size() ? ToColor(QuadToRgb(palette_[index])) : clBlack;
    }
    const int bytes = BitsPerPixel(format_) / 8;
    QRgb rgb;
    // The row pointer is moved to the pixel and a row of one is read: at 24 bits, x = 5 starts at
    // byte 15.
    ReadRow(row + size_t(x) * bytes, 1, format_, palette_, &rgb);
    return ToColor(rgb);
}

void TBitmap::SetPixelColor(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    const QRgb rgb = ToRgb(color);
    uint8_t* row = ScanLine(y);
    if (IsPaletted(format_)) {
        // An indexed bitmap stores the closest palette entry, not the colour itself. The matcher
        // is built anew on each call, which makes this costly for many pixels.
        PaletteMatcher matcher(palette_);
        SetIndexAt(row, x, BitsPerPixel(format_), matcher.Nearest(rgb));
        return;
    }
    const int bytes = BitsPerPixel(format_) / 8;
    WriteRow(&rgb, 1, format_, nullptr, row + size_t(x) * bytes);
}

TCanvas& TBitmap::Canvas()
{
    // Done on each call, not just the first, because the caller may draw with the canvas each
    // time.
    Touch();
    if (!canvas_)
        canvas_ = std::make_unique<TCanvas>(*this);
    return *canvas_;
}

bool TBitmap::HasAlpha() const
{
    if (format_ != pf32bit)
        return false;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = ScanLine(y);
        for (int x = 0; x < width_; ++x)
            if (row[4 * x + 3] != 0)
                return true;
    }
    return false;
}

QImage TBitmap::ToQImage() const { return ToQImage(QRect(0, 0, width_, height_)); }

QImage TBitmap::ToQImage(const QRect& area) const
{
    // The area is clipped, so the image can be smaller than asked: left -10 with width 30 gives at
    // most 20 columns, starting at column 0. Alpha is judged over the whole bitmap, so all its
    // parts come out in the same format.
    const QRect part = area.intersected(QRect(0, 0, width_, height_));
    if (part.isEmpty())
        return QImage();
    // BMP files and DIBs leave the fourth byte 0: such a bitmap is opaque.
    const bool alpha = HasAlpha();
    QImage image(part.size(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < part.height(); ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        ReadRowPart(ScanLine(part.top() + y), part.left(), part.width(), format_, palette_, out);
        if (!alpha)
            for (int x = 0; x < part.width(); ++x)
                out[x] |= 0xFF000000u;
    }
    return image;
}

QImage TBitmap::RowImage() const
{
    if (Empty() || (format_ != pf24bit && format_ != pf32bit))
        return QImage();
    // The image uses this bitmap's memory without a copy, so it must not be used after the buffer
    // is replaced or the bitmap destroyed.
    return QImage(pixels_.data(), width_, height_, stride_,
                  format_ == pf24bit ? QImage::Format_BGR888 : QImage::Format_RGB32);
}

void TBitmap::FromQImage(const QImage& image)
{
    const bool alpha = image.hasAlphaChannel();
    palette_.clear();
    Allocate(image.width(), image.height(), alpha ? pf32bit : pf24bit, Start::RowsToFollow);
    if (!Empty()) {
        const QImage source = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
        const size_t bytes = size_t(width_) * (alpha ? 4 : 3);
        // Copied row by row because the two strides need not agree.
        for (int y = 0; y < height_; ++y)
            std::memcpy(ScanLine(y), source.constScanLine(y), bytes);
    }
    Changed();
}

void TBitmap::Assign(const TGraphic& source)
{
    if (&source == this)
        return;
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        *this = *bitmap;
        Changed();
        return;
    }
    try {
        TGraphic::Assign(source);
    } catch (const EConvertError&) {
        // A graphic that cannot convert itself is drawn onto a white bitmap of its size.
        palette_.clear();
        Allocate(source.Width(), source.Height(), pf24bit);
        Canvas().StretchDraw(Rect(0, 0, width_, height_), const_cast<TGraphic&>(source));
        Changed();
    }
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) { canvas.DrawBitmap(rect, *this); }

TColor TBitmap::TransparentColor() const
{
    // clDefault stands for the colour of the bottom left pixel, looked up on each call, so it
    // follows changes to the picture.
    if (transparentColor_ != clDefault)
        return transparentColor_;
    return Empty() ? clBlack : PixelColor(0, height_ - 1);
}
