#pragma once
// The parts of the media module, each behind the interface the program sees
// (platform/media/MediaLibrary.h). The module is built with hidden symbols:
// these names never meet the program's own.

#include "platform/media/MediaLibrary.h"

std::unique_ptr<VideoFrames> OpenVideoFile(const QString& nativePath);
std::unique_ptr<DeviceFrames> OpenDeviceFrames(const CaptureDevice& device, bool scripted);
std::unique_ptr<Recording> StartRecording(const QString& nativePath, const std::optional<RecorderInput>& video,
                                          const std::optional<RecorderInput>& audio, bool scripted);
std::unique_ptr<AviFile> NewAviMuxer(const QString& nativePath);

// The WAV reader (platform/media/WavFile.h).
WavSound ParseWav(QIODevice& device);
WavSound ParseWavFile(const QString& nativePath);
