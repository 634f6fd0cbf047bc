#pragma once
// An AVI file written through FFmpeg: the muxer lays out the file, an encoder
// of the compressor table (Compressors.h) compresses each frame, and a WAV
// file's samples are copied unchanged into a sound stream. The muxer needs
// every stream before it writes the header, so the streams are declared first,
// then Start() writes the header, then frames and sound follow, and Finish()
// drains the encoder and writes the index. A file that was created is always
// left complete: the destructor finishes what Finish() did not, and removes a
// file that never got its header.

#include "platform/media/MediaError.h"
#include "platform/media/WavFile.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The samples of a WAV file could not be read while they were copied.
class SoundReadError : public MediaError {
    using MediaError::MediaError;
};

struct VideoSettings {
    QString compressor;  // the code of a compressor of the table
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;  // of the frames given to WriteFrame: 1, 4, 8, 24 or 32
    int frameTime = 1000;   // milliseconds per frame
    int quality = 5000;     // 0..10000
    int keyInterval = 1;    // a key frame every this many frames; 0 means every frame
};

class AviFile {
public:
    virtual ~AviFile() = default;

    // Opens the encoder and declares the video stream; MediaError on failure.
    virtual void CreateVideoStream(const VideoSettings& settings) = 0;
    // Declares a sound stream for the WAV's samples; MediaError AVERROR_INVALIDDATA
    // when FFmpeg or the AVI muxer does not know the WAV's codec.
    virtual void CreateSoundStream(const WavSound& sound) = 0;
    // Writes the header; MediaError on failure.
    virtual void Start() = 0;

    // Compresses one frame given as DIB rows (bottom-up, stride bytes apart) of
    // the declared size and depth; a paletted frame comes with its palette of
    // 2^bits blue-green-red-zero entries. The first frame and every key
    // interval's frame become key frames. MediaError on failure.
    virtual void WriteFrame(const uint8_t* bottomUpRows, int stride, const std::vector<uint32_t>& palette) = 0;
    // Copies the WAV's samples into the sound stream. SoundReadError when the
    // file cannot be read, MediaError when the muxer refuses them.
    virtual void WriteSound(const QString& wavNativePath, const WavSound& sound) = 0;

    // Drains the encoder, writes the index and closes the file; MediaError on failure.
    virtual void Finish() = 0;
};

// Creates or truncates the file (a native path); MediaError when it cannot be
// created.
std::unique_ptr<AviFile> CreateAviFile(const QString& nativePath);
