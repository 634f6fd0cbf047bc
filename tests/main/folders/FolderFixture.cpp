/*
 * Maps one temporary directory to a table of drives, so that tests can name files by drive path
 * and still work on real files. SetUp makes the plain folders first, then the drive table and the
 * data home, and only then uses a drive path, because the helpers all translate through Native.
 */
#include "FolderFixture.h"

#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void FolderFixture::SetUp()
{
    ASSERT_TRUE(temp.isValid());
    const QString root = temp.path();
    for (const char* folder : {"c/My Daviv Archive Vorna/Landscapes/City", "c/appdata", "c/mounted/h", "e", "f", "g"})
        QDir(root).mkpath(QString::fromLatin1(folder));
    // The single arg call fills every %1, so with root /tmp/t drive H: lies at /tmp/t/c/mounted/h,
    // which C: reaches too.
    drives.emplace(QFile::encodeName(QStringLiteral("C=%1/c:fixed:SYSTEM;E=%1/e:removable:STICK;F=%1/f:cdrom:PHOTOS;"
                                                    "G=%1/g:fixed;H=%1/c/mounted/h:fixed")
                                         .arg(root)),
                   QFile::encodeName(root + QStringLiteral("/c/appdata")));
    dataHome.emplace("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/xdg")));
    catalogue.ThumbCacheFolder = QStringLiteral("C:\\appdata\\Pixvale\\BaseThumbnail\\");
    MakeFolder(catalogue.ThumbCacheFolder);
}

void FolderFixture::TearDown()
{
    // Reset in the reverse order of SetUp, while the folders in temp still exist.
    dataHome.reset();
    drives.reset();
}

QString FolderFixture::Native(const QString& drivePath) { return ToNativePath(drivePath); }

void FolderFixture::MakeFolder(const QString& drivePath) { ASSERT_TRUE(QDir().mkpath(Native(drivePath))); }

void FolderFixture::WriteFile(const QString& drivePath, const QByteArray& bytes)
{
    QFile file(Native(drivePath));
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << drivePath.toStdString();
    file.write(bytes);
}

bool FolderFixture::Exists(const QString& drivePath) { return QFileInfo::exists(Native(drivePath)); }

QStringList FolderFixture::MessageTexts() const
{
    QStringList texts;
    for (const MessageRequest& message : dialogs.Messages())
        texts.append(message.text);
    return texts;
}
