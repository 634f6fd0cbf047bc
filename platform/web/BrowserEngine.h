#pragma once
// The browser engine behind TBrowserControl, kept in a module of its own
// ("pixvale_web.so", over Qt WebEngine) that is loaded when the first control
// starts its engine, so that the engine's libraries are not mapped before a
// browser is shown. The control talks to the engine only through these two
// interfaces, which have no code outside this header.

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;
class BrowserEngine;

// What an engine reports to its control.
class BrowserEngineHost {
public:
    virtual void EngineLoadStarted(const QString& requestedAddress) = 0;
    virtual void EngineLoadFinished() = 0;
    virtual void EngineProgress(int percent) = 0;
    virtual void EngineAddressChanged(const QString& address) = 0;
    virtual void EngineTitleChanged(const QString& title) = 0;
    virtual void EngineLinkHovered(const QString& link) = 0;
    // The engine of the control that takes a new window, or null to refuse it.
    virtual BrowserEngine* EngineNewWindow() = 0;
    virtual void EngineWindowCloseRequested() = 0;

protected:
    ~BrowserEngineHost() = default;
};

// One page in a view that the control lays out; the engine owns the view.
class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;
    virtual QWidget* View() const = 0;
    virtual void Load(const QUrl& address) = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void Reload(bool bypassCache) = 0;
    virtual void Stop() = 0;
    virtual QUrl Address() const = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    // Runs a script in the page; done gets its result later, if ever.
    virtual void RunScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
};

// The module's one entry: a new engine whose view is a child of parent.
using NewBrowserEngineFunction = BrowserEngine* (*)(QWidget* parent, BrowserEngineHost* host);
#define PIXVALE_NEW_BROWSER_ENGINE "PixvaleNewBrowserEngine"
