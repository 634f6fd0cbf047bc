// The codec libraries the Imaging formats reach through modules of their own.
#include "formats/imaging/OpenJpegLibrary.h"
#include "formats/imaging/TiffLibrary.h"

#include "platform/core/ProgramModule.h"

#include <atomic>

namespace {

// The library the module's entry returns, looked up once: the formats call it
// for every row, tile and stream.
template <class Library>
const Library& Loaded(ProgramModule& module, const char* entry)
{
    static std::atomic<const Library*> loaded{nullptr};
    if (const Library* library = loaded.load(std::memory_order_acquire))
        return *library;
    const Library& library = module.Entry<const Library>(entry);
    loaded.store(&library, std::memory_order_release);
    return library;
}

}  // namespace

const TiffLibrary& Tiff()
{
    static ProgramModule module(QStringLiteral("pixvale_tiff.so"), QStringLiteral("The TIFF library"));
    return Loaded<TiffLibrary>(module, PIXVALE_TIFF_LIBRARY);
}

const OpenJpegLibrary& OpenJpeg()
{
    static ProgramModule module(QStringLiteral("pixvale_openjpeg.so"), QStringLiteral("The JPEG 2000 library"));
    return Loaded<OpenJpegLibrary>(module, PIXVALE_OPENJPEG_LIBRARY);
}
