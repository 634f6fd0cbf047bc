/*
 * Keeps a PNG picture as a list of chunks and derives size, palette and transparency from it. The
 * header has to be item 0; without it the size is 0 and HeaderChunk throws. Assigning clears the
 * list and refills it, either chunk by chunk from another PNG or from a bitmap, and then reports
 * the change.
 */
#include "formats/png/PngObject.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"

#include <algorithm>
#include <numeric>

TPNGObject::TPNGObject() = default;

TPNGObject::~TPNGObject() { ClearChunks(); }

// Smaller limits are raised to 65535, so zero or a negative value cannot get through.
void TPNGObject::SetIdatChunkLimit(int32_t limit) { idatChunkLimit_ = std::max<int32_t>(limit, 65535); }

void TPNGObject::ClearChunks()
{
    // Both gamma tables go back to identity, so the gamma of the former picture does not colour
    // the next one.
    std::iota(GammaLookup.begin(), GammaLookup.end(), 0);
    std::iota(UngammaLookup.begin(), UngammaLookup.end(), 0);
    ChunkList.Clear();
}

bool TPNGObject::HasHeader() const { return dynamic_cast<TChunkIHDR*>(ChunkList.Item(0)) != nullptr; }

TChunkIHDR& TPNGObject::HeaderChunk() const
{
    auto* header = dynamic_cast<TChunkIHDR*>(ChunkList.Item(0));
    if (!header)
        throw EPNGHeaderNotPresent();
    return *header;
}

int TPNGObject::Width() const { return HasHeader() ? int(HeaderChunk().Width) : 0; }

int TPNGObject::Height() const { return HasHeader() ? int(HeaderChunk().Height) : 0; }

bool TPNGObject::Transparent() const { return TransparencyKind() != TPNGTransparencyKind::None; }

void TPNGObject::SetPalette(const std::vector<TRGBQuad>& palette)
{
    if (!HasHeader())
        return;
    TChunkIHDR& header = HeaderChunk();
    if (!header.HasPaletteDib || !header.Section)
        return;
    // The section's table keeps its length: three new colours in a 16-entry table leave entries 3
    // to 15 as they were. PaletteEntries takes the list as given, whatever its length.
    std::vector<TRGBQuad> table = header.Section->Palette();
    std::copy_n(palette.begin(), std::min(palette.size(), table.size()), table.begin());
    header.Section->SetPalette(table);
    header.PaletteEntries = palette;
}

TPNGTransparencyKind TPNGObject::TransparencyKind() const
{
    // Throws when there is no header, and so does Transparent(), which calls this.
    const TChunkIHDR& header = HeaderChunk();
    const auto* trns = ChunkList.FindChunk<TChunktRNS>();
    switch (header.ColorType) {
    case 0:
    case 2: return trns ? TPNGTransparencyKind::KeyColor : TPNGTransparencyKind::None;
    case 3:
        if (!trns)
            return TPNGTransparencyKind::None;
        return trns->SingleTransparent ? TPNGTransparencyKind::KeyColor : TPNGTransparencyKind::Partial;
    case 4:
    case 6: return TPNGTransparencyKind::Partial;
    default: return TPNGTransparencyKind::None;
    }
}

void TPNGObject::CopyPicture(const TPNGObject& source)
{
    // Copying onto itself would clear the chunks before they are read.
    if (&source == this)
        return;
    InterlaceKind = source.InterlaceKind;
    SetIdatChunkLimit(source.IdatChunkLimit());
    DeflateLevel = source.DeflateLevel;
    RowFilters = source.RowFilters;
    ClearChunks();
    for (int i = 0; i < source.ChunkList.Count(); ++i) {
        const TChunk* chunk = source.ChunkList.Item(i);
        auto copy = chunk->CreateSame(this);
        // The raw pointer stays usable after the move, because the list then owns the same object.
        TChunk* raw = copy.get();
        ChunkList.Add(std::move(copy));
        raw->CopyFrom(*chunk);
    }
}

void TPNGObject::Assign(const TGraphic& source)
{
    if (const auto* png = dynamic_cast<const TPNGObject*>(&source)) {
        CopyPicture(*png);
    } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        BuildFromBitmap(*bitmap, bitmap->Transparent(), ColorToRGB(bitmap->TransparentColor()));
    } else {
        TGraphic::Assign(source);
        // The base class handles other sources, and this path leaves without calling Changed()
        // here.
        return;
    }
    Changed();
}

void RegisterPNGUnit()
{
    TPicture::RegisterFileFormat(QStringLiteral("PNG"), QStringLiteral("Portable Network Graphics"),
                                 GraphicClassOf<TPNGObject>(QStringLiteral("TPNGObject")));
}
