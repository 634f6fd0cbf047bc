#pragma once
// ImageMagick as the reference of a benchmark.

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

// Each iteration runs ImageMagick's convert on one thread: it reads input,
// applies the operation and writes nothing ("null:").
void RunMagick(benchmark::State& state, const QString& input, const QStringList& operation);
