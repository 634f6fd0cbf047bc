/*
 * Silences FFmpeg's log entirely; the static's initialiser runs only on the first call.
 */
#include "platform/media/MediaSetup.h"

extern "C" {
#include <libavutil/log.h>
}

void SetUpMediaLibraries()
{
    static const bool done = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)done;
}
