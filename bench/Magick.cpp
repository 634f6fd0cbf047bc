/*
 * Times whole convert processes, so start-up and decoding of the input count in every iteration.
 */
#include "bench/Magick.h"

#include <QProcess>

void RunMagick(benchmark::State& state, const QString& input, const QStringList& operation)
{
    for (auto _ : state) {
        QProcess convert;
        convert.start(QStringLiteral("convert"),
                      QStringList{QStringLiteral("-limit"), QStringLiteral("thread"), QStringLiteral("1"), input}
                          + operation + QStringList{QStringLiteral("null:")});
        // The limit is ten minutes in milliseconds; a program that cannot start also gives false
        // here.
        if (!convert.waitForFinished(600000) || convert.exitCode() != 0) {
            state.SkipWithError("ImageMagick's convert did not run");
            return;
        }
    }
}
