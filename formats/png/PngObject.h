#pragma once
// TPNGObject: Pixvale's own picture class for Portable Network Graphics files.
// A picture is an ordered list of chunk objects, one per chunk of the file; the
// header chunk also owns the decoded image (a paletted or 24-bit section with its
// colour table, the logical palette and, for grey-alpha and RGBA images, an alpha
// plane). Reading fills that storage, writing encodes it again.

#include "formats/png/PngChunks.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TCanvas;

// Row filter kinds of the writer's RowFilters set (bit k = filter type k).
enum : uint8_t { pfNone = 1, pfSub = 2, pfUp = 4, pfAverage = 8, pfPaeth = 16 };

enum class TPNGTransparencyKind { None, KeyColor, Partial };

class TPNGObject : public TGraphic {
public:
    TPNGObject();
    ~TPNGObject() override;
    TPNGObject(const TPNGObject&) = delete;
    TPNGObject& operator=(const TPNGObject&) = delete;

    QString ClassName() const override { return QStringLiteral("TPNGObject"); }

    // Settings of the writer (and InterlaceKind, set by the reader from the header).
    uint8_t RowFilters = pfSub;
    uint8_t DeflateLevel = 7;   // zlib level 0..9
    uint8_t InterlaceKind = 0;  // 0 none, 1 Adam7
    int32_t IdatChunkLimit() const { return idatChunkLimit_; }
    // Values below 65535 store 65535.
    void SetIdatChunkLimit(int32_t limit);

    // File value -> display value (applied when reading) and back (when writing).
    std::array<uint8_t, 256> GammaLookup{};
    std::array<uint8_t, 256> UngammaLookup{};

    TPNGList ChunkList;

    bool Empty() const override { return ChunkList.Count() == 0; }
    int Width() const override;
    int Height() const override;
    // Resize through ChangeSize, keeping the top-left part of the image.
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void ChangeSize(int width, int height);

    // Raise EPNGHeaderNotPresent without a header.
    bool Transparent() const override;
    // Replaces the palette of a paletted image (entries copied into its colour
    // table); does nothing for an RGB image.
    void SetPalette(const std::vector<TRGBQuad>& palette);

    void LoadFromStream(TStream& stream) override;
    // Raises EPNGHeaderNotPresent for an empty picture.
    void SaveToStream(TStream& stream) override;

    void Assign(const TGraphic& source) override;
    void AssignTo(TGraphic& dest) const override;
    void Draw(TCanvas& canvas, const TRect& rect) override;
    // Through a bitmap: saving draws the picture on a new one of its size
    // (blended or keyed over its white), loading builds an opaque picture from one.
    void LoadFromClipboardFormat(unsigned format, const QByteArray& data,
                                 const std::vector<TRGBQuad>& palette) override;
    void SaveToClipboardFormat(unsigned& format, QByteArray& data, std::vector<TRGBQuad>& palette) override;

    void ClearChunks();
    bool HasHeader() const;
    TChunkIHDR& HeaderChunk() const;

    TPNGTransparencyKind TransparencyKind() const;
    TColor TransparentKeyColor() const;
    void SetTransparentKeyColor(TColor color);

    virtual TColor PixelAt(int x, int y) const;
    virtual void SetPixelAt(int x, int y, TColor color);

    // Makes the picture from a bitmap: paletted below 16 bits per pixel, else RGB.
    void BuildFromBitmap(const TBitmap& bitmap, bool transparent, TColor keyColor);

private:
    void CopyPicture(const TPNGObject& source);
    // Blue, green, red and alpha of every pixel of image row y, as drawing sees them.
    void DecodeRow(TPNGTransparencyKind kind, TColor key, uint32_t y, uint8_t* bgra) const;
    void DrawIntoBitmap(TBitmap& target, const TRect& rect, TPNGTransparencyKind kind, TColor key) const;
    QImage ToImage(TPNGTransparencyKind kind, TColor key) const;
    uint32_t PaletteEntryCount() const;

    int32_t idatChunkLimit_ = 65535;
};

// Registers TPNGObject with the picture holder for "PNG" ("Portable Network Graphics").
void RegisterPNGUnit();
