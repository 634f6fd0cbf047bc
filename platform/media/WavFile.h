#pragma once
// The sound of a WAV file, read by its chunks without trusting them: the format
// block, where the sample data lies and how many sample frames it holds. A
// header that claims more data than the file has is read only as far as the
// file goes; an odd chunk walk ends after a bounded number of chunks.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>

struct WavSound {
    QByteArray format;       // the whole format block: WAVEFORMATEX and its extra bytes
    uint16_t formatTag = 0;  // WAVE_FORMAT_EXTENSIBLE resolved to its sub-format's tag
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    int codecId = 0;           // the FFmpeg codec of the samples (AV_CODEC_ID_NONE when unknown)
    int64_t dataOffset = 0;    // where the samples start in the file
    int64_t dataSize = 0;      // bytes of samples the file really holds
    int64_t sampleFrames = 0;  // sample frames in those bytes (0 when the codec gives none)
    // The sample frames the sound plays: those counted in the blocks, else the
    // "fact" chunk's count (compressed sound such as MP3), else FFmpeg's
    // reading of the file's duration.
    int64_t playedFrames = 0;
    bool factCounted = false;  // playedFrames is the "fact" chunk's count

    // The length in milliseconds, rounded down.
    int64_t LengthMs() const { return sampleRate ? playedFrames * 1000 / sampleRate : 0; }
};

// What failed while reading a WAV file; the code is an FFmpeg error value.
class WavError : public std::exception {
public:
    enum Step { Open, FindStream, ReadFormat };
    WavError(Step step, int code) : step_(step), code_(code) {}
    Step WhichStep() const { return step_; }
    int Code() const { return code_; }
    const char* what() const noexcept override { return "WAV file error"; }

private:
    Step step_;
    int code_;
};

// Opens the native file and reads its chunks. Raises WavError: Open when the
// file cannot be opened (with the system's error) or is not a RIFF WAVE file,
// FindStream when it lacks a "fmt " or "data" chunk, ReadFormat when the
// format block is short or names no channels, no sample rate or no block size.
WavSound ReadWavFile(const QString& nativePath);
