#include "tests/support/WavFiles.h"

#include <QtEndian>

namespace {

template <class T>
void Put(QByteArray& bytes, T value)
{
    char b[sizeof(T)];
    qToLittleEndian(value, b);
    bytes.append(b, sizeof(T));
}

}  // namespace

QByteArray MakeWav(const WavLayout& layout)
{
    QByteArray format;
    Put(format, layout.tag);
    Put(format, layout.channels);
    Put(format, layout.sampleRate);
    Put(format, layout.sampleRate * layout.blockAlign);
    Put(format, layout.blockAlign);
    Put(format, layout.bitsPerSample);
    format.truncate(layout.formatBytes);

    QByteArray wav("RIFF");
    Put(wav, uint32_t(20 + format.size() + layout.data.size()));
    wav += "WAVEfmt ";
    Put(wav, uint32_t(format.size()));
    wav += format + "data";
    Put(wav, layout.declaredData.value_or(uint32_t(layout.data.size())));
    return wav + layout.data;
}
