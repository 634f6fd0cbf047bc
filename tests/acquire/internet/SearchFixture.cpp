/*
 * Sets up the main window with the search window attached and points the search engines and the
 * web search at the test's own server. The shared settings it changes are saved in SetUp and put
 * back in TearDown. RunCommand registers a script for the search window and then starts the main
 * window's command; once the window is shown, the script drives it through helpers such as Go and
 * Copy. Tests without the command call Open and Close themselves.
 */
#include "SearchFixture.h"

#include "acquire/internet/InternetCommand.h"
#include "platform/win/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTest>

void SearchFixture::SetUp()
{
    EditingFixture::SetUp();
    program_.emplace("PIXVALE_PROGRAM_FOLDER", programFolder.path().toUtf8());
    // The engines and the server are shared by the whole process, so they are copied before the
    // loop below overwrites them.
    engines_ = SearchEngines();
    webSearch_ = WebSearchServer();
    for (SearchEngine& engine : SearchEngines())
        engine.server = server.Origin();
    WebSearchServer() = server.Origin();
    StartUp();
    search = std::make_unique<TInternetSearchForm>();
    AttachInternetCommands(*form, *search);
}

// Undoes SetUp in reverse: the window goes first, while the settings it was made with still hold.
void SearchFixture::TearDown()
{
    search.reset();
    SearchEngines() = engines_;
    WebSearchServer() = webSearch_;
    program_.reset();
    EditingFixture::TearDown();
}

// Polls while events are handled and returns as soon as the condition holds, or false after 20
// seconds.
bool SearchFixture::WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

void SearchFixture::Open()
{
    search->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(search.get()));
    search->raise();
    search->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(search.get()));
    ASSERT_TRUE(WaitFor([this] { return search->WebBrowser1->ReadyState() == READYSTATE_COMPLETE; }));
}

void SearchFixture::Close()
{
    bool canClose = true;
    search->FormCloseQuery(canClose);
    search->hide();
    search->FormClose();
    // The first tab is blanked before anyone could open the window again.
    ASSERT_TRUE(WaitFor([this] {
        return search->WebBrowser1->LocationURL() == "about:blank"
            && search->WebBrowser1->ReadyState() == READYSTATE_COMPLETE;
    }));
}

// Only starts the loading, so a test that needs the page has to wait for it.
void SearchFixture::Go(const QString& path)
{
    search->RadioGroup1->SetItemIndex(1);
    search->Edit1->setText(server.Origin() + path);
    search->GoToButtonClick();
}

// The empty icon keeps the browser from requesting one from the server.
QByteArray SearchFixture::ColourPage(const QString& title, const QString& colour)
{
    return "<html><head><link rel=\"icon\" href=\"data:,\"><title>" + title.toUtf8()
        + "</title></head><body style=\"margin:0;background:" + colour.toUtf8()
        + "\"><div style=\"height:3000px\"></div></body></html>";
}

// Reads one pixel from the screen, not from the widget, so it sees what is really displayed. A
// failed grab gives an invalid colour.
QColor SearchFixture::ScreenColourAt(const QWidget& widget)
{
    const QPoint middle = widget.mapToGlobal(QPoint(widget.width() / 2, widget.height() / 2));
    const QImage shot = widget.screen()->grabWindow(0, middle.x(), middle.y(), 1, 1).toImage();
    return shot.isNull() ? QColor() : QColor(shot.pixel(0, 0));
}

void SearchFixture::RunCommand(const std::function<void(TInternetSearchForm&)>& script)
{
    dialogs->OnFormOf<TInternetSearchForm>([this, script](TInternetSearchForm& f) {
        Open();
        script(f);
        f.hide();
    });
    form->RunCommand(QStringLiteral("InternetButtonClick"));
}

// The count is taken before the clipboard changes. Waiting for each entry keeps quick copies from
// replacing one another uncollected.
void SearchFixture::Copy(const QImage& picture)
{
    const int before = search->ListBox1->count();
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(WaitFor([&] { return search->ListBox1->count() == before + 1; }));
}
