/*
 * Runs one recording session from the choice of devices to the closed AVI file. Showing the window
 * lists the devices, the first activation picks the first of each kind through the same handlers a
 * click uses, and Start builds a recorder over the chosen inputs. A timer then copies the
 * recorder's position and latest frame to the window until the dialog closes. List rows and the
 * vectors behind them share their indices, so they have to be filled and cleared together.
 * FormCloseQuery stops and releases the recorder whichever button closed the window, and leaves
 * CaptureFileName for the caller.
 */
#include "acquire/capture/VideoCapAsFilm.h"

#include "acquire/capture/SnapshotControls.h"
#include "main/catalogue/Catalogue.h"
#include "main/dialogs/NameKeyFilter.h"
#include "main/folders/FolderGuards.h"
#include "main/shared/ShownFolderDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/media/CaptureRecorder.h"
#include "platform/media/MediaError.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

// The selected row of a list; -1 when none is.
int SelectedRow(const QListWidget& list)
{
    // A Qt list can have a current row that is not selected, so both are asked. The row is tested
    // first because item(-1) is null.
    const int row = list.currentRow();
    return row >= 0 && list.item(row)->isSelected() ? row : -1;
}

void Fill(QListWidget& list, const QStringList& items)
{
    list.clear();
    list.addItems(items);
}

// The device selected in a list, with the media type selected in its formats list.
std::optional<RecorderInput> ChosenInput(const QListWidget& list, const std::vector<CaptureDevice>& devices,
                                         const QListWidget& formats, const std::vector<MediaType>& types)
{
    // Without a device there is no input at all. A device without a selected format still gives an
    // input, with its media type left empty for the recorder to deal with.
    const int row = SelectedRow(list);
    if (row < 0 || row >= int(devices.size()))
        return std::nullopt;
    const int type = SelectedRow(formats);
    return RecorderInput{devices[size_t(row)],
                         type >= 0 && type < int(types.size()) ? std::optional(types[size_t(type)]) : std::nullopt};
}

void SelectFirst(QListWidget& list)
{
    // Selecting a row from code does not emit itemClicked, so no click handler runs from here.
    if (list.count() > 0)
        list.setCurrentRow(0);
}

}  // namespace

// The base class gets BuildContents as a callback and runs it at the first show. Until then the
// control pointers are unset and must not be used. The timer starts disabled, with an interval of
// 1 ms.
TVideoCapAsFilmForm::TVideoCapAsFilmForm(ShownFolderDoor& main, QWidget* parent)
    : TFirstShowForm(parent, [this] { BuildContents(); }), Timer(1, false), main_(main)
{
    setObjectName(QStringLiteral("VideoCapAsFilmForm"));
    setWindowTitle(QStringLiteral("Video Capture As Film Clip"));
    // Qt honours the removal of a single title bar button only together with CustomizeWindowHint.
    // Without a close button, the window is left through OK, Cancel or Esc, and reject() can hold
    // back the last.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
}

void TVideoCapAsFilmForm::BuildContents()
{
    auto* layout = new QGridLayout(this);

    auto* video = new QGroupBox(QStringLiteral("1. Select Video Source and Video Format"), this);
    auto* videoLayout = new QVBoxLayout(video);
    VideoCapFilters = Named(new QListWidget(video), "VideoCapFilters");
    VideoFormats = Named(new QListWidget(video), "VideoFormats");
    videoLayout->addWidget(new QLabel(QStringLiteral("Video"), video));
    videoLayout->addWidget(VideoCapFilters);
    videoLayout->addWidget(new QLabel(QStringLiteral("Select Format"), video));
    videoLayout->addWidget(VideoFormats);
    layout->addWidget(video, 0, 0);

    auto* audio = new QGroupBox(QStringLiteral("2. Select Audio Source and Audio Format"), this);
    auto* audioLayout = new QVBoxLayout(audio);
    AudioCapFilters = Named(new QListWidget(audio), "AudioCapFilters");
    AudioFormats = Named(new QListWidget(audio), "AudioFormats");
    InputLines = Named(new QComboBox(audio), "InputLines");
    InputLines->setEnabled(false);
    audioLayout->addWidget(new QLabel(QStringLiteral("Audio"), audio));
    audioLayout->addWidget(AudioCapFilters);
    audioLayout->addWidget(AudioFormats);
    audioLayout->addWidget(InputLines);
    layout->addWidget(audio, 1, 0);

    auto* preview = new QVBoxLayout;
    VideoWindow = Named(new TImage(this), "VideoWindow");
    VideoWindow->setFixedSize(320, 240);
    VideoWindow->Stretch = true;
    VideoWindow->Background = Qt::black;
    preview->addWidget(VideoWindow);
    auto* time = new QHBoxLayout;
    Label6 = Named(new QLabel(QStringLiteral("Time:"), this), "Label6");
    Label5 = Named(new QLabel(this), "Label5");
    time->addWidget(Label6);
    time->addWidget(Label5);
    preview->addLayout(time);
    layout->addLayout(preview, 0, 1, 2, 1);

    auto* name = new QGroupBox(QStringLiteral("3. Enter Video File Name"), this);
    auto* nameLayout = new QGridLayout(name);
    Edit1 = Named(new QLineEdit(QStringLiteral("My Video Capture Clip"), name), "Edit1");
    InstallKeyPressHandler(Edit1, [this](QChar& key) { Edit1KeyPress(key); });
    BitBtn1 = Named(new TButton(QStringLiteral("New Folder"), name), "BitBtn1");
    OutPutFileName = Named(new QLabel(name), "OutPutFileName");
    nameLayout->addWidget(Edit1, 0, 0);
    nameLayout->addWidget(BitBtn1, 0, 1);
    nameLayout->addWidget(new QLabel(QStringLiteral("Path : "), name), 1, 0);
    nameLayout->addWidget(OutPutFileName, 1, 1);
    layout->addWidget(name, 2, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    StartButton = Named(new TButton(QStringLiteral("Start"), this), "StartButton");
    OKButton = Named(new TButton(QStringLiteral("OK"), this), "OKButton");
    // OK has no click handler of its own: the modal result closes the dialog, and the recording is
    // ended in FormCloseQuery.
    OKButton->ModalResult = mrOk;
    CancelButton = Named(new TButton(QStringLiteral("Cancel"), this), "CancelButton");
    CancelButton->ModalResult = mrCancel;
    for (TButton* button : {StartButton, OKButton, CancelButton})
        buttons->addWidget(button);
    layout->addLayout(buttons, 3, 0, 1, 2);

    ConnectHandler(this, VideoCapFilters, &QListWidget::itemClicked, &TVideoCapAsFilmForm::VideoCapFiltersClick);
    ConnectHandler(this, AudioCapFilters, &QListWidget::itemClicked, &TVideoCapAsFilmForm::AudioCapFiltersClick);
    ConnectHandler(this, StartButton, &TButton::clicked, &TVideoCapAsFilmForm::StartButtonClick);
    ConnectHandler(this, BitBtn1, &TButton::clicked, &TVideoCapAsFilmForm::BitBtn1Click);
    // textChanged also fires when code sets the text, so CaptureFileName follows the edit field in
    // both cases.
    ConnectHandler(this, Edit1, &QLineEdit::textChanged, &TVideoCapAsFilmForm::Edit1Change);
    // A tick comes straight from the event loop with no caller to catch an exception, so the
    // handler is wrapped here.
    Timer.OnTimer = [this] { Application->HandleExceptions([this] { TimerTimer(); }); };
}

// Defined here because the header only declares CaptureRecorder, and unique_ptr needs the complete
// type to delete it.
TVideoCapAsFilmForm::~TVideoCapAsFilmForm() = default;

QString TVideoCapAsFilmForm::PositionText(int64_t milliseconds)
{
    // Whole days are dropped, so the display starts again at zero after 24 hours. The parts are
    // not padded: 3723045 ms gives 1 hour, 62 % 60 = 2 minutes, 3723 % 60 = 3 seconds and 45 ms,
    // shown as "1:2:3:45".
    const int64_t day = milliseconds % 86400000;
    return QStringLiteral("%1:%2:%3:%4").arg(day / 3600000).arg(day / 60000 % 60).arg(day / 1000 % 60).arg(day % 1000);
}

void TVideoCapAsFilmForm::ShowFileName()
{
    // The folder may arrive with or without its trailing backslash, so it is normalised before the
    // name is appended: folder "C:\Clips" and name "Tour" give "C:\Clips\Tour.avi". This is the
    // one place that sets CaptureFileName, so every change of folder or name has to end here.
    captureFolder_ = IncludeTrailingBackslash(captureFolder_);
    CaptureFileName = captureFolder_ + Edit1->text() + QStringLiteral(".avi");
    OutPutFileName->setText(CaptureFileName);
}

void TVideoCapAsFilmForm::FormShow()
{
    // Must come first: at the first show it creates the lists and buttons that the rest of this
    // method fills.
    TFirstShowForm::FormShow();
    try {
        videoDevices_ = CaptureDevices(CaptureKind::Video);
        audioDevices_ = CaptureDevices(CaptureKind::Audio);
    } catch (const Exception& error) {
        // A failure on the audio side also drops the video devices already found. The dialog then
        // opens with both lists empty and Start off.
        videoDevices_.clear();
        audioDevices_.clear();
        ShowMessage(error.Message());
    }
    QStringList names;
    for (const CaptureDevice& device : videoDevices_)
        names << device.Name;
    Fill(*VideoCapFilters, names);
    names.clear();
    for (const CaptureDevice& device : audioDevices_)
        names << device.Name;
    Fill(*AudioCapFilters, names);
    captureFolder_ = main_.ShownCatalogue().CurrentFolder();
    ShowFileName();
    OKButton->setEnabled(false);
    CancelButton->setEnabled(true);
    // Start stays off until one of the two device handlers has loaded the formats of a selected
    // device.
    StartButton->setEnabled(false);
    firstActivation_ = true;
}

void TVideoCapAsFilmForm::FormActivate()
{
    // Only the first activation after the show picks the first devices: the
    // user's choice stays when the window comes back from a dialog.
    if (!firstActivation_ || Recorder)
        return;
    firstActivation_ = false;
    if (VideoCapFilters->count() > 0) {
        VideoCapFilters->setCurrentRow(0);
        // Called directly because setCurrentRow emits no itemClicked. It loads the formats and
        // enables Start.
        VideoCapFiltersClick();
    }
    if (AudioCapFilters->count() > 0) {
        AudioCapFilters->setCurrentRow(0);
        AudioCapFiltersClick();
    }
}

void TVideoCapAsFilmForm::VideoCapFiltersClick()
{
    const int row = SelectedRow(*VideoCapFilters);
    if (row >= 0) {
        // The row is a valid index because the list was filled from videoDevices_ in the same
        // order. With no row selected, the earlier formats stay as they are.
        videoTypes_ = MediaTypesOf(videoDevices_[size_t(row)]);
        QStringList descriptions;
        for (const MediaType& type : videoTypes_)
            descriptions << type.Description;
        Fill(*VideoFormats, descriptions);
        StartButton->setEnabled(true);
    }
    // Preselects a format so that Start can be pressed at once. If the device reports none, the
    // list is empty and ChosenInput passes no media type.
    SelectFirst(*VideoFormats);
}

void TVideoCapAsFilmForm::AudioCapFiltersClick()
{
    const int row = SelectedRow(*AudioCapFilters);
    if (row < 0)
        return;
    audioTypes_ = MediaTypesOf(audioDevices_[size_t(row)]);
    QStringList descriptions;
    for (const MediaType& type : audioTypes_)
        descriptions << type.Description;
    Fill(*AudioFormats, descriptions);
    // The platform has no input lines of a sound source to offer.
    InputLines->clear();
    SelectFirst(*AudioFormats);
    // A sound source alone is enough to enable Start; the video input is then empty.
    StartButton->setEnabled(true);
}

void TVideoCapAsFilmForm::StartButtonClick()
{
    // The checks run before anything is opened, and each early return leaves the controls as they
    // were, so the user can correct the name and press Start again.
    if (FileNameRefused(Edit1->text()))
        return;
    if (FileExists(CaptureFileName)) {
        MessageDlg(QStringLiteral("File exists!\rEnter new File Name, please!"), mtWarning, {mbOK});
        return;
    }
    const std::optional<RecorderInput> video = ChosenInput(*VideoCapFilters, videoDevices_, *VideoFormats, videoTypes_);
    const std::optional<RecorderInput> audio = ChosenInput(*AudioCapFilters, audioDevices_, *AudioFormats, audioTypes_);
    try {
        // Constructing the recorder is what begins the capture; no separate start call follows. If
        // the constructor throws, Recorder stays null and the dialog remains in its idle state.
        Recorder = std::make_unique<CaptureRecorder>(ToNativePath(CaptureFileName), video, audio);
    } catch (const MediaError& error) {
        ShowMessage(CodeText("The capture cannot start. Err: $", error.Code()));
        return;
    }
    // No frame count equals -1, so the first tick asks for a preview even while the count is still
    // 0.
    previewedFrames_ = -1;
    failureShown_ = false;
    // From here the inputs are fixed for the session. The lists come back on in FormCloseQuery,
    // for the next show.
    StartButton->setEnabled(false);
    for (QWidget* list :
         std::initializer_list<QWidget*>{VideoCapFilters, VideoFormats, AudioCapFilters, AudioFormats, InputLines})
        list->setEnabled(false);
    Timer.Enabled = true;
    OKButton->setEnabled(true);
    // With Cancel off, reject() ignores Esc as well, so a started recording is left through OK.
    CancelButton->setEnabled(false);
}

void TVideoCapAsFilmForm::TimerTimer()
{
    if (!Recorder)
        return;
    Label5->setText(PositionText(Recorder->Position()));
    const int64_t frames = Recorder->FramesWritten();
    TBitmap frame;
    // The timer ticks far more often than frames arrive, so a frame is fetched only when the count
    // has moved. The count is remembered only after a frame was obtained; otherwise the next tick
    // tries again.
    if (frames != previewedFrames_ && Recorder->LatestFrame(frame)) {
        previewedFrames_ = frames;
        VideoWindow->Picture.Bitmap() = std::move(frame);
        VideoWindow->update();
    }
    const QString failure = Recorder->Failure();
    if (!failure.isEmpty() && !failureShown_) {
        // The file is completed with what came before the device was lost.
        failureShown_ = true;
        // Stopped before any message appears, because a message box runs its own event loop in
        // which further ticks would arrive.
        Timer.Enabled = false;
        // The recorder is stopped but kept, and OK stays enabled. FormCloseQuery later calls Stop
        // on the same recorder again, so Stop has to accept a second call.
        StopRecording();
        ShowMessage(failure);
    }
}

void TVideoCapAsFilmForm::StopRecording()
{
    if (!Recorder)
        return;
    // The error is shown and goes no further, so that closing the window can carry on with its
    // clean-up.
    try {
        Recorder->Stop();
    } catch (const MediaError& error) {
        ShowMessage(CodeText("Failed to complete AVI video file. Err: $", error.Code()));
    }
}

void TVideoCapAsFilmForm::Edit1KeyPress(QChar& key) { NameKeyPress(key); }

void TVideoCapAsFilmForm::Edit1Change() { ShowFileName(); }

void TVideoCapAsFilmForm::BitBtn1Click()
{
    main_.LockFolderTrees(true);
    captureFolder_ = main_.ShownCatalogue().CurrentFolder();
    // A separate copy goes to the directory dialog and comes back holding the choice; it is taken
    // over only when a folder was chosen. The folder trees stay locked while that dialog is open.
    QString folder = captureFolder_;
    if (main_.ChooseDirectory(folder)) {
        captureFolder_ = IncludeTrailingBackslash(folder);
        ShowFileName();
    }
    main_.LockFolderTrees(false);
}

void TVideoCapAsFilmForm::reject()
{
    // Cancel is off from a successful start until the next FormShow.
    if (CancelButton->isEnabled())
        TForm::reject();
}

void TVideoCapAsFilmForm::FormCloseQuery(bool& canClose)
{
    (void)canClose;
    // The timer goes first so that no tick reads the recorder while it is being stopped and
    // released. canClose is left as it came, so this method never holds the window open.
    Timer.Enabled = false;
    StartButton->setEnabled(false);
    for (QWidget* list : std::initializer_list<QWidget*>{VideoCapFilters, VideoFormats, AudioCapFilters, AudioFormats})
        list->setEnabled(true);
    // Stop is called explicitly before the release, so that a failure to complete the file can be
    // shown to the user.
    StopRecording();
    Recorder.reset();
    // Devices, types and list rows go together, so no row is left pointing past the end of its
    // vector. The next FormShow lists the devices afresh.
    videoDevices_.clear();
    audioDevices_.clear();
    videoTypes_.clear();
    audioTypes_.clear();
    for (QListWidget* list : {VideoCapFilters, VideoFormats, AudioCapFilters, AudioFormats})
        list->clear();
    InputLines->clear();
    Label5->clear();
    VideoWindow->ClearPicture();
}
