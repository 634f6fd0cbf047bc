/*
 * Lets the user choose the strength of one colour adjustment from graded previews of a thumbnail,
 * then applies that strength to whole bitmaps. The caller sets one mode flag before the show;
 * FormShow collects the selected rows and opens on the last, and CreateImages renders every level.
 * A click or key turns the list index into an amount field and redraws the result, and ApplyChosen
 * reads the same fields for thumbnail and full picture alike. Moving to another picture rebuilds
 * the previews and then restores the choice. Closing empties the list but leaves the amounts,
 * which the batch still needs.
 */
#include "editing/colour/PreparationForm.h"

#include "editing/pixels/ColourAdjust.h"
#include "editing/roads/BatchRoad.h"
#include "editing/roads/ResultSaving.h"
#include "main/catalogue/Catalogue.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/Texts.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A cell of 134 with 2 pixels above and below, matching the offset used in ListBox1DrawItem.
constexpr int ItemHeight = 138;
// The list shows three columns, each a third of its width inside its frame
// and scroll bar, as the platform's multi-column list box does.
constexpr int Columns = 3;
constexpr int CellSide = 134;
constexpr int LevelCount = 9;
// Ten steps for each of three channels; ChannelOf and BalanceOf split the index accordingly.
constexpr int BalanceCount = 30;

// The level chosen when the dialog opens: 0 for brightness and contrast,
// "Saturation=0" and gamma 0.8.
constexpr int BrightnessStart = 3;
constexpr int ContrastStart = 3;
constexpr int SaturationStart = 4;
constexpr int GammaStart = 4;
// Red 6, Green6 and Blue6 (all 0) are chosen, Green6 focused.
constexpr int BalanceStartFocus = 16;

// Nine levels from -60 to 100; index 3 is 0.
int BrightnessOf(int k) { return k * 20 - 60; }
// From -12 to 20, with 0 again at index 3.
int ContrastOf(int k) { return k * 4 - 12; }
// Runs downwards from 80 to -120. Index 4 gives -20, which LevelLabel shows as 0.
int SaturationOf(int k) { return 80 - k * 25; }
// From 0.4 to 1.2 in steps of 0.1, summed in long double and converted to double once at the end.
double GammaOf(int k) { return double(k * 0.1L + 0.4L); }
// A colour-balance item's channel (0 red, 1 green, 2 blue) and its change in percent.
int ChannelOf(int j) { return j % 3; }
// Whole-number division gives the three items of a row the same step: 0 to 2 are -25, 15 to 17 are
// 0 and 27 to 29 are 20.
int BalanceOf(int j) { return (j / 3) * 5 - 25; }

// Passes the selected state on to the form, which marks chosen previews with a grey ground. The
// size is read from the grid at each call, as BuildContents sets the grid after installing the
// delegate.
class PreviewDelegate : public QStyledItemDelegate {
public:
    PreviewDelegate(TPreparationForm& form) : QStyledItemDelegate(&form), form_(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        form_.ListBox1DrawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return form_.ListBox1->gridSize();
    }

private:
    TPreparationForm& form_;
};

// The area the thumbnail's picture takes once its cell frame is erased, and
// the colour the ground had.
struct PictureArea {
    TRect rect;
    TColor ground;
};

// Erases the cell frame (flood fills in the ground colour from (0, 0), (1, 1)
// and (2, 2)) and finds the centred picture by the first pixels that differ
// from the ground in the middle column and row.
PictureArea ErasedCellFrame(TBitmap& cell)
{
    TCanvas& canvas = cell.Canvas();
    const int w = cell.Width();
    const int h = cell.Height();
    // The ground is read before any fill, from a pixel inside the two outer border lines.
    PictureArea area{Rect(0, 0, w, h), canvas.Pixel(2, 2)};
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = area.ground;
    for (int p = 0; p < 3; ++p)
        canvas.FloodFill(p, p, canvas.Pixel(p, p), fsSurface);
    int y1 = 0;
    while (y1 < h && canvas.Pixel(w / 2, y1) == area.ground)
        ++y1;
    int x1 = 0;
    while (x1 < w && canvas.Pixel(x1, h / 2) == area.ground)
        ++x1;
    // Only the top and left edges are searched; the others mirror them because the picture is
    // centred. In a 134 by 134 cell, x1 = 3 and y1 = 25 give the area from (3, 25) to (131, 109).
    // If the middle column or row is all ground, the whole cell counts as picture.
    if (y1 < h && x1 < w)
        area.rect = Rect(x1, y1, w - x1, h - y1);
    return area;
}

// Outlines the picture in outline colour, turns everything outside it black
// and outlines it in black.
void BlackSurround(TBitmap& bitmap, const TRect& picture, TColor outline)
{
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = outline;
    canvas.Brush.Style = bsClear;
    // This line is the dam for the fill below: without it, picture pixels of the ground's colour
    // at the edge would let the black run into the picture. The clear brush leaves the inside
    // untouched.
    canvas.Rectangle(picture);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    canvas.FloodFill(0, 0, canvas.Pixel(0, 0), fsSurface);
    // The second rectangle covers the helper line in black, so the outermost pixels of the picture
    // are given up.
    canvas.Pen.Color = clBlack;
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(picture);
    canvas.Brush.Style = bsSolid;
}

// White, or a grey of 254 on a white ground, where white would merge with it.
TColor OutlineOn(TColor ground) { return ColorToRGB(ground) == clWhite ? RGB(254, 254, 254) : clWhite; }

}  // namespace

TPreparationForm::TPreparationForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("PreparationForm"));
    setFixedSize(695, 558);
}

void TPreparationForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);
    Label1 = Named(new QLabel(this), "Label1");
    layout->addWidget(Label1);

    ListBox1 = Named(new QListWidget(this), "ListBox1");
    ListBox1->setViewMode(QListView::IconMode);
    ListBox1->setFlow(QListView::LeftToRight);
    ListBox1->setWrapping(true);
    ListBox1->setResizeMode(QListView::Adjust);
    ListBox1->setMovement(QListView::Static);
    ListBox1->setUniformItemSizes(true);
    // Kept on so that the bar's width can be subtracted below whether or not the items need
    // scrolling.
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListBox1->setSpacing(0);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setItemDelegate(new PreviewDelegate(*this));
    ListBox1->setStyleSheet(QStringLiteral("QListWidget { background: black; }"));
    ListBox1->setFixedHeight(2 * ItemHeight + 8);
    // The clicked signal does not report arrow keys, so eventFilter watches the list for them.
    ListBox1->installEventFilter(this);
    layout->addWidget(ListBox1);
    // The list's width follows from the dialog's fixed width.
    layout->activate();
    const int viewportWidth = ListBox1->width() - 2 * ListBox1->frameWidth()
        - ListBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListBox1);
    // The view wraps a row that would reach its last pixel column.
    ListBox1->setGridSize(QSize(std::max(1, (viewportWidth - 1) / Columns), ItemHeight));

    auto* pictures = new QGridLayout;
    Label5 = Named(new QLabel(this), "Label5");
    Label3 = Named(new QLabel(QStringLiteral("Resulting Image"), this), "Label3");
    Label4 = Named(new QLabel(this), "Label4");
    Image1 = Named(new TImage(this), "Image1");
    Image2 = Named(new TImage(this), "Image2");
    for (TImage* image : {Image1, Image2})
        image->setFixedSize(CellSide, CellSide);
    pictures->addWidget(Label5, 0, 0);
    pictures->addWidget(Label3, 0, 1);
    pictures->addWidget(Image1, 1, 0);
    pictures->addWidget(Image2, 1, 1);
    pictures->addWidget(Label4, 2, 1);
    auto* moves = new QHBoxLayout;
    FirstButton = Named(new TButton(QStringLiteral("|<"), this), "FirstButton");
    PreviousButton = Named(new TButton(QStringLiteral("<"), this), "PreviousButton");
    NextButton = Named(new TButton(QStringLiteral(">"), this), "NextButton");
    LastButton = Named(new TButton(QStringLiteral(">|"), this), "LastButton");
    FirstButton->setToolTip(QStringLiteral("First Image"));
    PreviousButton->setToolTip(QStringLiteral("Previous Image"));
    NextButton->setToolTip(QStringLiteral("Next Image"));
    LastButton->setToolTip(QStringLiteral("Last Image"));
    for (TButton* button : {FirstButton, PreviousButton, NextButton, LastButton}) {
        button->setFixedWidth(40);
        moves->addWidget(button);
    }
    moves->addStretch();
    pictures->addLayout(moves, 2, 0);
    auto* help = new QVBoxLayout;
    Label19 = Named(
        new QLabel(QStringLiteral("Press 'Cancel' for Exit.\nPress 'Overwrite' for overwrite original file."), this),
        "Label19");
    Label20 = Named(new QLabel(this), "Label20");
    Label21 = Named(new QLabel(QStringLiteral("(*...- digit)"), this), "Label21");
    for (QLabel* label : {Label19, Label20, Label21}) {
        label->setWordWrap(true);
        help->addWidget(label);
    }
    help->addStretch();
    pictures->addLayout(help, 1, 2);
    pictures->setColumnStretch(2, 1);
    layout->addLayout(pictures);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const ResultButtons resultButtons
        = AddResultButtons(buttons, this, QStringLiteral("Owerwrite"), "BitBtn7", "BitBtn2");
    BitBtn7 = resultButtons.Overwrite;
    BitBtn2 = resultButtons.SaveTo;
    BitBtn1 = resultButtons.Cancel;
    layout->addLayout(buttons);

    // Builds a slot from a member function. Both values are captured by copy since the slot
    // outlives this function, and exceptions are handled before they can reach Qt's signal code.
    const auto handle = [this](void (TPreparationForm::*handler)()) {
        return [this, handler] { Application->HandleExceptions([this, handler] { (this->*handler)(); }); };
    };
    connect(ListBox1, &QListWidget::clicked, this, handle(&TPreparationForm::ListBox1Click));
    connect(FirstButton, &QPushButton::clicked, this, handle(&TPreparationForm::FirstButtonClick));
    connect(PreviousButton, &QPushButton::clicked, this, handle(&TPreparationForm::PreviousButtonClick));
    connect(NextButton, &QPushButton::clicked, this, handle(&TPreparationForm::NextButtonClick));
    connect(LastButton, &QPushButton::clicked, this, handle(&TPreparationForm::LastButtonClick));
}

TPreparationForm::~TPreparationForm() = default;

bool TPreparationForm::eventFilter(QObject* watched, QEvent* event)
{
    // Moving through the previews with the keys chooses as a click does.
    if (watched == ListBox1 && event->type() == QEvent::KeyRelease && ListBox1->count() > 0) {
        // Handled on release, when the list has already moved its current row on the press;
        // ListBox1Click reads that row.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Space: Application->HandleExceptions([this] { ListBox1Click(); }); break;
        default: break;
        }
    }
    // The event is passed on in every case, so the list keeps its own key handling.
    return TForm::eventFilter(watched, event);
}

// --- Pixel routines --------------------------------------------------------------

PixelProgress& TPreparationForm::Progress() { return Gauge ? *Gauge : quiet_; }

// This and the four wrappers after it add the current progress object. The leading :: is needed,
// as the member of the same name would otherwise hide the free function.
void TPreparationForm::PrepareBitmapBright(TBitmap& bitmap, double amount)
{
    ::PrepareBitmapBright(bitmap, amount, Progress());
}

void TPreparationForm::PreparationContrastImage(TBitmap& bitmap, int amount, bool pivotMiddle)
{
    ::PreparationContrastImage(bitmap, amount, pivotMiddle, Progress());
}

void TPreparationForm::PrepareBitmapBWPersent(TBitmap& bitmap, int percent)
{
    ::PrepareBitmapBWPersent(bitmap, percent, Progress());
}

void TPreparationForm::PreparationGammaImage(TBitmap& bitmap, double gamma)
{
    ::PreparationGammaImage(bitmap, gamma, Progress());
}

void TPreparationForm::PrepareBitmapChanal(TBitmap& bitmap, int red, int green, int blue)
{
    ::PrepareBitmapChanal(bitmap, red, green, blue, Progress());
}

// Uses the first mode flag found set and the amount last stored by ListBox1Click; with no flag set
// the bitmap stays as it is. Colour balance passes its percentages negated, as ApplyLevel does, so
// the two must change together or previews and results would disagree.
void TPreparationForm::ApplyChosen(TBitmap& bitmap)
{
    if (BrightnessMode)
        PrepareBitmapBright(bitmap, BrightnessAmount);
    else if (ContrastMode)
        PreparationContrastImage(bitmap, ContrastAmount, true);
    else if (SaturationMode)
        PrepareBitmapBWPersent(bitmap, SaturationAmount);
    else if (GammaMode)
        PreparationGammaImage(bitmap, GammaAmount);
    else if (ColorBalanceMode)
        PrepareBitmapChanal(bitmap, -BalanceRed, -BalanceGreen, -BalanceBlue);
}

// --- Previews ----------------------------------------------------------------------

const TBitmap* TPreparationForm::Preview(int index) const
{
    return index >= 0 && size_t(index) < previews_.size() ? previews_[size_t(index)].get() : nullptr;
}

// Loads the current picture's thumbnail into target, names it in Label5 and makes its surround
// black. The returned area lets the caller restore that surround after an adjustment has altered
// it.
TRect TPreparationForm::FramedThumbnail(TBitmap& target)
{
    folder_->SetItemIndex(PreviewIndex);
    const TBitmap* cell = folder_->ShownCatalogue().Lists().Cell(PreviewIndex);
    // A row without a cell gets a blank bitmap of the usual size.
    target = cell ? *cell : TBitmap(CellSide, CellSide);
    target.SetPixelFormat(pf24bit);
    Label5->setText(folder_->RowText(PreviewIndex));
    const PictureArea area = ErasedCellFrame(target);
    BlackSurround(target, area.rect, OutlineOn(area.ground));
    return area.rect;
}

// Renders level j without touching the stored amounts, so building the list does not disturb the
// choice. Each branch must match what ListBox1Click stores and ApplyChosen applies for the same
// index.
void TPreparationForm::ApplyLevel(TBitmap& bitmap, int j)
{
    if (BrightnessMode) {
        PrepareBitmapBright(bitmap, BrightnessOf(j));
    } else if (ContrastMode) {
        PreparationContrastImage(bitmap, ContrastOf(j), true);
        // The routine greys the surround.
        TCanvas& canvas = bitmap.Canvas();
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = clBlack;
        canvas.FloodFill(0, 0, canvas.Pixel(0, 0), fsSurface);
    } else if (SaturationMode) {
        PrepareBitmapBWPersent(bitmap, SaturationOf(j));
    } else if (GammaMode) {
        PreparationGammaImage(bitmap, GammaOf(j));
    } else if (ColorBalanceMode) {
        // An item changes one channel and leaves the others at 0: item 29 is blue at 20, passed as
        // (0, 0, -20).
        int percents[3] = {0, 0, 0};
        percents[ChannelOf(j)] = -BalanceOf(j);
        PrepareBitmapChanal(bitmap, percents[0], percents[1], percents[2]);
    }
}

QString TPreparationForm::ItemCaption(int j) const
{
    if (!ColorBalanceMode)
        return QStringLiteral("Level ") + QString::number(j + 1);
    static const char* const channels[3] = {"Red ", "Green", "Blue"};
    // Numbers start at 1, so item 16 reads Green6.
    return QString::fromLatin1(channels[ChannelOf(j)]) + QString::number(j / 3 + 1);
}

QString TPreparationForm::LevelLabel() const
{
    if (BrightnessMode)
        return QStringLiteral("Brightness=") + QString::number(BrightnessAmount);
    if (ContrastMode)
        return QStringLiteral("Contrast=") + QString::number(ContrastAmount);
    // Moves and flips the stored scale for display: -20 shows as 0, 80 as -100 and -120 as 100.
    if (SaturationMode)
        return QStringLiteral("Saturation=") + QString::number(-SaturationAmount - 20);
    if (GammaMode)
        return QStringLiteral("Gamma=") + FloatToStr(GammaAmount);
    return QStringLiteral("R=%1, G=%2, B=%3").arg(BalanceRed).arg(BalanceGreen).arg(BalanceBlue);
}

// Fills the list for the current picture and sets the starting level. It appends to previews_, so
// the list must be empty beforehand; MoveTo calls ClearList for that.
void TPreparationForm::CreateImages()
{
    if (PreviewSelection.isEmpty())
        return;
    TBitmap framed;
    FramedThumbnail(framed);
    Image1->Picture.Bitmap() = framed;
    Image2->Picture.Bitmap() = framed;
    const bool balance = ColorBalanceMode;
    const int count = balance ? BalanceCount : LevelCount;
    for (int j = 0; j < count; ++j) {
        // Every level starts from a fresh copy of the framed thumbnail, so the adjustments do not
        // add up.
        auto preview = std::make_unique<TBitmap>(framed);
        ApplyLevel(*preview, j);
        // Stored before its list item is added, so a row that exists always has its preview.
        previews_.push_back(std::move(preview));
        ListBox1->addItem(ItemCaption(j));
    }

    int start = GammaStart;
    if (BrightnessMode)
        start = BrightnessStart;
    else if (ContrastMode)
        start = ContrastStart;
    else if (SaturationMode)
        start = SaturationStart;
    if (balance) {
        BalanceRed = BalanceGreen = BalanceBlue = 0;
        // Rows 15, 16 and 17 are the 0 percent steps of red, green and blue.
        for (int j = BalanceStartFocus - 1; j <= BalanceStartFocus + 1; ++j)
            ListBox1->item(j)->setSelected(true);
        start = BalanceStartFocus;
    }
    // Goes through the click handler, which also stores the starting amount and draws the result
    // picture.
    Choose(start);
    // Lets the arrow keys work on the previews at once.
    ListBox1->setFocus();
}

// Does in code what a user's click does. The index must be a row of the list, because its item is
// used without a check.
void TPreparationForm::Choose(int index)
{
    // In colour balance the choices of the other channels have to survive, so nothing is cleared
    // there.
    if (ListBox1->selectionMode() != QAbstractItemView::MultiSelection)
        ListBox1->clearSelection();
    // Moves the focus without touching the selection, which the next line sets explicitly.
    ListBox1->setCurrentRow(index, QItemSelectionModel::NoUpdate);
    ListBox1->item(index)->setSelected(true);
    ListBox1Click();
}

// Drops the pictures but not the amounts, which ApplyChosen may still need.
void TPreparationForm::ClearList()
{
    ListBox1->clear();
    previews_.clear();
    Image1->ClearPicture();
    Image2->ClearPicture();
}

// Turns the current row into the amount of the running mode, then redraws label and result.
// Without a row or a selected picture the amounts stay as they were.
void TPreparationForm::ListBox1Click()
{
    const int k = ListBox1->currentRow();
    if (k < 0 || PreviewSelection.isEmpty())
        return;
    if (ColorBalanceMode) {
        const int channel = ChannelOf(k);
        // Leaves exactly one item selected in the clicked channel. Row 19 is green, so rows 1, 4
        // and so on to 28 are cleared except 19, and BalanceGreen becomes 6 * 5 - 25 = 5. Clicking
        // a chosen item again would toggle it off in this selection mode; the loop selects it
        // again.
        for (int j = channel; j < ListBox1->count(); j += 3)
            ListBox1->item(j)->setSelected(j == k);
        (channel == 0 ? BalanceRed : channel == 1 ? BalanceGreen : BalanceBlue) = BalanceOf(k);
    } else if (BrightnessMode) {
        BrightnessAmount = BrightnessOf(k);
    } else if (ContrastMode) {
        ContrastAmount = ContrastOf(k);
    } else if (SaturationMode) {
        SaturationAmount = SaturationOf(k);
    } else if (GammaMode) {
        GammaAmount = GammaOf(k);
    }
    Label4->setText(LevelLabel());
    TBitmap result;
    // Starts from the thumbnail once more, not from the last result, so repeated clicks do not
    // pile up.
    const TRect picture = FramedThumbnail(result);
    ApplyChosen(result);
    // The adjustment worked on the black surround too and may have changed it, so it is blackened
    // again.
    BlackSurround(result, picture, OutlineOn(preferences_->CellColours().Back));
    Image2->Picture.Bitmap() = result;
    Image2->repaint();
    Application->ProcessMessages();
}

void TPreparationForm::ListBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected)
{
    painter.fillRect(rect, selected ? QColor(128, 128, 128) : QColor(Qt::black));
    if (const TBitmap* preview = Preview(index))
        painter.drawImage(rect.left() + 2, rect.top() + 2, preview->RowImage());
    if (QListWidgetItem* item = ListBox1->item(index)) {
        painter.setPen(Qt::white);
        // The caption starts 144 pixels in, to the right of the preview; the width is held at 0 or
        // more for narrow cells.
        const int x = rect.left() + ItemHeight + 6;
        painter.drawText(QRect(x, rect.top() + 14, std::max(0, rect.right() - x), ItemHeight),
                         Qt::AlignLeft | Qt::AlignTop, item->text());
    }
}

// --- Moving through the selected pictures -------------------------------------------

void TPreparationForm::SetNavigation(bool backward, bool forward)
{
    FirstButton->setEnabled(backward);
    PreviousButton->setEnabled(backward);
    NextButton->setEnabled(forward);
    LastButton->setEnabled(forward);
}

void TPreparationForm::FormShow()
{
    TFirstShowForm::FormShow();
    PreviewSelection.clear();
    for (int row : folder_->SelectedRows())
        PreviewSelection.append(QString::number(row));
    // The dialog opens on the last selected picture, so with two or more there is only a way back.
    if (PreviewSelection.size() < 2)
        SetNavigation(false, false);
    else
        SetNavigation(true, false);
    Label4->clear();
    Label5->clear();
    if (PreviewSelection.isEmpty())
        return;  // nothing to preview
    PreviewPosition = int(PreviewSelection.size()) - 1;
    PreviewIndex = PreviewSelection.last().toInt();
    CreateImages();
}

// Shows the picture at a position that must lie within PreviewSelection. CreateImages resets the
// levels to their defaults, so the user's choice is noted first and made again afterwards.
void TPreparationForm::MoveTo(int position)
{
    PreviewPosition = position;
    PreviewIndex = PreviewSelection[position].toInt();
    const int focused = ListBox1->currentRow();
    // Collected before ClearList, which destroys the items that carry the selection.
    std::vector<int> chosen;
    for (int j = 0; j < ListBox1->count(); ++j)
        if (ListBox1->item(j)->isSelected())
            chosen.push_back(j);
    ClearList();
    CreateImages();
    if (ColorBalanceMode) {
        // Each Choose restores the amount of one channel but also moves the focus, so the old
        // focus is put back last.
        for (int j : chosen)
            Choose(j);
        if (focused >= 0)
            ListBox1->setCurrentRow(focused, QItemSelectionModel::NoUpdate);
    } else if (focused >= 0) {
        Choose(focused);
    }
}

void TPreparationForm::FirstButtonClick()
{
    if (PreviewSelection.isEmpty())
        return;
    SetNavigation(false, true);
    MoveTo(0);
}

void TPreparationForm::PreviousButtonClick()
{
    if (PreviewSelection.isEmpty())
        return;
    int position = PreviewPosition - 1;
    SetNavigation(true, true);
    // From position 1 the step lands on 0, where the backward buttons go off; from 2 it lands on 1
    // and both directions stay open.
    if (position < 1) {
        position = 0;
        SetNavigation(false, true);
    }
    MoveTo(position);
}

void TPreparationForm::NextButtonClick()
{
    if (PreviewSelection.isEmpty())
        return;
    const int count = int(PreviewSelection.size());
    int position = PreviewPosition + 1;
    SetNavigation(true, true);
    // With 5 pictures, going from 3 gives 4, which exceeds 3, so the position is held at the last
    // one and the forward buttons go off. Going from 2 gives 3 and keeps both.
    if (position > count - 2) {
        position = count - 1;
        SetNavigation(true, false);
    }
    MoveTo(position);
}

void TPreparationForm::LastButtonClick()
{
    if (PreviewSelection.isEmpty())
        return;
    SetNavigation(true, false);
    MoveTo(int(PreviewSelection.size()) - 1);
}

// Releases the previews and forgets the picture position, but keeps the amounts for the batch that
// follows. The parameter is not touched, so closing is not refused here.
void TPreparationForm::FormCloseQuery(bool&)
{
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    ClearList();
    PreviewSelection.clear();
    PreviewPosition = 0;
    PreviewIndex = 0;
    Application->ProcessMessages();
}

void TPreparationForm::AllowOverwrite(bool allowed)
{
    // The button is created with the contents, and this is called before the dialog is shown, so
    // they have to be built first.
    EnsureContents();
    BitBtn7->setEnabled(allowed);
}
