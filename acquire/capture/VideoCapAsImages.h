#pragma once
// TVideoCapAsImagesForm, "Video Capture as Image(s)": previews a video capture
// device and collects still pictures from it, by hand or at a fixed interval,
// at the device's full frame size. The command saves what it collected.

#include "acquire/capture/SnapshotControls.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/forms/Timer.h"
#include "platform/media/CaptureDevices.h"

#include <array>
#include <memory>
#include <vector>

class CaptureSource;
class QLabel;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QLineEdit;
class QComboBox;
class QCheckBox;
class CaptureDoor;
class TImage;
class TPanel;

class TVideoCapAsImagesForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TVideoCapAsImagesForm(CaptureDoor& main, QWidget* parent = nullptr);
    ~TVideoCapAsImagesForm() override;

    // The name the command proposes before the dialog shows, and the row's
    // choice it reads after the dialog closed.
    void ProposeName(const QString& name);
    SnapshotNaming Naming() const;
    // Lets the shown picture go once the snapshots are saved.
    void ClearShownPicture();

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void ListBox1Click();
    void btSnapClick();
    void BitBtn2Click();  // "Clear SnapShot"
    void Timer1Timer();
    void Timer2Timer();
    void SpinEdit1Change();
    void btAutoSnapClick();
    void btStopAutoClick();
    void GrabModeClick();
    void Edit1KeyPress(QChar& key);
    // Shows the device's latest frame in the preview.
    void VideoWindowRefresh();
    // Paints Image1 black (320 x 240).
    void PaintImage1Black();

    // The device chosen, open while it previews (null: the graph is inactive).
    std::unique_ptr<CaptureSource> Filter;

    // The controls are made with the window's first show.
    QListWidget* ListBox1;
    TPanel* Panel1;
    TImage* VideoWindow;                      // the preview, 320 x 240
    TImage* Image1;                           // the last picture, reduced and centred
    std::array<QRadioButton*, 2> GrabMode{};  // "Manual", "Automatic (Time Interval)"
    QSpinBox* SpinEdit1;                      // milliseconds
    TButton* btSnap;
    TButton* btAutoSnap;
    TButton* btStopAuto;
    TButton* BitBtn2;
    QLabel* Label1;  // "Image(s): " + count
    QLabel* Label6;  // "Time:"
    QLabel* Label3;  // the clock
    QLineEdit* Edit1;
    QComboBox* ComboBox1;
    QCheckBox* CheckBox2;
    TButton* BitBtn8;  // "Save To...", modal result 10
    TButton* BitBtn5;  // Cancel
    TTimer Timer1;     // automatic snapshots
    TTimer Timer2;     // the clock
    TTimer PreviewClock;

private:
    void BuildContents();

    CaptureDoor& main_;
    std::vector<CaptureDevice> devices_;
};
