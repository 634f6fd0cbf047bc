#pragma once
// The filter of the open and save dialogs: pairs of description and pattern
// separated by "|", several patterns of a pair separated by ";".

#include <QString>
#include <QStringList>

// The filter as Qt's name filters: "Wave File|*.wav" gives "Wave File (*.wav)";
// a description that already ends with its patterns in brackets
// ("Executable Files (*.exe)|*.exe") is taken as it is.
QStringList NameFilters(const QString& filter);
