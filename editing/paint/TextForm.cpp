/*
 * Lets the user lay a text box and a date over a reduced preview of a picture, then draws the same
 * text and date on a full bitmap. While the window is open, the settings live in the controls, the
 * shape's pen and brush, and the two fonts, with positions in preview pixels. Closing with an
 * accepting result copies them to the shared TextStamp. AddTextToImage takes such values as
 * arguments and multiplies the measures by the ratio of bitmap width to preview width, but it
 * reads the two check boxes and the focused entry's date directly, so the controls must exist
 * before it runs.
 */
#include "editing/paint/TextForm.h"

#include "editing/roads/BatchRoad.h"
#include "editing/roads/ResultSaving.h"
#include "main/catalogue/Catalogue.h"
#include "main/catalogue/StretchGraphic.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/Texts.h"
#include "platform/forms/Controls.h"
#include "platform/forms/RadioGroup.h"
#include "platform/graphics/Bitmap.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

// FormClose fills this when the result is accepted. The date, its colour and the scale are also
// written outside FormClose, by FitPreviewBitmap, FormShow, BitBtn2Click and AddTextToImage, so
// those three can change without an accepted dialog.
TextStampValues TextStamp;

namespace {

constexpr int TextPreviewWidth = 560;
constexpr int TextPreviewHeight = 400;
constexpr int SettingsWidth = 442;
// Width in pixels of the strip along each edge of the text box that resizes it instead of moving
// it. CursorAt and TextLabelMouseDown both use it.
constexpr int Grip = 5;
constexpr TColor DefaultFill = 0xFFFFFF;
constexpr TColor DefaultBorder = 0x8000;
constexpr TColor DefaultDate = 0xFF00;

QColor QtColour(TColor colour)
{
    colour = ColorToRGB(colour);
    // A TColor keeps red in its low byte, so 0x8000 becomes a green of 128 and 0xFF00 a green of
    // 255.
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// The handler is copied into the connection, because the reference is gone by the time of a click.
// The button starts as a child of the form and moves to the panel whose layout takes it, so it is
// hidden along with that panel.
TButton* ClickButton(TForm* form, const char* caption, const char* name, const std::function<void()>& handler)
{
    auto* button = Named(new TButton(QString::fromLatin1(caption), form), name);
    QObject::connect(button, &QPushButton::clicked, form, [handler] { Application->HandleExceptions(handler); });
    return button;
}

QLabel* TextSwatch(QWidget* parent, const char* name)
{
    auto* swatch = Named(new QLabel(parent), name);
    swatch->setFixedSize(40, 20);
    swatch->setAutoFillBackground(true);
    return swatch;
}

}  // namespace

// --- TTextBoxShape -------------------------------------------------------------

TTextBoxShape::TTextBoxShape(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void TTextBoxShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The pen is at least one pixel wide. The frame below is inset by half of this, since Qt
    // centres a stroke on its line: a width of 2 moves the line in by 1 and the stroke ends at the
    // control's edge.
    const int width = std::max(1, Pen.Width);
    if (Pen.Style == psClear)
        painter.setPen(Qt::NoPen);
    else
        painter.setPen(QPen(QtColour(Pen.Color), width));
    if (Brush.Style == bsClear)
        painter.setBrush(Qt::NoBrush);
    else
        painter.setBrush(QtColour(Brush.Color));
    // The frame lies inside the control, as the platform's shape draws it.
    const QRectF frame = QRectF(rect()).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0);
    if (Shape == stRoundRect)
        painter.drawRoundedRect(frame, 8, 8);
    else
        painter.drawRect(frame);
}

// --- TTextForm -----------------------------------------------------------------

TTextForm::TTextForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("TextForm"));
    setWindowTitle(QStringLiteral("Add Text to Image"));
    // This is the size for a full 560 pixel preview, 1012 by 400; FormShow sets it again from the
    // real preview width.
    setFixedSize(TextPreviewWidth + SettingsWidth + 10, 400);
}

// Makes the controls and connects them; the base class receives this as a callback from the
// constructor. Values that belong to a picture are left to FormShow.
void TTextForm::BuildContents()
{
    Panel1 = Named(new TPanel(QString(), this), "Panel1");
    Panel1->setGeometry(0, 0, TextPreviewWidth, TextPreviewHeight);
    Image1 = Named(new TImage(Panel1), "Image1");
    Image1->setGeometry(0, 0, TextPreviewWidth, TextPreviewHeight);
    DateLabel = Named(new QLabel(Panel1), "DateLabel");
    // As a child of Panel1, which Image1 fills from its top left corner, the box has a position
    // that is already in preview pixels. FormClose stores it unchanged.
    Panel2 = Named(new QWidget(Panel1), "Panel2");
    Panel2->setGeometry(4, 4, 200, 60);
    Shape1 = Named(new TTextBoxShape(Panel2), "Shape1");
    Shape1->Pen.Width = 2;
    // The label is made after Shape1, so it lies above the shape and its text shows over the fill.
    // It also takes the mouse for the whole box.
    TextLabel = Named(new QLabel(Panel2), "TextLabel");
    TextLabel->setWordWrap(true);
    // Without tracking, moves would arrive only while a button is held, and the cursor could not
    // change as the pointer passes over the edges.
    TextLabel->setMouseTracking(true);
    TextLabel->installEventFilter(this);
    for (QWidget* filler : {static_cast<QWidget*>(Shape1), static_cast<QWidget*>(TextLabel)})
        filler->setGeometry(0, 0, Panel2->width(), Panel2->height());

    Panel4 = Named(new QWidget(this), "Panel4");
    Panel4->setGeometry(TextPreviewWidth + 5, 0, SettingsWidth, 400);
    auto* column = new QVBoxLayout(Panel4);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    Label5 = Named(new QLabel(QStringLiteral("File Name"), Panel4), "Label5");
    column->addWidget(Label5);
    auto* checks = new QHBoxLayout;
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Add Text..."), Panel4), "CheckBox1");
    CheckBox2 = Named(new QCheckBox(QStringLiteral("Add Date..."), Panel4), "CheckBox2");
    checks->addWidget(CheckBox1);
    checks->addWidget(CheckBox2);
    column->addLayout(checks);

    Panel3 = Named(new QWidget(Panel4), "Panel3");
    auto* text = new QGridLayout(Panel3);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    text->addWidget(new QLabel(QStringLiteral("Enter the Text"), Panel3), 0, 0);
    Edit1 = Named(new QLineEdit(Panel3), "Edit1");
    text->addWidget(Edit1, 0, 1, 1, 3);
    text->addWidget(new QLabel(QStringLiteral("Text Preferences"), Panel3), 1, 0);
    SpeedButton1 = ClickButton(this, "Font", "SpeedButton1", [this] { SpeedButton1Click(); });
    text->addWidget(SpeedButton1, 1, 1);
    // The radio items lie in rows, so that the text and date settings and the
    // buttons all fit the window's height.
    AlignGroup
        = Named(new TRadioGroup(QStringLiteral("Alignment"),
                                {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")}, Panel3, 3),
                "AlignGroup");
    LayoutGroup
        = Named(new TRadioGroup(QStringLiteral("Layout"),
                                {QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")}, Panel3, 3),
                "LayoutGroup");
    text->addWidget(AlignGroup, 2, 0, 1, 2);
    text->addWidget(LayoutGroup, 2, 2, 1, 2);
    text->addWidget(new QLabel(QStringLiteral("Text Background Preferences"), Panel3), 3, 0, 1, 4);
    BorderRadioGroup = Named(
        new TRadioGroup(QStringLiteral("Border"),
                        {QStringLiteral("Rectangle"), QStringLiteral("Round Rect"), QStringLiteral("None")}, Panel3, 3),
        "BorderRadioGroup");
    FillRadioGroup = Named(
        new TRadioGroup(QStringLiteral("Fill"), {QStringLiteral("Transparent"), QStringLiteral("Solid")}, Panel3),
        "FillRadioGroup");
    text->addWidget(BorderRadioGroup, 4, 0, 1, 3);
    text->addWidget(FillRadioGroup, 4, 3);
    auto* border = new QHBoxLayout;
    border->setSpacing(2);
    border->addWidget(new QLabel(QStringLiteral("Border Width"), Panel3));
    // The spin box is only 20 pixels wide, so this read-only field shows its number.
    Edit2 = Named(new QLineEdit(QStringLiteral("1"), Panel3), "Edit2");
    Edit2->setReadOnly(true);
    Edit2->setFixedWidth(40);
    UpDown1 = Named(new QSpinBox(Panel3), "UpDown1");
    UpDown1->setRange(1, 20);
    UpDown1->setFixedWidth(20);
    border->addWidget(Edit2);
    border->addWidget(UpDown1);
    SpeedButton2 = ClickButton(this, "Border Color", "SpeedButton2", [this] { SpeedButton2Click(); });
    Label4 = TextSwatch(Panel3, "Label4");
    border->addWidget(SpeedButton2);
    border->addWidget(Label4);
    border->addStretch();
    text->addLayout(border, 5, 0, 1, 3);
    auto* fill = new QHBoxLayout;
    fill->setSpacing(2);
    SpeedButton3 = ClickButton(this, "Fill Color", "SpeedButton3", [this] { SpeedButton3Click(); });
    Label3 = TextSwatch(Panel3, "Label3");
    fill->addWidget(SpeedButton3);
    fill->addWidget(Label3);
    text->addLayout(fill, 5, 3);
    column->addWidget(Panel3);

    Panel5 = Named(new QWidget(Panel4), "Panel5");
    auto* date = new QGridLayout(Panel5);
    date->setContentsMargins(0, 0, 0, 0);
    date->setSpacing(2);
    RadioGroup3
        = Named(new TRadioGroup(QStringLiteral("Date Alignment"),
                                {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")}, Panel5, 3),
                "RadioGroup3");
    RadioGroup1 = Named(
        new TRadioGroup(QStringLiteral("Date Layout"), {QStringLiteral("Top"), QStringLiteral("Bottom")}, Panel5, 2),
        "RadioGroup1");
    date->addWidget(new QLabel(QStringLiteral("Date Preferences"), Panel5), 0, 0);
    BitBtn2 = ClickButton(this, "Date Color", "BitBtn2", [this] { BitBtn2Click(); });
    Label1 = TextSwatch(Panel5, "Label1");
    auto* dateColour = new QHBoxLayout;
    dateColour->addStretch();
    dateColour->addWidget(BitBtn2);
    dateColour->addWidget(Label1);
    date->addLayout(dateColour, 0, 1);
    date->addWidget(RadioGroup3, 1, 0);
    date->addWidget(RadioGroup1, 1, 1);
    column->addWidget(Panel5);
    column->addStretch();

    column->addWidget(Named(new QLabel(QStringLiteral("Press 'Cancel' for Exit."), Panel4), "Label19"));
    column->addWidget(
        Named(new QLabel(QStringLiteral("Press 'Overwrite' for overwrite original file."), Panel4), "Label20"));
    column->addWidget(
        Named(new QLabel(
                  QStringLiteral("Press 'Save To...' for save file with file name 'File Name_Txt*...'.\n(*...- digit)"),
                  Panel4),
              "Label21"));
    auto* buttons = new QHBoxLayout;
    const ResultButtons resultButtons
        = AddResultButtons(buttons, Panel4, QStringLiteral("Owerwrite"), "BitBtn7", "BitBtn5");
    BitBtn7 = resultButtons.Overwrite;
    BitBtn5 = resultButtons.SaveTo;
    BitBtn1 = resultButtons.Cancel;
    column->addLayout(buttons);

    FontDialog1 = Named(new TFontDialog(this), "FontDialog1");
    ColorDialog1 = Named(new TColorDialog(this), "ColorDialog1");
    ColorDialog2 = Named(new TColorDialog(this), "ColorDialog2");
    ColorDialog3 = Named(new TColorDialog(this), "ColorDialog3");

    // The starting items are chosen before the handlers are attached, so no handler can run on a
    // half-built window. FormShow calls the handlers itself to carry the choices over to the box.
    AlignGroup->SetItemIndex(1);
    LayoutGroup->SetItemIndex(1);
    BorderRadioGroup->SetItemIndex(1);
    FillRadioGroup->SetItemIndex(1);
    RadioGroup3->SetItemIndex(2);
    RadioGroup1->SetItemIndex(1);
    AlignGroup->OnClick = [this] { AlignGroupClick(); };
    LayoutGroup->OnClick = [this] { LayoutGroupClick(); };
    BorderRadioGroup->OnClick = [this] { BorderRadioGroupClick(); };
    FillRadioGroup->OnClick = [this] { FillRadioGroupClick(); };
    RadioGroup3->OnClick = [this] { PlaceDate(); };
    RadioGroup1->OnClick = [this] { PlaceDate(); };
    ApplyTextFont();

    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& value) { TextLabel->setText(value); });
    connect(CheckBox1, &QCheckBox::clicked, this,
            [this] { Application->HandleExceptions([this] { CheckBox1Click(); }); });
    connect(CheckBox2, &QCheckBox::clicked, this,
            [this] { Application->HandleExceptions([this] { CheckBox2Click(); }); });
    // The field is updated first because UpDown1Click reads the width from Edit2, not from the
    // spin box.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int value) {
        Edit2->setText(QString::number(value));
        Application->HandleExceptions([this] { UpDown1Click(); });
    });
}

TTextForm::~TTextForm() = default;

QString FocusedEntryDate(ShownFolderDoor* folder)
{
    const int focused = folder ? folder->ItemIndex() : -1;
    QString text;
    // Without a folder the index is -1, so the first test also keeps the null pointer from being
    // used. The count test covers an index beyond the end of the date list.
    if (focused >= 0 && focused < folder->ShownCatalogue().Lists().slFileDateTime.Count())
        text = folder->ShownCatalogue().Lists().slFileDateTime[focused];
    // The time of day is dropped: an entry from 5 March 2021 gives 05.03.2021.
    return FormatDateTime(QStringLiteral("dd.mm.yyyy"), StrToDateTime(text));
}

// Reduces the bitmap to the size the preview area allows, and also looks up the focused entry's
// date. FormShow relies on that second effect when it fills the date label.
void TTextForm::FitPreviewBitmap(TBitmap& bitmap)
{
    TextStamp.StampDate = FocusedEntryDate(folder_);
    const QSize fitted = FittedPreviewSize(bitmap.Width(), bitmap.Height(), TextPreviewWidth, TextPreviewHeight);
    // A bitmap that already has the fitted size is left untouched, which avoids a needless
    // resampling.
    if (fitted != QSize(bitmap.Width(), bitmap.Height()))
        StretchGraphic(bitmap, fitted.width(), fitted.height());
}

// Starts the window on the current preview picture. The bitmap is fitted first, since the window's
// size, the date's font height and the date's place all follow from its width and height.
void TTextForm::FormShow()
{
    // The base class holds the callback that makes the controls, so this call comes before the
    // first use of any of them.
    TFirstShowForm::FormShow();
    TextPreviewBitmap = std::make_unique<TBitmap>();
    Panel1->setGeometry(0, 0, TextPreviewWidth, TextPreviewHeight);
    if (const TGraphic* preview = preview_ ? preview_->PreviewGraphic() : nullptr)
        TextPreviewBitmap->Assign(*preview);
    TextPreviewBitmap->SetPixelFormat(pf24bit);
    FitPreviewBitmap(*TextPreviewBitmap);
    const int w = TextPreviewBitmap->Width();
    const int h = TextPreviewBitmap->Height();
    Image1->Picture.Bitmap() = *TextPreviewBitmap;
    Image1->setGeometry(0, 0, w, h);
    Panel1->setGeometry(0, 0, w, h);
    // The settings stand right beside the fitted picture. A preview 400 pixels wide puts them at
    // 405 and makes the window 400 + 442 + 10 = 852 wide.
    Panel4->move(w + 5, 0);
    setFixedSize(w + SettingsWidth + 10, 400);
    if (preview_)
        Label5->setText(preview_->PreviewCaption());
    BoxGoingLeft = BoxGoingRight = BoxGoingUp = BoxGoingDown = false;
    Edit1->setText(QStringLiteral("This is My Text"));
    ColorDialog1->Color = DefaultFill;
    ColorDialog2->Color = DefaultBorder;
    ColorDialog3->Color = DefaultDate;
    Shape1->Brush.Color = DefaultFill;
    Shape1->Pen.Color = DefaultBorder;
    SetSwatch(Label3, DefaultFill);
    SetSwatch(Label4, DefaultBorder);
    SetSwatch(Label1, DefaultDate);
    TextStamp.StampDateColor = DefaultDate;
    // The date's height follows the picture: a preview 400 high gives 13, and one under 30 high
    // still gets 1 rather than 0.
    DateFont.Height = std::max(1, h / 30);
    DateLabel->setFont(ToQFont(DateFont));
    DateLabel->setStyleSheet(QStringLiteral("color: %1").arg(QtColour(DefaultDate).name()));
    // Only the position goes back to the start. The box size, the border width, the radio choices
    // and the text font carry over from the previous show, while the colours and the text are
    // reset.
    Panel2->move(4, 4);
    DateLabel->setText(TextStamp.StampDate);
    // These calls bring the shape and the label in line with the radio choices that were kept, as
    // if each group had just been clicked.
    FillRadioGroupClick();
    AlignGroupClick();
    LayoutGroupClick();
    TextLabel->setText(Edit1->text());
    BorderRadioGroupClick();
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    // setChecked does not emit clicked, so the panels have to be hidden by direct calls.
    CheckBox1Click();
    CheckBox2Click();
    // The dialog works in points, while TextFont holds a pixel height, negative for a character
    // height. A height of -16 becomes 16 * 72 / 96 = 12 points; the result is never below 1.
    FontDialog1->Font
        = TFont{TextFont.Name, std::max(1, MulDiv(-TextFont.Height, 72, 96)), TextFont.Color, TextFont.Style};
    // This comes last because it measures the label with its final font and text and needs the
    // final size of Image1.
    PlaceDate();
}

// Copies the settings to TextStamp only for the two accepting results. With any other result the
// stored text, box and fonts stay as they were.
void TTextForm::FormClose()
{
    if (ModalResult == mrOk || ModalResult == mrSaveTo) {
        TextStampValues& s = TextStamp;
        s.StampFillColor = Shape1->Brush.Color;
        s.StampFrameColor = Shape1->Pen.Color;
        // Pen and brush styles are kept as plain bytes; AddTextToImage casts them back to the
        // enumerations.
        s.StampBrushStyle = uint8_t(Shape1->Brush.Style);
        s.StampBoxLeft = Panel2->x();
        s.StampBoxTop = Panel2->y();
        s.StampBoxWidth = Panel2->width();
        s.StampBoxHeight = Panel2->height();
        s.StampShape = Shape1->Shape;
        // All stored positions and sizes are in pixels of a preview this wide, so they mean
        // nothing without it. A missing bitmap gives 0, which AddTextToImage raises to 1 before
        // dividing.
        s.StampPreviewWidth = TextPreviewBitmap ? TextPreviewBitmap->Width() : 0;
        s.StampPenWidth = Shape1->Pen.Width;
        s.StampPenStyle = uint8_t(Shape1->Pen.Style);
        s.StampFontName = TextFont.Name;
        s.StampFontCharset = TextFont.Charset;
        s.StampFontColor = TextFont.Color;
        s.StampFontHeight = TextFont.Height;
        s.StampFontStyle = TextFont.Style;
        s.StampLayout = LayoutGroup->ItemIndex();
        s.StampAlignment = AlignGroup->ItemIndex();
        s.StampText = TextLabel->text();
        s.StampDate = DateLabel->text();
        s.StampDateLeft = DateLabel->x();
        s.StampDateTop = DateLabel->y();
        s.StampDateFontHeight = DateFont.Height;
        s.StampDateColor = ColorDialog3->Color;
    }
    // The bitmap is held only while the window is open; FormShow makes a new one each time.
    TextPreviewBitmap.reset();
}

void TTextForm::SetSwatch(QLabel* swatch, TColor colour)
{
    swatch->setStyleSheet(QStringLiteral("background-color: %1").arg(QtColour(colour).name()));
}

void TTextForm::ApplyTextFont()
{
    QFont font = ToQFont(TextFont);
    TextLabel->setFont(font);
    // A QFont carries no colour, so the text colour goes through the style sheet.
    TextLabel->setStyleSheet(QStringLiteral("color: %1").arg(QtColour(TextFont.Color).name()));
}

// Transparent changes only the brush style. A fill colour picked meanwhile stays in ColorDialog1
// and appears as soon as Solid is chosen.
void TTextForm::FillRadioGroupClick()
{
    if (FillRadioGroup->ItemIndex() == 0) {
        Shape1->Brush.Style = bsClear;
    } else {
        Shape1->Brush.Color = ColorDialog1->Color;
        Shape1->Brush.Style = bsSolid;
    }
    Shape1->update();
}

void TTextForm::BorderRadioGroupClick()
{
    switch (BorderRadioGroup->ItemIndex()) {
    case 0:
        Shape1->Pen.Style = psSolid;
        Shape1->Shape = stRectangle;
        break;
    case 1:
        Shape1->Pen.Style = psSolid;
        Shape1->Shape = stRoundRect;
        break;
    // Without a border the shape keeps its last form, so a solid fill still has square or rounded
    // corners as chosen before.
    default: Shape1->Pen.Style = psClear; break;
    }
    Shape1->update();
}

void TTextForm::AlignGroupClick()
{
    // Qt keeps both directions in one value. The vertical part is carried over here, and
    // LayoutGroupClick carries over the horizontal part, so neither group undoes the other.
    const int vertical = TextLabel->alignment() & Qt::AlignVertical_Mask;
    TextLabel->setAlignment(Qt::Alignment(AlignmentFlag(AlignGroup->ItemIndex()) | vertical));
}

void TTextForm::LayoutGroupClick()
{
    static constexpr Qt::AlignmentFlag Layouts[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // An index outside the table is pulled to the nearest entry, so -1 counts as Top.
    const int index = std::clamp(LayoutGroup->ItemIndex(), 0, 2);
    const int horizontal = TextLabel->alignment() & Qt::AlignHorizontal_Mask;
    TextLabel->setAlignment(Qt::Alignment(int(Layouts[index]) | horizontal));
}

// Shows or hides the box together with its settings. AddTextToImage tests the same check box, so a
// hidden box is not drawn on the picture either.
void TTextForm::CheckBox1Click()
{
    Panel2->setVisible(CheckBox1->isChecked());
    Panel3->setVisible(CheckBox1->isChecked());
}

void TTextForm::CheckBox2Click()
{
    DateLabel->setVisible(CheckBox2->isChecked());
    Panel5->setVisible(CheckBox2->isChecked());
}

void TTextForm::SpeedButton1Click()
{
    if (!FontDialog1->Execute())
        return;
    const TFont& chosen = FontDialog1->Font;
    TextFont.Name = chosen.Name;
    // The dialog returns points; the font keeps a pixel height, the unit that FormClose stores and
    // AddTextToImage scales.
    TextFont.Height = PixelHeightOfPoints(chosen.Size);
    TextFont.Color = chosen.Color;
    TextFont.Style = chosen.Style;
    ApplyTextFont();
}

void TTextForm::SpeedButton2Click()
{
    if (!ColorDialog2->Execute())
        return;
    Shape1->Pen.Color = ColorDialog2->Color;
    SetSwatch(Label4, ColorDialog2->Color);
    Shape1->update();
}

void TTextForm::SpeedButton3Click()
{
    if (!ColorDialog1->Execute())
        return;
    Shape1->Brush.Color = ColorDialog1->Color;
    SetSwatch(Label3, ColorDialog1->Color);
    // The radio handler applies the colour, so with Transparent chosen the swatch changes but the
    // box stays unfilled.
    FillRadioGroupClick();
}

void TTextForm::BitBtn2Click()
{
    if (!ColorDialog3->Execute())
        return;
    DateLabel->setStyleSheet(QStringLiteral("color: %1").arg(QtColour(ColorDialog3->Color).name()));
    SetSwatch(Label1, ColorDialog3->Color);
    TextStamp.StampDateColor = ColorDialog3->Color;
}

void TTextForm::UpDown1Click()
{
    Shape1->Pen.Width = Edit2->text().toInt();
    Shape1->update();
}

// Puts the date in a corner or at the middle of an edge, 4 pixels from the border. An 80 by 16
// label at right and bottom of a 560 by 400 preview lands at 476, 380.
void TTextForm::PlaceDate()
{
    // The label must take the size of its text first, because its width and height are used below.
    DateLabel->adjustSize();
    const int w = Image1->width();
    const int h = Image1->height();
    const int top = RadioGroup1->ItemIndex() == 0 ? 4 : h - DateLabel->height() - 4;
    int left = 4;
    if (RadioGroup3->ItemIndex() == 1)
        left = (w - DateLabel->width()) / 2;
    else if (RadioGroup3->ItemIndex() == 2)
        left = w - DateLabel->width() - 4;
    DateLabel->move(left, top);
}

// --- Moving and sizing the text box ---------------------------------------------

Qt::CursorShape TTextForm::CursorAt(int x, int y) const
{
    const int w = TextLabel->width();
    const int h = TextLabel->height();
    // The side strips are tested first, so a corner counts as left or right. In a box 200 wide, x
    // from 0 to 4 is the left strip and 196 to 200 the right one.
    if ((x >= 0 && x < Grip) || (x >= w - Grip + 1 && x <= w))
        return Qt::SizeHorCursor;
    if ((y >= 0 && y < Grip) || (y >= h - Grip + 1 && y <= h))
        return Qt::SizeVerCursor;
    return Qt::SizeAllCursor;
}

// Picks one action for the whole drag from where the press falls. The tests have the same limits
// and order as CursorAt, so the cursor shown matches the edge that will move; change both
// together.
void TTextForm::TextLabelMouseDown(int x, int y)
{
    const int w = TextLabel->width();
    const int h = TextLabel->height();
    if (x >= 0 && x < Grip)
        BoxDragLeft = true;
    else if (x >= w - Grip + 1 && x <= w)
        BoxDragRight = true;
    else if (y >= 0 && y < Grip)
        BoxDragTop = true;
    else if (y >= h - Grip + 1 && y <= h)
        BoxDragBottom = true;
    else
        BoxMoving = true;
    TextLabel->setCursor(CursorAt(x, y));
    // The press point is kept in the label's coordinates, which shift whenever the box itself
    // moves.
    BoxLastX = x;
    BoxLastY = y;
    // Painting of the box and its children stays off during the drag. TextLabelMouseUp must
    // follow, or the box would no longer be redrawn.
    Panel2->setUpdatesEnabled(false);
}

// Without an active drag this only updates the cursor. Otherwise it works out a new rectangle for
// Panel2 and applies it once at the end.
void TTextForm::TextLabelMouseMove(int x, int y)
{
    QRect box = Panel2->geometry();
    if (!(BoxMoving || BoxDragLeft || BoxDragRight || BoxDragTop || BoxDragBottom)) {
        TextLabel->setCursor(CursorAt(x, y));
        return;
    }
    const auto apply = [this](QRect r) {
        // A box keeps at least one pixel each way.
        r.setWidth(std::max(1, r.width()));
        r.setHeight(std::max(1, r.height()));
        Panel2->setGeometry(r);
        // Shape and label are in no layout, so they have to be resized by hand to keep filling the
        // box.
        Shape1->setGeometry(0, 0, r.width(), r.height());
        TextLabel->setGeometry(0, 0, r.width(), r.height());
    };
    if (BoxDragBottom) {
        // The top stays put, so the height grows by the pointer's step: from y 58 to 70, a box 60
        // high becomes 72.
        box.setHeight(box.height() + y - BoxLastY);
        BoxLastY = y;
    } else if (BoxDragTop) {
        const int height = box.height() - BoxLastY;
        box.moveTop(box.top() + y);
        box.setHeight(height);
        BoxLastY = y;
    } else if (BoxDragLeft) {
        const int width = box.width() - BoxLastX;
        box.moveLeft(box.left() + x);
        box.setWidth(width);
        BoxLastX = x;
    } else if (BoxDragRight) {
        box.setWidth(box.width() + x - BoxLastX);
        BoxLastX = x;
    } else {
        BoxGoingLeft = x < BoxLastX;
        BoxGoingRight = !BoxGoingLeft;
        BoxGoingUp = y < BoxLastY;
        BoxGoingDown = !BoxGoingUp;
        const int previewWidth = Image1->width();
        const int previewHeight = Image1->height();
        // After a free move BoxLastX is left alone: the label has moved along with the pointer,
        // which is again over the point where it was pressed.
        box.moveLeft(box.left() + x - BoxLastX);
        bool stopped = false;
        if (BoxGoingLeft && box.left() < 0) {
            box.moveLeft(0);
            BoxGoingLeft = false;
            stopped = true;
        } else if (BoxGoingRight && box.left() + box.width() > previewWidth) {
            // A box 200 wide in a 560 pixel preview goes no further than a left of 360.
            box.moveLeft(previewWidth - box.width());
            BoxGoingRight = false;
            stopped = true;
        }
        if (stopped) {
            BoxLastX = x;
        } else {
            box.moveTop(box.top() + y - BoxLastY);
            if (BoxGoingUp && box.top() < 0) {
                box.moveTop(0);
                BoxGoingUp = false;
                BoxLastY = y;
            } else if (BoxGoingDown && box.top() + box.height() > previewHeight) {
                box.moveTop(previewHeight - box.height());
                BoxGoingDown = false;
                BoxLastY = y;
            }
        }
    }
    apply(box);
}

// Ends the drag. With the flags cleared, TextLabelMouseMove goes back to changing only the cursor.
void TTextForm::TextLabelMouseUp()
{
    // Painting is switched on before update(), which has no effect while updates are off.
    Panel2->setUpdatesEnabled(true);
    Panel2->update();
    TextLabel->unsetCursor();
    BoxMoving = BoxDragLeft = BoxDragRight = BoxDragTop = BoxDragBottom = false;
    BoxGoingLeft = BoxGoingRight = BoxGoingUp = BoxGoingDown = false;
}

// Turns the label's mouse events into the three drag methods. Returning true keeps an event from
// the label itself. Only the left button drags; presses and releases of the others are swallowed.
bool TTextForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != TextLabel)
        return TForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            TextLabelMouseDown(mouse->position().toPoint().x(), mouse->position().toPoint().y());
        return true;
    }
    case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        TextLabelMouseMove(at.x(), at.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            TextLabelMouseUp();
        return true;
    // The label still receives this event; only the cursor is reset.
    case QEvent::Leave: TextLabel->unsetCursor(); return false;
    default: return TForm::eventFilter(watched, event);
    }
}

// --- The stamp -----------------------------------------------------------------

void TTextForm::AddTextToImage(const QString& Date, const QString& Text, TBitmap& Bitmap, int DateLeft, int DateTop,
                               int DateFontHeight, int TextPreviewWidth, int FontHeight, int PenWidth, int BoxLeft,
                               int BoxTop, int BoxWidth, int BoxHeight, int Layout, int Alignment, TColor DateColor,
                               TColor FillColor, TColor FrameColor, TColor FontColor, uint8_t Shape, uint8_t BrushStyle,
                               const QString& FontName, uint8_t FontCharset, TFontStyles FontStyle, uint8_t PenStyle)
{
    (void)Date;  // the date drawn is always the focused entry's
    // The check boxes are read below, so the controls must exist even if the window has not been
    // shown yet.
    EnsureContents();
    Bitmap.SetPixelFormat(pf24bit);
    // The parameter hides the constant of the same name, so this is the width the values were
    // stored for. A bitmap 2240 wide and a preview 560 wide give 4, and a box at 4 with width 200
    // goes to 16 with width 800. Heights use the same factor.
    const double s = double(Bitmap.Width()) / std::max(1, TextPreviewWidth);
    TextStamp.StampScale = s;
    const auto scaled = [s](int value) { return int(Round((long double)value * s)); };
    // The font the canvas holds: its default, or the text's once drawn.
    StampFont canvasFont;
    canvasFont.Color = clBlack;
    if (CheckBox1->isChecked()) {
        TCanvas& canvas = Bitmap.Canvas();
        canvas.Brush.Color = FillColor;
        canvas.Pen.Color = FrameColor;
        canvas.Brush.Style = TBrushStyle(BrushStyle);
        canvas.Pen.Width = scaled(PenWidth);
        canvas.Pen.Style = TPenStyle(PenStyle);
        canvas.Pen.Mode = pmCopy;
        const int l = scaled(BoxLeft);
        const int t = scaled(BoxTop);
        // The size is rounded apart from the position, so the box has the same width wherever it
        // stands.
        const int r = l + scaled(BoxWidth);
        const int b = t + scaled(BoxHeight);
        // The shape is drawn before the text so that a solid fill does not cover it.
        if (Shape == stRectangle)
            canvas.Rectangle(l, t, r, b);
        else if (Shape == stRoundRect)
            canvas.RoundRect(l, t, r, b, scaled(10), scaled(10));
        // Scaling keeps the sign of the height: -16 at a scale of 4 becomes -64.
        canvasFont = StampFont{FontName, scaled(FontHeight), FontCharset, FontColor, FontStyle};
        // Lines are wrapped again at the scaled width and font, so the height has to be measured
        // here before the text can be centred or set at the bottom.
        const int th = WrappedTextHeight(canvasFont, r - l, Text);
        // For a box from 16 to 256 and text 80 high, Top starts at 16, Center at 16 + (240 - 80) /
        // 2 = 96 and Bottom at 176. Centred or bottom text taller than the box starts above it.
        int top = t;
        if (Layout == 1)
            top = t + (b - t - th) / 2;
        else if (Layout == 2)
            top = b - th;
        DrawText(Bitmap, l, top, r, Alignment, canvasFont, Text);
    }
    if (CheckBox2->isChecked()) {
        const QString date = FocusedEntryDate(folder_);
        // The date takes over the font name, character set and style of the text if that was
        // drawn, otherwise the defaults. Only height and colour are its own, so the text block has
        // to come first.
        StampFont dateFont = canvasFont;
        dateFont.Height = scaled(DateFontHeight);
        dateFont.Color = DateColor;
        DrawDate(Bitmap, scaled(DateLeft), scaled(DateTop), dateFont, date);
    }
}

void TTextForm::AllowOverwrite(bool allowed)
{
    // This may be called before the first show, and the button is made only in BuildContents.
    EnsureContents();
    BitBtn7->setEnabled(allowed);
}
