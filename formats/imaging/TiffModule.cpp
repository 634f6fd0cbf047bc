// libtiff's functions for the TIFF format, built as the module "pixvale_tiff.so".

#include "formats/imaging/TiffLibrary.h"

#include <QtGlobal>

// Unmangled through C linkage, because Tiff() finds this function by the string in
// PIXVALE_TIFF_LIBRARY.
extern "C" Q_DECL_EXPORT const TiffLibrary* PixvaleTiffLibrary()
{
    // Filled by position in the field order of TiffLibrary. TIFFScanlineSize and TIFFTileSize have
    // the same type, so the compiler would accept them swapped.
    static const TiffLibrary library{
        &TIFFOpenOptionsAlloc,
        &TIFFOpenOptionsFree,
        &TIFFOpenOptionsSetMaxSingleMemAlloc,
        &TIFFOpenOptionsSetErrorHandlerExtR,
        &TIFFOpenOptionsSetWarningHandlerExtR,
        &TIFFClientOpenExt,
        &TIFFClose,
        &TIFFFlush,
        &TIFFGetField,
        &TIFFGetFieldDefaulted,
        &TIFFSetField,
        &TIFFIsTiled,
        &TIFFNumberOfDirectories,
        &TIFFSetDirectory,
        &TIFFWriteDirectory,
        &TIFFScanlineSize,
        &TIFFReadScanline,
        &TIFFWriteScanline,
        &TIFFTileSize,
        &TIFFReadTile,
        &TIFFReadRGBAImageOriented,
        &TIFFDefaultStripSize,
    };
    // Callers keep this pointer, which the static storage allows.
    return &library;
}
