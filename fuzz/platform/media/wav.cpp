// Fuzzes the WAV reader: whatever the chunks claim, what it reports must lie
// within the bytes it was given.

#include "platform/media/WavFile.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    try {
        const WavSound sound = ReadWav(device);
        if (sound.dataOffset < 0 || sound.dataSize < 0 || sound.dataOffset + sound.dataSize > int64_t(size)
            || sound.format.size() < 16 || sound.blockAlign == 0 || sound.sampleRate == 0 || sound.sampleFrames < 0)
            std::abort();
        (void)sound.LengthMs();
    } catch (const WavError&) {}
    return 0;
}
