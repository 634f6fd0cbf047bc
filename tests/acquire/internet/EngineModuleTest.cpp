// The browser engine's module: the OpenGL driver it draws with comes with the
// first browser, not with the start-up, and the page then shows on the screen.
// The search window made with the program holds no browser and no controls
// until its command first shows it.
// Without the module the search window still opens: its browser shows why in
// place of the page, asks the network for nothing, and the window closes as
// usual.
#include "SearchFixture.h"

#include "tests/support/Environment.h"
#include "tests/support/Files.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <unistd.h>

using SearchEngineStart = SearchFixture;

// Run in a process of its own (each fixture is), after the main window's
// start-up and the search window's creation.
TEST_F(SearchEngineStart, TheOpenGLDriverComesWithTheFirstBrowserAndItsPageShowsOnTheScreen)
{
    const QStringList driver{"libGLX_mesa", "swrast_dri"};
    EXPECT_EQ(Mapped(driver), QStringList());
    const QColor green(0x33, 0x99, 0x66);
    server.Serve(QStringLiteral("/green.html"), "text/html", ColourPage(QStringLiteral("Green"), green.name()));
    Open();
    Go(QStringLiteral("/green.html"));
    EXPECT_TRUE(WaitFor([&] { return ScreenColourAt(*search->WebBrowser1) == green; }))
        << ScreenColourAt(*search->WebBrowser1).name().toStdString();
    EXPECT_EQ(Mapped(driver), driver);
    Close();
}

using SearchFirstShow = SearchFixture;

TEST_F(SearchFirstShow, TheWindowMakesItsControlsAndItsBrowserWhenTheCommandFirstShowsIt)
{
    EXPECT_EQ(search->windowTitle(), QStringLiteral("Search Image in Internet"));
    EXPECT_EQ(search->size(), QSize(723, 677));
    EXPECT_TRUE(search->findChildren<TWebbrowser*>().isEmpty());
    EXPECT_TRUE(search->findChildren<QLineEdit*>().isEmpty());
    QString proposed;
    RunCommand([&](TInternetSearchForm& f) {
        proposed = f.Edit2->text();
        EXPECT_EQ(f.size(), QSize(723, 677));
        EXPECT_TRUE(WaitFor([&f] { return f.PageControl->tabText(0) == "Pixvale Browser..."; }));
    });
    EXPECT_EQ(proposed, QStringLiteral("Image"));
    EXPECT_EQ(search->findChildren<TWebbrowser*>().size(), 1);
}

class SearchWithoutEngine : public SearchFixture {
protected:
    TempFolder noModules;
    ScopedEnv modules{"PIXVALE_MODULES", noModules.native(QString()).toUtf8()};
};

TEST_F(SearchWithoutEngine, TheBrowserSaysWhyAndTheWindowStaysUsable)
{
    search->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(search.get()));
    const QLabel* why = search->WebBrowser1->findChild<QLabel*>();
    ASSERT_NE(why, nullptr);
    EXPECT_TRUE(why->isVisible());
    EXPECT_TRUE(why->text().startsWith("The browser engine cannot be loaded: Cannot load library "
                                       + noModules.native("pixvale_web.so")))
        << why->text().toStdString();
    Go(QStringLiteral("/page.html"));
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_EQ(search->WebBrowser1->ReadyState(), READYSTATE_UNINITIALIZED);
    EXPECT_EQ(search->WebBrowser1->LocationURL(), "");
    EXPECT_TRUE(search->WebBrowser1->GrabVisiblePage().isNull());
    bool canClose = true;
    search->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    search->hide();
    search->FormClose();
    EXPECT_TRUE(dialogs->Messages().empty());
}

TEST(RootSandboxRefusal, OnlyRootWithoutASandboxSettingIsRefused)
{
    const struct {
        bool root;
        const char* disable;
        const char* flags;
        bool refused;
    } cases[] = {
        {false, "", "", false},
        {true, "", "", true},
        {true, "", "--disable-gpu", true},
        {true, "1", "", false},
        {true, "", "--disable-gpu --no-sandbox", false},
        {true, "", "--no-sandboxing", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RootSandboxRefusal(c.root, c.disable, c.flags).isEmpty(), !c.refused)
            << c.root << " [" << c.disable << "] [" << c.flags << "]";
    EXPECT_EQ(RootSandboxRefusal(true, "", ""),
              "The browser needs QTWEBENGINE_DISABLE_SANDBOX=1 when Pixvale runs as root: start Pixvale with it set "
              "to browse.");
}

// As root without a sandbox setting the engine would refuse to run and end
// the program: the window says so and loads nothing.
class SearchAsRoot : public SearchFixture {
protected:
    ScopedEnv sandbox{"QTWEBENGINE_DISABLE_SANDBOX", std::nullopt};
    ScopedEnv flags{"QTWEBENGINE_CHROMIUM_FLAGS", QByteArray("--disable-gpu")};
};

TEST_F(SearchAsRoot, TheBrowserSaysWhatItNeedsAndTheProgramGoesOn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root meets the sandbox's refusal";
    server.Serve(QStringLiteral("/page.html"), "text/html", ColourPage(QStringLiteral("Page"), "#fff"));
    search->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(search.get()));
    const QLabel* why = search->WebBrowser1->findChild<QLabel*>();
    ASSERT_NE(why, nullptr);
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(why->text(), RootSandboxRefusal(true, "", ""));
    Go(QStringLiteral("/page.html"));
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_EQ(search->WebBrowser1->LocationURL(), "");
    search->hide();
    search->FormClose();
}
