/*
 * Builds a dialog for choosing one of eight target formats and keeps its two sliders and check box
 * in step with the preferences in both directions. BuildContents is handed to the base class as a
 * callback and creates the controls, so everything that touches them must come after it. A moved
 * slider or toggled box runs its handler, which writes one field to the preferences, while the
 * Changed signal of the preferences runs ShowPreferredSaving, which sets the controls. The chosen
 * format is not stored there: TargetExtension reads it from the checked button.
 */
#include "editing/batch/ConvertForm.h"

#include "editing/roads/BatchRoad.h"
#include "main/settings/UserPreferences.h"
#include "main/shared/PreferencesDoor.h"
#include "platform/forms/Controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <array>
#include <functional>

namespace {

struct Format {
    const char* caption;
    const char* extension;
};

// The position in this table is also the button id given in BuildContents and the value of
// ItemIndex, so entry 1 is JPEG in all three. Reordering the rows changes what a stored or passed
// index means, including the default set in BuildContents.
constexpr std::array<Format, 8> Formats = {{
    {"Save Image(s) as BITMAP", ".bmp"},
    {"Save Image(s) as JPEG", ".jpg"},
    {"Save Image(s) as PNG", ".png"},
    {"Save Image(s) as GIF", ".gif"},
    {"Save Image(s) as TGA", ".tga"},
    {"Save Image(s) as TIFF", ".tif"},
    {"Save Image(s) as PSD", ".psd"},
    {"Save Image(s) as EMF", ".emf"},
}};

// A bar with its value label and its two ends, in a titled box.
QGroupBox* BarBox(const QString& title, QSlider*& bar, QLabel*& value, const char* barName, const char* valueName,
                  int maximum, int position, const QString& low, const QString& high, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    bar = Named(new QSlider(Qt::Horizontal, box), barName);
    // The range goes in before the position, because a slider clamps a new value to the range it
    // has at that moment.
    bar->setRange(0, maximum);
    bar->setValue(position);
    // The text comes from position and not from the bar, so position must lie within 0..maximum,
    // or label and bar would disagree until the next change.
    value = Named(new QLabel(QString::number(position), box), valueName);
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(new QLabel(low, box));
    layout->addWidget(bar);
    layout->addWidget(new QLabel(high, box));
    layout->addWidget(value);
    return box;
}

}  // namespace

TConvertForm::TConvertForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("ConvertForm"));
    setWindowTitle(QStringLiteral("Convert Image(s)"));
}

void TConvertForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);
    RadioGroup1 = Named(new QGroupBox(QStringLiteral("Save with Conversions File(s)"), this), "RadioGroup1");
    RadioItems = new QButtonGroup(this);
    auto* items = new QVBoxLayout(RadioGroup1);
    for (size_t i = 0; i < Formats.size(); ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(Formats[i].caption), RadioGroup1);
        RadioItems->addButton(item, int(i));
        items->addWidget(item);
    }
    // JPEG is the choice until another is made. The buttons must already be in the group, as
    // SetItemIndex finds them by id.
    SetItemIndex(1);
    layout->addWidget(RadioGroup1);
    layout->addWidget(BarBox(QStringLiteral("JPEG Quality"), TrackBar1, Label3, "TrackBar1", "Label3", 100, 96,
                             QStringLiteral("Low"), QStringLiteral("Good"), this));
    layout->addWidget(BarBox(QStringLiteral("PNG Compression Level"), TrackBar2, Label6, "TrackBar2", "Label6", 9, 7,
                             QStringLiteral("None"), QStringLiteral("Best"), this));
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Save PNG with Transparent color"), this), "CheckBox1");
    layout->addWidget(CheckBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn8 = Named(new TBitBtn(QStringLiteral("Save To..."), this), "BitBtn8");
    // Neither button gives mrOk, the result on which RunBatchCommand writes over the files, so
    // this dialog's buttons lead only to its SaveTo branch or to nothing.
    BitBtn8->ModalResult = mrSaveTo;
    BitBtn8->setDefault(true);
    BitBtn1 = Named(new TBitBtn(QStringLiteral("Cancel"), this), "BitBtn1");
    BitBtn1->ModalResult = mrCancel;
    buttons->addWidget(BitBtn8);
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);

    // The handlers are connected after the bars have their starting values, so building the dialog
    // does not write 96 and 7 into the preferences. Qt does not support exceptions thrown through
    // a signal, hence the HandleExceptions around each handler.
    connect(TrackBar1, &QSlider::valueChanged, this,
            [this] { Application->HandleExceptions([this] { TrackBar1Change(); }); });
    connect(TrackBar2, &QSlider::valueChanged, this,
            [this] { Application->HandleExceptions([this] { TrackBar2Change(); }); });
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this] { Application->HandleExceptions([this] { CheckBox1Click(); }); });
    // The preferences' conversion values move these as well.
    if (UserPreferences* preferences = Preferred())
        connect(preferences, &UserPreferences::Changed, this, [this] { ShowPreferredSaving(); });
}

// Setting the first bar can run TrackBar1Change at once, while the second bar and the box still
// show old values. Those do not reach the preferences, because each handler writes its own field
// only. A control already at the preferred value emits nothing, which ends the round trip between
// control and preferences.
void TConvertForm::ShowPreferredSaving()
{
    if (const UserPreferences* preferences = Preferred()) {
        const SaveOptions& preferred = preferences->PictureSaving();
        TrackBar1->setValue(preferred.JpegQuality);
        TrackBar2->setValue(preferred.PngLevel);
        CheckBox1->setChecked(preferred.PngKeyColour);
    }
}

// Null until UseDoors is called, and every caller then skips its work. BuildContents asks only
// once, so a door given after that would receive changes from the controls but its Changed signal
// would not be followed.
UserPreferences* TConvertForm::Preferred() const { return main_ ? &main_->Preferences() : nullptr; }

void TConvertForm::ChangePreferredSaving(const std::function<void(SaveOptions&)>& change)
{
    if (UserPreferences* preferences = Preferred())
        preferences->ChangePictureSaving(change);
}

TConvertForm::~TConvertForm() = default;

// Gives -1 when no button is checked. RadioItems is set in BuildContents and must not be read
// before it.
int TConvertForm::ItemIndex() const { return RadioItems->checkedId(); }

void TConvertForm::SetItemIndex(int index)
{
    // An index without a button, such as 8, is ignored and the earlier choice stays.
    if (QAbstractButton* item = RadioItems->button(index))
        item->setChecked(true);
}

QString TConvertForm::TargetExtension() const
{
    // The range check also catches the -1 of an unchecked group, which gives an empty string;
    // index 5 gives ".tif".
    const int index = ItemIndex();
    return index >= 0 && index < int(Formats.size()) ? QString::fromLatin1(Formats[size_t(index)].extension)
                                                     : QString();
}

void TConvertForm::FormShow()
{
    TFirstShowForm::FormShow();
    // The preferences may have changed while this dialog was not there to follow.
    ShowPreferredSaving();
    // The labels are written here as well, because a bar whose value did not change emits no
    // valueChanged and its handler does not run.
    Label3->setText(QString::number(TrackBar1->value()));
    Label6->setText(QString::number(TrackBar2->value()));
    Application->ProcessMessages();
}

void TConvertForm::TrackBar1Change()
{
    Label3->setText(QString::number(TrackBar1->value()));
    ChangePreferredSaving([this](SaveOptions& options) { options.JpegQuality = TrackBar1->value(); });
}

void TConvertForm::TrackBar2Change()
{
    Label6->setText(QString::number(TrackBar2->value()));
    ChangePreferredSaving([this](SaveOptions& options) { options.PngLevel = TrackBar2->value(); });
}

void TConvertForm::CheckBox1Click()
{
    ChangePreferredSaving([this](SaveOptions& options) { options.PngKeyColour = CheckBox1->isChecked(); });
}
