/*
 * Builds a tabbed preferences dialog in code and keeps its controls and a UserPreferences object
 * in step both ways. A change in a check box, spin box, slider or colour list is written to that
 * object at once, and the object's Changed signal brings its values back into the controls and
 * repaints the samples. Thumbnail colours and the font take a detour: they sit in the colour and
 * font dialogs and must be stored by an explicit Change or TakeFont. Widgets do not exist until
 * BuildContents has run, so functions that can be called earlier test ContentsMade first. The file
 * association buttons work apart from all this and write to the registry and the desktop directly.
 */
#include "main/preferences/Preferences.h"

#include "main/settings/UserPreferences.h"
#include "platform/classes/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/forms/Dialogs.h"
#include "platform/graphics/Bitmap.h"
#include "platform/win/Associations.h"
#include "platform/win/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Each row ties an extension to its registry type name and its MIME type. The size is written out:
// a tenth row will not compile until it is raised, while a removed row would leave null pointers
// at the end, which the loops over the table would still visit.
const FileAssociation FileAssociations[9] = {
    {".jpg", "jpgfile", "image/jpeg"}, {".jpeg", "jpegfile", "image/jpeg"}, {".bmp", "bmpfile", "image/bmp"},
    {".gif", "giffile", "image/gif"},  {".png", "pngfile", "image/png"},    {".emf", "emffile", "image/emf"},
    {".wmf", "wmffile", "image/wmf"},  {".tga", "tgafile", "image/x-tga"},  {".tif", "tiffile", "image/tiff"},
};

// The MIME types of the table without repeats, in order of first appearance. The rows .jpg and
// .jpeg share image/jpeg, so nine rows give eight types.
QStringList AssociatedMimeTypes()
{
    QStringList types;
    for (const FileAssociation& pair : FileAssociations) {
        if (!types.contains(QLatin1String(pair.mimeType)))
            types.append(QLatin1String(pair.mimeType));
    }
    return types;
}

namespace {

// Ends in a backslash, so a key name is appended to it directly.
const QString ClassesRoot = QStringLiteral("HKEY_CLASSES_ROOT\\");

// One entry of the window colour list: the text shown and the value kept with it as item data.
struct NamedColour {
    const char* name;
    TColor colour;
};
// The order here is the order in the list. Since the colour itself is stored and not its position,
// rows can be moved or added without changing what a kept setting means.
const NamedColour BoxColours[] = {
    {"Black", clBlack},         {"Maroon", clMaroon},   {"Green", clGreen},         {"Olive", clOlive},
    {"Navy", clNavy},           {"Purple", clPurple},   {"Teal", clTeal},           {"Gray", clGray},
    {"Silver", clSilver},       {"Red", clRed},         {"Lime", clLime},           {"Yellow", clYellow},
    {"Blue", clBlue},           {"Fuchsia", clFuchsia}, {"Aqua", clAqua},           {"White", clWhite},
    {"Button Face", clBtnFace}, {"Window", clWindow},   {"Highlight", clHighlight},
};

QIcon Swatch(TColor colour)
{
    QPixmap swatch(14, 14);
    swatch.fill(ToQColor(colour));
    QPainter painter(&swatch);
    painter.setPen(Qt::darkGray);
    // A one-pixel pen draws an outline one pixel wider and higher than the size given, so 13
    // reaches columns and rows 0 to 13 of the 14-pixel square. With 14 the right and bottom edges
    // would be cut off.
    painter.drawRect(0, 0, 13, 13);
    return QIcon(swatch);
}

// The parent given here owns the button. The minimum width keeps buttons with short captions, such
// as "Font", as wide as their neighbours.
QToolButton* ColourButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setMinimumWidth(96);
    return button;
}

void PaintSwatch(QLabel* label, TColor colour)
{
    // A label does not fill its own background by default; without this the palette colour set
    // below would not show.
    label->setAutoFillBackground(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, ToQColor(colour));
    label->setPalette(colours);
}

// The values stand in the order Rect, Back, View, Selected, the same order that Colours and
// FormShow use in their brace lists. Rect and Back differ, as ChooseDistinctColour demands of a
// choice by the user.
const ListColours DefaultColours{clBlack, clWindow, clWindow, clActiveCaption};

// Works on the values handed to a Change callback, so that the four colours go in as one change
// and not as four.
void SetColours(Settings::PreferenceValues& values, const ListColours& colours)
{
    values.thumbRect = colours.Rect;
    values.thumbBack = colours.Back;
    values.thumbView = colours.View;
    values.thumbSelected = colours.Selected;
}

// Compares what is seen, not the stored numbers: a system colour such as clWindow equals clWhite
// while the system's window colour is white, though the two TColor values differ.
bool SameColour(TColor a, TColor b) { return ColorToRGB(a) == ColorToRGB(b); }

}  // namespace

// Neither callback given here runs its work in this constructor's body: BuildContents makes the
// widgets later, and the sample picture is drawn when FormShow calls Ensure. The picture must wait
// for the contents because it is put into Image1, which BuildColorsPage creates.
TPreferencesForm::TPreferencesForm(PreferencesDoor* main, QWidget* parent)
    : TFirstShowForm(parent, [this] { BuildContents(); }), samplePicture_([this] {
          // The size equals that of Image1 on the Colors page, so the picture is shown there pixel
          // for pixel although Stretch is on.
          QImage sample(98, 78, QImage::Format_RGB32);
          QPainter painter(&sample);
          QLinearGradient sky(0, 0, 0, 78);
          sky.setColorAt(0, QColor(120, 170, 230));
          sky.setColorAt(1, QColor(220, 235, 250));
          painter.fillRect(sample.rect(), sky);
          painter.setBrush(QColor(70, 130, 70));
          painter.setPen(Qt::NoPen);
          painter.drawPolygon(
              QPolygon({QPoint(0, 78), QPoint(30, 40), QPoint(55, 60), QPoint(75, 35), QPoint(98, 78)}));
          painter.setBrush(QColor(255, 220, 90));
          painter.drawEllipse(QPoint(78, 16), 8, 8);
          // The painter is finished before the image is handed on; otherwise it would stay active
          // on sample until the lambda returns.
          painter.end();
          auto bitmap = std::make_unique<TBitmap>();
          bitmap->FromQImage(sample);
          Image1->Picture.SetGraphic(std::move(bitmap));
      }),
      main_(main)
{
    setObjectName(QStringLiteral("PreferencesForm"));
    setWindowTitle(QStringLiteral("Preferences"));
    if (main) {
        // Borrowed from the main window, so that object has to outlive this form. Without a main
        // window the form owns a UserPreferences of its own, and the rest of the code uses
        // preferences_ without asking which of the two it is.
        preferences_ = &main->Preferences();
    } else {
        own_ = std::make_unique<UserPreferences>();
        preferences_ = own_.get();
    }
    // The round trip from control to preferences and back comes to rest because Qt's controls emit
    // no change signal when they are set to the value they already have. Before the contents are
    // made there is nothing to update; BuildContents reads the values of that moment itself.
    connect(preferences_, &UserPreferences::Changed, this, [this] {
        if (ContentsMade()) {
            ShowValues();
            PaintSamples();
        }
    });
    resize(500, 430);
}

void TPreferencesForm::BuildContents()
{
    // These dialogs hold the working colours for the rectangle, the background, the list's ground
    // and the selection, in that order. The numbers of the speed buttons do not follow them:
    // SpeedButton5 opens ColorDialog4, and SpeedButton4 opens the font dialog.
    ColorDialog1 = Named(new TColorDialog(this), "ColorDialog1");
    ColorDialog2 = Named(new TColorDialog(this), "ColorDialog2");
    ColorDialog3 = Named(new TColorDialog(this), "ColorDialog3");
    ColorDialog4 = Named(new TColorDialog(this), "ColorDialog4");
    FontDialog1 = Named(new TFontDialog(this), "FontDialog1");
    const Settings::PreferenceValues& kept = preferences_->Values();
    // Remembers the values the dialogs are filled from below, so that ShowValues can tell which of
    // them have changed since.
    shown_ = kept;
    ColorDialog1->Color = kept.thumbRect;
    ColorDialog2->Color = kept.thumbBack;
    ColorDialog3->Color = kept.thumbView;
    ColorDialog4->Color = kept.thumbSelected;
    FontDialog1->Font = TFont{kept.fontName, kept.fontSize, kept.fontColor, TFontStyles(kept.fontStyle)};
    auto* layout = new QVBoxLayout(this);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(BuildGeneralPage(), QStringLiteral("General"));
    PageControl1->addTab(BuildColorsPage(), QStringLiteral("Colors"));
    PageControl1->addTab(BuildConversionPage(), QStringLiteral("Conversion"));
    layout->addWidget(PageControl1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = Named(new TButton(QStringLiteral("OK"), this), "BitBtn1");
    // The buttons carry a modal result and no code to store anything: by the time OK is pressed,
    // the values are already in preferences_.
    BitBtn1->ModalResult = mrOk;
    BitBtn1->setDefault(true);
    BitBtn3 = Named(new TButton(QStringLiteral("Cancel"), this), "BitBtn3");
    BitBtn3->ModalResult = mrCancel;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    layout->addLayout(buttons);
    // Comes last because it connects controls that the three pages create. The starting values set
    // while building therefore do not pass through these handlers.
    FollowControls();
}

// Connects each stored control to its own field, so a change touches that field and leaves the
// others as they are. Picture saving options live apart from the other values and go through
// ChangePictureSaving. The inner lambdas capture by reference, so they are valid only during the
// call they are passed to.
void TPreferencesForm::FollowControls()
{
    using Values = Settings::PreferenceValues;
    // The pointer to member names the field a check box stands for, which lets one handler serve
    // four boxes.
    const auto follow = [this](QCheckBox* box, bool Values::*value) {
        connect(box, &QCheckBox::toggled, this,
                [this, value](bool on) { preferences_->Change([&](Values& values) { values.*value = on; }); });
    };
    follow(UseThumbCheckBox, &Values::createThumbnails);
    follow(VideoCheckBox, &Values::showVideo);
    follow(CheckBox1, &Values::stretch);
    follow(ShadowBox, &Values::shadow);
    connect(SlideUpDown, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int time) { preferences_->Change([&](Values& values) { values.time = time; }); });
    connect(ScrSpinEdit, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int blend) { preferences_->Change([&](Values& values) { values.scrBlend = blend; }); });
    connect(ScrColorBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { preferences_->Change([this](Values& values) { values.scrColor = ScrColor(); }); });
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int quality) {
        preferences_->ChangePictureSaving([&](SaveOptions& options) { options.JpegQuality = quality; });
    });
    connect(TrackBar2, &QSlider::valueChanged, this, [this](int level) {
        preferences_->ChangePictureSaving([&](SaveOptions& options) { options.PngLevel = level; });
    });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        preferences_->ChangePictureSaving([&](SaveOptions& options) { options.PngKeyColour = on; });
    });
    // A blend or a time outside its control's range is what the control shows.
    preferences_->Change([this](Values& values) {
        // The spin boxes were limited while the pages were built, before any handler was
        // connected, so the limited value has to be stored here. A kept time of 2 becomes 4, and a
        // kept blend of 300 becomes 250.
        values.scrBlend = ScrSpinEdit->value();
        values.time = SlideUpDown->value();
    });
}

void TPreferencesForm::ShowValues()
{
    // A copy, not a reference: setting a control below can run its handler, which changes the
    // preferences while this function is still reading the values.
    const Settings::PreferenceValues values = preferences_->Values();
    SetScrColor(values.scrColor);
    ScrSpinEdit->setValue(values.scrBlend);
    UseThumbCheckBox->setChecked(values.createThumbnails);
    CheckBox1->setChecked(values.stretch);
    ShadowBox->setChecked(values.shadow);
    VideoCheckBox->setChecked(values.showVideo);
    SlideUpDown->setValue(values.time);
    // A dialog is refilled only when its stored colour differs from the one last shown; otherwise
    // it keeps what it holds, which may be a choice not stored yet. The font is tested below for
    // the same reason: BitBtn2Click stores the colours while FontDialog1 already holds the new
    // font, and an untested copy would put the old font back before TakeFont could store it.
    const auto take = [this](TColorDialog* dialog, TColor Settings::PreferenceValues::*colour,
                             const Settings::PreferenceValues& now) {
        if (now.*colour != shown_.*colour)
            dialog->Color = now.*colour;
    };
    take(ColorDialog1, &Settings::PreferenceValues::thumbRect, values);
    take(ColorDialog2, &Settings::PreferenceValues::thumbBack, values);
    take(ColorDialog3, &Settings::PreferenceValues::thumbView, values);
    take(ColorDialog4, &Settings::PreferenceValues::thumbSelected, values);
    if (values.fontName != shown_.fontName || values.fontSize != shown_.fontSize || values.fontStyle != shown_.fontStyle
        || values.fontColor != shown_.fontColor)
        FontDialog1->Font = TFont{values.fontName, values.fontSize, values.fontColor, TFontStyles(values.fontStyle)};
    // Must follow the comparisons above; set earlier, it would make every value look unchanged.
    shown_ = values;
    const SaveOptions& saving = preferences_->PictureSaving();
    TrackBar1->setValue(saving.JpegQuality);
    TrackBar2->setValue(saving.PngLevel);
    CheckBox2->setChecked(saving.PngKeyColour);
}

// Stores the font dialog's name, size, style and colour in one change. Whoever alters FontDialog1
// has to call this, as the dialog is not connected to the preferences.
void TPreferencesForm::TakeFont()
{
    preferences_->Change([this](Settings::PreferenceValues& values) {
        values.fontName = FontDialog1->Font.Name;
        values.fontSize = FontDialog1->Font.Size;
        values.fontStyle = FontDialog1->Font.Style;
        values.fontColor = FontDialog1->Font.Color;
    });
}

// The reverse of SetColours. The braces fill ListColours by position, so their order must match
// its fields.
ListColours TPreferencesForm::Colours() const
{
    const Settings::PreferenceValues& values = preferences_->Values();
    return {values.thumbRect, values.thumbBack, values.thumbView, values.thumbSelected};
}

// Defined in this file, where UserPreferences is a complete type, as deleting own_ requires.
TPreferencesForm::~TPreferencesForm() = default;

// The page is made without a parent; adding it to PageControl1 gives it one, and with it an owner.
QWidget* TPreferencesForm::BuildGeneralPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    auto* thumbnails = new QGroupBox(QStringLiteral("Create Thumbnails"), page);
    UseThumbCheckBox
        = Named(new QCheckBox(QStringLiteral("Use Thumbnails from Daviv"), thumbnails), "UseThumbCheckBox");
    UseThumbCheckBox->setChecked(preferences_->Values().createThumbnails);
    (new QVBoxLayout(thumbnails))->addWidget(UseThumbCheckBox);
    grid->addWidget(thumbnails, 0, 0);

    auto* video = new QGroupBox(QStringLiteral("Video"), page);
    VideoCheckBox = Named(new QCheckBox(QStringLiteral("AutoStart Selected Video"), video), "VideoCheckBox");
    VideoCheckBox->setChecked(preferences_->Values().showVideo);
    (new QVBoxLayout(video))->addWidget(VideoCheckBox);
    grid->addWidget(video, 0, 1);

    auto* slideshow = new QGroupBox(QStringLiteral("Slideshow"), page);
    auto* slideRow = new QGridLayout(slideshow);
    slideRow->addWidget(new QLabel(QStringLiteral("View Slide (sec)"), slideshow), 0, 0);
    StaticText1 = Named(new QLabel(QString::number(preferences_->Values().time), slideshow), "StaticText1");
    StaticText1->setFrameShape(QFrame::Panel);
    StaticText1->setFrameShadow(QFrame::Sunken);
    StaticText1->setMinimumWidth(40);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SlideUpDown = Named(new QSpinBox(slideshow), "SlideUpDown");
    // Set before the value, because a new QSpinBox allows 0 to 99: a kept time of 250 would
    // otherwise be cut to 99 before the range was widened.
    SlideUpDown->setRange(4, 999);
    SlideUpDown->setValue(preferences_->Values().time);
    // Leaves room for the arrows alone. The box's own text field is hidden and StaticText1 shows
    // the number in its place, kept up to date by the connection below. FollowControls adds a
    // second connection to the same signal, which stores the value.
    SlideUpDown->setFixedWidth(20);
    if (auto* text = SlideUpDown->findChild<QLineEdit*>())
        text->setVisible(false);
    connect(SlideUpDown, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) { StaticText1->setText(QString::number(value)); });
    auto* upDown = new QHBoxLayout;
    upDown->setSpacing(0);
    upDown->addWidget(StaticText1);
    upDown->addWidget(SlideUpDown);
    upDown->addStretch();
    slideRow->addLayout(upDown, 0, 1);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Stretch Small Images"), slideshow), "CheckBox1");
    CheckBox1->setChecked(preferences_->Values().stretch);
    slideRow->addWidget(CheckBox1, 1, 0, 1, 2);
    grid->addWidget(slideshow, 1, 0);

    auto* screenshot = new QGroupBox(QStringLiteral("ScreenShot Window"), page);
    auto* shotGrid = new QGridLayout(screenshot);
    shotGrid->addWidget(new QLabel(QStringLiteral("Window Color"), screenshot), 0, 0);
    ScrColorBox = Named(new QComboBox(screenshot), "ScrColorBox");
    // The colour goes in as item data, which ScrColor reads back and SetScrColor searches.
    for (const NamedColour& entry : BoxColours)
        ScrColorBox->addItem(Swatch(entry.colour), QString::fromLatin1(entry.name), entry.colour);
    SetScrColor(preferences_->Values().scrColor);
    shotGrid->addWidget(ScrColorBox, 0, 1);
    shotGrid->addWidget(new QLabel(QStringLiteral("Blend Value"), screenshot), 1, 0);
    ScrSpinEdit = Named(new QSpinBox(screenshot), "ScrSpinEdit");
    // The limits are repeated as text in the label to the right, so the two have to be changed
    // together.
    ScrSpinEdit->setRange(50, 250);
    ScrSpinEdit->setValue(preferences_->Values().scrBlend);
    shotGrid->addWidget(ScrSpinEdit, 1, 1);
    shotGrid->addWidget(new QLabel(QStringLiteral("50..250"), screenshot), 1, 2);
    grid->addWidget(screenshot, 1, 1);

    auto* associate = new QGroupBox(QStringLiteral("Associate Files with Program"), page);
    auto* associateBox = new QVBoxLayout(associate);
    // The extensions are spelled out by hand and match the nine rows of FileAssociations; a new
    // row there needs its extension added here.
    Label13 = Named(new QLabel(QStringLiteral("Associate files with next extension - *.bmp; *.jpg; *.jpeg; *.png; "
                                              "*.gif; *.tga; *.tif; *.emf; *.wmf, with program"),
                               associate),
                    "Label13");
    Label13->setWordWrap(true);
    associateBox->addWidget(Label13);
    auto* associateButtons = new QHBoxLayout;
    BitBtn4 = Named(new TButton(QStringLiteral("Associate"), associate), "BitBtn4");
    BitBtn5 = Named(new TButton(QStringLiteral("Delete All"), associate), "BitBtn5");
    for (TButton* button : {BitBtn4, BitBtn5}) {
        // Push buttons in a dialog are auto-default, so with the focus on one of these Enter would
        // press it. Switched off, Enter stays with the OK button.
        button->setAutoDefault(false);
        associateButtons->addWidget(button);
    }
    associateButtons->addStretch();
    associateBox->addLayout(associateButtons);
    grid->addWidget(associate, 2, 0, 1, 2);
    // Row 3 is empty and takes the spare height, so the groups stay together at the top.
    grid->setRowStretch(3, 1);
    // Qt does not support an exception leaving a slot, and registry work can fail, so the click
    // handler runs under HandleExceptions.
    connect(BitBtn4, &QPushButton::clicked, this,
            [this] { Application->HandleExceptions([this] { BitBtn4Click(); }); });
    connect(BitBtn5, &QPushButton::clicked, this,
            [this] { Application->HandleExceptions([this] { BitBtn5Click(); }); });
    return page;
}

// Puts the buttons on the left and a sample of the thumbnail list on the right. The sample gets no
// colours here; PaintSamples gives it those each time a choice is stored.
QWidget* TPreferencesForm::BuildColorsPage()
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);

    auto* controls = new QVBoxLayout;
    auto* thumbnails = new QGroupBox(QStringLiteral("Thumbnails"), page);
    auto* thumbBox = new QVBoxLayout(thumbnails);
    SpeedButton1 = ColourButton(thumbnails, "SpeedButton1", QStringLiteral("Rectangle"),
                                QStringLiteral("Select Rectangle Color"));
    SpeedButton2 = ColourButton(thumbnails, "SpeedButton2", QStringLiteral("Background"),
                                QStringLiteral("Select Background Color of Thumbnails"));
    auto* selectedRow = new QHBoxLayout;
    SpeedButton5 = ColourButton(thumbnails, "SpeedButton5", QStringLiteral("Selected"),
                                QStringLiteral("Select Color of Selected Thumbnails"));
    Label2 = Named(new QLabel(thumbnails), "Label2");
    Label2->setFixedSize(24, 20);
    Label2->setFrameShape(QFrame::Box);
    selectedRow->addWidget(SpeedButton5);
    selectedRow->addWidget(Label2);
    selectedRow->addStretch();
    ShadowBox = Named(new QCheckBox(QStringLiteral("Shadow"), thumbnails), "ShadowBox");
    ShadowBox->setChecked(preferences_->Values().shadow);
    SpeedButton4
        = ColourButton(thumbnails, "SpeedButton4", QStringLiteral("Font"), QStringLiteral("Select Font of Thumbnails"));
    thumbBox->addWidget(SpeedButton1);
    thumbBox->addWidget(SpeedButton2);
    thumbBox->addLayout(selectedRow);
    thumbBox->addWidget(SpeedButton4);
    thumbBox->addWidget(ShadowBox);
    controls->addWidget(thumbnails);
    auto* window = new QGroupBox(QStringLiteral("Window Color"), page);
    SpeedButton3
        = ColourButton(window, "SpeedButton3", QStringLiteral("Background"), QStringLiteral("Select Background Color"));
    (new QVBoxLayout(window))->addWidget(SpeedButton3);
    controls->addWidget(window);
    BitBtn2 = Named(new TButton(QStringLiteral("Default Colors"), page), "BitBtn2");
    BitBtn2->setAutoDefault(false);
    controls->addWidget(BitBtn2);
    controls->addStretch();
    row->addLayout(controls);

    // The sample: the list's ground with one cell and its picture.
    Shape1 = Named(new TShape(page), "Shape1");
    Shape1->setFixedSize(200, 210);
    Shape2 = Named(new TShape(Shape1), "Shape2");
    // Positions are relative to the parent shape and centre each one in the next: 33 + 134 + 33
    // fills the 200 of Shape1, and in Shape2 17 + 100 + 17 and 27 + 80 + 27 both fill 134.
    // Changing one size means working out the offsets again.
    Shape2->setGeometry(33, 20, 134, 134);
    Shape3 = Named(new TShape(Shape2), "Shape3");
    Shape3->setGeometry(17, 27, 100, 80);
    Image1 = Named(new TImage(Shape3), "Image1");
    // Leaves one pixel of Shape3 free on each side (1 + 98 + 1 = 100, 1 + 78 + 1 = 80), which
    // shows as a frame around the picture.
    Image1->setGeometry(1, 1, 98, 78);
    Image1->Stretch = true;
    Label5 = Named(new QLabel(QStringLiteral("My Image"), Shape1), "Label5");
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setGeometry(0, 162, 200, 24);
    row->addWidget(Shape1, 0, Qt::AlignTop);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    return page;
}

QWidget* TPreferencesForm::BuildConversionPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    // Makes one titled slider with its end captions and its number. The slider and the label are
    // handed back through the reference parameters, which sets the form's own members.
    auto bar = [&](const char* title, const char* name, const char* valueName, int max, int value, const char* low,
                   const char* high, QSlider*& slider, QLabel*& label) {
        auto* group = new QGroupBox(QString::fromLatin1(title), page);
        auto* grid = new QGridLayout(group);
        slider = Named(new QSlider(Qt::Horizontal, group), name);
        // The range comes before the value here too: a new QSlider ends at 99, so a JPEG quality
        // of 100 would be stored in it as 99.
        slider->setRange(0, max);
        slider->setValue(value);
        label = Named(new QLabel(QString::number(value), group), valueName);
        label->setMinimumWidth(30);
        grid->addWidget(new QLabel(QString::fromLatin1(low), group), 0, 0);
        grid->addWidget(slider, 0, 1);
        grid->addWidget(new QLabel(QString::fromLatin1(high), group), 0, 2);
        grid->addWidget(label, 0, 3);
        column->addWidget(group);
    };
    bar("JPEG Quality", "TrackBar1", "Label9", 100, preferences_->PictureSaving().JpegQuality, "Low", "Good", TrackBar1,
        Label9);
    bar("PNG Compression Level", "TrackBar2", "Label12", 9, preferences_->PictureSaving().PngLevel, "None", "Best",
        TrackBar2, Label12);
    CheckBox2 = Named(new QCheckBox(QStringLiteral("Save PNG with Transparent color"), page), "CheckBox2");
    CheckBox2->setChecked(preferences_->PictureSaving().PngKeyColour);
    column->addWidget(CheckBox2);
    column->addStretch();
    // Connected after the sliders have their starting values; the number labels were already given
    // the same values as text.
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
    return page;
}

// Before the contents exist there is no list to ask, so the stored colour answers.
TColor TPreferencesForm::ScrColor() const
{
    return ContentsMade() ? TColor(ScrColorBox->currentData().toInt()) : preferences_->Values().scrColor;
}

void TPreferencesForm::SetScrColor(TColor color)
{
    // Without the list the colour is stored directly. Once the list exists, selecting an entry is
    // enough, because the handler from FollowControls stores the colour of the new current item.
    if (!ContentsMade()) {
        preferences_->Change([color](Settings::PreferenceValues& values) { values.scrColor = color; });
        return;
    }
    // Looks for the exact colour value. A colour outside the list is appended as "Custom" with its
    // value as item data, so asking for the same colour again finds that entry and adds no second
    // one.
    int index = ScrColorBox->findData(color);
    if (index < 0) {
        ScrColorBox->addItem(Swatch(color), QStringLiteral("Custom"), color);
        index = ScrColorBox->count() - 1;
    }
    ScrColorBox->setCurrentIndex(index);
}

// Hands out a copy, so changing the result does not change the preferences.
Settings::PreferenceValues TPreferencesForm::Values() const { return preferences_->Values(); }

SaveOptions TPreferencesForm::PictureSaveOptions() const { return preferences_->PictureSaving(); }

void TPreferencesForm::SetPictureSaveOptions(const SaveOptions& options) { preferences_->SetPictureSaving(options); }

// Colours come from the preferences, but the label's font comes from FontDialog1. A new colour
// must therefore be stored before this call to be seen, while a new font shows as soon as the
// dialog holds it.
void TPreferencesForm::PaintSamples()
{
    if (!ContentsMade())
        return;
    const ListColours list = Colours();
    Shape2->SetColors(list.Rect, list.Back);
    // Given the rectangle colour for both arguments, unlike the two shapes around it, so it forms
    // one even field behind the picture.
    Shape3->SetColors(list.Rect, list.Rect);
    Shape1->SetColors(clGray, list.View);
    PaintSwatch(Label2, list.Selected);
    Label5->setFont(ToQFont(FontDialog1->Font));
    // A QFont carries no colour, so the font's colour is applied through the label's palette.
    QPalette colours = Label5->palette();
    colours.setColor(QPalette::WindowText, ToQColor(FontDialog1->Font.Color));
    Label5->setPalette(colours);
}

void TPreferencesForm::FormShow()
{
    // The base call goes first, since everything below needs the controls and dialogs to exist.
    // The same holds for Ensure, which puts the sample into Image1.
    TFirstShowForm::FormShow();
    samplePicture_.Ensure();
    // One read; a settings file that cannot be read gives the defaults.
    const TMemIniFile ini(main_ ? main_->SettingsFile() : QString());
    // The check boxes and the slide time reach the preferences through their change handlers.
    // Assigning to the colour and font dialogs raises no such signal, which is why their values
    // are stored explicitly further down.
    UseThumbCheckBox->setChecked(Settings::Read(ini, Settings::CreateThumbnails));
    CheckBox1->setChecked(Settings::Read(ini, Settings::Stretch));
    SlideUpDown->setValue(Settings::Read(ini, Settings::Time));
    ColorDialog1->Color = Settings::Read(ini, Settings::ThumbRect);
    ColorDialog2->Color = Settings::Read(ini, Settings::ThumbBack);
    ColorDialog3->Color = Settings::Read(ini, Settings::ThumbView);
    ColorDialog4->Color = Settings::Read(ini, Settings::ThumbSelected);
    FontDialog1->Font.Name = Settings::Read(ini, Settings::FontName);
    FontDialog1->Font.Style = TFontStyles(Settings::Read(ini, Settings::FontStyle, FontDialog1->Font.Style));
    FontDialog1->Font.Size = Settings::Read(ini, Settings::FontSize);
    FontDialog1->Font.Color = Settings::Read(ini, Settings::FontColor);
    // All four dialogs are filled before this runs, so the colours arrive together; TakeFont then
    // does the same for the font, and PaintSamples can draw from stored values.
    preferences_->Change([this](Settings::PreferenceValues& values) {
        SetColours(values, {ColorDialog1->Color, ColorDialog2->Color, ColorDialog3->Color, ColorDialog4->Color});
    });
    TakeFont();
    PaintSamples();
    // A slider that was already at its value has sent no signal, so the number labels are set here
    // regardless.
    Label9->setText(QString::number(TrackBar1->value()));
    Label12->setText(QString::number(TrackBar2->value()));
    // Pending events are handled here, so other handlers can run before FormShow returns.
    Application->ProcessMessages();
}

// Runs the dialog and stores its colour in target unless it looks the same as the stored other
// colour. Cancel and a refusal both leave the preferences and the samples untouched. With the
// rectangle at clBlack, for example, choosing black as the background brings up the refusal text,
// and the old background stays.
void TPreferencesForm::ChooseDistinctColour(TColorDialog* dialog, TColor Settings::PreferenceValues::*target,
                                            TColor Settings::PreferenceValues::*other, const QString& refusal)
{
    if (!dialog->Execute())
        return;
    if (SameColour(dialog->Color, preferences_->Values().*other)) {
        ::ShowMessage(refusal);
        return;
    }
    preferences_->Change([&](Settings::PreferenceValues& values) { values.*target = dialog->Color; });
    PaintSamples();
}

// This and SpeedButton2Click name each other's field as the one to differ from, so the rule holds
// whichever colour is changed. If the two were equal, the frame of a thumbnail would vanish into
// its background.
void TPreferencesForm::SpeedButton1Click()
{
    ChooseDistinctColour(ColorDialog1, &Settings::PreferenceValues::thumbRect, &Settings::PreferenceValues::thumbBack,
                         QStringLiteral("Rectangle color and Background color must be different!"));
}

void TPreferencesForm::SpeedButton2Click()
{
    ChooseDistinctColour(ColorDialog2, &Settings::PreferenceValues::thumbBack, &Settings::PreferenceValues::thumbRect,
                         QStringLiteral("Background color and Rectangle color must be different!"));
}

// No comparison is made for this colour: it may equal the thumbnail background, as it does in
// DefaultColours, where both are clWindow.
void TPreferencesForm::SpeedButton3Click()
{
    if (!ColorDialog3->Execute())
        return;
    preferences_->Change([this](Settings::PreferenceValues& values) { values.thumbView = ColorDialog3->Color; });
    PaintSamples();
}

void TPreferencesForm::SpeedButton4Click()
{
    if (!FontDialog1->Execute())
        return;
    TakeFont();
    PaintSamples();
}

// Stored without a comparison as well. The sample cell has no selected state, so the choice is
// seen in the small swatch Label2.
void TPreferencesForm::SpeedButton5Click()
{
    if (!ColorDialog4->Execute())
        return;
    preferences_->Change([this](Settings::PreferenceValues& values) { values.thumbSelected = ColorDialog4->Color; });
    PaintSamples();
}

// Resets what the Colors page offers and leaves the other two pages alone. The dialogs are set
// along with the preferences, so that they open on the defaults next time and TakeFont has the
// default font to store.
void TPreferencesForm::BitBtn2Click()
{
    ColorDialog1->Color = DefaultColours.Rect;
    ColorDialog2->Color = DefaultColours.Back;
    ColorDialog3->Color = DefaultColours.View;
    ColorDialog4->Color = DefaultColours.Selected;
    FontDialog1->Font = TFont{QStringLiteral("MS Sans Serif"), 8, clWindowText, fsBold};
    preferences_->Change([](Settings::PreferenceValues& values) { SetColours(values, DefaultColours); });
    TakeFont();
    // Stored through the box's toggled handler; if the box is already clear, no signal comes and
    // nothing needs storing.
    ShadowBox->setChecked(false);
    PaintSamples();
}

void TPreferencesForm::BitBtn4Click()
{
    // The program's drive path; outside every drive, its native path.
    const QString native = QCoreApplication::applicationFilePath();
    const QString onDrive = ToDrivePath(native);
    const QString program = onDrive.isEmpty() ? native : onDrive;
    Win::RegistryFile& registry = Win::Registry();
    // Writes two linked sets of keys for each row: the extension's key names the type, and the
    // type's key holds the icon and the open command. For .jpg, HKEY_CLASSES_ROOT\.jpg gets
    // "jpgfile", and the command goes under HKEY_CLASSES_ROOT\jpgfile\Shell\Open\command. The
    // empty value name addresses a key's default value, which is where Windows looks for these
    // entries.
    for (const FileAssociation& pair : FileAssociations) {
        const QString type = QString::fromLatin1(pair.type);
        registry.WriteString(ClassesRoot + QString::fromLatin1(pair.extension), QString(), type);
        registry.CreateKey(ClassesRoot + type);
        // The ",0" after the path selects the first icon in the program file.
        registry.WriteString(ClassesRoot + type + QStringLiteral("\\DefaultIcon"), QString(),
                             program + QStringLiteral(",0"));
        // Quotes around the program and around %1, which stands for the opened file, keep paths
        // with spaces in one piece.
        registry.WriteString(ClassesRoot + type + QStringLiteral("\\Shell\\Open\\command"), QString(),
                             QStringLiteral("\"") + program + QStringLiteral("\" \"%1\""));
    }
    // The desktop gets the native path, not the drive path written to the registry, and the MIME
    // types in place of the extensions.
    Win::AssociateDesktop(QCoreApplication::applicationFilePath(), AssociatedMimeTypes());
}

void TPreferencesForm::BitBtn5Click()
{
    Win::RegistryFile& registry = Win::Registry();
    // Finds the keys by the type names of the same table BitBtn4Click writes from, so a row taken
    // out of the table would no longer have its key deleted here.
    for (const FileAssociation& pair : FileAssociations)
        registry.DeleteKey(ClassesRoot + QString::fromLatin1(pair.type));
    Win::RemoveDesktopAssociation();
}

// Updates the number beside the slider and nothing else; storing the quality is left to the
// separate connection made in FollowControls. TrackBar2Change does the same for the PNG level.
void TPreferencesForm::TrackBar1Change() { Label9->setText(QString::number(TrackBar1->value())); }

void TPreferencesForm::TrackBar2Change() { Label12->setText(QString::number(TrackBar2->value())); }
