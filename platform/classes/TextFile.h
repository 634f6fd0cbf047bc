#pragma once
// The line rules shared by the text files of the platform classes.

#include <QByteArray>
#include <QList>

class TStream;

// The largest text file the classes read (a bound, not a limit any real list reaches).
constexpr qsizetype MaxTextFileSize = qsizetype(256) << 20;

// The lines of a text file's bytes: a leading UTF-8 byte-order mark is dropped;
// a line ends at CR LF, LF or CR alone; N line ends give N lines and a last
// line without an end counts too. The line ends are not kept.
QList<QByteArray> SplitLines(const QByteArray& bytes);

// The bytes of the stream from its position to its end; raises EReadError past
// MaxTextFileSize.
QByteArray ReadRest(TStream& stream);
