#include "platform/classes/StringList.h"

#include "platform/classes/TextFile.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <numeric>

void TStringList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TStringList::checkUnsorted() const
{
    if (sorted_)
        throw EListError(QStringLiteral("Operation not allowed on sorted list"));
}

int TStringList::CompareStrings(const QString& a, const QString& b) const
{
    if (!caseSensitive_) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        if (folded != 0)
            return folded;
    }
    return QString::compare(a, b, Qt::CaseSensitive);
}

bool TStringList::equalText(const QString& a, const QString& b) const
{
    return QString::compare(a, b, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

const QString& TStringList::Strings(int index) const
{
    checkIndex(index);
    return items_[size_t(index)].text;
}

void TStringList::SetString(int index, const QString& text)
{
    checkUnsorted();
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
    if (index < 0 || index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    items_.insert(items_.begin() + index, Item{text, std::move(object)});
}

int TStringList::Add(const QString& text) { return AddObject(text, nullptr); }

int TStringList::AddObject(const QString& text, TObjectRef object)
{
    if (!sorted_) {
        insertItem(Count(), text, std::move(object));
        return Count() - 1;
    }
    int index = 0;
    if (Find(text, index)) {
        if (Duplicates == dupIgnore)
            return index;
        if (Duplicates == dupError)
            throw EListError(QStringLiteral("String list does not allow duplicates"));
    }
    // Find gives the first equal entry; an accepted duplicate goes to its exact place.
    index
        = int(std::upper_bound(items_.begin(), items_.end(), text,
                               [this](const QString& t, const Item& item) { return CompareStrings(t, item.text) < 0; })
              - items_.begin());
    insertItem(index, text, std::move(object));
    return index;
}

void TStringList::Insert(int index, const QString& text) { InsertObject(index, text, nullptr); }

void TStringList::InsertObject(int index, const QString& text, TObjectRef object)
{
    checkUnsorted();
    insertItem(index, text, std::move(object));
}

void TStringList::Move(int currentIndex, int newIndex)
{
    checkUnsorted();
    checkIndex(currentIndex);
    checkIndex(newIndex);
    if (currentIndex == newIndex)
        return;
    Item item = std::move(items_[size_t(currentIndex)]);
    items_.erase(items_.begin() + currentIndex);
    items_.insert(items_.begin() + newIndex, std::move(item));
}

void TStringList::Delete(int index)
{
    checkIndex(index);
    items_.erase(items_.begin() + index);
}

void TStringList::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    std::swap(items_[size_t(index1)], items_[size_t(index2)]);
}

void TStringList::Clear() { items_.clear(); }

int TStringList::IndexOf(const QString& text) const
{
    if (sorted_) {
        int index = 0;
        return Find(text, index) ? index : -1;
    }
    int first = -1;
    for (int i = 0; i < Count(); ++i) {
        const QString& entry = items_[size_t(i)].text;
        if (entry == text)
            return i;
        if (first < 0 && equalText(entry, text))
            first = i;
    }
    return first;
}

bool TStringList::Find(const QString& text, int& index) const
{
    // Entries equal to text (by the list's equality) form one run in a sorted
    // list; within it the exact text sorts at its own place.
    const auto equalOrAfter = [this](const Item& item, const QString& t) {
        return QString::compare(item.text, t, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive) < 0;
    };
    const auto runStart = std::lower_bound(items_.begin(), items_.end(), text, equalOrAfter);
    const auto exact = std::lower_bound(runStart, items_.end(), text, [this](const Item& item, const QString& t) {
        return CompareStrings(item.text, t) < 0;
    });
    if (exact != items_.end() && exact->text == text) {
        index = int(exact - items_.begin());
        return true;
    }
    if (runStart != items_.end() && equalText(runStart->text, text)) {
        index = int(runStart - items_.begin());
        return true;
    }
    index = int(exact - items_.begin());
    return false;
}

void TStringList::Sort()
{
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
}

void TStringList::CustomSort(const TCompare& compare)
{
    // The compare function reads the list by index, so the list keeps its
    // order while a permutation is sorted, and is rearranged afterwards.
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order)
        sorted.push_back(std::move(items_[size_t(i)]));
    items_ = std::move(sorted);
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted && !sorted_)
        Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    caseSensitive_ = caseSensitive;
    if (sorted_)
        Sort();
}

QString TStringList::Text() const
{
    QString text;
    for (const Item& item : items_) {
        text += item.text;
        text += QStringLiteral("\r\n");
    }
    return text;
}

void TStringList::SetText(const QString& text) { setLines(SplitLines(text.toUtf8())); }

void TStringList::setLines(const QList<QByteArray>& lines)
{
    Clear();
    items_.reserve(size_t(lines.size()));
    for (const QByteArray& line : lines)
        Add(QString::fromUtf8(line));
}

QString TStringList::Names(int index) const
{
    const QString& text = Strings(index);
    const int eq = text.indexOf('=');
    return eq < 0 ? text : text.left(eq);
}

QString TStringList::ValueFromIndex(int index) const
{
    const QString& text = Strings(index);
    const int eq = text.indexOf('=');
    return eq < 0 ? QString() : text.mid(eq + 1);
}

int TStringList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const int eq = items_[size_t(i)].text.indexOf('=');
        if (eq >= 0 && equalText(items_[size_t(i)].text.left(eq), name))
            return i;
    }
    return -1;
}

QString TStringList::Values(const QString& name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? QString() : ValueFromIndex(index);
}

void TStringList::SetValue(const QString& name, const QString& value)
{
    const int index = IndexOfName(name);
    if (value.isEmpty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    const QString entry = name + '=' + value;
    if (index < 0) {
        Add(entry);
    } else if (sorted_) {
        // The new text may belong elsewhere in the order.
        TObjectRef object = items_[size_t(index)].object;
        Delete(index);
        AddObject(entry, std::move(object));
    } else {
        items_[size_t(index)].text = entry;
    }
}

void TStringList::LoadFromFile(const QString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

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
