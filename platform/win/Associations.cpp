/*
 * Makes the program the user's default for a set of MIME types, or undoes that, through a desktop
 * entry under the data home and mimeapps.list under the configuration home. Associating writes the
 * entry here but leaves the list to xdg-mime, while removal edits the list itself through
 * WithoutDesktopEntry, which works on text alone. Helper programs run synchronously, so a call
 * blocks its thread until they end or time out. Both directions finish by refreshing the desktop's
 * database.
 */
#include "platform/win/Associations.h"

#include "platform/core/SafeWrite.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/win/Shell.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace Win {

namespace {

constexpr int HelperTimeoutMs = 30000;
// A mimeapps.list is a few kilobytes; a larger one is refused, not read.
constexpr qint64 MaxMimeAppsBytes = 16 << 20;

QString ApplicationsFolder() { return XdgDataHome() + QStringLiteral("/applications"); }

QString MimeAppsFile() { return XdgConfigHome() + QStringLiteral("/mimeapps.list"); }

// A desktop entry's Exec argument: quoted, with the characters the desktop
// entry rules reserve inside quotes escaped, then as a string value.
QString ExecArgument(const QString& path)
{
    // Escaping happens in two layers, and the outer quotes are added between them so that the loop
    // does not escape them. For example /opt/a$b first becomes "/opt/a\$b" and then "/opt/a\\$b";
    // one backslash in the path ends up as four.
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    return quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
}

void WriteText(const QString& nativePath, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    ReplaceFile(nativePath, [&bytes](TStream& stream) { stream.WriteBuffer(bytes.constData(), bytes.size()); });
}

// Runs a helper program with the user's folders spelled out, so it writes
// nowhere else; false when it is not installed.
bool RunHelper(const QString& program, const QStringList& arguments, QString* failure)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both values come from the functions that build the paths above, so the helper and this code
    // agree on the folders even where the inherited environment leaves them unset.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), XdgDataHome());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), XdgConfigHome());
    process.setProcessEnvironment(environment);
    // With the channels merged, readAll below also returns what the helper wrote to its error
    // output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, arguments);
    // This is false after a timeout and also when the program could not be started.
    const bool finished = process.waitForFinished(HelperTimeoutMs);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (failure) {
        const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
        *failure = finished ? output : QStringLiteral("it did not finish");
    }
    return true;
}

// The null failure pointer and the unused result mean that a missing or failing tool never makes
// an association change raise.
void NoticeChange() { RunHelper(QStringLiteral("update-desktop-database"), {ApplicationsFolder()}, nullptr); }

}  // namespace

void AssociateDesktop(const QString& programPath, const QStringList& mimeTypes)
{
    const QString folder = ApplicationsFolder();
    if (!QDir().mkpath(folder))
        throw EFCreateError(QStringLiteral("Cannot create folder \"%1\"").arg(folder));
    // The two-argument arg() fills both places in one pass, so a "%2" inside the program path
    // stays literal, and "%f" is no place marker. The types image/png and image/gif give
    // "MimeType=image/png;image/gif;".
    WriteText(folder + u'/' + QLatin1String(DesktopEntryName),
              QStringLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Pixvale\n"
                             "GenericName=Photo Organizer\n"
                             "Exec=%1 %f\n"
                             "MimeType=%2;\n"
                             "Terminal=false\n"
                             "Categories=Graphics;Viewer;\n")
                  .arg(ExecArgument(programPath), mimeTypes.join(u';')));
    QString failure;
    // The entry is written before this call because xdg-mime is given only its file name. The
    // result tells just whether the program was found, so failure is looked at separately.
    if (!RunHelper(QStringLiteral("xdg-mime"),
                   QStringList{QStringLiteral("default"), QLatin1String(DesktopEntryName)} + mimeTypes, &failure))
        throw EOSError(QStringLiteral("Cannot set the default programs: xdg-mime is not installed"));
    if (!failure.isEmpty())
        throw EOSError(QStringLiteral("Cannot set the default programs: %1").arg(failure));
    NoticeChange();
}

QString WithoutDesktopEntry(const QString& mimeApps, const QString& desktopEntry)
{
    QStringList kept;
    // Empty parts are kept here, so blank lines and a final newline survive the join at the end.
    const QStringList lines = mimeApps.split(u'\n');
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (line.startsWith(u'[') || line.startsWith(u'#') || equals < 0) {
            kept.append(line);
            continue;
        }
        const QStringList entries = line.mid(equals + 1).split(u';', Qt::SkipEmptyParts);
        QStringList others;
        for (const QString& entry : entries) {
            if (entry.trimmed() != desktopEntry)
                others.append(entry);
        }
        // An equal count means nothing was removed, and the line is kept exactly as it was, even
        // one with no entries. Otherwise "image/png=a.desktop;pixvale.desktop" becomes
        // "image/png=a.desktop;", and "image/png=pixvale.desktop" disappears.
        if (others.size() == entries.size())
            kept.append(line);
        else if (!others.isEmpty())
            kept.append(line.left(equals + 1) + others.join(u';') + u';');
    }
    return kept.join(u'\n');
}

void RemoveDesktopAssociation()
{
    const QString entry = ApplicationsFolder() + u'/' + QLatin1String(DesktopEntryName);
    if (QFile::exists(entry) && !QFile::remove(entry))
        throw EOSError(QStringLiteral("Cannot delete file \"%1\"").arg(entry));
    QFile file(MimeAppsFile());
    if (file.open(QIODevice::ReadOnly)) {
        if (file.size() > MaxMimeAppsBytes)
            throw EReadError(QStringLiteral("Cannot read file \"%1\": it is too large").arg(MimeAppsFile()));
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        const QString kept = WithoutDesktopEntry(text, QLatin1String(DesktopEntryName));
        // An unchanged list is not rewritten.
        if (kept != text)
            WriteText(MimeAppsFile(), kept);
    }
    NoticeChange();
}

}  // namespace Win
