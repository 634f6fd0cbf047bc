/*
 * Hands out the playback module's library through one static handle, made on the first call.
 */
#include "platform/media/PlaybackLibrary.h"

#include "platform/core/ProgramModule.h"

PlaybackLibrary& Players()
{
    static ProgramModule module(QStringLiteral("pixvale_playback.so"), QStringLiteral("The playback library"));
    return module.Entry<PlaybackLibrary>(PIXVALE_PLAYBACK_LIBRARY);
}
