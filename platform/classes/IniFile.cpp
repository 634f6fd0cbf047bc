#include "platform/classes/IniFile.h"

#include "platform/classes/TextFile.h"
#include "platform/classes/Texts.h"
#include "platform/core/Paths.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/Streams.h"

#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <optional>
#include <vector>

namespace {

// A settings file is a few kilobytes; anything this large is not one and is
// treated as damaged rather than read into memory.
constexpr qint64 MaxIniFileSize = qint64(16) << 20;

// Names compare without regard to case.
QString nameKey(const QString& name) { return name.toCaseFolded(); }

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

// The file's bytes as UTF-8: a text in UTF-16 with a byte-order mark is
// converted; anything else is kept byte for byte.
QByteArray asUtf8(const QByteArray& bytes)
{
    std::optional<QStringDecoder> decoder;
    if (bytes.startsWith("\xFF\xFE"))
        decoder.emplace(QStringDecoder::Utf16LE);
    else if (bytes.startsWith("\xFE\xFF"))
        decoder.emplace(QStringDecoder::Utf16BE);
    if (!decoder)
        return bytes;
    const QString text = decoder->decode(QByteArrayView(bytes).sliced(2));
    return text.toUtf8();
}

}  // namespace

// The lines of one ini file with an index of its sections and keys.
class IniDocument {
public:
    explicit IniDocument(const QString& fileName) : fileName_(fileName)
    {
        const QFileInfo info(ToNativePath(fileName));
        if (!info.exists())
            return;
        try {
            const QByteArray bytes = asUtf8(ReadFileBytes(fileName, MaxIniFileSize));
            for (const QByteArray& raw : SplitLines(bytes))
                lines_.push_back(parseLine(raw));
        } catch (const EStreamError& e) {
            // A folder, a pipe, a device or a file that cannot be read: no keys,
            // and no write that would lose what it holds.
            unreadable_ = true;
            readError_ = e.Message();
            return;
        }
        readOnly_
            = !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    }

    // Why the file that exists could not be read; empty when it was read.
    const QString& readError() const { return readError_; }

    // The key lines of the section in file order.
    std::vector<const Line*> keys(const QString& section) const
    {
        std::vector<const Line*> result;
        if (const Section* found = indexed(section))
            for (int i : found->keyLines)
                result.push_back(&lines_[size_t(i)]);
        return result;
    }

    int findKey(const QString& section, const QString& ident) const
    {
        const Section* found = indexed(section);
        if (!found)
            return -1;
        const auto key = found->keys.constFind(nameKey(ident));
        return key == found->keys.cend() ? -1 : *key;
    }

    std::optional<QString> value(const QString& section, const QString& ident) const
    {
        const int i = findKey(section, ident);
        if (i < 0)
            return std::nullopt;
        return lines_[size_t(i)].value;
    }

    void setValue(const QString& section, const QString& ident, const QString& value)
    {
        const int existing = findKey(section, ident);
        if (existing >= 0) {
            // The same key name again: the index stays valid.
            const QString name = lines_[size_t(existing)].name;
            lines_[size_t(existing)] = parseLine((name + '=' + value).toUtf8());
            return;
        }
        const Line keyLine = parseLine((ident + '=' + value).toUtf8());
        if (keyLine.kind != Line::Key || nameKey(keyLine.name) != nameKey(ident.trimmed()))
            fail(QStringLiteral("\"%1\" cannot be a key name").arg(ident));
        if (section.trimmed().isEmpty() || section.contains(']'))
            fail(QStringLiteral("\"%1\" cannot be a section name").arg(section));
        const Section* found = indexed(section);
        if (!found) {
            if (!lines_.empty() && !lines_.back().raw.trimmed().isEmpty())
                lines_.push_back(parseLine(QByteArray()));
            lines_.push_back(parseLine(('[' + section + ']').toUtf8()));
            lines_.push_back(keyLine);
        } else {
            const int at = found->keyLines.empty() ? found->header + 1 : found->keyLines.back() + 1;
            lines_.insert(lines_.begin() + at, keyLine);
        }
        indexValid_ = false;
    }

    bool deleteKey(const QString& section, const QString& ident)
    {
        const int i = findKey(section, ident);
        if (i < 0)
            return false;
        lines_.erase(lines_.begin() + i);
        indexValid_ = false;
        return true;
    }

    // Writes the lines back; raises EIniFileException when the file cannot be
    // written or when writing would lose a file that could not be read.
    void save() const
    {
        if (unreadable_)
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
            // The message names the file and the cause already.
            throw EIniFileException(e.Message());
        }
    }

private:
    // A section's header and its key lines, in file order; keys by name (the first counts).
    struct Section {
        int header = 0;
        std::vector<int> keyLines;
        QHash<QString, int> keys;
    };

    [[noreturn]] void fail(const QString& reason) const
    {
        throw EIniFileException(QStringLiteral("Unable to write to \"%1\": %2").arg(fileName_, reason));
    }

    void index() const
    {
        if (indexValid_)
            return;
        sections_.clear();
        sectionByName_.clear();
        Section* current = nullptr;
        for (size_t i = 0; i < lines_.size(); ++i) {
            const Line& line = lines_[i];
            if (line.kind == Line::Section) {
                // A section that appeared before: its keys here do not count.
                current = nullptr;
                const QString key = nameKey(line.name);
                if (sectionByName_.contains(key))
                    continue;
                sectionByName_.insert(key, sections_.size());
                sections_.push_back(Section{int(i), {}, {}});
                current = &sections_.back();
            } else if (line.kind == Line::Key && current) {
                current->keyLines.push_back(int(i));
                const QString key = nameKey(line.name);
                if (!current->keys.contains(key))  // the first counts
                    current->keys.insert(key, int(i));
            }
        }
        indexValid_ = true;
    }

    const Section* indexed(const QString& section) const
    {
        index();
        const auto found = sectionByName_.constFind(nameKey(section));
        return found == sectionByName_.cend() ? nullptr : &sections_[*found];
    }

    QString fileName_;
    bool unreadable_ = false;
    bool readOnly_ = false;
    QString readError_;
    std::vector<Line> lines_;
    mutable bool indexValid_ = false;
    mutable std::vector<Section> sections_;
    mutable QHash<QString, size_t> sectionByName_;
};

// --- TCustomIniFile ------------------------------------------------------------

TCustomIniFile::~TCustomIniFile() = default;

QString TCustomIniFile::ReadError() const { return Document().readError(); }

QString TCustomIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    return Document().value(section, ident).value_or(defaultValue);
}

void TCustomIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    Document().setValue(singleLine(section), singleLine(ident), singleLine(value));
    Changed();
}

int TCustomIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    int value = 0;
    const std::optional<QString> text = Document().value(section, ident);
    return text && TryStrToInt(*text, value) ? value : defaultValue;
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

QStringList TCustomIniFile::ReadSection(const QString& section) const
{
    QStringList names;
    for (const Line* line : Document().keys(section))
        names.append(line->name);
    return names;
}

void TCustomIniFile::DeleteKey(const QString& section, const QString& ident)
{
    if (Document().deleteKey(section, ident))
        Changed();
}

// --- TMemIniFile ---------------------------------------------------------------

TMemIniFile::TMemIniFile(const QString& fileName) : document_(std::make_unique<IniDocument>(fileName)) {}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::UpdateFile()
{
    if (!changed_)
        return;
    document_->save();
    changed_ = false;
}
