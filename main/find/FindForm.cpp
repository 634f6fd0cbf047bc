/*
 * Searches a drive's root and its subfolders for images of one format, lists the folders that hold
 * some with their count and size, and on "View" hands the selected path to the main window.
 * BitBtn1Click does the walk on the window's own thread and runs messages between folders, so
 * clicks, the timer and even a close can arrive in the middle of it. searching_ and the disabled
 * controls keep a second search from starting, and a close asks search_ to stop. Label3 is more
 * than a caption: the path that FormCloseQuery opens is read from it.
 */
#include "main/find/FindForm.h"

#include "main/foldertree/ShellTree.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/core/Paths.h"
#include "platform/forms/Controls.h"
#include "platform/forms/StandardIcon.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Mark 0 is the upward arrow and any other mark the downward one; SetSortMarks leaves the columns
// that are not sorted without an icon.
QIcon SortMarkIcon(int mark) { return StandardIcon(mark == 0 ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown); }

}  // namespace

// Both lambdas use controls that do not exist yet, so they are stored here and run later:
// BuildContents on the first show, and the grid lines when FormShow asks for them.
TFindForm::TFindForm(QWidget* parent)
    : TFirstShowForm(parent, [this] { BuildContents(); }), Timer1(250, false), gridLines_([this] {
          // A style sheet on the items has to give the selection its colours again.
          ListView1->setStyleSheet(QStringLiteral(
              "QTreeWidget::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
              "QTreeWidget::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
      })
{
    setObjectName(QStringLiteral("FindForm"));
    setWindowTitle(QStringLiteral("Find Image Files"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void TFindForm::BuildContents()
{
    Label2 = Named(new QLabel(QStringLiteral("Select Disk, Choose image Format and press Find"), this), "Label2");
    ShellComboBox1 = Named(new QComboBox(this), "ShellComboBox1");
    ComboBox1 = Named(new QComboBox(this), "ComboBox1");
    // The position in this list is what the search gets as its FormatIndex, so the order of the
    // captions carries meaning.
    for (const char* caption : FindFormatCaptions())
        ComboBox1->addItem(QString::fromLatin1(caption));
    ComboBox1->setCurrentIndex(0);
    Label1 = Named(new QLabel(this), "Label1");
    Label4 = Named(new QLabel(QStringLiteral("Selected Path:"), this), "Label4");
    Label3 = Named(new QLabel(this), "Label3");

    ListView1 = Named(new QTreeWidget(this), "ListView1");
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels(
        {QStringLiteral("Directories:"), QStringLiteral("Supported Images:"), QStringLiteral("Size (MB)")});
    ListView1->setColumnWidth(0, 400);
    ListView1->setColumnWidth(1, 134);
    ListView1->setColumnWidth(2, 92);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // At most one row is selected, so the first selected item in ListView1Click is the whole
    // selection.
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->header()->setSectionsClickable(true);
    ListView1->setMinimumSize(640, 260);

    Panel1 = Named(new QWidget(this), "Panel1");
    auto* scan = new QHBoxLayout(Panel1);
    scan->addWidget(new QLabel(QStringLiteral("     Scan..."), Panel1));
    ProgressBar1 = Named(new QProgressBar(Panel1), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    scan->addWidget(ProgressBar1, 1);
    Panel1->hide();

    BitBtn1 = Named(new TButton(QStringLiteral("Find"), this), "BitBtn1");
    BitBtn2 = Named(new TButton(QStringLiteral("Clear"), this), "BitBtn2");
    BitBtn4 = Named(new TButton(QStringLiteral("View"), this), "BitBtn4");
    // The same result that a double click and the menu's View set; FormCloseQuery opens the folder
    // for it.
    BitBtn4->ModalResult = mrOk;
    BitBtn4->setDefault(true);
    BitBtn3 = Named(new TButton(QStringLiteral("Cancel"), this), "BitBtn3");
    BitBtn3->ModalResult = mrCancel;
    Label6 = Named(
        new QLabel(QStringLiteral(
                       "Double-click a folder row, or press \"View\", to see the folder's images in the main window."),
                   this),
        "Label6");
    Label6->setWordWrap(true);

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    Find1 = Named(PopupMenu1->addAction(StandardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Find")),
                  "Find1");
    ClearList1 = Named(PopupMenu1->addAction(StandardIcon(QStyle::SP_DialogResetButton), QStringLiteral("Clear List")),
                       "ClearList1");
    View1 = Named(PopupMenu1->addAction(StandardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("View")), "View1");
    Exit1 = Named(PopupMenu1->addAction(StandardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Exit")), "Exit1");
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Disk:"), this), 0, 0);
    fields->addWidget(ShellComboBox1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Format Image Files:"), this), 1, 0);
    fields->addWidget(ComboBox1, 1, 1);
    auto* path = new QHBoxLayout;
    path->addWidget(Label4);
    path->addWidget(Label3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addLayout(fields);
    layout->addWidget(ListView1, 1);
    layout->addWidget(Label1);
    layout->addLayout(path);
    layout->addWidget(Panel1);
    layout->addWidget(Label6);
    layout->addLayout(buttons);

    // Wraps a member function so that what it raises goes to HandleExceptions and does not pass
    // through Qt's signal code, which does not support exceptions thrown from slots. The lambda
    // takes no arguments, so those of the signal are dropped.
    const auto handle = [this](void (TFindForm::*handler)()) {
        return [this, handler] { Application->HandleExceptions([this, handler] { (this->*handler)(); }); };
    };
    connect(BitBtn1, &QPushButton::clicked, this, handle(&TFindForm::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, handle(&TFindForm::BitBtn2Click));
    connect(Find1, &QAction::triggered, this, handle(&TFindForm::BitBtn1Click));
    connect(ClearList1, &QAction::triggered, this, handle(&TFindForm::BitBtn2Click));
    connect(View1, &QAction::triggered, this, handle(&TFindForm::View1Click));
    connect(Exit1, &QAction::triggered, this, handle(&TFindForm::Cancel1Click));
    connect(ShellComboBox1, &QComboBox::activated, this, handle(&TFindForm::ShellComboBox11Click));
    connect(ComboBox1, &QComboBox::activated, this, handle(&TFindForm::ComboBox1Click));
    connect(ListView1, &QTreeWidget::itemClicked, this, handle(&TFindForm::ListView1Click));
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, handle(&TFindForm::ListView1DblClick));
    // Connected apart from the others because its handler needs the column.
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { Application->HandleExceptions([this, column] { ListView1ColumnClick(column); }); });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });
    Timer1.OnTimer = [this] { Timer1Timer(); };
    ListDrives();
}

TFindForm::~TFindForm() { search_.Stop(); }

void TFindForm::ListDrives()
{
    // The chosen root is read before clear() loses it, and looked up again afterwards. If that
    // drive is gone, the first one is chosen. None of this emits activated, so the results in the
    // list stay.
    const QString chosen = SelectedRoot();
    ShellComboBox1->clear();
    for (const DriveInfo& drive : Drives::All())
        ShellComboBox1->addItem(StandardIcon(QStyle::SP_DriveHDIcon), DriveCaption(drive.letter),
                                QString(drive.letter) + QStringLiteral(":\\"));
    const int index = ShellComboBox1->findData(chosen);
    ShellComboBox1->setCurrentIndex(index >= 0 ? index : 0);
}

// Returns the item's data, such as "C:\", and not the caption shown. With no drive in the list the
// text is empty.
QString TFindForm::SelectedRoot() const { return ShellComboBox1->currentData().toString(); }

void TFindForm::SetSortMarks(int column, int mark)
{
    // A column of -1 matches none of the three and so removes every mark.
    for (int c = 0; c < 3; ++c)
        ListView1->headerItem()->setIcon(c, c == column ? SortMarkIcon(mark) : QIcon());
}

void TFindForm::ClearResults()
{
    // The totals are left alone; BitBtn1Click resets them before it counts.
    ListView1->clear();
    Label1->clear();
    Label3->clear();
    SetSortMarks(-1, -1);
}

void TFindForm::SetSearchControlsEnabled(bool enabled)
{
    // The buttons and the menu entries lead to the same handlers, so they are switched together.
    for (QWidget* control : std::initializer_list<QWidget*>{BitBtn1, BitBtn2})
        control->setEnabled(enabled);
    Find1->setEnabled(enabled);
    ClearList1->setEnabled(enabled);
}

void TFindForm::AddResultRow(const QString& folder, int count, double bytes)
{
    // Giving the list as parent appends the row and makes the list its owner.
    auto* row = new QTreeWidgetItem(ListView1);
    row->setText(0, folder);
    row->setText(1, QString::number(count));
    row->setText(2, FolderSizeText(bytes));
    totalFiles_ += count;
    totalFolders_ += 1;
    // Adds up the whole megabytes of the single folders; the sum of all bytes is not converted at
    // the end.
    totalMegabytes_ += FolderSizeWholeMB(bytes);
}

void TFindForm::BitBtn1Click()
{
    // The walk runs messages, so this handler can be entered again before the first call has
    // ended.
    if (searching_)
        return;
    searching_ = true;
    SetSearchControlsEnabled(false);
    Timer1.Enabled = true;
    Panel1->show();
    // Painted at once, because the counting of the root starts before messages are next run here.
    Panel1->repaint();
    ListView1->clear();
    SetSortMarks(-1, -1);
    Label1->clear();
    totalFiles_ = totalFolders_ = totalMegabytes_ = 0;
    // Root and format are taken once, before the walk, so a change in the combo boxes while
    // messages run does not alter the search under way.
    const QString root = SelectedRoot();
    search_.Restart();
    search_.FormatIndex = ComboBox1->currentIndex();
    if (!search_.Pump)
        search_.Pump = [] { Application->ProcessMessages(); };
    // Rows are added unpainted; the guard below turns painting on again.
    ListView1->setUpdatesEnabled(false);
    {
        // The summary and the list's updating come back however the walk ends.
        const auto summary = qScopeGuard([this] {
            // Runs at the end of this block, also after an exception. The totals are complete by
            // then, and the list paints again before it is sorted.
            Label1->setText(FindSummaryText(totalFiles_, totalFolders_, totalMegabytes_));
            ListView1->setUpdatesEnabled(true);
            Panel1->hide();
            Timer1.Enabled = false;
            searching_ = false;
            SetSearchControlsEnabled(true);
        });
        // The root is counted by itself, as the loop below covers just its subfolders.
        int count = search_.CountImageFiles(root);
        if (count > 0)
            AddResultRow(root, count, search_.FolderImageBytes);
        QStringList subfolders;
        search_.ListSubfolders(root, subfolders);
        for (const QString& folder : std::as_const(subfolders)) {
            // A stopped search keeps the rows found so far, and they are still summed up and
            // sorted.
            if (search_.Stopped())
                break;
            count = search_.CountImageFiles(folder);
            if (count > 0)
                AddResultRow(folder, count, search_.FolderImageBytes);
            // Lets the timer move the progress bar and lets a close come through between two
            // folders.
            search_.PumpMessages();
        }
    }
    // ListView1ColumnClick turns the direction round first, so -1 here makes every new result sort
    // by folder with direction 1 and the upward arrow.
    sortDirection_ = -1;
    ListView1ColumnClick(0);
    // Done after the sort, so that the row chosen is the top one as shown. Label3 is set by hand
    // because selecting from code emits no itemClicked.
    if (ListView1->topLevelItemCount() > 0) {
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
        ListView1->topLevelItem(0)->setSelected(true);
        Label3->setText(ListView1->topLevelItem(0)->text(0));
    }
}

void TFindForm::BitBtn2Click() { ClearResults(); }

// The rows belong to the drive and format they were searched with, so a choice in either box
// empties the list. Picking the same entry again does so too, as activated fires for it.
void TFindForm::ShellComboBox11Click() { ClearResults(); }

void TFindForm::ComboBox1Click() { ClearResults(); }

void TFindForm::ListView1Click()
{
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    // With nothing selected, Label3 keeps the path it had.
    if (!selected.isEmpty())
        Label3->setText(selected.first()->text(0));
}

void TFindForm::ListView1ColumnClick(int column)
{
    // An empty list returns before the direction is turned, so clicks on its headers have no later
    // effect.
    if (ListView1->topLevelItemCount() == 0 || column < 0 || column > 2)
        return;
    // The three columns share one direction. After a search it is 1, so a click on any header
    // gives -1 and the downward arrow, and the next click, on whichever column, gives 1 again.
    sortDirection_ = -sortDirection_;
    SetSortMarks(column, sortDirection_ == -1 ? 1 : 0);
    // Each row's key is made once, and the rows leave and rejoin the list in one
    // go, so that a sort of thousands of rows takes as long in both directions.
    struct Row {
        QTreeWidgetItem* item;
        FindSortKey key;
    };
    // Taking the rows out loses the current one, so it is remembered here and set again at the
    // end.
    QTreeWidgetItem* current = ListView1->currentItem();
    // takeChildren hands the rows over without deleting them. Until addTopLevelItems they have no
    // owner, and the pointers, current included, stay valid.
    const QList<QTreeWidgetItem*> taken = ListView1->invisibleRootItem()->takeChildren();
    std::vector<Row> rows;
    rows.reserve(size_t(taken.size()));
    for (QTreeWidgetItem* item : taken)
        rows.push_back({item, MakeFindSortKey(column, item->text(column))});
    const int direction = sortDirection_;
    // The direction goes into the comparison, and the sorted rows are not reversed afterwards.
    // Rows that compare equal therefore keep the order they had before, in both directions.
    std::stable_sort(rows.begin(), rows.end(), [column, direction](const Row& a, const Row& b) {
        return CompareFindSortKeys(column, a.key, b.key, direction) < 0;
    });
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(qsizetype(rows.size()));
    for (const Row& row : rows)
        sorted.append(row.item);
    ListView1->addTopLevelItems(sorted);
    if (current)
        ListView1->setCurrentItem(current);
}

// The first click of the double click has already put the row's path in Label3 through
// ListView1Click.
void TFindForm::ListView1DblClick() { ModalResult = mrOk; }

void TFindForm::View1Click() { ModalResult = mrOk; }

void TFindForm::Cancel1Click() { ModalResult = mrCancel; }

// The bar shows that work goes on, not how much is done: it climbs in tens to 100, and the next
// step, 110, is past the maximum and starts again at 0.
void TFindForm::Timer1Timer()
{
    int next = ProgressBar1->value() + 10;
    if (next > ProgressBar1->maximum())
        next = 0;
    ProgressBar1->setValue(next);
}

void TFindForm::FormShow()
{
    TFirstShowForm::FormShow();
    // Needs ListView1, which the base class call above makes on the first show.
    gridLines_.Ensure();
    // The drives are listed anew on each show, so one added or removed since the last show is
    // taken into account.
    ListDrives();
    Application->ProcessMessages();
}

void TFindForm::FormCloseQuery(bool&)
{
    // Closing ends a search under way at its next entry; it still writes its summary.
    if (searching_)
        search_.Stop();
    // The door may not have been set; the window then closes without opening a folder.
    ShownFolderDoor* folder = folder_;
    if (ModalResult == mrOk && folder) {
        folder->BrowseFolderTree(Label3->text());
    }
}
