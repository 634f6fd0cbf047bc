/*
 * Lists the days on which the shown folder's images are dated, shows the images of the chosen day,
 * and on "Yes" carries that choice over to the main window's selection. FormShow fills the day
 * list, ListBox1Click turns the current row into SelectedDay, and ChooseImages copies that day's
 * entries into DayEntries, from which the pane is painted. Two pairs must stay in step: ListBox1
 * with rowDays_, and ListBox2 with the lists of DayEntries. Closing reads the names back from
 * ListBox2 before the copies are released.
 */
#include "main/find/ChooseDateForm.h"

#include "main/catalogue/Catalogue.h"
#include "main/catalogue/DayGroups.h"
#include "main/shared/MainWindowDoor.h"
#include "main/shared/ThumbList.h"
#include "platform/classes/Texts.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int PaneWidth = 680;
constexpr int PaneRowHeight = 138;
}  // namespace

// The lists are emptied together because one index stands for the same image in all of them.
void TChooseDateForm::Entries::Clear()
{
    for (TStringList* list : {&Names, &Sizes, &DateTimes, &Widths, &Heights, &Ticks, &Comments})
        list->Clear();
}

TChooseDateForm::TChooseDateForm(QWidget* parent)
    : TFirstShowForm(parent, [this] { BuildContents(); }), monthCalendar_([this] {
          // Runs when the calendar is first asked for. It uses side_ and CheckBox1, so
          // BuildContents must have run by then.
          auto* calendar = Named(new QCalendarWidget(this), "MonthCalendar1");
          // Disabled, so the calendar shows the chosen day but takes no choice itself; days are
          // picked in ListBox1.
          calendar->setEnabled(false);
          calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
          // Inserting at the check box's own index puts the calendar between Label4 and the check
          // box.
          side_->insertWidget(side_->indexOf(CheckBox1), calendar);
          FocusBefore(calendar, CheckBox1);
          return calendar;
      })
{
    setObjectName(QStringLiteral("ChooseDateForm"));
    setWindowTitle(QStringLiteral("Calendar"));
    // Safe to place in the constructor's path because it touches DayEntries alone, and no control
    // exists yet.
    FormCreate();
}

void TChooseDateForm::BuildContents()
{
    side_ = new QVBoxLayout;
    Panel1 = Named(new QWidget(this), "Panel1");
    // Three rows above the horizontal scroll bar.
    const int paneHeight = PaneRowHeight * 3 + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    // With a scroll bar 16 pixels thick the height is 3 * 138 + 16 + 8 = 438.
    Panel1->setFixedSize(PaneWidth, paneHeight);
    ListBox2 = Named(new TThumbList(Panel1), "ListBox2");
    ListBox2->SetRowHeight(PaneRowHeight);
    ListBox2->setSelectionMode(QAbstractItemView::NoSelection);
    ListBox2->setGeometry(0, 0, PaneWidth, paneHeight);
    ListBox2->OnDrawItem
        = [this](TCanvas& canvas, int index, const TRect& rect, bool) { ListBox2DrawItem(canvas, index, rect); };

    Label1
        = Named(new QLabel(QStringLiteral("For Choose Images by Date, select item with date and press \"Yes\""), this),
                "Label1");
    Label1->setWordWrap(true);
    Label2 = Named(new QLabel(QStringLiteral("   Date     (d, m, y)"), this), "Label2");
    Label3 = Named(new QLabel(QStringLiteral("Count Images"), this), "Label3");
    ListBox1 = Named(new QListWidget(this), "ListBox1");
    Label4 = Named(new QLabel(QStringLiteral("Date descending"), this), "Label4");
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Tick on selected images"), this), "CheckBox1");
    BitBtn1 = Named(new TButton(QStringLiteral("Cancel"), this), "BitBtn1");
    BitBtn1->ModalResult = mrCancel;
    BitBtn2 = Named(new TButton(QStringLiteral("Yes"), this), "BitBtn2");
    // FormCloseQuery changes the main window's selection for this result and no other.
    BitBtn2->ModalResult = mrYes;
    BitBtn2->setDefault(true);

    side_->addWidget(Label1);
    auto* headings = new QHBoxLayout;
    headings->addWidget(Label2);
    headings->addWidget(Label3);
    side_->addLayout(headings);
    side_->addWidget(ListBox1, 1);
    side_->addWidget(Label4);
    side_->addWidget(CheckBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    side_->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Panel1, 0, Qt::AlignTop);
    layout->addLayout(side_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ListBox1, &QListWidget::itemClicked, this,
            [this] { Application->HandleExceptions([this] { ListBox1Click(); }); });
    // Row changes cover the arrow keys, while itemClicked also covers a click on the row that is
    // already current. A row of -1 means no current row and is ignored, as are changes while the
    // window is hidden.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && isVisible())
            Application->HandleExceptions([this] { ListBox1Click(); });
    });
}

TChooseDateForm::~TChooseDateForm() = default;

void TChooseDateForm::FormCreate() { DayEntries.Clear(); }

void TChooseDateForm::FormShow()
{
    // Must come first, as the first show makes the controls used below.
    TFirstShowForm::FormShow();
    MonthCalendar1();  // the calendar stands in the window from its first show on
    CheckBox1->setChecked(false);
    ListBox1->clear();
    rowDays_.clear();
    ShownFolderDoor* folder = folder_;
    if (!folder)
        return;
    // A row and its day are added together, so row r of the list belongs to rowDays_[r].
    for (const DayRow& row : DayRows(folder->ShownCatalogue().Lists().slFileDateTime)) {
        ListBox1->addItem(DayRowText(row));
        rowDays_.push_back(row.day);
    }
    if (ListBox1->count() > 0) {
        // Without the blocker the row change could run ListBox1Click, and the call below would do
        // the same work again.
        const QSignalBlocker quiet(ListBox1);
        ListBox1->setCurrentRow(0);
    }
    // Called for an empty list too, so that a day left from an earlier show is dropped.
    ListBox1Click();
    Application->ProcessMessages();
}

void TChooseDateForm::ListBox1Click()
{
    const int row = ListBox1->currentRow();
    // currentRow() is -1 when there is no current row. The range test then gives an invalid date,
    // and the calendar keeps the month it had.
    SelectedDay = row >= 0 && row < int(rowDays_.size()) ? rowDays_[size_t(row)] : QDate();
    if (SelectedDay.isValid())
        MonthCalendar1().setSelectedDate(SelectedDay);
    ChooseImages();
}

// Drops the bitmap copies and the pane's items together, since item i of the pane is painted from
// entry i. Used before each refill and on close.
void TChooseDateForm::ReleaseDayEntries()
{
    DayEntries.Clear();
    ListBox2->clear();
}

void TChooseDateForm::ChooseImages()
{
    ReleaseDayEntries();
    // Painting is held back while the entries and the pane's items are out of step.
    ListBox2->setUpdatesEnabled(false);
    ShownFolderDoor* folder = folder_;
    if (folder) {
        const FolderCatalogue& lists = folder->ShownCatalogue().Lists();
        // A list too short for the index yields an empty text, so every list in DayEntries still
        // gains one item per image and the indexes stay aligned.
        const auto entry = [](const TStringList& list, int i) { return i < list.Count() ? list[i] : QString(); };
        for (int i : EntriesOfDay(lists.slFileDateTime, SelectedDay)) {
            std::shared_ptr<TBitmap> copy;
            if (const TBitmap* cell = lists.Cell(i)) {
                // The change to 24 bits is made on a copy, so the catalogue's own cell keeps its
                // format. An entry without a cell is still added, with a null object, and is
                // painted without a picture.
                copy = std::make_shared<TBitmap>(*cell);
                copy->SetPixelFormat(pf24bit);
            }
            DayEntries.Names.AddObject(lists.slBitMap[i], copy);
            DayEntries.Sizes.Add(entry(lists.slFileSize, i));
            DayEntries.DateTimes.Add(entry(lists.slFileDateTime, i));
            DayEntries.Widths.Add(entry(lists.slImageWidth, i));
            DayEntries.Heights.Add(entry(lists.slImageHeight, i));
            DayEntries.Ticks.Add(entry(lists.slFavorites, i));
            DayEntries.Comments.Add(entry(lists.slComment, i));
        }
    }
    for (int i = 0; i < DayEntries.Names.Count(); ++i)
        ListBox2->addItem(DayEntries.Names[i]);
    // Without a folder the pane is laid out as if attributes were hidden.
    const bool attributes = folder && folder->AttributesShown();
    ListBox2->SetColumns(DayPaneColumns(Panel1->contentsRect().width(), attributes));
    ListBox2->setUpdatesEnabled(true);
    ListBox2->viewport()->update();
}

void TChooseDateForm::ListBox2DrawItem(TCanvas& canvas, int index, const TRect& rect)
{
    if (index < 0 || index >= DayEntries.Names.Count())
        return;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clWindow;
    canvas.FillRect(rect);
    if (TBitmap* thumb = DayEntries.Names.ObjectAs<TBitmap>(index))
        canvas.Draw(rect.Left + 2, rect.Top + 2, *thumb);
    if (DayEntries.Ticks[index] == QLatin1String("1")) {
        DrawCellTick(canvas, rect);
    }
    // With attributes hidden, a cell holds just the picture and the tick, so painting ends here.
    if (const ShownFolderDoor* folder = folder_; !folder || !folder->AttributesShown())
        return;
    canvas.Brush.Color = clWindow;
    // The text starts to the right of a square as high as the row: for a row 138 high at Left 0, x
    // is 142.
    const int x = rect.Left + rect.Height() + 4;
    const int columnWidth
        = int(Round(Panel1->contentsRect().width() / static_cast<long double>(std::max(1, ListBox2->Columns()))));
    // The name's box ends 3 pixels before the column does. A width of 680 in 2 columns gives 340,
    // so at Left 0 the box runs from 142 to 337.
    EllipsisText(canvas, Rect(x, rect.Top + 16, rect.Left + columnWidth + 142 - 145, rect.Top + 32),
                 QStringLiteral("File: ") + DayEntries.Names[index]);
    canvas.TextOut(x, rect.Top + 32, QStringLiteral("File Size: ") + DayEntries.Sizes[index] + QStringLiteral(" KB"));
    canvas.TextOut(x, rect.Top + 48, QStringLiteral("File Date: ") + DayEntries.DateTimes[index]);
    canvas.TextOut(x, rect.Top + 64, QStringLiteral("Image Width (pixels): ") + DayEntries.Widths[index]);
    canvas.TextOut(x, rect.Top + 80, QStringLiteral("Image Height (pixels): ") + DayEntries.Heights[index]);
    // A width or height that is not a number counts as 0.
    canvas.TextOut(
        x, rect.Top + 96,
        QStringLiteral("Pixels (MP): ")
            + MegapixelText(StrToIntDef(DayEntries.Widths[index], 0), StrToIntDef(DayEntries.Heights[index], 0)));
    canvas.TextOut(x, rect.Top + 112,
                   DayEntries.Comments[index].isEmpty() ? QStringLiteral("Comment: No")
                                                        : QStringLiteral("Comment: Yes"));
}

void TChooseDateForm::FormCloseQuery(bool&)
{
    if (ModalResult == mrYes && folder_) {
        ShownFolderDoor& main = *folder_;
        // The old selection is cleared first, so that the rows selected at the end are those of
        // the chosen day.
        for (int row = 0; row < main.RowCount(); ++row)
            main.SetRowSelected(row, false);
        for (int i = 0; i < ListBox2->count(); ++i) {
            const QString name = ListBox2->item(i)->text();
            for (int row = 0; row < main.RowCount(); ++row) {
                // Rows are matched by name without regard to case, and the first match wins. A
                // name the main list does not hold is skipped. SetItemIndex is called for each
                // match, so the last one stays current.
                if (main.RowText(row).compare(name, Qt::CaseInsensitive) == 0) {
                    main.SetRowSelected(row, true);
                    main.SetItemIndex(row);
                    break;
                }
            }
        }
        // Ticking waits until the loop has selected every match, because it works on the selected
        // rows.
        if (CheckBox1->isChecked())
            main.TickSelectedRows();
        main.ThumbListViewClick();
    }
    // Runs for every result, and after the loop above, which still reads the names from ListBox2.
    ReleaseDayEntries();
}
