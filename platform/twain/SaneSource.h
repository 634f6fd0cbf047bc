#pragma once
// Scanners and cameras that SANE knows, each a source of the source manager.
// A source reads the whole picture from its device when asked for the image
// information, then hands it over as strips or as one bitmap. SANE itself is
// reached through its module (SaneLibrary.h).

#include "platform/twain/SourceManager.h"

namespace twain {

// One source per local device that SANE lists; none when the module cannot
// be loaded, as when no device is found.
SourceList SaneSources();

}  // namespace twain
