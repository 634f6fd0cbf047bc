// Fuzzes TMetafile's whole load (the structure check, the metafile libraries'
// conversion to SVG, the SVG renderer) and the drawing a thumbnail does.

#include "platform/graphics/Metafile.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QGuiApplication>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMetafile metafile;
    try {
        TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        metafile.LoadFromStream(stream);
        TBitmap small(16, 12);
        small.Canvas().StretchDraw(Rect(0, 0, 16, 12), metafile);
        TMemoryStream saved;
        metafile.SaveToStream(saved);
    } catch (const Exception&) {}
    return 0;
}
