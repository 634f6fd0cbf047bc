// Differential test of the LZW decoder: the input is a frame size, an interlace
// flag and raw image data (minimum code size and sub-blocks). Wherever giflib
// decodes the frame, our decoder must give exactly the same pixels, except for
// data with codes past the code table, which each decoder reads its own way
// (ours says so with the warning "Invalid GIF data"), and minimum code sizes
// outside the 2..8 that GIF allows.
#include "formats/gif/GifCommon.h"
#include "formats/gif/GifLzw.h"
#include "platform/core/ByteWriter.h"

#include "tests/support/Giflib.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    const bool interlaced = data[2] & 1;
    const std::vector<uint8_t> imageData(data + 3, data + size);

    std::vector<uint8_t> file{'G', 'I', 'F', '8', '9', 'a'};
    AppendLE16(file, uint16_t(width));
    AppendLE16(file, uint16_t(height));
    file.insert(file.end(), {0xF7, 0, 0});
    for (int i = 0; i < 256; ++i)
        file.insert(file.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    file.push_back(0x2C);
    AppendLE16(file, uint16_t(0));
    AppendLE16(file, uint16_t(0));
    AppendLE16(file, uint16_t(width));
    AppendLE16(file, uint16_t(height));
    file.push_back(interlaced ? 0x40 : 0x00);
    file.insert(file.end(), imageData.begin(), imageData.end());
    file.push_back(0x3B);

    std::vector<uint8_t> ours(static_cast<size_t>(width * height), 0);
    bool decoded = true;
    bool damaged = false;
    TMemoryStream stream(
        QByteArray(reinterpret_cast<const char*>(imageData.data()), static_cast<qsizetype>(imageData.size())));
    try {
        DecodeLzw(stream, ours.data(), width, height, interlaced, 0,
                  [&](const char* message) { damaged = damaged || std::strcmp(message, GifText::InvalidData) == 0; });
    } catch (const GIFException&) {
        decoded = false;
    }
    std::vector<uint8_t> theirs;
    const bool standard = imageData[0] >= 2 && imageData[0] <= 8;
    if (standard && !damaged
        && GiflibSingleFrame(
            QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size())),
            theirs)
        && (!decoded || theirs != ours))
        std::abort();
    return 0;
}
