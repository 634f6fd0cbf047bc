/*
 * Makes a page's request to close its window load a blank page instead.
 */
#include "acquire/internet/WebBrowser.h"

TWebbrowser::TWebbrowser(QWidget* parent) : TBrowserControl(parent)
{
    OnWindowClose = [this] { Navigate(QStringLiteral("about:blank")); };
}

QString ShortTitleOf(const QString& title) { return title.left(25) + QStringLiteral("..."); }
