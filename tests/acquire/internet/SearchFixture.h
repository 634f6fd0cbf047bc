#pragma once
// The search window beside a started main window over temporary drives
// (with the command attached), the engines
// pointed at a server of the test's own, and the program's folder in a
// temporary folder of its own.

#include "WebServer.h"
#include "acquire/internet/InternetSearchForm.h"
#include "acquire/internet/SearchTemplates.h"
#include "acquire/internet/WebBrowser.h"
#include "platform/forms/RadioGroup.h"
#include "tests/editing/window/EditingFixture.h"

#include <QTemporaryDir>
#include <memory>
#include <optional>

class SearchFixture : public EditingFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the search window as the command does and waits until it is the active window.
    void Open();
    // Closes it as its close box does, and waits until its first tab is blank.
    void Close();
    // Navigates the active browser to a path of the server through "User" and "Go!".
    void Go(const QString& path);
    // Waits until the condition holds (at most 20 seconds).
    static bool WaitFor(const std::function<bool()>& condition);
    // Opens the window through "Find in Internet..." and runs script on it
    // while it is shown, the start page loaded.
    void RunCommand(const std::function<void(TInternetSearchForm&)>& script);
    // Puts a picture on the clipboard and waits until the window collected it.
    void Copy(const QImage& picture);
    // A page whose body fills the view with one colour.
    static QByteArray ColourPage(const QString& title, const QString& colour);
    // The colour the screen shows at the middle of a widget.
    static QColor ScreenColourAt(const QWidget& widget);

    WebServer server;
    QTemporaryDir programFolder;
    std::unique_ptr<TInternetSearchForm> search;

private:
    std::vector<SearchEngine> engines_;
    QString webSearch_;
    std::optional<ScopedEnv> program_;
};
