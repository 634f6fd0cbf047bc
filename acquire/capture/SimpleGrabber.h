#pragma once
// TSimpleGrabberForm, "Simple Frames Grabber": plays the focused AVI of the
// shown folder and collects still frames from it, one at a time or
// automatically at a frame period or a time interval, over the whole video or
// an episode marked on the seek bar. The command saves what it collected.

#include "acquire/capture/SnapshotControls.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/media/FilterGraph.h"

#include <QString>
#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;
class TDSTrackBar;
class CaptureDoor;
class MainWindowDoor;
class ShownFolderDoor;
class TImage;
class TPanel;

class TSimpleGrabberForm : public TFirstShowForm {
    Q_OBJECT
public:
    // Of the main window it keeps the shown folder (the focused video) and the
    // frames taken.
    explicit TSimpleGrabberForm(MainWindowDoor& main, QWidget* parent = nullptr);
    ~TSimpleGrabberForm() override;

    // The name the command proposes before the dialog shows, and the row's
    // choice it reads after the dialog closed.
    void ProposeName(const QString& name);
    SnapshotNaming Naming() const;
    // Lets the shown picture go once the snapshots are saved.
    void ClearShownPicture();

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void btPlayClick();
    void btPauseClick();
    void btStopClick();
    void btRewindClick();
    void SoundLevelChange();
    // The seek bar's event: current and stop positions in milliseconds.
    void TrackBarTimer(int64_t current, int64_t stop);
    void btSnapClick();
    void btAutoSnapClick();
    void btStopAutoClick();
    void GrabModeClick();
    void SpinEdit1Change();
    void CheckBox1Click();
    void btEpBeginClick();
    void btEpEndClick();
    void BitBtn2Click();  // "Clear SnapShot"
    void Edit1KeyPress(QChar& key);

    // The snapshot modes, in GrabMode's order.
    enum Mode { Manual, AutomaticFrames, AutomaticInterval };
    Mode GrabModeIndex() const;
    void SetGrabMode(Mode mode);

    // Module state.
    bool AutoRunning = false;
    bool EpisodeBeginSet = false;
    bool EpisodeEndSet = false;
    int64_t EpisodeStart = 0;
    int64_t EpisodeEnd = 0;

    TFilterGraph FilterGraph1;
    // The controls are made with the window's first show.
    QLabel* Label3;  // "File: " + path
    TPanel* Panel1;
    TVideoWindow* VideoWindow1;
    TPanel* Panel2;
    TImage* Image1;  // the last snapshot
    TDSTrackBar* TrackBar;
    QFrame* Shape1;  // the episode marker
    QToolButton* btPlay;
    QToolButton* btPause;
    QToolButton* btStop;
    QToolButton* btRewind;
    QSlider* SoundLevel;
    QLabel* Label1;  // duration
    QLabel* Label2;  // current position
    std::array<QRadioButton*, 3> GrabMode{};
    QComboBox* ComboBox2;  // frames per second
    QSpinBox* SpinEdit1;   // seconds
    QCheckBox* CheckBox1;  // "Use Episode SnapShot"
    TButton* btEpBegin;
    TButton* btEpEnd;
    TButton* btSnap;
    TButton* btAutoSnap;
    TButton* btStopAuto;
    TBitBtn* BitBtn2;
    QLabel* Label7;  // "Image(s): " + count
    QLineEdit* Edit1;
    QComboBox* ComboBox1;
    QCheckBox* CheckBox2;  // "Save As Screen List"
    TBitBtn* BitBtn8;      // "Save To...", modal result 10
    TBitBtn* BitBtn3;      // Cancel

private:
    void BuildContents();
    // Takes a snapshot captioned with a position (milliseconds).
    void TakeSnapshot(int64_t position);
    // Drops every frame collected and what shows them.
    void DiscardFrames();
    // The seek bar's position on the marker: its left edge (width 1), or its
    // right edge; nothing while the bar's maximum is 0.
    void MoveMarkerStart();
    void MoveMarkerEnd();
    void RenderVideo();

    ShownFolderDoor& shown_;
    CaptureDoor& capture_;
    QString fileName_;  // the focused file's name
    int64_t shownPosition_ = 0;
};
