#pragma once
// TVideoCapAsFilmForm, "Video Capture As Film Clip": records a video input,
// and a sound source when one is chosen, into an AVI file of the chosen name
// and folder, with a live preview while it records. The command enters the
// finished clip in the catalogue.

#include "platform/forms/FirstShowForm.h"
#include "platform/forms/Timer.h"
#include "platform/media/CaptureDevices.h"
#include "platform/media/MediaTypes.h"

#include <QString>
#include <memory>
#include <vector>

class CaptureRecorder;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class ShownFolderDoor;
class TImage;

class TVideoCapAsFilmForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TVideoCapAsFilmForm(ShownFolderDoor& main, QWidget* parent = nullptr);
    ~TVideoCapAsFilmForm() override;

    void FormShow() override;
    void FormActivate() override;
    void FormCloseQuery(bool& canClose) override;
    void VideoCapFiltersClick();
    void AudioCapFiltersClick();
    void StartButtonClick();
    void TimerTimer();
    void Edit1KeyPress(QChar& key);
    void Edit1Change();
    void BitBtn1Click();  // "New Folder"
    // Esc is Cancel, and does nothing while Cancel is off.
    void reject() override;

    // A position in milliseconds as the time label shows it ("1:2:3:45").
    static QString PositionText(int64_t milliseconds);

    // The controls are made with the window's first show.
    QListWidget* VideoCapFilters;
    QListWidget* VideoFormats;
    QListWidget* AudioCapFilters;
    QListWidget* AudioFormats;
    QComboBox* InputLines;
    TImage* VideoWindow;
    QLabel* Label6;  // "Time:"
    QLabel* Label5;  // the position
    QLineEdit* Edit1;
    TButton* BitBtn1;  // "New Folder"
    QLabel* OutPutFileName;
    TButton* StartButton;
    TButton* OKButton;
    TButton* CancelButton;
    TTimer Timer;

    // The recording while it runs.
    std::unique_ptr<CaptureRecorder> Recorder;
    // The clip's path, read by the command after the dialog closed.
    QString CaptureFileName;

private:
    void BuildContents();
    void ShowFileName();
    // Ends the recording; a failure to complete the file is shown.
    void StopRecording();

    ShownFolderDoor& main_;
    // The output folder, ending in a backslash.
    QString captureFolder_;
    std::vector<CaptureDevice> videoDevices_;
    std::vector<CaptureDevice> audioDevices_;
    std::vector<MediaType> videoTypes_;
    std::vector<MediaType> audioTypes_;
    bool firstActivation_ = false;
    int64_t previewedFrames_ = -1;
    bool failureShown_ = false;
};
