#pragma once
// libtiff, kept in a module of its own ("pixvale_tiff.so") so that libtiff and
// the libraries behind it (WebP, LERC, JBIG, libdeflate) are mapped with the
// first TIFF read or written, never at start-up. The module hands out the
// functions of libtiff that the TIFF format calls; the types and constants come
// from libtiff's header.

#include <tiffio.h>

struct TiffLibrary {
    decltype(&TIFFOpenOptionsAlloc) OpenOptionsAlloc;
    decltype(&TIFFOpenOptionsFree) OpenOptionsFree;
    decltype(&TIFFOpenOptionsSetMaxSingleMemAlloc) OpenOptionsSetMaxSingleMemAlloc;
    decltype(&TIFFOpenOptionsSetErrorHandlerExtR) OpenOptionsSetErrorHandlerExtR;
    decltype(&TIFFOpenOptionsSetWarningHandlerExtR) OpenOptionsSetWarningHandlerExtR;
    decltype(&TIFFClientOpenExt) ClientOpenExt;
    decltype(&TIFFClose) Close;
    decltype(&TIFFFlush) Flush;
    decltype(&TIFFGetField) GetField;
    decltype(&TIFFGetFieldDefaulted) GetFieldDefaulted;
    decltype(&TIFFSetField) SetField;
    decltype(&TIFFIsTiled) IsTiled;
    decltype(&TIFFNumberOfDirectories) NumberOfDirectories;
    decltype(&TIFFSetDirectory) SetDirectory;
    decltype(&TIFFWriteDirectory) WriteDirectory;
    decltype(&TIFFScanlineSize) ScanlineSize;
    decltype(&TIFFReadScanline) ReadScanline;
    decltype(&TIFFWriteScanline) WriteScanline;
    decltype(&TIFFTileSize) TileSize;
    decltype(&TIFFReadTile) ReadTile;
    decltype(&TIFFReadRGBAImageOriented) ReadRGBAImageOriented;
    decltype(&TIFFDefaultStripSize) DefaultStripSize;
};

// The library, the module loaded on first use. Raises
// Exception("The TIFF library cannot be loaded: <reason>").
const TiffLibrary& Tiff();

// The module's one entry: a function that takes nothing and returns the library.
#define PIXVALE_TIFF_LIBRARY "PixvaleTiffLibrary"
