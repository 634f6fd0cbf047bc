/*
 * Builds a WAV file in memory, with its sizes and format fields written little-endian and taken
 * from the layout, consistent or not.
 */
#include "tests/support/WavFiles.h"

#include "platform/core/ByteWriter.h"

QByteArray MakeWav(const WavLayout& layout)
{
    QByteArray format;
    AppendLE16(format, layout.tag);
    AppendLE16(format, layout.channels);
    AppendLE32(format, layout.sampleRate);
    AppendLE32(format, layout.sampleRate * layout.blockAlign);
    AppendLE16(format, layout.blockAlign);
    AppendLE16(format, layout.bitsPerSample);
    // Applied before the sizes are computed, so they match the shortened chunk.
    format.truncate(layout.formatBytes);

    QByteArray wav("RIFF");
    // 20 covers "WAVE" and two 8-byte chunk headers: 16 format and 100 data bytes give 136.
    AppendLE32(wav, uint32_t(20 + format.size() + layout.data.size()));
    wav += "WAVEfmt ";
    AppendLE32(wav, uint32_t(format.size()));
    wav += format + "data";
    AppendLE32(wav, layout.declaredData.value_or(uint32_t(layout.data.size())));
    return wav + layout.data;
}
