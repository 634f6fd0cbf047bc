/*
 * Runs the modal drawing window: the tools paint straight onto the picture held by Image1, and
 * finished figures go into the PaintUndo history. FormShow resets the state, the first
 * FormActivate loads the picture, and FormClose hands the result to the preview when the answer
 * was overwrite or save. Mouse points, the selection and the paste box are kept in view pixels and
 * divided by Zoom when they reach the picture, so selection and paste must be settled before the
 * zoom changes. The colour box works out BoxColor, which the Pen and Brush buttons take over.
 * Scroll bars and navigator frame drive each other, with settingScroll_ breaking the circle.
 */
#include "editing/paint/PaintForm.h"

#include "editing/paint/NewPictureForm.h"
#include "editing/paint/PaintColorBox.h"
#include "editing/paint/PaintView.h"
#include "editing/pixels/PaintTools.h"
#include "editing/roads/BatchRoad.h"
#include "editing/roads/ResultSaving.h"
#include "main/dialogs/NameKeyFilter.h"
#include "main/dialogs/OpenUserForm.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Pointer.h"
#include "platform/forms/RadioGroup.h"
#include "platform/graphics/Picture.h"
#include "platform/win/Clipboard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

constexpr int NavigatorWidth = 212;
constexpr int NavigatorHeight = 189;
constexpr int BlankSide = 200;
// The index is the button's tag, which ChooseTool stores in Tool, so the order has to agree with
// the values of the pt constants.
const char* const ToolHints[9] = {"Line", "Rect", "Ellipse", "Round Rect", "Select", "Pen", "Brush", "Eraser", "Curve"};

QLabel* Swatch(QWidget* parent, const char* name)
{
    auto* swatch = Named(new QLabel(parent), name);
    swatch->setFixedSize(30, 20);
    return swatch;
}

// A number edit of the colour box: digits and Backspace, three characters.
QLineEdit* NumberEdit(QWidget* parent, const char* name, const char* text)
{
    auto* edit = Named(new QLineEdit(QString::fromLatin1(text), parent), name);
    // Three characters still let 999 through; ColorEditChange and LEditChange cut the number down
    // to its range.
    edit->setMaxLength(3);
    edit->setFixedWidth(40);
    InstallKeyPressHandler(edit, DigitKeyPress);
    return edit;
}

// A 32-bit copy of any picture of the size it has.
TBitmap ViewPicture(const TGraphic& graphic)
{
    TBitmap picture(graphic.Width(), graphic.Height(), pf32bit);
    // A bitmap is copied whole and then converted; other kinds of graphic are drawn onto the blank
    // bitmap. A graphic without a size skips the drawing and comes back as an empty picture.
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) {
        picture = *bitmap;
        picture.SetPixelFormat(pf32bit);
    } else if (!picture.Empty()) {
        picture.Canvas().Draw(0, 0, const_cast<TGraphic&>(graphic));
    }
    return picture;
}

// Turns a view point into a picture point. The division drops the remainder, so at zoom 4 the view
// columns 4 to 7 all give picture column 1.
TPoint Divided(TPoint p, int zoom) { return TPoint{p.X / zoom, p.Y / zoom}; }

}  // namespace

// The controls are made by the callback handed to the base class, not here. Code that may run
// before the first showing has to call EnsureContents first, as AllowOverwrite does.
TPaintForm::TPaintForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("PaintForm"));
    setWindowTitle(QStringLiteral("Little Painter (only one image)"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setMinimumSize(750, 606);
    resize(992, 628);
}

// Creates the controls first and connects the handlers last, so the starting values set on the
// way, such as the pen width's range and the fill option, run no handler while other controls are
// still missing.
void TPaintForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    FileLabel = Named(new QLabel(this), "FileLabel");
    layout->addWidget(FileLabel);

    // The tool bar in two rows, so that every caption is whole at the window's size:
    // the file, history and drawing tools, then the pipette, zoom, clipboard and exit.
    auto* toolBar = new QVBoxLayout;
    toolBar->setSpacing(1);
    layout->addLayout(toolBar);
    QHBoxLayout* toolRow = nullptr;
    // Closes the row before it with a stretch, if there is one, and makes toolRow point to a new
    // row. The button helper adds to whatever toolRow points to, so a row must be started before
    // the first button.
    const auto startRow = [&] {
        if (toolRow)
            toolRow->addStretch();
        toolRow = new QHBoxLayout;
        toolRow->setSpacing(1);
        toolBar->addLayout(toolRow);
    };
    auto button = [&](const char* hint, bool checkable = false) {
        auto* made = new QToolButton(this);
        made->setText(QString::fromLatin1(hint));
        made->setToolTip(QString::fromLatin1(hint));
        made->setCheckable(checkable);
        toolRow->addWidget(made);
        return made;
    };
    startRow();
    OpenButton = button("Open File");
    NewButton = button("New...");
    UndoAllButton = button("Undo All");
    UndoButton = button("Undo");
    RedoButton = button("Redo");
    // The tag is also the id in the group, so idClicked delivers exactly the number that
    // ChooseTool expects.
    auto* tools = new QButtonGroup(this);
    tools->setExclusive(true);
    for (int tag = 0; tag < 9; ++tag) {
        ToolButtons[tag] = button(ToolHints[tag], true);
        tools->addButton(ToolButtons[tag], tag);
    }
    startRow();
    // Kept out of the exclusive group: it can be checked on top of a drawing tool, and that tool
    // is in force again as soon as the pipette is released.
    PipetteButton = button("Pipette", true);
    ZoomInButton = button("Zoom In");
    ZoomOutButton = button("Zoom Out");
    CopyButton = button("Copy to Clipboard");
    CutButton = button("Cut to Clipboard");
    PasteButton = button("Paste from Clipboard");
    ExitButton = button("Exit");
    toolRow->addStretch();

    auto* middle = new QHBoxLayout;
    auto* colourPanel = Named(new QWidget(this), "Panel1");
    colourPanel->setFixedWidth(NavigatorWidth + 8);
    auto* column = new QVBoxLayout(colourPanel);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(2);
    column->addWidget(new QLabel(QStringLiteral("Color Box"), colourPanel));
    auto* pickers = new QHBoxLayout;
    HSColorPicker1 = Named(new THSColorPicker(colourPanel), "HSColorPicker1");
    HSColorPicker1->setFixedSize(170, 64);
    LColorPicker1 = Named(new TLColorPicker(colourPanel), "LColorPicker1");
    LColorPicker1->setFixedSize(20, 64);
    pickers->addWidget(HSColorPicker1);
    pickers->addWidget(LColorPicker1);
    column->addLayout(pickers);
    mbColorPalette1 = Named(new TColorPalette(colourPanel), "mbColorPalette1");
    column->addWidget(mbColorPalette1);
    auto* numbers = new QGridLayout;
    mbColorPreview1 = Swatch(colourPanel, "mbColorPreview1");
    Label5 = Named(new QLabel(colourPanel), "Label5");
    REdit = NumberEdit(colourPanel, "REdit", "255");
    GEdit = NumberEdit(colourPanel, "GEdit", "0");
    BEdit = NumberEdit(colourPanel, "BEdit", "0");
    LEdit = NumberEdit(colourPanel, "LEdit", "120");
    numbers->addWidget(mbColorPreview1, 0, 0);
    numbers->addWidget(Label5, 0, 1, 1, 3);
    numbers->addWidget(REdit, 1, 0);
    numbers->addWidget(GEdit, 1, 1);
    numbers->addWidget(BEdit, 1, 2);
    numbers->addWidget(LEdit, 1, 3);
    PenColorButton = Named(new TButton(QStringLiteral("Pen"), colourPanel), "PenColorButton");
    PenColorPreview = Swatch(colourPanel, "PenColorPreview");
    PenLabel = Named(new QLabel(colourPanel), "PenLabel");
    BrushColorButton = Named(new TButton(QStringLiteral("Brush"), colourPanel), "BrushColorButton");
    BrushColorPreview = Swatch(colourPanel, "BrushColorPreview");
    BrushLabel = Named(new QLabel(colourPanel), "BrushLabel");
    numbers->addWidget(PenColorButton, 2, 0);
    numbers->addWidget(PenColorPreview, 2, 1);
    numbers->addWidget(PenLabel, 2, 2, 1, 2);
    numbers->addWidget(BrushColorButton, 3, 0);
    numbers->addWidget(BrushColorPreview, 3, 1);
    numbers->addWidget(BrushLabel, 3, 2, 1, 2);
    column->addLayout(numbers);
    auto* width = new QHBoxLayout;
    width->addWidget(new QLabel(QStringLiteral("Pen Width"), colourPanel));
    SpinEdit1 = Named(new QSpinBox(colourPanel), "SpinEdit1");
    SpinEdit1->setRange(1, 20);
    width->addWidget(SpinEdit1);
    column->addLayout(width);
    // The fill options in one row with "Border", so that the navigator keeps its
    // whole height below them.
    auto* fillRow = new QHBoxLayout;
    RgGrpFillOptions = Named(new TRadioGroup(QStringLiteral("Fill options"),
                                             {QStringLiteral("Fill"), QStringLiteral("No fill")}, colourPanel, 2),
                             "RgGrpFillOptions");
    // Item 1 is "No fill"; FillOptionsClick takes item 0 as filling.
    RgGrpFillOptions->SetItemIndex(1);
    fillRow->addWidget(RgGrpFillOptions, 1);
    cbxBorder = Named(new QCheckBox(QStringLiteral("Border"), colourPanel), "cbxBorder");
    cbxBorder->setChecked(true);
    fillRow->addWidget(cbxBorder);
    column->addLayout(fillRow);
    column->addWidget(new QLabel(QStringLiteral("Navigator"), colourPanel));
    Panel2 = Named(new TPanel(QString(), colourPanel), "Panel2");
    Panel2->setFixedSize(NavigatorWidth, NavigatorHeight);
    Panel2->SetColors(QColor(Qt::gray), QColor());
    // Thumbnail and green frame are both children of Panel2, so their positions can be compared
    // directly while the frame is dragged.
    Image2 = Named(new TImage(Panel2), "Image2");
    Shape1 = Named(new TFrameBox(Panel2), "Shape1");
    Shape1->FrameColor = Qt::green;
    column->addWidget(Panel2);
    column->addStretch();
    middle->addWidget(colourPanel);

    ScrollBoxPF = Named(new QScrollArea(this), "ScrollBoxPF");
    ScrollBoxPF->setBackgroundRole(QPalette::Dark);
    ScrollBoxPF->setStyleSheet(QStringLiteral("QScrollArea { background: gray; }"));
    // Made without a parent because setWidget below hands it over to the scroll area, which then
    // owns it.
    Image1 = Named(new TPaintView, "Image1");
    ScrollBoxPF->setWidget(Image1);
    // The view keeps the size it gets from FitToPicture. If the area resized it, the view would no
    // longer match picture size times zoom.
    ScrollBoxPF->setWidgetResizable(false);
    // A child of the view, so its geometry is in view pixels and it scrolls along with the
    // picture. CommitPaste relies on both.
    pbPasteBox = Named(new TFrameBox(Image1), "pbPasteBox");
    pbPasteBox->Dotted = true;
    pbPasteBox->hide();
    pbPasteBox->setEnabled(false);
    middle->addWidget(ScrollBoxPF, 1);
    layout->addLayout(middle, 1);

    auto* status = new QHBoxLayout;
    Label9 = Named(new QLabel(QStringLiteral(" W: "), this), "Label9");
    Label10 = Named(new QLabel(QStringLiteral(" H: "), this), "Label10");
    Label7 = Named(new QLabel(QStringLiteral(" X:"), this), "Label7");
    Label8 = Named(new QLabel(QStringLiteral(" Y:"), this), "Label8");
    Label6 = Named(new QLabel(QStringLiteral(" Zoom:  x"), this), "Label6");
    Label11 = Named(new QLabel(QStringLiteral(" Undo Balance:"), this), "Label11");
    // Each read-out is as wide as its caption with the widest value it shows.
    const std::pair<QLabel*, const char*> widest[]
        = {{Label9, " W: 99999"}, {Label10, " H: 99999"}, {Label7, " X:99999"},
           {Label8, " Y:99999"},  {Label6, " Zoom:  x8"}, {Label11, " Undo Balance: 20"}};
    for (const auto& [label, text] : widest) {
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromLatin1(text)) + 2 * label->margin()
                               + 4);
        status->addWidget(label);
    }
    status->addStretch();
    layout->addLayout(status);

    auto* bottom = new QHBoxLayout;
    auto* help = new QVBoxLayout;
    auto* helpText
        = new QLabel(QStringLiteral("Press 'Cancel' for Exit. Press 'Overwrite' for overwrite original file. "
                                    "Press 'Save To...' for save file with file name 'File Name_LP*...'."),
                     this);
    helpText->setWordWrap(true);
    help->addWidget(helpText);
    help->addWidget(new QLabel(QStringLiteral("(*...- digit)"), this));
    bottom->addLayout(help, 1);
    const ResultButtons resultButtons
        = AddResultButtons(bottom, this, QStringLiteral("Overwrite"), "BitBtn2", "BitBtn5");
    BitBtn2 = resultButtons.Overwrite;
    BitBtn5 = resultButtons.SaveTo;
    BitBtn1 = resultButtons.Cancel;
    layout->addLayout(bottom);

    // Runs the handler inside HandleExceptions, because an exception must not travel out of a slot
    // into Qt's event loop.
    const auto on = [this](QToolButton* control, void (TPaintForm::*handler)()) {
        connect(control, &QToolButton::clicked, this,
                [this, handler] { Application->HandleExceptions([this, handler] { (this->*handler)(); }); });
    };
    on(OpenButton, &TPaintForm::OpenFileClick);
    on(NewButton, &TPaintForm::NewClick);
    on(UndoAllButton, &TPaintForm::UndoAllClick);
    on(UndoButton, &TPaintForm::UndoClick);
    on(RedoButton, &TPaintForm::RedoClick);
    on(ZoomInButton, &TPaintForm::ZoomInClick);
    on(ZoomOutButton, &TPaintForm::ZoomOutClick);
    on(PasteButton, &TPaintForm::PasteClick);
    connect(CopyButton, &QToolButton::clicked, this,
            [this] { Application->HandleExceptions([this] { CopySelection(false); }); });
    connect(CutButton, &QToolButton::clicked, this,
            [this] { Application->HandleExceptions([this] { CopySelection(true); }); });
    connect(ExitButton, &QToolButton::clicked, this, [this] { ModalResult = mrCancel; });
    connect(tools, &QButtonGroup::idClicked, this,
            [this](int tag) { Application->HandleExceptions([this, tag] { ChooseTool(tag); }); });
    connect(PenColorButton, &QPushButton::clicked, this,
            [this] { Application->HandleExceptions([this] { PenColorButtonClick(); }); });
    connect(BrushColorButton, &QPushButton::clicked, this,
            [this] { Application->HandleExceptions([this] { BrushColorButtonClick(); }); });
    connect(cbxBorder, &QCheckBox::clicked, this, [this] { Application->HandleExceptions([this] { BorderClick(); }); });
    connect(SpinEdit1, &QSpinBox::valueChanged, this,
            [this] { Application->HandleExceptions([this] { PenWidthChange(); }); });
    RgGrpFillOptions->OnClick = [this] { FillOptionsClick(); };
    // textChanged is also sent for text set by the program, unlike textEdited. That is why the
    // methods that write into these edits block their signals first.
    for (QLineEdit* edit : {REdit, GEdit, BEdit})
        connect(edit, &QLineEdit::textChanged, this,
                [this] { Application->HandleExceptions([this] { ColorEditChange(); }); });
    connect(LEdit, &QLineEdit::textChanged, this, [this] { Application->HandleExceptions([this] { LEditChange(); }); });
    // The signal of LEdit is left on here on purpose: the new text runs LEditChange, which brings
    // BoxColor and its caption up to date.
    LColorPicker1->OnChange = [this] {
        SetSwatch(mbColorPreview1, LColorPicker1->SelectedColor());
        LEdit->setText(QString::number(LColorPicker1->Luminance));
    };
    // The field gives hue and saturation alone, so the luminance comes from the bar beside it.
    HSColorPicker1->OnPick = [this] {
        SetRgbEdits(ColorOfHsl(HSColorPicker1->Hue, HSColorPicker1->Saturation, LColorPicker1->Luminance));
    };
    mbColorPalette1->OnCellClick = [this](TColor colour) {
        // This has to come before the cell is marked, since it ends in ColorEditChange, which sets
        // SelectedCell back to -1.
        SetRgbEdits(colour);
        mbColorPalette1->SelectedCell = -1;
        for (int i = 0; i < 16; ++i)
            if (TColorPalette::Colors[i] == colour)
                mbColorPalette1->SelectedCell = i;
        mbColorPalette1->update();
    };
    Image1->OnMouseDown = [this](Qt::MouseButton, int x, int y) { Image1MouseDown(x, y); };
    Image1->OnMouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
    Image1->OnMouseUp = [this](Qt::MouseButton, int x, int y) { Image1MouseUp(x, y); };
    pbPasteBox->OnMouseDown = [this](Qt::MouseButton b, int x, int y) {
        if (b == Qt::LeftButton)
            PasteBoxMouseDown(x, y);
    };
    pbPasteBox->OnMouseMove = [this](int x, int y) { PasteBoxMouseMove(x, y); };
    pbPasteBox->OnMouseUp = [this](Qt::MouseButton, int, int) { PasteBoxMouseUp(); };
    Shape1->OnMouseDown = [this](Qt::MouseButton b, int x, int y) {
        if (b == Qt::LeftButton)
            NavigatorMouseDown(x, y);
    };
    Shape1->OnMouseMove = [this](int x, int y) { NavigatorMouseMove(x, y); };
    Shape1->OnMouseUp = [this](Qt::MouseButton, int, int) { NavigatorMouseUp(); };
    connect(ScrollBoxPF->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { ScrollBoxWndProc(Qt::Horizontal); });
    connect(ScrollBoxPF->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { ScrollBoxWndProc(Qt::Vertical); });
}

TPaintForm::~TPaintForm() = default;

// --- Showing, the starting picture and closing ---------------------------------------

void TPaintForm::FormShow()
{
    // The window object can be shown again, so the state left by the last showing is reset here,
    // down to zoom, tool and pen colours.
    TFirstShowForm::FormShow();
    setWindowState(Qt::WindowNoState);
    Image1->move(0, 0);
    Image1->resize(1, 1);
    PaintOriginal = TiledPicture();
    PasteBitmap = std::make_unique<TBitmap>();
    CreatePaintUndoList();
    Zoom = 1;
    Image1->Zoom = 1;
    // While this is false, the command takes the source name from the selected row; once it is
    // true, it asks FileName instead.
    PaintFileOpened = false;
    FillShapes = false;
    PictureReady = false;
    PasteActive = false;
    SelectionShown = false;
    Drawing = false;
    DrawOutline = true;
    pbPasteBox->setEnabled(false);
    pbPasteBox->hide();
    pbPasteBox->raise();
    SetScroll(Qt::Horizontal, 0);
    SetScroll(Qt::Vertical, 0);
    // The clipboard is watched while the dialog shows; Linux keeps no chain of
    // viewers to pass the notice along.
    clipboardWatch_ = Win::OnClipboardChange(this, [this] { WMDrawClipBoard(); });
    // The watch reports later changes only, so the Paste button is set once by hand for what the
    // clipboard holds now.
    WMDrawClipBoard();
    ToolButtons[ptLine]->setChecked(true);
    PenColor = clBlack;
    BrushColor = clWhite;
    SetSwatch(PenColorPreview, PenColor);
    SetSwatch(BrushColorPreview, BrushColor);
    PenLabel->setText(ColorToHexText(PenColor));
    BrushLabel->setText(ColorToHexText(BrushColor));
    // Filling and BoxColor are read back from the controls, which are not reset. At the first
    // showing the edits hold 255, 0 and 0, so the box starts with red.
    FillOptionsClick();
    ColorEditChange();
    Tool = ptLine;
    DrawOutline = cbxBorder->isChecked();
    ApplyToolStyle();
    ResizeImage();
    FormResize();
    FileLabel->clear();
    // The picture is not loaded here but at the first activation, when FormActivate finds this
    // flag.
    startPending_ = true;
}

// A window is activated again whenever it gets the focus back, for instance after a dialog closes.
// Without the flag, each of these would load the starting picture over the drawing.
void TPaintForm::FormActivate()
{
    if (!startPending_)
        return;
    // Cleared before loading, so an activation or an exception in the middle of the load does not
    // start it a second time.
    startPending_ = false;
    LoadStartingPicture();
}

// Takes a blank canvas if there is no folder or it has no rows, otherwise a copy of the previewed
// picture. OpenFileClick and NewClick call it too, so picture and history start afresh before
// their own result is taken.
void TPaintForm::LoadStartingPicture()
{
    Image1->show();
    if (!folder_ || folder_->RowCount() == 0) {
        // A blank canvas has no file in the folder that could be written over, so only saving
        // under a new name is left.
        BitBtn2->setEnabled(false);
        TakePicture(TBitmap(BlankSide, BlankSide, pf24bit));
        FileLabel->setText(QStringLiteral("My_Picture.bmp"));
        PaintFileOpened = true;
        ApplyToolStyle();
        ChooseTool(Tool);
        return;
    }
    const TGraphic* preview = preview_->PreviewGraphic();
    // With nothing in the preview an empty picture is taken, and ShowPictureSize then disables
    // both save buttons.
    TakePicture(preview ? ViewPicture(*preview) : TBitmap());
    FileLabel->setText(preview_->PreviewCaption());
}

// Starting, opened and new pictures all enter here. The order matters: the view is fitted to the
// picture first, the history restarts with it, and the navigator is computed last from the sizes
// that result.
void TPaintForm::TakePicture(const TBitmap& picture)
{
    Image1->Picture = picture;
    // The view works on 32 bits whatever depth comes in; FormClose converts the result to 24 bits.
    Image1->Picture.SetPixelFormat(pf32bit);
    PaintWidth = Image1->Picture.Width();
    PaintHeight = Image1->Picture.Height();
    Zoom = 1;
    Image1->Zoom = 1;
    Image1->FitToPicture();
    Image1->update();
    PictureReady = true;
    SelectionShown = false;
    FreePaintUndoList();
    CreatePaintUndoList();
    PushUndo();
    // The history was emptied just before, so entry 0 is the picture pushed a moment ago. Undo All
    // returns to this copy.
    PaintOriginal = PaintUndo.Picture(0);
    // Pen and brush belong to the picture's own canvas, so a newly assigned picture needs the
    // tool's style set again.
    ApplyToolStyle();
    ShowPictureSize();
    ResizeImage();
    // ResizeImage has just placed the thumbnail. Putting the frame on its corner makes FormResize,
    // which starts from the frame's position, begin at the top left of the picture.
    Shape1->move(Image2->pos());
    FormResize();
}

void TPaintForm::ShowPictureSize()
{
    // An empty picture: nothing to save.
    if (Image1->Picture.Empty()) {
        BitBtn2->setEnabled(false);
        BitBtn5->setEnabled(false);
    } else {
        // Only saving under a new name is enabled again. Whether the file may be overwritten is
        // decided by AllowOverwrite, and this method must not lift that refusal.
        BitBtn5->setEnabled(true);
    }
    Label9->setText(QStringLiteral(" W: ") + QString::number(PaintWidth));
    Label10->setText(QStringLiteral(" H: ") + QString::number(PaintHeight));
    // The zoom shown is view width over picture width: a picture 400 wide in a view of 800 shows
    // 2. A width of 0 is caught to avoid dividing by it.
    Label6->setText(QStringLiteral(" Zoom:  x")
                    + (PaintWidth > 0 ? FloatToStr((long double)Image1->width() / PaintWidth) : QStringLiteral("1")));
}

void TPaintForm::FormClose()
{
    if (ModalResult == mrOk || ModalResult == mrSaveTo) {
        // A selection's dotted frame is no part of the picture.
        if (SelectionShown)
            RemoveSelection();
        if (preview_) {
            // The preview gets a 24-bit copy, and it must get it before the view's picture is
            // emptied below.
            TBitmap result = Image1->Picture;
            result.SetPixelFormat(pf24bit);
            preview_->ShowInPreview(result);
        }
    }
    // Picture, thumbnail and history are dropped at every close, with Cancel too, so the hidden
    // window holds no large bitmaps.
    Image1->Picture = TBitmap(0, 0, pf32bit);
    Image2->ClearPicture();
    SetScroll(Qt::Horizontal, 0);
    SetScroll(Qt::Vertical, 0);
    FreePaintUndoList();
    // FormShow connects anew at each showing; a connection left here would notify the form once
    // more for every earlier showing.
    QObject::disconnect(clipboardWatch_);
    PasteBitmap.reset();
    PaintOriginal = TiledPicture();
    startPending_ = false;
}

// --- Tools --------------------------------------------------------------------------

void TPaintForm::ApplyToolStyle()
{
    TCanvas& canvas = Image1->Picture.Canvas();
    // The selection frame has a fixed style, whatever colours and width are chosen, because it is
    // erased by drawing it a second time and both passes must match exactly.
    if (Tool == ptSelect) {
        canvas.Pen.Style = psDot;
        canvas.Brush.Style = bsClear;
        canvas.Pen.Color = clBlack;
        canvas.Pen.Width = 1;
        return;
    }
    // A clear brush leaves the inside of a figure as it was, and a clear pen leaves out its
    // border. Both can be clear at once.
    canvas.Brush.Style = FillShapes ? bsSolid : bsClear;
    canvas.Brush.Color = BrushColor;
    canvas.Pen.Color = PenColor;
    canvas.Pen.Width = SpinEdit1->value();
    canvas.Pen.Style = DrawOutline ? psSolid : psClear;
}

// Drawing with pmNotXor twice restores the pixels: with the black pen a channel of 200 becomes 55
// and then 200 again. This works only with the same points, zoom and style as the first time.
// DrawTool reads Tool, so the select tool is put in for the moment and the user's tool afterwards
// restored.
void TPaintForm::RemoveSelection()
{
    const uint8_t tool = Tool;
    Tool = ptSelect;
    ApplyToolStyle();
    DrawTool(StartPoint, EndPoint, pmNotXor);
    Tool = tool;
    ApplyToolStyle();
    SelectionShown = false;
}

void TPaintForm::ChooseTool(int tag)
{
    // The frame goes first, while its points still fit the view, so that the history entry made by
    // CommitPaste cannot contain it.
    if (SelectionShown)
        RemoveSelection();
    if (PasteActive)
        CommitPaste();
    // Held to 0 .. 8, the range of the nine tool buttons, since the value indexes ToolButtons on
    // the next line.
    Tool = uint8_t(std::clamp(tag, 0, 8));
    // Checking a button from code does not send idClicked, so this does not call ChooseTool again.
    ToolButtons[Tool]->setChecked(true);
    if (Tool == ptSelect)
        SelectionShown = false;
    DrawOutline = cbxBorder->isChecked();
    ApplyToolStyle();
}

// The points are view pixels and are converted here: at zoom 4 a line from (40, 20) to (83, 20) is
// drawn from (10, 5) to (20, 5). DrawPaintTool returns the rectangle it touched, and only that
// part is repainted.
void TPaintForm::DrawTool(TPoint s, TPoint e, TPenMode mode)
{
    if (Image1->Picture.Empty())
        return;
    const TRect touched = DrawPaintTool(Image1->Picture.Canvas(), Tool, Divided(s, Zoom), Divided(e, Zoom), mode,
                                        SpinEdit1->value(), PenColor, BrushColor);
    Image1->RefreshPixels(touched);
}

void TPaintForm::Image1MouseDown(int x, int y)
{
    Label7->setText(QStringLiteral(" X:") + QString::number(x));
    Label8->setText(QStringLiteral(" Y:") + QString::number(y));
    // With the pipette a press draws nothing; the colour is read by the moves and the release ends
    // the picking.
    if (PipetteButton->isChecked() || Image1->Picture.Empty())
        return;
    PictureReady = true;
    if (Tool == ptSelect) {
        if (SelectionShown)
            RemoveSelection();
        SelectionShown = true;
    }
    // A press on the picture beside the paste box fixes the paste first, which gives it a history
    // entry of its own, and then starts the new figure.
    if (PasteActive)
        CommitPaste();
    Drawing = true;
    StartPoint = EndPoint = LastCurvePoint = TPoint{x, y};
    if (Tool == ptPen) {
        DrawTool(StartPoint, StartPoint, pmCopy);
    } else if (Tool == ptBrush) {
        // FillConnectedArea works on the picture and not on the view, so the point is converted
        // here. The fill is done at the press; its history entry follows at the release.
        const TPoint at = Divided(StartPoint, Zoom);
        FillConnectedArea(Image1->Picture, at.X, at.Y, BrushColor);
        Image1->update();
    }
}

void TPaintForm::Image1MouseMove(int x, int y)
{
    Label7->setText(QStringLiteral(" X:") + QString::number(x));
    Label8->setText(QStringLiteral(" Y:") + QString::number(y));
    // The pipette needs no pressed button: each move over the picture puts the colour underneath
    // into the colour box. The range check keeps points outside the picture from being read.
    if (PipetteButton->isChecked()) {
        const TPoint at = Divided(TPoint{x, y}, Zoom);
        if (at.X >= 0 && at.Y >= 0 && at.X < PaintWidth && at.Y < PaintHeight) {
            PickedColor = Image1->Picture.PixelColor(at.X, at.Y);
            SetRgbEdits(PickedColor);
        }
        return;
    }
    if (!Drawing)
        return;
    const TPoint point{x, y};
    switch (Tool) {
    case ptCurve: {
        // DrawTool reads Tool, so the line tool is borrowed for one piece. Moves through (10, 10),
        // (14, 12) and (20, 12) leave two short lines, drawn for good with pmCopy, so there is no
        // band to erase.
        Tool = ptLine;
        DrawTool(LastCurvePoint, point, pmCopy);
        Tool = ptCurve;
        LastCurvePoint = point;
        break;
    }
    case ptPen:
    case ptEraser:
        DrawTool(EndPoint, EndPoint, pmCopy);
        EndPoint = point;
        // These strokes change the picture for good as they go, so the thumbnail follows them
        // during the drag.
        ResizeImage();
        break;
    case ptBrush: break;
    default:
        // The first pass takes the old rubber band off, the second draws it at the new point.
        // EndPoint must therefore stay the point of the last band drawn, or the erasing pass would
        // miss it.
        DrawTool(StartPoint, EndPoint, pmNotXor);
        EndPoint = point;
        DrawTool(StartPoint, EndPoint, pmNotXor);
        break;
    }
}

void TPaintForm::Image1MouseUp(int x, int y)
{
    // Lifting the button ends the picking, and the last colour read stays in the colour box.
    if (PipetteButton->isChecked()) {
        PipetteButton->setChecked(false);
        return;
    }
    if (!Drawing)
        return;
    Drawing = false;
    // The frame stays on the picture and is no history step; StartPoint and EndPoint remain as the
    // area for CopySelection.
    if (Tool == ptSelect)
        return;
    const TPoint release{x, y};
    // The last rubber band goes before the figure is drawn where the button
    // was let go.
    const bool band = Tool == ptLine || Tool == ptRect || Tool == ptEllipse || Tool == ptRoundRect;
    // If the button is let go where the last band ended, the figure drawn with pmCopy covers that
    // band, so the erasing pass is left out. Pen, brush, eraser and curve have no band.
    if (band && !(EndPoint == release))
        DrawTool(StartPoint, EndPoint, pmNotXor);
    DrawTool(StartPoint, release, pmCopy);
    EndPoint = release;
    // Pushed after the figure is complete, so one press and release makes one undo step, however
    // many moves lay between.
    PushUndo();
    ResizeImage();
}

// --- History --------------------------------------------------------------------------

void TPaintForm::CreatePaintUndoList() { PaintUndo.Clear(); }

void TPaintForm::FreePaintUndoList() { PaintUndo.Clear(); }

// Stores the picture as it is after a step, not before it. The first entry is the one TakePicture
// makes, so there is a state to go back to from the first figure.
void TPaintForm::PushUndo()
{
    PaintUndo.Push(Image1->Picture);
    ShowStatus();
}

void TPaintForm::ShowStatus()
{
    // The number is the room left in the history, not the steps that can be undone. One entry is
    // already used right after a picture is taken.
    Label11->setText(QStringLiteral(" Undo Balance: ") + QString::number(TiledHistory::MaxEntries - PaintUndo.Count()));
}

void TPaintForm::UndoClick()
{
    // At the oldest entry it is shown again.
    if (!PictureReady || PaintUndo.Count() == 0)
        return;
    PaintUndo.Older();
    PaintUndo.Shown().Restore(Image1->Picture);
    // The stored pictures contain no selection frame, so clearing the flag is enough. Calling
    // RemoveSelection here would draw a frame into the restored picture.
    SelectionShown = false;
    Image1->update();
    ResizeImage();
    ApplyToolStyle();
}

void TPaintForm::RedoClick()
{
    // Newer moves to the next entry and answers false if there is none, in which case the picture
    // stays untouched.
    if (!PictureReady || !PaintUndo.Newer())
        return;
    PaintUndo.Shown().Restore(Image1->Picture);
    SelectionShown = false;
    Image1->update();
    ResizeImage();
    ApplyToolStyle();
    FormResize();
}

void TPaintForm::UndoAllClick()
{
    if (!PictureReady)
        return;
    // Returns to the copy made by TakePicture. The history is then emptied and begins with that
    // picture, so this step cannot be undone or redone.
    PaintOriginal.Restore(Image1->Picture);
    SelectionShown = false;
    PaintWidth = Image1->Picture.Width();
    PaintHeight = Image1->Picture.Height();
    Image1->FitToPicture();
    Image1->update();
    FreePaintUndoList();
    CreatePaintUndoList();
    PushUndo();
    ShowPictureSize();
    ResizeImage();
    ApplyToolStyle();
    FormResize();
}

// --- Zoom -------------------------------------------------------------------------------

void TPaintForm::ZoomInClick() { SetZoom(std::min(8, Zoom * 2)); }

// Doubling and halving from 1 keeps the zoom at 1, 2, 4 or 8. Halving 1 gives 0, which is raised
// to 1 again; a zoom of 0 would make Divided divide by zero.
void TPaintForm::ZoomOutClick() { SetZoom(std::max(1, Zoom / 2)); }

void TPaintForm::SetZoom(int zoom)
{
    if (!PictureReady)
        return;
    // Must run before Zoom changes: it removes the selection frame and commits a pending paste,
    // and both are placed in view pixels of the old zoom. It also leaves the line tool chosen.
    ChooseTool(ptLine);
    Zoom = zoom;
    Image1->Zoom = Zoom;
    Image1->FitToPicture();
    Image1->update();
    // Reads the view's width for the zoom caption, so it has to follow FitToPicture.
    ShowPictureSize();
    ResizeImage();
    FormResize();
}

// --- Colour box ---------------------------------------------------------------------

void TPaintForm::SetSwatch(QLabel* swatch, TColor colour)
{
    swatch->setStyleSheet(QStringLiteral("background-color: %1").arg(ToQColor(colour).name()));
}

void TPaintForm::SetRgbEdits(TColor colour)
{
    colour = ColorToRGB(colour);
    {
        // With the signals on, each setText would run ColorEditChange on a mixed colour: going
        // from 255, 0, 0 to 0, 0, 255 would pass through black. Blocked, it runs once below with
        // all three values in place.
        const QSignalBlocker r(REdit), g(GEdit), b(BEdit);
        REdit->setText(QString::number(GetRValue(colour)));
        GEdit->setText(QString::number(GetGValue(colour)));
        BEdit->setText(QString::number(GetBValue(colour)));
    }
    ColorEditChange();
}

// Brings each edit into 0 .. 255 and then spreads the colour over pickers, swatch and caption. An
// empty edit becomes 0 and 999 becomes 255.
void TPaintForm::ColorEditChange()
{
    int values[3];
    QLineEdit* edits[3] = {REdit, GEdit, BEdit};
    for (int i = 0; i < 3; ++i) {
        // Correcting the text would otherwise send textChanged and enter this method again.
        const QSignalBlocker quiet(edits[i]);
        if (edits[i]->text().isEmpty())
            edits[i]->setText(QStringLiteral("0"));
        if (edits[i]->text().toInt() >= 256)
            edits[i]->setText(QStringLiteral("255"));
        values[i] = edits[i]->text().toInt();
    }
    const TColor colour = RGB(values[0], values[1], values[2]);
    HSColorPicker1->SetColor(colour);
    LColorPicker1->SetColor(colour);
    {
        // Blocked so that LEditChange does not run and replace the exact RGB colour with one
        // rebuilt from rounded hue, saturation and luminance.
        const QSignalBlocker quiet(LEdit);
        LEdit->setText(QString::number(LColorPicker1->Luminance));
    }
    SetSwatch(mbColorPreview1, colour);
    mbColorPalette1->SelectedCell = -1;
    mbColorPalette1->update();
    BoxColor = colour;
    Label5->setText(ColorToHexText(BoxColor));
}

void TPaintForm::LEditChange()
{
    {
        const QSignalBlocker quiet(LEdit);
        if (LEdit->text().isEmpty())
            LEdit->setText(QStringLiteral("0"));
        if (LEdit->text().toInt() > MaxLuminance)
            LEdit->setText(QString::number(MaxLuminance));
    }
    // Only the luminance changes. The bar keeps its hue and saturation, so going down to 0, which
    // is black, and up again brings the same hue back.
    LColorPicker1->Luminance = LEdit->text().toInt();
    LColorPicker1->update();
    BoxColor = LColorPicker1->SelectedColor();
    SetSwatch(mbColorPreview1, BoxColor);
    Label5->setText(ColorToHexText(BoxColor));
}

void TPaintForm::PenColorButtonClick()
{
    // BoxColor is only a proposal until this click; figures already drawn keep their colour.
    PenColor = BoxColor;
    SetSwatch(PenColorPreview, PenColor);
    PenLabel->setText(ColorToHexText(PenColor));
    ApplyToolStyle();
}

void TPaintForm::BrushColorButtonClick()
{
    BrushColor = BoxColor;
    SetSwatch(BrushColorPreview, BrushColor);
    BrushLabel->setText(ColorToHexText(BrushColor));
    ApplyToolStyle();
}

void TPaintForm::FillOptionsClick()
{
    FillShapes = RgGrpFillOptions->ItemIndex() == 0;
    ApplyToolStyle();
}

void TPaintForm::BorderClick()
{
    DrawOutline = cbxBorder->isChecked();
    ApplyToolStyle();
}

// The width is not stored: ApplyToolStyle and DrawTool read it from SpinEdit1 each time.
void TPaintForm::PenWidthChange() { ApplyToolStyle(); }

// --- Navigator ------------------------------------------------------------------------

void TPaintForm::ResizeImage()
{
    // Rebuilds the navigator's thumbnail from the whole picture; the view's own size is not
    // touched. An empty picture clears the thumbnail.
    if (Image1->Picture.Empty()) {
        Image2->ClearPicture();
        return;
    }
    const QSize size = NavigatorThumbSize(PaintWidth, PaintHeight);
    TBitmap thumb(size.width(), size.height(), pf24bit);
    thumb.Canvas().StretchDraw(Rect(0, 0, size.width(), size.height()), Image1->Picture);
    Image2->Picture.Bitmap() = thumb;
    // Centred in the navigator panel: a thumbnail 180 wide gets a left edge of (212 - 180) / 2 =
    // 16.
    Image2->setGeometry((NavigatorWidth - size.width()) / 2, (NavigatorHeight - size.height()) / 2, size.width(),
                        size.height());
    Image2->update();
}

void TPaintForm::SetScroll(Qt::Orientation orientation, int value)
{
    QScrollBar* bar
        = orientation == Qt::Horizontal ? ScrollBoxPF->horizontalScrollBar() : ScrollBoxPF->verticalScrollBar();
    // setValue sends valueChanged at once, before it returns. The flag makes ScrollBoxWndProc
    // ignore that signal, so the frame is not moved a second time by a scroll that came from it.
    settingScroll_ = true;
    bar->setValue(value);
    settingScroll_ = false;
}

// Fits frame and scroll bars to a new window size, picture or zoom. The frame's present position
// is the starting point, and FollowWorkArea gives its new place, its size and the scroll value for
// each axis.
void TPaintForm::FormResize()
{
    if (Image1->Picture.Empty())
        return;
    const QSize work = ScrollBoxPF->viewport()->size();
    const NavigatorAxis h
        = FollowWorkArea(Image1->width(), work.width(), Image2->width(), Image2->x(), Shape1->x(), NavigatorWidth);
    const NavigatorAxis v
        = FollowWorkArea(Image1->height(), work.height(), Image2->height(), Image2->y(), Shape1->y(), NavigatorHeight);
    // The frame stays at least one pixel wide and high, so it can still be seen and grabbed.
    Shape1->setGeometry(h.framePos, v.framePos, std::max(1, h.frameSize), std::max(1, v.frameSize));
    Shape1->raise();
    SetScroll(Qt::Horizontal, h.scroll);
    SetScroll(Qt::Vertical, v.scroll);
}

void TPaintForm::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    FormResize();
}

// The way back from scroll bar to frame, for scrolling done by the user. Each call moves the frame
// along one axis and leaves the other coordinate alone.
void TPaintForm::ScrollBoxWndProc(Qt::Orientation orientation)
{
    if (settingScroll_ || Image1->Picture.Empty())
        return;
    if (orientation == Qt::Horizontal) {
        const QScrollBar* bar = ScrollBoxPF->horizontalScrollBar();
        Shape1->move(FrameOfScroll(bar->value(), bar->minimum(), bar->maximum(), Image1->width(), Image2->width(),
                                   NavigatorWidth),
                     Shape1->y());
    } else {
        const QScrollBar* bar = ScrollBoxPF->verticalScrollBar();
        Shape1->move(Shape1->x(),
                     FrameOfScroll(bar->value(), bar->minimum(), bar->maximum(), Image1->height(), Image2->height(),
                                   NavigatorHeight));
    }
}

void TPaintForm::NavigatorMouseDown(int x, int y)
{
    // The four flags are set and cleared together, so they also tell NavigatorMouseMove that a
    // drag is going on.
    NavMayMoveLeft = NavMayMoveRight = NavMayMoveUp = NavMayMoveDown = true;
    NavPressX = x;
    NavPressY = y;
}

void TPaintForm::NavigatorMouseMove(int x, int y)
{
    if (!(NavMayMoveLeft || NavMayMoveRight || NavMayMoveUp || NavMayMoveDown) || Image1->Picture.Empty())
        return;
    QRect frame = Shape1->geometry();
    const QRect thumb = Image2->geometry();
    // Positions are relative to the frame, which moves along with the pointer. The distance from
    // the press point is thus the step still to make, and NavPressX and NavPressY need no update.
    const int dx = x - NavPressX;
    const int dy = y - NavPressY;
    if ((dx < 0 && NavMayMoveLeft) || (dx > 0 && NavMayMoveRight)) {
        frame.moveLeft(frame.left() + dx);
        SetScroll(
            Qt::Horizontal,
            ScrollOfFrame(Image1->width(), thumb.width(), dx < 0 ? frame.left() : frame.left() + 2, NavigatorWidth));
        // The frame stops at the thumbnail's edge: with the edge at 16, a frame at 18 dragged by
        // -5 reaches 13 and is put back to 16. The scroll bar, given the position before this
        // correction, holds the value to its own range. The pointer is pushed back one pixel.
        if (frame.left() < thumb.left()) {
            frame.moveLeft(thumb.left());
            MovePointerBy(1, 0);
        } else if (frame.right() > thumb.right()) {
            frame.moveRight(thumb.right());
            MovePointerBy(-1, 0);
        }
    }
    if ((dy < 0 && NavMayMoveUp) || (dy > 0 && NavMayMoveDown)) {
        frame.moveTop(frame.top() + dy);
        SetScroll(
            Qt::Vertical,
            ScrollOfFrame(Image1->height(), thumb.height(), dy < 0 ? frame.top() : frame.top() + 2, NavigatorHeight));
        if (frame.top() < thumb.top()) {
            frame.moveTop(thumb.top());
            MovePointerBy(0, 1);
        } else if (frame.bottom() > thumb.bottom()) {
            frame.moveBottom(thumb.bottom());
            MovePointerBy(0, -1);
        }
    }
    // Set once after both axes, so a diagonal drag moves the frame in one go.
    Shape1->setGeometry(frame);
}

void TPaintForm::NavigatorMouseUp() { NavMayMoveLeft = NavMayMoveRight = NavMayMoveUp = NavMayMoveDown = false; }

// --- Open File and New... ----------------------------------------------------------------

void TPaintForm::OpenFileClick()
{
    // This variable carries the path both ways: the dialog starts from the selected place, and the
    // chosen file is read from it afterwards.
    if (folder_)
        OpenUserFileName = folder_->SelectedPlacePath();
    const int result = openDialog_->ShowModal();
    LoadStartingPicture();
    if (result != mrOk)
        return;
    Image1->show();
    // The opened file is not the one selected in the folder, so writing over the original is
    // switched off until AllowOverwrite is called again.
    BitBtn2->setEnabled(false);
    try {
        TPicture file;
        file.LoadFromFile(OpenUserFileName);
        if (!file.Graphic())
            throw EInvalidGraphic(QStringLiteral("Cannot open ") + OpenUserFileName);
        TBitmap picture = ViewPicture(*file.Graphic());
        // Passing through 24 bits drops any alpha channel before TakePicture goes back to 32.
        picture.SetPixelFormat(pf24bit);
        TakePicture(picture);
    } catch (...) {
        // The view is left empty; the history keeps the starting picture.
        Image1->Picture = TBitmap(0, 0, pf32bit);
        Image1->update();
        FileLabel->clear();
        ShowPictureSize();
        // Passed on to the HandleExceptions around the click, and the lines below, which name the
        // file, are skipped.
        throw;
    }
    FileLabel->setText(ExtractFileName(OpenUserFileName));
    PaintFileOpened = true;
    ChooseTool(Tool);
}

void TPaintForm::NewClick()
{
    newPicture_->ProposeCanvas(200, 200, QStringLiteral("My_Picture"));
    const int result = newPicture_->ShowModal();
    LoadStartingPicture();
    if (result != mrOk)
        return;
    BitBtn2->setEnabled(false);
    // Made before anything changes, so a size beyond memory leaves the dialog as it was.
    const QSize size = newPicture_->CanvasSize();
    const TBitmap canvas(size.width(), size.height(), pf24bit);
    Image1->show();
    TakePicture(canvas);
    // The caption doubles as the file's name: FileName returns it, and with PaintFileOpened set
    // the command uses it as the source name.
    FileLabel->setText(newPicture_->CanvasFileName());
    PaintFileOpened = true;
    ChooseTool(Tool);
}

// --- Clipboard ----------------------------------------------------------------------------

void TPaintForm::CopySelection(bool Cut)
{
    if (Image1->Picture.Empty())
        return;
    // One pixel is taken off on each side to stay inside the dotted frame. At zoom 2 a drag from
    // 100 to 180 gives x1 = 51 and x2 = 89.
    const int x1 = std::min(StartPoint.X, EndPoint.X) / Zoom + 1;
    const int y1 = std::min(StartPoint.Y, EndPoint.Y) / Zoom + 1;
    const int x2 = std::max(StartPoint.X, EndPoint.X) / Zoom - 1;
    const int y2 = std::max(StartPoint.Y, EndPoint.Y) / Zoom - 1;
    // The copy has the size seen on screen, not that of the picture: in the same example it is 80
    // wide. Pasted at zoom 2 it covers 40 picture pixels again, as CommitPaste divides by the
    // zoom.
    const int width = std::abs(EndPoint.X - StartPoint.X);
    const int height = std::abs(EndPoint.Y - StartPoint.Y);
    // An empty selection puts nothing on the clipboard.
    if (x2 <= x1 || y2 <= y1 || width == 0 || height == 0)
        return;
    TBitmap copy(width, height, pf24bit);
    copy.Canvas().CopyMode = cmSrcCopy;
    copy.Canvas().CopyRect(Rect(0, 0, width, height), Image1->Picture.Canvas(), Rect(x1, y1, x2, y2));
    Win::SetClipboardGraphic(copy);
    if (Cut) {
        TCanvas& canvas = Image1->Picture.Canvas();
        // The canvas brush carries the current tool's style, so it is put back after the white
        // fill; otherwise the next figure would be drawn with it.
        const TBrush brush = canvas.Brush;
        canvas.Brush.Color = clWhite;
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(Rect(x1, y1, x2, y2));
        canvas.Brush = brush;
        Image1->RefreshPixels(Rect(x1, y1, x2, y2));
        ResizeImage();
    }
}

void TPaintForm::PasteClick()
{
    pbPasteBox->setEnabled(true);
    // The frame is taken off before the paste begins, so it cannot end up in the picture when the
    // paste is committed.
    if (SelectionShown)
        RemoveSelection();
    SelectionShown = false;
    if (!PasteBitmap)
        PasteBitmap = std::make_unique<TBitmap>();
    // Without a usable picture on the clipboard the box is disabled again and PasteActive is left
    // as it was.
    if (!Win::LoadClipboardGraphic(*PasteBitmap) || PasteBitmap->Empty()) {
        pbPasteBox->setEnabled(false);
        return;
    }
    PasteBitmap->SetPixelFormat(pf24bit);
    PasteActive = true;
    // A plain pointer: PasteBitmap stays the owner, and CommitPaste sets the pointer back to null.
    pbPasteBox->Content = PasteBitmap.get();
    pbPasteBox->ShowContent = true;
    // The scroll values are the view's top left visible point, so with scrolling at 300 and 150
    // the box appears there and not out of sight. The picture itself stays unchanged until
    // CommitPaste.
    pbPasteBox->setGeometry(ScrollBoxPF->horizontalScrollBar()->value(), ScrollBoxPF->verticalScrollBar()->value(),
                            PasteBitmap->Width(), PasteBitmap->Height());
    pbPasteBox->show();
    pbPasteBox->raise();
}

void TPaintForm::PasteBoxMouseDown(int x, int y)
{
    PasteDragging = true;
    PasteGrabX = x;
    PasteGrabY = y;
    // Only the frame is shown during the drag; the release shows the content again.
    pbPasteBox->ShowContent = false;
    pbPasteBox->update();
}

void TPaintForm::PasteBoxMouseMove(int x, int y)
{
    if (!PasteDragging)
        return;
    // The coordinates are relative to the box: grabbed at 10 and now at 15, a box at 100 goes to
    // 105, and the pointer is over the grabbed spot again.
    pbPasteBox->move(pbPasteBox->x() + x - PasteGrabX, pbPasteBox->y() + y - PasteGrabY);
}

void TPaintForm::PasteBoxMouseUp()
{
    PasteDragging = false;
    pbPasteBox->ShowContent = true;
    pbPasteBox->update();
}

void TPaintForm::CommitPaste()
{
    const QRect box = pbPasteBox->geometry();
    if (PasteBitmap && !PasteBitmap->Empty() && !Image1->Picture.Empty()) {
        // The edges are divided, not the size, so the box lands on whole picture pixels. At zoom 4
        // a box at 11 and 25 wide runs from 11 / 4 = 2 to 36 / 4 = 9, which is 7 pixels.
        const TRect target = Rect(box.left() / Zoom, box.top() / Zoom, (box.left() + box.width()) / Zoom,
                                  (box.top() + box.height()) / Zoom);
        TCanvas& canvas = Image1->Picture.Canvas();
        canvas.CopyMode = cmSrcCopy;
        canvas.StretchDraw(target, *PasteBitmap);
        Image1->RefreshPixels(target);
    }
    // The box is closed even if there was nothing to draw, so a paste cannot stay pending.
    pbPasteBox->hide();
    pbPasteBox->setEnabled(false);
    pbPasteBox->Content = nullptr;
    ResizeImage();
    PasteActive = false;
    // Comes after the drawing, so the paste is one undo step of its own.
    PushUndo();
}

// Called at each showing and by the clipboard watch, so Paste can be pressed only while the
// clipboard reports a picture.
void TPaintForm::WMDrawClipBoard() { PasteButton->setEnabled(Win::ClipboardHasPicture()); }

void TPaintForm::AllowOverwrite(bool allowed)
{
    // The command calls this before ShowModal, when the controls may not exist yet. Later steps in
    // this form can switch the button off, but none switches it on.
    EnsureContents();
    BitBtn2->setEnabled(allowed);
}

// FormClose does not clear the label, so the name can still be read after the window has closed;
// the next FormShow empties it.
QString TPaintForm::FileName() const { return FileLabel->text(); }
