#pragma once
// Drawing on image records: pen and fill, clipping, lines, rectangles, alpha
// blending of one canvas onto another (also stretched), convolution, colour
// inversion and per-pixel transforms. TImagingCanvas works on every ordinary
// format through floating-point pixels; TFastARGB32Canvas works on A8R8G8B8
// bytes directly. A registry answers the best canvas for a format.

#include "formats/imaging/ImagingOperations.h"
#include "formats/imaging/ImagingTypes.h"
#include "platform/graphics/Types.h"

#include <array>
#include <memory>
#include <vector>

class EImagingCanvasError : public EImagingError {
    using EImagingError::EImagingError;
};
class EImagingCanvasBlendingError : public EImagingError {
    using EImagingError::EImagingError;
};

enum TPenMode : int32_t { pmSolid = 0, pmClear = 1 };
enum TFillMode : int32_t { fmSolid = 0, fmClear = 1 };

// Blending factors; the colour factors are valid only on their own side.
enum TBlendingFactor : int32_t {
    bfIgnore = 0,
    bfZero,
    bfOne,
    bfSrcAlpha,
    bfOneMinusSrcAlpha,
    bfDstAlpha,
    bfOneMinusDstAlpha,
    bfSrcColor,
    bfOneMinusSrcColor,
    bfDstColor,
    bfOneMinusDstColor,
};

using TPointTransformFunction = ColorFP (*)(const ColorFP& pixel, float param1, float param2, float param3);

class TImagingCanvas;

// A canvas class as the registry knows it: which formats it draws on and how
// to make one.
struct TImagingCanvasClass {
    const char* Name;
    bool (*SupportsFormat)(DataFormat format);
    std::unique_ptr<TImagingCanvas> (*Create)(TImageData* image);
};

class TImagingCanvas {
public:
    // Draws on the image (not owned). Raises EImagingCanvasError for a null or
    // invalid image, or one in a format the canvas does not support.
    explicit TImagingCanvas(TImageData* image);
    virtual ~TImagingCanvas() = default;
    TImagingCanvas(const TImagingCanvas&) = delete;
    TImagingCanvas& operator=(const TImagingCanvas&) = delete;

    static const TImagingCanvasClass& Class();

    virtual Color32 GetPixel32(int32_t x, int32_t y) const;
    virtual ColorFP GetPixelFP(int32_t x, int32_t y) const;
    virtual void SetPixel32(int32_t x, int32_t y, Color32 color);
    virtual void SetPixelFP(int32_t x, int32_t y, const ColorFP& color);
    // To be called after the image's size or format changed: resets the clipping rectangle.
    virtual void UpdateCanvasState();

    void HorzLine(int32_t x1, int32_t x2, int32_t y);
    void VertLine(int32_t x, int32_t y1, int32_t y2);
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void FillRect(const TRect& rect);
    void Clear();
    virtual void DrawAlpha(const TRect& srcRect, TImagingCanvas& dest, int32_t destX, int32_t destY);
    virtual void StretchDrawAlpha(const TRect& srcRect, TImagingCanvas& dest, const TRect& destRect,
                                  TResizeFilter filter);
    // kernel: kernelSize x kernelSize integer weights, row by row.
    void ApplyConvolution(const int32_t* kernel, int32_t kernelSize, int32_t divisor, float bias, bool clampChannels);
    virtual void InvertColors();
    void PointTransform(TPointTransformFunction transform, float param1, float param2, float param3);

    // Raises EImagingCanvasBlendingError for factors that cannot be used on
    // their side and for an indexed destination.
    static void CheckBeforeBlending(TBlendingFactor srcFactor, TBlendingFactor destFactor, const TImagingCanvas& dest);

    TImageData* ImageData() const { return image_; }
    const TRect& ClipRect() const { return clipRect_; }
    // The part of the rectangle inside the image (right and bottom exclusive).
    void SetClipRect(const TRect& rect);
    void SetPenColor32(uint32_t color);
    void SetPenMode(TPenMode mode) { penMode_ = mode; }
    void SetPenWidth(int32_t width) { penWidth_ = width; }
    void SetFillColor32(uint32_t color);
    void SetFillMode(TFillMode mode) { fillMode_ = mode; }

protected:
    TImagingCanvas(TImageData* image, bool (*supportsFormat)(DataFormat));
    // Fills the rectangle's part inside the clipping rectangle with the colour.
    void FillInsideClip(const TRect& rect, Color32 color);
    // The source and destination rectangles clipped for a stretch; false when nothing is left.
    bool ClipStretch(const TRect& srcRect, const TImagingCanvas& dest, const TRect& destRect, TRect& src,
                     TRect& dst) const;
    // The colour as one pixel of the image's format.
    std::array<uint8_t, 16> ColorInImageFormat(Color32 color) const;
    bool InsideClip(int32_t x, int32_t y) const
    {
        return x >= clipRect_.Left && x < clipRect_.Right && y >= clipRect_.Top && y < clipRect_.Bottom;
    }

private:
    void OnePixelLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* color);

    int32_t width_ = 0, height_ = 0;
    TImageData* image_ = nullptr;
    TRect clipRect_;
    ColorFP penColorFP_{};
    Color32 penColor32_{};
    TPenMode penMode_ = pmSolid;
    int32_t penWidth_ = 1;
    ColorFP fillColorFP_{};
    Color32 fillColor32_{};
    TFillMode fillMode_ = fmSolid;
    FormatInfo formatInfo_{};
};

// The canvas of A8R8G8B8 images: byte arithmetic through a table of row pointers.
class TFastARGB32Canvas : public TImagingCanvas {
public:
    explicit TFastARGB32Canvas(TImageData* image);
    static const TImagingCanvasClass& Class();

    Color32 GetPixel32(int32_t x, int32_t y) const override;
    void SetPixel32(int32_t x, int32_t y, Color32 color) override;
    void UpdateCanvasState() override;
    void DrawAlpha(const TRect& srcRect, TImagingCanvas& dest, int32_t destX, int32_t destY) override;
    void StretchDrawAlpha(const TRect& srcRect, TImagingCanvas& dest, const TRect& destRect,
                          TResizeFilter filter) override;
    void InvertColors() override;

private:
    std::vector<Color32*> rows_;
};

// The "over" rules: the source with its alpha over the destination.
ColorFP BlendOverFP(const ColorFP& source, const ColorFP& dest);
Color32 BlendOver32(Color32 source, Color32 dest);

// TFastARGB32Canvas for the formats it supports, else TImagingCanvas.
const TImagingCanvasClass& FindBestCanvasForFormat(DataFormat format);
const TImagingCanvasClass& FindBestCanvasForImage(const TImageData& image);
