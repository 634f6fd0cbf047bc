/*
 * Reaches the media module through one shared handle and forwards the free functions to its
 * interface, so their callers need not know of the module.
 */
#include "platform/media/MediaLibrary.h"

#include "platform/core/ProgramModule.h"

MediaLibrary& Media()
{
    // A function's static is initialised on the first call and only once, even with several
    // threads.
    static ProgramModule module(QStringLiteral("pixvale_media.so"), QStringLiteral("The media libraries"));
    return module.Entry<MediaLibrary>(PIXVALE_MEDIA_LIBRARY);
}

std::unique_ptr<AviFile> CreateAviFile(const QString& nativePath) { return Media().CreateAviFile(nativePath); }

std::vector<CompressorInfo> UsableCompressors(int width, int height, int bitsPerPixel)
{
    return Media().UsableCompressors(width, height, bitsPerPixel);
}

bool CompressorUsable(const QString& code, int width, int height, int bitsPerPixel)
{
    return Media().CompressorUsable(code, width, height, bitsPerPixel);
}

WavSound ReadWavFile(const QString& nativePath) { return Media().ReadWavFile(nativePath); }
