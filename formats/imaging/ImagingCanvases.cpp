/*
 * Draws on an image record through floating-point or 32-bit pixels, whatever the ordinary format
 * underneath. The constructor validates the image and caches its format and a clipping rectangle;
 * shapes are then converted once to a pixel in the image's own format and copied, while blending,
 * convolution and transforms go pixel by pixel through the virtual getters and setters. Writes are
 * limited to the clipping rectangle, except in Clear. The cached state follows the image only
 * through UpdateCanvasState, which must be called after its size or format changes.
 */
#include "formats/imaging/ImagingCanvases.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingResample.h"
#include "formats/imaging/ImagingUtility.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A format without a description is refused just like a special one.
bool SupportsOrdinaryFormat(DataFormat format)
{
    const FormatInfo* info = FindFormatInfo(format);
    return info && !info->IsSpecial;
}

ColorFP ToColorFP(Color32 color)
{
    return ColorFP{color.B / 255.0f, color.G / 255.0f, color.R / 255.0f, color.A / 255.0f};
}

// The unused parameters are there to match TPointTransformFunction.
ColorFP InvertTransform(const ColorFP& pixel, float, float, float)
{
    return ColorFP{1.0f - pixel.B, 1.0f - pixel.G, 1.0f - pixel.R, pixel.A};
}

// Rectangles that do not meet give a zero or negative width or height, which callers must treat as
// empty.
TRect Intersect(const TRect& a, const TRect& b)
{
    return Rect(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom));
}

}  // namespace

// Colours are not premultiplied, so the source's share is its alpha divided by the combined alpha.
// A source of alpha 0.5 over a destination of 0.5 gives alpha 0.75 and a share of two thirds. When
// both are fully transparent the share is set to 0, which avoids dividing zero by zero and keeps
// the destination's colour.
ColorFP BlendOverFP(const ColorFP& source, const ColorFP& dest)
{
    const float alpha = source.A + dest.A - source.A * dest.A;
    const float f = alpha == 0.0f ? 0.0f : source.A / alpha;
    return ColorFP{f * source.B + (1.0f - f) * dest.B, f * source.G + (1.0f - f) * dest.G,
                   f * source.R + (1.0f - f) * dest.R, alpha};
}

const TImagingCanvasClass& TImagingCanvas::Class()
{
    static const TImagingCanvasClass canvasClass{
        "TImagingCanvas", SupportsOrdinaryFormat,
        [](TImageData* image) -> std::unique_ptr<TImagingCanvas> { return std::make_unique<TImagingCanvas>(image); }};
    return canvasClass;
}

TImagingCanvas::TImagingCanvas(TImageData* image) : TImagingCanvas(image, SupportsOrdinaryFormat) {}

// Takes the format test as a parameter so that a derived canvas can accept fewer formats than the
// base. The null check must come first, since the later ones dereference the image.
TImagingCanvas::TImagingCanvas(TImageData* image, bool (*supportsFormat)(DataFormat))
{
    if (!image)
        throw EImagingCanvasError(
            QStringLiteral("Invalid pointer (%1) to TImageData passed to TImagingCanvas constructor.")
                .arg(PointerText(image)));
    if (!ImageIsValid(*image))
        throw EImagingCanvasError(
            QStringLiteral("Invalid image data passed to TImagingCanvas constructor (%1).").arg(ImageDescribe(*image)));
    if (!supportsFormat(image->Format))
        throw EImagingCanvasError(
            QStringLiteral("Image passed to TImagingCanvas constructor is in unsupported format (%1)")
                .arg(ImageDescribe(*image)));
    image_ = image;
    // Drawing starts with an opaque white pen and an opaque black fill.
    SetPenColor32(0xFFFFFFFF);
    SetFillColor32(0xFF000000);
    TImagingCanvas::UpdateCanvasState();
}

// Any clipping set earlier is lost here, as the rectangle goes back to the whole image. The
// refreshed format description supplies the pixel size and the converter used by the fills and
// lines.
void TImagingCanvas::UpdateCanvasState()
{
    width_ = image_->Width;
    height_ = image_->Height;
    clipRect_ = Rect(0, 0, width_, height_);
    DataFormatInfo(image_->Format, formatInfo_);
}

void TImagingCanvas::SetClipRect(const TRect& rect)
{
    // Kept inside the image, so that no drawing reaches past it.
    clipRect_ = Intersect(rect, Rect(0, 0, image_->Width, image_->Height));
}

// The byte and floating-point forms of the colour are set together so that they stay in step.
void TImagingCanvas::SetPenColor32(uint32_t color)
{
    penColor32_.Color = color;
    penColorFP_ = ToColorFP(penColor32_);
}

void TImagingCanvas::SetFillColor32(uint32_t color)
{
    fillColor32_.Color = color;
    fillColorFP_ = ToColorFP(fillColor32_);
}

// Reading ignores the clipping rectangle, unlike writing, so pixels outside it can still serve as
// blending sources.
Color32 TImagingCanvas::GetPixel32(int32_t x, int32_t y) const { return ImageGetPixel32(*image_, x, y); }
ColorFP TImagingCanvas::GetPixelFP(int32_t x, int32_t y) const { return ImageGetPixelFP(*image_, x, y); }

void TImagingCanvas::SetPixel32(int32_t x, int32_t y, Color32 color)
{
    if (InsideClip(x, y))
        ImageSetPixel32(*image_, x, y, color);
}

void TImagingCanvas::SetPixelFP(int32_t x, int32_t y, const ColorFP& color)
{
    if (InsideClip(x, y))
        ImageSetPixelFP(*image_, x, y, color);
}

std::array<uint8_t, 16> TImagingCanvas::ColorInImageFormat(Color32 color) const
{
    // Sixteen bytes have room for four 32-bit channels. The palette goes along for formats whose
    // pixels are indices.
    std::array<uint8_t, 16> pixel{};
    formatInfo_.SetPixel32(pixel.data(), &formatInfo_, image_->Palette.get(), color);
    return pixel;
}

void TImagingCanvas::FillInsideClip(const TRect& rect, Color32 color)
{
    const TRect r = Intersect(rect, clipRect_);
    // An empty intersection must stop here, before negative sizes reach the fill.
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    const std::array<uint8_t, 16> pixel = ColorInImageFormat(color);
    ImageFillRect(*image_, r.Left, r.Top, r.Width(), r.Height(), pixel.data());
}

// Fills the whole image, regardless of the clipping rectangle and of the fill mode.
void TImagingCanvas::Clear()
{
    const std::array<uint8_t, 16> pixel = ColorInImageFormat(fillColor32_);
    ImageFillRect(*image_, 0, 0, image_->Width, image_->Height, pixel.data());
}

void TImagingCanvas::FillRect(const TRect& rect)
{
    if (fillMode_ != fmClear)
        FillInsideClip(rect, fillColor32_);
}

void TImagingCanvas::HorzLine(int32_t x1, int32_t x2, int32_t y)
{
    if (penMode_ == pmClear)
        return;
    if (x2 < x1)
        std::swap(x1, x2);
    // The band is penWidth_ rows high around y, with the odd row counted below: width 3 at y = 10
    // covers rows 9 to 11, width 4 covers 8 to 11. The right end x2 is exclusive.
    FillInsideClip(Rect(x1, y - penWidth_ / 2, x2, y + penWidth_ / 2 + penWidth_ % 2), penColor32_);
}

void TImagingCanvas::VertLine(int32_t x, int32_t y1, int32_t y2)
{
    if (penMode_ == pmClear)
        return;
    if (y2 < y1)
        std::swap(y1, y2);
    FillInsideClip(Rect(x - penWidth_ / 2, y1, x + penWidth_ / 2 + penWidth_ % 2, y2), penColor32_);
}

void TImagingCanvas::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (penMode_ == pmClear)
        return;
    // Straight lines become rectangle fills; the stepping below is needed only for slanted ones.
    // This also takes the case of two equal points, so OnePixelLine gets a major length above
    // zero.
    if (x1 == x2) {
        VertLine(x1, y1, y2);
        return;
    }
    if (y1 == y2) {
        HorzLine(x1, x2, y1);
        return;
    }
    const std::array<uint8_t, 16> pixel = ColorInImageFormat(penColor32_);
    OnePixelLine(x1, y1, x2, y2, pixel.data());
    // A wide pen adds copies shifted across the line's minor axis.
    const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
    auto shifted = [&](int32_t k) {
        if (steep)
            OnePixelLine(x1 + k, y1, x2 + k, y2, pixel.data());
        else
            OnePixelLine(x1, y1 + k, x2, y2 + k, pixel.data());
    };
    // Together with the centre line the two loops draw penWidth_ lines. Width 4 gives shifts -1, 1
    // and 2; an even width puts its extra line on the positive side.
    for (int32_t k = 1; k <= (penWidth_ - 1) / 2; ++k)
        shifted(-k);
    for (int32_t k = 1; k <= penWidth_ / 2; ++k)
        shifted(k);
}

// Steps one pixel at a time along the longer axis and uses an integer error to decide when to move
// along the shorter one. Both end points are included. The colour must already be in the image's
// format, as its bytes are copied unchanged.
void TImagingCanvas::OnePixelLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* color)
{
    // Skips lines whose bounding box misses the clipping rectangle; for the others each pixel is
    // still tested.
    if (std::max(x1, x2) < clipRect_.Left || std::min(x1, x2) >= clipRect_.Right || std::max(y1, y2) < clipRect_.Top
        || std::min(y1, y2) >= clipRect_.Bottom)
        return;
    const int32_t bpp = formatInfo_.BytesPerPixel;
    auto plot = [&](int32_t x, int32_t y) {
        if (InsideClip(x, y))
            PixelCopy(color, image_->Bits.get() + (int64_t(y) * image_->Width + x) * bpp, bpp);
    };
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    // Start from the end with the smaller major coordinate.
    if ((xMajor && x2 < x1) || (!xMajor && y2 < y1)) {
        // Both coordinates are swapped so that the line keeps its slope; minorStep has to be
        // worked out after this.
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int32_t major = xMajor ? x2 - x1 : y2 - y1;
    const int32_t minor = xMajor ? std::abs(y2 - y1) : std::abs(x2 - x1);
    const int32_t minorStep = xMajor ? (y2 > y1 ? 1 : -1) : (x2 > x1 ? 1 : -1);
    int32_t x = x1, y = y1, error = 0;
    for (int32_t i = 0; i <= major; ++i) {
        plot(x, y);
        error += minor;
        // Moves sideways once the error reaches half the major length. From (0,0) to (4,1) the
        // error is 1, then 2, where y becomes 1 and the error -2, so the pixels at x = 0 and 1 lie
        // on row 0 and those at 2, 3 and 4 on row 1.
        if (2 * error >= major) {
            (xMajor ? y : x) += minorStep;
            error -= major;
        }
        ++(xMajor ? x : y);
    }
}

// The drawing methods here pass bfIgnore for both factors, so for them only the test for an
// indexed destination can fail.
void TImagingCanvas::CheckBeforeBlending(TBlendingFactor srcFactor, TBlendingFactor destFactor,
                                         const TImagingCanvas& dest)
{
    if (srcFactor == bfSrcColor || srcFactor == bfOneMinusSrcColor)
        throw EImagingCanvasBlendingError(
            QStringLiteral("Invalid source blending factor. Check the documentation for TBlendingFactor."));
    if (destFactor == bfDstColor || destFactor == bfOneMinusDstColor)
        throw EImagingCanvasBlendingError(
            QStringLiteral("Invalid destination blending factor. Check the documentation for TBlendingFactor."));
    if (dest.formatInfo_.IsIndexed)
        throw EImagingCanvasBlendingError(QStringLiteral("Blending destination canvas cannot be in indexed mode."));
}

// Every pixel passes through floating point, so the two canvases may have different formats.
void TImagingCanvas::DrawAlpha(const TRect& srcRect, TImagingCanvas& dest, int32_t destX, int32_t destY)
{
    CheckBeforeBlending(bfIgnore, bfIgnore, dest);
    int32_t sx = srcRect.Left, sy = srcRect.Top, width = srcRect.Width(), height = srcRect.Height();
    ClipCopyRect(sx, sy, width, height, destX, destY, image_->Width, image_->Height, dest.ClipRect());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            dest.SetPixelFP(destX + x, destY + y,
                            BlendOverFP(GetPixelFP(sx + x, sy + y), dest.GetPixelFP(destX + x, destY + y)));
}

bool TImagingCanvas::ClipStretch(const TRect& srcRect, const TImagingCanvas& dest, const TRect& destRect, TRect& src,
                                 TRect& dst) const
{
    int32_t sx = srcRect.Left, sy = srcRect.Top, sw = srcRect.Width(), sh = srcRect.Height();
    int32_t dx = destRect.Left, dy = destRect.Top, dw = destRect.Width(), dh = destRect.Height();
    // Empty or reversed rectangles have no scale: nothing is drawn, before any division.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return false;
    ClipStretchRect(sx, sy, sw, sh, dx, dy, dw, dh, image_->Width, image_->Height, dest.ClipRect());
    // Clipping can leave nothing of rectangles that were valid before it, and callers divide by
    // these sizes.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return false;
    src = Bounds(sx, sy, sw, sh);
    dst = Bounds(dx, dy, dw, dh);
    return true;
}

// Resamples in two passes for each destination row: source rows are first summed by weight into
// one line, then that line is summed across for each destination column. The result is blended
// rather than stored, so transparent parts let the destination show through.
void TImagingCanvas::StretchDrawAlpha(const TRect& srcRect, TImagingCanvas& dest, const TRect& destRect,
                                      TResizeFilter filter)
{
    CheckBeforeBlending(bfIgnore, bfIgnore, dest);
    TRect src, dst;
    if (!ClipStretch(srcRect, dest, destRect, src, dst))
        return;
    const TSamplingFilter sampling = filter == rfNearest ? sfBox : (filter == rfBilinear ? sfTriangle : sfCatmullRom);
    // Each entry lists the source pixels and weights that make up one destination column; the rows
    // below work the same way.
    const TMappingTable columns
        = BuildMappingTable(0, dst.Width(), src.Left, src.Right, image_->Width, sampling, TEdgeMode::Clamp);
    const TMappingTable rows
        = BuildMappingTable(0, dst.Height(), src.Top, src.Bottom, image_->Height, sampling, TEdgeMode::Clamp);
    int32_t low = 0, high = 0;
    // The line buffer covers just the source columns that some destination column uses, hence the
    // low offset in its indices.
    FindExtremes(columns, low, high);
    std::vector<ColorFP> line(size_t(high - low + 1));
    for (size_t i = 0; i < rows.size(); ++i) {
        // The sums must start from zero for every destination row, or the previous row would leak
        // into this one.
        std::fill(line.begin(), line.end(), ColorFP{0, 0, 0, 0});
        for (const TContributor& row : rows[i])
            for (int32_t c = low; c <= high; ++c) {
                const ColorFP p = GetPixelFP(c, row.Pixel);
                ColorFP& sum = line[size_t(c - low)];
                sum.B += row.Weight * p.B;
                sum.G += row.Weight * p.G;
                sum.R += row.Weight * p.R;
                sum.A += row.Weight * p.A;
            }
        const int32_t y = dst.Top + int32_t(i);
        for (size_t j = 0; j < columns.size(); ++j) {
            ColorFP acc{0, 0, 0, 0};
            for (const TContributor& c : columns[j]) {
                const ColorFP& p = line[size_t(c.Pixel - low)];
                acc.B += c.Weight * p.B;
                acc.G += c.Weight * p.G;
                acc.R += c.Weight * p.R;
                acc.A += c.Weight * p.A;
            }
            const int32_t x = dst.Left + int32_t(j);
            dest.SetPixelFP(x, y, BlendOverFP(acc, dest.GetPixelFP(x, y)));
        }
    }
}

void TImagingCanvas::ApplyConvolution(const int32_t* kernel, int32_t kernelSize, int32_t divisor, float bias,
                                      bool clampChannels)
{
    if (!kernel || kernelSize <= 0)
        return;
    // Pixels are read from a copy because neighbours already written would otherwise feed into
    // later sums.
    TImageData copy;
    ImageClone(*image_, copy);
    // A divisor of 1 or less, zero included, leaves the sums unscaled.
    const float factor = divisor > 1 ? 1.0f / float(divisor) : 1.0f;
    const int32_t half = kernelSize / 2;
    const TRect& clip = clipRect_;
    for (int32_t y = clip.Top; y < clip.Bottom; ++y)
        for (int32_t x = clip.Left; x < clip.Right; ++x) {
            float r = 0, g = 0, b = 0;
            for (int32_t ky = 0; ky < kernelSize; ++ky) {
                // Positions past the clipping rectangle repeat its edge pixel: with a kernel of 3
                // at the left edge 0, columns -1, 0 and 1 are read as 0, 0 and 1.
                const int32_t py = std::clamp(y - half + ky, clip.Top, clip.Bottom - 1);
                for (int32_t kx = 0; kx < kernelSize; ++kx) {
                    const int32_t px = std::clamp(x - half + kx, clip.Left, clip.Right - 1);
                    const ColorFP p = ImageGetPixelFP(copy, px, py);
                    const auto w = float(kernel[ky * kernelSize + kx]);
                    r += w * p.R;
                    g += w * p.G;
                    b += w * p.B;
                }
            }
            // Only the colours are filtered and biased; alpha is taken unchanged from the original
            // pixel.
            ColorFP out{b * factor + bias, g * factor + bias, r * factor + bias, ImageGetPixelFP(copy, x, y).A};
            if (clampChannels)
                out = ColorFPClamp(out);
            SetPixelFP(x, y, out);
        }
}

// Each result depends on its own pixel alone, so the image can be changed in place without a copy.
void TImagingCanvas::PointTransform(TPointTransformFunction transform, float param1, float param2, float param3)
{
    for (int32_t y = clipRect_.Top; y < clipRect_.Bottom; ++y)
        for (int32_t x = clipRect_.Left; x < clipRect_.Right; ++x)
            SetPixelFP(x, y, transform(GetPixelFP(x, y), param1, param2, param3));
}

void TImagingCanvas::InvertColors() { PointTransform(InvertTransform, 0, 0, 0); }

// Returns a reference to a record that lives as long as the program, so callers may keep it.
const TImagingCanvasClass& FindBestCanvasForFormat(DataFormat format)
{
    const TImagingCanvasClass& fast = TFastARGB32Canvas::Class();
    return fast.SupportsFormat(format) ? fast : TImagingCanvas::Class();
}

const TImagingCanvasClass& FindBestCanvasForImage(const TImageData& image)
{
    return FindBestCanvasForFormat(image.Format);
}
