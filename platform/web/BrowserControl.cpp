/*
 * Wraps a browser engine, loaded from its own module on first need, in a widget and turns the
 * engine's calls into the widget's callbacks. Showing the control, asking for its view, navigating
 * or taking a new window starts the engine; without one the other operations do nothing or return
 * empty values. The loading_ flag is set by Navigate or a load start and cleared by the finish,
 * Stop or destruction. Waits run a nested event loop, so callbacks and other events can run, and
 * even destroy the control, before a wait returns.
 */
#include "platform/web/BrowserControl.h"

#include "platform/core/ProgramModule.h"
#include "platform/core/SysUtils.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QOpenGLContext>
#include <QPointer>
#include <QVBoxLayout>
#include <QtGui/private/qopenglcontext_p.h>
#include <optional>
#include <unistd.h>

namespace {

// A text as a script's string literal.
QString ScriptString(const QString& text)
{
    // The text is wrapped in a one-item array so that JSON does the escaping, then the two
    // brackets are cut off: a"b becomes ["a\"b"] and then "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The drawing context the browser engine shares with the windows, made once
// for the rest of the run before the engine's libraries load, as the
// application object makes it under Qt::AA_ShareOpenGLContexts. Made here
// rather than with the application, the OpenGL driver is mapped with the first
// browser instead of at start-up (under X11, Mesa's software driver and LLVM).
class SharedDrawingContext : public QObject {
public:
    SharedDrawingContext() : QObject(QCoreApplication::instance())
    {
        context_.setFormat(QSurfaceFormat::defaultFormat());
        context_.create();
        qt_gl_set_global_share_context(&context_);
    }
    // The destructor body runs before context_ is destroyed, so the global pointer never refers to
    // a dead context.
    ~SharedDrawingContext() override { qt_gl_set_global_share_context(nullptr); }

    // Makes the context unless one is shared already.
    static void Ensure()
    {
        // The new object is owned by the application object, its parent, and is deleted with it.
        if (!qt_gl_global_share_context())
            new SharedDrawingContext;
    }

private:
    QOpenGLContext context_;
};

// The engine module's entry, the module loaded on the first call.
NewBrowserEngineFunction NewBrowserEngine()
{
    SharedDrawingContext::Ensure();
    static ProgramModule module(QStringLiteral("pixvale_web.so"), QStringLiteral("The browser engine"));
    return reinterpret_cast<NewBrowserEngineFunction>(module.Function(PIXVALE_NEW_BROWSER_ENGINE));
}

}  // namespace

QString RootSandboxRefusal(bool root, const QByteArray& disableSandbox, const QByteArray& chromiumFlags)
{
    // Any non-empty value of the variable counts, even 0, while the flag must stand as a whole
    // word between spaces.
    if (!root || !disableSandbox.isEmpty() || chromiumFlags.split(' ').contains("--no-sandbox"))
        return QString();
    return QStringLiteral("The browser needs QTWEBENGINE_DISABLE_SANDBOX=1 when Pixvale runs as root: "
                          "start Pixvale with it set to browse.");
}

TBrowserControl::TBrowserControl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TBrowserControl::~TBrowserControl()
{
    // The engine goes first, so that no event of its page reaches a half-destroyed control.
    loading_ = false;
    // Quits the nested loops that still wait on this control, while it can still send signals.
    emit WaitEnded();
    engine_.reset();
}

void TBrowserControl::startEngine()
{
    // A failed start is final for this control: the label stays and no later call tries again.
    if (engine_ || failure_)
        return;
    try {
        // The engine's sandbox ends the whole program when it meets root.
        const QString refusal = RootSandboxRefusal(::geteuid() == 0, qgetenv("QTWEBENGINE_DISABLE_SANDBOX"),
                                                   qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
        if (!refusal.isEmpty())
            throw Exception(refusal);
        engine_.reset(NewBrowserEngine()(this, this));
        layout()->addWidget(engine_->View());
    } catch (const Exception& error) {
        failure_ = new QLabel(error.Message(), this);
        failure_->setWordWrap(true);
        failure_->setAlignment(Qt::AlignCenter);
        layout()->addWidget(failure_);
    }
}

QWidget* TBrowserControl::View()
{
    startEngine();
    return engine_ ? engine_->View() : nullptr;
}

QWidget* TBrowserControl::InputWidget() const { return engine_ ? engine_->View()->focusProxy() : nullptr; }

void TBrowserControl::showEvent(QShowEvent* event)
{
    startEngine();
    QWidget::showEvent(event);
}

void TBrowserControl::hideEvent(QHideEvent* event)
{
    // Only the waits end here. The engine is not told to stop and loading_ keeps its value, so a
    // later WaitForLoad can wait for the same load.
    emit WaitEnded();
    QWidget::hideEvent(event);
}

void TBrowserControl::EngineLoadStarted(const QString& requestedAddress)
{
    // Navigate has set this already for its own loads; this covers those that begin in the engine,
    // such as a reload.
    loading_ = true;
    if (OnBeforeNavigate)
        OnBeforeNavigate(requestedAddress);
}

void TBrowserControl::EngineLoadFinished()
{
    // Cleared before the handlers run, so that ReadyState no longer reports loading to them.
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

void TBrowserControl::EngineProgress(int percent)
{
    if (OnProgressChange)
        OnProgressChange(percent, 100);
}

void TBrowserControl::EngineAddressChanged(const QString& address)
{
    if (OnNavigateComplete)
        OnNavigateComplete(address);
    reportHistory();
}

void TBrowserControl::EngineTitleChanged(const QString& title)
{
    if (OnTitleChange)
        OnTitleChange(title);
}

void TBrowserControl::EngineLinkHovered(const QString& link)
{
    if (OnStatusTextChange)
        OnStatusTextChange(link);
}

BrowserEngine* TBrowserControl::EngineNewWindow()
{
    TBrowserControl* taker = OnNewWindow ? OnNewWindow() : nullptr;
    if (!taker)
        return nullptr;
    // The taker may never have been shown, so its engine is started here. The result is still null
    // when that start fails, and the taker keeps ownership of its engine.
    taker->startEngine();
    return taker->engine_.get();
}

void TBrowserControl::EngineWindowCloseRequested()
{
    if (OnWindowClose)
        OnWindowClose();
}

void TBrowserControl::ForgetCommandStates()
{
    // If going back is possible at the next report, it differs from false again and is announced
    // once more, even though nothing changed in the engine.
    canGoBack_ = false;
    canGoForward_ = false;
}

void TBrowserControl::reportHistory()
{
    const bool back = engine_->CanGoBack();
    const bool forward = engine_->CanGoForward();
    const bool changedBack = back != canGoBack_;
    const bool changedForward = forward != canGoForward_;
    // The new states are stored before the callbacks, and also when no callback is set. Moving
    // from the first page to a second changes only back, from false to true, and gives the single
    // call (2, true).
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
    // Asking for the view starts the engine. When that fails loading_ stays unset, so
    // NavigateAndWait returns at once.
    if (!View())
        return;
    // Set before the engine reports its start, or a WaitForLoad called straight afterwards could
    // find nothing to wait for.
    loading_ = true;
    engine_->Load(QUrl::fromUserInput(address));
}

void TBrowserControl::NavigateAndWait(const QString& address)
{
    Navigate(address);
    WaitForLoad();
}

void TBrowserControl::WaitForLoad()
{
    if (!engine_ || !loading_)
        return;
    QEventLoop loop;
    connect(this, &TBrowserControl::LoadEnded, &loop, &QEventLoop::quit);
    connect(this, &TBrowserControl::WaitEnded, &loop, &QEventLoop::quit);
    // The control may be gone when the loop returns, so none of its members may be used after
    // this.
    loop.exec();
}

void TBrowserControl::GoBack()
{
    if (engine_)
        engine_->Back();
}

void TBrowserControl::GoForward()
{
    if (engine_)
        engine_->Forward();
}

void TBrowserControl::Refresh(bool bypassCache)
{
    if (engine_)
        engine_->Reload(bypassCache);
}

void TBrowserControl::Stop()
{
    if (engine_)
        engine_->Stop();
    loading_ = false;
    emit WaitEnded();
}

QString TBrowserControl::LocationURL() const { return engine_ ? engine_->Address().toString() : QString(); }

bool TBrowserControl::HasDocument() const { return engine_ && !engine_->Address().isEmpty(); }

TReadyState TBrowserControl::ReadyState() const
{
    // A running load wins over the document already there, so a page being reloaded counts as
    // loading.
    if (loading_)
        return READYSTATE_LOADING;
    return HasDocument() ? READYSTATE_COMPLETE : READYSTATE_UNINITIALIZED;
}

QVariant TBrowserControl::RunScriptAndWait(const QString& script)
{
    if (!engine_)
        return QVariant();
    // The result may come after this control and its wait are gone.
    auto result = std::make_shared<std::optional<QVariant>>();
    auto loop = std::make_shared<QPointer<QEventLoop>>();
    // The callback holds only the two shared pointers and never the control, so a late result is
    // stored harmlessly; the loop pointer is null once the wait has ended.
    engine_->RunScript(script, [result, loop](const QVariant& value) {
        *result = value;
        if (*loop)
            (*loop)->quit();
    });
    // The engine may deliver the result within the call itself. Starting a loop then would hang,
    // as its quit would already have passed.
    if (!result->has_value()) {
        QEventLoop waiting;
        *loop = &waiting;
        connect(this, &TBrowserControl::WaitEnded, &waiting, &QEventLoop::quit);
        waiting.exec();
    }
    // Stays invalid when the wait was ended by Stop, hiding or destruction before the result came.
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
    // The closing true becomes the script's result, so the whole HTML is not sent back as the
    // value of the assignment.
    RunScriptAndWait(QStringLiteral("if (document.body) document.body.innerHTML = %1; true;").arg(ScriptString(html)));
}

void TBrowserControl::FocusDocument()
{
    if (engine_)
        engine_->View()->setFocus();
}

QImage TBrowserControl::GrabVisiblePage()
{
    if (!engine_)
        return QImage();
    // The conversion gives 24-bit pixels without an alpha channel, whatever format the grab
    // delivers.
    return engine_->View()->grab().toImage().convertToFormat(QImage::Format_RGB888);
}
