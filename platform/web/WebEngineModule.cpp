// The browser engine over Qt WebEngine, built as the module "pixvale_web.so".

#include "platform/web/BrowserEngine.h"

#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// The page of an engine: no script dialogs, no console, new windows and close
// requests handed to the control.
class SilentPage : public QWebEnginePage {
public:
    SilentPage(BrowserEngineHost& host, QObject* parent) : QWebEnginePage(parent), host_(host)
    {
        connect(this, &QWebEnginePage::windowCloseRequested, this, [this] { host_.EngineWindowCloseRequested(); });
        // Downloads have no road here: the page's menu offers no item that
        // would save to disk. "Copy Image" stays, and collects the picture.
        for (WebAction save : {SavePage, DownloadImageToDisk, DownloadLinkToDisk, DownloadMediaToDisk})
            action(save)->setVisible(false);
    }

protected:
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
    QWebEnginePage* createWindow(WebWindowType) override;

private:
    BrowserEngineHost& host_;
};

class WebEngine final : public BrowserEngine {
public:
    WebEngine(QWidget* parent, BrowserEngineHost& host) : view_(new QWebEngineView(parent))
    {
        page_ = new SilentPage(host, view_);
        view_->setPage(page_);
        QObject::connect(page_, &QWebEnginePage::loadStarted, view_,
                         [this, &host] { host.EngineLoadStarted(page_->requestedUrl().toString()); });
        QObject::connect(page_, &QWebEnginePage::loadFinished, view_, [&host] { host.EngineLoadFinished(); });
        QObject::connect(page_, &QWebEnginePage::loadProgress, view_,
                         [&host](int percent) { host.EngineProgress(percent); });
        QObject::connect(page_, &QWebEnginePage::urlChanged, view_,
                         [&host](const QUrl& url) { host.EngineAddressChanged(url.toString()); });
        QObject::connect(page_, &QWebEnginePage::titleChanged, view_,
                         [&host](const QString& title) { host.EngineTitleChanged(title); });
        QObject::connect(page_, &QWebEnginePage::linkHovered, view_,
                         [&host](const QString& link) { host.EngineLinkHovered(link); });
    }
    // The view goes with its page, so that no event of the page reaches a
    // half-destroyed control.
    ~WebEngine() override { delete view_; }

    QWebEnginePage* Page() const { return page_; }

    QWidget* View() const override { return view_; }
    void Load(const QUrl& address) override { page_->load(address); }
    void Back() override { view_->back(); }
    void Forward() override { view_->forward(); }
    void Reload(bool bypassCache) override
    {
        page_->triggerAction(bypassCache ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
    }
    void Stop() override { view_->stop(); }
    QUrl Address() const override { return view_->url(); }
    bool CanGoBack() const override { return page_->history()->canGoBack(); }
    bool CanGoForward() const override { return page_->history()->canGoForward(); }
    void RunScript(const QString& script, std::function<void(const QVariant&)> done) override
    {
        page_->runJavaScript(script, std::move(done));
    }

private:
    QWebEngineView* view_;
    SilentPage* page_;
};

QWebEnginePage* SilentPage::createWindow(WebWindowType)
{
    // Every engine of the program comes from this module.
    auto* taker = static_cast<WebEngine*>(host_.EngineNewWindow());
    return taker ? taker->Page() : nullptr;
}

}  // namespace

extern "C" Q_DECL_EXPORT BrowserEngine* PixvaleNewBrowserEngine(QWidget* parent, BrowserEngineHost* host)
{
    return new WebEngine(parent, *host);
}
