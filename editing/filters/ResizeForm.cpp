/*
 * Lets the user set a new picture size in one of four ways and works out from it the size of each
 * picture in a batch. The new size is kept only in the texts of Label9 and Label11: the handlers
 * write it with SetNewSize, and NewWidth and NewHeight read it back. FormShow fills the form from
 * the preview's picture and has to run before sizes are asked for. While the dialog is open the
 * figures are those of the preview's picture; NewSizeOf then carries the chosen mode over to
 * pictures of other sizes, reading the controls as they were left.
 */
#include "editing/filters/ResizeForm.h"

#include "editing/batch/MessageForm.h"
#include "editing/roads/BatchRoad.h"
#include "editing/roads/ResultSaving.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/Texts.h"
#include "platform/forms/Controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {

// The text is only shown; the size comes from the two numbers, so an entry has to be changed in
// both places.
struct StandardSize {
    const char* text;
    int width, height;
};

// A row of ListBox1 is an index into this table, so the list must keep the same order and must not
// be sorted.
const StandardSize StandardSizes[] = {
    {"640 X 480", 640, 480},     {"800 X600", 800, 600},      {"1024 X 768", 1024, 768},   {"1152 X 864", 1152, 864},
    {"1280 X 720", 1280, 720},   {"1280 X 800", 1280, 800},   {"1280 X 960", 1280, 960},   {"1280 X 1024", 1280, 1024},
    {"1440 X 900", 1440, 900},   {"1600 X 1200", 1600, 1200}, {"1680 X 1050", 1680, 1050}, {"1920 X 1080", 1920, 1080},
    {"1920 X 1200", 1920, 1200}, {"2560 X 1600", 2560, 1600},
};

constexpr long double CentimetresPerInch = 2.54L;

// A value with two decimals, as the platform writes it.
QString TwoDecimals(long double value) { return FloatToStr(Round(value * 100) / 100.0L); }

QLineEdit* Field(const char* name, int maxLength, QWidget* parent)
{
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setMaxLength(maxLength);
    edit->setFixedWidth(70);
    return edit;
}

TBitBtn* Button(const char* name, const char* caption, int result, QWidget* parent)
{
    auto* button = Named(new TBitBtn(QString::fromLatin1(caption), parent), name);
    button->ModalResult = result;
    return button;
}

bool IsAsciiDigit(const QString& text)
{
    // Compared with '0' to '9' directly, because QChar's own digit test also accepts the digits of
    // other scripts.
    return text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
}

}  // namespace

TResizeForm::TResizeForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("ResizeForm"));
    setWindowTitle(QStringLiteral("Resize/Resample Image(s)"));
}

void TResizeForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);
    auto* sizes = new QGridLayout;
    Label6 = Named(new QLabel(this), "Label6");
    Label7 = Named(new QLabel(this), "Label7");
    Label9 = Named(new QLabel(this), "Label9");
    Label11 = Named(new QLabel(this), "Label11");
    sizes->addWidget(new QLabel(QStringLiteral("Original size (pixels):"), this), 0, 0);
    sizes->addWidget(Label6, 0, 1);
    sizes->addWidget(new QLabel(QStringLiteral("X"), this), 0, 2);
    sizes->addWidget(Label7, 0, 3);
    sizes->addWidget(new QLabel(QStringLiteral("New size (pixels):"), this), 1, 0);
    sizes->addWidget(Label9, 1, 1);
    sizes->addWidget(new QLabel(QStringLiteral("X"), this), 1, 2);
    sizes->addWidget(Label11, 1, 3);
    sizes->setColumnStretch(4, 1);
    layout->addLayout(sizes);

    // The four modes and the units are separate button groups, so choosing a unit does not clear
    // the chosen mode.
    auto* modes = new QButtonGroup(this);
    RadioButton1 = Named(new QRadioButton(QStringLiteral("Set new size"), this), "RadioButton1");
    RadioButton2
        = Named(new QRadioButton(QStringLiteral("Set new size as percentage of original"), this), "RadioButton2");
    RadioButton3
        = Named(new QRadioButton(QStringLiteral("Set new size as standart dimensions (pixels)"), this), "RadioButton3");
    RadioButton4 = Named(new QRadioButton(QStringLiteral("Set new order size"), this), "RadioButton4");
    for (QRadioButton* mode : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        modes->addButton(mode);

    // Set new size: the two fields in a unit, and the DPI of the conversions.
    layout->addWidget(RadioButton1);
    auto* size = new QGridLayout;
    Edit1 = Field("Edit1", 5, this);
    Edit2 = Field("Edit2", 5, this);
    Edit3 = Field("Edit3", 4, this);
    size->addWidget(new QLabel(QStringLiteral("Width:"), this), 0, 0);
    size->addWidget(Edit1, 0, 1);
    size->addWidget(new QLabel(QStringLiteral("Height:"), this), 1, 0);
    size->addWidget(Edit2, 1, 1);
    size->addWidget(new QLabel(QStringLiteral("DPI:"), this), 2, 0);
    size->addWidget(Edit3, 2, 1);
    // With mrNone the button does its work and leaves the dialog open; Half and Double are made
    // the same way.
    BitBtn2 = Button("BitBtn2", "Screen DPI", mrNone, this);
    size->addWidget(BitBtn2, 2, 2);
    RadioGroup1 = Named(new QGroupBox(QStringLiteral("Units:"), this), "RadioGroup1");
    UnitItems = new QButtonGroup(this);
    auto* units = new QVBoxLayout(RadioGroup1);
    const char* unitNames[] = {"pixels", "cm", "inches"};
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(unitNames[i]), RadioGroup1);
        // The button's id is the unit index that UnitIndex returns, so the captions must stay in
        // the order of Pixels, Centimetres and Inches.
        UnitItems->addButton(item, i);
        units->addWidget(item);
    }
    size->addWidget(RadioGroup1, 0, 3, 3, 1);
    layout->addLayout(size);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Preserve aspect ratio"), this), "CheckBox1");
    layout->addWidget(CheckBox1);

    // Percentages.
    layout->addWidget(RadioButton2);
    auto* percent = new QHBoxLayout;
    Edit4 = Field("Edit4", 4, this);
    Edit5 = Field("Edit5", 4, this);
    percent->addWidget(new QLabel(QStringLiteral("Width %:"), this));
    percent->addWidget(Edit4);
    percent->addWidget(new QLabel(QStringLiteral("Height %:"), this));
    percent->addWidget(Edit5);
    percent->addStretch();
    layout->addLayout(percent);

    // Standard sizes.
    layout->addWidget(RadioButton3);
    Label18 = Named(new QLabel(QStringLiteral("Ratio option never used"), this), "Label18");
    layout->addWidget(Label18);
    ListBox1 = Named(new QListWidget(this), "ListBox1");
    for (const StandardSize& standard : StandardSizes)
        ListBox1->addItem(QString::fromLatin1(standard.text));
    ListBox1->setFixedHeight(90);
    layout->addWidget(ListBox1);

    // Halving and doubling.
    layout->addWidget(RadioButton4);
    auto* order = new QHBoxLayout;
    BitBtn3 = Button("BitBtn3", "Half", mrNone, this);
    BitBtn4 = Button("BitBtn4", "Double", mrNone, this);
    order->addWidget(BitBtn3);
    order->addWidget(BitBtn4);
    order->addStretch();
    layout->addLayout(order);

    CheckBox2 = Named(new QCheckBox(QStringLiteral("Apply sharpen"), this), "CheckBox2");
    layout->addWidget(CheckBox2);
    layout->addWidget(Named(new QLabel(QStringLiteral("Press 'Cancel' for Exit.                                   "
                                                      "Press 'Overwrite' for overwrite original file."),
                                       this),
                            "Label13"));
    layout->addWidget(Named(new QLabel(SaveToHint(QStringLiteral("_RS")), this), "Label14"));
    layout->addWidget(Named(new QLabel(QStringLiteral("(*...- digit)"), this), "Label15"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const ResultButtons results = AddResultButtons(buttons, this, QStringLiteral("Owerwrite"), "BitBtn7", "BitBtn5");
    BitBtn7 = results.Overwrite;
    BitBtn5 = results.SaveTo;
    BitBtn1 = results.Cancel;
    layout->addLayout(buttons);

    // Wraps a handler so that its exceptions, such as StrToFloat's on text that is no number, end
    // in HandleExceptions and do not pass through Qt's signal code.
    const auto handle = [this](void (TResizeForm::*handler)()) {
        return [this, handler] { Application->HandleExceptions([this, handler] { (this->*handler)(); }); };
    };
    // The clicked signals come from the user and not from setChecked, so FormShow can set the
    // buttons without starting these handlers.
    connect(RadioButton1, &QRadioButton::clicked, this, handle(&TResizeForm::RadioButton1Click));
    connect(RadioButton2, &QRadioButton::clicked, this, handle(&TResizeForm::RadioButton2Click));
    connect(RadioButton3, &QRadioButton::clicked, this, handle(&TResizeForm::RadioButton3Click));
    connect(RadioButton4, &QRadioButton::clicked, this, handle(&TResizeForm::RadioButton4Click));
    connect(UnitItems, &QButtonGroup::idClicked, this, handle(&TResizeForm::RadioGroup1Click));
    connect(ListBox1, &QListWidget::itemClicked, this, handle(&TResizeForm::ListBox1Click));
    connect(BitBtn2, &QPushButton::clicked, this, handle(&TResizeForm::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, handle(&TResizeForm::BitBtn3Click));
    connect(BitBtn4, &QPushButton::clicked, this, handle(&TResizeForm::BitBtn4Click));
    connect(Edit3, &QLineEdit::returnPressed, this, handle(&TResizeForm::Edit3Change));
    // All five fields get their key filtering and their recalculation from eventFilter; only Enter
    // in the DPI field has a signal of its own.
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5})
        edit->installEventFilter(this);
}

TResizeForm::~TResizeForm() = default;

// Is -1 when no unit is checked, which the conversions treat as pixels.
int TResizeForm::UnitIndex() const { return UnitItems->checkedId(); }

void TResizeForm::SetUnitIndex(int index)
{
    // An index without a button is ignored. The fields are not converted here, so whoever sets the
    // unit has to write matching texts too.
    if (QAbstractButton* item = UnitItems->button(index))
        item->setChecked(true);
}

namespace {

// A size label's pixels; doubling never goes past the largest integer.
int LabelPixels(const QLabel* label) { return int(std::min<qlonglong>(label->text().toLongLong(), INT_MAX)); }

}  // namespace

// The label may hold more than an int: after doubling 2000000000 it reads 4000000000, and
// 2147483647 is returned. Text that is no number counts as 0.
int TResizeForm::NewWidth() const { return LabelPixels(Label9); }
int TResizeForm::NewHeight() const { return LabelPixels(Label11); }

namespace {

// A side of at least 6 pixels (the smallest the dialog accepts) and at most
// the largest integer.
int SidePixels(long double value) { return int(std::clamp<long double>(Round(value), 6, INT_MAX)); }

// side x numerator / denominator, rounded.
int Scaled(int side, int numerator, int denominator)
{
    // Scaled(3000, 800, 4000) is 600. A denominator of 0, as when the preview had no picture,
    // leaves the side as it is, apart from the limits of SidePixels.
    return denominator > 0 ? SidePixels(static_cast<long double>(side) * numerator / denominator) : SidePixels(side);
}

}  // namespace

QSize TResizeForm::NewSizeOf(int width, int height) const
{
    // The percentages apply to each picture's own size: 50 and 50 make 1500 x 1000 of 3000 x 2000.
    // One percent of 300 would be 3 and is raised to 6.
    if (RadioButton2->isChecked())
        return {SidePixels(Edit4->text().toInt() * static_cast<long double>(width) / 100),
                SidePixels(Edit5->text().toInt() * static_cast<long double>(height) / 100)};
    // With the ratio preserved, the standard size is a box the picture has to fit into. Comparing
    // the cross products tells which side reaches the box first without dividing, in 64 bits so
    // that the products do not overflow. For 3000 x 4000 in 1024 x 768, 2304000 is not above
    // 4096000, so the height decides and the result is 576 x 768.
    if (RadioButton3->isChecked() && CheckBox1->isChecked() && width > 0 && height > 0) {
        // Fitted into the standard size as it stands, the picture upright or on its side.
        if (static_cast<long long>(width) * NewHeight() <= static_cast<long long>(height) * NewWidth())
            return {Scaled(width, NewHeight(), height), SidePixels(NewHeight())};
        // Here the width decides: 4000 x 2000 in 1024 x 768 gives 1024 x 512.
        return {SidePixels(NewWidth()), Scaled(height, NewWidth(), width)};
    }
    // Without the ratio, every picture gets exactly the size shown, whatever its own proportion.
    if (RadioButton3->isChecked() || (RadioButton1->isChecked() && !CheckBox1->isChecked()))
        return {NewWidth(), NewHeight()};
    // What is left is a size set with the ratio preserved, and halving or doubling. Each picture
    // is scaled by the same factors as the preview's: if 4000 x 3000 was set to 800 x 600, a
    // picture of 2000 x 1000 becomes 400 x 200.
    return {Scaled(width, NewWidth(), PictureWidth()), Scaled(height, NewHeight(), PictureHeight())};
}

// The original size is read back from the label. StrToInt raises on text that is no number, so
// FormShow must have filled the label first.
int TResizeForm::PictureWidth() const { return StrToInt(Label6->text()); }
int TResizeForm::PictureHeight() const { return StrToInt(Label7->text()); }

int TResizeForm::ScreenDpi() const { return logicalDpiX(); }

void TResizeForm::FormShow()
{
    TFirstShowForm::FormShow();
    // Without a preview or a picture in it, the form opens with 0 x 0.
    const TGraphic* picture = preview_ ? preview_->PreviewGraphic() : nullptr;
    const int width = picture ? picture->Width() : 0;
    const int height = picture ? picture->Height() : 0;
    Label6->setText(QString::number(width));
    Label7->setText(QString::number(height));
    SetNewSize(width, height);
    // Set to a usable value before a conversion can run, as FromPixels divides by it.
    ResizeDpi = ScreenDpi();
    Edit3->setText(QString::number(ResizeDpi));
    // Plain pixel numbers, which is right only because the unit is set back to pixels below.
    Edit1->setText(QString::number(width));
    Edit2->setText(QString::number(height));
    Edit4->setText(QStringLiteral("100"));
    Edit5->setText(QStringLiteral("100"));
    // The ratio is that of the original picture and stays the same while the dialog is open, so
    // rounding in the fields does not build up in it. Without a height it is 1, since OtherSide
    // divides by it.
    AspectRatio = height > 0 ? double(width) / height : 1;
    RadioButton1->setChecked(true);
    SetUnitIndex(Pixels);
    // Needed because setChecked does not set off RadioButton1Click.
    EnableMode(RadioButton1);
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(false);
    ListBox1->setCurrentRow(0);
}

// Enables the inputs of one mode and disables those of the others. The DPI field and its button
// are not touched. It changes no size, so the click handlers recalculate after calling it.
void TResizeForm::EnableMode(QRadioButton* mode)
{
    for (QWidget* control :
         {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(RadioGroup1)})
        control->setEnabled(mode == RadioButton1);
    Edit4->setEnabled(mode == RadioButton2);
    Edit5->setEnabled(mode == RadioButton2);
    ListBox1->setEnabled(mode == RadioButton3);
    BitBtn3->setEnabled(mode == RadioButton4);
    BitBtn4->setEnabled(mode == RadioButton4);
}

// Takes 64-bit values so that BitBtn4Click can hand over twice the largest int without overflow.
void TResizeForm::SetNewSize(int64_t width, int64_t height)
{
    Label9->setText(QString::number(width));
    Label11->setText(QString::number(height));
}

// --- Units ------------------------------------------------------------------

int TResizeForm::ToPixels(const QString& text) const
{
    // An emptied field counts as 0, because StrToFloat would raise on an empty text while the user
    // is still typing.
    if (text.isEmpty())
        return 0;
    const long double value = StrToFloat(text);
    switch (UnitIndex()) {
    // 10 cm at 96 DPI are 960 / 2.54 = 377.95, so 378 pixels.
    case Centimetres: return int(Round(value * ResizeDpi / CentimetresPerInch));
    case Inches: return int(Round(value * ResizeDpi));
    default: return int(Round(value));
    }
}

QString TResizeForm::FromPixels(int pixels) const
{
    switch (UnitIndex()) {
    // 378 pixels at 96 DPI come back as 10 cm. The two decimals can lose pixels, however: 301
    // pixels at 600 DPI are shown as 0.5 inches, which would convert to 300. That is why the size
    // is kept in pixels and the fields are rewritten from it.
    case Centimetres: return TwoDecimals(pixels * CentimetresPerInch / ResizeDpi);
    case Inches: return TwoDecimals(static_cast<long double>(pixels) / ResizeDpi);
    default: return QString::number(pixels);
    }
}

void TResizeForm::SizeFromFields() { SetNewSize(ToPixels(Edit1->text()), ToPixels(Edit2->text())); }

void TResizeForm::FieldsFromSize()
{
    Edit1->setText(FromPixels(NewWidth()));
    Edit2->setText(FromPixels(NewHeight()));
}

// Changing the unit leaves the new size alone and only shows it differently: 960 pixels at 96 DPI
// become 10 inches.
void TResizeForm::RadioGroup1Click() { FieldsFromSize(); }

void TResizeForm::Edit3Change()
{
    const int dpi = Edit3->text().toInt();
    // An empty or zero DPI falls back to the screen's, which keeps the divisor in FromPixels above
    // zero. The pixel size stays: 960 pixels shown as 10 inches at 96 DPI are shown as 5 at 192.
    ResizeDpi = dpi > 0 ? dpi : ScreenDpi();
    FieldsFromSize();
}

void TResizeForm::Edit3Exit()
{
    // The fallback is written into the field only when it is left; while typing, the field may
    // stay empty so that a new number can be entered.
    if (Edit3->text().toInt() <= 0)
        Edit3->setText(QString::number(ScreenDpi()));
    Edit3Change();
}

void TResizeForm::BitBtn2Click()
{
    Edit3->setText(QString::number(ScreenDpi()));
    Edit3Change();
}

// --- Width and height -------------------------------------------------------

QString TResizeForm::OtherSide(long double value, bool fromWidth) const
{
    // Works in whole hundredths, so that the other side has at most two decimals. With a ratio of
    // 1.5, a height of 10.5 cm gives 1575 hundredths, a width of 15.75.
    const int64_t hundredths = Round(fromWidth ? value * 100 / AspectRatio : value * 100 * AspectRatio);
    // Pixels are rounded once more to a whole number: a width of 800 at a ratio of 1.5 gives
    // 533.33 and then 533.
    if (UnitIndex() == Pixels)
        return QString::number(Round(hundredths / 100.0L));
    return FloatToStr(hundredths / 100.0L);
}

void TResizeForm::SizeKeyUp(QLineEdit* edit)
{
    // Only the other field is written, never the one being typed in, so the cursor and the
    // half-typed text stay. Setting the text sends no key event, so the two fields do not set each
    // other off in turn.
    if (CheckBox1->isChecked()) {
        const bool fromWidth = edit == Edit1;
        const QString side
            = edit->text().isEmpty() ? QStringLiteral("0") : OtherSide(StrToFloat(edit->text()), fromWidth);
        (fromWidth ? Edit2 : Edit1)->setText(side);
    }
    // Comes last, because it reads both fields and has to see the side just worked out.
    SizeFromFields();
}

void TResizeForm::Edit1KeyUp() { SizeKeyUp(Edit1); }
void TResizeForm::Edit2KeyUp() { SizeKeyUp(Edit2); }

void TResizeForm::SizeExit(QLineEdit* edit)
{
    // Only a field left empty is put right: the original size comes back in the current unit. With
    // the ratio preserved both sides come back, since the other one was set to 0 when this one was
    // emptied.
    if (!edit->text().isEmpty())
        return;
    const bool width = edit == Edit1;
    edit->setText(FromPixels(width ? PictureWidth() : PictureHeight()));
    if (CheckBox1->isChecked())
        (width ? Edit2 : Edit1)->setText(FromPixels(width ? PictureHeight() : PictureWidth()));
    SizeFromFields();
}

// --- Percentages, standard sizes, halving and doubling ------------------------

void TResizeForm::SizeFromPercent()
{
    // Shows the result for the preview's picture: 33% of 1000 are 330. An empty field counts as 0.
    // The lower limit of NewSizeOf is not applied here, so the label can show a side below 6.
    SetNewSize(int(Round(Edit4->text().toInt() * static_cast<long double>(PictureWidth()) / 100)),
               int(Round(Edit5->text().toInt() * static_cast<long double>(PictureHeight()) / 100)));
}

void TResizeForm::PercentKeyUp(QLineEdit* edit)
{
    // Equal percentages keep the proportion, so the text is simply copied to the other field.
    if (CheckBox1->isChecked())
        (edit == Edit4 ? Edit5 : Edit4)->setText(edit->text().isEmpty() ? QStringLiteral("0") : edit->text());
    SizeFromPercent();
}

void TResizeForm::PercentExit(QLineEdit* edit)
{
    if (!edit->text().isEmpty())
        return;
    // A field left empty goes back to 100, the original size, together with the other one when the
    // ratio is preserved.
    edit->setText(QStringLiteral("100"));
    if (CheckBox1->isChecked())
        (edit == Edit4 ? Edit5 : Edit4)->setText(QStringLiteral("100"));
    SizeFromPercent();
}

void TResizeForm::RadioButton1Click()
{
    EnableMode(RadioButton1);
    // The fields may still hold an earlier entry, so the shown size is taken from them again when
    // this mode comes back.
    SizeFromFields();
}

void TResizeForm::RadioButton2Click()
{
    EnableMode(RadioButton2);
    SizeFromPercent();
}

void TResizeForm::RadioButton3Click()
{
    EnableMode(RadioButton3);
    ListBox1Click();
}

void TResizeForm::RadioButton4Click()
{
    EnableMode(RadioButton4);
    // Gives halving and doubling a starting size: that of the percentage fields, which is the
    // original while they stand at 100.
    SizeFromPercent();
}

void TResizeForm::ListBox1Click()
{
    // The row is -1 when nothing is chosen, and the size then stays as it was. The label shows the
    // full standard size even with the ratio preserved, as the fitting is done for each picture in
    // NewSizeOf.
    const int row = ListBox1->currentRow();
    if (row >= 0 && row < int(std::size(StandardSizes)))
        SetNewSize(StandardSizes[row].width, StandardSizes[row].height);
}

// Works on the current new size, not on the original, so the clicks add up: 800 becomes 400 and
// then 200.
void TResizeForm::BitBtn3Click() { SetNewSize(int(Round(NewWidth() / 2.0L)), int(Round(NewHeight() / 2.0L))); }

// Widened before multiplying, as the product of two ints could overflow.
void TResizeForm::BitBtn4Click() { SetNewSize(int64_t(NewWidth()) * 2, int64_t(NewHeight()) * 2); }

// --- Keys -------------------------------------------------------------------

bool TResizeForm::FilterKey(QLineEdit* edit, const QKeyEvent& key)
{
    // Keys that type no character (Enter, Tab, the arrows) keep working.
    const QString text = key.text();
    // False lets the edit have the key, true swallows it. Control characters pass, so Backspace
    // and Ctrl+C keep working.
    if (text.isEmpty() || text[0].unicode() < 0x20 || text[0].unicode() == 0x7F || IsAsciiDigit(text))
        return false;
    const bool decimals = edit == Edit1 || edit == Edit2;
    // Either key types the locale's decimal separator, and only when the field has none yet. The
    // percentage and DPI fields take whole numbers, so both keys are swallowed there.
    if (decimals && (text == QLatin1String(".") || text == QLatin1String(","))) {
        const QString separator = QLocale().decimalPoint();
        if (!edit->text().contains(separator))
            edit->insert(separator);
    }
    // Everything else is swallowed, the minus sign included, so no negative size can be typed.
    return true;
}

bool TResizeForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return TForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (FilterKey(edit, *static_cast<QKeyEvent*>(event)))
            return true;
        break;
    // Recalculation waits for the release of the key, because at the press the edit does not yet
    // contain the new character.
    case QEvent::KeyRelease:
        Application->HandleExceptions([this, edit] {
            if (edit == Edit1)
                Edit1KeyUp();
            else if (edit == Edit2)
                Edit2KeyUp();
            else if (edit == Edit3 && !Edit3->text().isEmpty())
                Edit3Change();
            else if (edit == Edit4 || edit == Edit5)
                PercentKeyUp(edit);
        });
        break;
    // Only mends fields that were left empty or with an unusable DPI. The event still goes on to
    // the edit afterwards, which needs it for its own handling of the focus.
    case QEvent::FocusOut:
        Application->HandleExceptions([this, edit] {
            if (edit == Edit1 || edit == Edit2)
                SizeExit(edit);
            else if (edit == Edit3)
                Edit3Exit();
            else
                PercentExit(edit);
        });
        break;
    default: break;
    }
    return TForm::eventFilter(watched, event);
}

void TResizeForm::AllowOverwrite(bool allowed)
{
    // The resize command calls this before showing the dialog, when the button may not have been
    // made yet.
    EnsureContents();
    BitBtn7->setEnabled(allowed);
}

bool TResizeForm::Sharpens() const { return CheckBox2->isChecked(); }
