#pragma once
// A temporary drive "T:" holding a photo folder and the cache root, a catalogue
// wired to a FakeView, and helpers that write small picture files.

#include "tests/support/Environment.h"
#include "tests/support/FakeView.h"
#include "main/catalogue/Catalogue.h"

#include <QColor>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Native path of a drive path on T:.
    QString Native(const QString& drivePath) const;
    // Writes a picture of one colour with Qt's own writers (format by extension).
    void WritePicture(const QString& name, int width, int height, QColor colour, const char* format = nullptr);
    void WriteBytes(const QString& name, const QByteArray& bytes);
    QByteArray ReadBytes(const QString& drivePath) const;
    // Runs the thumbnail timer until the build ends.
    void FinishBuild();
    // Shows Folder (cache or build) and finishes any build.
    FolderShow ShowFolder();
    // Lines of a cache list of Folder, split at CR LF.
    QStringList CacheLines(const QString& list) const;
    QString Cache() const { return catalogue.CacheFolderOf(Folder); }

    QTemporaryDir temp;
    std::optional<DriveTable> drives;
    FakeView view;
    Catalogue catalogue{view};
    const QString Folder = QStringLiteral("T:\\photos\\");
};

// Readable failures: "QColor(r, g, b)".
inline void PrintTo(const QColor& colour, std::ostream* os)
{
    *os << "QColor(" << colour.red() << ", " << colour.green() << ", " << colour.blue() << ")";
}

// The colour of a cell pixel as a QColor.
QColor CellPixel(const TBitmap& cell, int x, int y);
QColor Colour(TColor colour);
