/*
 * Runs ffprobe and ffmpeg as separate processes and turns their text output into JSON, key-frame
 * indexes, MD5 lists or raw pixels. The other half needs no tool: it makes the pattern frames and
 * packs, hashes and compares their bytes. Both halves use packed bgr24, so a decoded clip can be
 * checked against the frames that went in.
 */
#include "tests/support/ClipOracle.h"

#include "tests/support/Tools.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include <cmath>
#include <cstring>

namespace {

// Output that is not valid JSON gives an empty object, so callers then see empty arrays rather
// than an error.
QJsonObject ProbeJson(const QString& nativePath, const QStringList& options)
{
    const QByteArray out = RunTool(QStringLiteral("ffprobe"),
                                   QStringList{"-v", "error", "-of", "json"} + options + QStringList{nativePath});
    return QJsonDocument::fromJson(out).object();
}

}  // namespace

// Counting frames makes ffprobe decode the whole file, so keep the result and pick from it with
// StreamOf.
QJsonArray ProbeStreams(const QString& nativePath)
{
    return ProbeJson(nativePath, {"-count_frames", "-count_packets", "-show_streams"})["streams"].toArray();
}

// The first stream of the type wins when there are several.
QJsonObject StreamOf(const QJsonArray& streams, const QString& type)
{
    for (const QJsonValue& stream : streams)
        if (stream["codec_type"].toString() == type)
            return stream.toObject();
    return {};
}

QJsonObject ProbeStream(const QString& nativePath, const QString& type)
{
    return StreamOf(ProbeStreams(nativePath), type);
}

std::vector<int> KeyFrames(const QString& nativePath)
{
    const QJsonArray frames
        = ProbeJson(nativePath, {"-select_streams", "v:0", "-show_entries", "frame=key_frame"})["frames"].toArray();
    std::vector<int> keys;
    // An index is the place in ffprobe's frame list, starting at 0 for the first video stream.
    for (int i = 0; i < frames.size(); ++i)
        if (frames[i]["key_frame"].toInt() == 1)
            keys.push_back(i);
    return keys;
}

QStringList FrameMd5s(const QString& nativePath) { return FrameMd5sOf({"-i", nativePath}); }

QStringList FrameMd5sOf(const QStringList& input)
{
    const QByteArray out = RunTool(QStringLiteral("ffmpeg"),
                                   QStringList{"-v", "error"} + input
                                       + QStringList{"-map", "0:v", "-pix_fmt", "bgr24", "-f", "framemd5", "-"});
    QStringList md5s;
    // Lines starting with '#' are framemd5's header. Each other line is one frame, its fields
    // split by commas and the hash last.
    for (const QByteArray& line : out.split('\n'))
        if (!line.startsWith('#') && !line.trimmed().isEmpty())
            md5s << QString::fromLatin1(line.split(',').last().trimmed());
    return md5s;
}

QByteArray DecodedBgr(const QString& nativePath)
{
    return RunTool(QStringLiteral("ffmpeg"),
                   {"-v", "error", "-i", nativePath, "-map", "0:v", "-pix_fmt", "bgr24", "-f", "rawvideo", "-"});
}

TBitmap PatternFrame(int width, int height, int frame)
{
    TBitmap bitmap(width, height, pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // The cast wraps at 256: x = 100 in frame 20 gives 200 + 60 = 260, stored as 4.
            row[3 * x] = uint8_t(x * 2 + frame * 3);
            row[3 * x + 1] = uint8_t(y * 2);
            row[3 * x + 2] = uint8_t((x + y) / 2 + frame);
        }
    }
    return bitmap;
}

QByteArray PackedRows(const TBitmap& bitmap)
{
    QByteArray bytes;
    // Copies Width * 3 bytes of each row and so drops the padding: a row 5 pixels wide gives 15
    // bytes.
    for (int y = 0; y < bitmap.Height(); ++y)
        bytes.append(reinterpret_cast<const char*>(bitmap.ScanLine(y)), qsizetype(bitmap.Width()) * 3);
    return bytes;
}

QString Md5Text(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

double Psnr(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size() || a.isEmpty())
        return 0;
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const double d = double(uint8_t(a[i])) - double(uint8_t(b[i]));
        sum += d * d;
    }
    const double mse = sum / double(a.size());
    // Equal blocks have no error to divide by, so 99 stands in for infinity. A mean squared error
    // of 1 gives about 48.1 dB.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}
