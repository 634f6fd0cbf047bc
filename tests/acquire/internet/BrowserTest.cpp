// The search window as a browser: its addresses, tabs, captions, start page
// and keys, against the test's own server.
#include "SearchFixture.h"

#include "tests/support/Tools.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrlQuery>

namespace {

using SearchBrowser = SearchFixture;

struct TemplateCase {
    int entry;
    const char* path;  // the request's path, decoded
    const char* key;   // the query key holding the word; none: the word is in the path
};

// The query value of key in a request target.
QString QueryValue(const QString& target, const QString& key)
{
    // A request target is only a path and a query, so a made-up host is put in front to let QUrl
    // parse it. Decoding happens after the split, so an escaped & inside a value does not end it.
    return QUrlQuery(QUrl(QStringLiteral("http://h") + target).query()).queryItemValue(key, QUrl::FullyDecoded);
}

// A file that cannot be opened reads as empty, which makes the checks on its content fail without
// a separate one for existence.
QByteArray FileBytes(const QString& native)
{
    QFile file(native);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString PathOf(const QString& target) { return QUrl(QStringLiteral("http://h") + target).path(QUrl::FullyDecoded); }

}  // namespace

// The table follows the order of the engine list. Where an engine takes the theme as part of the
// path, there is no key and the comparison of paths covers it.
TEST_F(SearchBrowser, EachEngineGetsTheThemeInItsPlace)
{
    const TemplateCase cases[] = {
        {0, "/images", "q"},
        {1, "/search/images;_ylt=pixvale", "p"},
        {2, "/images/search", "q"},
        {3, "/index.cgi", "q"},
        {4, "/", "query"},
        {5, "/aol/image", "q"},
        {6, "/search/image/results/", "q"},
        {7, "/pictures", "q"},
        {8,
         "/metacrawler_test/ws/results/Images/Modern art/1/417/TopNavigation/Relevance/iq=true/zoom=off/"
         "_iceUrlFlag=7",
         nullptr},
        {9, "/webcrawler/ws/results/Images/Modern art/1/417/TopNavigation/Relevance/iq=true/zoom=off/_iceUrlFlag=7",
         nullptr},
    };
    Open();
    search->ComboBox2->setCurrentText(QStringLiteral("Modern art"));
    // Makes sure the text was found in the list. Otherwise the old theme would stay selected and
    // each engine would fail for the wrong reason.
    ASSERT_EQ(search->ComboBox2->currentIndex(), 9);
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.entry);
        search->ComboBox1->setCurrentIndex(c.entry);
        // Counts the requests so far, so that only those caused by this engine are looked at. The
        // first of them is the search itself; the page may ask for more.
        const qsizetype before = server.Requests().size();
        search->ComboBox1Change();
        const QStringList requests = server.Requests().mid(before);
        ASSERT_FALSE(requests.isEmpty());
        const QString target = requests.front();
        EXPECT_EQ(PathOf(target), QString::fromLatin1(c.path));
        if (c.key) {
            EXPECT_EQ(QueryValue(target, QString::fromLatin1(c.key)), QStringLiteral("Modern art"));
        }
    }
}

TEST_F(SearchBrowser, TheWebSearchSendsTheTypedTextAsTyped)
{
    Open();
    // Sent without escaping, the & would end the value after "a" and the # would cut off the rest
    // of the address.
    search->edSearch->setText(QStringLiteral("a&b #c"));
    search->btnSearchClick();
    const QString target = server.Requests().last();
    EXPECT_EQ(PathOf(target), QStringLiteral("/search"));
    EXPECT_EQ(QueryValue(target, QStringLiteral("q")), QStringLiteral("a&b #c"));
    EXPECT_EQ(QueryValue(target, QStringLiteral("ie")), QStringLiteral("ISO-8859-1"));
    EXPECT_EQ(QueryValue(target, QStringLiteral("hl")), QStringLiteral("eng"));
}

TEST_F(SearchBrowser, TheWebSearchSendsTheTextInTheEncodingItDeclares)
{
    Open();
    // ISO-8859-1 bytes; a character beyond it as a numeric character reference.
    search->edSearch->setText(QString::fromUtf8("Caf\u00e9 \u03a9"));
    search->btnSearchClick();
    const QString target = server.Requests().last();
    // Compared undecoded, because the bytes are the point: é goes out as the single byte E9, where
    // UTF-8 would send two. The omega, U+03A9 or 937, has no such byte and becomes &#937;, whose
    // &, # and ; are then escaped.
    EXPECT_TRUE(target.contains(QStringLiteral("ie=ISO-8859-1&hl=eng&q=Caf%E9%20%26%23937%3B")))
        << target.toStdString();
}

TEST_F(SearchBrowser, HistoryButtonsFollowThePageAfterReopeningAndSwitchingTabs)
{
    server.Serve(QStringLiteral("/a.html"), "text/html", ColourPage(QStringLiteral("A"), QStringLiteral("#fff")));
    server.Serve(QStringLiteral("/b.html"), "text/html", ColourPage(QStringLiteral("B"), QStringLiteral("#fff")));
    Open();
    Go(QStringLiteral("/a.html"));
    Go(QStringLiteral("/b.html"));
    EXPECT_TRUE(search->ButtonBack->isEnabled());
    Close();
    Open();  // the start page again, after a, b and the blank page
    // The caption shows that the start page has arrived, so the button is read for the new page
    // and not in the middle of loading.
    ASSERT_TRUE(WaitFor([this] { return search->PageControl->tabText(0) == "Pixvale Browser..."; }));
    EXPECT_TRUE(search->ButtonBack->isEnabled());
    search->DuplicateTab1Click();  // a tab of its own, with no history
    ASSERT_EQ(search->PageControl->currentIndex(), 1);
    EXPECT_FALSE(search->ButtonBack->isEnabled());
    // Each tab has its own history. Coming back to the first one must bring its button states with
    // it, or they would stay as the empty second tab left them.
    search->PageControl->setCurrentIndex(0);
    EXPECT_TRUE(search->ButtonBack->isEnabled());
    EXPECT_FALSE(search->ButtonForward->isEnabled());
    search->ButtonBackClick();
    ASSERT_TRUE(WaitFor([this] { return search->ButtonForward->isEnabled(); }));
    // The second tab cannot go forward, so a round trip through it shows that the state is worked
    // out again for the tab being shown.
    search->PageControl->setCurrentIndex(1);
    search->PageControl->setCurrentIndex(0);
    EXPECT_TRUE(search->ButtonForward->isEnabled());
}

TEST_F(SearchBrowser, ThePagesMenuOffersNoSaveThatDoesNothing)
{
    server.Serve(QStringLiteral("/a.html"), "text/html", ColourPage(QStringLiteral("A"), QStringLiteral("#fff")));
    Open();
    Go(QStringLiteral("/a.html"));
    // Counts the entries found. Without the check at the end, the loop would also pass if the menu
    // had no such entry or named it differently.
    int saves = 0;
    for (const QAction* action : search->WebBrowser1->View()->findChildren<QAction*>()) {
        // The ampersand marks the shortcut letter and may stand anywhere in the word, so it is
        // taken out before comparing.
        if (!action->text().remove('&').startsWith(QStringLiteral("Save")))
            continue;
        ++saves;
        EXPECT_FALSE(action->isVisible()) << action->text().toStdString();
    }
    EXPECT_EQ(saves, 4);
}

TEST_F(SearchBrowser, TitlesGiveTheTabAndTheWindowTheirCaptions)
{
    server.Serve(QStringLiteral("/autumn.html"), "text/html",
                 ColourPage(QStringLiteral("Pictures of mountains and lakes in autumn"), QStringLiteral("#fff")));
    server.Serve(QStringLiteral("/cats.html"), "text/html", ColourPage(QStringLiteral("Cats"), QStringLiteral("#fff")));
    Open();
    Go(QStringLiteral("/autumn.html"));
    // The tab keeps the first 25 characters and adds dots, while the window caption carries the
    // whole title. A short title gets the dots too: "Cats" becomes "Cats...".
    ASSERT_TRUE(WaitFor([this] { return search->PageControl->tabText(0) == "Pictures of mountains and..."; }));
    EXPECT_EQ(search->windowTitle(),
              QStringLiteral("Search Image in Internet - Pictures of mountains and lakes in autumn"));
    Go(QStringLiteral("/cats.html"));
    ASSERT_TRUE(WaitFor([this] { return search->PageControl->tabText(0) == "Cats..."; }));
    EXPECT_EQ(search->windowTitle(), QStringLiteral("Search Image in Internet - Cats"));
    // The address field follows the page as well, here without anything having been typed into it.
    EXPECT_EQ(search->Edit1->text(), server.Origin() + "/cats.html");
    // Back to the first page, and forward again.
    ASSERT_TRUE(WaitFor([this] { return search->ButtonBack->isEnabled(); }));
    // Going back has to restore the earlier page's caption, not only its content. The wait before
    // it is needed because the history is updated some time after the title.
    search->ButtonBackClick();
    ASSERT_TRUE(WaitFor([this] { return search->PageControl->tabText(0) == "Pictures of mountains and..."; }));
    ASSERT_TRUE(WaitFor([this] { return search->ButtonForward->isEnabled(); }));
}

TEST_F(SearchBrowser, TheStartPageIsWrittenOnceBesideTheProgram)
{
    const QString page = programFolder.filePath(QStringLiteral("indexpixvale.html"));
    const QString picture = programFolder.filePath(QStringLiteral("Im_1.jpg"));
    Open();
    ASSERT_TRUE(WaitFor([this] { return search->PageControl->tabText(0) == "Pixvale Browser..."; }));
    const QByteArray text = FileBytes(page);
    // Line ends are carriage return and line feed, exactly three of them, so the file must not
    // pass through a conversion of line ends.
    EXPECT_EQ(text.count("\r\n"), 3);
    EXPECT_TRUE(text.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n"));
    EXPECT_TRUE(text.contains("<TITLE>Pixvale Browser</TITLE>"));
    EXPECT_TRUE(text.contains("Explore Internet with \"Pixvale\"!"));
    // The picture is read by a decoder outside the program, so a fault shared by the program's own
    // writer and reader cannot hide.
    const std::vector<RgbImage> decoded = PillowDecode({picture});
    // Ends the test here if nothing was decoded, since the lines below index the first picture.
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].width, 244);
    EXPECT_EQ(decoded[0].height, 300);
    // The page shows the picture at its size.
    const QVariant shown = search->WebBrowser1->RunScriptAndWait(
        QStringLiteral("var i = document.images[0]; i.complete + ' ' + i.naturalWidth + 'x' + i.naturalHeight"));
    // The natural size is that of the loaded file, so this shows that the page's link leads to the
    // picture beside it. A broken link would give 0x0.
    EXPECT_EQ(shown.toString(), QStringLiteral("true 244x300"));

    const QDateTime pageTime = QFileInfo(page).lastModified();
    const QByteArray pictureBytes = FileBytes(picture);
    // Longer than a second, so that a page written again would get a later time even on a file
    // system that keeps whole seconds.
    QTest::qWait(1100);
    Close();
    Open();
    ASSERT_TRUE(WaitFor([this] { return search->PageControl->tabText(0) == "Pixvale Browser..."; }));
    EXPECT_EQ(QFileInfo(page).lastModified(), pageTime);
    // The picture is compared by content and the page by its time, the stricter check, since
    // writing the same text again would also change the time.
    EXPECT_EQ(FileBytes(picture), pictureBytes);
}

TEST_F(SearchBrowser, AProgramFolderThatTakesNothingLeavesTheStartPageToTheDataFolder)
{
    // /dev/null is not a folder, so nothing can be created beneath it, whatever rights the test
    // runs with.
    ScopedEnv program("PIXVALE_PROGRAM_FOLDER", QByteArray("/dev/null/program"));
    Open();
    ASSERT_TRUE(WaitFor([this] { return search->PageControl->tabText(0) == "Pixvale Browser..."; }));
    // The list is compared whole: both files have to be there, with no half-written leftover
    // beside them.
    EXPECT_EQ(Files(AppData), (QStringList{QStringLiteral("Im_1.jpg"), QStringLiteral("indexpixvale.html")}));
}

TEST_F(SearchBrowser, EveryOpeningOffersTheTenEnginesAndTheSeventeenThemes)
{
    // Opens and closes three times first. Lists filled on every opening without being cleared
    // would show 40 engines at the fourth instead of 10.
    for (int opening = 0; opening < 3; ++opening) {
        Open();
        Close();
    }
    Open();
    EXPECT_EQ(search->ComboBox1->count(), 10);
    EXPECT_EQ(search->ComboBox1->currentIndex(), 0);
    // One picture for each engine in the list, checked before their sizes so that a list left
    // empty does not pass.
    ASSERT_EQ(search->ImageList1.size(), 10u);
    for (const QImage& picture : search->ImageList1)
        EXPECT_EQ(picture.size(), QSize(66, 18));
    ASSERT_EQ(search->ImageList2.size(), 1u);
    EXPECT_EQ(search->ImageList2[0].size(), QSize(244, 300));
    QStringList themes;
    for (int i = 0; i < search->ComboBox2->count(); ++i)
        themes << search->ComboBox2->itemText(i);
    EXPECT_EQ(themes,
              (QStringList{"Animals", "Architecture", "Art", "Health", "Hobby", "Leisure", "Incidents", "Landscapes",
                           "Machinery", "Modern art", "People", "Daviv technology", "Plants", "Science", "Sport",
                           "Transport", "Travel"}));
    QStringList extensions;
    for (int i = 0; i < search->ComboBox3->count(); ++i)
        extensions << search->ComboBox3->itemText(i);
    // Entries are found by position, so their order matters as much as their text; these three are
    // checked together with the total.
    EXPECT_EQ(extensions[5], QStringLiteral("TARGA Images (*.tga)"));
    EXPECT_EQ(extensions[6], QStringLiteral("TIFF Images (*.tif)"));
    EXPECT_EQ(extensions[7], QStringLiteral("Photoshop Images (*.psd)"));
    EXPECT_EQ(extensions.size(), 9);
}

TEST_F(SearchBrowser, TheFirstTabCannotBeClosedAndClosingTheWindowResetsEverything)
{
    server.Serve(QStringLiteral("/a.html"), "text/html", ColourPage(QStringLiteral("A"), QStringLiteral("#fff")));
    Open();
    Go(QStringLiteral("/a.html"));
    QTabBar* tabs = search->PageControl->tabBar();
    // The handler is given the place of the click and sets the menu entries for the tab under it,
    // which need not be the current one.
    search->PageControlMouseDown(Qt::RightButton, tabs->tabRect(0).center());
    EXPECT_FALSE(search->CloseTab1->isEnabled());
    EXPECT_TRUE(search->DuplicateTab1->isEnabled());
    search->PopupMenu2->hide();
    // Calls the command although its menu entry is disabled: the command itself has to refuse the
    // first tab as well.
    search->CloseTab1Click();
    EXPECT_EQ(search->PageControl->count(), 1);

    search->DuplicateTab1Click();
    ASSERT_EQ(search->PageControl->count(), 2);
    search->PageControlMouseDown(Qt::RightButton, tabs->tabRect(1).center());
    EXPECT_TRUE(search->CloseTab1->isEnabled());
    search->PopupMenu2->hide();
    // With three tabs, other list entries and some typed text, everything checked after closing
    // differs from its starting state.
    search->DuplicateTab1Click();
    ASSERT_EQ(search->PageControl->count(), 3);
    search->ComboBox1->setCurrentIndex(4);
    search->ComboBox2->setCurrentIndex(5);
    search->edSearch->setText(QStringLiteral("cats"));

    Close();
    EXPECT_EQ(search->PageControl->count(), 1);
    // The caption from before any page was loaded, not the title of the last one.
    EXPECT_EQ(search->PageControl->tabText(0), QStringLiteral("Web Browser"));
    EXPECT_TRUE(search->Edit1->text().isEmpty());
    EXPECT_TRUE(search->edSearch->text().isEmpty());
    EXPECT_EQ(search->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(search->ComboBox2->currentIndex(), 0);
    EXPECT_EQ(search->RadioGroup1->ItemIndex(), 0);
    EXPECT_FALSE(search->Edit1->isEnabled());
    // The buttons go back to enabled, their state before the first page, even though there is no
    // history yet. Only the address field starts disabled.
    for (QWidget* button : {search->ButtonBack, search->ButtonForward, search->RefreshButton, search->StopButton})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_EQ(search->windowTitle(), QStringLiteral("Search Image in Internet"));
    // Going to the blank page takes a while, so this is waited for, while the checks above hold as
    // soon as the window is closed.
    EXPECT_TRUE(WaitFor([this] { return search->WebBrowser1->LocationURL() == "about:blank"; }));
}

TEST_F(SearchBrowser, DuplicatePageCopiesTheChangedBodyIntoATabRightAfterItsSource)
{
    server.Serve(QStringLiteral("/a.html"), "text/html",
                 "<html><head><title>Source</title></head><body><p>served</p></body></html>");
    Open();
    Go(QStringLiteral("/a.html"));
    // Changes the page only in the browser. The server still has the old text, so a tab that
    // simply loaded the address again would show "served".
    search->WebBrowser1->RunScriptAndWait(QStringLiteral("document.body.innerHTML = '<p>changed</p>'; true"));
    // The caption a new tab shows before its page names it.
    QStringList captions;
    // Notes the caption at the moment a tab becomes current. Read after the command, it could
    // already have been replaced by the page's title.
    QObject::connect(search->PageControl, &QTabWidget::currentChanged, search.get(),
                     [&](int index) { captions << search->PageControl->tabText(index); });
    search->DuplicateTab1Click();
    ASSERT_EQ(search->PageControl->count(), 2);
    EXPECT_EQ(search->PageControl->currentIndex(), 1);
    EXPECT_EQ(captions, QStringList{"Page 1"});
    TWebbrowser* copy = search->ActiveBrowser();
    ASSERT_NE(copy, search->WebBrowser1);
    EXPECT_EQ(copy->LocationURL(), server.Origin() + "/a.html");
    // The copy has the address of its source but the body as it was changed.
    EXPECT_EQ(copy->BodyInnerHtml(), QStringLiteral("<p>changed</p>"));
    // A duplicate of the first tab again goes right after it.
    search->PageControl->setCurrentIndex(0);
    search->DuplicateTab1Click();
    ASSERT_EQ(search->PageControl->count(), 3);
    EXPECT_EQ(search->PageControl->currentIndex(), 1);
    // The middle entry comes from going back to the first tab, which by then carries its page's
    // title. The number in a new tab's caption keeps counting up and does not follow its position.
    EXPECT_EQ(captions, (QStringList{"Page 1", "Source...", "Page 2"}));
    // The new tab took index 1 and pushed the earlier copy along, so the active browser is a
    // different one.
    EXPECT_NE(search->ActiveBrowser(), copy);
}

TEST_F(SearchBrowser, APageOpensANewWindowAsATabOnlyOnceItHasLoadedAndItsCloseBlanksTheTab)
{
    server.Serve(QStringLiteral("/opener.html"), "text/html",
                 "<html><head><title>Opener</title></head><body><script>window.open('/early.html');</script>"
                 "<img src=\"/slow.png\"></body></html>");
    // Holding the picture back keeps the page from finishing, so its script opens the window while
    // the page is still loading.
    server.Hold(QStringLiteral("/slow.png"));
    Open();
    search->RadioGroup1->SetItemIndex(1);
    search->WebBrowser1->Navigate(server.Origin() + "/opener.html");
    ASSERT_TRUE(WaitFor([this] { return server.Requests().contains("/slow.png"); }));
    // There is no event for something that does not happen, so the test gives an unwanted tab some
    // time to appear.
    QTest::qWait(300);
    EXPECT_EQ(search->PageControl->count(), 1);
    server.Release(QStringLiteral("/slow.png"));
    ASSERT_TRUE(WaitFor([this] { return search->WebBrowser1->ReadyState() == READYSTATE_COMPLETE; }));
    // The early window is dropped, not put off: even after the page has finished, its address is
    // never asked for.
    EXPECT_FALSE(server.Requests().contains("/early.html"));

    search->WebBrowser1->RunScriptAndWait(QStringLiteral("window.open('/late.html'); true"));
    ASSERT_TRUE(WaitFor([this] { return search->PageControl->count() == 2; }));
    // Until its own page gives a title, the new tab carries the caption of the tab that opened it.
    EXPECT_EQ(search->PageControl->tabText(1), QStringLiteral("Opener..."));
    ASSERT_TRUE(WaitFor([this] { return server.Requests().contains("/late.html"); }));
    TWebbrowser* child = search->ActiveBrowser();
    // The script below has to run in the new page, so the test first waits for its address and
    // then for it to finish loading.
    ASSERT_TRUE(WaitFor([&] { return child->LocationURL() == server.Origin() + "/late.html"; }));
    // The page it opened closes its window: that only blanks its tab.
    ASSERT_TRUE(WaitFor([&] { return child->ReadyState() == READYSTATE_COMPLETE; }));
    // A page may close its own window, but here that must remove neither the tab nor the search
    // window around it.
    child->RunScriptAndWait(QStringLiteral("window.close(); true"));
    EXPECT_TRUE(WaitFor([&] { return child->LocationURL() == "about:blank"; }));
    EXPECT_EQ(search->PageControl->count(), 2);
    EXPECT_TRUE(search->isVisible());
}

TEST_F(SearchBrowser, CtrlNDuplicatesInTheSearchWindowAndAcquiresInTheMainWindow)
{
    int acquired = 0;
    // Stands in for the acquire command and counts its calls, so the test needs no scanner.
    form->AttachCommand(QStringLiteral("ToolButton50Click"), [&acquired] { ++acquired; });
    form->show();
    form->activateWindow();
    // Shortcuts go to the active window, so a key sent before this one is active could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(acquired, 1);

    server.Serve(QStringLiteral("/a.html"), "text/html", ColourPage(QStringLiteral("A"), QStringLiteral("#fff")));
    Open();
    Go(QStringLiteral("/a.html"));
    // The key is pressed in the address field, which has the focus while someone types. It must
    // still reach the search window's command and must not set off the main window's.
    QTest::keyClick(search->Edit1, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(search->PageControl->count(), 2);
    EXPECT_EQ(acquired, 1);
    Close();

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // With the search window closed, the same keys belong to the main window again, and the count
    // goes from 1 to 2.
    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(acquired, 2);
}
