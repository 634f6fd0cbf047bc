/*
 * Charts how the colours of the selected thumbnails are distributed. Showing the window and
 * changing the foreground both clear the list and rebuild it: each thumbnail is counted into the
 * shared histogram fields, and a scaled copy is stored per picture. No list bitmap is drawn at
 * that point; painting goes from the delegate to ListBox1DrawItem and on to ItemBitmap, which
 * draws and caches what it is asked for. The list rows, items_ and bitmaps_ must stay in step, two
 * rows to a picture, and UseDoors must come before the first show.
 */
#include "editing/colour/GistogrammForm.h"

#include "main/catalogue/Catalogue.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int GraphItemHeight = 134;
constexpr int ColumnWidth = 280;
const QString ChartText = QStringLiteral("Gistogramm");

// Hands painting back to the form, which owns the bitmaps. The form is also its parent, so Qt
// deletes the delegate with it and the reference holds.
class ItemDelegate : public QStyledItemDelegate {
public:
    ItemDelegate(TGistogrammForm& form) : QStyledItemDelegate(&form), form_(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        form_.ListBox1DrawItem(*painter, index.row(), option.rect);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {ColumnWidth, GraphItemHeight};
    }

private:
    TGistogrammForm& form_;
};

// The first position along a line of pixels that is not black, or -1.
template <class PixelAt>
int FirstNotBlack(int length, PixelAt pixelAt)
{
    for (int i = 0; i < length; ++i)
        if (pixelAt(i) != clBlack)
            return i;
    return -1;
}

}  // namespace

TGistogrammForm::TGistogrammForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("GistogrammForm"));
    setWindowTitle(QStringLiteral("Gistogramm"));
    setFixedSize(681, 375);
}

void TGistogrammForm::BuildContents()
{
    Panel1 = Named(new TPanel(QString(), this), "Panel1");
    Panel1->SetColors(QColor(Qt::black), QColor());
    Panel1->setGeometry(0, 0, 681, 305);
    ListBox1 = Named(new QListWidget(Panel1), "ListBox1");
    ListBox1->setGeometry(61, 16, 560, 289);
    ListBox1->setViewMode(QListView::IconMode);
    ListBox1->setFlow(QListView::TopToBottom);
    ListBox1->setWrapping(true);
    ListBox1->setMovement(QListView::Static);
    ListBox1->setUniformItemSizes(true);
    // The list is 289 high, room for two cells of 134 but not three, so the top-to-bottom flow
    // wraps after each pair and puts a chart right under its thumbnail.
    ListBox1->setGridSize(QSize(ColumnWidth, GraphItemHeight));
    ListBox1->setSpacing(0);
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setItemDelegate(new ItemDelegate(*this));
    ListBox1->setStyleSheet(QStringLiteral("QListWidget { background: black; }"));

    RadioGroup1 = Named(new QGroupBox(QStringLiteral("Foreground Gistogramm Color"), this), "RadioGroup1");
    RadioGroup1->setGeometry(8, 310, 560, 50);
    RadioItems = new QButtonGroup(this);
    auto* items = new QHBoxLayout(RadioGroup1);
    items->setContentsMargins(8, 0, 8, 0);  // the items keep their whole height under the title
    const char* const captions[] = {"Gray", "Red", "Green", "Blue"};
    for (int i = 0; i < 4; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(captions[i]), RadioGroup1);
        // The button id is the caption's position, and Foreground casts it straight to
        // HistogramColour, so the captions must keep that type's order.
        RadioItems->addButton(item, i);
        items->addWidget(item);
    }
    SetItemIndex(0);
    BitBtn1 = Named(new TBitBtn(QStringLiteral("OK"), this), "BitBtn1");
    BitBtn1->ModalResult = mrOk;
    BitBtn1->setDefault(true);
    BitBtn1->setGeometry(590, 325, 80, 28);

    // idClicked answers user clicks, not setChecked, so SetItemIndex changes the choice without
    // rebuilding the list. Exceptions are handled inside the slot because they must not pass
    // through Qt's signal code.
    connect(RadioItems, &QButtonGroup::idClicked, this,
            [this] { Application->HandleExceptions([this] { RadioGroup1Click(); }); });
    connect(ListBox1, &QListWidget::clicked, this,
            [this] { Application->HandleExceptions([this] { ListBox1Click(); }); });
}

TGistogrammForm::~TGistogrammForm() = default;

int TGistogrammForm::ItemIndex() const { return RadioItems->checkedId(); }

void TGistogrammForm::SetItemIndex(int index)
{
    if (QAbstractButton* item = RadioItems->button(index))
        item->setChecked(true);
}

// Even indexes are thumbnails and odd ones charts: index 5 is the chart of items_[2]. The cache
// keeps ownership, so the pointer is good until ClearItems; an index out of range gives null.
const TBitmap* TGistogrammForm::ItemBitmap(int index) const
{
    if (index < 0 || size_t(index) >= bitmaps_.size())
        return nullptr;
    std::unique_ptr<TBitmap>& bitmap = bitmaps_[size_t(index)];
    if (!bitmap) {
        const Item& item = items_[size_t(index) / 2];
        bitmap = std::make_unique<TBitmap>();
        if (index % 2 == 0) {
            FillThumbnail(item.Row, *bitmap);
        } else {
            // The chart has its thumbnail's size.
            const TBitmap* cell = folder_->ShownCatalogue().Lists().Cell(item.Row);
            const int w = cell ? cell->Width() : 0;
            const int h = cell ? cell->Height() : 0;
            // The frame is shared by successive charts and drawn again only when the size or the
            // foreground differs from the last one.
            if (frame_.Width() != w || frame_.Height() != h || frameColour_ != Foreground()) {
                frame_ = TBitmap(w, h);
                frameColour_ = Foreground();
                DrawHistogramFrame(frame_, frameColour_);
            }
            *bitmap = frame_;
            // Drawn on the copy, so frame_ stays without curves for the next chart.
            DrawHistogramCurves(*bitmap, item.Scaled, frameColour_);
        }
    }
    return bitmap.get();
}

void TGistogrammForm::FillThumbnail(int row, TBitmap& thumbnail) const
{
    if (const TBitmap* cell = folder_->ShownCatalogue().Lists().Cell(row))
        thumbnail = *cell;
    else
        thumbnail = TBitmap();
    thumbnail.SetPixelFormat(pf24bit);
    TCanvas& canvas = thumbnail.Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    // Each fill starts from the colour now at its own pixel, so nested border lines of different
    // colours turn black one after another. BuildItems relies on this black surround to find the
    // picture.
    for (int p = 0; p < 3; ++p)
        canvas.FloodFill(p, p, canvas.Pixel(p, p), fsSurface);
}

void TGistogrammForm::CountHistogram(const TBitmap& source, int topMargin, int leftMargin)
{
    Histograms counted;
    CountHistograms(source, topMargin, leftMargin, counted);
    // Each histogram is scaled by itself, so equal heights in two curves need not mean equal
    // counts.
    ScaleHistogram(counted.Red);
    ScaleHistogram(counted.Green);
    ScaleHistogram(counted.Blue);
    ScaleHistogram(counted.Grey);
    HistogramRed = counted.Red;
    HistogramGreen = counted.Green;
    HistogramBlue = counted.Blue;
    HistogramGrey = counted.Grey;
}

Histograms TGistogrammForm::Counted() const { return {HistogramRed, HistogramGreen, HistogramBlue, HistogramGrey}; }

// With no button checked the id is -1, which the clamp turns into 0.
HistogramColour TGistogrammForm::Foreground() const { return HistogramColour(std::clamp(ItemIndex(), 0, 3)); }

void TGistogrammForm::BuildItems()
{
    const std::vector<int> rows = folder_->SelectedRows();
    items_.reserve(rows.size());
    QStringList captions;
    for (const int row : rows) {
        FillThumbnail(row, counted_);
        const int w = counted_.Width();
        const int h = counted_.Height();
        // Looks down the middle column, then along the middle row. A first pixel at 20 gives a
        // margin of 21; an entirely black line gives -1 and leaves the previous margin in place.
        const int top = FirstNotBlack(h, [&](int y) { return counted_.PixelColor(w / 2, y); });
        if (top >= 0)
            PictureTopMargin = top + 1;
        const int left = FirstNotBlack(w, [&](int x) { return counted_.PixelColor(x, h / 2); });
        if (left >= 0)
            PictureLeftMargin = left + 1;
        CountHistogram(counted_, PictureTopMargin, PictureLeftMargin);
        items_.push_back({row, Counted()});
        captions << folder_->RowText(row) << ChartText;
    }
    // One insertion for all the items.
    ListBox1->addItems(captions);
    // One empty slot per list row, filled by ItemBitmap when the row is first painted.
    bitmaps_.resize(items_.size() * 2);
}

void TGistogrammForm::ClearItems()
{
    ListBox1->clear();
    items_.clear();
    bitmaps_.clear();
    fullPaint_ = false;
}

void TGistogrammForm::FormShow()
{
    TFirstShowForm::FormShow();
    ClearItems();
    ListBox1->setUpdatesEnabled(false);
    BuildItems();
    ListBox1->setUpdatesEnabled(true);
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    Application->ProcessMessages();
}

void TGistogrammForm::RadioGroup1Click()
{
    // Read before clearing, which loses the current row. The whole list is rebuilt because cached
    // charts still show the old foreground.
    const int focused = ListBox1->currentRow();
    ListBox1->setUpdatesEnabled(false);
    ClearItems();
    BuildItems();
    ListBox1->setUpdatesEnabled(true);
    if (focused >= 0 && focused < ListBox1->count())
        ListBox1->setCurrentRow(focused);
    ListBox1->viewport()->repaint();
}

void TGistogrammForm::ListBox1Click()
{
    const int focused = ListBox1->currentRow();
    if (focused == 0)
        fullPaint_ = true;
    ListBox1->viewport()->repaint();
    if (focused >= 0)
        ListBox1->setCurrentRow(focused);
}

void TGistogrammForm::ListBox1DrawItem(QPainter& painter, int index, const QRect& rect)
{
    // Until a click on the first item sets fullPaint_, painting item 0 blackens the whole
    // viewport, so it has to come before the other items of the same pass.
    if (index == 0 && !fullPaint_)
        painter.fillRect(ListBox1->viewport()->rect(), Qt::black);
    painter.fillRect(rect, Qt::black);
    if (const TBitmap* bitmap = ItemBitmap(index))
        painter.drawImage(rect.topLeft(), bitmap->RowImage());
    if (QListWidgetItem* item = ListBox1->item(index)) {
        painter.setPen(Qt::white);
        // The text starts 140 pixels in, clear of the 134-pixel square kept for the bitmap.
        const int x = rect.left() + GraphItemHeight + 6;
        painter.drawText(QRect(x, rect.top() + 14, std::max(0, rect.right() - x), GraphItemHeight),
                         Qt::AlignLeft | Qt::AlignTop, item->text());
    }
}

void TGistogrammForm::FormCloseQuery(bool&) { ClearItems(); }
