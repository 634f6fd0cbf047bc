#pragma once
// Text on a 24-bit bitmap as Add Text stamps it: fonts given by the platform's
// height in pixels, text word-wrapped in a box's width, and the preview size a
// picture is fitted to.

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Types.h"

#include <QFont>
#include <QSize>
#include <QString>
#include <cstdint>

class TBitmap;

// A font as the platform describes it. Height is in pixels: negative, the
// character height without the leading (QFont's pixel size); positive, the
// whole cell height; 0, the face's default size.
struct StampFont {
    QString Name = QStringLiteral("MS Sans Serif");
    int Height = -11;
    uint8_t Charset = 1;  // the platform's default character set
    TColor Color = clBlack;
    TFontStyles Style = 0;
};

QFont ToQFont(const StampFont& font);
// The font's height in pixels as the platform keeps it, from a font in points.
int PixelHeightOfPoints(int points);

// Horizontal placing of wrapped text: 0 left, 1 centre, 2 right.
int AlignmentFlag(int alignment);
// The height of text word-wrapped in width pixels.
int WrappedTextHeight(const StampFont& font, int width, const QString& text);
// Draws text word-wrapped in the width of left..right, its first line at top,
// aligned by alignment (0 left, 1 centre, 2 right), with a clear background.
void DrawWrappedText(TBitmap& bitmap, int left, int top, int right, int alignment, const StampFont& font,
                     const QString& text);
// Draws text on one line with its top-left corner at (x, y), clear background.
void DrawLineText(TBitmap& bitmap, int x, int y, const StampFont& font, const QString& text);

// The size a picture of width x height is shown at in a preview of at most
// maxWidth x maxHeight: a wider picture is narrowed to maxWidth by its
// proportions, then one still too high is lowered to maxHeight; smaller
// pictures keep their size. No side goes below 1.
QSize FittedPreviewSize(int width, int height, int maxWidth, int maxHeight);
