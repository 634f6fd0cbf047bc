#include "formats/imaging/TiffLibrary.h"

#include "platform/core/ProgramModule.h"

#include <atomic>

const TiffLibrary& Tiff()
{
    static ProgramModule module(QStringLiteral("pixvale_tiff.so"), QStringLiteral("The TIFF library"));
    // Looked up once: the format calls it for every row and tile.
    static std::atomic<const TiffLibrary*> loaded{nullptr};
    if (const TiffLibrary* library = loaded.load(std::memory_order_acquire))
        return *library;
    const TiffLibrary& library = module.Entry<const TiffLibrary>(PIXVALE_TIFF_LIBRARY);
    loaded.store(&library, std::memory_order_release);
    return library;
}
