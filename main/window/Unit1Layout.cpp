// The controls of the main window: left column with the trees and the preview
// pane, the centre with the thumbnail list, and the status bar.
#include "main/foldertree/ShellTree.h"
#include "main/settings/Settings.h"
#include "main/shared/ThumbList.h"
#include "main/window/PreviewPane.h"
#include "main/window/Unit1.h"
#include "platform/forms/StandardIcon.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

// Builds the main window's controls and wires their signals to the form's handlers. BuildWindow
// stacks the ribbon, a body and the status bar; the body holds a splitter with the left column and
// the centre, and beside it the quick save panel. The Build methods store the controls in the
// form's members and return the widget that holds them, which the caller places and Qt then owns
// through its parent. Order matters, since the status bar takes in a progress bar that the centre
// obtains. PlaceWindow needs the finished layout and runs after BuildWindow.
QToolButton* SmallButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setToolTip(hint);
    button->setIcon(StandardIcon(icon));
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    return button;
}

// One row of a button table. field is the address of the form's member, so ToolRow can create the
// button and store it there in one step.
struct ToolSpec {
    QToolButton** field;
    const char* name;
    const char* hint;
    QStyle::StandardPixmap icon;
};

// A row of small tool buttons above a page's tree.
QHBoxLayout* ToolRow(QWidget* page, std::initializer_list<ToolSpec> tools)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const ToolSpec& tool : tools) {
        *tool.field = SmallButton(page, tool.name, QString::fromLatin1(tool.hint), tool.icon);
        row->addWidget(*tool.field);
    }
    // Takes up the spare width, so the buttons stay together at the left.
    row->addStretch();
    return row;
}

// Has no owner yet: the caller must install it with setLayout or add it to another layout. Column,
// by contrast, installs itself on its owner at once, so that widget must not have a layout
// already.
QHBoxLayout* Row(int margin = 0, int spacing = 2)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(spacing);
    return row;
}

QVBoxLayout* Column(QWidget* owner, int margin = 0, int spacing = 0)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    return column;
}

// A heading in the style of the glyph labels: an icon and bold text on a band.
QLabel* StepLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = Named(new QLabel(text, parent), name);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 1);
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a79b5, stop:1 #2d5a94);"
                       " color: white; padding: 4px 6px; }"));
    label->setMinimumHeight(26);
    return label;
}

// Calls a handler with the pointer's place in a widget on every move over it,
// pressed or not; the widget's own handling goes on.
class PointerMoves : public QObject {
public:
    // The watched widget is also the parent, which deletes this object with it; callers can
    // therefore create one and keep no pointer. Without mouse tracking Qt would report moves only
    // while a button is held down.
    PointerMoves(QWidget* widget, std::function<void(int x, int y)> moved) : QObject(widget), moved_(std::move(moved))
    {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) {
            // The position is relative to the watched widget and is rounded to whole pixels.
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            moved_(at.x(), at.y());
        }
        return false;
    }

private:
    std::function<void(int x, int y)> moved_;
};

}  // namespace

void TForm1::BuildWindow()
{
    setWindowTitle(QStringLiteral("Pixvale v.1.1"));
    // Replaces the whole set of flags, so each title bar button that is wanted has to be named
    // here.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setMinimumSize(960, 600);

    auto* layout = Column(this);
    layout->addWidget(BuildRibbon());

    auto* body = new QWidget(this);
    auto* bodyRow = Row();
    body->setLayout(bodyRow);
    Splitter1 = Named(new QSplitter(Qt::Horizontal, body), "Splitter1");
    // Dragging the handle stops at a pane's minimum width instead of folding the pane away.
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(BuildLeftColumn());
    Splitter1->addWidget(BuildCentre());
    // When the window grows, the extra width goes to the centre and the left column keeps its own.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({262, 560});
    // Follows the user's dragging of the handle; setSizes above does not emit this signal.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { SetColumns(); });
    bodyRow->addWidget(Splitter1, 1);
    bodyRow->addWidget(BuildQuickSavePanel());
    layout->addWidget(body, 1);
    // Must come after BuildCentre, which sets ProgressBar; BuildStatusBar puts that bar into its
    // last panel.
    layout->addWidget(BuildStatusBar());
    BuildMenus();
}

void TForm1::PlaceWindow(const Settings::WindowPlacement& placement)
{
    // The starting size shows every ribbon page whole; a size kept from the
    // last run is taken as it was.
    const QMargins margins = layout()->contentsMargins();
    // The ribbon decides the width once it needs more than 987 pixels: with no margins, a row of
    // 1020 gives 1020 and a row of 950 gives 987.
    QSize size(std::max(987, margins.left() + RibbonRowWidth() + margins.right()), 689);
    // A width or height of zero or less counts as no kept size. A kept size is raised to the
    // minimum side by side: 800 by 700 becomes 960 by 700.
    if (placement.width > 0 && placement.height > 0)
        size = QSize(placement.width, placement.height).expandedTo(minimumSize());
    resize(size);
    // Needs the size set above, as rect is the window's own. In a free area of 1920 by 1040
    // starting at 0,0, a window of 987 by 689 goes to 959 - 493 = 466 and 519 - 344 = 175.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Comes last, so the size and place set above are what the window returns to when it is no
    // longer maximized. The other state bits are kept.
    if (placement.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

QWidget* TForm1::BuildLeftColumn()
{
    // Made without a parent; it gets one when BuildWindow adds the returned widget to the
    // splitter.
    Panel1 = Named(new QWidget, "Panel1");
    Panel1->setMinimumWidth(200);
    auto* column = Column(Panel1);
    LMDGlyphLabel1 = StepLabel(Panel1, "LMDGlyphLabel1", QStringLiteral("1. Choose Folder..."));
    column->addWidget(LMDGlyphLabel1);

    Splitter2 = Named(new QSplitter(Qt::Vertical, Panel1), "Splitter2");
    Splitter2->setChildrenCollapsible(false);
    PageControl1 = Named(new QTabWidget(Splitter2), "PageControl1");
    PageControl1->setDocumentMode(true);
    TabSheet1 = BuildFoldersPage();
    TabSheet2 = BuildArchivePage();
    PageControl1->addTab(TabSheet1, StandardIcon(QStyle::SP_DirIcon), QStringLiteral("Folders"));
    PageControl1->addTab(TabSheet2, StandardIcon(QStyle::SP_DriveHDIcon), QStringLiteral("Daviv Archive(s)"));
    // The order of these two calls puts the tabs above the preview pane, and the sizes below are
    // given in the same order.
    Splitter2->addWidget(PageControl1);
    Splitter2->addWidget(BuildPreviewPane());
    Splitter2->setSizes({330, 260});
    // Dragging this handle changes the height of the preview pane, so the video panel is laid out
    // again.
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] { Panel25Resize(); });
    column->addWidget(Splitter2, 1);
    return Panel1;
}

QWidget* TForm1::BuildFoldersPage()
{
    auto* page = Named(new QWidget, "TabSheet1");
    auto* column = Column(page, 2, 2);
    column->addLayout(ToolRow(page,
                              {{&SpeedButton1, "SpeedButton1", "Refresh", QStyle::SP_BrowserReload},
                               {&SpeedButton5, "SpeedButton5", "Folder Properties...", QStyle::SP_FileDialogInfoView},
                               {&SpeedButton3, "SpeedButton3", "Browse to Folder...", QStyle::SP_DirOpenIcon},
                               {&SpeedButton6, "SpeedButton6", "Rename Folder...", QStyle::SP_FileDialogDetailedView},
                               {&SpeedButton4, "SpeedButton4", "Delete Folder", QStyle::SP_TrashIcon}}));
    ComboBox2 = Named(new QComboBox(page), "ComboBox2");
    ComboBox2->setToolTip(QStringLiteral("Folder history"));
    ComboBox2->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(ComboBox2);
    Treeview1 = Named(new TShellTree(page), "Treeview1");
    column->addWidget(Treeview1, 1);

    // Only refresh and properties are connected here. The browse, rename and delete buttons get
    // their handlers in AttachFolderCommands.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    // activated is emitted for a choice made by the user, not when code sets the index, so
    // updating the history does not browse anywhere.
    connect(ComboBox2, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBox2Click(); });
    Treeview1->OnChange = [this] { Treeview1Change(); };
    return page;
}

QWidget* TForm1::BuildArchivePage()
{
    auto* page = Named(new QWidget, "TabSheet2");
    auto* column = Column(page, 2, 2);
    column->addLayout(
        ToolRow(page,
                {{&ToolButton1, "ToolButton1", "Refresh", QStyle::SP_BrowserReload},
                 {&ExpButtonProperties, "ExpButtonProperties", "Folder Properties...", QStyle::SP_FileDialogInfoView},
                 {&ToolButton5, "ToolButton5", "Create New Archive", QStyle::SP_FileDialogNewFolder},
                 {&ToolButton10, "ToolButton10", "Delete Album(s)", QStyle::SP_TrashIcon}}));

    ListView1 = Named(new QListWidget(page), "ListView1");
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setFlow(QListView::LeftToRight);
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setGridSize(QSize(64, 56));
    ListView1->setMovement(QListView::Static);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Leaves room for one row of the 56 pixel grid.
    ListView1->setFixedHeight(68);
    column->addWidget(ListView1);
    Label5 = Named(new QLabel(QStringLiteral("  Album(s) on selected disk"), page), "Label5");
    column->addWidget(Label5);
    ComboBox1 = Named(new QComboBox(page), "ComboBox1");
    ComboBox1->setToolTip(QStringLiteral("Album history"));
    ComboBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(ComboBox1);
    ExplorerTree = Named(new TShellTree(page), "ExplorerTree");
    // The archive tree starts out empty, and RefreshTrees passes over it as long as it has no
    // top-level item.
    ExplorerTree->ClearTree();
    column->addWidget(ExplorerTree, 1);

    // The buttons for a new archive and for deleting albums are connected in AttachFolderCommands.
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ExpButtonProperties, &QToolButton::clicked, this, [this] { ExpButtonPropertiesClick(); });
    // Also emitted when code selects a drive, so the setCurrentRow calls in ToolButton5Click and
    // ToolButton10Click reach ListView1Change as a click does.
    connect(ListView1, &QListWidget::itemSelectionChanged, this, [this] { ListView1Change(); });
    // Qt delivers a list's mouse events to its viewport, so the viewport is watched, not the list
    // itself.
    new PointerMoves(ListView1->viewport(), [this](int x, int y) { ListView1MouseMove(x, y); });
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBox1Click(); });
    ExplorerTree->OnChange = [this] { ExplorerTreeChange(); };
    return page;
}

QWidget* TForm1::BuildPreviewPane()
{
    // Creates no controls: Panel3 must exist before this runs, and the members are shortcuts to
    // the parts it and its video panel hold. The form should not delete them.
    Panel24 = Panel3->NameBar();
    Panel18 = Panel3->PicturePlace();
    Image1 = Panel3->Picture();
    Panel22 = Panel3->DetailsPlace();
    Label6 = Panel3->Details();
    Gauge1 = Panel3->LoadGauge();
    Panel25 = Panel3->Video();
    VideoWindow1 = Panel25->VideoWindow();
    VideoWindow1->setContextMenuPolicy(Qt::CustomContextMenu);
    TrackBar = Panel25->SeekBar();
    Panel26 = Panel25->Strip();
    btPlay = Panel25->PlayButton();
    btPause = Panel25->PauseButton();
    btStop = Panel25->StopButton();
    SpeedButton2 = Panel25->RewindButton();
    btFullScreen = Panel25->FullScreenButton();
    SoundLevel = Panel25->SoundLevel();
    Label7 = Panel25->Duration();
    // Play with no file rendered shows the focused entry again; the menu's
    // "Full Screen" shows the mode as the button does.
    Panel25->OnReopen = [this] { ThumbListViewClick(); };
    Panel25->OnFullScreen = [this](bool full) { FullScreen1->setChecked(full); };
    return Panel3;
}

QWidget* TForm1::BuildCentre()
{
    // Says nothing until a folder is chosen.
    Panel2 = Named(new TPanel(QString()), "Panel2");
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->SetColors(Qt::white, QColor(0x60, 0x60, 0x60));
    auto* column = Column(Panel2, 1, 0);

    Panel10 = Named(new QWidget(Panel2), "Panel10");
    auto* bar = Row(0, 0);
    Panel10->setLayout(bar);
    LMDGlyphLabel2
        = StepLabel(Panel10, "LMDGlyphLabel2", QStringLiteral("2. Select file(s) and perform necessary operation..."));
    bar->addWidget(LMDGlyphLabel2, 1);
    Panel23 = Named(new QWidget(Panel10), "Panel23");
    auto* breakRow = Row(2, 0);
    Panel23->setLayout(breakRow);
    BreakButton = Named(new TButton(QStringLiteral("Break"), Panel23), "BreakButton");
    // In a dialog a push button is otherwise a candidate for the Enter key, which would then stop
    // a running command by accident.
    BreakButton->setAutoDefault(false);
    BreakButton->setIcon(StandardIcon(QStyle::SP_BrowserStop));
    BreakButton->setToolTip(QStringLiteral("Stop the running command"));
    connect(BreakButton, &QPushButton::clicked, this, [this] { BreakButtonClick(); });
    breakRow->addWidget(BreakButton);
    bar->addWidget(Panel23);
    Panel23->setVisible(false);  // shown while a batch runs
    column->addWidget(Panel10);

    ThumbListView = Named(new TThumbList(Panel2), "ThumbListView");
    ThumbListView->OnDrawItem = [this](TCanvas& canvas, int index, const TRect& rect, bool selected) {
        // The column width is read at each drawing, so a change of it takes effect with the next
        // repaint.
        ThumbListView1DrawItem(canvas, index, rect, selected, ThumbListView->ColumnWidth());
    };
    ThumbListView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ThumbListView, &QListWidget::itemClicked, this, [this] { ThumbListViewClick(); });
    connect(ThumbListView, &QListWidget::currentRowChanged, this, [this](int) {
        // Keys move the focus here; a click previews through itemClicked. The
        // key changes the selection after the focus: the preview waits for it,
        // so that its focus rule sees the selection the key made.
        if (ThumbListView->hasFocus() && updateHolds_ == 0 && QApplication::mouseButtons() == Qt::NoButton)
            QMetaObject::invokeMethod(
                this, [this] { ThumbListViewClick(); }, Qt::QueuedConnection);
    });
    // Keys change the selection after the focus: the count follows them as it follows clicks.
    connect(ThumbListView, &QListWidget::itemSelectionChanged, this, [this] {
        // The mouse is not ruled out here as it is for the preview, so a selection changed by a
        // click is counted as well.
        if (ThumbListView->hasFocus() && updateHolds_ == 0)
            ShowSelectedCount();
    });
    ThumbListView->hide();
    column->addWidget(ThumbListView, 1);
    // Holds the heading at the top while the list is hidden. Once the list shows, its stretch
    // factor of 1 beats the 0 of this space, and it fills the panel.
    column->addStretch();

    // The work display's panels over the list; its status bar gauge joins the status bar.
    work_ = std::make_unique<WorkDisplay>(Panel2);
    // This member and those filled below point at parts of work_, so they are good only as long as
    // it is; replacing work_ would mean fetching them again.
    Panel14 = work_->InfoPanel();
    InfoLabel = work_->InfoLabel();
    Panel19 = work_->WorkPanel();
    Panel28 = work_->PicturePlace();
    Image2 = work_->WorkPicture();
    Panel29 = work_->GaugePlace();
    ProgressBar1 = work_->PictureGauge();
    ProgressBar = work_->Progress();
    // The resize handlers are set after the pointers above, so a first resize finds them filled.
    Panel19->OnResize = [this] { Panel19Resize(); };
    Panel2->OnResize = [this] { Panel2Resize(); };
    return Panel2;
}

QWidget* TForm1::BuildStatusBar()
{
    sPanel1 = Named(new QWidget(this), "sPanel1");
    sPanel1->setFixedHeight(24);
    auto* row = Row(2, 4);
    sPanel1->setLayout(row);
    // A width above zero makes a fixed label with no stretch; zero makes one that shares the spare
    // width. So sPanel2 stays at 150 pixels while sPanel4 grows with the window.
    auto panel = [this, row](const char* name, int width) {
        auto* label = Named(new QLabel(sPanel1), name);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        if (width > 0)
            label->setFixedWidth(width);
        row->addWidget(label, width > 0 ? 0 : 1);
        return label;
    };
    sPanel2 = panel("sPanel2", 150);
    sPanel3 = panel("sPanel3", 170);
    sPanel4 = panel("sPanel4", 0);
    sPanel5 = panel("sPanel5", 0);
    // The order text is always whole; the archive path gives way to it.
    sPanel5->setMinimumWidth(200);
    // Takes back the stretch of 1 that the helper gave for width 0, which leaves sPanel4 alone to
    // take the spare width.
    row->setStretchFactor(sPanel5, 0);
    sPanel6 = Named(new QWidget(sPanel1), "sPanel6");
    AttributesBox = Named(new QCheckBox(QStringLiteral("Attributes"), sPanel6), "AttributesBox");
    AttributesBox->setChecked(true);
    Column(sPanel6)->addWidget(AttributesBox);
    row->addWidget(sPanel6);
    sPanel7 = Named(new QWidget(sPanel1), "sPanel7");
    sPanel7->setFixedWidth(160);
    // Adding the bar to this layout gives it sPanel7 as its new parent, taking it out of the work
    // display, while ProgressBar goes on pointing at it.
    Column(sPanel7)->addWidget(ProgressBar);
    row->addWidget(sPanel7);
    // clicked comes from the user's action and not from setChecked, so the starting state set
    // above does not run the handler.
    connect(AttributesBox, &QCheckBox::clicked, this, [this] { AttributesBoxClick(); });
    return sPanel1;
}
