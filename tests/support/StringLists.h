#pragma once
// The texts of a string list as a QStringList, to compare a list whole or to
// find an entry's row by its text (QStringList::indexOf).

#include "platform/classes/StringList.h"

#include <QStringList>

inline QStringList Entries(const TStringList& list)
{
    QStringList result;
    result.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        result.append(list[i]);
    return result;
}
