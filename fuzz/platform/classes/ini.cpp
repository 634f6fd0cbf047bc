// Arbitrary bytes as a settings file: every read, a few writes kept in memory
// and written once (as the program's routines do), and the same bytes as a
// text list.
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/classes/Texts.h"
#include "platform/core/Paths.h"
#include "platform/core/Streams.h"
#include <QDir>
#include <QFile>
#include <unistd.h>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString native = QDir::tempPath() + QStringLiteral("/pixvale-ini-fuzz-%1.ini").arg(getpid());
    static const QString path = ToDrivePath(native);
    QFile f(native);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    // Closed before TMemIniFile is given the same path, so no bytes are still waiting in QFile's
    // buffer.
    f.close();
    TMemIniFile ini(path);
    // At most 64 bytes become the section name, value and number text; a UTF-8 sequence cut at the
    // end decodes to a replacement character.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 64)));
    for (const QString& s : {QStringLiteral("Preferences"), text}) {
        for (const QString& k : ini.ReadSection(s)) {
            ini.ReadString(s, k, "d");
            ini.ReadInteger(s, k, 1);
        }
    }
    // The same text goes to the three parsers, whose results are dropped: only the parsing itself
    // is exercised.
    int v = 0;
    TryStrToInt(text, v);
    double d = 0;
    TryStrToFloat(text, d);
    QDateTime t;
    TryStrToDateTime(text, t);
    // An EIniFileException from one of these calls skips the rest, UpdateFile included, and the
    // run goes on with the list.
    try {
        ini.WriteString("Preferences", "Time", text);
        ini.WriteString(text, "Key", "v");
        ini.DeleteKey("Preferences", "Time");
        ini.DeleteKey(text, "Key");
        ini.ReadSection(text);
        ini.UpdateFile();
    } catch (const EIniFileException&) {}
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TStringList list;
    list.LoadFromStream(stream);
    list.Sort();
    list.Text();
    return 0;
}
