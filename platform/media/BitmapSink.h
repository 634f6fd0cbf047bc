#pragma once
// A picture of the media module given as a 24-bit bitmap: the module writes
// the bitmap's rows (top-down, 4-byte aligned, as TBitmap lays them out).

#include "platform/graphics/Bitmap.h"
#include "platform/media/MediaLibrary.h"

class BitmapSink final : public PictureSink {
public:
    explicit BitmapSink(TBitmap& bitmap) : bitmap_(bitmap) {}

    uint8_t* Rows(int width, int height) override
    {
        bitmap_ = TBitmap(width, height, pf24bit, TBitmap::RowsToFollow{});
        return bitmap_.ScanLine(0);
    }

private:
    TBitmap& bitmap_;
};
