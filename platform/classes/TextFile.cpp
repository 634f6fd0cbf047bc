/*
 * Reads the rest of a stream into memory and cuts bytes into lines without decoding them, which is
 * left to the caller.
 */
#include "platform/classes/TextFile.h"

#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

QList<QByteArray> SplitLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const qsizetype size = bytes.size();
    qsizetype i = start;
    while (i < size) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.append(bytes.mid(start, i - start));
        // CR LF is skipped as one end; otherwise "a\r\nb" would gain an empty line in the middle.
        i += (c == '\r' && i + 1 < size && bytes.at(i + 1) == '\n') ? 2 : 1;
        start = i;
    }
    if (start < size)
        lines.append(bytes.mid(start));
    return lines;
}

QByteArray ReadRest(TStream& stream)
{
    const int64_t count = stream.Remaining();
    // Checked before the buffer is allocated, so an oversized stream costs no memory.
    if (count > int64_t(MaxTextFileSize))
        throw EReadError(QStringLiteral("Text of %1 bytes is too large").arg(count));
    QByteArray bytes(qsizetype(count), Qt::Uninitialized);
    stream.ReadBuffer(bytes.data(), count);
    return bytes;
}
