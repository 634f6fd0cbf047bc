/*
 * Keeps each text and its shared object together in one vector item, so sorting, moving or
 * deleting an entry takes its object along. Loading runs from the stream through ReadRest and
 * SplitLines into setLines, which refills the list through Add. Saving runs the other way: Text
 * joins the entries, SaveToStream encodes them as UTF-8, and SaveToFile hands that step to
 * ReplaceFile.
 */
#include "platform/classes/StringList.h"

#include "platform/classes/TextFile.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include <algorithm>

void TStringList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// Returns 0 only for identical texts. "alpha" and "Alpha" tie in the first compare, and the second
// puts "Alpha" first because 'A' has the lower code.
int TStringList::CompareStrings(const QString& a, const QString& b) const
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded;
    return QString::compare(a, b, Qt::CaseSensitive);
}

const QString& TStringList::Strings(int index) const
{
    checkIndex(index);
    return items_[size_t(index)].text;
}

void TStringList::SetString(int index, const QString& text)
{
    checkIndex(index);
    items_[size_t(index)].text = text;
}

const TStringList::TObjectRef& TStringList::Objects(int index) const
{
    checkIndex(index);
    return items_[size_t(index)].object;
}

void TStringList::SetObject(int index, TObjectRef object)
{
    checkIndex(index);
    items_[size_t(index)].object = std::move(object);
}

void TStringList::insertItem(int index, const QString& text, TObjectRef object)
{
    // Unlike checkIndex this accepts an index equal to Count(), which is how AddObject appends.
    if (index < 0 || index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    items_.insert(items_.begin() + index, Item{text, std::move(object)});
}

int TStringList::Add(const QString& text) { return AddObject(text, nullptr); }

int TStringList::AddObject(const QString& text, TObjectRef object)
{
    insertItem(Count(), text, std::move(object));
    return Count() - 1;
}

void TStringList::Move(int currentIndex, int newIndex)
{
    checkIndex(currentIndex);
    checkIndex(newIndex);
    if (currentIndex == newIndex)
        return;
    // newIndex counts positions after the removal: moving 0 to 2 in A B C D gives B C A D. The
    // shortened list still has room for it, since inserting at its end is valid.
    Item item = std::move(items_[size_t(currentIndex)]);
    items_.erase(items_.begin() + currentIndex);
    items_.insert(items_.begin() + newIndex, std::move(item));
}

void TStringList::Delete(int index)
{
    checkIndex(index);
    items_.erase(items_.begin() + index);
}

void TStringList::Clear() { items_.clear(); }

void TStringList::Sort()
{
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
}

// An empty list gives an empty text, while one empty entry gives a lone CR LF, so the two stay
// distinct when loaded again. An entry that itself contains a line break comes back as several.
QString TStringList::Text() const
{
    QString text;
    for (const Item& item : items_) {
        text += item.text;
        text += QStringLiteral("\r\n");
    }
    return text;
}

void TStringList::setLines(const QList<QByteArray>& lines)
{
    Clear();
    items_.reserve(size_t(lines.size()));
    for (const QByteArray& line : lines)
        Add(QString::fromUtf8(line));
}

void TStringList::LoadFromFile(const QString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

// The stream is read and split before setLines clears the list, so a failed read leaves the old
// entries in place.
void TStringList::LoadFromStream(TStream& stream) { setLines(SplitLines(ReadRest(stream))); }

void TStringList::SaveToFile(const QString& fileName, ReplaceFlush flush) const
{
    ReplaceFile(
        fileName, [this](TStream& out) { SaveToStream(out); }, flush);
}

void TStringList::SaveToStream(TStream& stream) const
{
    const QByteArray bytes = Text().toUtf8();
    stream.WriteBuffer(bytes.constData(), bytes.size());
}
