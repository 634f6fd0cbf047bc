// Rectangle operations with random (also empty, negative and far-off)
// rectangles: stretch with each filter, copy, fill and colour replacement
// between random formats and sizes, and canvas lines, fills and stretched
// drawing. Coordinates are 16-bit, sizes of the images small.
#include "formats/imaging/ImagingCanvases.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingOperations.h"

#include <algorithm>
#include <cstring>

namespace {

// Hands out the input byte by byte and gives zeros once it is used up, so a short input still runs
// through every step. It borrows the data, which must outlive it.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // The cast to int16_t makes the upper half of the range negative: two bytes of 0xFF give -1.
    int32_t Coordinate() { return int16_t(uint16_t(Byte() | (Byte() << 8))); }
    TRect Rectangle()
    {
        const int32_t x = Coordinate(), y = Coordinate();
        // The extents are signed too, so Right may lie left of Left, and the sum can leave the
        // 16-bit range: 32767 + 32767 gives 65534.
        return Rect(x, y, x + Coordinate(), y + Coordinate());
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

DataFormat PickFormat(uint8_t byte)
{
    static const DataFormat formats[]
        = {ifIndex8,   ifGray8,        ifA8Gray8, ifGray16,        ifR5G6B5, ifR8G8B8, ifA8R8G8B8,
           ifX8R8G8B8, ifA16B16G16R16, ifR32F,    ifA32R32G32B32F, ifR16F,   ifDXT1,   ifDXT5};
    return formats[byte % (sizeof formats / sizeof formats[0])];
}

void Allocate(Input& in, TImageData& image)
{
    ImageAllocate(1 + in.Byte() % 24, 1 + in.Byte() % 24, PickFormat(in.Byte()), image);
    // At most 64 bytes per image come from the input, which leaves more of it for the operations;
    // the rest keeps what ImageAllocate put there.
    for (int32_t i = 0; i < std::min(image.Size, 64); ++i)
        image.Bits[i] = in.Byte();
}

void Operate(Input& in, TImageData& source, TImageData& dest)
{
    const TRect s = in.Rectangle(), d = in.Rectangle();
    switch (in.Byte() % 5) {
    case 0:
        ImageStretchRect(source, s.Left, s.Top, s.Width(), s.Height(), dest, d.Left, d.Top, d.Width(), d.Height(),
                         TResizeFilter(in.Byte() % 3));
        break;
    case 1: ImageCopyRect(source, s.Left, s.Top, s.Width(), s.Height(), dest, d.Left, d.Top); break;
    case 2: {
        // Sixteen bytes cover the widest pixel, ifA32R32G32B32F; the twelve not listed are zero.
        const uint8_t value[16] = {in.Byte(), in.Byte(), in.Byte(), in.Byte()};
        ImageFillRect(dest, d.Left, d.Top, d.Width(), d.Height(), value);
        break;
    }
    case 3: {
        const uint8_t from[16] = {}, to[16] = {in.Byte(), in.Byte()};
        ImageReplaceColor(dest, d.Left, d.Top, d.Width(), d.Height(), from, to);
        break;
    }
    default: {
        // The canvases work on single pixels, while special formats such as ifDXT1 store blocks.
        if (FindFormatInfo(source.Format)->IsSpecial || FindFormatInfo(dest.Format)->IsSpecial)
            break;
        const std::unique_ptr<TImagingCanvas> from = FindBestCanvasForImage(source).Create(&source);
        const std::unique_ptr<TImagingCanvas> to = FindBestCanvasForImage(dest).Create(&dest);
        // Set before the drawing calls, so that the clip is in force for the line, the fill and
        // both alpha draws.
        to->SetClipRect(in.Rectangle());
        to->SetPenWidth(in.Byte() % 6);
        to->Line(s.Left, s.Top, s.Right, s.Bottom);
        to->FillRect(d);
        from->StretchDrawAlpha(s, *to, d, TResizeFilter(in.Byte() % 3));
        from->DrawAlpha(s, *to, d.Left, d.Top);
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    TImageData source, dest;
    try {
        Allocate(in, source);
        Allocate(in, dest);
        // The four operations share one pair of images, so each sees what the earlier ones drew;
        // an exception ends the run for this input.
        for (int i = 0; i < 4; ++i)
            Operate(in, source, dest);
    } catch (const Exception&) {}
    return 0;
}
