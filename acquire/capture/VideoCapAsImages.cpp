/*
 * Previews one capture device and keeps chosen frames of it in a list owned outside the dialog.
 * Clicking a device opens it as Filter, PreviewClock then shows its latest frame, and btSnapClick
 * takes a full-size copy, called by the button or by Timer1 in automatic mode. The frames and
 * their count are reached through main_, so they outlast the closing of the dialog and the command
 * can save them. Filter being null means no device is open, and both preview and snapshots then do
 * nothing.
 */
#include "acquire/capture/VideoCapAsImages.h"

#include "acquire/capture/SnapshotControls.h"
#include "acquire/capture/SnapshotSaving.h"
#include "main/dialogs/DialogShared.h"
#include "main/dialogs/NameKeyFilter.h"
#include "main/shared/CaptureDoor.h"
#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/graphics/Canvas.h"
#include "platform/media/CaptureSource.h"
#include "platform/media/MediaError.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The "File Extensions:" list as this dialog words three of its entries.
QStringList ExtensionCaptions()
{
    // Only the wording changes. The entries keep their positions, because the selected index later
    // decides the file extension. The shared list must have at least eight entries.
    QStringList captions = FileExtensionCaptions();
    captions[5] = QStringLiteral("TARGA Images (*.tga)");
    captions[6] = QStringLiteral("TIFF Images (*.tif)");
    captions[7] = QStringLiteral("Photoshop Images (*.psd)");
    return captions;
}

}  // namespace

// The three timers are created disabled. The preview interval of 40 ms asks for 25 pictures a
// second.
TVideoCapAsImagesForm::TVideoCapAsImagesForm(CaptureDoor& main, QWidget* parent)
    : TFirstShowForm(parent, [this] { BuildContents(); }), Timer1(1000, false), Timer2(1000, false),
      PreviewClock(40, false), main_(main)
{
    setObjectName(QStringLiteral("VideoCapAsImagesForm"));
    setWindowTitle(QStringLiteral("Video Capture as Image(s)"));
}

void TVideoCapAsImagesForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);

    auto* devices = new QGroupBox(QStringLiteral("1. Select Devices"), this);
    ListBox1 = Named(new QListWidget(devices), "ListBox1");
    ListBox1->setMaximumHeight(70);
    (new QVBoxLayout(devices))->addWidget(ListBox1);
    layout->addWidget(devices);

    Panel1 = Named(new TPanel(QString(), this), "Panel1");
    // Room for two 320 x 240 pictures side by side: 5 + 320 + 10 + 320 + 5 = 660 wide and 5 + 240
    // + 5 = 250 high.
    Panel1->setFixedSize(660, 250);
    Panel1->SetColors(Qt::black, QColor());
    VideoWindow = Named(new TImage(Panel1), "VideoWindow");
    VideoWindow->setGeometry(5, 5, 320, 240);
    // The preview receives frames at the device's own size and lets the control scale them. Image1
    // is not stretched: btSnapClick draws an already reduced picture into it.
    VideoWindow->Stretch = true;
    Image1 = Named(new TImage(Panel1), "Image1");
    Image1->setGeometry(335, 5, 320, 240);
    layout->addWidget(Panel1);

    auto* modes = new QGroupBox(QStringLiteral("2. Choose SnapShot Mode"), this);
    auto* modesLayout = new QGridLayout(modes);
    const char* captions[] = {"Manual", "Automatic (Time Interval)"};
    // Index 0 is manual and index 1 automatic; the other methods test GrabMode[1] to tell the
    // modes apart.
    for (int i = 0; i < 2; ++i) {
        GrabMode[size_t(i)] = new QRadioButton(QString::fromLatin1(captions[i]), modes);
        GrabMode[size_t(i)]->setObjectName(QStringLiteral("GrabMode%1").arg(i));
        modesLayout->addWidget(GrabMode[size_t(i)], i, 0);
        ConnectHandler(this, GrabMode[size_t(i)], &QRadioButton::clicked, &TVideoCapAsImagesForm::GrabModeClick);
    }
    GrabMode[0]->setChecked(true);
    modesLayout->addWidget(new QLabel(QStringLiteral("Time Interval (msec)"), modes), 1, 1);
    SpinEdit1 = Named(new QSpinBox(modes), "SpinEdit1");
    SpinEdit1->setRange(40, 30000);
    SpinEdit1->setSingleStep(40);
    // Equals Timer1's initial interval. The change handler is connected further down, so this call
    // does not reach it and the two values have to agree here.
    SpinEdit1->setValue(1000);
    modesLayout->addWidget(SpinEdit1, 1, 2);
    Label6 = Named(new QLabel(QStringLiteral("Time:"), modes), "Label6");
    Label3 = Named(new QLabel(modes), "Label3");
    modesLayout->addWidget(Label6, 0, 1);
    modesLayout->addWidget(Label3, 0, 2);
    layout->addWidget(modes);

    const SnapshotButtons snaps = AddSnapshotButtons(layout, this, "Label1");
    btSnap = snaps.btSnap;
    btAutoSnap = snaps.btAutoSnap;
    btStopAuto = snaps.btStopAuto;
    BitBtn2 = snaps.BitBtn2;
    Label1 = snaps.Count;
    layout->addWidget(new QLabel(QStringLiteral("3. Enter Image(s) File Name"), this));
    const SnapshotNameControls names = AddSnapshotNameControls(layout, this, ExtensionCaptions(), "BitBtn5",
                                                               [this](QChar& key) { Edit1KeyPress(key); });
    Edit1 = names.Edit1;
    ComboBox1 = names.ComboBox1;
    CheckBox2 = names.CheckBox2;
    BitBtn8 = names.BitBtn8;
    BitBtn5 = names.Cancel;

    ConnectHandler(this, ListBox1, &QListWidget::itemClicked, &TVideoCapAsImagesForm::ListBox1Click);
    ConnectHandler(this, btSnap, &TButton::clicked, &TVideoCapAsImagesForm::btSnapClick);
    ConnectHandler(this, btAutoSnap, &TButton::clicked, &TVideoCapAsImagesForm::btAutoSnapClick);
    ConnectHandler(this, btStopAuto, &TButton::clicked, &TVideoCapAsImagesForm::btStopAutoClick);
    ConnectHandler(this, BitBtn2, &TButton::clicked, &TVideoCapAsImagesForm::BitBtn2Click);
    ConnectHandler(this, SpinEdit1, &QSpinBox::valueChanged, &TVideoCapAsImagesForm::SpinEdit1Change);
    Timer1.OnTimer = [this] { Application->HandleExceptions([this] { Timer1Timer(); }); };
    Timer2.OnTimer = [this] { Timer2Timer(); };
    PreviewClock.OnTimer = [this] { Application->HandleExceptions([this] { VideoWindowRefresh(); }); };
}

// CaptureSource is only declared in the header; its complete type is needed here to delete Filter.
TVideoCapAsImagesForm::~TVideoCapAsImagesForm() = default;

void TVideoCapAsImagesForm::PaintImage1Black()
{
    // A fresh bitmap gives btSnapClick a 320 x 240 surface to draw on. It also removes the last
    // picture, whose edges would otherwise show around a following one of smaller size.
    Image1->Picture.Bitmap() = TBitmap(320, 240, pf24bit);
    TCanvas& canvas = Image1->Picture.Bitmap().Canvas();
    canvas.Brush.Color = clBlack;
    canvas.FillRect(Rect(0, 0, 320, 240));
    Image1->update();
}

void TVideoCapAsImagesForm::FormShow()
{
    // The base call creates the controls at the first show, so nothing below may move above it.
    TFirstShowForm::FormShow();
    try {
        devices_ = CaptureDevices(CaptureKind::Video);
    } catch (const Exception& error) {
        devices_.clear();
        ShowMessage(error.Message());
    }
    ListBox1->clear();
    // This row has no entry in devices_, so row 0 is not below the size of 0 and ListBox1Click
    // ignores it.
    if (devices_.empty())
        ListBox1->addItem(QStringLiteral("No Devices"));
    for (const CaptureDevice& device : devices_)
        ListBox1->addItem(device.Name);
    main_.SnapshotsTaken() = 0;
    Label1->clear();
    GrabMode[0]->setChecked(true);
    // setChecked does not emit clicked, so the buttons are brought into line by hand.
    GrabModeClick();
    PaintImage1Black();
    Timer2.Enabled = true;
}

void TVideoCapAsImagesForm::ListBox1Click()
{
    const int index = ListBox1->currentRow();
    if (index < 0 || !ListBox1->item(index)->isSelected())
        return;
    // The "No Devices" line names no device: nothing happens.
    if (index >= int(devices_.size()))
        return;
    PaintImage1Black();
    PreviewClock.Enabled = false;
    // The old source is released before the new one is built. Assigning the new one directly would
    // hold both open for a moment, and clicking the same row again would open one device twice.
    Filter.reset();
    btSnap->setEnabled(false);
    VideoWindow->ClearPicture();
    try {
        Filter = std::make_unique<CaptureSource>(devices_[size_t(index)]);
    } catch (const MediaError& error) {
        ShowMessage(devices_[size_t(index)].Name + CodeText(": the device cannot be opened. Err: $", error.Code()));
        // After a failure Filter is null, the preview is cleared and its clock is off, and the
        // snapshot button stays disabled until another device opens.
        return;
    }
    btSnap->setEnabled(!GrabMode[1]->isChecked());
    PreviewClock.Enabled = true;
    // Tries for a first frame at once instead of waiting for the first tick.
    VideoWindowRefresh();
}

void TVideoCapAsImagesForm::VideoWindowRefresh()
{
    TBitmap frame;
    // Without a source or a new frame the preview keeps what it shows.
    if (!Filter || !Filter->LatestFrame(frame))
        return;
    VideoWindow->Picture.Bitmap() = std::move(frame);
    VideoWindow->update();
}

void TVideoCapAsImagesForm::btSnapClick()
{
    // These cases end silently, since Timer1 also comes through here and a message would return at
    // every interval.
    if (!main_.TakenSnapshots() || int(main_.TakenSnapshots()->size()) >= MaxSnapshots || !Filter)
        return;
    TBitmap picture;
    if (!Filter->LatestFrame(picture))
        return;
    if (!RoomForSnapshot(*main_.TakenSnapshots(), picture.Width(), picture.Height())) {
        // The automatic timer is stopped before the message opens; its ticks would otherwise
        // continue behind the box and raise the same message again.
        btStopAutoClick();
        ShowMessage(QStringLiteral("Not enough memory to keep another snapshot.\r"
                                   "Save or clear the snapshots taken, please!"));
        return;
    }
    // A 1920 x 1080 frame becomes 320 x 180 and is drawn at (0, 30). A 160 x 120 frame keeps its
    // size and is drawn at (80, 60).
    const QSize size = FitInto320x240(picture.Width(), picture.Height(), true);
    TBitmap preview(size.width(), size.height(), pf24bit);
    preview.Canvas().StretchDraw(Rect(0, 0, size.width(), size.height()), picture);
    Image1->Picture.Bitmap().Canvas().Draw((320 - size.width()) / 2, (240 - size.height()) / 2, preview);
    Image1->update();
    // The number is one above the count so far, so the first caption starts with "Image_1_". The
    // time follows it.
    const QString caption
        = QStringLiteral("Image_%1_").arg(main_.SnapshotsTaken() + 1) + TimeToStr(QTime::currentTime());
    // The full-size frame is moved into the list, so picture must not be used after this line. The
    // count goes up only once the frame is stored.
    main_.TakenSnapshots()->push_back({caption, std::make_unique<TBitmap>(std::move(picture))});
    ++main_.SnapshotsTaken();
    Label1->setText(QStringLiteral("Image(s): %1").arg(main_.SnapshotsTaken()));
}

void TVideoCapAsImagesForm::BitBtn2Click()
{
    // Numbering starts again with the count, so the next caption is "Image_1_" once more.
    main_.SnapshotsTaken() = 0;
    Label1->clear();
    PaintImage1Black();
    if (main_.TakenSnapshots())
        main_.TakenSnapshots()->clear();
}

void TVideoCapAsImagesForm::Timer1Timer()
{
    // GrabModeClick does not touch Timer1, so the mode is asked at each tick and a tick in manual
    // mode takes nothing.
    if (GrabMode[1]->isChecked())
        btSnapClick();
}

void TVideoCapAsImagesForm::Timer2Timer() { Label3->setText(TimeToStr(QTime::currentTime())); }

// The spin box limits the value to 40 to 30000, so the interval can never be zero.
void TVideoCapAsImagesForm::SpinEdit1Change() { Timer1.Interval = SpinEdit1->value(); }

void TVideoCapAsImagesForm::btAutoSnapClick()
{
    btAutoSnap->setEnabled(false);
    btStopAuto->setEnabled(true);
    // The first automatic snapshot comes one interval after the click, not at once.
    Timer1.Enabled = true;
}

void TVideoCapAsImagesForm::btStopAutoClick()
{
    btAutoSnap->setEnabled(true);
    btStopAuto->setEnabled(false);
    Timer1.Enabled = false;
    Timer2.Enabled = false;
}

void TVideoCapAsImagesForm::GrabModeClick()
{
    const bool automatic = GrabMode[1]->isChecked();
    btAutoSnap->setEnabled(automatic);
    btStopAuto->setEnabled(false);
    SpinEdit1->setEnabled(automatic);
    // A snapshot needs an open device.
    btSnap->setEnabled(!automatic && Filter);
}

void TVideoCapAsImagesForm::FormCloseQuery(bool& canClose)
{
    (void)canClose;
    ListBox1->clear();
    devices_.clear();
    // The clock stops before its source is released. The snapshots and their count are left alone
    // here, because the command saves them after the dialog has closed.
    PreviewClock.Enabled = false;
    Filter.reset();
    VideoWindow->ClearPicture();
    Timer1.Enabled = false;
}

void TVideoCapAsImagesForm::Edit1KeyPress(QChar& key) { NameKeyPress(key); }

void TVideoCapAsImagesForm::ProposeName(const QString& name)
{
    // The name is proposed before the first show, when the controls do not exist yet; without this
    // call Edit1 would be an unset pointer.
    EnsureContents();
    Edit1->setText(name);
}

// Reads the controls themselves, which keep their values after the dialog has closed.
SnapshotNaming TVideoCapAsImagesForm::Naming() const { return NamingOf(Edit1, ComboBox1, CheckBox2); }

void TVideoCapAsImagesForm::ClearShownPicture()
{
    PaintImage1Black();
    Image1->ClearPicture();
}
