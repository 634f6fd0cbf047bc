#pragma once
// Reduction of a bitmap to an 8-bit bitmap with a palette chosen by a reduction
// method, through a colour lookup and a dithering engine, and the octree
// quantizer that builds optimised palettes.

#include "formats/gif/GifDib.h"

#include <array>
#include <memory>
#include <vector>

// Octree colour quantizer: colours are added pixel by pixel, and the tree is
// reduced as soon as it holds more leaves than ColorLimit.
class TColorQuantizer {
public:
    TColorQuantizer(int maxColors, int colorBits);

    void AddPicture(TDIB& reader, int width, int height);
    void AddColor(uint8_t red, uint8_t green, uint8_t blue);
    // One entry per leaf, depth first, children in index order: the average
    // colour of the leaf's pixels (black for a leaf without pixels).
    std::vector<TRGBQuad> ReadColorTable() const;

    int Leaves = 0;
    const int ColorLimit;
    const int TreeDepth;

private:
    struct Node {
        bool Leaf = false;
        int Pixels = 0;
        long long SumRed = 0, SumGreen = 0, SumBlue = 0;
        std::array<int, 8> Children;
        int NextReducible = -1;
    };
    int NewNode(int level);
    void FreeNode(int index);
    void Reduce();
    void Collect(int index, std::vector<TRGBQuad>& table) const;

    std::vector<Node> nodes_;
    std::vector<int> freeNodes_;
    int root_;
    std::array<int, 8> reducible_;
};

// A palette of count entries filled by the quantizer (entries it does not use
// stay black). With system colours the stock default palette's first ten and
// last ten colours take entries 0..9 and 246..255, the quantized colours start
// at entry 10 and count becomes 236.
HPALETTE MakeQuantizedPalette(TDIB& reader, int width, int height, int count, int colorBits, bool withSystemColors);
// The same for a bitmap, read as 24 bits per pixel (the bitmap is left so).
HPALETTE MakeQuantizedPaletteOfBitmap(TBitmap& bitmap, int count, int colorBits, bool withSystemColors);

// Reduction methods 0..9 (0 none, 1 stock colours, 2 halftone, 3 four greys,
// 4 black and white, 5 256 greys, 6 web palette, 7 octree of 2^reductionBits
// colours, 8 optimised system palette, 9 the custom palette) and dither
// methods 0..6. Returns a new bitmap: 8 bits with the method's palette, or a
// 24-bit copy for method 0. The caller's bitmap is left with 24 bits per pixel.
// Raises GIFException for a method, dither method or colour count outside
// those, and for a palette without entries.
std::unique_ptr<TBitmap> ReduceToPalette(TBitmap& bitmap, int reductionMethod, int ditherMethod, int reductionBits,
                                         const HPALETTE& customPalette);
