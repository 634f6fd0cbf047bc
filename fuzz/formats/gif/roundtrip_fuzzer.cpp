// Loads any bytes as a GIF picture and, when that works, saves it, loads the
// saved stream again and checks that it holds the same frames; a copy made with
// Assign saves to the same bytes; small pictures are also played once in the
// drawing call, disposal buffers included.
#include "formats/gif/GifImage.h"
#include "formats/gif/GifPainter.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// Animation time passes without waiting.
class InstantClock : public TGIFPainterClock {
public:
    int64_t NowMs() override { return now_; }
    void Sleep(int ms) override { now_ += ms; }

private:
    int64_t now_ = 0;
};

void Require(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "round trip check at line %d failed\n", line);
        std::abort();
    }
}
#define REQUIRE(condition) Require(condition, __LINE__)

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static InstantClock clock;
    SetGIFPainterClock(&clock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream input(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TGIFImage picture;
    picture.WarningHandler = [](const void*, int, const QString&) {};
    try {
        picture.LoadFromStream(input);
    } catch (const Exception&) {
        return 0;
    }
    long long pixels = static_cast<long long>(picture.Width()) * picture.Height();
    for (int i = 0; i < picture.FrameList.Count(); ++i)
        pixels += picture.Frame(i)->PixelBytes();
    if (pixels > 1 << 18)
        return 0;

    TMemoryStream saved;
    try {
        picture.SaveToStream(saved);
    } catch (const GIFException&) {
        // No frames, or an index the colour table does not hold.
        return 0;
    }
    TGIFImage again;
    again.WarningHandler = [](const void*, int, const QString&) {};
    saved.SetPosition(0);
    again.LoadFromStream(saved);  // our own output always loads
    // The frames that hold an image come back with the same place and pixels.
    int next = 0;
    for (int i = 0; i < picture.FrameList.Count(); ++i) {
        const TGIFSubImage& frame = *picture.Frame(i);
        if (frame.IsEmpty())
            continue;
        while (next < again.FrameList.Count() && again.Frame(next)->IsEmpty())
            ++next;
        REQUIRE(next < again.FrameList.Count());
        const TGIFSubImage& copy = *again.Frame(next++);
        REQUIRE(copy.Left == frame.Left && copy.Top == frame.Top && copy.Width == frame.Width
                && copy.Height == frame.Height);
        REQUIRE(copy.Pixels == frame.Pixels);
    }

    TGIFImage assigned;
    assigned.Assign(picture);
    TMemoryStream copySaved;
    assigned.SaveToStream(copySaved);
    REQUIRE(copySaved.Bytes() == saved.Bytes());

    if (picture.FrameList.Count() > 1 && picture.Width() <= 256 && picture.Height() <= 256) {
        picture.DrawOptions = goPlayAnimation | goResetOnRepeat;
        TBitmap target(picture.Width(), picture.Height());
        try {
            target.Canvas().StretchDraw(Rect(0, 0, picture.Width(), picture.Height()), picture);
        } catch (const GIFException&) {
            // A frame without any colour table cannot be shown.
        }
    }
    return 0;
}
