// The main window's life: the first run's settings, the one deferred start-up,
// the album menus, the command-line file, bad settings and closing mid-build.
#include "WindowFixture.h"

#include "main/foldertree/ShellTree.h"
#include "main/viewer/ViewForm.h"
#include "main/window/About.h"
#include "platform/core/SafeWrite.h"
#include "platform/forms/Controls.h"
#include "platform/win/Clipboard.h"
#include "tests/main/window/MainDoor.h"
#include "tests/platform/win/SmallDisk.h"
#include "tests/support/Fixtures.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVideoWidget>
#include <cerrno>

namespace {

// Runs the main window through start, use and close, and checks what it reads from and writes to
// its settings file. A test that needs a saved state puts the file in place first, then calls
// StartUp, or CreateWindow where the deferred part must not have run yet. It looks at the window
// through its named controls and through Door, and after CloseWindow reads the settings back.
// Dialog handlers and write faults have to be in place before the action that meets them, since
// the dialog or the write happens inside that call.
class StartUpTest : public WindowFixture {
protected:
    // Has to be called before the window is made. The text is stored as given, so callers write
    // the "\r\n" line ends themselves.
    void WriteSettings(const QString& text)
    {
        WriteBytes(AppData + QStringLiteral("\\VazivEvurude.ini"), text.toUtf8());
    }
};

TEST_F(StartUpTest, FirstRunShowsDefaultsAndClosingWritesTheExactSettings)
{
    StartUp();
    // An enabled category has a full-height button with its caption. A disabled one shrinks to a
    // height of 1 and loses its text, as the saved-state test below shows with Sport.
    for (QToolButton* button : CategoryButtons(*form)) {
        EXPECT_TRUE(button->isEnabled());
        EXPECT_FALSE(button->text().isEmpty());
        EXPECT_EQ(button->height(), 28);
    }
    EXPECT_TRUE(form->QuickSaveOpen());
    EXPECT_EQ(Control<QToolButton>(*form, "LMDSpeedButton19")->toolTip(), QStringLiteral("Close Quick Save"));
    EXPECT_EQ(Door(*form).ShownCatalogue().SortType, QStringLiteral("byName"));
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox2")->count(), 0);
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox1")->count(), 0);
    EXPECT_TRUE(form->FoldersPageShowing());
    EXPECT_EQ(Control<QLabel>(*form, "LMDGlyphLabel1")->text(), QStringLiteral("1. Choose Folder..."));
    EXPECT_TRUE(Door(*form).ShownCatalogue().CurrentFolder().isEmpty());
    EXPECT_FALSE(Control<TThumbList>(*form, "ThumbListView")->isVisibleTo(form.get()));
    EXPECT_FALSE(Control<TPanel>(*form, "Panel19")->isVisibleTo(form.get()));
    EXPECT_EQ(Control<TPanel>(*form, "Panel2")->Caption(), QString());  // nothing to say before a folder is chosen
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pixvale v.1.1"));
    EXPECT_GE(form->width(), 987);
    EXPECT_EQ(form->height(), 689);
    preferences->EnsureContents();  // the controls are made on the dialog's first show
    EXPECT_EQ(preferences->ScrSpinEdit->value(), 200);

    // Taken while the window is still open, because the width is only known to be at least 987.
    // The expected text holds zeros for both sizes, and a width of 987 turns its "WindowWidth=0"
    // into "WindowWidth=987".
    const QSize size = form->size();
    CloseWindow();
    const QString expected
        = QString::fromUtf8(FirstRunSettings())
              .replace(QStringLiteral("WindowWidth=0"), QStringLiteral("WindowWidth=%1").arg(size.width()))
              .replace(QStringLiteral("WindowHeight=0"), QStringLiteral("WindowHeight=%1").arg(size.height()));
    EXPECT_EQ(SettingsText(), expected);
}

TEST_F(StartUpTest, AFirstStartShowsEveryRibbonPageAndTheQuickSavePanelWhole)
{
    StartUp();
    // Geometry is final only after the pending layout events have run, here and again after each
    // change of page.
    QCoreApplication::processEvents();
    for (int page = 0; page < Control<QTabWidget>(*form, "PageControl21")->count(); ++page) {
        Control<QTabWidget>(*form, "PageControl21")->setCurrentIndex(page);
        QCoreApplication::processEvents();
        const auto* scroller = qobject_cast<QScrollArea*>(Control<QTabWidget>(*form, "PageControl21")->widget(page));
        ASSERT_NE(scroller, nullptr);
        // A scroll bar with a maximum of 0 has nowhere to go, which means the page's content fits
        // the width of the view.
        EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0)
            << Control<QTabWidget>(*form, "PageControl21")->tabText(page).toStdString();
        // Finds cut-off buttons one by one, so that a failure names the button. QRect::right() is
        // left plus width minus 1: a button at 0 with a width of 100 ends at 99.
        for (const QToolButton* button : scroller->widget()->findChildren<QToolButton*>())
            EXPECT_LE(button->geometry().right(), scroller->viewport()->width()) << button->objectName().toStdString();
    }
    EXPECT_TRUE(Control<QWidget>(*form, "Panel5")->isVisible());
    EXPECT_EQ(Control<QWidget>(*form, "Panel5")->width(), 158);
    EXPECT_TRUE(Control<QLabel>(*form, "LMDGlyphLabel3")->isVisible());
    EXPECT_EQ(Control<QLabel>(*form, "LMDGlyphLabel3")->text(), QStringLiteral("3. Save to Album"));
    EXPECT_TRUE(CategoryButton(*form, 1)->isVisible());
    // Maps the panel's right edge into window coordinates. In a window 987 wide it must lie at 947
    // or further right, so the panel is docked at the right side.
    EXPECT_GE(
        Control<QWidget>(*form, "Panel5")->mapTo(form.get(), QPoint(Control<QWidget>(*form, "Panel5")->width(), 0)).x(),
        form->width() - 40);
}

TEST_F(StartUpTest, AMaximisedWindowComesBackMaximisedAndKeepsItsOwnSize)
{
    StartUp();
    // The size is set before maximising, so that the window has a normal size of its own to return
    // to. That size, not the maximised one, must reach the settings.
    form->resize(1100, 700);
    form->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->isMaximized());
    CloseWindow();
    EXPECT_TRUE(
        SettingsText().contains(QStringLiteral("WindowMaximized=1\r\nWindowWidth=1100\r\nWindowHeight=700\r\n")))
        << SettingsText().toStdString();

    StartUp();
    EXPECT_TRUE(form->isMaximized());
    // Leaving the maximised state shows whether the saved size was restored beneath it. The events
    // have to run before the new size can be read.
    form->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->size(), QSize(1100, 700));
    CloseWindow();
    EXPECT_TRUE(
        SettingsText().contains(QStringLiteral("WindowMaximized=0\r\nWindowWidth=1100\r\nWindowHeight=700\r\n")));
    // A third start covers the other value of the flag: WindowMaximized=0 must give a normal
    // window of the same size.
    StartUp();
    EXPECT_FALSE(form->isMaximized());
    EXPECT_EQ(form->size(), QSize(1100, 700));
}

TEST_F(StartUpTest, SavedStateComesBackOnTheNextStart)
{
    MakeFolder(QStringLiteral("C:\\photos"));
    WritePicture(QStringLiteral("C:\\photos\\a.bmp"), 20, 10, Qt::red);
    // The values differ from those of a first run, so a setting that was not read shows up: Time
    // is 9 where the default is 5, and the sort is bySize instead of byName.
    WriteSettings(QStringLiteral("[Preferences]\r\nSaveManager=1\r\nTime=9\r\nShadow=1\r\n"
                                 "[Buttons]\r\nSport=0\r\nArt=1\r\n[Sorted]\r\nType=bySize\r\n"
                                 "[Show]\r\nDirectoryOne=C:\\photos\r\nTabs=1\r\n"));
    StartUp();
    FinishBuild();
    EXPECT_TRUE(form->QuickSaveOpen());
    EXPECT_EQ(Control<QToolButton>(*form, "LMDSpeedButton19")->toolTip(), QStringLiteral("Close Quick Save"));
    EXPECT_EQ(CategoryButton(*form, 8)->height(), 1);  // Sport
    EXPECT_TRUE(CategoryButton(*form, 8)->text().isEmpty());
    EXPECT_FALSE(CategoryButton(*form, 8)->isEnabled());
    EXPECT_EQ(CategoryButton(*form, 12)->text(), QStringLiteral("Art"));
    preferences->EnsureContents();  // the controls are made on the dialog's first show
    EXPECT_EQ(preferences->SlideUpDown->value(), 9);
    EXPECT_EQ(preferences->StaticText1->text(), QStringLiteral("9"));
    EXPECT_TRUE(preferences->ShadowBox->isChecked());
    EXPECT_EQ(Door(*form).ShownCatalogue().SortType, QStringLiteral("bySize"));
    // The catalogue holds the folder with a closing backslash, while the settings and the combo
    // box have it without one.
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), QStringLiteral("C:\\photos\\"));
    EXPECT_EQ(form->RowCount(), 1);
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox2")->currentText(), QStringLiteral("C:\\photos"));
}

TEST_F(StartUpTest, DeferredStartUpRunsOnceOnTheFirstActivation)
{
    WriteSettings(QStringLiteral("[Show]\r\nDirectoryTwo=F:\\x\r\n"));
    // Leaves the start-up undone: Panel19 not yet hidden and ComboBox1 still empty are the signs
    // of that below, and DirectoryTwo supplies the one entry the combo box gets when it runs.
    CreateWindow();
    // The start-up runs from the event loop some 10 ms after its activation:
    // ten times that without it shows that none is on its way.
    const auto runEvents = [] { QTest::qWait(100); };
    // An activation while the window has stepped aside must not set off the start-up, nor use up
    // its single run: the later activation still has to bring it.
    Door(*form).StepAsideForScreenshot();
    form->FormActivate();
    runEvents();
    // Asks isHidden() and not isVisible(), because a child of a window that is not shown is never
    // visible, whether it was hidden itself or not.
    EXPECT_FALSE(Control<TPanel>(*form, "Panel19")->isHidden());
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox1")->count(), 0);
    Door(*form).ComeBackFromScreenshot();

    form->show();
    form->FormActivate();
    EXPECT_FALSE(Control<TPanel>(*form, "Panel19")->isHidden());  // not within the activation
    QElapsedTimer clock;
    clock.start();
    // Waits for the panel to go, for at most five seconds, so a start-up that never comes fails
    // the next check and does not hang the test.
    while (!Control<TPanel>(*form, "Panel19")->isHidden() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox1")->count(), 1);
    EXPECT_EQ(Control<QTabWidget>(*form, "PageControl1")->currentWidget(),
              Control<QWidget>(*form, "TabSheet1"));  // the start-up's page

    // The user turns to the albums; back from a dialog the window is activated
    // again, and the start-up does not run again to turn the page back.
    Control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(Control<QWidget>(*form, "TabSheet2"));
    form->FormActivate();
    runEvents();
    EXPECT_EQ(Control<QTabWidget>(*form, "PageControl1")->currentWidget(), Control<QWidget>(*form, "TabSheet2"));
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox1")->count(), 1);
}

TEST_F(StartUpTest, AlbumMenusPairCaptionsAndPicturesByPosition)
{
    // The two PP3 sections list their keys in opposite orders on purpose. Pairing by position
    // gives Beta 120 and Alpha 130; pairing by key would give Beta 130 and Alpha 120.
    WriteSettings(QStringLiteral("[PP3]\r\nBeta=Beta\r\nAlpha=Alpha\r\n"
                                 "[PP3Image]\r\nAlpha=120\r\nBeta=130\r\n"
                                 "[PP5]\r\nRoses=Roses\r\nTulips=Tulips\r\n"
                                 "[PP5Image]\r\nRoses=200\r\n"));
    CreateWindow();
    // Skips the built-in albums at the head of the menu, leaving the stored ones in the order of
    // the file.
    const QList<QAction*> architecture = AlbumMenu(*form, 3)->actions().mid(BuiltInAlbums);
    ASSERT_EQ(architecture.size(), 2);
    EXPECT_EQ(architecture[0]->property("Caption").toString(), QStringLiteral("Beta"));
    EXPECT_EQ(architecture[0]->property("ImageIndex").toInt(), 120);
    EXPECT_EQ(architecture[1]->property("Caption").toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(architecture[1]->property("ImageIndex").toInt(), 130);
    // A picture section with fewer keys gives the missing partner picture 0.
    const QList<QAction*> plants = AlbumMenu(*form, 5)->actions().mid(BuiltInAlbums);
    ASSERT_EQ(plants.size(), 2);
    EXPECT_EQ(plants[0]->property("ImageIndex").toInt(), 200);
    EXPECT_EQ(plants[1]->property("Caption").toString(), QStringLiteral("Tulips"));
    EXPECT_EQ(plants[1]->property("ImageIndex").toInt(), 0);
    // The six built-in albums come first; the other menus hold only them.
    QMenu* menu = AlbumMenu(*form, 3);
    EXPECT_EQ(menu->objectName(), QStringLiteral("PopupMenu4"));
    ASSERT_EQ(menu->actions().size(), 8);
    EXPECT_EQ(menu->actions()[0]->property("Caption").toString(), QStringLiteral("Historical"));
    EXPECT_EQ(AlbumMenu(*form, 1)->actions().size(), 6);
    EXPECT_EQ(AlbumMenu(*form, 16)->actions()[4]->property("ImageIndex").toInt(), 95);
    // A stored item runs its category's handler with itself as the sender.
    EXPECT_TRUE(architecture[0]->isEnabled());
    QAction* chosen = nullptr;
    // Attached after the menus were built, so the items must reach the category's current handler
    // when they are triggered.
    form->AttachCategoryHandler(3, [&](QAction* item) { chosen = item; });
    architecture[1]->trigger();
    EXPECT_EQ(chosen, architecture[1]);
}

TEST_F(StartUpTest, FileArgumentOpensItsFolderWithTheFileSelected)
{
    MakeFolder(QStringLiteral("C:\\photos"));
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        WritePicture(QStringLiteral("C:\\photos\\") + QLatin1String(name), 30, 20, Qt::green);
    // The saved folder is C:\, not the one holding the file, so a start that followed the settings
    // would fail the check of the current folder.
    WriteSettings(QStringLiteral("[Show]\r\nTabs=2\r\nDirectoryOne=C:\\\r\n"));
    // The argument is a path of the host system, yet the catalogue must show C:\photos\, so the
    // start has to translate it back.
    const QStringList arguments{Native(QStringLiteral("C:\\photos\\b.bmp"))};

    // Built on the first start, from the cache on the second.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "built" : "from the cache");
        StartUp(arguments);
        // The timer drives the build. It runs on the first start, and is off on the second because
        // the list is ready from the cache.
        EXPECT_EQ(form->Timer1Enabled(), run == 0);
        FinishBuild();
        EXPECT_TRUE(form->FoldersPageShowing());
        EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), QStringLiteral("C:\\photos\\"));
        ASSERT_EQ(form->RowCount(), 3);
        // Focus, selection and preview are checked separately. In name order b.bmp is row 1, so a
        // start that merely took the first row would show a.bmp.
        EXPECT_EQ(form->RowText(form->ItemIndex()), QStringLiteral("b.bmp"));
        EXPECT_EQ(Control<TThumbList>(*form, "ThumbListView")->selectedItems().size(), 1);
        EXPECT_TRUE(form->RowSelected(1));
        EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("b.bmp"));
        // The request must be used up once the file is selected, or it would still be pending for
        // the next folder.
        EXPECT_FALSE(Door(*form).ShownCatalogue().OpenFileRequest);
        // Closing comes before the windows are released, and the next round then starts with a new
        // window.
        CloseWindow();
        preferences.reset();
        form.reset();
    }
}

TEST_F(StartUpTest, BadSettingsOrMissingFoldersNeverStopTheStart)
{
    struct Case {
        const char* name;
        QByteArray settings;
    };
    // The garbage has an explicit length because it begins with a zero byte: without it QByteArray
    // would stop there and be empty. The 13 bytes are the twelve written ones and the literal's
    // closing zero.
    const Case cases[] = {
        {"binary garbage", QByteArray("\x00\xff\xfe[[[=\x01\x02\r\n\x00", 13)},
        {"a folder that is gone", "[Show]\r\nDirectoryOne=C:\\gone\\away\r\nDirectoryTwo=Q:\\x\r\nTabs=1\r\n"},
        {"a drive that is gone", "[Show]\r\nDirectoryOne=Q:\\photos\r\nTabs=2\r\n"},
        {"values that are no numbers", "[Preferences]\r\nTime=soon\r\nThumbRect=red\r\nFontSize=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written as raw bytes, since bytes such as 0xff are not valid UTF-8 and would not survive
        // a round trip through QString.
        WriteBytes(AppData + QStringLiteral("\\VazivEvurude.ini"), c.settings);
        StartUp();
        EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
        EXPECT_EQ(form->RowCount(), 0);
        preferences->EnsureContents();  // the controls are made on the dialog's first show
        // "Time=soon" must fall back to 5 and "ThumbRect=red" to black, the same values that the
        // cases without these keys get.
        EXPECT_EQ(preferences->SlideUpDown->value(), 5);
        EXPECT_EQ(Door(*form).CellColours().Rect, clBlack);
        CloseWindow();
        preferences.reset();
        form.reset();
    }
}

TEST_F(StartUpTest, UnreadableSettingsAreReportedAtStartAndKept)
{
    // A folder in the settings file's place cannot be read, even by root.
    MakeFolder(AppData + QStringLiteral("\\VazivEvurude.ini\\kept"));
    StartUp();
    EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
    // One message is expected for the whole start. The size is asserted first because the text is
    // then read from index 0.
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    const QString text = dialogs->Messages()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("VazivEvurude.ini"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nThe program starts with its default settings and cannot save them.")))
        << text.toStdString();
    CloseWindow();
    // The inner folder shows that closing neither removed nor replaced what stands in the file's
    // place.
    EXPECT_TRUE(QFileInfo(Native(AppData + QStringLiteral("\\VazivEvurude.ini\\kept"))).isDir());
}

TEST_F(StartUpTest, ClosingDuringABuildStopsItAndStillWritesTheSettings)
{
    MakeFolder(QStringLiteral("C:\\many"));
    for (int i = 0; i < 6; ++i)
        WritePicture(QStringLiteral("C:\\many\\p%1.bmp").arg(i), 40, 30, Qt::blue);
    StartUp();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\many")));
    // BrowseTo returns with the build still going: the timer is on and fewer than the six rows are
    // there. Without this the close would not interrupt anything.
    ASSERT_TRUE(form->Timer1Enabled());
    EXPECT_LT(form->RowCount(), 6);
    CloseWindow();
    // CloseWindow does not destroy the form, so its timer can still be asked afterwards.
    EXPECT_FALSE(form->Timer1Enabled());
    EXPECT_TRUE(SettingsText().contains(QStringLiteral("DirectoryOne=C:\\many\r\n")));
    // The unfinished build left no cache that could pass for a whole one.
    EXPECT_FALSE(Door(*form).ShownCatalogue().CacheIsCurrent(QStringLiteral("C:\\many\\")));
}

TEST_F(StartUpTest, ClosingAndThePreferencesWriteTheSettingsOnce)
{
    StartUp();
    // A second write of the file in one routine would fail and be reported.
    {
        // The last argument lets one write of the file through before the fault strikes. Each
        // routine gets its own block, and with it a fresh allowance of one.
        WriteFault secondWrite(EIO, QStringLiteral("VazivEvurude.ini"), 1);
        // Stands in for the user pressing OK. It has to be registered before the click, because
        // the dialog opens and ends within it.
        dialogs->OnFormOf<TPreferencesForm>([](TPreferencesForm& dialog) { dialog.ModalResult = mrOk; });
        form->ToolButton14Click();
        EXPECT_EQ(secondWrite.Failures(), 0);
    }
    {
        WriteFault secondWrite(EIO, QStringLiteral("VazivEvurude.ini"), 1);
        CloseWindow();
        EXPECT_EQ(secondWrite.Failures(), 0);
    }
    // No message means that the one write each routine did make succeeded too.
    EXPECT_TRUE(dialogs->Messages().empty());
    EXPECT_TRUE(SettingsText().contains(QStringLiteral("\r\nShadow=0\r\n")));       // the preferences' key
    EXPECT_TRUE(SettingsText().contains(QStringLiteral("\r\nViewFileBar=1\r\n")));  // closing's key
}

TEST_F(StartUpTest, ClosingOnAFullDiskKeepsTheSettingsAndSaysWhy)
{
    const QByteArray saved = "[Show]\r\nDirectoryOne=C:\\\r\nTabs=1\r\n[PP3]\r\nCastles=Castles\r\n";
    WriteBytes(AppData + QStringLiteral("\\VazivEvurude.ini"), saved);
    StartUp();
    // With no allowance given, already the first write of the settings fails with "disk full".
    WriteFault full(ENOSPC, QStringLiteral("VazivEvurude.ini"));
    CloseWindow();
    // The old file must survive byte for byte, including the [PP3] section, which a half-finished
    // write could have lost.
    EXPECT_EQ(ReadBytes(AppData + QStringLiteral("\\VazivEvurude.ini")), saved);
    // Hidden files are listed as well, so a temporary file left beside the settings would be
    // noticed.
    EXPECT_EQ(QDir(Native(AppData)).entryList(QDir::Files | QDir::Hidden), QStringList({"VazivEvurude.ini"}));
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text,
              QStringLiteral("Cannot write file \"D:\\appdata\\Pixvale\\VazivEvurude.ini\". No space left on device"));
}

TEST_F(StartUpTest, AFullDataFolderOutsideEveryDriveKeepsTheSettingsAndSaysWhy)
{
    SmallDisk disk(128);
    if (!disk.Mounted())
        GTEST_SKIP() << SmallDisk::NeedsRoot;
    // Set before StartUp, so that this start already keeps its settings on the small disk.
    qputenv("PIXVALE_APPDATA", QFile::encodeName(disk.Native()));  // the fixture puts it back
    const QString settings = disk.Native(QStringLiteral("Pixvale/VazivEvurude.ini"));
    // The first round runs while there is still room, and leaves a complete settings file to
    // compare with later.
    StartUp();
    CloseWindow();
    preferences.reset();
    form.reset();
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Two empty files would be equal as well, so the later comparison proves something only if
    // there is content now.
    ASSERT_FALSE(before.isEmpty());

    disk.Fill();
    StartUp();
    // Browsing to a folder changes what closing wants to save as DirectoryOne, so an unchanged
    // file afterwards means that the write failed and the old content was kept.
    MakeFolder(QStringLiteral("C:\\photos"));
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
    CloseWindow();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QDir(disk.Native(QStringLiteral("Pixvale"))).entryList(QDir::Files | QDir::Hidden),
              QStringList({"VazivEvurude.ini"}));
    ASSERT_FALSE(dialogs->Messages().empty());
    // Checks the last message and allows others before it. The path is the host's own, as this
    // folder lies on none of the program's drives.
    EXPECT_EQ(dialogs->Messages().back().text,
              QStringLiteral("Cannot write file \"%1\". No space left on device").arg(settings));
    // The windows are fixture members and would outlive the local disk, so they are released
    // before it goes out of scope.
    preferences.reset();
    form.reset();
}

TEST_F(StartUpTest, PasteImageFollowsTheClipboard)
{
    StartUp();
    int pasted = 0;
    form->AttachCommand(Control<QAction>(*form, "PasteImage1"), [&] { ++pasted; });
    // The clipboard holds text before the watching begins, so the first check, made without
    // running events, shows that WatchClipboard sets the item's state at once.
    Win::SetClipboardText(QStringLiteral("words"));
    form->WatchClipboard();
    EXPECT_FALSE(Control<QAction>(*form, "PasteImage1")->isEnabled());

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    QGuiApplication::clipboard()->setImage(picture);
    // The news of a changed clipboard may arrive through the event loop, so the events run before
    // the item's state is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Control<QAction>(*form, "PasteImage1")->isEnabled());
    Control<QAction>(*form, "PasteImage1")->trigger();
    EXPECT_EQ(pasted, 1);

    Win::SetClipboardText(QStringLiteral("words again"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Control<QAction>(*form, "PasteImage1")->isEnabled());
}

TEST_F(StartUpTest, AboutBoxShowsTheNameAndVersion)
{
    StartUp();
    QString shown;
    // Runs while the box is open, reads its labels and clicks OK. Without the click the box would
    // have nothing here to end it with mrOk.
    dialogs->OnFormOf<TAboutBox>([&](TAboutBox& box) {
        shown = box.ProductName->text() + QLatin1Char(' ') + box.Version->text();
        box.OKButton->click();
    });
    form->ToolButton153Click();
    ASSERT_EQ(dialogs->Forms().size(), 1u);
    EXPECT_EQ(dialogs->Forms()[0].caption, QStringLiteral("About"));
    EXPECT_EQ(dialogs->Forms()[0].result, mrOk);
    EXPECT_EQ(shown, QStringLiteral("Pixvale Version 1.1"));
    EXPECT_TRUE(about->ProductName->font().bold());
}

// The About box scales its part of the splash picture when it first shows, not
// when the program starts; it keeps its size either way.
TEST_F(StartUpTest, TheAboutBoxMakesItsPictureOnItsFirstShow)
{
    StartUp();
    // No labels before the first show means that the contents have not been made yet, while the
    // size is already the final 320 x 190.
    EXPECT_TRUE(about->findChildren<QLabel*>().isEmpty());
    EXPECT_EQ(about->size(), QSize(320, 190));
    QSize shownSize;
    QSize picture;
    // The sizes are copied out while the box is showing, and compared after it has closed.
    dialogs->OnFormOf<TAboutBox>([&](TAboutBox& box) {
        shownSize = box.size();
        picture = box.ProgramIcon->pixmap().size();
        box.OKButton->click();
    });
    form->ToolButton153Click();
    EXPECT_EQ(shownSize, QSize(320, 190));
    EXPECT_EQ(picture, QSize(95, 87));
}

// The heavy parts of windows not shown yet wait for their first show: a
// started main window beside the viewer and the preferences holds no file
// chooser, colour picker or video surface; a colour dialog shows its picker
// with its colour when it runs.
TEST_F(StartUpTest, WindowsNotShownBuildNoChooserPickerOrVideoSurface)
{
    StartUp();
    // Made but not shown, so its widgets are part of the search below. The main form serves as all
    // four constructor arguments.
    TViewForm viewer(*form, *form, *form, *form);
    // allWidgets() includes hidden widgets and those without a parent, so a part built early is
    // found wherever it hangs.
    for (QWidget* widget : QApplication::allWidgets()) {
        EXPECT_FALSE(qobject_cast<QFileDialog*>(widget)) << widget->objectName().toStdString();
        EXPECT_FALSE(qobject_cast<QColorDialog*>(widget)) << widget->objectName().toStdString();
        EXPECT_FALSE(qobject_cast<QVideoWidget*>(widget)) << widget->objectName().toStdString();
    }

    preferences->EnsureContents();  // the controls are made on the dialog's first show
    TColorDialog* colours = preferences->ColorDialog1;
    // Set before Execute, so that the picker has to open with red. The handler reads that colour
    // first and then picks another.
    colours->Color = clRed;
    QColor shown;
    dialogs->OnFormOf<TColorDialog>([&](TColorDialog& dialog) {
        auto* picker = dialog.findChild<QColorDialog*>();
        ASSERT_TRUE(picker);
        shown = picker->currentColor();
        picker->setCurrentColor(QColor(0, 0x80, 0));
        dialog.ModalResult = mrOk;
    });
    EXPECT_TRUE(colours->Execute());
    EXPECT_EQ(shown, QColor(Qt::red));
    // clGreen is the dark green 0, 128, 0 chosen in the picker, not Qt::green with 255. It shows
    // that OK carries the picker's colour back into Color.
    EXPECT_EQ(colours->Color, clGreen);
}

}  // namespace
