#pragma once
// Small WAV files built byte by byte: a RIFF WAVE header, a "fmt " chunk and
// a "data" chunk whose declared size may differ from the bytes that follow.

#include <QByteArray>

#include <cstdint>
#include <optional>

struct WavLayout {
    uint16_t tag = 1;  // PCM
    uint16_t channels = 2;
    uint32_t sampleRate = 8000;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16;
    int formatBytes = 16;                                 // the "fmt " chunk's first bytes that are written
    std::optional<uint32_t> declaredData = std::nullopt;  // the data chunk's size field; default: the data's size
    QByteArray data = {};
};
QByteArray MakeWav(const WavLayout& layout);
