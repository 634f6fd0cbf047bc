// The search window's tabs, its browsers' events and its key filter.
#include "acquire/internet/InternetSearchForm.h"

#include "acquire/internet/WebBrowser.h"
#include "platform/forms/Controls.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>

namespace {

const QString CaptionPrefix = QStringLiteral("Search Image in Internet - ");

// The keys a page takes itself rather than the window: Tab, Enter, any key
// with Ctrl, and the arrows Left and Right and Delete.
bool KeyForThePage(const QKeyEvent& key)
{
    // Shift+Tab reaches Qt as Key_Backtab, so both need a case. The named keys match whatever
    // modifiers are held; another key matches only with Ctrl down.
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Delete: return true;
    default: return key.modifiers().testFlag(Qt::ControlModifier);
    }
}

}  // namespace

TWebbrowser* TInternetSearchForm::browserOfPage(QWidget* page) const
{
    if (!page)
        return nullptr;
    // Only a browser whose parent is the page itself counts, which is how NewBrowserPage builds
    // its tabs. A page without one gives null, and the callers use that to tell empty pages apart.
    const auto children = page->findChildren<TWebbrowser*>(Qt::FindDirectChildrenOnly);
    return children.isEmpty() ? nullptr : children.front();
}

TWebbrowser* TInternetSearchForm::ActiveBrowser() const
{
    QWidget* page = PageControl->currentWidget();
    if (!page)
        return nullptr;
    if (TWebbrowser* browser = browserOfPage(page))
        return browser;
    // An empty page falls back on the browser that PageControlChanging last remembered. The
    // QPointer turns null if that browser has been destroyed.
    return rememberedBrowser_;
}

void TInternetSearchForm::connectBrowser(TWebbrowser* browser, bool navigationEvents)
{
    // Each event reaches the window only while the browser lives, and changes
    // what the window shows only while it is open: a closed window keeps the
    // state its closing left, whatever the blanked page reports afterwards.
    QPointer<TWebbrowser> source(browser);
    const auto open = [this] { return isVisible(); };
    // NewBrowserPage passes false here, so loads in its tabs neither show the progress bar nor
    // enable Stop through these handlers; their address reaches Edit1 when PageControlChange runs.
    if (navigationEvents) {
        browser->OnBeforeNavigate = [this, open](const QString&) {
            if (!open())
                return;
            ProgressBar1->setVisible(true);
            StopButton->setEnabled(true);
        };
        browser->OnNavigateComplete = [this, open, source](const QString&) {
            if (!open())
                return;
            // A page finishing in a background tab must not overwrite the address of the tab in
            // view.
            if (source && source == ActiveBrowser())
                Edit1->setText(source->LocationURL());
            CloseTab1->setEnabled(true);
        };
    }
    browser->OnProgressChange = [this, open](int progress, int maximum) {
        if (!open())
            return;
        // The maximum goes first because QProgressBar ignores a value outside its current range.
        ProgressBar1->setMaximum(maximum);
        ProgressBar1->setValue(progress);
        CloseTab1->setEnabled(false);
    };
    browser->OnDocumentComplete = [this, open] {
        if (!open())
            return;
        ProgressBar1->setValue(0);
        Panel4->SetCaption(QString());
        StopButton->setEnabled(false);
        ProgressBar1->setVisible(false);
    };
    browser->OnDownloadComplete = [this, open] {
        if (open())
            StopButton->setEnabled(false);
    };
    browser->OnStatusTextChange = [this, open](const QString& text) {
        if (open() && ActiveBrowser())
            Panel4->SetCaption(text);
    };
    browser->OnTitleChange = [this, open, source](const QString& title) {
        if (!source || !open())
            return;
        // The short title is kept even for a background tab, since PageControlChange shows it
        // later. The browser's parent is its page, which is how the tab is found; the window
        // caption follows the active browser only and takes the whole title.
        source->ShortTitle = ShortTitleOf(title);
        const int index = PageControl->indexOf(source->parentWidget());
        if (index >= 0)
            PageControl->setTabText(index, source->ShortTitle);
        if (source == ActiveBrowser())
            setWindowTitle(CaptionPrefix + title);
    };
    browser->OnCommandStateChange = [this, open, source](int command, bool enabled) {
        // The flag is stored before the check for an open window and an active tab, so that
        // PageControlChange can restore the buttons for a tab whose history changed in the
        // background. Any command other than CSC_NAVIGATEFORWARD counts as back.
        if (!source)
            return;
        (command == CSC_NAVIGATEFORWARD ? source->CanGoForward : source->CanGoBack) = enabled;
        if (open() && source == ActiveBrowser())
            (command == CSC_NAVIGATEFORWARD ? ButtonForward : ButtonBack)->setEnabled(enabled);
    };
    // A page may open a window only once it has loaded: the new window becomes a tab.
    browser->OnNewWindow = [this, source]() -> TBrowserControl* {
        if (!source || source->ReadyState() != READYSTATE_COMPLETE)
            return nullptr;
        // The blank address keeps NewBrowserPage from loading anything itself; the tab borrows its
        // opener's short title until its own title arrives.
        return NewBrowserPage(QString(), source->ShortTitle);
    };
}

TWebbrowser* TInternetSearchForm::NewBrowserPage(const QString& address, const QString& caption)
{
    auto* page = new QWidget(PageControl);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new TWebbrowser(page);
    layout->addWidget(browser);
    connectBrowser(browser, false);
    // Without any tab currentIndex() is -1, so the new page lands at 0; with tab 2 active it lands
    // at 3.
    const int index = PageControl->currentIndex() + 1;
    PageControl->insertTab(index, page, caption);
    PageControl->setCurrentIndex(index);
    browser->View();
    // The tab can be destroyed while NavigateAndWait is waiting. The guarded pointer then returns
    // null instead of a dangling address, so callers have to check the result.
    QPointer<TWebbrowser> made(browser);
    if (!address.trimmed().isEmpty())
        browser->NavigateAndWait(address);
    return made;
}

void TInternetSearchForm::PageControlChanging()
{
    // previousPage_ still holds the page that was current at the last call, so its browser is
    // remembered before the field moves on. Leaving a page without a browser keeps the older
    // memory.
    if (TWebbrowser* browser = browserOfPage(previousPage_))
        rememberedBrowser_ = browser;
    previousPage_ = PageControl->currentWidget();
}

void TInternetSearchForm::PageControlChange()
{
    // Both buttons go off first, so that a page without a browser leaves them off; otherwise the
    // flags stored by OnCommandStateChange decide.
    ButtonBack->setEnabled(false);
    ButtonForward->setEnabled(false);
    TWebbrowser* browser = browserOfPage(PageControl->currentWidget());
    if (!browser)
        return;
    browser->FocusDocument();
    ButtonBack->setEnabled(browser->CanGoBack);
    ButtonForward->setEnabled(browser->CanGoForward);
    Edit1->setText(browser->LocationURL());
    setWindowTitle(browser->ShortTitle);
}

void TInternetSearchForm::PageControlMouseDown(Qt::MouseButton button, const QPoint& position)
{
    if (button != Qt::RightButton)
        return;
    const int index = PageControl->tabBar()->tabAt(position);
    if (index < 0)
        return;
    // The clicked tab is activated before the menu opens because both menu commands work on the
    // current page, not on a stored index.
    PageControl->setCurrentIndex(index);
    CloseTab1->setEnabled(index != 0);
    // The page's own browser is asked for, as ActiveBrowser() could answer with one remembered
    // from another tab.
    DuplicateTab1->setEnabled(browserOfPage(PageControl->widget(index)) != nullptr);
    PopupMenu2->popup(PageControl->tabBar()->mapToGlobal(position));
}

void TInternetSearchForm::CloseTab1Click()
{
    const int index = PageControl->currentIndex();
    QWidget* page = PageControl->currentWidget();
    // The first tab is never closed, and the same test covers the -1 of an empty control.
    if (index <= 0 || !browserOfPage(page))
        return;
    PageControl->removeTab(index);
    // removeTab() only takes the page out of the control, so the page and the browser it owns are
    // deleted here.
    delete page;
    rememberedBrowser_ = nullptr;
}

void TInternetSearchForm::DuplicateTab1Click()
{
    QPointer<TWebbrowser> source(ActiveBrowser());
    if (!source)
        return;
    // The count is taken before the insertion: with three tabs open the copy is called "Page 3".
    const QString caption = QStringLiteral("Page ") + QString::number(PageControl->count());
    // The body is read before the new tab loads, so the copy shows the page as it stood at the
    // command, including changes made since it was loaded.
    const QString body = source->HasDocument() ? source->BodyInnerHtml() : QString();
    TWebbrowser* copy = NewBrowserPage(source->LocationURL(), caption);
    // Both browsers are checked again, because either may have gone during the load.
    if (copy && copy->HasDocument() && source)
        copy->SetBodyInnerHtml(body);
}

bool TInternetSearchForm::eventFilter(QObject* watched, QEvent* event)
{
    return ApplicationEvents1Message(watched, event) || TForm::eventFilter(watched, event);
}

bool TInternetSearchForm::ApplicationEvents1Message(QObject* receiver, QEvent* event)
{
    // Only while this window is the active one and its page holds a document;
    // other windows keep their own keys (Ctrl+N acquires in the main window).
    const QEvent::Type type = event->type();
    // Qt sends ShortcutOverride ahead of a key that could trigger a shortcut; accepting it makes
    // the key arrive as an ordinary KeyPress.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    if (!isActiveWindow())
        return false;
    TWebbrowser* browser = ActiveBrowser();
    if (!browser || !browser->HasDocument())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_N && key->modifiers() == Qt::ControlModifier) {
        // Accepting without filtering lets Ctrl+N come back as a KeyPress, and that second event
        // does the duplicating. The exact modifier comparison leaves Ctrl+Shift+N alone.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return false;
        }
        DuplicateTab1Click();
        return true;
    }
    // Keys in the page go to the page, never to the window's buttons or shortcuts.
    QWidget* input = browser->InputWidget();
    if (type == QEvent::ShortcutOverride && input && receiver == input && KeyForThePage(*key))
        event->accept();
    return false;
}
