#pragma once
// TCanvas: drawing on a bitmap (or, for windows and printers, on a QPainter's
// device) with the platform's pen, brush and font. Rectangles follow the
// platform: Rectangle(x1, y1, x2, y2) covers columns x1..x2-1 and rows y1..y2-1.
// On a 24- or 32-bit bitmap the canvas paints the rows directly; on a paletted
// or 16-bit bitmap it paints through a 32-bit image mapped back to the format.

#include "platform/graphics/Types.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TBitmap;
class TGraphic;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TFillStyle { fsSurface, fsBorder };
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;  // bits of TFontStyle, as the settings file stores them
// Raster operations of CopyRect and Draw.
enum TCopyMode : uint32_t {
    cmSrcCopy = 0x00CC0020,
    cmSrcPaint = 0x00EE0086,
    cmSrcAnd = 0x008800C6,
    cmSrcInvert = 0x00660046,
    cmNotSrcCopy = 0x00330008,
    cmBlackness = 0x00000042,
    cmWhiteness = 0x00FF0062,
    cmMergeCopy = 0x00C000CA
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

struct TFont {
    QString Name = QStringLiteral("MS Sans Serif");
    int Size = 8;  // points
    TColor Color = clWindowText;
    TFontStyles Style = 0;
};

class TCanvas {
public:
    // A canvas on a bitmap; the bitmap owns it (TBitmap::Canvas()).
    explicit TCanvas(TBitmap& bitmap);
    // A canvas on a painter's device (a window or a printer page); the painter
    // must outlive the canvas.
    explicit TCanvas(QPainter& painter);
    ~TCanvas();

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TCopyMode CopyMode = cmSrcCopy;

    // The bitmap this canvas paints on, or nullptr for a painter canvas.
    TBitmap* Bitmap() const { return bitmap_; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
    void Ellipse(int x1, int y1, int x2, int y2);
    void FillRect(const TRect& r);  // brush only

    // fsSurface: fills the area of the colour at (x, y) that equals color;
    // fsBorder: fills up to a border of color. Filling with the area's own colour
    // does nothing. Areas are 4-connected and filled with the brush colour (a
    // hatched brush fills solid); colours compare as the bitmap stores them.
    // Only bitmap canvases fill.
    void FloodFill(int x, int y, TColor color, TFillStyle style);

    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    void TextOut(int x, int y, const QString& text);
    void TextRect(const TRect& r, int x, int y, const QString& text);
    int TextWidth(const QString& text);

    void Draw(int x, int y, TGraphic& graphic);
    void StretchDraw(const TRect& r, TGraphic& graphic);
    // Copies source's rectangle into dest of this canvas, scaling as needed, with CopyMode.
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);
    // Draws an image (alpha composited source-over) scaled into r: the road by
    // which picture classes with their own pixels paint on any canvas.
    void DrawImage(const TRect& r, const QImage& image);
    // Copies a bitmap scaled into r with CopyMode (nearest pixel, alpha ignored;
    // a Transparent() bitmap leaves its TransparentColor out): TBitmap::Draw.
    void DrawBitmap(const TRect& r, const TBitmap& bitmap);

private:
    class Impl;
    class Source;
    // Runs draw on a painter set up with the pen, brush and mode: on the rows of
    // a 24/32-bit bitmap, through a 32-bit copy of the part of the bitmap within
    // bounds for other formats (and for raster operations on 24 bits), or on the
    // painter this canvas was made for. bounds holds every pixel draw can touch.
    void Paint(const std::function<void(QPainter&)>& draw, bool rasterOp, const QRect& bounds);
    bool PaintsRowsDirectly(bool rasterOp) const;
    QFont MakeFont() const;
    // The pixels of rect (clipped) of a canvas on a painter, as an opaque 32-bit image.
    QImage Snapshot(const TRect& rect) const;
    // Copies source into dest, scaling by nearest pixel and mirroring when dest
    // is reversed, with CopyMode (or keyed out when transparent).
    void Blit(const TRect& dest, const Source& source, bool transparent, QRgb key = 0);
    std::unique_ptr<Impl> impl_;
    TBitmap* bitmap_ = nullptr;
    TPoint penPos_;
};
