/*
 * Combines the focused picture of the shown folder with a backdrop through a mask, either one of
 * ten drawn shapes or one made from a loaded picture. FormShow makes the working bitmaps and
 * starts a timer, whose LoadForeground fills them and enables the controls; FormClose releases
 * them, so handlers test MaskForeground first. Changes then run through RebuildMask, which redraws
 * the shape on the "Frame" page, and ComposeResult, which fills Image3 and allows saving. The
 * pixel routines write into the working bitmaps, so the picture controls hold the unspoilt copies
 * from which ComposeResult refills them.
 */
#include "editing/masks/MaskForm.h"

#include "editing/pixels/Invert.h"
#include "editing/pixels/Mask.h"
#include "editing/roads/ResultSaving.h"
#include "main/catalogue/Catalogue.h"
#include "main/catalogue/StretchGraphic.h"
#include "main/dialogs/OpenUserForm.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <new>

// The dialog's gauge and the message queue, shown while a routine works. A
// close asked for meanwhile waits until the handler has returned; the handler
// stops after the routine in work (StopIfClosing).
class TMaskForm::Gauge : public PixelProgress {
public:
    explicit Gauge(QProgressBar& bar) : bar_(bar) {}
    // The bar appears only once a routine has announced its range; the guard from ShowWorking
    // hides it again.
    void SetMaximum(int maximum) override
    {
        bar_.setMaximum(maximum);
        bar_.show();
    }
    void SetPosition(int position) override { bar_.setValue(position); }
    void Pump() override
    {
        // repaint draws the bar at once instead of waiting for a paint event from the queue.
        bar_.repaint();
        Application->ProcessMessages();
    }

private:
    QProgressBar& bar_;
};

namespace {

constexpr int MaskPreviewSide = 150;
constexpr TColor TintGrey = RGB(150, 150, 150);
// The order is binding: a name's position becomes its radio button's id, and BuildFrameMask uses
// that id as the index into FrameMaskBuilders. "Ellipse" at 5 therefore runs the builder at index
// 5.
const char* const MaskNames[]
    = {"Circle", "Square", "Left", "Right", "Vertical", "Ellipse", "Rectangle", "Top", "Bottom", "Horizontal"};

TImage* PreviewPicture(const char* name, QWidget* parent)
{
    auto* image = Named(new TImage(parent), name);
    // Stretching concerns only the display. The control holds the picture at full size, which is
    // what DrawShown copies back into the working bitmaps.
    image->Stretch = true;
    image->setMinimumSize(MaskPreviewSide, MaskPreviewSide);
    return image;
}

// A page of pages showing a picture with its "Load..." button.
QWidget* PicturePage(QTabWidget* pages, const char* name, const QString& caption, TImage*& image, const char* imageName,
                     TButton*& button, const char* buttonName)
{
    // Made without a parent, because addTab hands the page to the tab widget, which then owns it.
    auto* page = Named(new QWidget, name);
    pages->addTab(page, caption);
    auto* row = new QHBoxLayout(page);
    image = PreviewPicture(imageName, page);
    button = Named(new TButton(QStringLiteral("Load..."), page), buttonName);
    row->addWidget(image, 1);
    row->addWidget(button);
    return page;
}

QSlider* Bar(const char* name, int low, int high, int position, int ticks, QWidget* parent)
{
    auto* bar = Named(new QSlider(Qt::Horizontal, parent), name);
    // The range has to come before the value: a new QSlider runs from 0 to 99 and would cut a
    // position such as 225 down to 99.
    bar->setRange(low, high);
    bar->setValue(position);
    bar->setTickInterval(ticks);
    bar->setTickPosition(QSlider::TicksBelow);
    return bar;
}

QGroupBox* MaskBarBox(const QString& title, QSlider* bar, QLabel* value, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(box);
    row->addWidget(bar, 1);
    row->addWidget(value);
    return box;
}

// Draws what the control holds onto the bitmap at (0, 0).
void DrawShown(TBitmap& target, TImage& shown)
{
    // An empty control leaves the target untouched, and a picture smaller than the target covers
    // only its upper left part; the remaining pixels keep their old content.
    if (TGraphic* graphic = shown.Picture.Graphic())
        target.Canvas().Draw(0, 0, *graphic);
}

// The status text and the gauge while a step works, cleared when the returned
// guard goes.
auto ShowWorking(TMaskForm& form, const QString& caption)
{
    form.Label3->setText(caption);
    form.Label3->repaint();
    // The caller has to keep the guard in a named variable, since a discarded one would clear the
    // status at once. It also cleans up when the step ends by an exception.
    return qScopeGuard([&form] {
        form.ProgressBar1->hide();
        form.ProgressBar1->setValue(0);
        form.Label3->clear();
    });
}

}  // namespace

// Only the builder is handed over here. The control pointers have no use until BuildContents has
// run, so nothing that touches a control belongs in the constructor.
TMaskForm::TMaskForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("MaskForm"));
    setWindowTitle(QStringLiteral("Mask Effects"));
}

// The signals are connected last, so the starting values set while building do not run any
// handler.
void TMaskForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* pictures = new QGridLayout;
    Image1 = PreviewPicture("Image1", this);
    Image3 = PreviewPicture("Image3", this);
    pictures->addWidget(new QLabel(QStringLiteral("Foreground Image"), this), 0, 0);
    pictures->addWidget(Image1, 1, 0);
    pictures->addWidget(new QLabel(QStringLiteral("Resulting Image"), this), 2, 0);
    pictures->addWidget(Image3, 3, 0);
    top->addLayout(pictures);

    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    top->addWidget(PageControl1, 1);

    // "Frame"
    TabSheet1 = Named(new QWidget, "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("Frame"));
    auto* frame = new QGridLayout(TabSheet1);
    MaskRadio = Named(new QGroupBox(QStringLiteral("Mask"), TabSheet1), "MaskRadio");
    MaskRadioItems = new QButtonGroup(MaskRadio);
    auto* shapes = new QGridLayout(MaskRadio);
    for (int i = 0; i < 10; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(MaskNames[i]), MaskRadio);
        MaskRadioItems->addButton(item, i);
        // Fills two columns of five from top to bottom: "Top" with index 7 lands in row 2 of
        // column 1.
        shapes->addWidget(item, i % 5, i / 5);
    }
    MaskRadioItems->button(0)->setChecked(true);
    frame->addWidget(MaskRadio, 0, 0, 2, 1);
    MaskSizeBar = Bar("MaskSizeBar", 5, 100, 50, 5, TabSheet1);
    Label2 = Named(new QLabel(TabSheet1), "Label2");
    frame->addWidget(MaskBarBox(QStringLiteral("Mask Size"), MaskSizeBar, Label2, TabSheet1), 0, 1);
    MaskWidthBar = Bar("MaskWidthBar", 1, 10, 5, 1, TabSheet1);
    Label4 = Named(new QLabel(TabSheet1), "Label4");
    frame->addWidget(MaskBarBox(QStringLiteral("Mask Border Width"), MaskWidthBar, Label4, TabSheet1), 1, 1);
    Image4 = PreviewPicture("Image4", TabSheet1);
    frame->addWidget(Image4, 2, 0);
    PageControl2 = Named(new QTabWidget(TabSheet1), "PageControl2");
    frame->addWidget(PageControl2, 2, 1);
    TabSheet5 = Named(new QWidget, "TabSheet5");
    PageControl2->addTab(TabSheet5, QStringLiteral("Color"));
    auto* colourPage = new QHBoxLayout(TabSheet5);
    ColorBtn = Named(new TButton(QStringLiteral("Color"), TabSheet5), "ColorBtn");
    Label1 = Named(new QLabel(TabSheet5), "Label1");
    Label1->setFixedSize(60, 40);
    colourPage->addWidget(ColorBtn);
    colourPage->addWidget(Label1);
    ColorDialog1 = Named(new TColorDialog(this), "ColorDialog1");
    TabSheet6 = PicturePage(PageControl2, "TabSheet6", QStringLiteral("Image"), Image2, "Image2", BackgroundBtn,
                            "BackgroundBtn");

    // "Image As Mask"
    TabSheet3 = Named(new QWidget, "TabSheet3");
    PageControl1->addTab(TabSheet3, QStringLiteral("Image As Mask"));
    auto* imageMask = new QGridLayout(TabSheet3);
    Image7 = PreviewPicture("Image7", TabSheet3);
    imageMask->addWidget(Image7, 0, 0);
    ThresholdBar = Bar("ThresholdBar", 128, 255, 225, 8, TabSheet3);
    Label10 = Named(new QLabel(TabSheet3), "Label10");
    imageMask->addWidget(MaskBarBox(QStringLiteral("Threshold"), ThresholdBar, Label10, TabSheet3), 0, 1);
    PageControl3 = Named(new QTabWidget(TabSheet3), "PageControl3");
    imageMask->addWidget(PageControl3, 1, 0, 1, 2);
    TabSheet2 = PicturePage(PageControl3, "TabSheet2", QStringLiteral("Mask"), Image6, "Image6", BitBtn1, "BitBtn1");
    TabSheet7
        = PicturePage(PageControl3, "TabSheet7", QStringLiteral("Mask Image"), Image5, "Image5", MaskBtn, "MaskBtn");

    // Below
    auto* status = new QHBoxLayout;
    Label3 = Named(new QLabel(this), "Label3");
    ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->hide();
    status->addWidget(Label3);
    status->addWidget(ProgressBar1, 1);
    layout->addLayout(status);
    const ResultNameControls names = AddResultNameControls(layout, this, QString(), "Edit1", "BitBtn5");
    Edit1 = names.Edit;
    ComboBox1 = names.ComboBox1;
    BitBtn8 = names.BitBtn8;
    BitBtn5 = names.Cancel;
    gauge_ = std::make_unique<Gauge>(*ProgressBar1);

    // Wraps a handler so that its exceptions end in the application's handling; Qt does not
    // support exceptions that leave a slot and pass through its event loop. Handlers that load or
    // compute need this, while the label updates below are connected directly.
    const auto guarded = [this](void (TMaskForm::*handler)()) {
        return [this, handler] { Application->HandleExceptions([this, handler] { (this->*handler)(); }); };
    };
    connect(ColorBtn, &QPushButton::clicked, this, guarded(&TMaskForm::ColorBtnClick));
    connect(BackgroundBtn, &QPushButton::clicked, this, guarded(&TMaskForm::BackgroundBtnClick));
    connect(BitBtn1, &QPushButton::clicked, this, guarded(&TMaskForm::BitBtn1Click));
    connect(MaskBtn, &QPushButton::clicked, this, guarded(&TMaskForm::MaskBtnClick));
    connect(MaskRadioItems, &QButtonGroup::idClicked, this, guarded(&TMaskForm::MaskRadioClick));
    // While a bar moves, only its number is refreshed, so dragging does not start a pixel routine
    // for each value passed. The mouse release has a handler of its own.
    connect(MaskSizeBar, &QSlider::valueChanged, this, [this] { MaskSizeBarChange(); });
    connect(MaskWidthBar, &QSlider::valueChanged, this, [this] { MaskWidthBarChange(); });
    connect(ThresholdBar, &QSlider::valueChanged, this, [this] { ThresholdBarChange(); });
    WhenReleased(MaskSizeBar, [this](Qt::MouseButton) { MaskSizeBarMouseUp(); });
    WhenReleased(MaskWidthBar, [this](Qt::MouseButton) { MaskWidthBarMouseUp(); });
    WhenReleased(ThresholdBar, [this](Qt::MouseButton) { ThresholdBarMouseUp(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, guarded(&TMaskForm::PageControl1Change));
    connect(PageControl2, &QTabWidget::currentChanged, this, guarded(&TMaskForm::PageControl2Change));
    connect(PageControl3, &QTabWidget::currentChanged, this, guarded(&TMaskForm::PageControl3Change));
    Timer1.OnTimer = [this] { Application->HandleExceptions([this] { Timer1Timer(); }); };
}

// The timer's handler captures this, so it must not fire once destruction has begun.
TMaskForm::~TMaskForm() { Timer1.Enabled = false; }

// checkedId gives -1 when no button is checked; the lower bound turns that into 0, "Circle", and
// keeps the index into FrameMaskBuilders valid.
int TMaskForm::MaskItemIndex() const { return std::max(0, MaskRadioItems->checkedId()); }

// The buttons are listed although the tab control is switched as well: in Qt a child disabled on
// its own stays disabled when its parent is enabled, and RebuildMask switches BackgroundBtn
// separately. BitBtn8 is left out because it depends on a finished result.
void TMaskForm::SetControlsEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{BackgroundBtn, MaskBtn, ColorBtn, MaskRadio, MaskSizeBar,
                                                            MaskWidthBar, PageControl1})
        control->setEnabled(enabled);
}

void TMaskForm::FormShow()
{
    TFirstShowForm::FormShow();
    // The bitmaps start empty, and RebuildMask and ComposeResult return at once for an empty
    // foreground, so nothing is computed until a picture is loaded.
    MaskForeground = std::make_unique<TBitmap>();
    MaskBackground = std::make_unique<TBitmap>();
    MaskPicture = std::make_unique<TBitmap>();
    MaskBitmap = std::make_unique<TBitmap>();
    ColorDialog1->Color = clWhite;
    MaskBackColor = clWhite;
    ShowSwatch(Label1, clWhite);
    // The labels are filled by direct calls, since a slider sends valueChanged only when its value
    // really changes.
    MaskSizeBarChange();
    MaskWidthBarChange();
    ThresholdBarChange();
    SetControlsEnabled(false);
    BitBtn8->setEnabled(false);
    {
        // Going back to the first pages would otherwise send currentChanged and run the page
        // handlers before a picture is there. PageControl3 is not reset and keeps its last page.
        const QSignalBlocker quiet1(PageControl1), quiet2(PageControl2);
        PageControl1->setCurrentIndex(0);
        PageControl2->setCurrentIndex(0);
    }
    // The load runs from the timer's event, after FormShow has returned, and not within it.
    Timer1.Enabled = true;
}

// The null pointers left here tell the handlers that the dialog is closed. The picture controls
// are not cleared, because the command reads Image3 after ShowModal returns.
void TMaskForm::FormClose()
{
    Timer1.Enabled = false;
    MaskForeground.reset();
    MaskBackground.reset();
    MaskPicture.reset();
    MaskBitmap.reset();
}

void TMaskForm::Timer1Timer()
{
    // One shot: a load that fails is reported once and the dialog stays usable.
    Timer1.Enabled = false;
    // Without a valid focused row the exception goes to the wrapper around the timer's handler,
    // and the controls stay disabled as FormShow left them.
    if (!folder_ || folder_->ItemIndex() < 0 || folder_->ItemIndex() >= folder_->RowCount())
        throw EInvalidGraphic(QStringLiteral("There is no picture to load"));
    LoadForeground(folder_->ShownCatalogue().CurrentFolder() + folder_->RowText(folder_->ItemIndex()));
}

// Makes fileName the foreground and gives the other three bitmaps its size, filled with the back
// colour, so that they match it pixel for pixel.
void TMaskForm::LoadForeground(const QString& fileName)
{
    if (!MaskForeground)
        return;
    // The old pictures and the permission to save go before the file is read, so a failed load
    // cannot leave an earlier result on offer.
    for (TImage* image : {Image2, Image3, Image4, Image5})
        image->ClearPicture();
    BitBtn8->setEnabled(false);
    Image1->Picture.LoadFromFile(fileName);
    TGraphic& picture = *Image1->Picture.Graphic();
    const int width = picture.Width(), height = picture.Height();
    try {
        *MaskForeground = TBitmap(width, height);
        *MaskBackground = FilledBitmap(width, height, MaskBackColor);
        *MaskPicture = FilledBitmap(width, height, MaskBackColor);
        *MaskBitmap = FilledBitmap(width, height, MaskBackColor);
    } catch (const std::bad_alloc&) {
        *MaskForeground = TBitmap();
        // The foreground was just made empty, which RebuildMask and ComposeResult take as no
        // picture, so a half-finished set of bitmaps is not used.
        Image1->ClearPicture();
        throw EOutOfResources(QStringLiteral("Out of memory"));
    }
    // Must come before the next line: picture refers to the graphic held by Image1, and that line
    // gives Image1 a new bitmap. From then on Image1 is the clean copy of the foreground.
    MaskForeground->Canvas().Draw(0, 0, picture);
    Image1->Picture.Bitmap() = *MaskForeground;
    Image2->Picture.Bitmap() = *MaskBackground;
    Image5->Picture.Bitmap() = *MaskPicture;
    Image6->Picture.Bitmap() = *MaskBitmap;
    Image7->Picture.Bitmap() = *MaskBitmap;
    SetControlsEnabled(true);
    RebuildMask();
}

void TMaskForm::BuildFrameMask()
{
    const auto working = ShowWorking(*this, QStringLiteral("Create Mask"));
    // Cleared first, so a stopped build leaves an empty preview and not the mask of earlier
    // settings.
    Image4->ClearPicture();
    FrameMaskBuilders[size_t(MaskItemIndex())](*MaskBitmap, MaskForeground->Width(), MaskForeground->Height(),
                                               MaskSizeBar->value(), MaskWidthBar->value(), *gauge_);
    StopIfClosing();
    Image4->Picture.Bitmap() = *MaskBitmap;
}

void TMaskForm::RebuildMask()
{
    if (!MaskForeground || MaskForeground->Empty())
        return;
    if (PageControl1->currentIndex() == 0) {
        // The backdrop's "Load..." button works only on the "Image" page; on the "Color" page,
        // index 0, the backdrop is a plain fill.
        BackgroundBtn->setEnabled(PageControl2->currentIndex() != 0);
        BuildFrameMask();
    } else {
        // No mask is built on this side, because ComposeResult makes or fetches it itself.
        BackgroundBtn->setEnabled(true);
        if (PageControl3->currentIndex() != 0)
            MaskBtn->setEnabled(true);
    }
    ComposeResult();
}

// Starts from the picture in Image6 each time, since tinting and inverting change MaskBitmap in
// place and a second pass over the same pixels would give another mask. Without a picture the
// bitmap is 0 by 0. The finished mask also stays in Image7, from which ComposeResult fetches it
// for the "Mask Image" page.
void TMaskForm::BuildImageMask()
{
    const auto working = ShowWorking(*this, QStringLiteral("Create Mask"));
    TGraphic* picture = Image6->Picture.Graphic();
    *MaskBitmap = TBitmap(picture ? picture->Width() : 0, picture ? picture->Height() : 0);
    DrawShown(*MaskBitmap, *Image6);
    TintBitmap(*MaskBitmap, TintGrey, *gauge_);
    StopIfClosing();
    InvertBitmap(*MaskBitmap, *gauge_);
    StopIfClosing();
    Image7->Picture.Bitmap() = *MaskBitmap;
}

void TMaskForm::ComposeResult()
{
    if (!MaskForeground || MaskForeground->Empty())
        return;
    // Refilled each time, because ThresholdMask leaves its result in this bitmap and a second run
    // would otherwise work on the composed picture.
    DrawShown(*MaskForeground, *Image1);
    if (PageControl1->currentIndex() == 0) {
        // The backdrop is made anew as well, since BlendThroughMask writes the result over it;
        // that is why Image3 takes MaskBackground in this branch and MaskForeground in the other.
        if (PageControl2->currentIndex() == 0)
            *MaskBackground = FilledBitmap(MaskForeground->Width(), MaskForeground->Height(), MaskBackColor);
        else
            DrawShown(*MaskBackground, *Image2);
        {
            const auto working = ShowWorking(*this, QStringLiteral("Create Image"));
            BlendThroughMask(*MaskForeground, *MaskBackground, *MaskBitmap, 0, 0, clBlack, *gauge_);
        }
        StopIfClosing();
        Image3->Picture.Bitmap() = *MaskBackground;
    } else {
        // On the "Mask" page the picture in Image6 serves twice, as the backdrop and as the source
        // of the mask. On the "Mask Image" page Image5 is the backdrop and the mask last stored in
        // Image7 is used again.
        if (PageControl3->currentIndex() == 0) {
            DrawShown(*MaskBackground, *Image6);
            BuildImageMask();
        } else {
            DrawShown(*MaskBackground, *Image5);
            DrawShown(*MaskBitmap, *Image7);
        }
        {
            const auto working = ShowWorking(*this, QStringLiteral("Create Image"));
            ThresholdMask(*MaskForeground, *MaskBackground, *MaskBitmap, ThresholdBar->value(), *gauge_);
        }
        StopIfClosing();
        Image3->Picture.Bitmap() = *MaskForeground;
    }
    Image3->repaint();
    // The only place that allows saving, reached once Image3 holds a finished result.
    BitBtn8->setEnabled(true);
}

void TMaskForm::ColorBtnClick()
{
    if (!ColorDialog1->Execute())
        return;
    MaskBackColor = ColorDialog1->Color;
    ShowSwatch(Label1, MaskBackColor);
    // The mask does not depend on the colour, so composing again is enough and the shape is not
    // redrawn.
    ComposeResult();
}

// Loads a chosen file, brings it to the foreground's size and stores it both in the working bitmap
// and in the control. The control's copy counts later, as ComposeResult draws from it. A cancelled
// dialog or a failed load leaves both as they were.
void TMaskForm::LoadPictureInto(TBitmap& kept, TImage& shown)
{
    if (!folder_ || !MaskForeground)
        return;
    // This shared variable works in both directions: it carries the folder into the open dialog
    // and the chosen file back out.
    OpenUserFileName = folder_->SelectedPlacePath();
    if (openDialog_->ShowModal() != mrOk)
        return;
    TPicture loaded;
    loaded.LoadFromFile(OpenUserFileName);
    TBitmap picture(loaded.Width(), loaded.Height());
    picture.Canvas().Draw(0, 0, *loaded.Graphic());
    const int width = std::max(1, MaskForeground->Width()), height = std::max(1, MaskForeground->Height());
    // Stretching is skipped when the sizes agree. Otherwise both sides are forced to the
    // foreground's without keeping proportions: 640 by 640 on a foreground of 800 by 600 becomes
    // 800 by 600.
    if ((picture.Width() != width || picture.Height() != height) && !StretchGraphic(picture, width, height))
        throw EOutOfResources(QStringLiteral("Out of memory"));
    kept = picture;
    shown.Picture.Bitmap() = picture;
    RebuildMask();
}

void TMaskForm::BackgroundBtnClick() { LoadPictureInto(*MaskBackground, *Image2); }
// Uses the same working bitmap as BackgroundBtnClick. The two pictures stay apart because Image2
// and Image6 each keep their own, and ComposeResult refills the bitmap from the one its page
// needs.
void TMaskForm::BitBtn1Click() { LoadPictureInto(*MaskBackground, *Image6); }
void TMaskForm::MaskBtnClick() { LoadPictureInto(*MaskPicture, *Image5); }
void TMaskForm::MaskRadioClick() { RebuildMask(); }
void TMaskForm::MaskSizeBarChange() { Label2->setText(QString::number(MaskSizeBar->value())); }
void TMaskForm::MaskWidthBarChange() { Label4->setText(QString::number(MaskWidthBar->value())); }
void TMaskForm::ThresholdBarChange() { Label10->setText(QString::number(ThresholdBar->value())); }

QString TMaskForm::ResultName() const { return Edit1->text(); }

void TMaskForm::SetResultName(const QString& name)
{
    // The command sets the name before ShowModal, when the edit box may not have been made yet.
    EnsureContents();
    Edit1->setText(name);
}

// Needs the controls to exist; the command asks after ShowModal has returned.
int TMaskForm::ExtensionIndex() const { return ComboBox1->currentIndex(); }
