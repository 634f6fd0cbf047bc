#pragma once
// A test with the Imaging library registered and a temporary folder for the
// files that independent tools read and write.

#include "ImagingTestSupport.h"

#include <QTemporaryDir>

class ImagingFolderTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterImaging(); }

    QString Native(const QString& name) const { return dir_.filePath(name); }

    QByteArray Write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(Native(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return bytes;
    }

    QByteArray Read(const QString& name) const
    {
        QFile f(Native(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }

    QTemporaryDir dir_;
};
