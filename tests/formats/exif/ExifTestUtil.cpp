#include "ExifTestUtil.h"

#include "platform/core/Paths.h"
#include "platform/core/Streams.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

QString FixturePath(const QString& name)
{
    return QStringLiteral(PIXVALE_FIXTURES "/exif/") + name;
}

QString Drive(const QString& nativePath)
{
    return ToDrivePath(nativePath);
}

QString ScratchFolder::Write(const QString& name, const QByteArray& bytes)
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QString ScratchFolder::CopyFixture(const QString& fixture, const QString& name)
{
    const QString path = dir_.filePath(name);
    if (!QFile::copy(FixturePath(fixture), path))
        ADD_FAILURE() << "cannot copy " << fixture.toStdString();
    return path;
}

namespace {
QByteArray RunExiftool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), arguments);
    if (!process.waitForFinished(30000))
        ADD_FAILURE() << "exiftool did not finish";
    return process.readAllStandardOutput();
}
} // namespace

QJsonObject Exiftool(const QString& nativePath, const QStringList& options)
{
    const QByteArray json = RunExiftool(QStringList{QStringLiteral("-j")} + options + QStringList{nativePath});
    return QJsonDocument::fromJson(json).array().at(0).toObject();
}

QByteArray ExiftoolBinary(const QString& nativePath, const QString& tag)
{
    return RunExiftool({QStringLiteral("-b"), QLatin1Char('-') + tag, nativePath});
}

std::unique_ptr<TimgData> ReadJpegBytes(const QByteArray& jpeg)
{
    auto reader = std::make_unique<TimgData>(255);
    TMemoryStream stream(jpeg);
    reader->ReadJpegSections(stream);
    return reader;
}

std::unique_ptr<TimgData> ReadFile(const QString& nativePath)
{
    auto reader = std::make_unique<TimgData>(255);
    reader->BuildFlags = 255;
    reader->ReadMetadata(Drive(nativePath));
    return reader;
}
