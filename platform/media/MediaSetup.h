#pragma once
// Quietens FFmpeg's own logging to errors, once per process; every entry
// point of this module calls it before it uses the libraries.
void SetUpMediaLibraries();
