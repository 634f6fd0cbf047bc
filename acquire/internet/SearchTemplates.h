#pragma once
// The search window's addresses: the ten image search engines, each a server
// with the path and query of its template and the theme word in its place,
// the web search of the "Search:" box, and the themes.

#include <QString>
#include <QStringList>
#include <vector>

struct SearchEngine {
    QString name;    // shown in the engine list's picture
    QString server;  // scheme and host, without a trailing slash
};

// The ten engines in list order. Tests point the servers at one of their own.
std::vector<SearchEngine>& SearchEngines();
// The server of the web search.
QString& WebSearchServer();

// The address of engine entry (0..9) for a theme word, put in as it stands;
// empty text outside the list.
QString SearchAddress(int entry, const QString& word);
// The web search's address for a typed text, which is percent-encoded so
// that every sign of it ("&", "#", "+") reaches the engine as typed.
QString WebSearchAddress(const QString& text);

// The 17 themes of the theme list, in order.
const QStringList& SearchThemes();
