#include "tests/support/Tools.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>

QByteArray RunTool(const QString& program, const QStringList& arguments, bool checkExit)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    if (!finished || process.exitStatus() != QProcess::NormalExit || (checkExit && process.exitCode() != 0))
        throw std::runtime_error((program + ' ' + arguments.join(' ') + ": ").toStdString()
                                 + process.readAllStandardError().toStdString());
    return process.readAllStandardOutput();
}

std::vector<RgbImage> PillowDecode(const QStringList& nativePaths)
{
    static const QString script
        = QStringLiteral("import sys\n"
                         "from PIL import Image\n"
                         "for name in sys.argv[1:]:\n"
                         "    im = Image.open(name).convert('RGB')\n"
                         "    sys.stdout.buffer.write(b'P6 %d %d 255\\n' % im.size + im.tobytes())\n");
    const QByteArray out
        = RunTool(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + nativePaths);
    std::vector<RgbImage> images;
    qsizetype pos = 0;
    for (int i = 0; i < nativePaths.size(); ++i)
        images.push_back(ParsePpm(out, &pos));
    return images;
}

RgbImage ParsePpm(const QByteArray& ppm, qsizetype* position)
{
    RgbImage image;
    qsizetype pos = position ? *position : 0;
    if (ppm.mid(pos, 2) != "P6")
        return image;
    // Header: "P6", width, height, maxval, each after white space; one white space before the samples.
    pos += 2;
    int fields[3] = {0, 0, 0};
    for (int& field : fields) {
        while (pos < ppm.size() && QChar(ppm[pos]).isSpace())
            ++pos;
        while (pos < ppm.size() && QChar(ppm[pos]).isDigit())
            field = field * 10 + (ppm[pos++] - '0');
    }
    ++pos;
    image.width = fields[0];
    image.height = fields[1];
    for (int i = 0; i < image.width * image.height && pos + 2 < ppm.size(); ++i, pos += 3)
        image.pixels.push_back(qRgb(uint8_t(ppm[pos]), uint8_t(ppm[pos + 1]), uint8_t(ppm[pos + 2])));
    if (position)
        *position = pos;
    return image;
}

QByteArray PatternPpm(int width, int height)
{
    QByteArray ppm = QStringLiteral("P6 %1 %2 255\n").arg(width).arg(height).toLatin1();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            ppm.append(char(x * 255 / std::max(1, width - 1)));
            ppm.append(char(y * 255 / std::max(1, height - 1)));
            ppm.append(char((x * 37 + y * 91) & 0xFF));
        }
    return ppm;
}

// exiftool's exit code tells about the file (a missing tag, a minor error), not
// about the run: only a run that does not finish fails.
QJsonObject Exiftool(const QString& nativePath, const QStringList& options)
{
    const QByteArray json = RunTool(QStringLiteral("exiftool"),
                                    QStringList{QStringLiteral("-j")} + options + QStringList{nativePath}, false);
    return QJsonDocument::fromJson(json).array().at(0).toObject();
}

QByteArray ExiftoolBinary(const QString& nativePath, const QString& tag)
{
    return RunTool(QStringLiteral("exiftool"), {QStringLiteral("-b"), QLatin1Char('-') + tag, nativePath}, false);
}

bool PngCheck(const QByteArray& file, QString* message)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("check.png"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    out.close();
    QProcess check;
    check.start(QStringLiteral("pngcheck"), {QStringLiteral("-q"), path});
    check.waitForFinished();
    if (message)
        *message = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    return check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}
