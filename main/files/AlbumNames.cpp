/*
 * Checks folder names in two steps: one test keeps a caption to a single path component, the other
 * adds what a settings key needs.
 */
#include "main/files/AlbumNames.h"

bool IsOneFolderName(const QString& caption)
{
    if (caption.isEmpty() || caption == QLatin1String(".") || caption == QLatin1String(".."))
        return false;
    for (QChar c : caption)
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c.isNull())
            return false;
    return true;
}

bool IsAlbumCaption(const QString& caption)
{
    if (!IsOneFolderName(caption))
        return false;
    // front() and back() need a non-empty string, which the check above ensures.
    if (caption.front().isSpace() || caption.back().isSpace())
        return false;
    if (caption.startsWith(QLatin1Char('[')) || caption.startsWith(QLatin1Char(';')))
        return false;
    for (QChar c : caption)
        if (c == QLatin1Char('=') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return false;
    // A lone quote is its own first and last character; the size test keeps it from counting as a
    // pair.
    const bool quoted = caption.size() >= 2
        && (caption.front() == QLatin1Char('"') || caption.front() == QLatin1Char('\''))
        && caption.back() == caption.front();
    return !quoted;
}
