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
// Order. Texts compare without regard to case and ties are broken by the exact
// text (ordinal), so two names that differ only in case always sort the same
// way.

#include "platform/core/SafeWrite.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class TStream;

// A pointer the list may hold without owning it.
template <class T>
std::shared_ptr<void> NotOwned(T* object)
{
    return std::shared_ptr<void>(std::shared_ptr<void>(), static_cast<void*>(object));
}

class TStringList {
public:
    using TObjectRef = std::shared_ptr<void>;

    int Count() const { return int(items_.size()); }
    // Index errors raise EListError "List index out of bounds (<index>)".
    const QString& operator[](int index) const { return Strings(index); }
    const QString& Strings(int index) const;
    void SetString(int index, const QString& text);

    const TObjectRef& Objects(int index) const;
    template <class T>
    T* ObjectAs(int index) const
    {
        return static_cast<T*>(Objects(index).get());
    }
    void SetObject(int index, TObjectRef object);

    // Add and AddObject append and return the new entry's index.
    int Add(const QString& text);
    int AddObject(const QString& text, TObjectRef object);
    void Move(int currentIndex, int newIndex);

    void Delete(int index);
    void Clear();

    // A stable sort: entries that compare equal keep their order.
    void Sort();

    // The compare that Sort uses: < 0, 0 or > 0.
    int CompareStrings(const QString& a, const QString& b) const;

    // Every entry followed by CR LF.
    QString Text() const;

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
    void insertItem(int index, const QString& text, TObjectRef object);
    void setLines(const QList<QByteArray>& lines);

    std::vector<Item> items_;
};
