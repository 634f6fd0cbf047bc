/*
 * Writes GIF streams with giflib's encoder and reads them back with its decoder, both working on
 * QByteArray memory through callbacks that find their buffer in UserData. Encoding sends the
 * screen descriptor, then for each frame its extensions, descriptor and pixel lines, an order the
 * format requires. An encoder call that reports an error throws through Check, while a refused
 * stream comes back from decoding with ok false. Decoded data is copied out before the giflib
 * handle is closed.
 */
#include "tests/support/Giflib.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Returning the full count tells giflib that the write succeeded.
int WriteToArray(GifFileType* gif, const GifByteType* bytes, int count)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    return count;
}

ColorMapObject* MakeMap(const std::vector<Rgb>& colors)
{
    if (colors.empty())
        return nullptr;
    // A GIF colour table holds a power of two entries, so the size doubles until the colours fit
    // and the rest stays black: 5 colours give 8 entries, 1 colour gives 2.
    int size = 2;
    while (size < static_cast<int>(colors.size()))
        size *= 2;
    std::vector<GifColorType> entries(static_cast<size_t>(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < colors.size(); ++i)
        entries[i] = {colors[i][0], colors[i][1], colors[i][2]};
    return GifMakeMapObject(size, entries.data());
}

// Rows in the order of the four interlace passes.
std::vector<int> PassOrder(int height)
{
    // For a height of 10 the passes give 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. Each row
    // appears once, so the list is as long as the picture is high.
    std::vector<int> rows;
    for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int row = start; row < height; row += step)
            rows.push_back(row);
    return rows;
}

void Check(int result, const char* what)
{
    if (result != GIF_OK)
        throw std::runtime_error(what);
}

// The encoder keeps a copy of a frame's local colour map and loses it when the
// next frame has none or the file is closed: it goes once the frame is written.
void DropLocalMap(GifFileType* gif)
{
    if (gif->Image.ColorMap) {
        GifFreeMapObject(gif->Image.ColorMap);
        gif->Image.ColorMap = nullptr;
    }
}

}  // namespace

QByteArray EncodeWithGiflib(const GifSpec& spec)
{
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToArray, &error);
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = MakeMap(spec.globalColors);
    Check(EGifPutScreenDesc(gif, spec.width, spec.height, 8, spec.background, global), "screen");
    // The encoder has made its own copy of the map, so this one can go; it is null when the spec
    // has no global colours.
    GifFreeMapObject(global);
    for (const FrameSpec& frame : spec.frames) {
        if (!frame.comment.isEmpty())
            Check(EGifPutComment(gif, frame.comment.toLatin1().constData()), "comment");
        if (frame.loopCount >= 0) {
            // The sub-block starts with 1, then the count with its low byte first: 300 is sent as
            // 1, 44, 1.
            const GifByteType loop[3]
                = {1, static_cast<GifByteType>(frame.loopCount & 0xFF), static_cast<GifByteType>(frame.loopCount >> 8)};
            Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "loop");
            Check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), "loop id");
            Check(EGifPutExtensionBlock(gif, 3, loop), "loop count");
            Check(EGifPutExtensionTrailer(gif), "loop end");
        }
        if (frame.transparentIndex >= 0 || frame.disposal || frame.delay) {
            // Disposal sits above the transparency flag in bit 0: disposal 2 with a transparent
            // index gives 2 << 2 | 1 = 9. The delay goes low byte first. Without transparency the
            // flag is clear and the index byte is 0.
            const GifByteType control[4]
                = {static_cast<GifByteType>((frame.disposal << 2) | (frame.transparentIndex >= 0 ? 1 : 0)),
                   static_cast<GifByteType>(frame.delay & 0xFF), static_cast<GifByteType>(frame.delay >> 8),
                   static_cast<GifByteType>(std::max(frame.transparentIndex, 0))};
            Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), "control");
        }
        DropLocalMap(gif);
        ColorMapObject* local = MakeMap(frame.localColors);
        Check(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local),
              "descriptor");
        GifFreeMapObject(local);
        const std::vector<int> passes = PassOrder(frame.height);
        for (int n = 0; n < frame.height; ++n) {
            // The encoder writes lines in the order it gets them, so an interlaced frame must be
            // fed in pass order; n counts lines sent, row picks the source line.
            const int row = frame.interlaced ? passes[static_cast<size_t>(n)] : n;
            // EGifPutLine takes a mutable buffer, hence the copy of the row. The frame's pixels
            // must hold at least width * height entries.
            std::vector<GifPixelType> line(frame.pixels.begin() + row * frame.width,
                                           frame.pixels.begin() + (row + 1) * frame.width);
            Check(EGifPutLine(gif, line.data(), frame.width), "line");
        }
    }
    DropLocalMap(gif);
    Check(EGifCloseFile(gif, &error), "close");
    return out;
}

GifFileType* OpenWithGiflib(GiflibSource& source, int* error)
{
    const auto read = [](GifFileType* gif, GifByteType* buffer, int count) {
        auto* from = static_cast<GiflibSource*>(gif->UserData);
        // Clamps the read to what is left: with 10 bytes and position 8, a request for 4 returns 2
        // and the next returns 0. giflib takes a short read as a failure.
        const int n = std::max(0, std::min(count, static_cast<int>(from->bytes->size()) - from->position));
        std::memcpy(buffer, from->bytes->constData() + from->position, static_cast<size_t>(n));
        from->position += n;
        return n;
    };
    return DGifOpen(&source, read, error);
}

GiflibPicture DecodeWithGiflib(const QByteArray& bytes)
{
    GiflibPicture picture;
    GiflibSource source{&bytes, 0};
    int error = 0;
    GifFileType* gif = OpenWithGiflib(source, &error);
    if (!gif)
        return picture;
    // The screen size and colours below are filled in even when the slurp fails; frames are taken
    // only when it succeeds.
    picture.ok = DGifSlurp(gif) == GIF_OK;
    picture.width = gif->SWidth;
    picture.height = gif->SHeight;
    picture.globalColors = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    // An index beyond the table leaves background empty instead of reading past the colours.
    if (gif->SColorMap && gif->SBackGroundColor < picture.globalColors) {
        const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
        picture.background = Rgb{c.Red, c.Green, c.Blue};
    }
    for (int i = 0; picture.ok && i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        // DGifSlurp has already put interlaced rows in top-down order. The pixels are copied
        // because closing the file frees RasterBits.
        picture.frames.push_back({d.Left, d.Top, d.Width, d.Height, d.Interlace,
                                  d.ColorMap ? d.ColorMap->ColorCount : 0,
                                  std::vector<uint8_t>(image.RasterBits, image.RasterBits + d.Width * d.Height)});
    }
    DGifCloseFile(gif, &error);
    return picture;
}

bool GiflibSingleFrame(const QByteArray& bytes, std::vector<uint8_t>& pixels)
{
    GiflibPicture picture = DecodeWithGiflib(bytes);
    if (!picture.ok || picture.frames.size() != 1)
        return false;
    pixels = std::move(picture.frames[0].pixels);
    return true;
}
