// Transparency, pixel access, drawing, resizing and the exchange with bitmaps.
#include "formats/png/PngObject.h"
#include "formats/png/PngSamples.h"

#include "platform/graphics/Canvas.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace {
// AssignTo uses this to ask whether a section already has the layout chosen for the bitmap.
// SectionBits() yields 1, 4, 8 or 24, so the default stands for 24.
TPixelFormat PixelFormatOfBits(int bits)
{
    switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    default: return pf24bit;
    }
}

TColor ColorOfQuad(const TRGBQuad& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

// Sorts the edges so that width and height cannot be negative: left 10 and right 4 become 4 and
// 10. A reversed rectangle therefore draws the picture upright, not mirrored.
TRect Normalized(const TRect& r)
{
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

// (s x a + 255 + (255 - a) x d) div 256: copies s at a = 255, keeps d at a = 0.
inline uint8_t Blend(uint8_t s, uint8_t d, uint8_t a) { return uint8_t((s * a + 255 + (255 - a) * d) >> 8); }
}  // namespace

uint32_t TPNGObject::PaletteEntryCount() const
{
    const auto* palette = ChunkList.FindChunk<TChunkPLTE>();
    return palette ? palette->EntryCount : 0;
}

// ---- Key colour ------------------------------------------------------------

TColor TPNGObject::TransparentKeyColor() const
{
    // The result 0 is also plain black, so it cannot tell "no key" from "black key". Callers that
    // need the difference look at TransparencyKind() first.
    if (!HasHeader())
        return 0;
    const TChunkIHDR& header = HeaderChunk();
    const auto* trns = ChunkList.FindChunk<TChunktRNS>();
    if (!trns || !header.Section)
        return 0;
    const auto& body = trns->Body;
    const auto& table = header.ColorTable();
    switch (header.ColorType) {
    case 0: {
        if (body.size() < 2)
            return 0;
        // The key sample as an index of the section's grey ramp.
        size_t index = header.BitDepth == 16 ? body[0] : header.BitDepth == 2 ? body[1] * 5u : body[1];
        return index < table.size() ? ColorOfQuad(table[index]) : 0;
    }
    case 2: {
        if (body.size() < 6)
            return 0;
        // Key samples are big-endian pairs at offsets 0, 2 and 4. A 16-bit picture is compared by
        // its high byte, so 0x1234 gives 0x12; an 8-bit picture has its value in the low byte. The
        // gamma lookup brings the key to the levels that are shown.
        const int low = header.BitDepth == 16 ? 0 : 1;
        return RGB(GammaLookup[body[low]], GammaLookup[body[2 + low]], GammaLookup[body[4 + low]]);
    }
    case 3:
        // The first fully clear entry names the key colour; entries with partial alpha are passed
        // over. With alphas 255, 128, 0 the result is the colour of entry 2.
        for (size_t i = 0; i < body.size(); ++i)
            if (trns->AlphaTable[i] == 0) {
                // The clear entry can lie past the colours the palette holds. That raises an error
                // rather than returning a made-up colour, and Draw catches it and paints the
                // picture opaque.
                if (i >= PaletteEntryCount() || i >= table.size())
                    throw EPngError(QString::fromLatin1(PngErrorNoPaletteEntry));
                return ColorOfQuad(table[i]);
            }
        return 0;
    default: return 0;
    }
}

void TPNGObject::SetTransparentKeyColor(TColor color)
{
    if (!HasHeader())
        return;
    TChunkIHDR& header = HeaderChunk();
    // These two types carry an alpha value per pixel, so a key colour has no place in them and the
    // request is refused with an exception.
    if (header.ColorType == 4 || header.ColorType == 6)
        throw EPNGCannotChangeTransparent();
    if (header.ColorType != 0 && header.ColorType != 2 && header.ColorType != 3)
        return;
    const TColor rgb = ColorToRGB(color);
    std::vector<uint8_t> body;
    const bool wide = header.BitDepth == 16;
    switch (header.ColorType) {
    case 0: {
        // The grey level as a sample of the image's depth (16-bit samples are
        // written as v x 256).
        const int red = GetRValue(rgb);
        // The red channel alone sets the grey level. At depth 4, red 255 gives 15 and red 128
        // gives 128 * 15 / 255 = 7; at depth 16, red 128 gives 0x8000, whose high byte is the one
        // TransparentKeyColor reads back.
        const int sample = wide ? red << 8 : red * ((1 << header.BitDepth) - 1) / 255;
        body = {uint8_t(sample >> 8), uint8_t(sample)};
        break;
    }
    case 2:
        // Writes the three samples as big-endian pairs, at the offsets TransparentKeyColor reads.
        // Red 200 becomes 0, 200 in an 8-bit picture and 200, 0 in a 16-bit one.
        for (uint8_t c : {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)}) {
            body.push_back(wide ? c : 0);
            body.push_back(wide ? 0 : c);
        }
        break;
    default: {
        // Only a colour that an entry of the palette really has can be made clear.
        const auto& table = header.ColorTable();
        const size_t entries = std::min<size_t>(PaletteEntryCount(), table.size());
        size_t index = 0;
        // The first match wins, so a later entry with the same colour stays opaque.
        while (index < entries && ColorOfQuad(table[index]) != rgb)
            ++index;
        // Without a matching entry the method leaves before it touches the tRNS chunk, and any
        // transparency set earlier stays in force.
        if (index == entries)
            return;
        // The body ends at the clear entry, since entries after it count as opaque anyway. For
        // index 2 it holds 255, 255, 0.
        body.assign(index + 1, 255);
        body[index] = 0;
        break;
    }
    }
    // An existing tRNS chunk is reused, so that setting a key twice does not leave two of them in
    // the list.
    auto* trns = ChunkList.FindChunk<TChunktRNS>();
    if (!trns)
        trns = ChunkList.AddChunk<TChunktRNS>(this);
    // Old alpha values must go before the shorter body is copied in. Past the body the table now
    // holds 0, which does not mean clear there: readers have to stop at Body.size(), as DecodeRow
    // does.
    trns->AlphaTable.fill(0);
    std::copy(body.begin(), body.end(), trns->AlphaTable.begin());
    trns->Body = body;
    // For a palette picture this flag makes TransparencyKind() answer KeyColor instead of Partial.
    trns->SingleTransparent = true;
    header.KeyMask.clear();  // the new key is matched by colour
}

// ---- Pixel access ----------------------------------------------------------

TColor TPNGObject::PixelAt(int x, int y) const
{
    if (!HasHeader())
        return 0;
    const TChunkIHDR& header = HeaderChunk();
    // The signs are tested before the casts to unsigned are relied on. A point outside the picture
    // reads as 0, the same value as black.
    if (!header.Section || x < 0 || y < 0 || uint32_t(x) >= header.Width || uint32_t(y) >= header.Height)
        return 0;
    const uint8_t* row = header.Section->ScanLine(y);
    const int bits = header.SectionBits();
    switch (header.ColorType) {
    case 0: {
        const uint8_t v = pngrows::GetSample(row, size_t(x), bits);
        // Stretches a stored sample to the full range before the gamma lookup: 1 becomes 255 in a
        // 1-bit section, and 15 becomes 15 * 17 = 255 in a 4-bit one.
        const uint8_t level = GammaLookup[bits == 1 ? v * 255 : bits == 4 ? v * 17 : v];
        return RGB(level, level, level);
    }
    case 3: {
        const uint8_t index = pngrows::GetSample(row, size_t(x), bits);
        const auto& table = header.ColorTable();
        // An index without a palette entry is an error here, while DecodeRow shows whatever the
        // colour table has, so a picture can be drawn although reading one of its pixels throws.
        if (index >= PaletteEntryCount() || index >= table.size())
            throw EPngError(QString::fromLatin1(PngErrorNoPaletteEntry));
        // The colour table holds the colours after the gamma lookup already.
        const TRGBQuad q = table[index];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    case 4: return RGB(row[x], row[x], row[x]);
    case 2:
    // The 24-bit rows hold blue, green, red. Alpha is not part of the result, so a hidden pixel
    // still reports its stored colour.
    case 6: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: return 0;
    }
}

void TPNGObject::SetPixelAt(int x, int y, TColor color)
{
    if (!HasHeader())
        return;
    TChunkIHDR& header = HeaderChunk();
    if (!header.Section || x < 0 || y < 0 || uint32_t(x) >= header.Width || uint32_t(y) >= header.Height)
        return;
    if (!header.KeyMask.empty())  // a pixel set to the key colour is hidden like the others
        header.KeyMask[size_t(y) * header.Width + size_t(x)] = ColorToRGB(color) == TransparentKeyColor() ? 1 : 0;
    uint8_t* row = header.Section->ScanLine(y);
    switch (header.ColorType) {
    case 0:
    case 3: {
        const TColor rgb = ColorToRGB(color);
        const auto& palette = header.PaletteEntries;
        size_t nearest = 0;
        // Searches for the entry with the smallest squared distance in red, green and blue. The
        // largest distance possible is 3 * 255 * 255 = 195075, well inside an int. On a tie the
        // lower index is kept, and an empty palette leaves index 0.
        int best = INT32_MAX;
        for (size_t i = 0; i < palette.size(); ++i) {
            const int dr = palette[i].rgbRed - GetRValue(rgb);
            const int dg = palette[i].rgbGreen - GetGValue(rgb);
            const int db = palette[i].rgbBlue - GetBValue(rgb);
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < best) {
                best = distance;
                nearest = i;
            }
        }
        const int bits = header.SectionBits();
        // PaletteEntries can be longer than the section can address, because SetPalette stores the
        // list as given. The index is capped at the largest sample, 15 for 4 bits, so that it fits
        // its bit field.
        pngrows::SetSample(row, size_t(x), bits, uint8_t(std::min<size_t>(nearest, (1u << bits) - 1)));
        break;
    }
    // Red is taken as the grey level. The alpha plane is left alone here and in the case below, so
    // a pixel that was clear stays clear after it gets a new colour.
    case 4: row[x] = GetRValue(color); break;
    default:
        row[3 * x] = GetBValue(color);
        row[3 * x + 1] = GetGValue(color);
        row[3 * x + 2] = GetRValue(color);
        break;
    }
}

// ---- Drawing ---------------------------------------------------------------

void TPNGObject::DecodeRow(TPNGTransparencyKind kind, TColor key, uint32_t y, uint8_t* bgra) const
{
    // Expands one stored row into Width x 4 bytes in the order blue, green, red, alpha; the caller
    // provides that room and a row number inside the picture. Colour and natural alpha come first,
    // and the kind then decides what alpha is handed on.
    const TChunkIHDR& header = HeaderChunk();
    const uint8_t* row = header.Section->ScanLine(int(y));
    const uint8_t* alpha = header.AlphaPlane.empty() ? nullptr : &header.AlphaPlane[size_t(y) * header.Width];
    const auto* trns = ChunkList.FindChunk<TChunktRNS>();
    const auto& table = header.ColorTable();
    const int bits = header.SectionBits();
    // Which pixels a key hides: palette pictures by index, pictures read with
    // a grey or RGB key by their file samples, others by the colour shown.
    const uint8_t* keyMask = header.KeyMask.empty() ? nullptr : &header.KeyMask[size_t(y) * header.Width];
    const bool keyByIndex = header.ColorType == 3 && trns;
    for (uint32_t x = 0; x < header.Width; ++x, bgra += 4) {
        uint8_t a = 255;
        // The 24-bit section serves colour types 2 and 6; the alpha plane exists for type 6 and is
        // absent for type 2, which stays opaque.
        if (bits == 24) {
            std::memcpy(bgra, row + 3 * size_t(x), 3);
            if (alpha)
                a = alpha[x];
        } else if (header.ColorType == 4) {
            bgra[0] = bgra[1] = bgra[2] = row[x];
            // No null test is needed as long as the storage came from PrepareStorage, which gives
            // type 4 an alpha plane.
            a = alpha[x];
        } else {
            // An index past the palette shows the colour table's entry.
            const uint8_t index = pngrows::GetSample(row, x, bits);
            const TRGBQuad q = index < table.size() ? table[index] : TRGBQuad{};
            bgra[0] = q.rgbBlue;
            bgra[1] = q.rgbGreen;
            bgra[2] = q.rgbRed;
            // Entries past the tRNS body are opaque.
            if (keyByIndex && index < trns->Body.size())
                a = trns->AlphaTable[index];
        }
        // A key turns alpha into hidden or opaque with nothing between. The mask goes first
        // because it records the hidden pixels one by one; a palette entry with alpha 128 becomes
        // 255, and elsewhere the shown colour is compared with the key. Kind Partial passes both
        // branches and keeps the alpha found above.
        if (kind == TPNGTransparencyKind::KeyColor) {
            if (keyMask)
                a = keyMask[x] ? 0 : 255;
            else if (keyByIndex)
                a = a == 0 ? 0 : 255;
            else
                a = RGB(bgra[2], bgra[1], bgra[0]) == key ? 0 : 255;
        } else if (kind == TPNGTransparencyKind::None) {
            // Overrides even a stored alpha plane, so the plain colours come out.
            a = 255;
        }
        bgra[3] = a;
    }
}

void TPNGObject::DrawIntoBitmap(TBitmap& target, const TRect& rect, TPNGTransparencyKind kind, TColor key) const
{
    const TRect r = Normalized(rect);
    const int64_t w = r.Width(), h = r.Height();
    const int64_t imageWidth = Width(), imageHeight = Height();
    // Besides having nothing to paint, a zero width or height would be a divisor in the scaling
    // below.
    if (w == 0 || h == 0)
        return;
    // Clips the loops to the target. The source position is still computed from the unclipped r,
    // so a picture that hangs over the edge is cut off and not shifted or squeezed.
    const int top = std::max(r.Top, 0), bottom = std::min(r.Bottom, target.Height());
    const int left = std::max(r.Left, 0), right = std::min(r.Right, target.Width());
    // Zero marks a format whose pixels cannot be written as separate colour bytes; those go
    // through PixelColor and SetPixelColor.
    const int targetBytes = target.PixelFormat() == pf24bit ? 3 : target.PixelFormat() == pf32bit ? 4 : 0;
    std::vector<uint8_t> line(size_t(imageWidth) * 4);
    int64_t decoded = -1;
    for (int ty = top; ty < bottom; ++ty) {
        // Picks the nearest source row, rounding down. With 3 rows drawn 6 high, the target rows
        // take 0, 0, 1, 1, 2, 2. As ty - r.Top is below h, the result stays below imageHeight, and
        // the 64-bit product cannot overflow.
        const int64_t sy = (ty - r.Top) * imageHeight / h;
        // When the picture is enlarged, several target rows share a source row, and this keeps the
        // decoded line for them. The start value -1 matches no row, so the first pass decodes.
        if (sy != decoded) {
            DecodeRow(kind, key, uint32_t(sy), line.data());
            decoded = sy;
        }
        uint8_t* out = targetBytes ? target.ScanLine(ty) : nullptr;
        for (int tx = left; tx < right; ++tx) {
            const int64_t sx = w == imageWidth ? tx - r.Left : (tx - r.Left) * imageWidth / w;
            const uint8_t* s = &line[size_t(sx) * 4];
            const uint8_t a = s[3];
            if (a == 0)
                continue;
            if (out) {
                // Writes the three colour bytes; the fourth byte of a 32-bit target keeps its
                // value.
                uint8_t* d = out + size_t(tx) * targetBytes;
                for (int c = 0; c < 3; ++c)
                    d[c] = a == 255 ? s[c] : Blend(s[c], d[c], a);
            } else {
                const TColor old = target.PixelColor(tx, ty);
                target.SetPixelColor(tx, ty,
                                     RGB(Blend(s[2], GetRValue(old), a), Blend(s[1], GetGValue(old), a),
                                         Blend(s[0], GetBValue(old), a)));
            }
        }
    }
}

QImage TPNGObject::ToImage(TPNGTransparencyKind kind, TColor key) const
{
    // QImage is null when its memory cannot be had, and also for a zero size, so an empty picture
    // ends in the exception as well.
    QImage image(Width(), Height(), QImage::Format_ARGB32);
    if (image.isNull())
        throw EPNGOutMemory();
    for (int y = 0; y < Height(); ++y)
        DecodeRow(kind, key, uint32_t(y), image.scanLine(y));
    return image;
}

void TPNGObject::Draw(TCanvas& canvas, const TRect& rect)
{
    if (Empty() || !HasHeader() || !HeaderChunk().Section)
        return;
    // The kind and key are settled once here and handed down, so that each decoded row follows the
    // same rule.
    TPNGTransparencyKind kind = TransparencyKind();
    TColor key = 0;
    if (kind == TPNGTransparencyKind::KeyColor) {
        try {
            key = ColorToRGB(TransparentKeyColor());
        } catch (const EPngError&) {
            kind = TPNGTransparencyKind::None;  // a key outside the palette marks nothing
        }
    }
    // A canvas backed by a bitmap gets its pixels blended directly. Any other canvas receives the
    // picture at its own size as an image with alpha, together with the sorted rectangle.
    if (TBitmap* target = canvas.Bitmap())
        DrawIntoBitmap(*target, rect, kind, key);
    else if (rect.Width() != 0 && rect.Height() != 0)
        canvas.DrawImage(Normalized(rect), ToImage(kind, key));
}

// ---- Size ------------------------------------------------------------------

void TPNGObject::SetWidth(int width) { ChangeSize(width, Height()); }

// Without a header Width() is 0, so this ends in EPNGInvalidNewSize and not in the missing-header
// error; SetWidth behaves alike.
void TPNGObject::SetHeight(int height) { ChangeSize(Width(), height); }

void TPNGObject::ChangeSize(int width, int height)
{
    // Changes the frame, not the scale: the picture is cropped or extended at the right and
    // bottom. The checks come before any change, so a refused size leaves the picture as it was.
    if (width < 1 || height < 1)
        throw EPNGInvalidNewSize();
    TChunkIHDR& header = HeaderChunk();
    if (!header.Section)
        throw EPNGHeaderNotPresent();
    CheckPixelCount(width, height);
    const TBitmap& old = *header.Section;
    // The same pixel format keeps the row layout equal, which lets rows be copied as bytes without
    // unpacking samples.
    auto section = std::make_unique<TBitmap>(width, height, old.PixelFormat());
    if (header.HasPaletteDib)
        section->SetPalette(old.Palette());
    // The shorter of the two row lengths keeps the copy inside both the old and the new row.
    const size_t bytes = size_t(std::min(old.BytesPerRow(), section->BytesPerRow()));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = section->ScanLine(y);
        // Rows below the old picture keep these zeros: index 0 in a paletted section, black in a
        // 24-bit one.
        std::memset(row, 0, size_t(section->BytesPerRow()));
        if (y < old.Height())
            std::memcpy(row, old.ScanLine(y), bytes);
    }
    // The planes keep their top-left part; new alpha is opaque, new pixels unkeyed.
    auto reframe = [&](std::vector<uint8_t>& old, uint8_t fill) {
        // Inside this lambda old is the plane passed in, not the bitmap of the same name outside.
        // A plane the picture does not have stays empty, which other methods read as "no alpha" or
        // "no mask".
        if (old.empty())
            return;
        std::vector<uint8_t> plane(size_t(width) * height, fill);
        const size_t keep = std::min<size_t>(size_t(width), header.Width);
        for (uint32_t y = 0; y < std::min<uint32_t>(uint32_t(height), header.Height); ++y)
            std::memcpy(&plane[size_t(y) * width], &old[size_t(y) * header.Width], keep);
        old = std::move(plane);
    };
    // The planes must be reframed before Width and Height change, since the lambda uses the old
    // values as row stride and row count.
    reframe(header.AlphaPlane, 255);
    reframe(header.KeyMask, 0);
    // This frees the bitmap that the outer old refers to, so old must not be used from here on.
    header.Section = std::move(section);
    header.Width = uint32_t(width);
    header.Height = uint32_t(height);
}

// ---- Bitmaps ---------------------------------------------------------------

void TPNGObject::BuildFromBitmap(const TBitmap& bitmap, bool transparent, TColor keyColor)
{
    ClearChunks();
    if (bitmap.Empty())
        return;  // an empty bitmap makes an empty picture
    // Formats without a depth of their own count as 24 bits.
    int bits = BitsPerPixel(bitmap.PixelFormat());
    if (bits == 0)
        bits = 24;
    auto owned = std::make_unique<TChunkIHDR>(this);
    // The reference is taken before ownership moves to the list; the object itself does not move,
    // so it stays valid. The header has to be added first because HasHeader() looks at item 0.
    TChunkIHDR& header = *owned;
    ChunkList.Add(std::move(owned));
    header.Width = uint32_t(bitmap.Width());
    header.Height = uint32_t(bitmap.Height());
    // Depths 1, 4 and 8 become palette pictures of the same depth; deeper bitmaps become RGB with
    // 8 bits per sample. These fields must be set before PrepareStorage, which sizes the section
    // from them.
    header.BitDepth = uint8_t(bits < 16 ? bits : 8);
    header.ColorType = bits < 16 ? 3 : 2;
    header.PrepareStorage();
    TBitmap& section = *header.Section;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* src = bitmap.ScanLine(y);
        uint8_t* dst = section.ScanLine(y);
        // Palette and 24-bit rows already have the section's layout. Others are converted per
        // pixel; the fourth byte of a 32-bit pixel is dropped.
        if (bits < 16 || bits == 24) {
            std::memcpy(dst, src, size_t(std::min(section.BytesPerRow(), bitmap.BytesPerRow())));
        } else {
            for (int x = 0; x < bitmap.Width(); ++x) {
                const TColor c = bits == 32 ? RGB(src[4 * x + 2], src[4 * x + 1], src[4 * x]) : bitmap.PixelColor(x, y);
                dst[3 * x] = GetBValue(c);
                dst[3 * x + 1] = GetGValue(c);
                dst[3 * x + 2] = GetRValue(c);
            }
        }
    }
    if (bits < 16) {
        std::vector<TRGBQuad> table = bitmap.Palette();
        // Brings the table to the full size for the depth, 16 entries for 4 bits, with black for
        // missing ones, so that no index falls outside it.
        table.resize(size_t(1) << bits);
        auto* palette = new TChunkPLTE(this);
        ChunkList.Add(std::unique_ptr<TChunk>(palette));
        palette->EntryCount = uint32_t(table.size());
        SetPalette(table);
    }
    ChunkList.Add(std::make_unique<TChunkIDAT>(this));
    ChunkList.Add(std::make_unique<TChunkIEND>(this));
    // Comes last because the search for a palette entry needs both the colour table and the PLTE
    // entry count. If the colour is not in the palette, the picture stays opaque.
    if (transparent)
        SetTransparentKeyColor(keyColor);
}

void TPNGObject::LoadFromClipboardFormat(unsigned format, const QByteArray& data, const std::vector<TRGBQuad>& palette)
{
    TBitmap bitmap;
    bitmap.LoadFromClipboardFormat(format, data, palette);
    // The picture arrives without transparency. BuildFromBitmap does not report the change itself,
    // so its callers do.
    BuildFromBitmap(bitmap, false, 0);
    Changed();
}

void TPNGObject::SaveToClipboardFormat(unsigned& format, QByteArray& data, std::vector<TRGBQuad>& palette)
{
    // The clipboard gets a 24-bit rendering without alpha; where the picture is clear, the new
    // bitmap's own background remains.
    TBitmap bitmap(Width(), Height(), pf24bit);
    if (!bitmap.Empty())
        Draw(bitmap.Canvas(), Rect(0, 0, Width(), Height()));
    bitmap.SaveToClipboardFormat(format, data, palette);
}

void TPNGObject::AssignTo(TGraphic& dest) const
{
    if (auto* png = dynamic_cast<TPNGObject*>(&dest)) {
        png->CopyPicture(*this);
        png->Changed();
        return;
    }
    auto* bitmap = dynamic_cast<TBitmap*>(&dest);
    if (!bitmap || !HasHeader() || !HeaderChunk().Section) {
        TGraphic::AssignTo(dest);
        return;
    }
    const TChunkIHDR& header = HeaderChunk();
    const TPNGTransparencyKind kind = TransparencyKind();
    // Partial alpha has to be blended, which needs 24 bits. Otherwise the smallest fitting format
    // is chosen: depth 2 goes to 4 bits like the section, and 8- or 16-bit grey goes to 24 bits.
    TPixelFormat format = pf24bit;
    if (kind != TPNGTransparencyKind::Partial) {
        switch (header.BitDepth) {
        case 1: format = pf1bit; break;
        case 2:
        case 4: format = pf4bit; break;
        case 8:
        case 16:
            if (header.ColorType == 3)
                format = pf8bit;
            else if (header.ColorType != 0 && header.ColorType != 2)
                throw Exception(QString());
            break;
        default: throw Exception(QString());
        }
    }
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(Width(), Height());
    // The palette test matters for RGB pictures, whose 24-bit format matches too but which have no
    // colour table to hand over. An 8-bit grey picture fails the first test, as its target has 24
    // bits, and is drawn instead.
    if (format == PixelFormatOfBits(header.SectionBits()) && header.HasPaletteDib) {
        // Same layout: the indices and the colour table are taken as they are.
        bitmap->SetPalette(header.ColorTable());
        const size_t bytes = size_t(std::min(bitmap->BytesPerRow(), header.Section->BytesPerRow()));
        for (int y = 0; y < Height(); ++y)
            std::memcpy(bitmap->ScanLine(y), header.Section->ScanLine(y), bytes);
    } else {
        // Key-colour pixels are copied too, so that the bitmap's own
        // transparent colour marks them.
        DrawIntoBitmap(*bitmap, Rect(0, 0, Width(), Height()),
                       kind == TPNGTransparencyKind::Partial ? kind : TPNGTransparencyKind::None, 0);
    }
    if (kind == TPNGTransparencyKind::KeyColor) {
        bitmap->SetTransparentColor(TransparentKeyColor());
        bitmap->SetTransparent(true);
    }
}
