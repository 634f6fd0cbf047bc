// Reads any bytes as a GIF picture; a picture that loads is rendered: every
// frame's bitmap and mask, and the composed first frame.
#include "formats/gif/GifImage.h"
#include "platform/graphics/Bitmap.h"

#include <QGuiApplication>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TGIFImage picture;
    int warnings = 0;
    picture.WarningHandler = [&](const void*, int, const QString&) { ++warnings; };
    try {
        picture.LoadFromStream(stream);
    } catch (const Exception&) {
        if (stream.Position() != 0)
            std::abort();  // a failed load puts the stream back
        return 0;
    }
    // Rendering allocates bitmaps of the frames' and the screen's size; keep
    // the fuzzer's inputs to small pictures there.
    long long pixels = static_cast<long long>(picture.Width()) * picture.Height();
    for (int i = 0; i < picture.FrameList.Count(); ++i)
        pixels += picture.Frame(i)->PixelBytes();
    if (pixels > 1 << 18)
        return 0;
    try {
        for (int i = 0; i < picture.FrameList.Count(); ++i) {
            TGIFSubImage* frame = picture.Frame(i);
            if (TBitmap* bitmap = frame->FrameBitmap())
                if (bitmap->Width() != frame->Width || bitmap->Height() != frame->Height)
                    std::abort();
            frame->MaskReady();
        }
        if (TBitmap* composed = picture.ComposedBitmap())
            if (composed->Width() != picture.Width() || composed->Height() != picture.Height())
                std::abort();
    } catch (const GIFException&) {
        // A picture without any colour table has no palette to render with.
    }
    return 0;
}
