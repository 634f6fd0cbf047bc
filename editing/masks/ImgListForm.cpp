/*
 * Lets the user arrange pictures selected in a folder into a contact sheet and previews the
 * result. ImageListSources holds the pictures on offer and ImageListLine the chosen ones in sheet
 * order; ListBox1 and ListBox2 must match them row for row, since rows serve as indexes. Adding,
 * removing and changes to the grid, interval or background end in Rebuild, which turns the line
 * into trimmed thumbnails with their sizes (the slImgList lists) and has RenderImageList draw them
 * into Preview. Painting only copies Preview. The grid must be set before Rebuild, because the
 * rendering reads columns and rows from the spin boxes.
 */
#include "editing/masks/ImgListForm.h"

#include "editing/pixels/ImageList.h"
#include "editing/roads/ResultSaving.h"
#include "main/catalogue/Catalogue.h"
#include "main/catalogue/StretchGraphic.h"
#include "main/dialogs/DialogShared.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The sides of the paint box. RenderImageList sizes the sheet from the same two numbers, so they
// must change together.
constexpr int PreviewWidth = 294;
constexpr int PreviewHeight = 236;

// The list items are cells of one size, five to a row.
QListWidget* SheetCellList(const char* name, QWidget* parent, DrawItemDelegate::Handler draw)
{
    const int side = TImgListForm::ItemSide;
    QListWidget* list = CellList(name, parent, QSize(side, side), true, std::move(draw));
    list->setResizeMode(QListView::Adjust);
    // Five cells and 24 pixels to spare, so that the view's own edges do not push the fifth cell
    // to the next row.
    list->setFixedWidth(5 * side + 24);
    list->setMinimumHeight(side + 8);
    return list;
}

// Rows count from 0 and the label from 1: row 0 gives "Image # 1".
QString Position(int index) { return QStringLiteral("Image # ") + QString::number(index + 1); }

// Raises each side to at least 1, because callers subtract the interval and may arrive at zero or
// less. A failed stretch becomes an exception, so no caller has to test a result.
void Stretch(TBitmap& bitmap, int width, int height)
{
    if (!StretchGraphic(bitmap, std::max(width, 1), std::max(height, 1)))
        throw EOutOfResources(QStringLiteral("Out of memory"));
}

}  // namespace

// BuildContents is only handed to the base here. The control pointers must not be used before the
// window's first show.
TImgListForm::TImgListForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("ImgListForm"));
    setWindowTitle(QStringLiteral("Create Image List "));
}

// The signals are connected last, so the starting values set on the spin boxes here do not run the
// change handlers on a half-built window.
void TImgListForm::BuildContents()
{
    auto* layout = new QHBoxLayout(this);
    auto* lists = new QVBoxLayout;
    layout->addLayout(lists);

    lists->addWidget(new QLabel(QStringLiteral("Images for Image List:"), this));
    ListBox1 = SheetCellList("ListBox1", this,
                             [this](QPainter& p, int i, const QRect& r, bool s) { ListBox1DrawItem(p, i, r, s); });
    lists->addWidget(ListBox1);
    auto* sourceRow = new QHBoxLayout;
    Label11 = Named(new QLabel(this), "Label11");
    Label14 = Named(new QLabel(this), "Label14");
    BitBtn1 = Named(new TButton(QStringLiteral("Add/Insert..."), this), "BitBtn1");
    BitBtn2 = Named(new TButton(QStringLiteral("Add All"), this), "BitBtn2");
    for (QWidget* w : std::initializer_list<QWidget*>{Label11, Label14, BitBtn1, BitBtn2})
        sourceRow->addWidget(w);
    lists->addLayout(sourceRow);
    lists->addWidget(new QLabel(QStringLiteral("Position Line. Images:"), this));
    ListBox2 = SheetCellList("ListBox2", this,
                             [this](QPainter& p, int i, const QRect& r, bool s) { ListBox2DrawItem(p, i, r, s); });
    lists->addWidget(ListBox2);
    auto* lineRow = new QHBoxLayout;
    Label12 = Named(new QLabel(QStringLiteral("0"), this), "Label12");
    Label13 = Named(new QLabel(this), "Label13");
    BitBtn6 = Named(new TButton(QStringLiteral("Remove..."), this), "BitBtn6");
    BitBtn5 = Named(new TButton(QStringLiteral("Remove All"), this), "BitBtn5");
    for (QWidget* w : std::initializer_list<QWidget*>{Label12, Label13, BitBtn6, BitBtn5})
        lineRow->addWidget(w);
    lists->addLayout(lineRow);

    auto* side = new QVBoxLayout;
    layout->addLayout(side);
    side->addWidget(new QLabel(QStringLiteral("Preview"), this));
    PaintBox1 = Named(new TPaintBox(this), "PaintBox1");
    PaintBox1->setFixedSize(PreviewWidth, PreviewHeight);
    PaintBox1->OnPaint = [this](QPainter& painter) { PaintBox1Paint(painter); };
    side->addWidget(PaintBox1);

    auto* sizeBox = new QGroupBox(QStringLiteral("Result Image Size"), this);
    auto* sizeGrid = new QGridLayout(sizeBox);
    Edit1 = Named(new QLineEdit(QStringLiteral("2000"), sizeBox), "Edit1");
    // Four digits keep the result width at 9999 or less.
    Edit1->setMaxLength(4);
    Edit1->installEventFilter(this);
    Edit2 = Named(new QLineEdit(sizeBox), "Edit2");
    Edit2->setReadOnly(true);
    Edit2->installEventFilter(this);
    sizeGrid->addWidget(new QLabel(QStringLiteral("Width:"), sizeBox), 0, 0);
    sizeGrid->addWidget(Edit1, 0, 1);
    sizeGrid->addWidget(new QLabel(QStringLiteral("Height:"), sizeBox), 1, 0);
    sizeGrid->addWidget(Edit2, 1, 1);
    side->addWidget(sizeBox);

    auto* gridBox = new QGroupBox(QStringLiteral("Select quantity"), this);
    auto* gridGrid = new QGridLayout(gridBox);
    WidthEdit = Named(new QSpinBox(gridBox), "WidthEdit");
    // setValue clamps to this range, so the grid has from 1 to 20 columns whatever
    // SetColumnsAndRows is given.
    WidthEdit->setRange(1, 20);
    WidthEdit->setValue(5);
    HeightEdit = Named(new QSpinBox(gridBox), "HeightEdit");
    // Rows are worked out, not typed. The wide range matters because a QSpinBox stops at 99 by
    // default, and 300 pictures in one column need 300 rows.
    HeightEdit->setRange(0, 100000);
    HeightEdit->setReadOnly(true);
    gridGrid->addWidget(new QLabel(QStringLiteral("Column:"), gridBox), 0, 0);
    gridGrid->addWidget(WidthEdit, 0, 1);
    gridGrid->addWidget(new QLabel(QStringLiteral("Row:"), gridBox), 1, 0);
    gridGrid->addWidget(HeightEdit, 1, 1);
    side->addWidget(gridBox);

    auto* gapRow = new QHBoxLayout;
    gapRow->addWidget(new QLabel(QStringLiteral("Interval Between Images"), this));
    IntervalEdit = Named(new QSpinBox(this), "IntervalEdit");
    IntervalEdit->setRange(0, 20);
    gapRow->addWidget(IntervalEdit);
    side->addLayout(gapRow);

    auto* colourRow = new QHBoxLayout;
    SpeedButton1 = Named(new TButton(QStringLiteral("Image List"), this), "SpeedButton1");
    SpeedButton1->setToolTip(QStringLiteral("Background Color"));
    Label7 = Named(new QLabel(this), "Label7");
    Label7->setFixedSize(24, 20);
    BitBtn7 = Named(new TButton(QStringLiteral("Font"), this), "BitBtn7");
    Label15 = Named(new QLabel(this), "Label15");
    Label15->setFixedSize(24, 20);
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton1, Label7, BitBtn7, Label15})
        colourRow->addWidget(w);
    side->addLayout(colourRow);
    ColorDialog1 = Named(new TColorDialog(this), "ColorDialog1");
    ColorDialog2 = Named(new TColorDialog(this), "ColorDialog2");

    CheckBox1 = Named(new QCheckBox(QStringLiteral("Add File Name"), this), "CheckBox1");
    CheckBox2 = Named(new QCheckBox(QStringLiteral("Font Bold"), this), "CheckBox2");
    CheckBox3 = Named(new QCheckBox(QStringLiteral("Add File Extension"), this), "CheckBox3");
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, CheckBox2, CheckBox3})
        side->addWidget(w);

    const ResultNameControls names
        = AddResultNameControls(side, this, QStringLiteral("Enter Image List File Name"), "Edit3", "BitBtn3");
    Edit3 = names.Edit;
    ComboBox1 = names.ComboBox1;
    BitBtn8 = names.BitBtn8;
    BitBtn8->setEnabled(true);  // an empty line saves a sheet of the background alone
    BitBtn3 = names.Cancel;

    // Wraps a handler so that its exceptions end in Application->HandleExceptions; Qt does not
    // support exceptions leaving a slot. The lambda takes no arguments, so it also suits signals
    // that carry a value or an item.
    const auto guarded = [this](void (TImgListForm::*handler)()) {
        return [this, handler] { Application->HandleExceptions([this, handler] { (this->*handler)(); }); };
    };
    connect(BitBtn1, &QPushButton::clicked, this, guarded(&TImgListForm::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, guarded(&TImgListForm::BitBtn2Click));
    connect(BitBtn5, &QPushButton::clicked, this, guarded(&TImgListForm::BitBtn5Click));
    connect(BitBtn6, &QPushButton::clicked, this, guarded(&TImgListForm::BitBtn6Click));
    connect(SpeedButton1, &QPushButton::clicked, this, guarded(&TImgListForm::SpeedButton1Click));
    connect(BitBtn7, &QPushButton::clicked, this, guarded(&TImgListForm::BitBtn7Click));
    // itemClicked comes from the mouse and not from setCurrentRow, which is why ShowLineCounters
    // writes the position labels after changes made in code.
    connect(ListBox1, &QListWidget::itemClicked, this, guarded(&TImgListForm::ListBox1Click));
    connect(ListBox2, &QListWidget::itemClicked, this, guarded(&TImgListForm::ListBox2Click));
    connect(WidthEdit, &QSpinBox::valueChanged, this, guarded(&TImgListForm::WidthEditChange));
    connect(IntervalEdit, &QSpinBox::valueChanged, this, guarded(&TImgListForm::IntervalEditChange));
}

TImgListForm::~TImgListForm() = default;

// The two colour dialogs are the only store of the chosen colours; the swatches merely show them.
TColor TImgListForm::BackgroundColor() const { return ColorDialog1->Color; }
TColor TImgListForm::CaptionColor() const { return ColorDialog2->Color; }
// Empty text or "0" gives 1, so the scale in RenderImageList is never zero.
int TImgListForm::ResultWidth() const { return std::max(1, Edit1->text().toInt()); }

// Returning true swallows the key before the field sees it. Keys without text, such as the arrows,
// go on to the field.
bool TImgListForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Edit1 || watched == Edit2) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Digits and Backspace pass; other typed characters are dropped.
        if (!text.isEmpty() && key->key() != Qt::Key_Backspace
            && !(text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')))
            return true;
    } else if (watched == Edit1 && event->type() == QEvent::KeyRelease) {
        // While typing, only the height is worked out again; the costlier preview waits until the
        // field loses the focus.
        Application->HandleExceptions([this] { Edit1KeyUp(); });
    } else if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        Application->HandleExceptions([this] { Edit1Exit(); });
    }
    return TForm::eventFilter(watched, event);
}

void TImgListForm::SetColumnsAndRows(int columns, int rows)
{
    {
        // Without the blocker, setValue would run WidthEditChange, which overwrites the rows and
        // rebuilds before the caller is ready.
        const QSignalBlocker quiet(WidthEdit);
        WidthEdit->setValue(columns);
    }
    HeightEdit->setValue(rows);
    UpdateHeight();
}

void TImgListForm::SetGrid(int count)
{
    // Kept so that WidthEditChange can work out the rows for the same number of pictures when the
    // user picks other columns.
    ImageCount = count;
    const ImageListGrid grid = GridForCount(count);
    SetColumnsAndRows(grid.Columns, grid.Rows);
}

void TImgListForm::UpdateHeight()
{
    // The interval plays no part in the height: it is taken out of the pictures and does not
    // enlarge the sheet.
    Edit2->setText(QString::number(SheetHeight(ResultWidth(), WidthEdit->value(), HeightEdit->value())));
}

void TImgListForm::FormShow()
{
    // Must come first, since the base makes the controls that the next lines fill.
    TFirstShowForm::FormShow();
    Edit3->setText(QStringLiteral("My_Image_List"));
    ColorDialog1->Color = clWhite;
    ColorDialog2->Color = clBlack;
    ShowSwatch(Label7, clWhite);
    ShowSwatch(Label15, clBlack);
    ImageListSources.clear();
    ImageListLine.clear();
    ListBox1->clear();
    ListBox2->clear();
    int selected = 0;
    if (folder_) {
        const int entries = folder_->ShownCatalogue().Count();
        for (const SelectedEntry& chosen : folder_->SelectedEntries()) {
            ++selected;
            ImageListEntry entry{chosen.name, std::make_shared<TBitmap>(), QStringLiteral("0"), QStringLiteral("0")};
            // A selected row at or past the catalogue's count keeps an empty bitmap and "0" for
            // both sizes. It still takes its place in the list, so rows and entries stay in step.
            if (chosen.row < entries) {
                if (const TBitmap* cell = chosen.Cell())
                    *entry.Cell = *cell;
                entry.Width = chosen.width;
                entry.Height = chosen.height;
            }
            entry.Cell->SetPixelFormat(pf24bit);
            ImageListSources.push_back(entry);
            ListBox1->addItem(entry.Name);
        }
    }
    // The grid is first laid out for the whole selection although the line is still empty, so the
    // first preview shows a bare sheet in those proportions.
    SetGrid(selected);
    // A current row lets "Add/Insert..." work at once; BitBtn1Click does nothing without one.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    Label11->setText(QString::number(ImageListSources.size()));
    Label14->setText(ListBox1->count() > 0 ? Position(0) : QString());
    Label12->setText(QStringLiteral("0"));
    Label13->clear();
    ClearLineLists();
    RedrawPreview();
}

// The flag is left untouched, so closing is not refused here. Both picture lists are emptied, but
// the slImgList lists and the values in the controls remain.
void TImgListForm::FormCloseQuery(bool&)
{
    ImageListSources.clear();
    ImageListLine.clear();
    ListBox1->clear();
    ListBox2->clear();
}

// Shared by both lists, which differ in how far below the cell's upper edge the thumbnail starts.
// Colours come from the preferences if there are any, otherwise from the system.
void TImgListForm::DrawEntry(QPainter& painter, const ImageListEntry& entry, const QRect& rect, bool selected, int top)
{
    TCanvas canvas(painter);
    canvas.Brush.Color = selected ? (preferences_ ? preferences_->CellColours().Selected : clActiveCaption)
                                  : (preferences_ ? preferences_->CellColours().View : clWindow);
    // QRect's right and bottom are the last pixels inside, while Rect ends one past them: a cell
    // 150 wide at 0 has right() 149 and needs 150 here.
    canvas.FillRect(Rect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1));
    if (entry.Cell && !entry.Cell->Empty())
        canvas.Draw(rect.left() + 7, rect.top() + top, *entry.Cell);
    painter.drawText(QRect(rect.left() + 7, rect.top() + 140, 133, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(entry.Name, Qt::ElideRight, 133));
}

void TImgListForm::ListBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected)
{
    // Checked against the vector and not the list box, because the two are changed one after the
    // other.
    if (index >= 0 && index < int(ImageListSources.size()))
        DrawEntry(painter, ImageListSources[size_t(index)], rect, selected, 7);
}

void TImgListForm::ListBox2DrawItem(QPainter& painter, int index, const QRect& rect, bool selected)
{
    if (index >= 0 && index < int(ImageListLine.size()))
        DrawEntry(painter, ImageListLine[size_t(index)], rect, selected, 2);
}

void TImgListForm::ListBox1Click()
{
    Label14->setText(ListBox1->currentRow() >= 0 ? Position(ListBox1->currentRow()) : QString());
}

void TImgListForm::ListBox2Click()
{
    Label13->setText(ListBox2->currentRow() >= 0 ? Position(ListBox2->currentRow()) : QString());
}

void TImgListForm::ShowLineCounters()
{
    Label12->setText(QString::number(ImageListLine.size()));
    Label13->setText(ListBox2->currentRow() >= 0 ? Position(ListBox2->currentRow()) : QString());
    Label14->setText(ListBox1->currentRow() >= 0 ? Position(ListBox1->currentRow()) : QString());
}

// Expects a valid source index. The copied entry shares its Cell bitmap with the source, and the
// same picture may be put in more than once.
void TImgListForm::InsertIntoLine(int source)
{
    // Goes after the current row: with row 1 current the new picture becomes row 2. An empty line
    // starts at 0, and a line with no current row is treated as if row 0 were current.
    const int at = ImageListLine.empty() ? 0 : std::max(ListBox2->currentRow(), 0) + 1;
    const ImageListEntry& entry = ImageListSources[size_t(source)];
    ImageListLine.insert(ImageListLine.begin() + at, entry);
    ListBox2->insertItem(at, entry.Name);
    // Making the new row current lets repeated insertions follow one another in order.
    ListBox2->setCurrentRow(at);
}

void TImgListForm::BitBtn1Click()
{
    const int source = ListBox1->currentRow();
    if (source < 0 || source >= int(ImageListSources.size()))
        return;
    InsertIntoLine(source);
    ShowLineCounters();
    // Before Rebuild, which would otherwise draw the sheet with the old columns and rows.
    SetGrid(int(ImageListLine.size()));
    Rebuild();
}

void TImgListForm::BitBtn2Click()
{
    if (ImageListSources.empty())
        return;
    // The sources land as one block in their own order: adding X and Y to the line A, B with A
    // current gives A, X, Y, B. Grid and preview are done once, after the loop.
    for (int source = 0; source < int(ImageListSources.size()); ++source) {
        ListBox1->setCurrentRow(source);
        InsertIntoLine(source);
    }
    ShowLineCounters();
    SetGrid(int(ImageListLine.size()));
    Rebuild();
}

void TImgListForm::BitBtn6Click()
{
    if (!ImageListLine.empty()) {
        // Taken before anything is removed, since takeItem can move the current row. With no
        // current row the first picture goes.
        const int at = std::clamp(ListBox2->currentRow(), 0, int(ImageListLine.size()) - 1);
        ImageListLine.erase(ImageListLine.begin() + at);
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete ListBox2->takeItem(at);
        if (!ImageListLine.empty()) {
            // The picture that moved up becomes current, or the new last one: removing row 2 of
            // three leaves row 1 current.
            ListBox2->setCurrentRow(std::min(at, int(ImageListLine.size()) - 1));
            ShowLineCounters();
            SetGrid(int(ImageListLine.size()));
        } else {
            // With the line empty SetGrid is not called, so the bare sheet keeps its last columns
            // and rows.
            Label12->setText(QStringLiteral("0"));
            Label13->clear();
        }
    }
    Rebuild();
}

void TImgListForm::BitBtn5Click()
{
    ImageListLine.clear();
    ListBox2->clear();
    Label12->setText(QStringLiteral("0"));
    Label13->clear();
    Rebuild();
}

void TImgListForm::WidthEditChange()
{
    // HeightEdit has no change handler, so setting it does not start a second rebuild.
    HeightEdit->setValue(RowsFor(ImageCount, WidthEdit->value()));
    UpdateHeight();
    Rebuild();
}

void TImgListForm::IntervalEditChange() { Rebuild(); }

void TImgListForm::Edit1KeyUp()
{
    // Shows the same width that ResultWidth would use for an empty field.
    if (Edit1->text().isEmpty())
        Edit1->setText(QStringLiteral("1"));
    UpdateHeight();
}

// The trimmed thumbnails do not depend on the width, only their scale does, so the full Rebuild is
// not needed.
void TImgListForm::Edit1Exit() { RedrawPreview(); }

void TImgListForm::RedrawPreview()
{
    // A width the preview cannot be drawn at raises here, once, not on each repaint.
    Preview = TBitmap();
    // update() only schedules the repaint. Asked for before the rendering, it also happens when
    // that raises, and the old sheet does not stay on screen.
    PaintBox1->update();
    Preview = RenderImageList();
}

void TImgListForm::SpeedButton1Click()
{
    if (!ColorDialog1->Execute())
        return;
    ShowSwatch(Label7, ColorDialog1->Color);
    Rebuild();
}

void TImgListForm::BitBtn7Click()
{
    // No redraw follows, because the preview draws no captions.
    if (ColorDialog2->Execute())
        ShowSwatch(Label15, ColorDialog2->Color);
}

// The three lists run in parallel: one index means the same picture in each, so they are cleared
// and filled together.
void TImgListForm::ClearLineLists()
{
    slImgListFiles.Clear();
    slImgListWidth.Clear();
    slImgListHeight.Clear();
}

// Clearing must come first, as TrimThumbnailFrame appends to the lists.
void TImgListForm::Rebuild()
{
    ClearLineLists();
    TrimThumbnailFrame();
    RedrawPreview();
}

// Cuts the frame and margin off each thumbnail in the line. It works on a bitmap object of its
// own, since an entry's Cell is shared with ImageListSources.
void TImgListForm::TrimThumbnailFrame()
{
    if (!folder_)
        return;
    for (const ImageListEntry& entry : ImageListLine) {
        TBitmap cell = entry.Cell ? *entry.Cell : TBitmap();
        cell.SetPixelFormat(pf24bit);
        const int width = cell.Width(), height = cell.Height();
        // A cell of 2 pixels or less on a side stays this single pixel; it is still added, so that
        // the indexes keep matching.
        auto trimmed = std::make_shared<TBitmap>(1, 1);
        if (width > 2 && height > 2) {
            TCanvas& canvas = cell.Canvas();
            const TColor back = canvas.Pixel(2, 2);
            canvas.Brush.Color = back;
            canvas.Brush.Style = bsSolid;
            // Each fill recolours the area around one of the first three diagonal pixels with the
            // colour found at (2, 2), so thin nested frames merge with the margin and the scans
            // below pass over them.
            for (const int at : {0, 1, 2})
                canvas.FloodFill(at, at, canvas.Pixel(at, at), fsSurface);
            // The scans run down the middle column and along the middle row to the first pixel
            // that differs. Two more pixels are cut beyond it, and the same amount is taken from
            // the opposite side: a hit at y = 10 in a height of 100 gives f = 12 and leaves 76.
            // With no hit nothing is cut.
            int f = 0, g = 0;
            for (int y = 0; y < height; ++y)
                if (canvas.Pixel(width / 2, y) != back) {
                    f = y + 2;
                    break;
                }
            for (int x = 0; x < width; ++x)
                if (canvas.Pixel(x, height / 2) != back) {
                    g = x + 2;
                    break;
                }
            const int trimmedWidth = std::max(1, width - 2 * g), trimmedHeight = std::max(1, height - 2 * f);
            trimmed = std::make_shared<TBitmap>(trimmedWidth, trimmedHeight);
            trimmed->Canvas().CopyRect(Rect(0, 0, trimmedWidth, trimmedHeight), canvas,
                                       Rect(g, f, g + trimmedWidth, f + trimmedHeight));
        }
        slImgListFiles.AddObject(entry.Name, trimmed);
        // The size recorded for the entry, not that of the trimmed thumbnail; RenderImageList
        // takes scale and proportions from it.
        slImgListWidth.Add(entry.Width);
        slImgListHeight.Add(entry.Height);
    }
}

// Draws the sheet at preview scale from the slImgList lists, so these must be up to date. Without
// a folder only the background is returned.
TBitmap TImgListForm::RenderImageList() const
{
    const int columns = std::max(1, WidthEdit->value());
    const int rows = std::max(1, HeightEdit->value());
    int pw = PreviewWidth;
    // Cells are square. A sheet wider than tall takes the full width: 5 columns by 3 rows give 294
    // by 176. Others take the full height: 3 columns by 5 rows give 142 by 236.
    int ph = std::max(1, int(Round((long double)pw / columns * rows)));
    if (!((long double)pw / ph > 1)) {
        ph = PreviewHeight;
        pw = std::max(1, int(Round((long double)ph / rows * columns)));
    }
    TBitmap preview = FilledBitmap(pw, ph, BackgroundColor());
    if (!folder_)
        return preview;
    // Result pixels for one preview pixel: a width of 2000 on 294 gives about 6.8. An interval of
    // 20 then shrinks to 3 pixels, and one of 3 disappears.
    const long double e = (long double)ResultWidth() / pw;
    const int gap = int(Round(IntervalEdit->value() / e));
    const int t = std::max(1, int(Round((long double)pw / columns)));
    const int u = std::max(1, int(Round((long double)ph / rows)));
    int k = 0;
    const TStringList& files = slImgListFiles;
    // Fills row by row and stops when either the pictures or the cells run out.
    for (int row = 0; row < rows && k < files.Count(); ++row) {
        for (int column = 0; column < columns && k < files.Count(); ++column, ++k) {
            // Stretch changes the bitmap in place, so it gets a separate object and not the one in
            // the list.
            TBitmap picture = *files.ObjectAs<TBitmap>(k);
            // "0" or text that is no number becomes 1, which keeps the ratios below from dividing
            // by zero.
            const long double width = std::max(1, slImgListWidth[k].toInt());
            const long double height = std::max(1, slImgListHeight[k].toInt());
            // First the picture's size at the sheet's scale, then reduced if it exceeds the cell.
            // With e about 6.8, gap 3 and cells of 59, a 1000 by 600 picture becomes 144 by 85,
            // then 56 by 34. Smaller pictures are not enlarged to fill the cell.
            Stretch(picture, int(Round(width / e)) - gap, int(Round(height / e)) - gap);
            if (picture.Width() > t)
                Stretch(picture, t - gap, int(Round((t - gap) / (width / height))));
            // Tested after the width, because a portrait made narrow enough can still be too tall.
            if (picture.Height() > u)
                Stretch(picture, int(Round((u - gap) / (height / width))), u - gap);
            TBitmap cell = FilledBitmap(t, u, BackgroundColor());
            cell.Canvas().Draw((t - picture.Width()) / 2, (u - picture.Height()) / 2, picture);
            preview.Canvas().Draw(t * column, u * row, cell);
        }
    }
    return preview;
}

void TImgListForm::PaintBox1Paint(QPainter& painter)
{
    painter.fillRect(PaintBox1->rect(), QColor(0x80, 0x80, 0x80));
    TCanvas canvas(painter);
    // Centres the sheet on the grey: one of 294 by 176 starts 30 pixels down.
    canvas.Draw((PaintBox1->width() - Preview.Width()) / 2, (PaintBox1->height() - Preview.Height()) / 2, Preview);
}

QString TImgListForm::ResultName() const { return Edit3->text(); }

// -1 when the box has no current item.
int TImgListForm::ExtensionIndex() const { return ComboBox1->currentIndex(); }
