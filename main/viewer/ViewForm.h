#pragma once
// TViewForm, the full-screen viewer: the main window's focused entry over the
// whole screen (a picture, or an ".avi" video in its box), with the file name,
// the comment and a tick in the top left corner; a strip of thumbnails that
// slides up from the bottom edge and two tool bars that slide down from the
// top; navigation, a slideshow and the main window's commands on the selected
// files. It keeps no catalogue of its own: it reads the main window's list and
// keeps that list's selection and focus in step with its strip. Its members
// are defined across files by topic:
//   ViewForm.cpp          the controls, show, LoadBitmap, navigation, keys,
//                         slideshow, the strip and its sliding, resize, close
//   ViewFormCommands.cpp  the command items, command locking, video controls,
//                         check boxes, press-to-magnify, loading progress

#include "main/shared/CommandProgressDoor.h"
#include "main/shared/VideoPane.h"
#include "main/viewer/Magnifier.h"
#include "platform/forms/Controls.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/forms/Timer.h"
#include "platform/media/FilterGraph.h"

#include <QString>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QSlider;
class QToolBar;
class QToolButton;
class CommandDoor;
class HiddenPointer;
class PreferencesDoor;
class PreviewDoor;
class ShownFolderDoor;
class TThumbList;

class TViewForm : public TFirstShowForm, public CommandProgressDoor {
    Q_OBJECT
public:
    // The viewer shows the shown folder's list, runs the commands by name,
    // and draws with the list's cell colours.
    TViewForm(ShownFolderDoor& folder, CommandDoor& commands, PreviewDoor& preview, PreferencesDoor& preferences,
              QWidget* parent = nullptr);
    ~TViewForm() override;

    // Shows the main list's focused entry; nothing at all without one. A picture
    // that cannot be loaded raises the picture registry's error.
    void LoadBitmap();
    // The focused entry, with the info box saying caption over it.
    void ShowCommandProgress(const QString& caption) override;

    void FormShow() override;
    void FormResize();
    // Key codes as Qt numbers them (Qt::Key_Down ...).
    void FormKeyDown(int key);
    void FormKeyUp(int key);
    void FormCloseQuery(bool& canClose) override;

    // Navigation (menu "First", "Next", "Previous", "Last").
    void First1Click();
    void Next1Click();
    void Previous1Click();
    void Last1Click();
    void CloseWindow1Click();

    void Timer1Timer();  // slideshow step
    void Timer2Timer();  // strip up
    void Timer3Timer();  // strip down
    void Timer4Timer();  // tool bars down
    void Timer5Timer();  // tool bars up

    // The strip.
    void FillStrip();
    void SetStripColumns();
    void ListBox1DrawItem(TCanvas& canvas, int index, const TRect& rect, bool selected);
    void ListBox1Click();

    // Press-to-magnify and the sliding parts; positions in window coordinates.
    void Image1MouseDown(Qt::MouseButton button, int x, int y);
    void Image1MouseMove(int x, int y);
    void Image1MouseUp(Qt::MouseButton button, int x, int y);
    void Image1Progress(int stage, int percent);

    void CheckBox1Click();
    void CheckBox2Click();

    // Video box.
    void btPlayClick();
    void btPauseClick();
    void btStopClick();
    void SpeedButton4Click();  // Rewind
    void SoundLevelChange();
    void TrackBarTimer();

    // The command items: each runs the main window's handler of that name (see
    // the table in ViewFormCommands.cpp), then brings the viewer up to date.
    void RunViewCommand(const QString& handler);
    // The menu item that runs a main-window handler (the first one, when a tool
    // button shares it); nullptr when the viewer has none. Makes the menus and
    // tool bars (and every control) when they are not made yet.
    QAction* CommandItem(const QString& handler);
    // Every command item is enabled exactly while its main-window command is
    // attached, the folder rule allows it and commands are not blocked.
    void UpdateCommandItems();
    // Command locking around a batch: disables (true) or enables (false) the
    // tool bars ToolBar2 and ToolBar1 and every top-level item of PopupMenu1.
    // Acts only while the viewer is showing.
    void SetCommandsBlocked(bool blocked);
    // A block left by a batch that outlived the show ends with the close.
    void ClearCommandsBlock();

    // --- Controls (named as the window names them) ----------------------------------
    // Every other control, the menus and the tool bars with their check boxes
    // included, is made with the first show, or by the first CommandItem()
    // or LoadBitmap() before it.
    TImage* Image1;
    QLabel* Label1;     // the file name
    QLabel* Label2;     // the comment
    QLabel* TickImage;  // 32 x 32 tick
    TPanel* Panel1;     // info box
    QLabel* InfoLabel;
    QWidget* Panel2;  // the strip
    TThumbList* ListBox1;
    QWidget* Panel3;  // the tool bars
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QWidget* Panel4 = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // "View File Name"
    QCheckBox* CheckBox2 = nullptr;  // "View Comment"
    // The video box (VideoPane.h) is made with the window, hidden; the fields
    // below it name its parts.
    VideoPane* const Panel5;
    TVideoWindow* VideoWindow1;
    QWidget* Panel6;
    QSlider* TrackBar;  // its clock: 40 ms
    QToolButton* btPlay;
    QToolButton* btPause;
    QToolButton* btStop;
    QToolButton* SpeedButton4;
    QSlider* SoundLevel;
    QLabel* Label3;  // duration
    TFilterGraph& FilterGraph1;
    TTimer Timer1;  // slideshow
    TTimer Timer2;  // strip up, 50 ms
    TTimer Timer3;  // strip down
    TTimer Timer4;  // tool bars down
    TTimer Timer5;  // tool bars up
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;  // "Tick on", "Tick off"
    QMenu* PopupMenu3 = nullptr;  // "Add Comment...", "Delete Comment"
    QMenu* FlipImages1 = nullptr;
    QMenu* EditImages1 = nullptr;

    static constexpr int StripHeight = 160;
    static constexpr int BarsHeight = 60;
    static constexpr int StripItemHeight = 138;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Step { First, Next, Previous, Last };
    void Navigate(Step step);
    // Stretch for a picture larger than Image1 or, by the preferences, any.
    void StretchByPreference();
    // The strip and the tool bars follow the pointer's height in the window.
    void SlideByPointer(int y);
    void BuildControls();
    void BuildMenus();
    void BuildToolBars();
    // Gives the strip the main list's selection, walking from the last index.
    void SelectStripLikeList();
    // Steps 3 and 4 of the shared command sequence: refill, then close or show.
    void RefreshAfterCommand();
    // Runs a handler, showing an error that escapes it as the platform does.
    void Guarded(const std::function<void()>& handler);

    struct CommandItemEntry {
        QString handler;
        QAction* item;
        QToolButton* button;
        QMenu* parentMenu;
        bool readOnlyOff;
    };
    ShownFolderDoor& folder_;
    CommandDoor& commands_;
    PreviewDoor& preview_;
    PreferencesDoor& preferences_;
    std::vector<CommandItemEntry> items_;
    std::vector<QAction*> navigationItems_;
    bool blocked_ = false;
    bool shown_ = false;
    TMagnifier magnifier_;
    std::unique_ptr<HiddenPointer> hiddenPointer_;
};
