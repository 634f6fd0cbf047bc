// The main window's life: creation (command line, data folders, album menus),
// first show, the one deferred start-up, closing with the settings write, and
// the clipboard watch that enables "Paste Image".
#include "formats/exif/ImgData.h"
#include "main/dialogs/DialogShared.h"
#include "main/foldertree/ShellTree.h"
#include "main/settings/Settings.h"
#include "main/shared/ThumbList.h"
#include "main/window/PreviewPane.h"
#include "main/window/Splash.h"
#include "main/window/Unit1.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/forms/Dialogs.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Shell.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <stdexcept>

TForm1* Form1 = nullptr;

TForm1::TForm1(const QStringList& arguments, UserPreferences& preferences, QWidget* parent)
    : TForm(parent), shown_(*this), Panel3(new PreviewPane), FilterGraph1(Panel3->Video()->Graph()), Timer1(75, false),
      Timer2(10, false), preferences_(preferences)
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    BuildWindow();
    AttachFolderCommands();
    AttachMarkCommands();
    AttachViewerCommands();
    AttachFileCommands();
    AttachQuickSaveCommands();
    // Thumbnail building takes a photo's embedded thumbnail while "Use
    // Thumbnails from Daviv" is on.
    Cat.ExifThumbnail = ReadEmbeddedThumbnail;
    Timer1.OnTimer = [this] {
        Application->HandleExceptions([this] {
            Cat.Timer1Tick();
            ThumbListView->LayOutNewRows();  // the tick's thumbnails are shown as they come
        });
    };
    Timer2.OnTimer = [this] { Application->HandleExceptions([this] { Timer2Timer(); }); };
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == shownPage_)
            return;
        if (FolderChangeRefused()) {
            PageControl1->setCurrentIndex(shownPage_);
            return;
        }
        const int left = shownPage_;
        shownPage_ = index;
        Application->HandleExceptions([&] {
            if (left == 0)
                TabSheet1Hide();
            else
                TabSheet2Hide();
            if (index == 0)
                TabSheet1Show();
            else
                TabSheet2Show();
        });
    });
    // The list's colours follow the preferences as the dialog changes them.
    connect(&preferences_, &UserPreferences::Changed, this, [this] {
        const Settings::PreferenceValues& values = preferences_.Values();
        ThumbRect = values.thumbRect;
        ThumbBack = values.thumbBack;
        ThumbView = values.thumbView;
        ThumbSelected = values.thumbSelected;
    });
    FormCreate(arguments);
}

TForm1::~TForm1()
{
    Timer1.Enabled = false;
    Timer2.Enabled = false;
    // Leaving the clipboard watch.
    disconnect(clipboardWatch_);
    RefreshMainTrees = nullptr;
    if (Form1 == this)
        Form1 = nullptr;
}

QString TForm1::SettingsFile() const { return Settings::SettingsFilePath(AppDataFolder); }

void TForm1::FormCreate(const QStringList& arguments)
{
    if (!arguments.isEmpty()) {
        Cat.OpenFileRequest = true;
        const QFileInfo argument(arguments.first());
        Cat.CommandLineFile = ToDrivePath(argument.absoluteFilePath());
        // A folder opens itself: its path with a backslash names no file in it.
        if (argument.isDir())
            Cat.CommandLineFile = IncludeTrailingBackslash(Cat.CommandLineFile);
    }
    ScreenshotMode = false;
    AppDataFolder = Win::SpecialFolderPath(Win::CSIDL_COMMON_APPDATA) + QStringLiteral("\\Pixvale");
    if (!DirectoryExists(AppDataFolder))
        ForceDirectories(AppDataFolder);
    ThumbCacheFolder = AppDataFolder + QStringLiteral("\\") + QStringLiteral("BaseThumbnail\\");
    if (!DirectoryExists(ThumbCacheFolder))
        ForceDirectories(ThumbCacheFolder);
    Cat.ThumbCacheFolder = ThumbCacheFolder;
    SlideshowMode = false;

    // One read of the settings file for the 18 album menus; a file that
    // cannot be read leaves the built-in albums only.
    const TMemIniFile ini(SettingsFile());
    for (int n = 1; n <= CategoryCount; ++n)
        for (const Settings::AlbumItem& item : Settings::ReadAlbumItems(ini, n))
            AddAlbumItem(n, item.caption, item.imageIndex);
    PlaceWindow(Settings::ReadWindowPlacement(ini));
}

void TForm1::FormShow()
{
    if (ScreenshotMode)
        return;
    SlideshowMode = false;
    Panel2Resize();
    // Shown again later (after the window was hidden), it keeps what it shows.
    if (Initialized)
        return;
    Cat.ClearCatalogue();
    ListView1->clear();
    LMDGlyphLabel1->setText(QStringLiteral("1. Create Daviv Archive"));
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    FormResize();
}

void TForm1::FormActivate()
{
    if (ScreenshotMode || activatedOnce_)
        return;
    activatedOnce_ = true;
    Timer2.Enabled = true;
    Panel19->repaint();
}

void TForm1::Timer2Timer()
{
    Timer2.Enabled = false;
    Initialize();
}

void TForm1::ApplyStartUpSettings(const TCustomIniFile& ini)
{
    // A settings file that cannot be read gives the defaults of a first run.
    const Settings::MainWindowValues values = Settings::ReadStartUp(ini, fsBold);
    ApplyCategoryButtons(values.buttons);
    SetQuickSaveOpen(values.saveManager);
    Cat.SortType = values.sortType;
    AddHistory(ComboBox2, values.directoryOne);
    AddHistory(ComboBox1, values.directoryTwo);
    ApplyPreferences(values.preferences);
}

void TForm1::Initialize()
{
    Initialized = true;
    ScanArchiveDrives();
    const TMemIniFile ini(SettingsFile());
    ApplyStartUpSettings(ini);
    if (const QString error = ini.ReadError(); !error.isEmpty())
        ::ShowMessage(
            QStringLiteral("%1\r\nThe program starts with its default settings and cannot save them.").arg(error));

    // The archive drive: the one the album history names, else the first.
    const QString drive = ComboBox1->currentText().left(3);
    for (int i = 0; i < ListView1->count(); ++i) {
        if (ListView1->item(i)->text() == drive) {
            ListView1->setCurrentRow(i);
            break;
        }
        ListView1->setCurrentRow(0);
    }

    if (Cat.OpenFileRequest) {
        CloseSplash();
        Panel19->hide();
        const QString folder = ExtractFilePath(Cat.CommandLineFile);
        if (!folder.isEmpty()) {
            PageControl1->setCurrentWidget(TabSheet1);
            TabSheet1Show();
            Treeview1->BrowseTo(folder);
        }
    } else {
        if (Settings::Read(ini, Settings::Tabs) == 1) {
            LMDGlyphLabel1->setText(QStringLiteral("1. Choose Folder..."));
            PageControl1->setCurrentWidget(TabSheet1);
        } else {
            LMDGlyphLabel1->setText(QStringLiteral("1. Choose Album..."));
            PageControl1->setCurrentWidget(TabSheet2);
        }
        CloseSplash();
        if (isVisible() && FoldersPageShowing() && !ComboBox2->currentText().isEmpty()) {
            Treeview1->BrowseTo(ComboBox2->currentText());
            if (Cat.Count() > 0)
                SetItemIndex(0);
            Treeview1->repaint();
        }
    }
    Panel19->hide();
    Application->ProcessMessages();
}

void TForm1::UseDialogs(const MainWindowDialogs& dialogs) { dialogs_.emplace(dialogs); }

const MainWindowDialogs& TForm1::Dialogs() const
{
    if (!dialogs_)
        throw std::logic_error("the main window has not been given the windows it opens");
    return *dialogs_;
}

void TForm1::CloseSplash()
{
    if (dialogs_ && dialogs_->splash)
        dialogs_->splash->hide();
}

void TForm1::FormCloseQuery(bool& canClose)
{
    if (commands_.Locked()) {
        // A batch works: it stops after its current file as Break stops it,
        // and the window closes once it has ended.
        canClose = false;
        closeAfterBatch_ = true;
        return;
    }
    Timer1.Enabled = false;
    Cat.StopDecodingAhead();
    if (FilterGraph1.Active())
        FilterGraph1.ClearGraph();
    Settings::MainWindowValues values;
    values.saveManager = QuickSaveOpen();
    values.preferences = preferences_.Values();
    values.preferences.thumbRect = ThumbRect;
    values.preferences.thumbBack = ThumbBack;
    values.preferences.thumbView = ThumbView;
    values.preferences.thumbSelected = ThumbSelected;
    values.viewFileBar = !Panel100->isHidden();
    values.sortType = Cat.SortType;
    values.directoryOne = ComboBox2->currentText();
    values.directoryTwo = ComboBox1->currentText();
    values.tabs = FoldersPageShowing() ? 1 : 2;
    values.window = {isMaximized(), normalGeometry().width(), normalGeometry().height()};
    try {
        TMemIniFile ini(SettingsFile());
        Settings::WriteClosing(ini, values);
        ini.UpdateFile();
    } catch (const std::exception& error) {
        // The settings could not be written: say so, and close all the same.
        Application->ShowException(error);
    }
    canClose = true;
}

void TForm1::FormClose()
{
    Panel25->Close();
    if (IsMainForm)
        QCoreApplication::quit();
}

void TForm1::Exit1Click() { close(); }

void TForm1::WatchClipboard()
{
    if (!ClipboardWatched) {
        ClipboardWatched = true;
        clipboardWatch_ = Win::OnClipboardChange(this, [this] { MainWMDrawClipBoard(); });
    }
    MainWMDrawClipBoard();
}

void TForm1::MainWMDrawClipBoard()
{
    ClipboardHoldsPicture = Win::ClipboardHasPicture();
    SetCommandRule(PasteImage1, ClipboardHoldsPicture);
    // "Paste File(s)" while the clipboard holds a list of files.
    const bool holdsFiles = Win::ClipboardHasFiles();
    for (QObject* control : CommandControls(QStringLiteral("ToolButton60Click")))
        SetCommandRule(control, holdsFiles);
}

void TForm1::AddHistory(QComboBox* combo, const QString& text)
{
    if (text.isEmpty())
        return;
    combo->addItem(text);
    combo->setCurrentIndex(combo->count() - 1);
}
