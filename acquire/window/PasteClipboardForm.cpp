/*
 * Shows the clipboard's picture in a dialog and collects a file name and extension for it. The
 * bitmap inside Image1 is the dialog's working copy: the picture is loaded into it, flattened in
 * it, measured from it and handed out by reference. The controls are built late, so Picture,
 * ReleasePicture and Offer call EnsureContents before they touch one. TakeClipboardPicture has to
 * come before Offer, which reads the size of whatever bitmap it finds.
 */
#include "acquire/window/PasteClipboardForm.h"

#include "acquire/window/NewPictureControls.h"

#include "main/dialogs/DialogShared.h"
#include "main/newpicture/NewPicture.h"
#include "main/newpicture/ResultRoad.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/win/Clipboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The grey of the box the picture is shown in (the buttons' face): a picture
// with transparency is shown over it, and saved as shown.
const QColor PictureGround(0xF0, 0xF0, 0xF0);

// A 32-bit picture with alpha blended over the ground into 24 bits, each
// channel rounded to nearest.
TBitmap FlattenedOver(const TBitmap& picture, const QColor& ground)
{
    TBitmap flat(picture.Width(), picture.Height(), pf24bit, TBitmap::RowsToFollow{});
    // Blue, green, red, the byte order of the bitmap rows, so that index c means the same channel
    // in the source, the ground and the result.
    const int under[3] = {ground.blue(), ground.green(), ground.red()};
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* in = picture.ScanLine(y);
        uint8_t* out = flat.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            // Source pixels take four bytes with alpha last, target pixels three. A channel of 100
            // at alpha 128 over a ground of 240 gives (12800 + 30480 + 127) / 255 = 170, where
            // plain integer division without the 127 would give 169. Alpha 255 keeps the picture's
            // value and alpha 0 gives the ground's.
            const int alpha = in[4 * x + 3];
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = uint8_t((in[4 * x + c] * alpha + under[c] * (255 - alpha) + 127) / 255);
        }
    }
    return flat;
}

}  // namespace

const QStringList& PasteExtensionCaptions()
{
    // The shared list's captions with a dash before the pattern.
    static const QStringList captions = [] {
        // A copy, so the shared list that the scan dialog uses keeps its own captions. Count and
        // order stay the same; "Name (*.ext)" becomes "Name - (*.ext)".
        QStringList dashed = FileExtensionCaptions();
        for (QString& caption : dashed)
            caption.replace(QStringLiteral(" ("), QStringLiteral(" - ("));
        return dashed;
    }();
    return captions;
}

// The control pointers hold nothing usable until BuildContents has run, so no method may read them
// before that.
TPasteClipboardForm::TPasteClipboardForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("PasteClipboardForm"));
}

void TPasteClipboardForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);

    Label1 = AddSaveReminder(layout, this);

    auto* sizeRow = new QHBoxLayout;
    Label2 = Named(new QLabel(QStringLiteral("Image in Clipboard:"), this), "Label2");
    Label5 = Named(new QLabel(this), "Label5");
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sizeRow->addWidget(Label2);
    sizeRow->addWidget(Label5, 1);
    layout->addLayout(sizeRow);

    Panel1 = Named(new TPanel(QString(), this), "Panel1");
    Panel1->SetColors(QColor(Qt::black), QColor());
    Panel1->setFixedSize(441, 337);
    ScrollBox1 = Named(new QScrollArea(Panel1), "ScrollBox1");
    ScrollBox1->setBackgroundRole(QPalette::Mid);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    // Made without a parent; setWidget below hands it to the scroll area, which then owns and
    // deletes it.
    Image1 = Named(new TImage, "Image1");
    Image1->Background = PictureGround;
    ScrollBox1->setWidget(Image1);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ScrollBox1);
    layout->addWidget(Panel1, 0, Qt::AlignHCenter);

    CheckBox1 = Named(new QCheckBox(QStringLiteral("Stretch Image"), this), "CheckBox1");
    CheckBox1->setChecked(true);
    // The clicked signal comes from the user's clicks, not from setChecked, so BuildContents calls
    // CheckBox1Click itself at its end to apply the initial state.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    layout->addWidget(CheckBox1);

    const FileNameRow row = AddFileNameRow(layout, this, PasteExtensionCaptions());
    Label3 = row.Label3;
    Edit1 = row.Edit1;
    Label4 = row.Label4;
    ComboBox1 = row.ComboBox1;

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn8 = Named(new TButton(QStringLiteral("Save To..."), this), "BitBtn8");
    BitBtn8->ModalResult = mrSaveTo;
    BitBtn1 = Named(new TButton(QStringLiteral("Cancel"), this), "BitBtn1");
    BitBtn1->ModalResult = mrCancel;
    buttons->addWidget(BitBtn8);
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);
    CheckBox1Click();
    // A fixed border, at least as large as the controls need.
    setFixedSize(QSize(473, 502).expandedTo(minimumSizeHint()));
}

TPasteClipboardForm::~TPasteClipboardForm() = default;

void TPasteClipboardForm::FormShow()
{
    TFirstShowForm::FormShow();
    // The picture may have been replaced while the dialog was hidden, and at full size Image1 has
    // to take the new dimensions.
    CheckBox1Click();
    Application->ProcessMessages();
}

void TPasteClipboardForm::CheckBox1Click()
{
    const bool fitted = CheckBox1->isChecked();
    Image1->Stretch = fitted;
    Image1->Proportional = fitted;
    Image1->Center = fitted;
    // Fitted, the scroll area stretches Image1 to its own visible part and the picture is scaled
    // inside it. Otherwise Image1 keeps the size set below, and scroll bars appear when it is
    // larger than the box. This has to be switched off before the resize, or the scroll area would
    // impose its own size again.
    ScrollBox1->setWidgetResizable(fitted);
    if (!fitted)
        Image1->resize(std::max(Image1->Picture.Width(), 1), std::max(Image1->Picture.Height(), 1));
    Image1->update();
}

bool TPasteClipboardForm::TakeClipboardPicture()
{
    // Loads straight into Image1's bitmap. The labels still describe the previous picture until
    // Offer is called.
    if (Win::LoadClipboardGraphic(Picture())) {
        if (Picture().HasAlpha())
            Picture() = FlattenedOver(Picture(), PictureGround);
        return true;
    }
    // Without this a picture from an earlier paste would stay in the box.
    ReleasePicture();
    return false;
}

void TPasteClipboardForm::Offer(bool screenshot, const QString& proposed)
{
    EnsureContents();
    Label5->setText(ImageSizeText(Picture().Width(), Picture().Height()));
    Edit1->setText(proposed);
    if (screenshot) {
        setWindowTitle(QStringLiteral("Paste ScreenShot from Clipboard"));
        Label2->setText(QStringLiteral("ScreenShot in Clipboard:"));
    } else {
        setWindowTitle(QStringLiteral("Paste Image from Clipboard"));
        Label2->setText(QStringLiteral("Image in Clipboard:"));
    }
    // Gives Image1 the new picture's size if the user left "Stretch Image" off the last time.
    CheckBox1Click();
}

TBitmap& TPasteClipboardForm::Picture()
{
    EnsureContents();
    // The dialog's own bitmap, not a copy: what a caller writes through the reference changes the
    // picture held here.
    return Image1->Picture.Bitmap();
}

void TPasteClipboardForm::ReleasePicture()
{
    EnsureContents();
    Image1->ClearPicture();
}

// Builds no controls, unlike Picture and Offer, so the contents must already exist when it is
// called.
ChosenFileName TPasteClipboardForm::ChosenName() const { return ChosenFileNameOf(Edit1, ComboBox1); }
