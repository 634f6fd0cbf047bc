/*
 * Plays the focused video and copies still frames from it into the main window's snapshot list.
 * FormShow resets the dialog and renders the file; from then on the seek bar's timer drives the
 * work. Each tick moves the episode bounds that are not yet fixed, takes a frame when an automatic
 * run is on, and winds up when the video ends. Manual and automatic snapshots both go through
 * TakeSnapshot, which checks the limits. The frames belong to the main window, not to the form, so
 * they are still there for the command to save after the dialog has closed.
 */
#include "acquire/capture/SimpleGrabber.h"

#include "acquire/capture/SnapshotControls.h"
#include "acquire/capture/SnapshotSaving.h"
#include "main/catalogue/Catalogue.h"
#include "main/dialogs/DialogShared.h"
#include "main/dialogs/NameKeyFilter.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/core/Paths.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/StandardIcon.h"
#include "platform/media/DSTrackBar.h"
#include "platform/media/FrameReader.h"
#include "platform/media/MediaError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Pixels the marker travels between the bar's position 0 and its maximum; MarkerLeft is where
// position 0 lies.
constexpr int MarkerSpan = 303;
constexpr int MarkerLeft = 9;

// The remainder by one day keeps the value inside int and inside what a QTime can show: 90000000
// ms (25 hours) reads as one hour.
QString PositionText(int64_t milliseconds) { return TimeToStr(QTime(0, 0).addMSecs(int(milliseconds % 86400000))); }

QToolButton* PlayerButton(const char* name, QStyle::StandardPixmap icon, QWidget* parent)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setIcon(StandardIcon(icon));
    return button;
}

// The catalogue's frame size of the focused entry (0 when unknown).
QSize CatalogueSize(ShownFolderDoor& main)
{
    const int row = main.ItemIndex();
    const FolderCatalogue& lists = main.ShownCatalogue().Lists();
    // The row is checked against both lists, as either may be shorter than the shown rows. The
    // empty QSize returned here is -1 by -1, while toInt below gives 0 for text that is no number;
    // FormShow's test for <= 0 catches both.
    if (row < 0 || row >= lists.slImageWidth.Count() || row >= lists.slImageHeight.Count())
        return {};
    return {lists.slImageWidth[row].toInt(), lists.slImageHeight[row].toInt()};
}

}  // namespace

// The base gets BuildContents as a callback and the controls are made later, so the constructor
// may touch FilterGraph1 but none of the control pointers. Both references lead to the same main
// window.
TSimpleGrabberForm::TSimpleGrabberForm(MainWindowDoor& main, QWidget* parent)
    : TFirstShowForm(parent, [this] { BuildContents(); }), shown_(main), capture_(main)
{
    setObjectName(QStringLiteral("SimpleGrabberForm"));
    setWindowTitle(QStringLiteral("Simple Frames Grabber"));
    FilterGraph1.Law = VolumeLaw::Linear;
}

void TSimpleGrabberForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);
    Label3 = Named(new QLabel(QStringLiteral("File: "), this), "Label3");
    layout->addWidget(Label3);

    auto* panes = new QHBoxLayout;
    Panel1 = Named(new TPanel(QString(), this), "Panel1");
    Panel1->setFixedSize(320, 240);
    Panel1->SetColors(Qt::black, QColor());
    VideoWindow1 = Named(new TVideoWindow(Panel1), "VideoWindow1");
    VideoWindow1->setGeometry(0, 0, 320, 240);
    FilterGraph1.SetVideoWindow(VideoWindow1);
    panes->addWidget(Panel1);
    Panel2 = Named(new TPanel(QString(), this), "Panel2");
    Panel2->setFixedSize(320, 240);
    Image1 = Named(new TImage(Panel2), "Image1");
    Image1->setGeometry(0, 0, 320, 240);
    Image1->Stretch = true;
    Image1->Proportional = true;
    Image1->Center = true;
    panes->addWidget(Panel2);
    layout->addLayout(panes);

    auto* seek = new QWidget(this);
    // 303 + 2 * 9 + 8 gives a width of 329. The bar takes the lower 24 pixels and the episode
    // marker the 8 above it.
    seek->setFixedSize(MarkerSpan + 2 * MarkerLeft + 8, 32);
    TrackBar = Named(new TDSTrackBar(FilterGraph1, seek), "TrackBar");
    TrackBar->setGeometry(0, 8, seek->width(), 24);
    TrackBar->OnTimer = [this](int64_t current, int64_t stop) { TrackBarTimer(current, stop); };
    Shape1 = Named(new QFrame(seek), "Shape1");
    Shape1->setGeometry(MarkerLeft, 0, 1, 8);
    Shape1->setStyleSheet(QStringLiteral("background-color: rgb(112, 184, 184);"));
    Shape1->hide();
    auto* player = new QHBoxLayout;
    player->addWidget(seek);
    btPlay = PlayerButton("btPlay", QStyle::SP_MediaPlay, this);
    btPause = PlayerButton("btPause", QStyle::SP_MediaPause, this);
    btPause->setCheckable(true);
    btStop = PlayerButton("btStop", QStyle::SP_MediaStop, this);
    btRewind = PlayerButton("btRewind", QStyle::SP_MediaSkipBackward, this);
    for (QToolButton* button : {btPlay, btPause, btStop, btRewind})
        player->addWidget(button);
    SoundLevel = Named(new QSlider(Qt::Horizontal, this), "SoundLevel");
    SoundLevel->setRange(0, 10000);
    player->addWidget(SoundLevel);
    layout->addLayout(player);
    Label1 = Named(new QLabel(this), "Label1");
    Label2 = Named(new QLabel(this), "Label2");
    layout->addWidget(Label1);
    layout->addWidget(Label2);

    auto* modes = new QGroupBox(QStringLiteral("SnapShot Mode"), this);
    auto* modesLayout = new QGridLayout(modes);
    const char* modeCaptions[] = {"Manual", "Automatic (Frames)", "Automatic (Time Interval)"};
    // The loop index is the button's Mode value and its grid row, so the frame rate lands beside
    // button 1 and the interval beside button 2. Reordering the captions means reordering the enum
    // and those rows too.
    for (int i = 0; i < 3; ++i) {
        GrabMode[size_t(i)] = new QRadioButton(QString::fromLatin1(modeCaptions[i]), modes);
        GrabMode[size_t(i)]->setObjectName(QStringLiteral("GrabMode%1").arg(i));
        modesLayout->addWidget(GrabMode[size_t(i)], i, 0);
        ConnectHandler(this, GrabMode[size_t(i)], &QRadioButton::clicked, &TSimpleGrabberForm::GrabModeClick);
    }
    GrabMode[0]->setChecked(true);
    ComboBox2 = Named(new QComboBox(modes), "ComboBox2");
    // The order matters: TrackBarTimer takes index 1 as 30 frames per second and other indexes as
    // 25.
    ComboBox2->addItems({QStringLiteral("25 frames per sec"), QStringLiteral("30 frames per sec")});
    modesLayout->addWidget(ComboBox2, 1, 1);
    modesLayout->addWidget(new QLabel(QStringLiteral("Time Interval"), modes), 2, 1);
    SpinEdit1 = Named(new QSpinBox(modes), "SpinEdit1");
    SpinEdit1->setRange(1, 600);
    SpinEdit1->setSingleStep(10);
    SpinEdit1->setValue(1);
    SpinEdit1->setToolTip(QStringLiteral("Automatic Time Interval (sec)"));
    modesLayout->addWidget(SpinEdit1, 2, 2);
    layout->addWidget(modes);

    auto* episodes = new QHBoxLayout;
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Use Episode SnapShot"), this), "CheckBox1");
    btEpBegin = Named(new TButton(QStringLiteral("Begin"), this), "btEpBegin");
    btEpEnd = Named(new TButton(QStringLiteral("End"), this), "btEpEnd");
    for (QWidget* control : std::initializer_list<QWidget*>{CheckBox1, btEpBegin, btEpEnd})
        episodes->addWidget(control);
    layout->addLayout(episodes);

    const SnapshotButtons snaps = AddSnapshotButtons(layout, this, "Label7");
    btSnap = snaps.btSnap;
    btAutoSnap = snaps.btAutoSnap;
    btStopAuto = snaps.btStopAuto;
    BitBtn2 = snaps.BitBtn2;
    Label7 = snaps.Count;
    const SnapshotNameControls names = AddSnapshotNameControls(layout, this, FileExtensionCaptions(), "BitBtn3",
                                                               [this](QChar& key) { Edit1KeyPress(key); });
    Edit1 = names.Edit1;
    ComboBox1 = names.ComboBox1;
    CheckBox2 = names.CheckBox2;
    BitBtn8 = names.BitBtn8;
    BitBtn3 = names.Cancel;

    // Connected after the controls got their first values, so setting those values runs none of
    // these handlers.
    ConnectHandler(this, btPlay, &QToolButton::clicked, &TSimpleGrabberForm::btPlayClick);
    ConnectHandler(this, btPause, &QToolButton::clicked, &TSimpleGrabberForm::btPauseClick);
    ConnectHandler(this, btStop, &QToolButton::clicked, &TSimpleGrabberForm::btStopClick);
    ConnectHandler(this, btRewind, &QToolButton::clicked, &TSimpleGrabberForm::btRewindClick);
    ConnectHandler(this, SoundLevel, &QSlider::valueChanged, &TSimpleGrabberForm::SoundLevelChange);
    ConnectHandler(this, btSnap, &TButton::clicked, &TSimpleGrabberForm::btSnapClick);
    ConnectHandler(this, btAutoSnap, &TButton::clicked, &TSimpleGrabberForm::btAutoSnapClick);
    ConnectHandler(this, btStopAuto, &TButton::clicked, &TSimpleGrabberForm::btStopAutoClick);
    ConnectHandler(this, SpinEdit1, &QSpinBox::valueChanged, &TSimpleGrabberForm::SpinEdit1Change);
    ConnectHandler(this, CheckBox1, &QCheckBox::clicked, &TSimpleGrabberForm::CheckBox1Click);
    ConnectHandler(this, btEpBegin, &TButton::clicked, &TSimpleGrabberForm::btEpBeginClick);
    ConnectHandler(this, btEpEnd, &TButton::clicked, &TSimpleGrabberForm::btEpEndClick);
    ConnectHandler(this, BitBtn2, &TButton::clicked, &TSimpleGrabberForm::BitBtn2Click);
}

TSimpleGrabberForm::~TSimpleGrabberForm() = default;

TSimpleGrabberForm::Mode TSimpleGrabberForm::GrabModeIndex() const
{
    // Manual is also the answer when no button is checked.
    if (GrabMode[1]->isChecked())
        return AutomaticFrames;
    return GrabMode[2]->isChecked() ? AutomaticInterval : Manual;
}

void TSimpleGrabberForm::SetGrabMode(Mode mode) { GrabMode[size_t(mode)]->setChecked(true); }

void TSimpleGrabberForm::FormShow()
{
    // The base call comes first because the lines below use the controls, which are made with the
    // first show.
    TFirstShowForm::FormShow();
    VideoWindow1->resize(320, 240);
    AutoRunning = false;
    const auto centre = [this] {
        VideoWindow1->move((Panel1->width() - VideoWindow1->width()) / 2,
                           (Panel1->height() - VideoWindow1->height()) / 2);
    };
    centre();
    // A graph still active from earlier use is switched off before another file is chosen.
    if (FilterGraph1.Active())
        FilterGraph1.SetActive(false);
    // Without a focused row the name is empty and the path below is the folder alone.
    fileName_ = shown_.ItemIndex() >= 0 ? shown_.RowText(shown_.ItemIndex()) : QString();
    const QString path = shown_.ShownCatalogue().CurrentFolder() + fileName_;
    QSize size = CatalogueSize(shown_);
    if (size.width() <= 0 || size.height() <= 0) {
        // A video the catalogue holds no frame size for: the file's own.
        try {
            const FrameReader frames(ToNativePath(path));
            size = QSize(frames.Width(), frames.Height());
        } catch (const MediaError&) {
            size = QSize(320, 240);
        }
    }
    // With keepSmall false a small video is enlarged as well: 160x120 fills 320x240. The window is
    // centred again because its size has changed.
    VideoWindow1->resize(FitInto320x240(size.width(), size.height(), false));
    centre();
    TrackBar->setValue(0);
    RenderVideo();
    VideoWindow1->update();
    Label3->setText(QStringLiteral("File: ") + path);
    CheckBox1->setChecked(false);
    // Qt's setChecked does not emit clicked, so the two handlers are called by hand. The mode must
    // be set before CheckBox1Click, which reads it; GrabModeClick then sets the buttons and drops
    // the frames and picture of an earlier show.
    SetGrabMode(Manual);
    CheckBox1Click();
    GrabModeClick();
}

// Builds the graph anew for fileName_. FormShow uses it for the first rendering and btPlayClick
// whenever the graph was switched off, as after a rewind or the end of the video.
void TSimpleGrabberForm::RenderVideo()
{
    FilterGraph1.SetActive(true);
    FilterGraph1.ClearGraph();
    FilterGraph1.RenderFile(shown_.ShownCatalogue().CurrentFolder() + fileName_);
    // The slider only reflects the graph's volume here; with signals on, setValue would run
    // SoundLevelChange and write the volume back.
    SoundLevel->blockSignals(true);
    SoundLevel->setValue(FilterGraph1.Volume());
    SoundLevel->blockSignals(false);
}

// Closing is not prevented: canClose stays as it came. The graph is cleared and switched off, but
// the frames and the picture are kept, since the command saves them after ShowModal returns and
// then calls ClearShownPicture.
void TSimpleGrabberForm::FormCloseQuery(bool& canClose)
{
    (void)canClose;
    FilterGraph1.ClearGraph();
    FilterGraph1.SetActive(false);
    Label1->clear();
    Label2->clear();
    Label7->clear();
}

void TSimpleGrabberForm::btPlayClick()
{
    if (!FilterGraph1.Active())
        RenderVideo();
    // An earlier interval run may have left the timer at many seconds; 40 ms makes the position
    // follow playback again.
    TrackBar->SetTimerInterval(40);
    // Releasing the button from code emits no clicked signal, so btPauseClick does not run in
    // between.
    if (btPause->isChecked())
        btPause->setChecked(false);
    FilterGraph1.Play();
}

void TSimpleGrabberForm::btPauseClick()
{
    // The button is checkable and has already changed state when clicked arrives, so checked means
    // that a pause was just asked for.
    if (btPause->isChecked())
        FilterGraph1.Pause();
    else
        FilterGraph1.Play();
}

// Stops without switching the graph off, so the next Play needs no new rendering; btRewindClick
// does switch it off.
void TSimpleGrabberForm::btStopClick() { FilterGraph1.Stop(); }

void TSimpleGrabberForm::btRewindClick()
{
    FilterGraph1.Stop();
    FilterGraph1.SetActive(false);
    TrackBar->setValue(0);
}

void TSimpleGrabberForm::SoundLevelChange() { FilterGraph1.SetVolume(SoundLevel->value()); }

void TSimpleGrabberForm::MoveMarkerStart()
{
    // The maximum is the divisor below, so nothing moves until the bar has a range.
    if (TrackBar->maximum() <= 0)
        return;
    // At 1000 of 3000 the left edge is 101 + 9 = 110. The width goes back to 1 pixel, which is why
    // MoveMarkerEnd has to follow when the end moves too.
    Shape1->setGeometry(int(Round(double(TrackBar->value()) * MarkerSpan / TrackBar->maximum())) + MarkerLeft, 0, 1, 8);
}

void TSimpleGrabberForm::MoveMarkerEnd()
{
    if (TrackBar->maximum() <= 0)
        return;
    const int right = int(Round(double(TrackBar->value()) * MarkerSpan / TrackBar->maximum()));
    // The 10 is MarkerLeft plus one, which makes the pixel of the current position the last one
    // covered. With the left edge at 110 and the position at 2000 of 3000, right is 202 and the
    // width 102, so pixels 110 to 211 are covered. The width never falls below 1.
    Shape1->resize(std::max(right - Shape1->x() + 10, 1), 8);
}

// Runs once for each timer tick, so the interval set here is also the sampling rate of an
// automatic run.
void TSimpleGrabberForm::TrackBarTimer(int64_t current, int64_t stop)
{
    Label1->setText(QStringLiteral("Duration: %1").arg(PositionText(stop)));
    Label2->setText(QStringLiteral("Current Position: %1").arg(PositionText(current)));
    shownPosition_ = current;
    // Until Begin is pressed, start and end both follow the position; after Begin only the end
    // does, and after End neither moves.
    if (!EpisodeBeginSet && !EpisodeEndSet) {
        MoveMarkerStart();
        EpisodeStart = current;
    }
    if (!EpisodeEndSet) {
        MoveMarkerEnd();
        EpisodeEnd = current;
    }
    // Every tick falls back to 40 ms, and only a tick that may take a snapshot changes that below.
    // Before an episode begins the position is therefore watched closely, even with a long
    // interval chosen.
    TrackBar->SetTimerInterval(40);
    // Without the episode option the whole video counts; with it both bounds are included.
    const bool inEpisode = !CheckBox1->isChecked() || (EpisodeStart <= current && current <= EpisodeEnd);
    if (AutoRunning && capture_.TakenSnapshots() && int(capture_.TakenSnapshots()->size()) < MaxSnapshots && current > 1
        && inEpisode) {
        if (GrabModeIndex() == AutomaticFrames) {
            // 33 ms is about 1000 / 30 and 40 ms is 1000 / 25.
            TrackBar->SetTimerInterval(ComboBox2->currentIndex() == 1 ? 33 : 40);
            TakeSnapshot(current);
        } else if (GrabModeIndex() == AutomaticInterval) {
            // The wait until the next tick is the interval itself, so no count of elapsed time is
            // needed: 10 seconds sets 10000 ms.
            TrackBar->SetTimerInterval(SpinEdit1->value() * 1000);
            TakeSnapshot(current);
        }
    }
    // The end of the video: its stop position, or the graph's own end.
    if (!((stop > 0 && current >= stop) || FilterGraph1.AtEnd()))
        return;
    FilterGraph1.Stop();
    FilterGraph1.SetActive(false);
    TrackBar->setValue(0);
    // In manual mode rewinding is enough; the lines below wind up an automatic run and fix the
    // episode's end, so that the marker stays put.
    if (GrabModeIndex() == Manual)
        return;
    AutoRunning = false;
    EpisodeEndSet = true;
    Label1->clear();
    Label2->clear();
    btAutoSnap->setEnabled(true);
    btStopAuto->setEnabled(false);
    btEpEnd->setEnabled(false);
    if (!EpisodeBeginSet)
        MoveMarkerStart();
}

// The caption gets the position of the last tick, while the image is read from the graph at the
// click.
void TSimpleGrabberForm::btSnapClick() { TakeSnapshot(shownPosition_); }

void TSimpleGrabberForm::TakeSnapshot(int64_t position)
{
    // At the limit the request is dropped without a message, so an automatic run simply collects
    // no more.
    if (!capture_.TakenSnapshots() || int(capture_.TakenSnapshots()->size()) >= MaxSnapshots)
        return;
    // With the graph off, or when it yields no image, the picture already in Image1 is used again.
    if (FilterGraph1.Active()) {
        TBitmap current;
        if (FilterGraph1.CurrentImage(current))
            Image1->Picture.Bitmap() = std::move(current);
    }
    const TGraphic* shown = Image1->Picture.Graphic();
    if (!shown || shown->Empty())
        return;  // no picture has come yet
    const TBitmap& picture = Image1->Picture.Bitmap();
    // Tested before the bitmap is copied, so a refused frame takes no more memory.
    if (!RoomForSnapshot(*capture_.TakenSnapshots(), picture.Width(), picture.Height())) {
        // The run is ended before the message, so that later ticks do not ask for the same refused
        // frame.
        if (AutoRunning)
            btStopAutoClick();
        ShowMessage(QStringLiteral("Not enough memory to keep another snapshot.\r"
                                   "Save or clear the snapshots taken, please!"));
        return;
    }
    // The list gets its own copy of the bitmap; Image1 keeps showing its own, and a later frame
    // replaces only that one.
    capture_.TakenSnapshots()->push_back(
        {fileName_ + QLatin1Char('_') + PositionText(position), std::make_unique<TBitmap>(picture)});
    ++capture_.SnapshotsTaken();
    Label7->setText(QStringLiteral("Image(s): %1").arg(capture_.SnapshotsTaken()));
    Image1->update();
}

void TSimpleGrabberForm::btAutoSnapClick()
{
    // Set before playback starts, so the first tick can already take a frame.
    AutoRunning = true;
    btAutoSnap->setEnabled(false);
    btStopAuto->setEnabled(true);
    btPlayClick();
}

// Ends the collecting only: playback goes on and the frames taken stay in the list.
void TSimpleGrabberForm::btStopAutoClick()
{
    btAutoSnap->setEnabled(true);
    btStopAuto->setEnabled(false);
    AutoRunning = false;
}

void TSimpleGrabberForm::DiscardFrames()
{
    // The count is kept apart from the list, so both are reset here; the list itself may be null.
    capture_.SnapshotsTaken() = 0;
    Label1->clear();
    Label2->clear();
    Label7->clear();
    Image1->ClearPicture();
    Image1->update();
    if (capture_.TakenSnapshots())
        capture_.TakenSnapshots()->clear();
}

// Changing the mode throws away the frames collected so far. Manual and automatic snapshots
// exclude each other through the enabled buttons.
void TSimpleGrabberForm::GrabModeClick()
{
    const Mode mode = GrabModeIndex();
    ComboBox2->setEnabled(mode == AutomaticFrames);
    SpinEdit1->setEnabled(mode == AutomaticInterval);
    btAutoSnap->setEnabled(mode != Manual);
    btStopAuto->setEnabled(false);
    btSnap->setEnabled(mode == Manual);
    DiscardFrames();
}

// Cuts short a wait already running, which could last up to 600 seconds, so the new interval
// applies from the next tick.
void TSimpleGrabberForm::SpinEdit1Change() { TrackBar->SetTimerInterval(40); }

void TSimpleGrabberForm::CheckBox1Click()
{
    // An episode needs an automatic mode, so in manual mode the check is taken back at once;
    // setChecked does not call this handler again.
    if (GrabModeIndex() == Manual)
        CheckBox1->setChecked(false);
    if (CheckBox1->isChecked()) {
        Shape1->show();
        // Clearing both flags lets the marker follow the position again. Run Automatic stays
        // disabled until End is pressed, when the episode has both bounds.
        EpisodeBeginSet = EpisodeEndSet = false;
        btEpBegin->setEnabled(true);
        btEpEnd->setEnabled(false);
        btAutoSnap->setEnabled(false);
    } else {
        Shape1->hide();
        btEpBegin->setEnabled(false);
        btEpEnd->setEnabled(false);
        Shape1->setGeometry(MarkerLeft, 0, 1, 8);
        EpisodeStart = EpisodeEnd = 0;
    }
}

void TSimpleGrabberForm::btEpBeginClick()
{
    // The flag freezes EpisodeStart at the value of the last tick; the position is not read here.
    // btEpEndClick does the same for EpisodeEnd.
    EpisodeBeginSet = true;
    btEpEnd->setEnabled(true);
    btEpBegin->setEnabled(false);
}

void TSimpleGrabberForm::btEpEndClick()
{
    EpisodeEndSet = true;
    btEpEnd->setEnabled(false);
    btEpBegin->setEnabled(false);
    btAutoSnap->setEnabled(true);
}

void TSimpleGrabberForm::BitBtn2Click()
{
    DiscardFrames();
    EpisodeBeginSet = EpisodeEndSet = false;
    EpisodeStart = EpisodeEnd = 0;
    AutoRunning = false;
    // Unchecked before CheckBox1Click runs below, so that call takes the branch that hides the
    // marker and zeroes the bounds. The mode chosen stays.
    CheckBox1->setChecked(false);
    GrabModeClick();
    CheckBox1Click();
}

void TSimpleGrabberForm::Edit1KeyPress(QChar& key) { NameKeyPress(key); }

void TSimpleGrabberForm::ProposeName(const QString& name)
{
    // The name is proposed before the first show, when Edit1 may not have been made yet.
    EnsureContents();
    Edit1->setText(name);
}

SnapshotNaming TSimpleGrabberForm::Naming() const { return NamingOf(Edit1, ComboBox1, CheckBox2); }

void TSimpleGrabberForm::ClearShownPicture() { Image1->ClearPicture(); }
