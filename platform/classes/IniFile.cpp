#include "platform/classes/IniFile.h"

#include "platform/classes/TextFile.h"
#include "platform/classes/Texts.h"
#include "platform/core/Paths.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/Streams.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <vector>

namespace {

// A settings file is a few kilobytes; anything this large is not one and is
// treated as damaged rather than read into memory.
constexpr qint64 MaxIniFileSize = qint64(16) << 20;

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString singleLine(QString text)
{
    text.replace('\r', ' ');
    text.replace('\n', ' ');
    return text;
}

// One line of the file. Lines keep their bytes, so that a write leaves every
// line it does not change exactly as it was, even one that is not UTF-8.
struct Line {
    enum Kind { Other, Section, Key };
    QByteArray raw;
    Kind kind = Other;
    QString name;   // section or key name, trimmed
    QString value;  // key value, trimmed, outer quotes removed
};

Line parseLine(const QByteArray& raw)
{
    Line line;
    line.raw = raw;
    const QString text = QString::fromUtf8(raw).trimmed();
    if (text.startsWith('[')) {
        const int close = text.indexOf(']');
        line.kind = Line::Section;
        line.name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
        return line;
    }
    const int eq = text.indexOf('=');
    if (text.startsWith(';') || eq <= 0)
        return line;
    line.kind = Line::Key;
    line.name = text.left(eq).trimmed();
    QString value = text.mid(eq + 1).trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    line.value = value;
    return line;
}

class IniDocument {
public:
    enum State { Missing, Loaded, Unreadable };

    explicit IniDocument(const QString& fileName) : fileName_(fileName)
    {
        const QString native = ToNativePath(fileName);
        const QFileInfo info(native);
        if (!info.exists()) {
            state_ = Missing;
            return;
        }
        QFile file(native);
        // Only a regular file is read: a folder fails, a pipe would never end.
        if (!info.isFile() || info.size() > MaxIniFileSize || !file.open(QIODevice::ReadOnly)) {
            state_ = Unreadable;
            return;
        }
        // One byte more than the size seen, to notice a file that grew meanwhile.
        const QByteArray bytes = file.read(info.size() + 1);
        if (file.error() != QFileDevice::NoError || bytes.size() > MaxIniFileSize) {
            state_ = Unreadable;
            return;
        }
        for (const QByteArray& raw : SplitLines(bytes))
            lines_.push_back(parseLine(raw));
        state_ = Loaded;
        readOnly_ = !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    }

    // Index of the section's header line, or -1.
    int findSection(const QString& section) const
    {
        for (size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].kind == Line::Section && sameName(lines_[i].name, section))
                return int(i);
        return -1;
    }

    // One past the section's last line: the next header or the end.
    int sectionEnd(int header) const
    {
        size_t i = size_t(header) + 1;
        while (i < lines_.size() && lines_[i].kind != Line::Section)
            ++i;
        return int(i);
    }

    // The key lines of the section in file order.
    std::vector<const Line*> keys(const QString& section) const
    {
        std::vector<const Line*> result;
        const int header = findSection(section);
        if (header < 0)
            return result;
        for (int i = header + 1, end = sectionEnd(header); i < end; ++i)
            if (lines_[size_t(i)].kind == Line::Key)
                result.push_back(&lines_[size_t(i)]);
        return result;
    }

    int findKey(const QString& section, const QString& ident) const
    {
        const int header = findSection(section);
        if (header < 0)
            return -1;
        for (int i = header + 1, end = sectionEnd(header); i < end; ++i)
            if (lines_[size_t(i)].kind == Line::Key && sameName(lines_[size_t(i)].name, ident))
                return i;
        return -1;
    }

    std::optional<QString> value(const QString& section, const QString& ident) const
    {
        const int i = findKey(section, ident);
        if (i < 0)
            return std::nullopt;
        return lines_[size_t(i)].value;
    }

    QStringList sections() const
    {
        QStringList names;
        for (const Line& line : lines_)
            if (line.kind == Line::Section && !names.contains(line.name, Qt::CaseInsensitive))
                names.append(line.name);
        return names;
    }

    void setValue(const QString& section, const QString& ident, const QString& value)
    {
        const int existing = findKey(section, ident);
        if (existing >= 0) {
            const QString name = lines_[size_t(existing)].name;
            lines_[size_t(existing)] = parseLine((name + '=' + value).toUtf8());
            return;
        }
        const Line keyLine = parseLine((ident + '=' + value).toUtf8());
        if (keyLine.kind != Line::Key || !sameName(keyLine.name, ident.trimmed()))
            fail(QStringLiteral("\"%1\" cannot be a key name").arg(ident));
        if (section.trimmed().isEmpty() || section.contains(']'))
            fail(QStringLiteral("\"%1\" cannot be a section name").arg(section));
        const int header = findSection(section);
        if (header < 0) {
            if (!lines_.empty() && !lines_.back().raw.trimmed().isEmpty())
                lines_.push_back(parseLine(QByteArray()));
            lines_.push_back(parseLine(('[' + section + ']').toUtf8()));
            lines_.push_back(keyLine);
            return;
        }
        int at = header + 1;
        for (int i = header + 1, end = sectionEnd(header); i < end; ++i)
            if (lines_[size_t(i)].kind == Line::Key)
                at = i + 1;
        lines_.insert(lines_.begin() + at, keyLine);
    }

    bool eraseSection(const QString& section)
    {
        const int header = findSection(section);
        if (header < 0)
            return false;
        lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
        return true;
    }

    bool deleteKey(const QString& section, const QString& ident)
    {
        const int i = findKey(section, ident);
        if (i < 0)
            return false;
        lines_.erase(lines_.begin() + i);
        return true;
    }

    // Writes the lines back; raises EIniFileException when the file cannot be
    // written or when writing would lose a file that could not be read.
    void save() const
    {
        if (state_ == Unreadable)
            fail(QStringLiteral("the file cannot be read"));
        if (readOnly_)
            fail(QStringLiteral("the file is read-only"));
        QByteArray bytes;
        for (const Line& line : lines_) {
            bytes += line.raw;
            bytes += "\r\n";
        }
        try {
            ReplaceFile(fileName_, [&bytes](TStream& out) { out.WriteBuffer(bytes.constData(), bytes.size()); });
        } catch (const EStreamError& e) {
            fail(e.Message());
        }
    }

private:
    [[noreturn]] void fail(const QString& reason) const
    {
        throw EIniFileException(QStringLiteral("Unable to write to \"%1\": %2").arg(fileName_, reason));
    }

    QString fileName_;
    State state_ = Missing;
    bool readOnly_ = false;
    std::vector<Line> lines_;
};

} // namespace

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    return IniDocument(fileName_).value(section, ident).value_or(defaultValue);
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    IniDocument document(fileName_);
    document.setValue(singleLine(section), singleLine(ident), singleLine(value));
    document.save();
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    int value = 0;
    const std::optional<QString> text = IniDocument(fileName_).value(section, ident);
    return text && TryStrToInt(*text, value) ? value : defaultValue;
}

void TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    const IniDocument document(fileName_);
    QStringList names;
    for (const Line* line : document.keys(section))
        names.append(line->name);
    return names;
}

QStringList TIniFile::ReadSections() const
{
    return IniDocument(fileName_).sections();
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    const IniDocument document(fileName_);
    QStringList entries;
    for (const Line* line : document.keys(section))
        entries.append(line->name + '=' + line->value);
    return entries;
}

void TIniFile::EraseSection(const QString& section)
{
    IniDocument document(fileName_);
    if (document.eraseSection(section))
        document.save();
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    IniDocument document(fileName_);
    if (document.deleteKey(section, ident))
        document.save();
}

bool TIniFile::SectionExists(const QString& section) const
{
    return IniDocument(fileName_).findSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return IniDocument(fileName_).findKey(section, ident) >= 0;
}
