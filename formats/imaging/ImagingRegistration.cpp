/*
 * Fills the library's format registry and then announces picture classes to TPicture, both from
 * fixed tables. RegisterImagingUnits has to run first, because RegisterImagingComponents takes its
 * extensions from formats already in the registry; with an empty registry its first loop would
 * register nothing, and its flag would block a second try. Each of the two functions keeps its own
 * static flag, so a repeated call does nothing.
 */
#include "formats/imaging/ImagingRegistration.h"

#include "formats/imaging/ImagingBitmap.h"
#include "formats/imaging/ImagingComponents.h"
#include "formats/imaging/ImagingDds.h"
#include "formats/imaging/ImagingGif.h"
#include "formats/imaging/ImagingJpeg.h"
#include "formats/imaging/ImagingJpeg2000.h"
#include "formats/imaging/ImagingNetworkGraphics.h"
#include "formats/imaging/ImagingPcx.h"
#include "formats/imaging/ImagingPortableMaps.h"
#include "formats/imaging/ImagingPsd.h"
#include "formats/imaging/ImagingRegistry.h"
#include "formats/imaging/ImagingTarga.h"
#include "formats/imaging/ImagingTiff.h"
#include "formats/imaging/ImagingXpm.h"
#include "platform/graphics/Picture.h"

#include <memory>

namespace {

// Gives the format classes plain functions of one signature, so that a constant table can point to
// them and the objects are built when RegisterImagingUnits runs.
template <class T>
std::unique_ptr<TImageFileFormat> Create()
{
    return std::make_unique<T>();
}

// The formats in registration order, which is also the order of detection.
struct FormatSlot {
    const char* name;
    std::unique_ptr<TImageFileFormat> (*create)();
};
// Detection by content walks the registry from the front, but FormatRegistryFindByExt walks it
// from the back. Moving a row therefore affects both: of two formats sharing an extension, the
// lower row wins the lookup.
constexpr FormatSlot kFormatOrder[] = {
    {"XPM", Create<TXPMFileFormat>},
    {"PCX", Create<TPCXFileFormat>},
    {"PSD", Create<TPSDFileFormat>},
    {"TIFF", Create<TTiffFileFormat>},
    {"JPEG 2000", Create<TJpeg2000FileFormat>},
    {"PBM", Create<TPBMFileFormat>},
    {"PGM", Create<TPGMFileFormat>},
    {"PPM", Create<TPPMFileFormat>},
    {"PAM", Create<TPAMFileFormat>},
    {"PFM", Create<TPFMFileFormat>},
    {"TGA", Create<TTargaFileFormat>},
    {"DDS", Create<TDDSFileFormat>},
    {"GIF", Create<TGIFFileFormat>},
    {"JPEG", Create<TJpegFileFormat>},
    {"PNG", Create<TPNGFileFormat>},
    {"MNG", Create<TMNGFileFormat>},
    {"JNG", Create<TJNGFileFormat>},
    {"BMP", Create<TBitmapFileFormat>},
};

// The picture classes of single formats, in their order of registration.
struct ClassSlot {
    const char* name;
    TGraphicClass (*graphicClass)(const QString& name);
    TImageFileFormat* (*format)();
};
constexpr ClassSlot kClassOrder[] = {
    {"TImagingTarga", GraphicClassOf<TImagingTarga>, TImagingTarga::FileFormat},
    {"TImagingDDS", GraphicClassOf<TImagingDDS>, TImagingDDS::FileFormat},
    {"TImagingJNG", GraphicClassOf<TImagingJNG>, TImagingJNG::FileFormat},
    {"TImagingMNG", GraphicClassOf<TImagingMNG>, TImagingMNG::FileFormat},
    {"TImagingGIF", GraphicClassOf<TImagingGIF>, TImagingGIF::FileFormat},
    {"TImagingPNG", GraphicClassOf<TImagingPNG>, TImagingPNG::FileFormat},
    {"TImagingJpeg", GraphicClassOf<TImagingJpeg>, TImagingJpeg::FileFormat},
    {"TImagingBitmap", GraphicClassOf<TImagingBitmap>, TImagingBitmap::FileFormat},
};

}  // namespace

void RegisterImagingUnits()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    IOResetFile();
    for (const FormatSlot& slot : kFormatOrder)
        FormatRegistryAdd(slot.create());
}

void RegisterImagingComponents()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const TGraphicClass allInOne = GraphicClassOf<TImagingGraphic>(QStringLiteral("TImagingGraphic"));
    // Goes backwards, from BMP up the table to XPM when the registry holds just the rows above.
    for (int32_t i = FormatRegistryCount() - 1; i >= 0; --i)
        for (const QString& ext : FormatRegistryAt(i)->Extensions())
            TPicture::RegisterFileFormat(ext, QStringLiteral("Imaging Graphic AllInOne"), allInOne);
    // The extensions of these formats are registered a second time, after the general class and
    // under the format's own name.
    for (const ClassSlot& slot : kClassOrder) {
        TImageFileFormat* format = slot.format();
        // A class without a format object is left out, as it has no extensions to offer.
        if (!format)
            continue;
        const TGraphicClass graphicClass = slot.graphicClass(QString::fromLatin1(slot.name));
        for (const QString& ext : format->Extensions())
            TPicture::RegisterFileFormat(ext, format->Name(), graphicClass);
    }
}
