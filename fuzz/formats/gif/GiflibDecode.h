#pragma once
// giflib as the oracle of the differential GIF harnesses.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// giflib's pixels of the only frame of a GIF file, or false when giflib refuses
// the file or finds more than one frame.
inline bool GiflibDecodeSingleFrame(const uint8_t* data, size_t size, std::vector<uint8_t>& pixels)
{
    struct Source {
        const uint8_t* data;
        size_t size;
        size_t position;
    } source{data, size, 0};
    const auto read = [](GifFileType* gif, GifByteType* buffer, int count) {
        auto* s = static_cast<Source*>(gif->UserData);
        const size_t n = std::min(static_cast<size_t>(count), s->size - s->position);
        std::memcpy(buffer, s->data + s->position, n);
        s->position += n;
        return static_cast<int>(n);
    };
    int error = 0;
    GifFileType* gif = DGifOpen(&source, read, &error);
    if (!gif)
        return false;
    const bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1;
    if (ok) {
        const SavedImage& image = gif->SavedImages[0];
        pixels.assign(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    }
    DGifCloseFile(gif, &error);
    return ok;
}
