#pragma once
// An AVI file written through FFmpeg: the muxer lays out the file, an encoder
// of the compressor table compresses each frame, and a WAV file's samples are
// copied unchanged into a sound stream. The muxer needs every stream before it
// writes the header, so the streams are declared first, then Start() writes
// the header, then frames and sound follow, and Finish() drains the encoder
// and writes the index. A file that was created is always left complete: the
// destructor finishes what Finish() did not, and removes a file that never got
// its header.

#include "platform/media/Compressors.h"
#include "platform/media/MediaError.h"
#include "platform/media/WavFile.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// The samples of a WAV file could not be read while they were copied.
class SoundReadError : public MediaError {
    using MediaError::MediaError;
};

struct VideoSettings {
    const Compressor* compressor = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;  // of the frames given to WriteFrame: 1, 4, 8, 24 or 32
    int frameTime = 1000;   // milliseconds per frame
    int quality = 5000;     // 0..10000
    int keyInterval = 1;    // a key frame every this many frames; 0 means every frame
};

class AviFile {
public:
    // Creates or truncates the file; MediaError when it cannot be created.
    explicit AviFile(const QString& nativePath);
    ~AviFile();
    AviFile(const AviFile&) = delete;
    AviFile& operator=(const AviFile&) = delete;

    // Opens the encoder and declares the video stream; MediaError on failure.
    void CreateVideoStream(const VideoSettings& settings);
    // Declares a sound stream for the WAV's samples; MediaError AVERROR_INVALIDDATA
    // when FFmpeg or the AVI muxer does not know the WAV's codec.
    void CreateSoundStream(const WavSound& sound);
    bool HasSoundStream() const { return soundStream_ != nullptr; }
    // Writes the header; MediaError on failure.
    void Start();
    bool Started() const { return started_; }

    // Compresses one frame given as DIB rows (bottom-up, stride bytes apart) of
    // the declared size and depth; a paletted frame comes with its palette of
    // 2^bits blue-green-red-zero entries. The first frame and every key
    // interval's frame become key frames. MediaError on failure.
    void WriteFrame(const uint8_t* bottomUpRows, int stride, const std::vector<uint32_t>& palette);
    // Copies the WAV's samples into the sound stream. SoundReadError when the
    // file cannot be read, MediaError when the muxer refuses them.
    void WriteSound(const QString& wavNativePath, const WavSound& sound);

    // Drains the encoder, writes the index and closes the file; MediaError on failure.
    void Finish();

private:
    void Encode(AVFrame* frame);
    void Close();

    QString path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* soundStream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    VideoSettings video_;
    std::vector<uint8_t> indexes_;  // 1- and 4-bit rows widened to one index a byte
    int64_t framesWritten_ = 0;
    bool started_ = false;
    bool finished_ = false;
};
