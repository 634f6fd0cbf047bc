/*
 * Lets the user choose four border widths and a colour while a reduced picture shows the result.
 * FormShow copies the door's picture into Image1, fits it into CanvasPreviewBase and zeroes the
 * widths. After that a typed or stepped width or a new colour leads to ImageOperation, which draws
 * the borders on a fresh copy of that base. The spin boxes hold the widths that count, and the
 * edits are kept in step with them.
 */
#include "editing/batch/AddCanvasForm.h"

#include "editing/paint/NewPictureForm.h"
#include "editing/pixels/Pixels.h"
#include "editing/roads/BatchRoad.h"
#include "editing/roads/ResultSaving.h"
#include "main/catalogue/StretchGraphic.h"
#include "main/dialogs/NameKeyFilter.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/Texts.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int PreviewSide = 228;
constexpr int MaxWidth = 10000;

// Gives the panel as its result and the image through the reference; the image is the panel's
// child and fills it.
TPanel* PicturePanel(TImage*& image, const char* name, QWidget* parent)
{
    auto* panel = new TPanel(QString(), parent);
    panel->setFixedSize(PreviewSide, PreviewSide);
    panel->SetColors(QColor(Qt::gray), QColor());
    image = Named(new TImage(panel), name);
    image->setGeometry(0, 0, PreviewSide, PreviewSide);
    image->Stretch = true;
    return panel;
}

}  // namespace

QString CanvasSizeText(int width, int height)
{
    return QStringLiteral("Size: W= ") + QString::number(width) + QStringLiteral(", H= ") + QString::number(height);
}

// The controls are not made here, so anything that may touch them before the first show has to
// call EnsureContents, as AllowOverwrite does.
TAddCanvasForm::TAddCanvasForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("AddCanvasForm"));
    setWindowTitle(QStringLiteral("Add Canvas"));
    setFixedSize(575, 480);
}

void TAddCanvasForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);
    auto* pictures = new QGridLayout;
    pictures->addWidget(new QLabel(QStringLiteral("Original Image."), this), 0, 0);
    pictures->addWidget(new QLabel(QStringLiteral("Image with Canvas."), this), 0, 1);
    pictures->addWidget(Named(PicturePanel(Image1, "Image1", this), "Panel2"), 1, 0);
    pictures->addWidget(Named(PicturePanel(Image2, "Image2", this), "Panel3"), 1, 1);
    Label3 = Named(new QLabel(this), "Label3");
    Label4 = Named(new QLabel(this), "Label4");
    pictures->addWidget(Label3, 2, 0);
    pictures->addWidget(Label4, 2, 1);
    layout->addLayout(pictures);

    auto* heading = Named(new TPanel(QStringLiteral("Border Dimensions in Pixels"), this), "Panel4");
    heading->setFixedHeight(20);
    layout->addWidget(heading);
    auto* widths = new QGridLayout;
    // Two widths a row, so that the window's height holds the pictures, their sizes and the buttons.
    AddWidth("Top Side", "TopEdit", "TopUD", TopEdit, TopUD, this, widths, 0, 0);
    AddWidth("Bottom Side", "BottomEdit", "BottomUD", BottomEdit, BottomUD, this, widths, 1, 0);
    AddWidth("Left Side", "LeftEdit", "LeftUD", LeftEdit, LeftUD, this, widths, 0, 4);
    AddWidth("Right Side", "RightEdit", "RightUD", RightEdit, RightUD, this, widths, 1, 4);
    // Column 3 is an empty gap: the left group of widths takes columns 0 to 2 and the right group
    // 4 to 6.
    widths->setColumnMinimumWidth(3, 12);
    CanvasShape = Named(new TShape(this), "CanvasShape");
    CanvasShape->setFixedSize(40, 20);
    CanColorBtn = Named(new TButton(QStringLiteral("Color"), this), "CanColorBtn");
    ZeroCanvasBtn = Named(new TButton(QStringLiteral("Zero Out"), this), "ZeroCanvasBtn");
    widths->addWidget(CanvasShape, 0, 7);
    widths->addWidget(CanColorBtn, 0, 8);
    widths->addWidget(ZeroCanvasBtn, 1, 8);
    widths->setColumnStretch(9, 1);
    layout->addLayout(widths);

    auto* buttons = new QHBoxLayout;
    auto* help = new QVBoxLayout;
    help->addWidget(Named(new QLabel(QStringLiteral("Press 'Cancel' for Exit."), this), "Label19"));
    help->addWidget(Named(
        new QLabel(QStringLiteral("Press 'Overwrite' for overwrite original file.\n(*...- digit)"), this), "Label21"));
    buttons->addLayout(help, 1);
    const ResultButtons resultButtons
        = AddResultButtons(buttons, this, QStringLiteral("Owerwrite"), "BitBtn7", "BitBtn5");
    BitBtn7 = resultButtons.Overwrite;
    BitBtn5 = resultButtons.SaveTo;
    BitBtn1 = resultButtons.Cancel;
    layout->addLayout(buttons);

    ColorDialog1 = Named(new TColorDialog(this), "ColorDialog1");
    // The colour dialog and the swatch start at the same white as CanvasColor, so all three agree
    // before the first choice.
    ColorDialog1->Color = clWhite;
    CanvasShape->SetColors(clBlack, clWhite);

    connect(CanColorBtn, &QPushButton::clicked, this,
            [this] { Application->HandleExceptions([this] { CanColorBtnClick(); }); });
    connect(ZeroCanvasBtn, &QPushButton::clicked, this,
            [this] { Application->HandleExceptions([this] { ZeroCanvasBtnClick(); }); });
}

TAddCanvasForm::~TAddCanvasForm() = default;

// Puts caption, edit and arrows into three neighbouring columns and stores the two controls
// through the references.
void TAddCanvasForm::AddWidth(const char* caption, const char* editName, const char* upDownName, QLineEdit*& edit,
                              QSpinBox*& upDown, QWidget* parent, QGridLayout* grid, int row, int column)
{
    grid->addWidget(new QLabel(QString::fromLatin1(caption), parent), row, column);
    edit = Named(new QLineEdit(QStringLiteral("0"), parent), editName);
    edit->setFixedWidth(60);
    // Typed digits and Backspace pass; keys that type nothing keep working.
    InstallKeyPressHandler(edit, DigitKeyPress);
    // The release of a key is what eventFilter waits for, because by then the edit's text already
    // contains the typed digit.
    edit->installEventFilter(this);
    upDown = Named(new QSpinBox(parent), upDownName);
    upDown->setRange(0, MaxWidth);
    upDown->setFixedWidth(20);
    grid->addWidget(edit, row, column + 1);
    grid->addWidget(upDown, row, column + 2);
    // The arrows write the width into the edit as plain digits.
    connect(upDown, &QSpinBox::valueChanged, this, [this, edit](int value) {
        // Setting the text by code releases no key, so this does not come back through EditKeyUp.
        edit->setText(QString::number(value));
        Application->HandleExceptions([this] { ImageOperation(); });
    });
}

// BottomUD is also the answer for an edit that matches none of the others, so pass only one of the
// four width edits.
QSpinBox* TAddCanvasForm::UpDownOf(const QLineEdit* edit) const
{
    if (edit == TopEdit)
        return TopUD;
    if (edit == LeftEdit)
        return LeftUD;
    if (edit == RightEdit)
        return RightUD;
    return BottomUD;
}

bool TAddCanvasForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return TForm::eventFilter(watched, event);
    if (event->type() == QEvent::KeyRelease) {
        Application->HandleExceptions([this, edit] { EditKeyUp(edit); });
    }
    // The event is passed on after EditKeyUp has run, so the edit still gets its normal handling.
    return TForm::eventFilter(watched, event);
}

void TAddCanvasForm::EditKeyUp(QLineEdit* edit)
{
    if (edit->text().isEmpty() || edit->text().size() > 4)
        edit->setText(QStringLiteral("0"));
    QSpinBox* upDown = UpDownOf(edit);
    // Without the blocker, valueChanged would write the number back into the edit during typing,
    // turning "007" into "7", and the preview would be drawn twice.
    const QSignalBlocker quiet(upDown);
    upDown->setValue(edit->text().toInt());
    ImageOperation();
}

void TAddCanvasForm::FormShow()
{
    TFirstShowForm::FormShow();
    CanvasPreviewBase = std::make_unique<TBitmap>();
    TBitmap& picture = Image1->Picture.Bitmap();
    // With no door, or no picture from it, Image1 is emptied, so the picture of an earlier showing
    // does not stay.
    if (const TGraphic* preview = preview_ ? preview_->PreviewGraphic() : nullptr)
        picture.Assign(*preview);
    else
        picture = TBitmap();
    Label3->setText(CanvasSizeText(picture.Width(), picture.Height()));
    ShowCanvasPreview();
    ImageOperation();
    Image1->repaint();
    // Zeroes the widths and puts the bare preview back into Image2, so that each showing starts
    // without borders, whatever the last one left behind.
    ZeroCanvasBtnClick();
    Application->ProcessMessages();
}

void TAddCanvasForm::ShowCanvasPreview()
{
    TBitmap preview = Image1->Picture.Bitmap();
    preview.SetPixelFormat(pf24bit);
    const int w = preview.Width();
    const int h = preview.Height();
    // The longer side becomes 228 and the other follows the ratio: 1000 by 500 gives 228 / 2.0 =
    // 114, so 228 by 114. The minimum of 1 is for long strips: 10000 by 20 gives 228 / 500, which
    // truncates to 0.
    if (w > PreviewSide) {
        if (w > h)
            StretchGraphic(preview, PreviewSide, int(std::max<int64_t>(1, Trunc(PreviewSide / (double(w) / h)))));
        else
            StretchGraphic(preview, int(std::max<int64_t>(1, Trunc(PreviewSide / (double(h) / w)))), PreviewSide);
    }
    Image2->Picture.Bitmap() = preview;
    *CanvasPreviewBase = preview;
}

void TAddCanvasForm::ImageOperation()
{
    // The base exists only between FormShow and FormClose; outside that time there is nothing to
    // draw on.
    if (!CanvasPreviewBase)
        return;
    const TBitmap& picture = Image1->Picture.Bitmap();
    // The borders go onto a copy, so that one change after another does not pile borders on the
    // base.
    TBitmap preview = *CanvasPreviewBase;
    if (!preview.Empty()) {
        // Picture pixels per preview pixel, since the widths are meant for the full-size picture:
        // 1000 pixels shown as 228 give about 4.39. The check above also keeps an empty preview's
        // width from being the divisor.
        const long double scale = (long double)picture.Width() / preview.Width();
        AddCanvas(preview, scale, RightUD->value(), LeftUD->value(), TopUD->value(), BottomUD->value(), CanvasColor);
    }
    Image2->Picture.Bitmap() = preview;
    Image2->repaint();
    // This is the size of the full picture, not of the preview: 1000 by 500 with 10 left and right
    // and 20 top and bottom reads W= 1020, H= 540.
    Label4->setText(CanvasSizeText(picture.Width() + RightUD->value() + LeftUD->value(),
                                   picture.Height() + TopUD->value() + BottomUD->value()));
}

void TAddCanvasForm::ZeroCanvasBtnClick()
{
    for (QSpinBox* upDown : {TopUD, LeftUD, RightUD, BottomUD}) {
        // Four changed values would otherwise mean four redraws. With the signals held back, the
        // edits, Image2 and Label4 have to be set by hand below.
        const QSignalBlocker quiet(upDown);
        upDown->setValue(0);
    }
    for (QLineEdit* edit : {TopEdit, LeftEdit, RightEdit, BottomEdit})
        edit->setText(QStringLiteral("0"));
    if (CanvasPreviewBase)
        Image2->Picture.Bitmap() = *CanvasPreviewBase;
    const TBitmap& picture = Image1->Picture.Bitmap();
    Label4->setText(CanvasSizeText(picture.Width(), picture.Height()));
}

void TAddCanvasForm::CanColorBtnClick()
{
    if (!ColorDialog1->Execute())
        return;
    // The batch command takes its colour from CanvasColor; the swatch merely shows it.
    CanvasColor = ColorDialog1->Color;
    CanvasShape->SetColors(clBlack, ColorDialog1->Color);
    ImageOperation();
}

// The widths and the colour stay in the form, where the Process step of ToolButton49Click reads
// them.
void TAddCanvasForm::FormClose() { CanvasPreviewBase.reset(); }

void TAddCanvasForm::AllowOverwrite(bool allowed)
{
    // The batch command calls this ahead of ShowModal, when BitBtn7 may not have been made yet.
    EnsureContents();
    BitBtn7->setEnabled(allowed);
}
