// Fuzzes the WAV reader: whatever the chunks claim, what it reports must lie
// within the bytes it was given.

#include "platform/media/WavFile.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/pixvale-wav-fuzz-%1.wav").arg(getpid());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    try {
        const WavSound sound = ReadWavFile(path);
        if (sound.dataOffset < 0 || sound.dataSize < 0 || sound.dataOffset + sound.dataSize > int64_t(size)
            || sound.format.size() < 16 || sound.blockAlign == 0 || sound.sampleRate == 0 || sound.sampleFrames < 0)
            std::abort();
        (void)sound.LengthMs();
    } catch (const WavError&) {}
    return 0;
}
