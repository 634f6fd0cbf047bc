/*
 * Builds the inputs of the EXIF tests and reads them back, either from bytes in memory or from a
 * file by its native path. File problems are reported as non-fatal test failures, so the path is
 * returned even then.
 */
#include "ExifTestUtil.h"

#include "platform/core/Paths.h"
#include "platform/core/Streams.h"

#include "tests/support/Fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

QString FixturePath(const QString& name) { return FixtureFile(QStringLiteral("exif/") + name); }

QString Drive(const QString& nativePath) { return ToDrivePath(nativePath); }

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
    // QFile::copy does not overwrite, so each name can be used once per folder.
    if (!QFile::copy(FixturePath(fixture), path))
        ADD_FAILURE() << "cannot copy " << fixture.toStdString();
    return path;
}

std::unique_ptr<TimgData> ReadJpegBytes(const QByteArray& jpeg)
{
    // No file name is involved here, unlike in ReadFile, which converts its path for ReadMetadata.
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

QString IptcValue(const TIPTCdata& iptc, const QString& name)
{
    const int index = iptc.TagIndex(name);
    // A negative index means no such dataset.
    return index < 0 ? QStringLiteral("-") : iptc.IptcTags.at(index).Value;
}
