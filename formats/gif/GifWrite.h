#pragma once
// Writing the GIF model as a GIF stream: the parts of the unit that the header,
// frame and extension writers share, and the picture-wide values they need.

#include "formats/gif/GifModel.h"

#include <QStringList>

namespace GifText {
inline const char* const UnsupportedVersion = "Unsupported GIF version";
inline const char* const ColorNotInTable = "Color not in color table";
inline const char* const HashTableFull = "Encoder table full";
inline const char* const InvalidReduction = "Invalid reduction method";
}  // namespace GifText

// When on, storing a picture (SaveToStream) optimizes its frames first with every
// option, no palette reduction, 8 bits and no dithering. Off by default.
extern bool OptimizeOnStore;

// The GIF version the picture needs: the highest its frames need, gvNone
// without frames.
uint8_t PictureVersion(const TGIFImage& picture);
// The largest IndexBits of the global map and of every local map.
int PictureIndexBits(const TGIFImage& picture);

// Writes the frame's image data with the picture's encoder.
void CompressPixels(TGIFSubImage& frame, TStream& stream);

// Text lines as data sub-blocks: an empty line writes nothing, a longer one is
// cut into pieces of at most 255 bytes; one 0 byte ends the sub-blocks.
void WriteTextLines(TStream& stream, const QStringList& lines);
