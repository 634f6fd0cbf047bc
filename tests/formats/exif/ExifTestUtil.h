#pragma once
// Helpers of the EXIF tests: files in a temporary folder, and reading blocks
// built in memory; exiftool comes from the shared test support.

#include "formats/exif/ImgData.h"
#include "formats/exif/Iptc.h"
#include "tests/support/Tools.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// The native path of a fixture file.
QString FixturePath(const QString& name);
// The drive path of a native path.
QString Drive(const QString& nativePath);

// A temporary folder that holds the files a test writes.
class ScratchFolder {
public:
    // Writes the bytes to name and returns the native path.
    QString Write(const QString& name, const QByteArray& bytes);
    // Copies a fixture under a new name and returns the native path.
    QString CopyFixture(const QString& fixture, const QString& name);

private:
    QTemporaryDir dir_;
};

// Reads a JPEG held in memory through the JPEG road.
std::unique_ptr<TimgData> ReadJpegBytes(const QByteArray& jpeg);
// Reads a file through ReadMetadata.
std::unique_ptr<TimgData> ReadFile(const QString& nativePath);
// The value of the IPTC table's dataset of that name (any case); "-" when there is none.
QString IptcValue(const TIPTCdata& iptc, const QString& name);
