#pragma once
// TForm1, the main window: the folder and archive trees on the left with the
// preview pane below them, the thumbnail list in the centre, the quick-save
// panel on the right, the ribbon on top and the status bar below. Its members
// are defined across files by topic:
//   Unit1Layout.cpp     the controls of the window and the status bar
//   Unit1Ribbon.cpp     the ribbon pages and their command buttons, commands by handler name
//   Unit1Menus.cpp      the list's, common, video and history menus, the sort menus
//   Unit1Albums.cpp     the quick-save panel, its category buttons and album menus
//   Unit1StartUp.cpp    creation, first show, deferred start-up, closing, clipboard
//   Unit1Browse.cpp     the folder and archive trees and the page changes
//   Unit1View.cpp       what the catalogue reaches of the window (CatalogueView)
//   Unit1Door.cpp       what the commands and windows around reach of it (MainWindowDoor)
//   Unit1Thumbs.cpp     the owner-drawn thumbnail list and ThumbListViewClick
//   Unit1Preview.cpp    the preview picture with press-to-magnify, the video pane
//   Unit1Commands.cpp   preferences, help, about, select all, the ribbon's paging
//   Unit1Folders.cpp    the folder and archive commands, device changes, View Exif
//   Unit1Marks.cpp      ticks, comments, duplicates, similarity, find in list, calendar, find on disk
//   Unit1Files.cpp      the file commands: delete, rename, copy, move
//   Unit1FileClipboard.cpp  copy and paste of files, dropped files, open, save as
//   Unit1QuickSave.cpp  the quick save into albums and the quick-save manager command

#include "main/catalogue/Catalogue.h"
#include "main/catalogue/CatalogueView.h"
#include "main/catalogue/ShownFolder.h"
#include "main/settings/UserPreferences.h"
#include "main/shared/MainWindowDoor.h"
#include "main/shared/Snapshots.h"
#include "main/shared/VideoPane.h"
#include "main/window/CommandRegistry.h"
#include "main/window/MainWindowDialogs.h"
#include "main/window/WorkDisplay.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Timer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/media/FilterGraph.h"

#include <QByteArray>
#include <QKeySequence>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TCustomIniFile;
class TGraphic;
struct CameraData;
namespace Settings {
struct PreferenceValues;
struct WindowPlacement;
}  // namespace Settings

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QScrollArea;
class QSlider;
class QSplitter;
class QTabWidget;
class QToolButton;
class DeviceWatcher;
class PreviewPane;
class TDirectoryDialogForm;
class TExifForm;
class TFindDialog;
class TShellTree;
class TThumbList;

constexpr int CategoryCount = 18;
// The tags of BreakButton while a batch runs and once a stop has been asked for.
constexpr int BatchRunning = 11;
constexpr int BatchStopped = 10;

class TForm1 : public TForm, public CatalogueView, public MainWindowDoor {
    Q_OBJECT
public:
    // arguments: the command line without the program's name.
    // The window reads and changes the program's preferences in preferences.
    TForm1(const QStringList& arguments, UserPreferences& preferences, QWidget* parent = nullptr);
    ~TForm1() override;

    // --- The windows it opens ---------------------------------------------------
    // Given once by the wiring, after all of them exist (they are made after
    // this window).
    void UseDialogs(const MainWindowDialogs& dialogs);
    // The folder dialog every command that asks for a folder shows (made
    // after this window; a test or benchmark that asks for none gives none).
    void UseFolderDialog(TDirectoryDialogForm& dialog);

private:
    std::optional<MainWindowDialogs> dialogs_;
    TDirectoryDialogForm* folderDialog_ = nullptr;
    // The windows given; raises when none were.
    const MainWindowDialogs& Dialogs() const;
    // The viewer facet of the door: the viewer kept in step while it shows.
    void KeepViewerInStep(const QString& caption) override;
    void ReloadViewer() override;

    // --- Module state --------------------------------------------------------
private:
    // The shown folder with the list's selection: the catalogue and CurrentFolder.
    ShownFolder shown_;

public:
    // The application's main form: closing it ends the program.
    bool IsMainForm = false;

private:
    QString AlbumFolder;
    QString ArchiveRoot;
    QString ChosenDriveRoot;
    // The deferred start-up has run.
    bool Initialized = false;
    Catalogue& Cat = shown_.Cat;  // FolderCatalogue, CurrentFolder, SortType, ThumbLoadIndex, ...
    QString ThumbCacheFolder;
    bool SlideshowMode = false;
    bool ReadOnlyFolder = false;
    TColor ThumbRect = clBlack;
    TColor ThumbBack = clWindow;
    TColor ThumbView = clWindow;
    bool ScreenshotMode = false;
    bool TreeChangeLocked = false;
    QString AppDataFolder;
    TColor ThumbSelected = clActiveCaption;

public:
    // --- Life of the window --------------------------------------------------
    void FormActivate() override;
    void Timer2Timer();
    void WatchClipboard() override;
    // The settings file: AppDataFolder + "\VazivEvurude.ini".
    QString SettingsFile() const override;

private:
    void FormCreate(const QStringList& arguments);
    void FormShow() override;
    void Initialize();
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    void Exit1Click();
    void MainWMDrawClipBoard();

public:
    // --- Browsing ------------------------------------------------------------
    void ComboBox2Click();
    void ComboBox1Click();
    // The pointer over the drive list: the list takes the keyboard focus.
    void ListView1MouseMove(int x, int y);

private:
    void Treeview1Change();
    void ExplorerTreeChange();
    void ScanArchiveDrives();
    void ListView1Change();
    void TabSheet1Show();
    void TabSheet2Show();
    void TabSheet1Hide();
    void TabSheet2Hide();
    void ToolButton1Click();   // archive Refresh
    void SpeedButton1Click();  // folder tree Refresh
    void CopyItems1Click();
    void SpeedButton5Click();  // Folder Properties... (Folders page)
    void ExpButtonPropertiesClick();

public:
    // --- Folder and archive commands -------------------------------------------
    void SpeedButton3Click();  // Browse to Folder...
    void SpeedButton4Click();  // Delete Folder
    void SpeedButton6Click();  // Rename Folder...
    void ToolButton5Click();   // Create New Archive
    void ToolButton10Click();  // Delete Album(s)
    // Watches the mounted media; reader tells the mounts (the system's by default).
    void StartDeviceWatch(std::function<QByteArray()> reader = {});
    void ToolButton27Click();  // View Exif
    // Whether the Folders page is the one shown.
    bool FoldersPageShowing() const override;

private:
    DeviceWatcher* DeviceWatch = nullptr;
    // A medium came or went (the platform's device-change event code).
    void WMDeviceChange(unsigned eventCode);

public:
    // --- File commands ------------------------------------------------------------
    void DeleteButtonClick();
    void RenameButtonClick();
    void CopyFileButtonClick();
    void MoveFileButtonClick();
    void ToolButton63Click();  // Copy File(s)
    void ToolButton60Click();  // Paste File(s)
    void ToolButton61Click();  // Open...
    void ToolButton62Click();  // Save As...
    // Files dropped on the list (drive paths); the effect reported back to the
    // source is always a copy.
    void DropFileTarget1Drop(const QStringList& files);

    // Copy (or move) every selected file of CurrentFolder into target under a
    // free name and enter it into target's cache. Failures are reported once at
    // the end; the rows whose files were written are returned.
    std::vector<int> CopySelectedToFolder(const QString& target);

private:
    std::vector<int> MoveSelectedToFolder(const QString& target);
    // Puts the files of a list text (paths each ended by a zero character) on the clipboard.
    void CopyFilesToClipboard(const QString& listText);
    // Deletes to the Trash after the question; true when everything went.
    bool RecyclePath(const QString& path);
    bool RecycleFiles(const QStringList& paths);
    // Copies or moves the files to target (a folder, or with one file its full
    // new name); renameOnCollision takes a free name when the target exists.
    // 0 on success, else 1 with the reason in *error. written gets the targets.
    int CopyOrMoveFiles(const QStringList& paths, const QString& target, bool move, bool renameOnCollision,
                        QString* error = nullptr, QStringList* written = nullptr);

public:
    // --- Thumbnail list and preview --------------------------------------------
    void ThumbListViewClick() override;
    void ThumbListView1DrawItem(TCanvas& canvas, int index, const TRect& rect, bool selected, int columnWidth);
    void AttributesBoxClick();
    void ToolButton11Click();  // Select All
    void Image1MouseDown(Qt::MouseButton button, int x, int y);
    void Image1MouseMove(int x, int y);
    void Image1MouseUp(Qt::MouseButton button, int x, int y);
    void btPlayClick();
    void btPauseClick();
    void SpeedButton2Click();  // Rewind
private:
    void SetColumns();
    void FormResize();
    void Panel2Resize();
    void Panel19Resize();
    void Image1Progress(int stage, int percent);
    void btStopClick();
    void btFullScreenClick();
    void SoundLevelChange();
    void TrackBarTimer();
    void Panel25Resize();

public:
    // --- Commands of this window ---------------------------------------------
    void ToolButton14Click();   // Preferences: "Program..."
    void ToolButton153Click();  // About
private:
    void ToolButton152Click();  // Help
public:
    // --- Saving and command locking ----------------------------------------------
    // Locks the commands around a batch and shows the Break button, and gives
    // every control back the state its command and rule give it.
    void BlockButtons() override;
    void UnBlockButtons() override;
    void FormMouseWheel(int delta);

private:
    // Break: asks the running batch to stop after its current file (a second
    // click takes the request back).
    void BreakButtonClick();
    void PageControl21Change();
    // Applies the preference dialog's colours and font to the list and refreshes.
    void ApplyListLook();

public:
    // Commands by their handler's name. Every ribbon button and menu item is
    // bound to the name of the handler it runs (ToolButton61 and "Open File(s)..."
    // to "ToolButton61Click"); it stays disabled until that handler attaches,
    // and then follows its rule (SetCommandRule). Later work attaches a command
    // once, by name, and every button and item bound to it runs it.
    void AttachCommand(const QString& handler, std::function<void()> run) override;
    // Attaches the handler the control is bound to (an unbound control is bound
    // to its own name + "Click").
    void AttachCommand(QObject* control, std::function<void()> run);
    bool CommandAttached(const QString& handler) const override;
    bool CommandAttached(QObject* control) const;
    // The buttons and menu items bound to a handler, in the order they were made.
    QList<QObject*> CommandControls(const QString& handler) const;
    // The handler a button or menu item is bound to; empty when none.
    QString CommandHandlerName(const QObject* control) const;
    // Runs an attached command as a click does (errors go to the application's
    // handler); false when nothing is attached under that name.
    bool RunCommand(const QString& handler) override;
    // Enables an attached command while rule holds; an unattached one stays off.
    void SetCommandRule(QObject* control, bool rule);

    // --- Ticks, comments, duplicates, find in list, calendar, find on disk ---------
    // (Unit1Marks.cpp)
private:
    QComboBox* ComboBox3 = nullptr;  // "Level Difference" of the "Sort && Find" page
    TFindDialog* FindDialog = nullptr;
    void ickoff2Click();       // Tick on
    void ToolButton7Click();   // Find Duplicate
    void ToolButton66Click();  // Sort by Similarity
    void Erasetick2Click();    // Tick off
    void AddComment3Click();
    void DeleteComment3Click();
    void ToolButton26Click();  // Find in Files...
    void FindDialogShow();
    void FindDialogFind();
    void FindDialogClose();
    void ToolButton52Click();  // Calendar...
    void ToolButton57Click();  // Find on Disk...
    // Adds the level combo box to the ribbon and attaches these commands.
    void AttachMarkCommands();

public:
    // --- The viewer and the compare window ----------------------------------------
    void ThumbListViewDblClick();
    void Image1DblClick();      // "Full Screen"
    void ToolButton29Click();   // "View Slideshow"
    void CompareButtonClick();  // "Compare Images"

    // --- CatalogueView ---------------------------------------------------------
    int RowCount() const override;
    QString RowText(int row) const override;
    void ClearRows() override;
    bool RowSelected(int row) const override;
    void SetRowSelected(int row, bool selected) override;
    int ItemIndex() const override;
    void SetItemIndex(int row) override;
    bool Timer1Enabled() const override;
    bool UseThumbnailsChecked() const override;
    void AddRow(const QString& text) override;

private:
    // The frames of the snapshot commands: made by the command before its
    // dialog opens, filled by the dialog, freed by the command after saving;
    // SnapshotCount is the number taken so far.
    std::unique_ptr<SnapshotFrames> SnapshotList;
    int SnapshotCount = 0;
    void InsertRow(int row, const QString& text) override;
    void DeleteRow(int row) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void SetListVisible(bool visible) override;
    void SetCaption(CatalogueCaption which, const QString& text) override;
    void SetInfoPanelVisible(bool visible) override;
    void SetSortLockedControlsEnabled(bool enabled, bool includePages) override;
    void ClearPreview() override;
    void SetTimer1Enabled(bool enabled) override;
    void Timer1TickSoon() override;
    void ProcessMessages() override;

    // The catalogue's and the door's, reached only through them.
    void DeactivateVideo() override;
    void GetVideoPicture(TBitmap& picture) override;
    void ShowMessage(const QString& text) override;

    // --- What the viewer and the dialogs read of this window, through the door ---
    // The preview's picture (none while nothing or a video is shown).
    TGraphic* PreviewGraphic() const override;
    // The preview's file caption (Panel24) and its details line (Label6).
    QString PreviewCaption() const override;
    QString PreviewDetails() const override;
    // Stops (false) or resumes painting the preview while a window covers it.
    void SetPreviewPainting(bool on) override;
    // Shows an edited picture in the preview and paints it at once; the command
    // that opened the editing dialog saves what the preview then holds.
    void ShowInPreview(const TBitmap& picture) override;
    // The status bar's "Attributes" box is ticked: cells show the file's details.
    bool AttributesShown() const override;
    // Some row of the list is selected.
    bool AnyRowSelected() const override;
    // The selected rows of the list, ascending.
    std::vector<int> SelectedRows() const override;
    std::vector<SelectedEntry> SelectedEntries() const override { return shown_.SelectedEntries(); }
    // The name of the folder selected in the folder tree while the Folders page
    // shows, else of the archive tree's selected album.
    QString SelectedPlaceName() const override;
    // The path of that folder or album: where the open dialogs start.
    QString SelectedPlacePath() const override;
    // Shows a folder in the folder tree (an empty path leaves the tree where it is).
    void BrowseFolderTree(const QString& path) override;

    // The folder dialog: path is the folder shown first and, on OK, the chosen
    // one; false (path unchanged) on Cancel.
    bool ChooseDirectory(QString& path) override;

    // --- MainWindowDoor: reached only through the door ---------------------------
    void ShowSelectedCount() override;
    // Writes by the file's extension with the preferences' JPEG quality, PNG
    // level and key colour flag as they stand, then lets messages run once (a
    // Break click is handled before the batch reads the flag).
    void SaveBitmapByExtension(TGraphic& graphic, const QString& fileName, const CameraData* camera = nullptr) override;
    void EnterWrittenPicture(const QString& folder, const QString& fileName, TBitmap& picture) override;
    Catalogue& ShownCatalogue() override { return Cat; }
    bool ShownFolderReadOnly() const override { return ReadOnlyFolder; }
    void UpdateList() override;
    bool FolderTreesLocked() const override { return TreeChangeLocked; }
    void LockFolderTrees(bool locked) override { TreeChangeLocked = locked; }
    bool BreakAsked() const override;
    void SetPreviewCaption(const QString& caption) override;
    const TBitmap& ShowInPreviewAtDrawnSize(const TBitmap& picture) override;
    void ShowWrittenInPreview(const TBitmap& picture, const QString& path) override;
    void FitPreviewTo(int width, int height) override;
    TGraphic& LoadIntoPreview(const QString& path) override;
    void ShowWorkPanel() override;
    void HideWorkPanel() override;
    QString WorkCaption() const override;
    void SetWorkCaption(const QString& caption) override;
    TBitmap& ShowWorkPicture(TBitmap picture) override;
    void PaintWorkPicture() override;
    void ClearWorkPicture() override;
    void SetProgressVisible(bool visible) override;
    void SetProgressMax(int max) override;
    void SetProgressPosition(int position) override;
    void PaintProgress() override;
    void SetPictureGaugeVisible(bool visible) override;
    void SetPictureGaugeMax(int max) override;
    void SetPictureGaugePosition(int position) override;
    void PaintPictureGauge() override;
    void SetInfoText(const QString& text) override;
    void ShowInfo(const QString& text) override;
    void HideInfo() override;
    std::unique_ptr<SnapshotFrames>& TakenSnapshots() override { return SnapshotList; }
    int& SnapshotsTaken() override { return SnapshotCount; }
    bool TakingScreenshot() const override { return ScreenshotMode; }
    void StepAsideForScreenshot() override;
    void ComeBackFromScreenshot() override;
    void ResetTitle() override;
    void BringToFront() override;
    UserPreferences& Preferences() override { return preferences_; }
    ListColours CellColours() const override { return {ThumbRect, ThumbBack, ThumbView, ThumbSelected}; }
    void TickSelectedRows() override { ickoff2Click(); }
    QIcon CommandIcon(const QString& handler) const override;
    void FollowCommandChanges(QObject* receiver, std::function<void()> changed) override;
    bool SlideshowRunning() const override { return SlideshowMode; }
    void EndSlideshow() override { SlideshowMode = false; }
    std::vector<Settings::AlbumItem> AlbumItems(int category) const override;
    // An item added to a menu runs the category's handler.
    void AddAlbumItem(int category, const QString& caption, int imageIndex) override;
    void RemoveAlbumItem(int category, int position) override;

private:
    // --- Controls (named as the window names them) --------------------------------
    // Top: the ribbon.
    QWidget* Panel100;
    QTabWidget* PageControl21;
    QToolButton* CommonButton;
    QMenu* CommonPopupMenu;
    QAction* PasteImage1;
    QAction* Refresh1;
    QToolButton* ToolButton11;  // Select All
    QToolButton* ToolButton14;  // Program...
    QToolButton* ToolButton27;  // View Exif
    QToolButton* MoveFileButton;
    QToolButton* ToolButton22;  // Sort Ascending, with PopupMenu21
    QToolButton* ToolButton23;  // Sort Descending, with PopupMenu22
    QMenu* PopupMenu21;
    QMenu* PopupMenu22;
    QMenu* PopupMenu1;      // the list's menu
    QMenu* SortAscending1;  // its "Sort && Find" submenus
    QMenu* SortDescending1;
    QAction* MoveFiles2;
    QAction* Refresh2;
    QAction* Exit1;
    QToolButton* ToolButton152;  // Help
    QToolButton* ToolButton153;  // About

    // Left column.
    QLabel* LMDGlyphLabel1;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    TShellTree* Treeview1;
    QComboBox* ComboBox2;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton6;
    QToolButton* SpeedButton4;
    QListWidget* ListView1;
    TShellTree* ExplorerTree;
    QComboBox* ComboBox1;
    QLabel* Label5;
    QToolButton* ExpButtonProperties;
    QToolButton* ToolButton5;
    QToolButton* ToolButton10;
    QWidget* Panel1;
    QToolButton* SpeedButton1;
    QToolButton* ToolButton1;

    // The preview pane (PreviewPane.h), made with the window; the fields
    // below name its parts.
    PreviewPane* const Panel3;
    TPanel* Panel24;
    QWidget* Panel18;
    TImage* Image1;
    VideoPane* Panel25;
    TFilterGraph& FilterGraph1;
    QSlider* SoundLevel;
    QLabel* Label6;
    TVideoWindow* VideoWindow1;
    QToolButton* SpeedButton2;
    QLabel* Label7;
    QSlider* TrackBar;
    QProgressBar* Gauge1;

    // Centre.
    TPanel* Panel2;
    QWidget* Panel23;
    TButton* BreakButton;
    TThumbList* ThumbListView;
    TPanel* Panel14;
    QLabel* InfoLabel;
    TPanel* Panel19;
    TImage* Image2;
    QProgressBar* ProgressBar1;

    // Right: the quick-save panel.
    QWidget* Panel5;
    QLabel* LMDGlyphLabel3;
    QWidget* Panel11;
    QCheckBox* CheckBox1;  // "Move Files"
    QScrollArea* ScrollBox2;
    std::array<QToolButton*, CategoryCount> LMDSpeedButtons{};  // LMDSpeedButton1 .. 18
    std::array<QMenu*, CategoryCount> AlbumMenus{};             // PopupMenu2 .. 19
    QToolButton* LMDSpeedButton19;

    // Status bar.
    QLabel* sPanel2;
    QLabel* sPanel3;
    QLabel* sPanel4;
    QLabel* sPanel5;
    QCheckBox* AttributesBox;
    QProgressBar* ProgressBar;

    // Non-visual.
    TTimer Timer1;  // thumbnail building, 75 ms
    TTimer Timer2;  // deferred start-up, 10 ms, one shot
public:
    // An album item's caption as stored (the album folder's name) and its picture.
    static QString AlbumItemCaption(const QAction* item);
    static int AlbumItemImage(const QAction* item);

    void AttachCategoryHandler(int category, std::function<void(QAction*)> handler);
    bool QuickSaveOpen() const;
    void SetCategoryButtonShown(int category, bool shown) override;

private:
    // The category's quick-save handler (City1Click ...), attached by the quick
    // save; album items stay disabled until it is.
    std::array<std::function<void(QAction*)>, CategoryCount> CategoryHandlers;
    void SetQuickSaveOpen(bool open);

public:
    // --- Quick save (Unit1QuickSave.cpp) ---------------------------------------
    void LMDSpeedButton19Click();  // opens and closes the quick-save panel
private:
    // The album items' handlers of categories 1..18; sender is the album item.
    void City1Click(QAction* sender);
    void Myfamily1Click(QAction* sender);
    void Historical1Click(QAction* sender);
    void Pets1Click(QAction* sender);
    void MyGarden1Click(QAction* sender);
    void Reporting1Click(QAction* sender);
    void ransportaccident1Click(QAction* sender);
    void Football1Click(QAction* sender);
    void Ancientmachinery1Click(QAction* sender);
    void Aviation1Click(QAction* sender);
    void Phisicaltraining1Click(QAction* sender);
    void Exhibition1Click(QAction* sender);
    void Abstractart1Click(QAction* sender);
    void Exactscience1Click(QAction* sender);
    void Modelmaking1Click(QAction* sender);
    void Objects1Click(QAction* sender);
    void Exclusive1Click(QAction* sender);
    void Forprocessing1Click(QAction* sender);
    // Copies the selected files into the album's folder of the archive (moves
    // them while "Move Files" is ticked), making the folder on first use.
    void QuickSave(int category, QAction* albumItem);
    void CheckBox1Click();     // "Move Files"
    void ToolButton31Click();  // "Edit Quick Save Manager..."

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildWindow();
    QWidget* BuildLeftColumn();
    QWidget* BuildFoldersPage();
    QWidget* BuildArchivePage();
    QWidget* BuildPreviewPane();
    QWidget* BuildCentre();
    QWidget* BuildQuickSavePanel();
    QWidget* BuildStatusBar();
    QWidget* BuildRibbon();
    // The width the ribbon's row needs to show its widest page whole.
    int RibbonRowWidth() const;
    // The starting size (the ribbon whole, or the size kept from the last
    // run), centred on the screen, maximised when it was.
    void PlaceWindow(const Settings::WindowPlacement& placement);
    void BuildMenus();
    void BuildSortMenus();
    void AttachSortCommands();
    void BindCommand(QObject* control, const QString& handler);
    // Gives each command's shortcut to the window once, through its first item.
    void AddCommandShortcuts();
    void BuildAlbumMenus();
    void AttachFolderCommands();
    void AttachViewerCommands();
    void AttachFileCommands();
    std::vector<int> TransferSelectedToFolder(const QString& target, bool move);
    void CopyOrMoveCommand(bool move);
    void PasteFiles(const QStringList& files, bool stoppable);
    void SelectRowsNamed(const QStringList& names);
    void ReloadShownFolder();
    void RefreshTrees();
    void DropLastFolderHistory();
    void ApplyCategoryButtons(const std::array<bool, CategoryCount>& shown);
    void AttachQuickSaveCommands();
    // Copies or moves the selected files into target (ending in a backslash)
    // with Panel14 showing, and reloads the list when target is the shown folder.
    void TransferIntoFolder(const QString& target, bool move);
    void ApplyStartUpSettings(const TCustomIniFile& ini);
    // The preferences into the program's preferences and the list's colours, and the list's look from them.
    void ApplyPreferences(const Settings::PreferenceValues& values);
    void CloseSplash();
    void ResetPreviewAndList(bool emptyFolder);
    void ShowTreeFolder(const QString& treePath, bool foldersPage);
    void AddHistory(QComboBox* combo, const QString& text);
    void SetReadOnlyFolder(bool readOnly);
    void SetMoveControlsEnabled(bool enabled);
    void ClearOnPageLeave();
    bool LoadPreview(const QString& path);
    // True when the preview holds the picture just written to path, unchanged
    // since; forgets it either way.
    bool TakeWrittenPreview(const QString& path);
    int PanelClientWidth() const;

    // Controls and state that only this window's own handlers use.
    // The file whose picture the preview holds as written, with its size and time.
    QString previewWritten_;
    // Set once the window has entered the clipboard watch.
    bool ClipboardWatched = false;
    // "Paste Image" may be used: the clipboard holds a picture.
    bool ClipboardHoldsPicture = false;
    int FindIndex = 0;  // the next row "Find in Files..." examines
    QAction* SelectAll1;
    QMenu* PopupMenu20;  // the video window's menu
    QAction* FullScreen1;
    QMenu* PopupMenu23;  // the history combos' menu
    QAction* CopyItems1;
    QSplitter* Splitter1;
    QSplitter* Splitter2;
    QWidget* Panel26;
    QToolButton* btPlay;
    QToolButton* btPause;
    QToolButton* btStop;
    QToolButton* btFullScreen;
    QWidget* Panel22;
    QWidget* Panel10;
    QLabel* LMDGlyphLabel2;
    QWidget* Panel28;
    QWidget* Panel29;
    QWidget* Panel20;
    QWidget* sPanel1;
    QWidget* sPanel6;
    QWidget* sPanel7;

    UserPreferences& preferences_;
    std::unique_ptr<WorkDisplay> work_;
    int columns_ = 2;
    int shownPage_ = 0;
    QMetaObject::Connection clipboardWatch_;
    int updateHolds_ = 0;
    bool activatedOnce_ = false;
    int ribbonPage_ = 0;
    // The commands by handler name; locked from BlockButtons to UnBlockButtons:
    // every command's menu item stays off, no command runs and the shown folder
    // does not change.
    CommandRegistry commands_;
    // The window was closed while a batch worked: the batch stops after its
    // current file and the window closes when it has ended.
    bool closeAfterBatch_ = false;
    // While a batch works, nothing changes the shown folder under it.
    bool FolderChangeRefused() const;
    // A tree's selection moved while the shown folder may not change: it is
    // put back on the shown folder.
    void KeepTreeOnShownFolder(TShellTree& tree);
};

extern TForm1* Form1;
// The EXIF window the program created at start-up ("View Exif" shows it).
