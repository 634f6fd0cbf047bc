#pragma once
// FFmpeg, kept in a module of its own ("pixvale_media.so") so that libavcodec,
// libavformat, libswscale, libavutil and the codec libraries behind them are
// mapped only when a video frame, a clip, a WAV file or a capture device is
// first needed, never at start-up (libavdevice has a module of its own,
// platform/media/DeviceLibrary.h). The program reaches them through this interface of plain types:
// paths, devices, pictures as rows of bytes. What the module raises is the
// program's own: MediaError (with FFmpeg's code), WavError, SoundReadError and
// std::bad_alloc.

#include "platform/media/AviFile.h"
#include "platform/media/CaptureDevices.h"
#include "platform/media/CaptureRecorder.h"
#include "platform/media/Compressors.h"
#include "platform/media/MediaTypes.h"
#include "platform/media/WavFile.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Where a converted picture goes: 24-bit rows of blue, green and red,
// top-down, each (width * 3 rounded up to 4) bytes after the one before it,
// the bytes that pad a row 0.
class PictureSink {
public:
    // The first of the rows of a picture of that size.
    virtual uint8_t* Rows(int width, int height) = 0;

protected:
    ~PictureSink() = default;
};

// The frames of an opened video file (see FrameReader.h).
class VideoFrames {
public:
    virtual ~VideoFrames() = default;
    virtual int64_t Duration() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The frame shown at a position; false when there is none. The picture
    // goes to sink only when it is another than the one given last.
    virtual bool FrameAt(int64_t milliseconds, PictureSink& sink) = 0;
};

// An opened video capture device (see CaptureSource.h).
class DeviceFrames {
public:
    virtual ~DeviceFrames() = default;
    // The latest frame into sink; false while none has come. Under a scripted
    // clock, elapsed is the script's milliseconds since the device was opened.
    virtual bool LatestFrame(int64_t elapsed, PictureSink& sink) = 0;
};

// A recording of capture devices (see CaptureRecorder.h).
class Recording {
public:
    virtual ~Recording() = default;
    virtual int64_t Position() const = 0;
    virtual bool LatestFrame(PictureSink& sink) = 0;
    virtual int64_t FramesWritten() const = 0;
    virtual QString Failure() const = 0;
    virtual void Stop() = 0;
};

class MediaLibrary {
public:
    virtual std::unique_ptr<VideoFrames> OpenVideo(const QString& nativePath) = 0;

    // Whether a device delivers pictures (deliversSound: whether it delivers
    // sound), opened once and not read; false when it cannot be opened.
    virtual bool DeliversVideo(const CaptureDevice& device, bool& deliversSound) = 0;
    // The one type a device delivers, read from its streams; empty when it
    // cannot be opened.
    virtual std::vector<MediaType> DeliveredTypes(const CaptureDevice& device) = 0;
    // scripted: the media clock is a script's, so that frames are read when
    // asked for and synthetic devices are not paced in real time.
    virtual std::unique_ptr<DeviceFrames> OpenDevice(const CaptureDevice& device, bool scripted) = 0;
    virtual std::unique_ptr<Recording> Record(const QString& nativePath, const std::optional<RecorderInput>& video,
                                              const std::optional<RecorderInput>& audio, bool scripted)
        = 0;

    virtual std::vector<CompressorInfo> UsableCompressors(int width, int height, int bitsPerPixel) = 0;
    virtual bool CompressorUsable(const QString& code, int width, int height, int bitsPerPixel) = 0;
    virtual std::unique_ptr<AviFile> CreateAviFile(const QString& nativePath) = 0;

    virtual WavSound ReadWavFile(const QString& nativePath) = 0;

protected:
    ~MediaLibrary() = default;
};

// The library, the module loaded on first use. Raises Exception("The media
// libraries cannot be loaded: <reason>").
MediaLibrary& Media();

// The module's one entry: a function that takes nothing and returns the library.
#define PIXVALE_MEDIA_LIBRARY "PixvaleMediaLibrary"
