#pragma once
// TStringList: an ordered list of texts, each with an attached object.
//
// Objects. An entry's object is a std::shared_ptr<void>: the list shares the
// ownership of what it is given, and the deleter chosen when the pointer was made
// travels with it, so no common base class is needed.
//   list.AddObject(name, std::make_shared<TBitmap>(134, 134));  // the list owns it
//   list.ObjectAs<TBitmap>(i)->Canvas()...;                      // borrow it
//   list.AddObject(name, NotOwned(&someBitmap));                 // owned elsewhere
// An owned object is freed when its last entry goes (Delete, Clear, the list's
// end) and no other shared_ptr holds it; copying, moving or sorting entries
// moves the same object, never a copy of it. An integer "object" (a start time)
// is simply std::make_shared<int>(value).
//
// Text files are UTF-8 without a byte-order mark, each line ended by CR LF.
// Readers accept a BOM and lines ended by LF or CR alone; N line ends give N
// entries and a last line without an end counts too.
//
// Order. Unless CaseSensitive is set, texts compare without regard to case and
// ties are broken by the exact text (ordinal), so two names that differ only in
// case always sort the same way. A lookup (IndexOf, Find) prefers the entry
// whose text matches exactly and otherwise takes the first one equal without
// regard to case.

#include "platform/core/SafeWrite.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TStream;

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A pointer the list may hold without owning it.
template <class T>
std::shared_ptr<void> NotOwned(T* object)
{
    return std::shared_ptr<void>(std::shared_ptr<void>(), static_cast<void*>(object));
}

class TStringList {
public:
    using TObjectRef = std::shared_ptr<void>;
    // Returns < 0, 0 or > 0 as the entry at index1 sorts before, with or after index2.
    using TCompare = std::function<int(const TStringList& list, int index1, int index2)>;

    int Count() const { return int(items_.size()); }
    // Index errors raise EListError "List index out of bounds (<index>)".
    const QString& operator[](int index) const { return Strings(index); }
    const QString& Strings(int index) const;
    // Raises EListError on a sorted list.
    void SetString(int index, const QString& text);

    const TObjectRef& Objects(int index) const;
    template <class T>
    T* ObjectAs(int index) const
    {
        return static_cast<T*>(Objects(index).get());
    }
    void SetObject(int index, TObjectRef object);

    // On a sorted list the entry goes to its place; Duplicates decides what an
    // equal text does (dupIgnore returns the existing index, dupError raises).
    int Add(const QString& text);
    int AddObject(const QString& text, TObjectRef object);
    // Raise EListError "Operation not allowed on sorted list" on a sorted list.
    void Insert(int index, const QString& text);
    void InsertObject(int index, const QString& text, TObjectRef object);
    void Move(int currentIndex, int newIndex);

    void Delete(int index);
    void Exchange(int index1, int index2);
    void Clear();

    // The index of the text, or -1.
    int IndexOf(const QString& text) const;
    // On a sorted list: true and the entry's index when the text is there,
    // otherwise false and the index where it would be inserted.
    bool Find(const QString& text, int& index) const;

    // Stable sorts: entries that compare equal keep their order.
    void Sort();
    void CustomSort(const TCompare& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);  // sorting on when it is turned on
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);
    TDuplicates Duplicates = dupIgnore;

    // The compare that Sort and Find use: < 0, 0 or > 0.
    int CompareStrings(const QString& a, const QString& b) const;

    // Every entry followed by CR LF. SetText splits at CR LF, LF or CR.
    QString Text() const;
    void SetText(const QString& text);

    // "name=value" entries. Names(i) is the text before the first "=" (the
    // whole text when there is none); Values(name) the text after it for the
    // first entry with that name, empty when there is none. SetValue replaces
    // or adds the entry; an empty value deletes it.
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    int IndexOfName(const QString& name) const;
    QString Values(const QString& name) const;
    void SetValue(const QString& name, const QString& value);

    // Replace the entries with the lines of the file or of the stream from its
    // position to its end; the objects are dropped. LoadFromFile raises
    // EFOpenError when the file cannot be opened.
    void LoadFromFile(const QString& fileName);
    void LoadFromStream(TStream& stream);
    // SaveToFile writes through ReplaceFile: a failed save leaves the old file.
    void SaveToFile(const QString& fileName, ReplaceFlush flush = ReplaceFlush::Flushed) const;
    void SaveToStream(TStream& stream) const;

private:
    struct Item {
        QString text;
        TObjectRef object;
    };

    void checkIndex(int index) const;
    void checkUnsorted() const;
    bool equalText(const QString& a, const QString& b) const;
    void insertItem(int index, const QString& text, TObjectRef object);
    void setLines(const QList<QByteArray>& lines);

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
};
