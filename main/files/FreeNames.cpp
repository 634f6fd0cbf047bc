/*
 * Finds names for files about to be written by trying candidates until the test for a taken name
 * says no, and words the message for a command's failures. The answer holds for the moment of the
 * test; nothing is created or reserved here.
 */
#include "main/files/FreeNames.h"

#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"

#include <QFile>
#include <QStringList>
#include <sys/stat.h>

bool NameTaken(const QString& path)
{
    // lstat looks at a link itself and not at its target, which is why a dangling link counts as
    // taken.
    struct stat st {};
    return ::lstat(QFile::encodeName(ToNativePath(path)).constData(), &st) == 0;
}

QString FailuresText(const QString& heading, const QStringList& reasons)
{
    constexpr int Shown = 10;
    QString text = heading;
    for (int i = 0; i < reasons.size() && i < Shown; ++i)
        text += QLatin1Char('\r') + reasons[i];
    // With 12 reasons, ten are listed and "(and 2 more)" follows.
    if (reasons.size() > Shown)
        text += QStringLiteral("\r(and %1 more)").arg(reasons.size() - Shown);
    return text;
}

QString FreeName(FreeNameRule rule, const QString& folder, const QString& name, const QString& extension, int* counter,
                 const ExistsTest& exists)
{
    const ExistsTest taken = exists ? exists : ExistsTest(NameTaken);
    // Without a caller's counter the numbers start at 1 on each call.
    int ownCounter = 0;
    int& n = counter ? *counter : ownCounter;
    switch (rule) {
    case FreeNameRule::Copy:
    case FreeNameRule::Paste: {
        const QString ext = ExtractFileExt(name);
        const QString base = name.left(name.size() - ext.size());
        const QString suffix = rule == FreeNameRule::Copy ? QStringLiteral("_") : QStringLiteral("_Copy");
        QString candidate = name;
        // If "a.jpg" is taken, Copy tries "a_1.jpg", then "a_2.jpg"; Paste tries "a_Copy1.jpg".
        for (int k = 1; taken(folder + candidate); ++k)
            candidate = base + suffix + QString::number(k) + ext;
        return candidate;
    }
    case FreeNameRule::Rename:
    case FreeNameRule::RenameNumbered: {
        QString candidate = name + extension;
        // A counter at 3 gives "name_4" next. A free name under Rename leaves the counter alone.
        if (rule == FreeNameRule::RenameNumbered || taken(folder + candidate)) {
            do {
                ++n;
                candidate = name + QStringLiteral("_") + QString::number(n) + extension;
            } while (taken(folder + candidate));
        }
        return candidate;
    }
    }
    return name;
}
