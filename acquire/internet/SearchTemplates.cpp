/*
 * Builds the addresses the search window opens, by joining a server to a fixed path and query. An
 * engine and its template are paired only by their position, so the two ten-entry lists must keep
 * the same order. The servers sit in function-local statics handed out by reference, so a change
 * made through SearchEngines() or WebSearchServer() affects later addresses. The theme word goes
 * in unencoded, while the typed text of a web search is percent-encoded.
 */
#include "acquire/internet/SearchTemplates.h"

#include <QUrl>
#include <array>

namespace {

// The path and query of each entry, %1 standing for the word.
constexpr std::array<const char*, 10> Templates = {
    "/images?hl=eng&q=%1&um=1&ie=UTF-8&source=univ&sa=X&ei=pixvale&ved=0&biw=1680&bih=836",
    "/search/images;_ylt=pixvale?p=%1&toggle=1&cop=mss&ei=UTF-8&fr=pixvale",
    "/images/search?q=%1&FORM=HDRSC2",
    "/index.cgi?cols=6&width=1400&q=%1",
    "/?tab=multi&loc=searchbox&sortMode=&safeSearch=&cat=images&searchForm=true&query=%1&x=0&y=0&diktfc=pixvale",
    "/aol/image?s_it=pixvale&v_t=pixvale&q=%1",
    "/search/image/results/?q=%1",
    "/pictures?qsrc=pixvale&o=pixvale&l=dir&q=%1",
    "/metacrawler_test/ws/results/Images/%1/1/417/TopNavigation/Relevance/iq=true/zoom=off/"
    "_iceUrlFlag=7?_IceUrl=true",
    "/webcrawler/ws/results/Images/%1/1/417/TopNavigation/Relevance/iq=true/zoom=off/_iceUrlFlag=7?_IceUrl=true",
};

}  // namespace

std::vector<SearchEngine>& SearchEngines()
{
    static std::vector<SearchEngine> engines = {
        {QStringLiteral("Google"), QStringLiteral("https://www.google.com")},
        {QStringLiteral("Yahoo!"), QStringLiteral("https://images.search.yahoo.com")},
        {QStringLiteral("Bing"), QStringLiteral("https://www.bing.com")},
        {QStringLiteral("Picsearch"), QStringLiteral("https://www.picsearch.com")},
        {QStringLiteral("Exalead"), QStringLiteral("https://www.exalead.com")},
        {QStringLiteral("AOL"), QStringLiteral("https://search.aol.com")},
        {QStringLiteral("Ask"), QStringLiteral("https://www.ask.com")},
        {QStringLiteral("Lycos"), QStringLiteral("https://search.lycos.com")},
        {QStringLiteral("MetaCrawler"), QStringLiteral("https://www.metacrawler.com")},
        {QStringLiteral("WebCrawler"), QStringLiteral("https://www.webcrawler.com")},
    };
    return engines;
}

QString& WebSearchServer()
{
    static QString server = QStringLiteral("https://www.google.com");
    return server;
}

QString SearchAddress(int entry, const QString& word)
{
    // The engine list can be altered through its reference, so the index is checked against both
    // lists.
    if (entry < 0 || entry >= int(Templates.size()) || entry >= int(SearchEngines().size()))
        return QString();
    // Entry 2 with "Art" gives the third server followed by "/images/search?q=Art&FORM=HDRSC2";
    // "Modern art" keeps its space.
    return SearchEngines()[entry].server + QString::fromLatin1(Templates[entry]).arg(word);
}

QString WebSearchAddress(const QString& text)
{
    // The text in the encoding the address declares, ISO-8859-1; a character
    // beyond it goes as a numeric character reference, as a browser's form
    // sends it.
    QByteArray latin1;
    // Going through UCS-4 makes a surrogate pair one code and so one reference. U+00E9 becomes the
    // byte E9 and then "%E9"; the euro sign, U+20AC, becomes "&#8364;" and then "%26%238364%3B".
    for (const uint code : text.toUcs4()) {
        if (code <= 0xFF)
            latin1 += char(code);
        else
            latin1 += "&#" + QByteArray::number(code) + ';';
    }
    return WebSearchServer() + QStringLiteral("/search?ie=ISO-8859-1&hl=eng&q=")
        + QString::fromLatin1(latin1.toPercentEncoding());
}

const QStringList& SearchThemes()
{
    static const QStringList themes = {
        QStringLiteral("Animals"),    QStringLiteral("Architecture"), QStringLiteral("Art"),
        QStringLiteral("Health"),     QStringLiteral("Hobby"),        QStringLiteral("Leisure"),
        QStringLiteral("Incidents"),  QStringLiteral("Landscapes"),   QStringLiteral("Machinery"),
        QStringLiteral("Modern art"), QStringLiteral("People"),       QStringLiteral("Daviv technology"),
        QStringLiteral("Plants"),     QStringLiteral("Science"),      QStringLiteral("Sport"),
        QStringLiteral("Transport"),  QStringLiteral("Travel"),
    };
    return themes;
}
