#include "platform/forms/ThemeIcon.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Whether UseDesktopIconTheme put the fallback in place of a theme the
// platform did not name.
bool& FallbackInPlaceOfNone()
{
    static bool set = false;
    return set;
}

}  // namespace

void UseDesktopIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = QDir(data).filePath(QStringLiteral("icons"));
        if (!paths.contains(icons))
            paths.append(icons);
    }
    QIcon::setThemeSearchPaths(paths);
    const QString fallback = QString::fromLatin1(FallbackIconTheme);
    QIcon::setFallbackThemeName(fallback);
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeName(fallback);
        FallbackInPlaceOfNone() = true;
    }
}

bool DesktopNamesNoIconTheme()
{
    const QString theme = QIcon::themeName();
    return theme.isEmpty() || theme == QLatin1String("hicolor")
        || (FallbackInPlaceOfNone() && theme == QLatin1String(FallbackIconTheme));
}

QIcon ThemeIcon(const char* name) { return QIcon::fromTheme(QString::fromLatin1(name)); }
