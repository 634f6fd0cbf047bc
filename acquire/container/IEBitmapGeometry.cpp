// Geometry of the image container: row alignment, width and height, the
// canvas, and rectangles copied, moved, merged and filled. Rectangles are
// clipped to both images; an empty result does nothing.

#include "acquire/container/IEBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Passed in as the requested rectangle and rewritten in place by Clip. When Clip returns false the
// fields may be half adjusted and must not be used.
struct Clipped {
    int sx, sy, tx, ty, width, height;
};

// A rectangle of the source placed at (tx, ty) of the target, cut to both
// images. A negative target coordinate first moves the source start forward
// and shortens the rectangle by as much.
bool Clip(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, Clipped& r)
{
    // With tx = -3, sx = 0 and width = 10 this gives tx = 0, sx = 3 and width = 7. It runs before
    // the limits below, which count the room in the target from a coordinate that is no longer
    // negative.
    if (r.tx < 0)
        r.sx -= r.tx, r.width += r.tx, r.tx = 0;
    if (r.ty < 0)
        r.sy -= r.ty, r.height += r.ty, r.ty = 0;
    // A negative source start is raised to 0 while the size and the target position stay as they
    // are.
    r.sx = std::max(r.sx, 0);
    r.sy = std::max(r.sy, 0);
    // With a source 100 wide, sx = 90, a target 50 wide, tx = 45 and width = 20, the result is
    // min(20, 10, 5) = 5. A start past the edge gives zero or less, which the return value reports
    // as empty.
    r.width = std::min({r.width, sourceWidth - r.sx, targetWidth - r.tx});
    r.height = std::min({r.height, sourceHeight - r.sy, targetHeight - r.ty});
    return r.width > 0 && r.height > 0;
}

// Bytes of one pixel for the formats whose rectangles copy as bytes.
int PixelBytes(TIEPixelFormat format)
{
    switch (format) {
    case ie8p:
    case ie8g: return 1;
    case ie16g: return 2;
    case ie24RGB:
    case ieCIELab: return 3;
    case ie32f:
    case ieCMYK:
    case ie32RGB: return 4;
    case ieRGB48: return 6;
    // Zero also covers ie1g, whose pixels are smaller than a byte. CopyRectTo and FillRect then
    // handle that format bit by bit.
    default: return 0;
    }
}

void SetBit(uint8_t* row, int x, bool on)
{
    // The first pixel sits in the top bit: x = 10 selects byte 1 and mask 0x80 >> 2 = 0x20.
    const auto mask = uint8_t(0x80 >> (x & 7));
    row[x >> 3] = on ? row[x >> 3] | mask : row[x >> 3] & ~mask;
}

}  // namespace

// Copies between equal formats, or from ie1g to ie24RGB; for other pairs the target stays
// untouched. Rows go top down, so within one image a rectangle moved downwards over itself would
// read rows already overwritten. MoveRect therefore goes through a temporary image.
void TIEBitmap::CopyRectTo(TIEBitmap& target, int sx, int sy, int width, int height, int tx, int ty)
{
    Clipped r{sx, sy, tx, ty, width, height};
    if (!Clip(Width(), Height(), target.Width(), target.Height(), r))
        return;
    const TIEPixelFormat from = PixelFormat(), to = target.PixelFormat();
    const int bytes = from == to ? PixelBytes(from) : 0;
    if (bytes == 0 && !(from == ie1g && (to == ie1g || to == ie24RGB)))
        return;
    // Each source row is buffered before the target row is written, so the source and target spans
    // of one row may overlap.
    std::vector<uint8_t> row(static_cast<size_t>(RowLength()));
    for (int y = 0; y < r.height; ++y) {
        std::memcpy(row.data(), ScanlinePtr(r.sy + y), row.size());
        uint8_t* out = target.ScanlinePtr(r.ty + y);
        if (bytes > 0) {
            std::memcpy(out + size_t(r.tx) * bytes, row.data() + size_t(r.sx) * bytes, size_t(r.width) * bytes);
        } else if (to == ie1g) {
            for (int x = 0; x < r.width; ++x)
                SetBit(out, r.tx + x, RowBit(row.data(), r.sx + x));
        } else {
            // A set bit becomes white (255, 255, 255) and a clear bit black.
            for (int x = 0; x < r.width; ++x)
                std::memset(out + 3 * size_t(r.tx + x), RowBit(row.data(), r.sx + x) ? 255 : 0, 3);
        }
    }
    ReleaseRows();
    target.ReleaseRows();
}

// Works on the two alpha channels alone and clips to their sizes, not to those of the images. Each
// target value becomes the larger of the two, so 120 merged onto 200 leaves 200 and merging never
// lowers a value.
void TIEBitmap::MergeAlphaRectTo(TIEBitmap& target, int sx, int sy, int width, int height, int tx, int ty)
{
    TIEBitmap& source = AlphaChannel();
    TIEBitmap& alpha = target.AlphaChannel();
    Clipped r{sx, sy, tx, ty, width, height};
    if (source.PixelFormat() != ie8g || alpha.PixelFormat() != ie8g
        || !Clip(source.Width(), source.Height(), alpha.Width(), alpha.Height(), r))
        return;
    std::vector<uint8_t> row(static_cast<size_t>(source.RowLength()));
    for (int y = 0; y < r.height; ++y) {
        std::memcpy(row.data(), source.ScanlinePtr(r.sy + y), row.size());
        uint8_t* out = alpha.ScanlinePtr(r.ty + y) + r.tx;
        for (int x = 0; x < r.width; ++x)
            out[x] = std::max(out[x], row[size_t(r.sx) + size_t(x)]);
    }
    source.ReleaseRows();
    alpha.ReleaseRows();
}

// All four edges are inclusive and are cut to the image. The meaning of value depends on the
// format: a number for palette, grey and 1-bit pixels, a float for ie32f, and a packed colour for
// the rest.
void TIEBitmap::FillRect(int left, int top, int right, int bottom, double value)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, Width() - 1);
    bottom = std::min(bottom, Height() - 1);
    if (left > right || top > bottom)
        return;
    const int64_t number = IETruncate(value);
    const IEBgr colour = IEColorToBgr(value);
    // Six bytes hold the largest pixel, ieRGB48. The pixel is encoded once here and then copied to
    // every position.
    uint8_t pixel[6] = {};
    int bytes = PixelBytes(format_);
    switch (format_) {
    case ie8p:
    // Only the low eight bits are kept, so 300 is stored as 44.
    case ie8g: pixel[0] = uint8_t(number); break;
    case ie16g: {
        const auto w = uint16_t(number);
        std::memcpy(pixel, &w, 2);
        break;
    }
    case ie24RGB:
    case ie32RGB:
        pixel[0] = colour.b, pixel[1] = colour.g, pixel[2] = colour.r;
        bytes = 3;  // the fourth byte of ie32RGB is kept
        break;
    case ie32f: {
        const auto f = float(value);
        std::memcpy(pixel, &f, 4);
        break;
    }
    case ieCMYK: {
        const IECmyk c = BgrToCmyk(colour);
        pixel[0] = c.c, pixel[1] = c.m, pixel[2] = c.y, pixel[3] = c.k;
        break;
    }
    case ieRGB48: {
        // Multiplying by 257 stretches 0..255 over 0..65535: 255 gives 65535 and 128 gives 32896.
        // Red comes first here, whereas the 24-bit and 32-bit formats store blue first.
        const uint16_t w[3] = {uint16_t(colour.r * 257), uint16_t(colour.g * 257), uint16_t(colour.b * 257)};
        std::memcpy(pixel, w, 6);
        break;
    }
    case ieCIELab: {
        const IELab l = BgrToLab(colour);
        pixel[0] = l.l, pixel[1] = l.a, pixel[2] = l.b;
        break;
    }
    default: break;
    }
    // The distance between pixels differs from the bytes written for ie32RGB: three are written,
    // but the next pixel starts four further on.
    const int step = format_ == ie32RGB ? 4 : bytes;
    for (int y = top; y <= bottom; ++y) {
        uint8_t* row = ScanlinePtr(y);
        for (int x = left; x <= right; ++x) {
            if (format_ == ie1g)
                SetBit(row, x, number != 0);
            else
                std::memcpy(row + size_t(x) * step, pixel, size_t(bytes));
        }
    }
    ReleaseRows();
}

// Lifts the rectangle into a temporary image, clears its old place if asked, then puts it down at
// (tx, ty). Clearing must come between the two copies: earlier it would erase the content, later
// it would erase the part of the new place that overlaps the old one.
void TIEBitmap::MoveRect(int left, int top, int right, int bottom, int tx, int ty, bool clear, double clearValue)
{
    const int width = right - left + 1, height = bottom - top + 1;
    if (width < 1 || height < 1)
        return;
    TIEBitmap moved;
    moved.location_ = ieMemory;
    moved.fileStoreThreshold_ = fileStoreThreshold_;
    // Nothing has been changed yet, so a failed allocation leaves the image as it was, uncleared
    // too.
    if (!moved.Allocate(std::min(width, Width()), std::min(height, Height()), PixelFormat()))
        return;
    CopyRectTo(moved, left, top, width, height, 0, 0);
    if (clear)
        FillRect(left, top, right, bottom, clearValue);
    moved.CopyRectTo(*this, 0, 0, moved.Width(), moved.Height(), tx, ty);
}

// Accepts multiples of 8 bits from 8 up and ignores other values. An image held in memory is
// rebuilt, because its row length can change: 10 bytes of pixels take 12 at 32-bit alignment but
// 10 at 8-bit.
void TIEBitmap::SetRowAlignment(int bits)
{
    if (bits == rowAlignment_ || bits < 8 || bits % 8 != 0)
        return;
    needsAllocation_ = true;
    if (location_ != ieMemory || IsEmpty()) {
        rowAlignment_ = bits;
        return;
    }
    TIEBitmap old;
    MoveContentTo(old);
    // Set before Allocate, which is not passed the alignment.
    rowAlignment_ = bits;
    if (!Allocate(old.width_, old.height_, old.format_))
        return;
    CopyRowsFrom(old);
    old.CopyPaletteTo(*this);
    // The alpha channel is handed back as it is; its own rows are not realigned.
    alpha_ = std::move(old.alpha_);
}

void TIEBitmap::SetWidth(int width) { SetSize(width, Height()); }

void TIEBitmap::SetHeight(int height) { SetSize(Width(), height); }

void TIEBitmap::SetSize(int width, int height)
{
    // A negative side keeps its length.
    width = width < 0 ? Width() : width;
    height = height < 0 ? Height() : height;
    if (width == Width() && height == Height())
        return;
    // The alpha channel is resized first, so that Resize only has to carry it along and both end
    // up the same size.
    if (alpha_)
        alpha_->SetSize(width, height);
    Resize(width, height);
}

// The image at a new size, its top-left content kept.
void TIEBitmap::Resize(int width, int height)
{
    if (location_ == ieTBitmap) {
        if (!vclBitmap_) {
            ownedVclBitmap_ = std::make_unique<TBitmap>(0, 0);
            // The unique pointer owns the bitmap made here; the code below works through the plain
            // pointer, which may already have been set.
            vclBitmap_ = ownedVclBitmap_.get();
        }
        vclBitmap_->SetSize(width, height);
        // The size is read back from the platform bitmap, and the calls that follow depend on it
        // being current.
        width_ = vclBitmap_->Width();
        height_ = vclBitmap_->Height();
        Recompute();
        BuildScanlineCache();
        return;
    }
    // Without a format or pixels only the numbers are recorded, so setting the width and then the
    // height of an empty image builds up its size in two steps.
    if (format_ == ienull || width_ <= 0 || height_ <= 0) {
        width_ = width;
        height_ = height;
        return;
    }
    TIEBitmap old;
    MoveContentTo(old);
    if (Allocate(width, height, old.format_)) {
        CopyRowsFrom(old);
        old.CopyPaletteTo(*this);
    }
    alpha_ = std::move(old.alpha_);
    full_ = false;
}

// Moves content along one axis for ResizeCanvas; alignment 1 centres it, 2 puts it at the far end,
// and other values keep it at the start. It must run while the image has the larger of the two
// sizes, so before shrinking and after growing.
void TIEBitmap::ShiftForCanvas(int oldSize, int newSize, int alignment, bool columns, double fill)
{
    const int w = Width() - 1, h = Height() - 1;
    if (newSize < oldSize) {
        // Going from 100 to 60 centred gives from = 20: pixel 20 moves to 0, and the later cut at
        // 60 keeps the old 20..79.
        const int from = alignment == 1 ? (oldSize - newSize) / 2 : alignment == 2 ? oldSize - newSize : 0;
        if (from > 0 && columns)
            MoveRect(from, 0, w, h, 0, 0, true, fill);
        else if (from > 0)
            MoveRect(0, from, w, h, 0, 0, true, fill);
        return;
    }
    if (newSize == oldSize)
        return;
    // Going from 60 to 100 centred gives by = 20. The new strip 60..99 is filled first, then 0..59
    // moves to 20..79 and the vacated 0..19 is filled. Filling the strip after the move would wipe
    // 60..79.
    const int by = alignment == 1 ? (newSize - oldSize) / 2 : alignment == 2 ? newSize - oldSize : 0;
    if (columns) {
        FillRect(oldSize, 0, w, h, fill);
        if (by > 0)
            MoveRect(0, 0, oldSize - 1, h, by, 0, true, fill);
    } else {
        FillRect(0, oldSize, w, h, fill);
        if (by > 0)
            MoveRect(0, 0, w, oldSize - 1, 0, by, true, fill);
    }
}

void TIEBitmap::ResizeCanvas(int width, int height, double background, double alphaFill, int horizontal, int vertical)
{
    // Kept because SetSize changes both, and the second pass still needs the old values.
    const int oldWidth = Width(), oldHeight = Height();
    const auto shift = [&](bool growing) {
        for (TIEBitmap* image : {this, alpha_.get()}) {
            if (!image)
                continue;
            const double fill = image == this ? background : alphaFill;
            // Each axis is handled in just one pass. From 100 x 50 to 80 x 70 the width shifts
            // before SetSize and the height after it. An unchanged side falls in the first pass,
            // where ShiftForCanvas returns at once.
            if ((width > oldWidth) == growing)
                image->ShiftForCanvas(oldWidth, width, horizontal, true, fill);
            if ((height > oldHeight) == growing)
                image->ShiftForCanvas(oldHeight, height, vertical, false, fill);
        }
    };
    // SetSize keeps the top-left part, so content to be kept must move there before shrinking,
    // while growing needs the new room to exist first.
    shift(false);
    SetSize(width, height);
    shift(true);
}
