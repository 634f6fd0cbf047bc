#pragma once
// A 6000 x 4000 photo-like picture as a binary PPM under /tmp, written once:
// smooth shapes with fine detail, the input of the JPEG and JPEG 2000 figures,
// and the loop that loads such a file through the Imaging library.

#include <QString>
#include <benchmark/benchmark.h>
#include <functional>

// The PPM's path, or empty when it could not be written.
QString PhotoPpm();
// The photo in another format at path, made once by make from the PPM's
// path when the file is missing; empty when it could not be made.
QString PhotoAs(const QString& path, const std::function<bool(const QString& ppm)>& make);
// The benchmark's loop: the file (a native path, empty when it could not be
// made) loaded through the Imaging library's registry each round.
void LoadThroughImaging(benchmark::State& state, const QString& file);
