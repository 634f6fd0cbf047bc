#include "platform/forms/ThemeIcon.h"

#include "platform/forms/StandardIcon.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <vector>

namespace {

// Whether UseDesktopIconTheme put the fallback in place of a theme the
// platform did not name.
bool& FallbackInPlaceOfNone()
{
    static bool set = false;
    return set;
}

// A folder of a theme with the PNG pictures it holds, all of one size.
struct ThemeFolder {
    QString path;
    int size = 0;
    QSet<QString> pictures;
};

struct IconTheme {
    QStringList inherits;
    std::vector<ThemeFolder> folders;
};

// A theme's folders as its "index.theme" files list them, in every folder of
// the search path, read on its first use and kept until the program ends.
const IconTheme& ThemeNamed(const QString& name)
{
    static auto* const themes = new QHash<QString, IconTheme>;
    auto found = themes->find(name);
    if (found != themes->end())
        return *found;
    IconTheme theme;
    for (const QString& base : QIcon::themeSearchPaths()) {
        const QString root = base + QLatin1Char('/') + name;
        const QString index = root + QStringLiteral("/index.theme");
        if (!QFile::exists(index))
            continue;
        const QSettings description(index, QSettings::IniFormat);
        if (theme.inherits.isEmpty())
            theme.inherits = description.value(QStringLiteral("Icon Theme/Inherits")).toStringList();
        for (const QString& folder : description.value(QStringLiteral("Icon Theme/Directories")).toStringList()) {
            if (description.value(folder + QStringLiteral("/Scale"), 1).toInt() != 1)
                continue;
            ThemeFolder pictures{
                root + QLatin1Char('/') + folder, description.value(folder + QStringLiteral("/Size")).toInt(), {}};
            const QStringList names = QDir(pictures.path).entryList({QStringLiteral("*.png")}, QDir::Files);
            pictures.pictures = QSet<QString>(names.begin(), names.end());
            if (pictures.size > 0 && !pictures.pictures.isEmpty())
                theme.folders.push_back(std::move(pictures));
        }
    }
    return *themes->insert(name, std::move(theme));
}

// The PNG pictures of an icon in the first theme that has them: the desktop's
// theme and the themes it inherits, then the fallback, then "hicolor". A
// name's ".symbolic.png" picture (the one-colour icons drawn ahead) counts
// where the theme has no other.
std::vector<IconFile> FindIcon(const QString& name)
{
    QStringList chain{QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")};
    QSet<QString> visited;
    for (qsizetype i = 0; i < chain.size(); ++i) {
        const QString theme = chain[i].trimmed();
        if (theme.isEmpty() || visited.contains(theme))
            continue;
        visited.insert(theme);
        const IconTheme& folders = ThemeNamed(theme);
        for (const QString& picture : {name + QStringLiteral(".png"), name + QStringLiteral(".symbolic.png")}) {
            std::vector<IconFile> files;
            for (const ThemeFolder& folder : folders.folders)
                if (folder.pictures.contains(picture))
                    files.push_back({folder.path + QLatin1Char('/') + picture, QSize(folder.size, folder.size)});
            if (!files.empty())
                return files;
        }
        // The inherited themes come next, before the rest of the chain.
        for (qsizetype k = 0; k < folders.inherits.size(); ++k)
            chain.insert(i + 1 + k, folders.inherits[k]);
    }
    return {};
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

QIcon ThemeIcon(const char* name)
{
    const QString iconName = QString::fromLatin1(name);
    return PngFilesIcon(iconName, [iconName] { return FindIcon(iconName); });
}
