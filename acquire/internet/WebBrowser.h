#pragma once
// The search window's browser: the platform's browser control with the two
// history flags and the page's short title. A page that closes its window
// only blanks its tab.

#include "platform/web/BrowserControl.h"

class TWebbrowser : public TBrowserControl {
    Q_OBJECT
public:
    explicit TWebbrowser(QWidget* parent = nullptr);

    bool CanGoForward = false;
    bool CanGoBack = false;
    QString ShortTitle;
};

// A title cut for a tab: its first 25 characters followed by "...", the dots
// added whatever its length.
QString ShortTitleOf(const QString& title);
