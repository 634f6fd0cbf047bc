/*
 * Holds an image's pixels in memory, in a temporary file or in a platform TBitmap, and moves them
 * between these stores. Allocation settles the store by size and availability, and pixel access
 * then goes through ScanlinePtr, which hides row order and file mapping. With a file store a row
 * pointer lasts until the next ScanlinePtr call, and changes reach the file when the row is
 * unmapped, so loops over rows end with ReleaseRows. With a platform bitmap the getters first
 * bring the fields in line with it, since it can change from outside. Alpha is a second ie8g image
 * owned by the first.
 */
#include "acquire/container/IEBitmap.h"

#include "platform/core/Limits.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int64_t SegmentGiveUpBytes = 10485760;

int64_t PhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? int64_t(pages) * pageSize : 0;
}

// Shared by every image's allocations; a negative value means no limit.
std::atomic<int64_t> refuseAbove{-1};

// Entry i must be (i, i, i) for the full 256 entries; a reversed or shorter ramp counts as a
// colour palette.
bool IsGreyRamp(const std::vector<TRGBQuad>& palette)
{
    if (palette.size() != 256)
        return false;
    for (size_t i = 0; i < 256; ++i) {
        if (palette[i].rgbBlue != i || palette[i].rgbGreen != i || palette[i].rgbRed != i)
            return false;
    }
    return true;
}

std::vector<TRGBQuad> GreyRamp()
{
    std::vector<TRGBQuad> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    return ramp;
}

}  // namespace

int64_t IETruncate(double value)
{
    // Not-a-number is unequal to itself, and converting it to an integer would be undefined.
    if (!(value == value))
        return 0;
    // Both limits lie just inside the int64_t range of about 9.22e18, so the final cast is
    // defined.
    if (value >= 9.2e18)
        return INT64_MAX;
    if (value <= -9.2e18)
        return INT64_MIN;
    return int64_t(value);
}

IEBgr IEColorToBgr(double value)
{
    const TColor c = ColorToRGB(TColor(IETruncate(value)));
    return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
}

int IEBitsPerPixel(TIEPixelFormat format)
{
    // Indexed by the format's value, so the entries here and in IEChannelCount must follow the
    // order of TIEPixelFormat.
    static const int bits[] = {0, 1, 8, 8, 16, 24, 32, 32, 48, 24, 32};
    return format <= ie32RGB ? bits[format] : 0;
}

int IEChannelCount(TIEPixelFormat format)
{
    static const int channels[] = {0, 1, 1, 1, 1, 3, 1, 4, 3, 3, 4};
    return format <= ie32RGB ? channels[format] : 0;
}

namespace iealloc {

void Free::operator()(uint8_t* p) const
{
    // A block around a caller's buffer carries owned = false, see WrapMemory, and leaves the
    // buffer alone.
    if (owned)
        std::free(p);
}

Block Allocate(int64_t size)
{
    const int64_t limit = refuseAbove.load();
    if (size <= 0 || (limit >= 0 && size > limit))
        return Block();
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes become 128.
    const auto rounded = size_t((size + 63) / 64 * 64);
    auto* p = static_cast<uint8_t*>(std::aligned_alloc(64, rounded));
    // The padding is cleared as well, so a new image starts as zeros throughout.
    if (p)
        std::memset(p, 0, rounded);
    return Block(p);
}

void RefuseAbove(int64_t size) { refuseAbove = size; }

}  // namespace iealloc

TIEBitmap::TIEBitmap() : fileBuffer_(std::make_unique<TIEFileBuffer>())
{
    if (TIEBitmapDefaults::DefaultFileStoreThreshold == -1) {
        const int64_t memory = PhysicalMemory();
        // Dividing by 1.3 lets an image take about 77% of physical memory before it goes to a
        // file; when the memory size is unknown the limit is 33554432 bytes.
        fileStoreThreshold_ = memory == 0 ? 33554432 : int64_t(double(memory) / 1.3);
    } else {
        fileStoreThreshold_ = TIEBitmapDefaults::DefaultFileStoreThreshold;
    }
}

TIEBitmap::TIEBitmap(int width, int height, TIEPixelFormat format) : TIEBitmap() { Allocate(width, height, format); }

TIEBitmap::~TIEBitmap()
{
    // The store's file goes with the image, so rows still mapped are dropped
    // instead of written back: a write that failed here could not be reported.
    fileBuffer_->DeleteFile();
    // These pointers died with the store; once cleared, they leave ReleaseRows inside FreeImage
    // nothing to unmap.
    mappedRow_ = nullptr;
    heldRows_.clear();
    heldRowIndexes_.clear();
    FreeImage(true);
}

void TIEBitmap::Recompute()
{
    bitsPerPixel_ = IEBitsPerPixel(format_);
    channelCount_ = IEChannelCount(format_);
    const int64_t bits = int64_t(width_) * bitsPerPixel_;
    // Rows are padded up to rowAlignment_ bits: 10 pixels of 24 bits are 240 bits, which take 32
    // bytes at an alignment of 32 and 30 bytes at 8.
    rowLength_ = rowAlignment_ == 32 ? int((bits + 31) / 32 * 4)
                                     : int((bits + rowAlignment_ - 1) / rowAlignment_ * (rowAlignment_ / 8));
}

bool TIEBitmap::EnsurePalette()
{
    if (!palette_)
        palette_ = std::make_unique<std::array<uint8_t, 768>>();
    // An existing table is reused but cleared, so a new palette starts black in its 256 entries of
    // blue, green and red.
    palette_->fill(0);
    return true;
}

bool TIEBitmap::Allocate(int width, int height, TIEPixelFormat format)
{
    // With size and format unchanged the pixels stay as they are, not cleared. Setting
    // needsAllocation_ beforehand forces a new store.
    if (!needsAllocation_ && width == Width() && height == Height() && format == PixelFormat())
        return true;
    // A shared platform bitmap has to stay attached, since it is resized in place below; FreeImage
    // would let go of it.
    if (!vclBitmapShared_)
        FreeImage(true);
    else
        alpha_.reset();
    width_ = width;
    height_ = height;
    format_ = format;
    const bool ok = AllocateImage();
    if (!ok) {
        // A zero size makes IsEmpty report the failure to later callers.
        width_ = height_ = 0;
        rowLength_ = 0;
    }
    needsAllocation_ = false;
    return ok;
}

// Builds the store for the width_, height_, format_ and location_ already set. It may change
// location_, so callers read it again afterwards.
bool TIEBitmap::AllocateImage()
{
    if (width_ < 1 || height_ < 1 || format_ == ienull || format_ > ie32RGB)
        return false;
    if (int64_t(width_) * height_ > limits::MaxPixelCount)
        return false;
    if (format_ == ie8p) {
        EnsurePalette();
        paletteCount_ = 256;
    }
    Recompute();
    const int64_t size = int64_t(rowLength_) * height_;
    // The threshold overrides the requested location both ways: a smaller image leaves the file
    // for memory, a larger one goes to a file, and one of exactly that size stays where it was
    // asked to be.
    if (location_ == ieFile && size < fileStoreThreshold_)
        location_ = ieMemory;
    else if (location_ == ieMemory && size > fileStoreThreshold_)
        location_ = ieFile;
    // Without a temporary file the image is still tried in memory, whatever its size.
    if (location_ == ieFile && !fileBuffer_->AllocateFile(size))
        location_ = ieMemory;
    // Reached also after the file attempt above failed; the file is then tried once more if
    // fallback is allowed.
    if (location_ == ieMemory && !AllocateMemory(size)) {
        if (!TIEBitmapDefaults::AllowFileFallback || !fileBuffer_->AllocateFile(size))
            return false;
        location_ = ieFile;
    }
    if (location_ == ieTBitmap && !AllocatePlatformBitmap())
        return false;
    full_ = false;
    return true;
}

bool TIEBitmap::AllocateMemory(int64_t size)
{
    memory_ = iealloc::Allocate(size);
    // One block is preferred. When segments are used memory_ stays null, and ScanlinePtr looks at
    // segments_ first.
    return memory_ || (TIEBitmapDefaults::AllowSegmentedMemory && AllocateSegments());
}

// Splits the rows over 4, 8, 16 and so on blocks until one round of allocations succeeds. It gives
// up when the next split would reach the image's height or when, after the first round, segments
// fall below SegmentGiveUpBytes.
bool TIEBitmap::AllocateSegments()
{
    for (int64_t n = 4;; n *= 2) {
        // Rounded up so that n segments cover the whole height: 1001 rows in 4 segments make 251
        // rows each, with 3 rows spare at the end.
        const int rows = int((height_ + n - 1) / n);
        const int64_t segmentSize = int64_t(rows) * rowLength_;
        if (segmentSize < SegmentGiveUpBytes && n > 4)
            return false;
        // Local to the round, so the blocks of a failed attempt are freed before smaller ones are
        // requested.
        std::vector<iealloc::Block> blocks;
        for (int64_t i = 0; i < n; ++i) {
            iealloc::Block block = iealloc::Allocate(segmentSize);
            if (!block)
                break;
            blocks.push_back(std::move(block));
        }
        if (int64_t(blocks.size()) == n) {
            segments_ = std::move(blocks);
            rowsPerSegment_ = rows;
            return true;
        }
        if (n * 2 >= height_)
            return false;
    }
}

void TIEBitmap::SetPlatformFormat(TBitmap& bitmap, TIEPixelFormat format)
{
    switch (format) {
    case ie1g: bitmap.SetPixelFormat(pf1bit); break;
    case ie8p:
    case ie8g: bitmap.SetPixelFormat(pf8bit); break;
    // 16-bit grey is lowered to ie8g here, and the row length has to be worked out again to match.
    case ie16g:
        bitmap.SetPixelFormat(pf8bit);
        format_ = ie8g;
        Recompute();
        break;
    case ie24RGB: bitmap.SetPixelFormat(pf24bit); break;
    case ie32RGB: bitmap.SetPixelFormat(pf32bit); break;
    case ie32f:
        throw EInvalidGraphicOperation(QStringLiteral(
            "ie32f pixel format not allowed when Location=ieTBitmap Please set TImageView.LegacyBitmap=false."));
    case ieCMYK:
        throw EInvalidGraphicOperation(QStringLiteral(
            "ieCMYK pixel format not allowed when Location=ieTBitmap. Please set TImageView.LegacyBitmap=false."));
    case ieRGB48:
        throw EInvalidGraphicOperation(QStringLiteral(
            "ieRGB48 pixel format not allowed when Location=ieTBitmap Please set TImageView.LegacyBitmap=false."));
    default:
        throw EInvalidGraphicOperation(QStringLiteral(
            "ieCIELab pixel format not allowed when Location=ieTBitmap Please set TImageView.LegacyBitmap=false."));
    }
}

bool TIEBitmap::AllocatePlatformBitmap()
{
    if (PhysicalMemory() < int64_t(rowLength_) * height_)
        return false;
    // A shared bitmap is reused because its owner holds the pointer; an owned one is simply
    // replaced.
    if (!vclBitmapShared_) {
        ownedVclBitmap_ = std::make_unique<TBitmap>();
        vclBitmap_ = ownedVclBitmap_.get();
    }
    try {
        // Changing the format at 1 by 1 leaves next to nothing to convert; the real size is set
        // last.
        vclBitmap_->SetSize(1, 1);
        vclBitmap_->SetPixelFormat(pfDevice);
        SetPlatformFormat(*vclBitmap_, format_);
        vclBitmap_->SetSize(width_, height_);
        // SyncWithVclBitmap tells ie8g from ie8p by this palette. Without the ramp the next getter
        // would turn a grey image into a palette image.
        if (format_ == ie8g)
            vclBitmap_->SetPalette(GreyRamp());
    } catch (const Exception&) {
        vclBitmap_->SetSize(0, 0);  // so that the next getter reads the refused image as empty
        return false;
    }
    BuildScanlineCache();
    return true;
}

// The cached pointers lead into the platform bitmap's own pixels, so the cache must be rebuilt
// after whatever may move them, such as a new size, format or palette.
void TIEBitmap::BuildScanlineCache()
{
    scanlineCache_.clear();
    if (!vclBitmap_)
        return;
    scanlineCache_.reserve(size_t(std::max(vclBitmap_->Height(), 0)));
    for (int y = 0; y < vclBitmap_->Height(); ++y)
        scanlineCache_.push_back(vclBitmap_->ScanLine(y));
}

// Callers can resize or convert the bitmap obtained from GetVclBitmap, so the getters run this
// before they answer. Code that reads width_ or format_ directly relies on an earlier getter call
// for up-to-date values.
void TIEBitmap::SyncWithVclBitmap()
{
    if (location_ != ieTBitmap || !vclBitmap_)
        return;
    TIEPixelFormat format;
    switch (vclBitmap_->PixelFormat()) {
    case pf1bit: format = ie1g; break;
    // An alpha plane stays ie8g whatever its palette holds.
    case pf8bit: format = isAlpha_ || IsGreyRamp(vclBitmap_->Palette()) ? ie8g : ie8p; break;
    case pf32bit: format = ie32RGB; break;
    default: format = ie24RGB;
    }
    if (vclBitmap_->Width() != width_ || vclBitmap_->Height() != height_ || format != format_) {
        width_ = vclBitmap_->Width();
        height_ = vclBitmap_->Height();
        format_ = format;
        if (format_ == ie8p && !palette_) {
            EnsurePalette();
            paletteCount_ = 256;
        }
        Recompute();
        // A plane of another size no longer matches the image pixel for pixel, so it is allocated
        // anew.
        if (alpha_ && (alpha_->Width() != width_ || alpha_->Height() != height_))
            alpha_->Allocate(width_, height_, ie8g);
        BuildScanlineCache();
    }
    // A different address for row 0 shows that the bitmap has new pixel memory although its size
    // and format are the same.
    if (height_ > 0 && (scanlineCache_.empty() || vclBitmap_->ScanLine(0) != scanlineCache_[0]))
        BuildScanlineCache();
    // The platform palette wins over palette_ here, which is why changes to palette_ must be
    // passed on through UpdateVclPalette.
    if (format_ == ie8p) {
        const auto& table = vclBitmap_->Palette();
        for (size_t i = 0; i < table.size() && int(i) < paletteCount_; ++i) {
            uint8_t* entry = palette_->data() + 3 * i;
            entry[0] = table[i].rgbBlue;
            entry[1] = table[i].rgbGreen;
            entry[2] = table[i].rgbRed;
        }
    }
}

int TIEBitmap::BitsPerPixel()
{
    SyncWithVclBitmap();
    return bitsPerPixel_;
}

int TIEBitmap::Height()
{
    SyncWithVclBitmap();
    return height_;
}

int TIEBitmap::Width()
{
    SyncWithVclBitmap();
    return width_;
}

TIEPixelFormat TIEBitmap::PixelFormat()
{
    SyncWithVclBitmap();
    return format_;
}

int TIEBitmap::RowLength()
{
    SyncWithVclBitmap();
    return rowLength_;
}

int TIEBitmap::ChannelCount()
{
    SyncWithVclBitmap();
    return channelCount_;
}

// Returns row y counted from the top of the image. For a memory store y must lie between 0 and the
// height minus 1, as it goes straight into the address.
uint8_t* TIEBitmap::ScanlinePtr(int y)
{
    switch (location_) {
    case ieTBitmap: return y >= 0 && size_t(y) < scanlineCache_.size() ? scanlineCache_[size_t(y)] : nullptr;
    case ieFile:
        // One row is mapped at a time: asking for the next writes the previous one back, unless it
        // was read-only, and makes its pointer stale.
        if (mappedRow_)
            fileBuffer_->Unmap(mappedRow_);
        mappedRow_ = fileBuffer_->Map(int64_t(y) * rowLength_, rowLength_, access_);
        return mappedRow_;
    default:
        // Segments run from the top down: with 250 rows per segment, row 300 is row 50 of segment
        // 1.
        if (!segments_.empty())
            return segments_[size_t(y / rowsPerSegment_)].get() + int64_t(y % rowsPerSegment_) * rowLength_;
        // A single block is stored bottom row first: with a height of 4, row 0 starts 3 row
        // lengths into the block.
        return memory_ ? memory_.get() + int64_t(rowLength_) * (height_ - 1 - y) : nullptr;
    }
}

// Unlike ScanlinePtr, this lets several rows of a file store be in use together, until ReleaseRow
// or ReleaseRows. Asking twice for the same row gives two separate copies, and the one unmapped
// last decides what the file holds.
uint8_t* TIEBitmap::GetRow(int y)
{
    if (location_ != ieFile)
        return ScanlinePtr(y);
    uint8_t* row = fileBuffer_->Map(int64_t(y) * rowLength_, rowLength_, access_);
    if (row) {
        heldRows_.push_back(row);
        heldRowIndexes_.push_back(y);
    }
    return row;
}

void TIEBitmap::ReleaseRow(uint8_t* row)
{
    auto it = std::find(heldRows_.begin(), heldRows_.end(), row);
    // Rows of the other stores point straight at the pixels and were not recorded, so there is
    // nothing to give back.
    if (location_ != ieFile || it == heldRows_.end())
        return;
    // The index goes first, because its position is worked out from an iterator that the next line
    // invalidates.
    heldRowIndexes_.erase(heldRowIndexes_.begin() + (it - heldRows_.begin()));
    heldRows_.erase(it);
    fileBuffer_->Unmap(row);
}

// Writes changed rows to the file and ends the life of pointers from both ScanlinePtr and GetRow.
// Methods that finish with this call therefore also take away rows a caller still holds from
// GetRow.
void TIEBitmap::ReleaseRows()
{
    if (mappedRow_)
        fileBuffer_->Unmap(mappedRow_);
    mappedRow_ = nullptr;
    for (uint8_t* row : heldRows_)
        fileBuffer_->Unmap(row);
    heldRows_.clear();
    heldRowIndexes_.clear();
}

// Clears content and size but leaves location_, format_ and rowAlignment_, so the next allocation
// still knows which store was wanted.
void TIEBitmap::FreeImage(bool withAlpha)
{
    if (withAlpha)
        alpha_.reset();
    palette_.reset();
    // Rows are unmapped while the file still exists; DeleteFile would drop them.
    ReleaseRows();
    fileBuffer_->DeleteFile();
    memory_.reset();
    // A shared bitmap belongs to the caller and is merely let go.
    if (!vclBitmapShared_)
        ownedVclBitmap_.reset();
    vclBitmap_ = nullptr;
    scanlineCache_.clear();
    segments_.clear();
    rowsPerSegment_ = 0;
    width_ = height_ = rowLength_ = bitsPerPixel_ = channelCount_ = paletteCount_ = 0;
    full_ = false;
    vclBitmapShared_ = false;
}

void TIEBitmap::GetPaletteColor(int index, IEBgr& color) const
{
    // The colour passed in is left untouched here, so GetPixelRGB shows its default black for an
    // index beyond the palette.
    if (index < 0 || index >= paletteCount_ || !palette_)
        return;
    const uint8_t* entry = palette_->data() + 3 * index;
    color = {entry[0], entry[1], entry[2]};
}

void TIEBitmap::SetPaletteColor(int index, IEBgr color)
{
    if (index < 0 || index >= paletteCount_ || !palette_)
        return;
    uint8_t* entry = palette_->data() + 3 * index;
    entry[0] = color.b;
    entry[1] = color.g;
    entry[2] = color.r;
    // Otherwise the next getter would overwrite the new entry with the platform bitmap's old one.
    UpdateVclPalette();
}

void TIEBitmap::UpdateVclPalette()
{
    if (location_ != ieTBitmap || !vclBitmap_ || paletteCount_ < 1 || !palette_ || vclBitmap_->PixelFormat() != pf8bit)
        return;
    std::vector<TRGBQuad> table(256);
    for (int i = 0; i < paletteCount_ && i < 256; ++i) {
        const uint8_t* entry = palette_->data() + 3 * i;
        table[size_t(i)] = {entry[0], entry[1], entry[2], 0};
    }
    vclBitmap_->SetPalette(table);
    BuildScanlineCache();
}

void TIEBitmap::CopyPaletteTo(TIEBaseBitmap& base) const
{
    auto* container = dynamic_cast<TIEBitmap*>(&base);
    if (!container)
        return;
    TIEBitmap& target = *container;
    // Emptied first, so that a source without a palette leaves the target without one.
    target.palette_.reset();
    target.paletteCount_ = 0;
    target.paletteColors_ = 256;
    if (paletteCount_ < 1 || !palette_)
        return;
    target.palette_ = std::make_unique<std::array<uint8_t, 768>>(*palette_);
    target.paletteCount_ = paletteCount_;
    target.paletteColors_ = paletteColors_;
    target.UpdateVclPalette();
}

void TIEBitmap::CopyRowsFrom(TIEBitmap& source)
{
    if (location_ == ieFile && source.location_ == ieFile) {
        // CopyTo reads and writes the files directly, so changed rows must be in them beforehand.
        ReleaseRows();
        source.ReleaseRows();
        source.fileBuffer_->CopyTo(*fileBuffer_);
        return;
    }
    const TIEDataAccess sourceAccess = source.access_, ownAccess = access_;
    // With a file store this spares writing the source's rows back and reading rows that are about
    // to be overwritten.
    source.access_ = iedRead;
    access_ = iedWrite;
    // The row lengths can differ through alignment or store, so the shorter one limits the copy.
    const int length = std::min(rowLength_, source.RowLength());
    std::vector<uint8_t> row(size_t(std::max(length, 0)));
    for (int y = 0; y < std::min(height_, source.Height()); ++y) {
        std::memcpy(row.data(), source.ScanlinePtr(y), row.size());
        std::memcpy(ScanlinePtr(y), row.data(), row.size());
    }
    // A mapping keeps the access it was made with, so the last row is still written back here,
    // before the former access is restored.
    ReleaseRows();
    source.ReleaseRows();
    source.access_ = sourceAccess;
    access_ = ownAccess;
}

// Makes a full copy with alpha, palette and row alignment, but in this image's own location. An
// empty source leaves the present pixels in place. CopyImage differs in keeping this image's alpha
// and row alignment.
void TIEBitmap::AssignImage(TIEBaseBitmap& base)
{
    auto* container = dynamic_cast<TIEBitmap*>(&base);
    if (!container)
        return;
    TIEBitmap& source = *container;
    if (&source == this)
        return;
    // Keeps a later Allocate from taking its shortcut for an unchanged size and format.
    needsAllocation_ = true;
    if (source.IsEmpty())
        return;
    if (location_ == ieTBitmap) {
        width_ = source.Width();
        height_ = source.Height();
        format_ = source.PixelFormat();
        rowAlignment_ = source.rowAlignment_;
        full_ = source.full_;
        if (!vclBitmap_) {
            ownedVclBitmap_ = std::make_unique<TBitmap>();
            vclBitmap_ = ownedVclBitmap_.get();
        }
        Recompute();
        if (!AllocatePlatformBitmap()) {
            width_ = height_ = rowLength_ = 0;
            return;
        }
    } else {
        FreeImage(true);
        width_ = source.Width();
        height_ = source.Height();
        format_ = source.PixelFormat();
        full_ = source.full_;
        rowAlignment_ = source.rowAlignment_;
        if (!AllocateImage()) {
            width_ = height_ = rowLength_ = 0;
            return;
        }
    }
    CopyRowsFrom(source);
    // An alpha plane has no alpha of its own, which also ends the recursion through AssignImage
    // below.
    if (!isAlpha_) {
        if (source.alpha_)
            AlphaChannel().AssignImage(*source.alpha_);
        else
            RemoveAlphaChannel(false, 0);
    }
    source.CopyPaletteTo(*this);
    monoConversion_ = source.monoConversion_;
}

void TIEBitmap::CopyImage(TIEBitmap& source)
{
    if (&source == this || source.IsEmpty())
        return;
    needsAllocation_ = true;
    // This image keeps its own plane; the source's alpha is not copied.
    std::unique_ptr<TIEBitmap> keptAlpha = std::move(alpha_);
    if (location_ == ieTBitmap) {
        width_ = source.Width();
        height_ = source.Height();
        format_ = source.PixelFormat();
        if (!vclBitmap_) {
            ownedVclBitmap_ = std::make_unique<TBitmap>();
            vclBitmap_ = ownedVclBitmap_.get();
        }
        Recompute();
        if (!AllocatePlatformBitmap())
            width_ = height_ = rowLength_ = 0;
    } else {
        FreeImage(false);
        width_ = source.Width();
        height_ = source.Height();
        format_ = source.PixelFormat();
        if (!AllocateImage())
            width_ = height_ = rowLength_ = 0;
    }
    alpha_ = std::move(keptAlpha);
    full_ = false;
    if (IsEmpty())
        return;
    CopyRowsFrom(source);
    source.CopyPaletteTo(*this);
}

// Borrows the caller's bitmap without copying pixels, so it must outlive its use here.
void TIEBitmap::WrapVclBitmap(TBitmap* bitmap, bool freeFirst)
{
    if (freeFirst)
        FreeImage(true);
    if (!bitmap)
        return;
    const TPixelFormat pf = bitmap->PixelFormat();
    const TIEPixelFormat derived = pf == pf1bit ? ie1g : pf == pf4bit || pf == pf8bit ? ie8p : ie24RGB;
    // Wrapping the same unchanged bitmap again is a no-op.
    if (bitmap == vclBitmap_ && bitmap->Width() == width_ && bitmap->Height() == height_ && derived == format_)
        return;
    // The image's own bitmap is freed once another takes its place.
    if (bitmap != vclBitmap_ && !vclBitmapShared_)
        ownedVclBitmap_.reset();
    width_ = bitmap->Width();
    height_ = bitmap->Height();
    // An 8-bit bitmap is not settled here: the next getter picks ie8g or ie8p from its palette.
    if (pf == pf1bit)
        format_ = ie1g;
    else if (pf == pf24bit)
        format_ = ie24RGB;
    else if (pf == pf32bit)
        format_ = ie32RGB;
    Recompute();
    location_ = ieTBitmap;
    vclBitmapShared_ = true;
    vclBitmap_ = bitmap;
    BuildScanlineCache();
}

// Uses the caller's pixels in place and leaves their ownership with the caller. The buffer must
// hold the height times the padded row length, bottom row first, as ScanlinePtr expects of a
// memory block.
bool TIEBitmap::WrapMemory(uint8_t* pixels, int width, int height, TIEPixelFormat format)
{
    FreeImage(true);
    needsAllocation_ = true;
    if (!pixels || width < 1 || height < 1 || format == ienull || format > ie32RGB
        || int64_t(width) * height > limits::MaxPixelCount)
        return false;
    width_ = width;
    height_ = height;
    format_ = format;
    Recompute();
    if (format == ie8p) {
        EnsurePalette();
        paletteCount_ = 256;
    }
    location_ = ieMemory;
    memory_ = iealloc::Block(pixels, iealloc::Free{false});
    needsAllocation_ = false;
    return true;
}

// Moves the image into a platform bitmap and returns it, or nullptr when it had to stay in its old
// store. The image may still own the bitmap, so the caller must not delete it.
TBitmap* TIEBitmap::GetVclBitmap()
{
    SetLocation(ieTBitmap);
    // An empty image still gets a bitmap of size 0 by 0, which the caller can size; the next
    // getter then takes over its dimensions.
    if (location_ == ieTBitmap && !vclBitmap_) {
        ownedVclBitmap_ = std::make_unique<TBitmap>(0, 0);
        vclBitmap_ = ownedVclBitmap_.get();
    }
    return location_ == ieTBitmap ? vclBitmap_ : nullptr;
}

TCanvas* TIEBitmap::Canvas()
{
    TBitmap* bitmap = GetVclBitmap();
    return bitmap ? &bitmap->Canvas() : nullptr;
}

// Hands over the stores without copying pixels. The target loses what it held, and this image ends
// up empty but ready for a new allocation.
void TIEBitmap::MoveContentTo(TIEBitmap& target)
{
    if (&target == this)
        return;
    target.FreeImage(true);
    // The lists of mapped rows stay behind, so the rows must be written back before the file
    // changes hands.
    ReleaseRows();
    target.width_ = width_;
    target.height_ = height_;
    target.bitsPerPixel_ = bitsPerPixel_;
    target.channelCount_ = channelCount_;
    target.rowLength_ = rowLength_;
    target.format_ = format_;
    target.rowAlignment_ = rowAlignment_;
    target.location_ = location_;
    target.access_ = access_;
    target.memory_ = std::move(memory_);
    target.segments_ = std::move(segments_);
    target.rowsPerSegment_ = rowsPerSegment_;
    target.fileBuffer_ = std::move(fileBuffer_);
    target.vclBitmap_ = vclBitmap_;
    target.ownedVclBitmap_ = std::move(ownedVclBitmap_);
    target.vclBitmapShared_ = vclBitmapShared_;
    target.scanlineCache_ = std::move(scanlineCache_);
    target.palette_ = std::move(palette_);
    target.paletteCount_ = paletteCount_;
    target.paletteColors_ = paletteColors_;
    target.alpha_ = std::move(alpha_);
    target.isAlpha_ = isAlpha_;
    target.full_ = full_;
    target.monoConversion_ = monoConversion_;
    target.blackValue_ = blackValue_;
    target.whiteValue_ = whiteValue_;
    target.display_ = display_;
    target.fileStoreThreshold_ = fileStoreThreshold_;
    target.needsAllocation_ = needsAllocation_;
    // FreeImage and the destructor use fileBuffer_ without a check, so a moved-from image needs a
    // new one.
    fileBuffer_ = std::make_unique<TIEFileBuffer>();
    segments_.clear();
    scanlineCache_.clear();
    vclBitmap_ = nullptr;
    vclBitmapShared_ = false;
    width_ = height_ = bitsPerPixel_ = channelCount_ = rowLength_ = paletteCount_ = rowsPerSegment_ = 0;
    format_ = ienull;
    full_ = false;
    needsAllocation_ = true;
}

// Moves the content aside, allocates the new store and copies the rows over, or takes the old
// content back if that fails. Pointers to rows or to the former bitmap should not be used
// afterwards.
void TIEBitmap::SetLocation(TIELocation location)
{
    if (location == location_)
        return;
    needsAllocation_ = true;
    TIEBitmap temporary;
    MoveContentTo(temporary);
    location_ = location;
    fileStoreThreshold_ = temporary.fileStoreThreshold_;
    rowAlignment_ = temporary.rowAlignment_;
    // With no pixels to move, the new location is just noted for the next allocation.
    if (temporary.IsEmpty()) {
        isAlpha_ = temporary.isAlpha_;
        alpha_ = std::move(temporary.alpha_);
        return;
    }
    Allocate(temporary.width_, temporary.height_, temporary.format_);
    // Allocation may land in the old store again, as when a small image is sent to a file and the
    // threshold returns it to memory. The old content is then taken back as it was.
    if (location_ == temporary.location_ || IsEmpty()) {
        const TIELocation wanted = location_;
        temporary.MoveContentTo(*this);
        if (IsEmpty())
            location_ = wanted;
        return;
    }
    CopyRowsFrom(temporary);
    if (temporary.palette_ && palette_) {
        std::copy_n(temporary.palette_->begin(), 3 * std::min(paletteCount_, temporary.paletteCount_),
                    palette_->begin());
        // Passed on to the platform bitmap, whose own palette would otherwise replace the copied
        // entries at the next getter.
        UpdateVclPalette();
    }
    isAlpha_ = temporary.isAlpha_;
    alpha_ = std::move(temporary.alpha_);
}

void TIEBitmap::Fill(double value)
{
    FillRect(0, 0, Width() - 1, Height() - 1, value);
    const int64_t number = IETruncate(value);
    // full_ becomes true just for the format's top value, such as 255 for ie8g, 65535 for ie16g or
    // white for the colour formats, and false for others.
    switch (format_) {
    case ie1g: full_ = number != 0; break;
    case ie8p:
    case ie8g: full_ = number == 255; break;
    case ie16g: full_ = number == 65535; break;
    case ie32f: full_ = value == 1.0; break;
    default: full_ = IEColorToBgr(value) == IEBgr{255, 255, 255};
    }
}

// Creates the plane on first use, filled with 255, so even GetAlpha can allocate one. Called on an
// alpha plane, it returns that plane itself.
TIEBitmap& TIEBitmap::AlphaChannel()
{
    if (!alpha_ && !isAlpha_) {
        alpha_ = std::make_unique<TIEBitmap>();
        alpha_->isAlpha_ = true;
        // A platform-bitmap image keeps its alpha in memory; otherwise the plane asks for the
        // image's own location.
        alpha_->location_ = location_ == ieTBitmap ? ieMemory : location_;
        alpha_->Allocate(Width(), Height(), ie8g);
        alpha_->Fill(255);
    }
    return alpha_ ? *alpha_ : *this;
}

// Takes ownership and frees an earlier plane. The new one should have the image's size, as alpha
// is read at the image's own coordinates.
void TIEBitmap::AttachAlphaChannel(std::unique_ptr<TIEBitmap> alpha)
{
    if (!alpha || isAlpha_)
        return;
    alpha->isAlpha_ = true;
    alpha_ = std::move(alpha);
}

void TIEBitmap::RemoveAlphaChannel(bool merge, TColor background)
{
    if (isAlpha_ || !alpha_)
        return;
    // Blending is done for ie24RGB alone; other formats just lose their alpha.
    if (merge && PixelFormat() == ie24RGB) {
        const IEBgr bg = IEColorToBgr(background);
        const int bgs[3] = {bg.b, bg.g, bg.r};
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const int a = alpha_->GetByte(x, y);
                uint8_t* p = PixelPtr(x, y);
                for (int c = 0; c < 3; ++c) {
                    const int d = (p[c] - bgs[c]) * a;
                    // Negative differences round down, as a floor division would: sample 0 over
                    // background 255 with alpha 128 gives -32640, which becomes -128, and the
                    // result is 127.
                    p[c] = uint8_t(bgs[c] + (d >= 0 ? d / 256 : -((-d + 255) / 256)));
                }
            }
        }
        ReleaseRows();
    }
    alpha_.reset();
}

uint8_t TIEBitmap::GetAlpha(int x, int y) { return AlphaChannel().GetByte(x, y); }

void TIEBitmap::SetAlpha(int x, int y, uint8_t value)
{
    TIEBitmap& alpha = AlphaChannel();
    alpha.ScanlinePtr(y)[x] = value;
    // Released at once, so the value is already in the plane's file when the call returns, if it
    // is kept in one.
    alpha.ReleaseRows();
    if (value != 255) {
        alpha.full_ = false;
        full_ = false;
    }
}

// With a file store the byte reaches the file when the row is unmapped, by the next ScanlinePtr
// call or by ReleaseRows.
void TIEBitmap::SetByte(int x, int y, uint8_t value)
{
    ScanlinePtr(y)[x] = value;
    // Setters can clear full_ but do not set it again; CheckFullAlpha works it out from the
    // pixels.
    if (value != 255)
        full_ = false;
}

namespace {

// Sample x of a row of samples of type T, read and written whatever the row's alignment.
template <class T>
T SampleAt(const uint8_t* row, int x)
{
    T value;
    std::memcpy(&value, row + sizeof(T) * size_t(x), sizeof(T));
    return value;
}

template <class T>
void PutSample(uint8_t* row, int x, T value)
{
    std::memcpy(row + sizeof(T) * size_t(x), &value, sizeof(T));
}

}  // namespace

uint16_t TIEBitmap::GetWord(int x, int y) { return SampleAt<uint16_t>(ScanlinePtr(y), x); }

void TIEBitmap::SetWord(int x, int y, uint16_t value)
{
    PutSample(ScanlinePtr(y), x, value);
    if (value != 65535)
        full_ = false;
}

float TIEBitmap::GetFloat(int x, int y) { return SampleAt<float>(ScanlinePtr(y), x); }

void TIEBitmap::SetFloat(int x, int y, float value)
{
    PutSample(ScanlinePtr(y), x, value);
    // Written as a negation so that not-a-number clears the flag too.
    if (!(value >= 1.0f))
        full_ = false;
}

int32_t TIEBitmap::GetInt32(int x, int y) { return SampleAt<int32_t>(ScanlinePtr(y), x); }

void TIEBitmap::SetInt32(int x, int y, int32_t value) { PutSample(ScanlinePtr(y), x, value); }

IEBgr TIEBitmap::GetRGB(int x, int y)
{
    const uint8_t* p = ScanlinePtr(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

void TIEBitmap::SetRGB(int x, int y, IEBgr value)
{
    uint8_t* p = ScanlinePtr(y) + 3 * x;
    p[0] = value.b, p[1] = value.g, p[2] = value.r;
}

void TIEBitmap::GetRGB48(int x, int y, uint16_t& r, uint16_t& g, uint16_t& b)
{
    // Samples are stored red first, the reverse of ie24RGB.
    uint16_t w[3];
    std::memcpy(w, ScanlinePtr(y) + 6 * x, 6);
    r = w[0], g = w[1], b = w[2];
}

void TIEBitmap::SetRGB48(int x, int y, uint16_t r, uint16_t g, uint16_t b)
{
    const uint16_t w[3] = {r, g, b};
    std::memcpy(ScanlinePtr(y) + 6 * x, w, 6);
    if (r != 65535 || g != 65535 || b != 65535)
        full_ = false;
}

// Reads a pixel of whatever format as 8-bit colour, dropping extra precision. An empty image gives
// black.
IEBgr TIEBitmap::GetPixelRGB(int x, int y)
{
    const TIEPixelFormat format = PixelFormat();
    if (format == ienull || IsEmpty())
        return {};
    const uint8_t* p = ScanlinePtr(y);
    switch (format) {
    case ie1g: {
        // The leftmost pixel is the top bit: x = 10 reads byte 1 with the mask 0x20.
        const uint8_t v = (p[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        return {v, v, v};
    }
    case ie8p: {
        IEBgr c;
        GetPaletteColor(p[x], c);
        return c;
    }
    case ie8g: return {p[x], p[x], p[x]};
    // The second byte is the high one of a little-endian sample, so 0xAB12 reads as 0xAB.
    case ie16g: return {p[2 * x + 1], p[2 * x + 1], p[2 * x + 1]};
    case ie24RGB: return {p[3 * x], p[3 * x + 1], p[3 * x + 2]};
    case ie32f: {
        float f;
        std::memcpy(&f, p + 4 * x, 4);
        const float scaled = f * 255.0f;  // not a number reads as black
        const auto v = uint8_t(scaled > 0.0f ? std::min(scaled, 255.0f) : 0.0f);
        return {v, v, v};
    }
    case ieCMYK: return CmykToBgr({p[4 * x], p[4 * x + 1], p[4 * x + 2], p[4 * x + 3]});
    // Blue is the third word, so its high byte is at offset 5, green's at 3 and red's at 1.
    case ieRGB48: return {p[6 * x + 5], p[6 * x + 3], p[6 * x + 1]};
    case ieCIELab: return LabToBgr({p[3 * x], p[3 * x + 1], p[3 * x + 2]});
    default: return {p[4 * x], p[4 * x + 1], p[4 * x + 2]};
    }
}

bool TIEBitmap::IsEmpty() { return Width() == 0 || Height() == 0 || RowLength() == 0 || BitsPerPixel() == 0; }

bool TIEBitmap::EveryPixelByteIs(uint8_t value)
{
    // The bytes that hold pixels, not the padding at the end of each row.
    const auto bytes = size_t((int64_t(Width()) * BitsPerPixel() + 7) / 8);
    bool all = true;
    for (int y = 0; y < Height() && all; ++y) {
        const uint8_t* row = ScanlinePtr(y);
        all = std::all_of(row, row + bytes, [value](uint8_t b) { return b == value; });
    }
    ReleaseRows();
    return all;
}

bool TIEBitmap::CheckFullAlpha()
{
    // Replaces the remembered flag with the result of reading the pixels, stopping at the first
    // row that differs.
    full_ = EveryPixelByteIs(255);
    return full_;
}

bool TIEBitmap::IsAllZero() { return EveryPixelByteIs(0); }

bool TIEBitmap::IsGrayScale()
{
    const TIEPixelFormat format = PixelFormat();
    if (format == ie8p) {
        // The palette alone decides; an entry of unequal parts counts even if no pixel uses it.
        for (int i = 0; i < paletteCount_; ++i) {
            const uint8_t* e = palette_->data() + 3 * i;
            if (e[0] != e[1] || e[1] != e[2])
                return false;
        }
        return true;
    }
    // The three colour components of each pixel, as offsets and size within it.
    int step = 0, offsets[3] = {0, 0, 0}, size = 1;
    switch (format) {
    case ie24RGB: step = 3, offsets[1] = 1, offsets[2] = 2; break;
    case ie32RGB: step = 4, offsets[1] = 1, offsets[2] = 2; break;
    // Both bytes of a sample are compared, so colours that differ just in the low byte are not
    // grey.
    case ieRGB48: step = 6, offsets[1] = 2, offsets[2] = 4, size = 2; break;
    case ieCMYK:  // neutral when cyan, magenta and yellow agree
        step = 4, offsets[1] = 1, offsets[2] = 2;
        break;
    case ieCIELab:  // neutral when a and b are both at their middle
        break;
    // The remaining formats hold one grey or black-and-white sample per pixel, or no pixels at
    // all.
    default: return true;
    }
    bool grey = true;
    for (int y = 0; y < Height() && grey; ++y) {
        const uint8_t* row = ScanlinePtr(y);
        for (int x = 0; x < width_ && grey; ++x) {
            if (format == ieCIELab) {
                // 128 is the stored form of zero for a and b.
                grey = row[3 * x + 1] == 128 && row[3 * x + 2] == 128;
                continue;
            }
            const uint8_t* p = row + step * x;
            grey = std::memcmp(p + offsets[0], p + offsets[1], size_t(size)) == 0
                && std::memcmp(p + offsets[1], p + offsets[2], size_t(size)) == 0;
        }
    }
    ReleaseRows();
    return grey;
}
