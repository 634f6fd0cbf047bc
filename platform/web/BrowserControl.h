#pragma once
// The platform's browser control over Qt WebEngine: one page in a widget that
// fills its parent. The engine behind it starts when the control is first
// shown or asked to load something, never when it is made, so a window that
// holds one costs nothing at start-up: the first start loads the engine's
// module (platform/web/BrowserEngine.h). When the module cannot be loaded the
// control shows why ("The browser engine cannot be loaded: <reason>") in
// place of the page and stays empty: it loads nothing and every wait returns
// at once. The control is silent: pages get no script dialogs and their
// errors are not shown.
//
// Events go to the callbacks below, as the platform's control raises them:
// before a navigation, the navigation done (new address), progress, status
// text (the hovered link), title, command state (forward 1, back 2), download
// complete and document complete (the top-level page), a new window asked by
// the page, and the page asking to close its window.
//
// Every wait (NavigateAndWait, WaitForLoad, RunScriptAndWait) pumps messages
// and ends when the page has loaded (or failed to), when Stop is called, when
// the control goes away or its window is hidden.

#include "platform/web/BrowserEngine.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;

// Why the engine must not start: running as root, its sandbox refuses to
// run and ends the program, unless QTWEBENGINE_DISABLE_SANDBOX is set or
// QTWEBENGINE_CHROMIUM_FLAGS holds --no-sandbox. Empty when it may start;
// the control shows the text in place of the page.
QString RootSandboxRefusal(bool root, const QByteArray& disableSandbox, const QByteArray& chromiumFlags);

// The ready states of a document as the platform numbers them.
enum TReadyState { READYSTATE_UNINITIALIZED = 0, READYSTATE_LOADING = 1, READYSTATE_COMPLETE = 4 };

// Command-state changes: which history button changed.
enum : int { CSC_NAVIGATEFORWARD = 1, CSC_NAVIGATEBACK = 2 };

class TBrowserControl : public QWidget, private BrowserEngineHost {
    Q_OBJECT
public:
    explicit TBrowserControl(QWidget* parent = nullptr);
    ~TBrowserControl() override;

    void Navigate(const QString& address);
    // Navigates and waits as above.
    void NavigateAndWait(const QString& address);
    // Waits while a load runs.
    void WaitForLoad();
    void GoBack();
    void GoForward();
    // Reloads the page; bypassing the cache gives a complete reload.
    void Refresh(bool bypassCache);
    // Stops the load and ends every wait.
    void Stop();
    // The next command-state change is told against "neither back nor
    // forward", for a window that has just cleared its history buttons.
    void ForgetCommandStates();

    // The page's address; empty before anything was loaded.
    QString LocationURL() const;
    TReadyState ReadyState() const;
    // True when a document has been loaded (an address other than nothing).
    bool HasDocument() const;

    // Runs a script in the page and waits for its result (invalid when the
    // wait ended first).
    QVariant RunScriptAndWait(const QString& script);
    void ScrollToTop();
    void ScrollToBottom();
    // The inner HTML of the document's body, and setting it.
    QString BodyInnerHtml();
    void SetBodyInnerHtml(const QString& html);
    // Gives the keyboard focus to the document.
    void FocusDocument();
    // The visible page as a picture of the control's client size.
    QImage GrabVisiblePage();
    // The widget that receives the page's input (its keys and mouse), for a
    // key filter that tells whether a message is inside this browser. Null
    // before the engine started.
    QWidget* InputWidget() const;
    // The page's view, the engine started when needed; null when the engine
    // cannot be loaded.
    QWidget* View();

    // Events (see above). NewWindow returns the control that takes the new
    // page, or null to refuse it.
    std::function<void(const QString& address)> OnBeforeNavigate;
    std::function<void(const QString& address)> OnNavigateComplete;
    std::function<void()> OnDocumentComplete;
    std::function<void()> OnDownloadComplete;
    std::function<void(int progress, int maximum)> OnProgressChange;
    std::function<void(const QString& text)> OnStatusTextChange;
    std::function<void(const QString& title)> OnTitleChange;
    std::function<void(int command, bool enabled)> OnCommandStateChange;
    std::function<TBrowserControl*()> OnNewWindow;
    std::function<void()> OnWindowClose;

signals:
    // A load of the page finished, well or not.
    void LoadEnded();
    // Every wait must end: Stop, the control hidden or going away.
    void WaitEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startEngine();
    void reportHistory();

    void EngineLoadStarted(const QString& requestedAddress) override;
    void EngineLoadFinished() override;
    void EngineProgress(int percent) override;
    void EngineAddressChanged(const QString& address) override;
    void EngineTitleChanged(const QString& title) override;
    void EngineLinkHovered(const QString& link) override;
    BrowserEngine* EngineNewWindow() override;
    void EngineWindowCloseRequested() override;

    std::unique_ptr<BrowserEngine> engine_;
    QLabel* failure_ = nullptr;
    bool loading_ = false;
    bool canGoBack_ = false;
    bool canGoForward_ = false;
};
