#pragma once
// The metafile libraries, kept in a module of their own
// ("pixvale_metafile.so") so that libwmf, libemf2svg, libuemf and Qt SVG are
// mapped only when a metafile is first read or written, never at start-up.
// The program reaches them through this interface of plain types; the module
// raises nothing: what it cannot do comes back as a text, which the program
// raises as its own exception.

#include "platform/graphics/MetafileCheck.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QPainter;
class QRectF;

// The bytes a library made, or the text of why it made none.
struct MetafileBytes {
    QByteArray bytes;
    QString failure;
};

// A metafile's drawing, rendered at any size.
class MetafileDrawing {
public:
    virtual ~MetafileDrawing() = default;
    virtual void Render(QPainter& painter, const QRectF& bounds) = 0;
};

class MetafileLibrary {
public:
    // Whether the EMF record at record holds what its kind and length say;
    // the record's length has been checked against the bytes there are.
    virtual bool EnhancedRecordSafe(const char* record) = 0;
    // The SVG of a checked metafile (EMF through libemf2svg, WMF through
    // libwmf's SVG device).
    virtual MetafileBytes ToSvg(const QByteArray& data, const MetafileLayout& layout) = 0;
    // The drawing of an SVG; null when it cannot be rendered.
    virtual std::shared_ptr<MetafileDrawing> Drawing(const QByteArray& svg) = 0;
    // An EMF of a picture of that size in pixels holding one stretched DIB:
    // its 40-byte header, then its 24-bit rows.
    virtual MetafileBytes EnhancedOfDib(int width, int height, const QByteArray& dib) = 0;

protected:
    ~MetafileLibrary() = default;
};

// The library, the module loaded on first use. Raises Exception("The metafile
// libraries cannot be loaded: <reason>").
MetafileLibrary& Metafiles();

// The module's one entry: a function that takes nothing and returns the library.
#define PIXVALE_METAFILE_LIBRARY "PixvaleMetafileLibrary"
