#include "platform/web/BrowserControl.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

// The page of a control: no script dialogs, no console, new windows and close
// requests handed to the control.
class SilentPage : public QWebEnginePage {
public:
    SilentPage(TBrowserControl& control, QObject* parent) : QWebEnginePage(parent), control_(control)
    {
        connect(this, &QWebEnginePage::windowCloseRequested, this, [this] {
            if (control_.OnWindowClose)
                control_.OnWindowClose();
        });
    }

protected:
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

    QWebEnginePage* createWindow(WebWindowType) override
    {
        TBrowserControl* taker = control_.OnNewWindow ? control_.OnNewWindow() : nullptr;
        return taker ? taker->View()->page() : nullptr;
    }

private:
    TBrowserControl& control_;
};

namespace {

// A text as a script's string literal.
QString ScriptString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

TBrowserControl::TBrowserControl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TBrowserControl::~TBrowserControl()
{
    // The view goes first, so that no event of its page reaches a half-destroyed control.
    loading_ = false;
    emit WaitEnded();
    delete view_;
}

void TBrowserControl::startEngine()
{
    if (view_)
        return;
    view_ = new QWebEngineView(this);
    page_ = new SilentPage(*this, view_);
    view_->setPage(page_);
    layout()->addWidget(view_);
    connect(page_, &QWebEnginePage::loadStarted, this, &TBrowserControl::loadStarted);
    connect(page_, &QWebEnginePage::loadFinished, this, &TBrowserControl::loadFinished);
    connect(page_, &QWebEnginePage::loadProgress, this, [this](int progress) {
        if (OnProgressChange)
            OnProgressChange(progress, 100);
    });
    connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (OnNavigateComplete)
            OnNavigateComplete(url.toString());
        reportHistory();
    });
    connect(page_, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        if (OnTitleChange)
            OnTitleChange(title);
    });
    connect(page_, &QWebEnginePage::linkHovered, this, [this](const QString& link) {
        if (OnStatusTextChange)
            OnStatusTextChange(link);
    });
}

QWebEngineView* TBrowserControl::View()
{
    startEngine();
    return view_;
}

QWidget* TBrowserControl::InputWidget() const { return view_ ? view_->focusProxy() : nullptr; }

void TBrowserControl::showEvent(QShowEvent* event)
{
    startEngine();
    QWidget::showEvent(event);
}

void TBrowserControl::hideEvent(QHideEvent* event)
{
    emit WaitEnded();
    QWidget::hideEvent(event);
}

void TBrowserControl::loadStarted()
{
    loading_ = true;
    if (OnBeforeNavigate)
        OnBeforeNavigate(page_->requestedUrl().toString());
}

void TBrowserControl::loadFinished(bool)
{
    loading_ = false;
    reportHistory();
    // The handlers may close this control's tab; nothing of it is touched after them.
    QPointer<TBrowserControl> self(this);
    if (OnDownloadComplete)
        OnDownloadComplete();
    if (self && OnDocumentComplete)
        OnDocumentComplete();
    if (self)
        emit LoadEnded();
}

void TBrowserControl::reportHistory()
{
    const bool back = page_->history()->canGoBack();
    const bool forward = page_->history()->canGoForward();
    const bool changedBack = back != canGoBack_;
    const bool changedForward = forward != canGoForward_;
    canGoBack_ = back;
    canGoForward_ = forward;
    if (!OnCommandStateChange)
        return;
    if (changedForward)
        OnCommandStateChange(CSC_NAVIGATEFORWARD, forward);
    if (changedBack)
        OnCommandStateChange(CSC_NAVIGATEBACK, back);
}

void TBrowserControl::Navigate(const QString& address)
{
    View();
    loading_ = true;
    page_->load(QUrl::fromUserInput(address));
}

void TBrowserControl::NavigateAndWait(const QString& address)
{
    Navigate(address);
    WaitForLoad();
}

void TBrowserControl::WaitForLoad()
{
    if (!view_ || !loading_)
        return;
    QEventLoop loop;
    connect(this, &TBrowserControl::LoadEnded, &loop, &QEventLoop::quit);
    connect(this, &TBrowserControl::WaitEnded, &loop, &QEventLoop::quit);
    loop.exec();
}

void TBrowserControl::GoBack()
{
    if (view_)
        view_->back();
}

void TBrowserControl::GoForward()
{
    if (view_)
        view_->forward();
}

void TBrowserControl::Refresh(bool bypassCache)
{
    if (view_)
        page_->triggerAction(bypassCache ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
}

void TBrowserControl::Stop()
{
    if (view_)
        view_->stop();
    loading_ = false;
    emit WaitEnded();
}

QString TBrowserControl::LocationURL() const { return view_ ? view_->url().toString() : QString(); }

bool TBrowserControl::HasDocument() const { return view_ && !view_->url().isEmpty(); }

TReadyState TBrowserControl::ReadyState() const
{
    if (loading_)
        return READYSTATE_LOADING;
    return HasDocument() ? READYSTATE_COMPLETE : READYSTATE_UNINITIALIZED;
}

QVariant TBrowserControl::RunScriptAndWait(const QString& script)
{
    if (!view_)
        return QVariant();
    // The result may come after this control and its wait are gone.
    auto result = std::make_shared<std::optional<QVariant>>();
    auto loop = std::make_shared<QPointer<QEventLoop>>();
    page_->runJavaScript(script, [result, loop](const QVariant& value) {
        *result = value;
        if (*loop)
            (*loop)->quit();
    });
    if (!result->has_value()) {
        QEventLoop waiting;
        *loop = &waiting;
        connect(this, &TBrowserControl::WaitEnded, &waiting, &QEventLoop::quit);
        waiting.exec();
    }
    return result->value_or(QVariant());
}

void TBrowserControl::ScrollToTop() { RunScriptAndWait(QStringLiteral("window.scrollTo(0, 0);")); }

void TBrowserControl::ScrollToBottom()
{
    RunScriptAndWait(QStringLiteral("window.scrollTo(0, document.documentElement.scrollHeight);"));
}

QString TBrowserControl::BodyInnerHtml()
{
    return RunScriptAndWait(QStringLiteral("document.body ? document.body.innerHTML : ''")).toString();
}

void TBrowserControl::SetBodyInnerHtml(const QString& html)
{
    RunScriptAndWait(QStringLiteral("if (document.body) document.body.innerHTML = %1; true;").arg(ScriptString(html)));
}

void TBrowserControl::FocusDocument()
{
    if (view_)
        view_->setFocus();
}

QImage TBrowserControl::GrabVisiblePage()
{
    if (!view_)
        return QImage();
    return view_->grab().toImage().convertToFormat(QImage::Format_RGB888);
}
