/*
 * Keeps the desktop's colour and wallpaper in the registry and passes them on to GNOME-family
 * desktops by running gsettings. SetDesktopColor stores the colour before forwarding it, and
 * DesktopColor reads that stored text back. ApplyDesktopWallpaper only reads, so the values under
 * DesktopKey must be written before it is called. On other desktops no helper process is started.
 */
#include "platform/win/Desktop.h"

#include "platform/core/Paths.h"
#include "platform/win/Registry.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace Win {

const QString DesktopKey = QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Desktop");

namespace {

const QString ColorsKey = QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Colors");
const QString Background = QStringLiteral("org.gnome.desktop.background");
// The limit holds for one key; ApplyDesktopWallpaper sets three in turn, so it can block for about
// 30 seconds.
constexpr int GsettingsTimeoutMs = 10000;

// One key of the desktop's settings set; a desktop without gsettings, or one
// that refuses the value, keeps what it had (false).
bool Gsettings(const QString& key, const QString& value)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty())
        return false;
    QProcess process;
    // No shell is involved, so value arrives as one argument whatever spaces or quotes it holds.
    process.start(program, {QStringLiteral("set"), Background, key, value});
    if (!process.waitForFinished(GsettingsTimeoutMs)) {
        process.kill();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// gsettings parses a value as GVariant text, hence the single quotes: it's becomes 'it\'s'.
QString Quoted(const QString& text) { return '\'' + QString(text).replace('\'', QStringLiteral("\\'")) + '\''; }

// Whether the running desktop is one of the GNOME family ($XDG_CURRENT_DESKTOP).
bool GnomeFamilyDesktop()
{
    // The variable may list several names: "ubuntu:GNOME" matches by its second. Names are
    // compared whole, and an unset variable matches nothing.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts);
    for (const QString& desktop : desktops)
        for (const char* family : {"GNOME", "Unity", "Budgie", "Pantheon"})
            if (desktop.compare(QLatin1String(family), Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

}  // namespace

TColor DesktopColor()
{
    const QStringList parts
        = Registry().ReadString(ColorsKey, QStringLiteral("Background")).split(' ', Qt::SkipEmptyParts);
    // Red sits in the lowest byte, so "255 128 0" gives 255 + 128 * 256 = 33023. Text such as "1
    // 2" or "300 0 0" falls through to the default colour.
    if (parts.size() == 3) {
        bool ok[3];
        const int r = parts[0].toInt(&ok[0]), g = parts[1].toInt(&ok[1]), b = parts[2].toInt(&ok[2]);
        if (ok[0] && ok[1] && ok[2] && r >= 0 && r < 256 && g >= 0 && g < 256 && b >= 0 && b < 256)
            return TColor(r | g << 8 | b << 16);
    }
    return ColorToRGB(clBackground);
}

void SetDesktopColor(TColor color)
{
    // System colour constants are resolved first, since their bits are not red, green and blue.
    // The value 33023 is stored as "255 128 0" and sent as "#ff8000".
    const TColor rgb = ColorToRGB(color);
    const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    Registry().WriteString(ColorsKey, QStringLiteral("Background"), QStringLiteral("%1 %2 %3").arg(r).arg(g).arg(b));
    if (GnomeFamilyDesktop())
        Gsettings(QStringLiteral("primary-color"),
                  Quoted(QStringLiteral("#%1%2%3")
                             .arg(r, 2, 16, QLatin1Char('0'))
                             .arg(g, 2, 16, QLatin1Char('0'))
                             .arg(b, 2, 16, QLatin1Char('0'))));
}

bool ApplyDesktopWallpaper()
{
    if (!GnomeFamilyDesktop())
        return false;
    RegistryFile& registry = Registry();
    const QString file = registry.ReadString(DesktopKey, QStringLiteral("Wallpaper"));
    const QString native = file.isEmpty() ? QString() : ToNativePath(file);
    const bool picture = !native.isEmpty() && QFileInfo(native).isFile();
    const QString uri = picture ? QUrl::fromLocalFile(native).toString() : QString();
    // Only this key decides the result; the dark variant does not exist on every desktop, so its
    // refusal is ignored.
    const bool taken = Gsettings(QStringLiteral("picture-uri"), Quoted(uri));
    Gsettings(QStringLiteral("picture-uri-dark"), Quoted(uri));
    QString options = QStringLiteral("centered");
    // Tiling wins over stretching when both are set. "wallpaper" is the gsettings word for a tiled
    // picture.
    if (registry.ReadString(DesktopKey, QStringLiteral("TileWallpaper")) == QLatin1String("1"))
        options = QStringLiteral("wallpaper");
    else if (registry.ReadString(DesktopKey, QStringLiteral("WallpaperStyle")) == QLatin1String("2"))
        options = QStringLiteral("stretched");
    Gsettings(QStringLiteral("picture-options"), Quoted(picture ? options : QStringLiteral("none")));
    return taken;
}

}  // namespace Win
