#pragma once
// The tests' view of an AVI clip through FFmpeg's own tools: what ffprobe
// reports of its streams and frames, the decoded frames as bgr24, and the
// frames the tests feed in.

#include "platform/graphics/Bitmap.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

// ffprobe's streams (with counted frames) of a native file.
QJsonArray ProbeStreams(const QString& nativePath);
// The stream of a type ("video", "audio") among streams; an empty object when
// there is none. One ffprobe run serves every type looked at.
QJsonObject StreamOf(const QJsonArray& streams, const QString& type);
// The same of a native file's streams.
QJsonObject ProbeStream(const QString& nativePath, const QString& type);
// The indexes of the video frames ffprobe marks as key frames.
std::vector<int> KeyFrames(const QString& nativePath);
// The MD5 texts of the decoded video frames as packed bgr24 ("-f framemd5").
QStringList FrameMd5s(const QString& nativePath);
// The same of any input ffmpeg takes: {"-i", path}, {"-f", "lavfi", "-i", graph}
// with options such as "-frames:v" or "-ss" before or after it.
QStringList FrameMd5sOf(const QStringList& input);
// All decoded video frames as packed top-down bgr24 bytes.
QByteArray DecodedBgr(const QString& nativePath);

// A 24-bit frame whose pixels vary smoothly with x, y and the frame number.
TBitmap PatternFrame(int width, int height, int frame);
// The top-down rows of a 24-bit bitmap without padding, as a decoder packs bgr24.
QByteArray PackedRows(const TBitmap& bitmap);
// The MD5 of bytes as ffmpeg's framemd5 prints it.
QString Md5Text(const QByteArray& bytes);
// The peak signal-to-noise ratio of two equal-sized byte blocks, in dB.
double Psnr(const QByteArray& a, const QByteArray& b);
