// Differential test of the two encoders: the input chooses a frame size, a
// colour count, the encoder, interlacing and the pixels (raw, or as runs). The
// picture is written with our writer; giflib and our reader must both give back
// exactly the pixels written.
#include "formats/gif/GifImage.h"

#include "tests/support/Giflib.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const int width = 1 + data[0];
    const int height = 1 + data[1];
    const int colors = 1 + data[2];
    const uint8_t flags = data[3];
    const bool runs = flags & 1;
    const bool useGlobal = flags & 2;
    const bool interlaced = useGlobal && (flags & 4);
    const uint8_t* body = data + 4;
    const size_t bodySize = size - 4;

    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0, k = 0; i < pixels.size(); k += runs ? 2 : 1) {
        const auto value = static_cast<uint8_t>(body[k % bodySize] % colors);
        const size_t length = runs ? 1 + body[(k + 1) % bodySize] * 37 % 4096 : 1;
        for (size_t n = 0; n < length && i < pixels.size(); ++n)
            pixels[i++] = value;
    }

    TGIFImage picture;
    picture.Encoder = (flags & 8) ? 1 : 0;
    auto frame = std::make_unique<TGIFSubImage>(&picture);
    frame->SetFrameRect(0, 0, width, height);
    std::copy(pixels.begin(), pixels.end(), frame->Pixels.begin());
    TGIFColorMap& map = useGlobal ? static_cast<TGIFColorMap&>(picture.Header.GlobalColorMap) : frame->LocalColorMap;
    for (int i = 0; i < colors; ++i)
        map.Add(RGB(i, 255 - i, i / 2));
    if (interlaced)
        frame->PackedFields = 0x40;
    picture.FrameList.Add(std::move(frame));

    TMemoryStream stream;
    picture.SaveToStream(stream);
    const QByteArray saved = stream.Bytes();

    std::vector<uint8_t> theirs;
    if (!GiflibSingleFrame(saved, theirs) || theirs != pixels)
        std::abort();
    TGIFImage ours;
    TMemoryStream input(saved);
    ours.LoadFromStream(input);
    if (ours.FrameList.Count() != 1 || !std::equal(pixels.begin(), pixels.end(), ours.Frame(0)->Pixels.begin()))
        std::abort();
    return 0;
}
