/*
 * Measures a folder by walking the tree below it with an explicit stack instead of recursion, and
 * turns byte counts into text. The summary is filled as the walk goes, so a walk that stops at the
 * limit still returns the counts gathered until then.
 */
#include "main/folders/FolderSummary.h"

#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <vector>

#include <sys/stat.h>

namespace {

bool LStat(const QString& native, struct stat& info)
{
    return ::lstat(QFile::encodeName(native).constData(), &info) == 0;
}

}  // namespace

FolderSummary SummarizeFolder(const QString& drivePath, int maxEntries)
{
    FolderSummary summary;
    const QString native = ToNativePath(drivePath);
    struct stat top {};
    // stat follows a link, so a linked top folder is measured through its target; its device
    // number is what the walk compares against later. On failure the summary goes back with exists
    // still false.
    if (!QFileInfo(native).isDir() || ::stat(QFile::encodeName(native).constData(), &top) != 0)
        return summary;
    summary.exists = true;
    summary.modified = QFileInfo(native).lastModified();

    // Walks below the folder on its own file system only, as a disk usage
    // count does: other drives mounted inside and system folders such as
    // /proc are not entered, and symbolic links are counted, not followed.
    std::vector<QString> pending{native};
    int seen = 0;
    while (!pending.empty()) {
        const QString folder = pending.back();
        pending.pop_back();
        const QStringList names = QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QString& name : names) {
            // With a limit of 2, the third entry ends the walk as incomplete, while a folder of
            // exactly 2 stays complete. Entries that lstat cannot read use up the limit too.
            if (seen++ == maxEntries) {
                summary.complete = false;
                return summary;
            }
            const QString path = folder + QLatin1Char('/') + name;
            struct stat info {};
            if (!LStat(path, info))
                continue;
            if (S_ISDIR(info.st_mode)) {
                ++summary.folders;
                // A folder on another device has already been counted above; it is just not
                // queued, so its contents stay out of the sums.
                if (info.st_dev == top.st_dev)
                    pending.push_back(path);
            } else {
                ++summary.files;
                if (S_ISREG(info.st_mode))
                    summary.bytes += info.st_size;
            }
        }
    }
    return summary;
}

QString SizeText(int64_t bytes)
{
    const QLocale locale;
    const QString exact = locale.toString(static_cast<qlonglong>(bytes)) + QStringLiteral(" bytes");
    if (bytes < 1024)
        return exact;
    // The traditional format divides by 1024, matching the threshold above: 1,536 bytes come out
    // as 1.5 of the next unit.
    return locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat) + QStringLiteral(" (") + exact
        + QLatin1Char(')');
}
