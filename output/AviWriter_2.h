#pragma once
// TAviWriter_2: turns a sequence of bitmaps into an AVI file. Without a
// compressor the raw writer (TAVICreator) writes the frames as they come;
// with one, each frame is fitted to Width x Height and PixelFormat, compressed
// by the chosen encoder and stored with the sound of one WAV file.
//
// Writing sequence: InitVideo, AddFrame for every frame (the first included),
// FinishFrames, FinalizeVideo. The compressed route reports failures as
// exceptions with fixed texts; the raw route never raises, and FinalizeVideo
// tells whether all of its steps succeeded. Every route that created a file
// leaves it complete, whatever ends the clip.

#include "output/BMP2AVI.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/media/WavFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class AviFile;
class QObject;

// A failed check of the sound steps; the text names the step and the error code.
class EAssertionFailed : public Exception {
    using Exception::Exception;
};

class TAviWriter_2;
// The writer's progress call (the platform's TProgressEvent is the picture classes' own).
using TAviProgressEvent = std::function<void(TAviWriter_2* sender, int frameCount, bool& abort)>;

// The four bytes of a code as characters, lowest byte first.
QString FourCCToString(uint32_t code);

class TAviWriter_2 {
public:
    TAviWriter_2();
    ~TAviWriter_2();
    TAviWriter_2(const TAviWriter_2&) = delete;
    TAviWriter_2& operator=(const TAviWriter_2&) = delete;

    // Sizes are rounded down to a multiple of 16.
    int Height() const { return height_; }
    void SetHeight(int value) { height_ = value & ~15; }
    int Width() const { return width_; }
    void SetWidth(int value) { width_ = value & ~15; }
    void SetFrameTime(int value) { frameTime_ = value; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value) { stretch_ = value; }
    TPixelFormat PixelFormat() const { return pixelFormat_; }
    // Takes pf1bit, pf4bit, pf8bit, pf24bit and pf32bit; raises "Pixelformat not supported" otherwise.
    void SetPixelFormat(TPixelFormat value);
    void Setfilename(const QString& value) { filename_ = value; }
    // The sound of the clip: a new non-empty name must end in ".wav" (any case).
    void SetWavFileName(const QString& value);
    void SetQuality(int value) { quality_ = value; }
    const QString& Compressor() const { return compressor_; }
    // The largest file of the raw route (an AVI file without compression
    // holds 2 GB); tests lower it to reach it with small clips.
    int64_t RawFileLimit() const { return raw_.MaxBytes(); }
    void SetRawFileLimit(int64_t bytes) { raw_.SetMaxFileBytes(bytes); }
    // True once the raw route refused a frame because the file reached its
    // limit: the clip keeps the frames written before it.
    bool ClipFull() const { return rawRoute_ && raw_.Full(); }

    TAviProgressEvent OnProgress;

    // "No Compression" and then the compressors usable for Width, Height and PixelFormat.
    void GetCompressorList(QStringList& list) const;
    // Chooses a compressor by its code (at most 4 characters); empty means none.
    void SetCompressor(const QString& code);
    // The compressors have no settings dialog of their own; this shows nothing.
    void ShowCompressorOptions(QObject* parent);

    void InitVideo(const TBitmap& firstFrame);
    void AddFrame(const TBitmap& bitmap);
    void FinishFrames();
    // Completes the file. Returns false when a step of the raw route failed
    // (the clip is missing or incomplete); the compressed route raises instead.
    bool FinalizeVideo();

private:
    void WriteFrame(const TBitmap& bitmap);
    // Opens the encoder for frames like the first and writes the header; with
    // withSound the WAV's stream is declared too (a failure is kept for FinalizeVideo).
    void SetupCompressedStream(const TBitmap& firstFrame, bool withSound = true);
    void PrepareSound();
    void WriteAudioTracks();
    // Adds a WAV file whose sound starts at the clip's start.
    void AddWaveFile(const QString& name);
    // Completes the compressed file and forgets the sound; MediaError when the file cannot be completed.
    void ReleaseFile();

    int height_;
    int width_;
    int frameTime_ = 1000;
    bool stretch_ = true;
    TPixelFormat pixelFormat_ = pf24bit;
    QString filename_;
    QString wavFileName_;
    QString compressor_;
    int quality_ = 5000;
    QStringList wavList_;
    TAVICreator raw_;
    std::unique_ptr<AviFile> file_;
    int framesAdded_ = 0;
    bool initialized_ = false;
    bool finished_ = false;
    bool abortRequested_ = false;
    bool rawRoute_ = false;
    bool rawOk_ = false;
    bool streamReady_ = false;
    // The sound to copy, or the text of the step that failed while it was read.
    std::unique_ptr<WavSound> sound_;
    QString soundError_;
};
