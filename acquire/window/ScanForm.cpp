/*
 * Runs scans from a chosen TWAIN source into a view and collects a file name for the result.
 * FormShow empties the view, FormActivate lists the sources and sets the buttons to match, and
 * BitBtn3Click performs one scan. While that scan runs, ImageView1Progress refreshes the view and
 * lets waiting events through, so Cancel and the close box can be handled with BitBtn3Click still
 * on the stack. The acquiring_ flag tells those handlers to stop the scan rather than let the
 * dialog go.
 */
#include "acquire/window/ScanForm.h"

#include "acquire/view/ImageIO.h"
#include "acquire/view/ImageView.h"
#include "acquire/window/NewPictureControls.h"
#include "main/dialogs/DialogShared.h"
#include "main/newpicture/NewPicture.h"
#include "main/newpicture/ResultRoad.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

// As in the paste dialog, the controls come later through BuildContents, and the pointers to them
// must not be read before it has run.
TScanForm::TScanForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("ScanForm"));
    setWindowTitle(QStringLiteral("Acquire..."));
}

void TScanForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);

    Label1 = AddSaveReminder(layout, this);

    auto* middle = new QHBoxLayout;
    Panel1 = Named(new TPanel(QString(), this), "Panel1");
    Panel1->SetColors(QColor(Qt::gray), QColor());
    Panel1->setFixedWidth(415);
    ImageView1 = Named(new TImageView(Panel1), "ImageView1");
    ImageView1->OnProgress = [this](QObject* sender, int percent) { ImageView1Progress(sender, percent); };
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ImageView1);
    middle->addWidget(Panel1);

    auto* side = new QVBoxLayout;
    GroupBox2 = Named(new QGroupBox(QStringLiteral(" Select devices"), this), "GroupBox2");
    auto* groupLayout = new QVBoxLayout(GroupBox2);
    ComboBox2 = Named(new QComboBox(GroupBox2), "ComboBox2");
    // The activated signal comes from the user's choice, not from setCurrentIndex, which is why
    // FormActivate passes the selected source on itself. Qt does not support exceptions leaving a
    // slot, so the handler runs inside HandleExceptions.
    connect(ComboBox2, &QComboBox::activated, this,
            [this] { Application->HandleExceptions([this] { ComboBox2Change(); }); });
    groupLayout->addWidget(ComboBox2);
    side->addWidget(GroupBox2);
    CheckBox3 = Named(new QCheckBox(QStringLiteral("Real time image display"), this), "CheckBox3");
    CheckBox3->setChecked(true);
    side->addWidget(CheckBox3);
    BitBtn3 = Named(new TButton(QStringLiteral("Acquire..."), this), "BitBtn3");
    connect(BitBtn3, &QPushButton::clicked, this,
            [this] { Application->HandleExceptions([this] { BitBtn3Click(); }); });
    side->addWidget(BitBtn3);
    Label5 = Named(new QLabel(this), "Label5");
    side->addWidget(Label5);
    side->addStretch();

    const FileNameRow row = AddFileNameRow(side, this, FileExtensionCaptions());
    Label3 = row.Label3;
    Edit1 = row.Edit1;
    Label4 = row.Label4;
    ComboBox1 = row.ComboBox1;

    auto* buttons = new QHBoxLayout;
    BitBtn2 = Named(new TButton(QStringLiteral("Save To..."), this), "BitBtn2");
    BitBtn2->ModalResult = mrSaveTo;
    BitBtn1 = Named(new TButton(QStringLiteral("Cancel"), this), "BitBtn1");
    BitBtn1->ModalResult = mrCancel;
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    side->addLayout(buttons);
    middle->addLayout(side, 1);
    layout->addLayout(middle, 1);

    Label2 = Named(new QLabel(QStringLiteral("Click Left Mouse Button on Image for Zoom In, or click Right Mouse "
                                             "Button on Image for Zoom Out"),
                              this),
                   "Label2");
    layout->addWidget(Label2);
    // A fixed border, at least as large as the controls need.
    setFixedSize(QSize(691, 402).expandedTo(minimumSizeHint()));
}

TScanForm::~TScanForm() = default;

void TScanForm::FormShow()
{
    TFirstShowForm::FormShow();
    // Allows one new report for each opening; FormActivate may run several times within one.
    missingReported_ = false;
    ImageView1->Clear();
}

void TScanForm::FormActivate()
{
    TIETWainParams& params = ImageView1->ViewIO().TWainParams();
    // The sources are listed once, so a filled list stays with the user's choice.
    const int count = params.SourceCount();
    if (count <= 0) {
        BitBtn3->setEnabled(false);
        BitBtn2->setEnabled(false);
        if (!missingReported_) {
            // Set before the message is shown, because closing the message box can activate this
            // window again and would otherwise bring up the same message once more.
            missingReported_ = true;
            ShowMessage(QStringLiteral("   TWAIN interface not detected!   "));
        }
        return;
    }
    // Sources are added in index order, so a position in the list is also the source's index in
    // params. Sorting or filtering the list would break SetSelectedSource here and in
    // ComboBox2Change.
    if (ComboBox2->count() == 0) {
        for (int i = 0; i < count; ++i)
            ComboBox2->addItem(params.SourceName(i));
        ComboBox2->setCurrentIndex(0);
    }
    params.SetSelectedSource(ComboBox2->currentIndex());
    BitBtn3->setEnabled(true);
    BitBtn2->setEnabled(true);
}

void TScanForm::FormCloseQuery(bool& canClose)
{
    Application->ProcessMessages();
    // Closed while a picture arrives (the frame's close box): the picture is
    // stopped first.
    if (acquiring_)
        ImageView1->ViewIO().WaitIOThreads(true);
    // The flag falls only when BitBtn3Click returns, which cannot happen while this call is nested
    // inside it. Closing during a scan therefore stops the scan and is refused; closing again
    // afterwards goes through.
    canClose = !acquiring_;
}

void TScanForm::BitBtn1Click()
{
    if (!acquiring_)
        return;
    // Takes back the button's mrCancel so that the dialog stays open. When nothing is being
    // acquired, the early return above leaves that result in place and the dialog closes.
    ModalResult = mrNone;
    ImageView1->ViewIO().WaitIOThreads(true);
}

void TScanForm::ComboBox2Change() { ImageView1->ViewIO().TWainParams().SetSelectedSource(ComboBox2->currentIndex()); }

void TScanForm::BitBtn3Click()
{
    TImageIO& io = ImageView1->ViewIO();
    io.TWainParams().ShowSourceUI = true;
    io.TWainParams().ProgressIndicators = true;
    // A scan that brings no picture (a failure, a cancel) leaves the view and
    // its size as they were, so that "Save To..." saves what was shown before.
    const TBitmap before = ImageView1->ViewPicture();
    // ImageView1Progress overwrites the label during the scan, so its text has to be kept along
    // with the picture.
    const QString sizeBefore = Label5->text();
    // While the picture arrives nothing starts another scan or saves.
    const QList<QWidget*> locked{BitBtn3, BitBtn2, ComboBox2};
    for (QWidget* control : locked)
        control->setEnabled(false);
    // Has to be set before Acquire, since Cancel and the close query may run inside that call and
    // test it.
    acquiring_ = true;
    // Runs on every way out, be it success, failure or an exception. On failure that is after the
    // message has been closed, so the controls are still locked while it shows.
    const auto unlock = qScopeGuard([this, locked] {
        acquiring_ = false;
        for (QWidget* control : locked)
            control->setEnabled(true);
    });
    if (io.Acquire(0))
        return;
    // Puts the kept picture back over whatever part of the new one had arrived; Update then shows
    // it.
    ImageView1->ViewPicture() = before;
    ImageView1->Update();
    Label5->setText(sizeBefore);
    const QString failure = io.TWainParams().FailureText;
    if (!failure.isEmpty())
        ShowMessage(failure);
}

void TScanForm::ImageView1Progress(QObject*, int)
{
    // With the box unticked, neither the view nor the size label is refreshed from here.
    if (!CheckBox3->isChecked())
        return;
    ImageView1->Update();
    Label5->setText(ImageSizeText(ImageView1->ViewPicture().Width(), ImageView1->ViewPicture().Height()));
    // Paints the part that has just arrived and delivers waiting clicks, Cancel among them, in the
    // middle of the scan.
    Application->ProcessMessages();
}

void TScanForm::ProposeName(const QString& name)
{
    // The name may be proposed before the first show, when Edit1 does not exist yet.
    EnsureContents();
    Edit1->setText(name);
}

// Needs the contents built. The reference is to the view's own picture, which FormShow clears, so
// it has to be read before the dialog is opened again.
TBitmap& TScanForm::ScannedPicture() { return ImageView1->ViewPicture(); }

ChosenFileName TScanForm::ChosenName() const { return ChosenFileNameOf(Edit1, ComboBox1); }
