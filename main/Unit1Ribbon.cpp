// The ribbon with its ten pages of command buttons, the common menu and the
// popup menus, and the way commands of later work attach to them.
#include "main/ThumbList.h"
#include "main/Unit1.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVideoWidget>
#include <QWheelEvent>

namespace {

using SP = QStyle::StandardPixmap;

// One button of the ribbon. BuildRibbon gives the button this name, and its find lambda looks
// buttons up by it; the caption is shown through RibbonCaption and in full as the tooltip.
struct RibbonCommand {
    const char* name;
    const char* caption;
    SP icon;
};

// One tab with its buttons in display order. The caption goes to addTab, where Qt takes a single &
// as a shortcut mark, so a visible ampersand is written && as in "Sort && Find".
struct RibbonPage {
    const char* name;
    const char* caption;
    std::vector<RibbonCommand> commands;
};

// The pages in their order; every button is created disabled and is enabled
// when its command attaches.
const std::vector<RibbonPage>& RibbonPages()
{
    // Built on the first call and kept for the whole run, so the reference returned stays valid.
    static const std::vector<RibbonPage> pages = {
        {"TabSheet21", "Files",
         {{"ToolButton2", "Open...", SP::SP_DialogOpenButton},
          {"ToolButton12", "Save As...", SP::SP_DialogSaveButton},
          {"ToolButton9", "Copy File(s)", SP::SP_FileLinkIcon},
          {"MoveFileButton", "Move File(s)", SP::SP_ArrowForward},
          {"ToolButton17", "Rename File(s)", SP::SP_FileDialogDetailedView},
          {"ToolButton19", "Delete File(s)", SP::SP_TrashIcon},
          {"ToolButton18", "Copy Image to Clipboard", SP::SP_FileDialogContentsView},
          {"ToolButton43", "Paste Image from Clipboard...", SP::SP_FileDialogNewFolder},
          {"ToolButton11", "Select All", SP::SP_DialogApplyButton},
          {"ToolButton39", "Full Screen", SP::SP_TitleBarMaxButton},
          {"ToolButton29", "View Slideshow", SP::SP_MediaPlay},
          {"ToolButton27", "View Exif", SP::SP_MessageBoxInformation}}},
        {"TabSheet22", "Sort && Find",
         {{"ToolButton22", "Sort Ascending", SP::SP_ArrowUp},
          {"ToolButton23", "Sort Descending", SP::SP_ArrowDown},
          {"ToolButton26", "Find in List...", SP::SP_FileDialogListView},
          {"ToolButton7", "Find Similar Image(s)", SP::SP_FileDialogContentsView},
          {"ToolButton66", "Sort by Similarity", SP::SP_FileDialogDetailedView},
          {"ToolButton52", "Calendar...", SP::SP_FileDialogInfoView},
          {"ToolButton57", "Find Images on Disk...", SP::SP_DriveHDIcon}}},
        {"TabSheet23", "Flip",
         {{"ToolButton40", "Flip Vertical", SP::SP_ToolBarVerticalExtensionButton},
          {"ToolButton41", "Flip Horizontal", SP::SP_ToolBarHorizontalExtensionButton},
          {"ToolButton45", "Turn Left", SP::SP_ArrowLeft},
          {"ToolButton46", "Turn Right", SP::SP_ArrowRight}}},
        {"TabSheet24", "Color",
         {{"ToolButton38", "Brightness...", SP::SP_DialogYesButton},
          {"ToolButton60", "Contrast...", SP::SP_DialogNoButton},
          {"ToolButton61", "Saturation...", SP::SP_DialogResetButton},
          {"ToolButton62", "Gamma...", SP::SP_DialogHelpButton},
          {"ToolButton63", "Color Balance...", SP::SP_DialogApplyButton},
          {"ToolButton47", "Auto Contrast", SP::SP_BrowserReload},
          {"ToolButton73", "Histogram...", SP::SP_FileDialogInfoView}}},
        {"TabSheet25", "Tools",
         {{"ToolButton4", "Resize...", SP::SP_TitleBarNormalButton},
          {"ToolButton42", "Crop Board...", SP::SP_TitleBarShadeButton},
          {"ToolButton48", "Red Eye...", SP::SP_MessageBoxWarning},
          {"ToolButton16", "Remove Noise...", SP::SP_DialogDiscardButton},
          {"ToolButton32", "Filters...", SP::SP_FileDialogListView},
          {"ToolButton35", "Convert...", SP::SP_DialogSaveButton},
          {"ToolButton49", "Add Canvas...", SP::SP_TitleBarMaxButton},
          {"ToolButton53", "Add Text/Date...", SP::SP_FileDialogDetailedView}}},
        {"TabSheet26", "Design",
         {{"ToolButton20", "Little Painter...", SP::SP_DesktopIcon},
          {"ToolButton21", "Mask Effects...", SP::SP_TitleBarContextHelpButton},
          {"ToolButton33", "Section Image...", SP::SP_FileDialogListView},
          {"ToolButton75", "Create Image List...", SP::SP_FileDialogContentsView},
          {"ToolButton13", "Series in One...", SP::SP_ComputerIcon}}},
        {"TabSheet27", "Video",
         {{"ToolButton54", "Video Grabber...", SP::SP_MediaSeekForward},
          {"ToolButton55", "Capture as Images...", SP::SP_MediaVolume},
          {"ToolButton56", "Capture as Film...", SP::SP_MediaPlay},
          {"ToolButton58", "Film Clip...", SP::SP_MediaSkipForward}}},
        {"TabSheet28", "Scan && Print",
         {{"ToolButton50", "Acquire...", SP::SP_DriveFDIcon},
          {"ToolButton37", "Print Image(s)...", SP::SP_FileIcon},
          {"ToolButton30", "Print Thumbnails...", SP::SP_FileDialogContentsView},
          {"ToolButton24", "WallPaper...", SP::SP_DesktopIcon},
          {"ToolButton25", "ScreenShot...", SP::SP_ComputerIcon},
          {"ToolButton67", "Create Exe", SP::SP_DriveCDIcon},
          {"ToolButton68", "Internet Search...", SP::SP_DriveNetIcon}}},
        {"TabSheet29", "Preferences",
         {{"ToolButton14", "Program...", SP::SP_FileDialogDetailedView},
          {"ToolButton31", "Edit Quick Save Manager...", SP::SP_DirOpenIcon}}},
        {"TabSheet30", "Help",
         {{"ToolButton152", "Help", SP::SP_DialogHelpButton},
          {"ToolButton153", "About", SP::SP_MessageBoxInformation}}},
    };
    return pages;
}

// A long caption goes on two lines, split at the blank nearest its middle.
QString RibbonCaption(const char* caption)
{
    QString text = QString::fromLatin1(caption);
    // Up to 12 characters stay on one line; "Brightness..." has 13 but no blank, so best stays -1
    // and it is left whole too.
    if (text.size() <= 12)
        return text;
    int best = -1;
    for (int i = 0; i < text.size(); ++i) {
        // The strict comparison keeps the earlier of two equally near blanks. "Copy Image to
        // Clipboard" has 23 characters and the middle 11; the blanks at 4, 10 and 13 are 7, 1 and
        // 2 away, so it splits after "Copy Image".
        if (text[i] == QLatin1Char(' ') && (best < 0 || qAbs(i - text.size() / 2) < qAbs(best - text.size() / 2)))
            best = i;
    }
    if (best >= 0)
        text[best] = QLatin1Char('\n');
    return text;
}

// Both flags are dynamic properties on the control itself, so AttachCommand and SetCommandRule can
// come in either order and each finds what the other stored.
constexpr char AttachedProperty[] = "pixvaleAttached";
constexpr char RuleProperty[] = "pixvaleRule";

// QObject has no setEnabled that QWidget and QAction could share, so the type is tested here; an
// object of another kind is passed over.
void SetControlEnabled(QObject* control, bool enabled)
{
    if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setEnabled(enabled);
    else if (auto* action = qobject_cast<QAction*>(control))
        action->setEnabled(enabled);
}

// The ribbon's wheel paging and dragging across its tabs.
class RibbonFilter : public QObject {
public:
    // Being a child of the ribbon, the filter is deleted with it; BuildRibbon installs it on the
    // tab bar, not on the pages.
    RibbonFilter(TForm1* form, QTabWidget* ribbon)
        : QObject(ribbon), form_(form), ribbon_(ribbon)
    {
    }

protected:
    // Watches the tab bar's events. The wheel is consumed; press, move and release are only
    // observed and go on to the tab bar, so ordinary clicking of tabs still works.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Wheel:
            ribbon_->setFocus();
            form_->FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
            // Passing the wheel on would let QTabBar change the page a second time.
            return true;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                dragging_ = true;
            ribbon_->setFocus();
            break;
        case QEvent::MouseMove:
            ribbon_->setFocus();
            // Mouse tracking sends moves with no button down too, so dragging_ decides whether the
            // page follows the pointer.
            if (dragging_) {
                // The position is relative to the tab bar, the object watched, which is what tabAt
                // expects; it gives -1 beside the tabs.
                const int tab = ribbon_->tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
                if (tab >= 0 && tab != ribbon_->currentIndex())
                    ribbon_->setCurrentIndex(tab);
            }
            break;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    TForm1* form_;
    QTabWidget* ribbon_;
    bool dragging_ = false;
};

} // namespace

// Builds the ribbon from the table and returns its panel for the caller to place. BuildMenus uses
// CommonButton and the ToolButton members set here, so this has to run first.
QWidget* TForm1::BuildRibbon()
{
    Panel100 = Named(new QWidget(this), "Panel100");
    auto* row = new QHBoxLayout(Panel100);
    row->setContentsMargins(2, 2, 2, 0);
    row->setSpacing(4);
    PageControl21 = Named(new QTabWidget(Panel100), "PageControl21");
    PageControl21->setFixedHeight(104);
    PageControl21->setFocusPolicy(Qt::StrongFocus);
    for (const RibbonPage& page : RibbonPages()) {
        // Made without a parent; addTab below hands the sheet to the tab widget, which then owns
        // it.
        auto* sheet = Named(new QWidget, page.name);
        auto* buttons = new QHBoxLayout(sheet);
        buttons->setContentsMargins(4, 2, 4, 2);
        buttons->setSpacing(2);
        for (const RibbonCommand& command : page.commands) {
            auto* button = Named(new QToolButton(sheet), command.name);
            button->setText(RibbonCaption(command.caption));
            button->setToolTip(QString::fromLatin1(command.caption));
            button->setIcon(QApplication::style()->standardIcon(command.icon));
            button->setIconSize(QSize(24, 24));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setAutoRaise(true);
            button->setMinimumWidth(64);
            button->setEnabled(false);
            buttons->addWidget(button);
        }
        buttons->addStretch();
        PageControl21->addTab(sheet, QString::fromLatin1(page.caption));
    }
    auto* filter = new RibbonFilter(this, PageControl21);
    PageControl21->tabBar()->installEventFilter(filter);
    PageControl21->tabBar()->setMouseTracking(true);
    // Keeps ribbonPage_ in step however the page was changed, by click, drag or wheel, so that
    // FormMouseWheel counts from the page on show.
    connect(PageControl21, &QTabWidget::currentChanged, this, [this](int index) { ribbonPage_ = index; });
    row->addWidget(PageControl21, 1);

    CommonButton = Named(new QToolButton(Panel100), "CommonButton");
    CommonButton->setText(QStringLiteral("Common..."));
    CommonButton->setIcon(QApplication::style()->standardIcon(SP::SP_FileDialogDetailedView));
    CommonButton->setIconSize(QSize(28, 28));
    CommonButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    CommonButton->setPopupMode(QToolButton::InstantPopup);
    CommonButton->setAutoRaise(true);
    CommonButton->setMinimumWidth(76);
    row->addWidget(CommonButton, 0, Qt::AlignBottom);

    // findChild searches the sheets below the tab widget by object name and gives null when no
    // button matches, so these names must stay the same as in RibbonPages; AttachCommand uses the
    // pointer without a test.
    auto find = [this](const char* name) { return PageControl21->findChild<QToolButton*>(QString::fromLatin1(name)); };
    ToolButton11 = find("ToolButton11");
    ToolButton14 = find("ToolButton14");
    ToolButton27 = find("ToolButton27");
    ToolButton152 = find("ToolButton152");
    ToolButton153 = find("ToolButton153");
    MoveFileButton = find("MoveFileButton");
    return Panel100;
}

// Creates the common menu and the popup menus, then attaches the commands that belong to this
// window. The ribbon, ThumbListView, VideoWindow1 and both combo boxes must exist before it runs,
// as it hangs actions and connections on them.
void TForm1::BuildMenus()
{
    CommonPopupMenu = Named(new QMenu(this), "CommonPopupMenu");
    PasteImage1 = Named(CommonPopupMenu->addAction(QStringLiteral("Paste Image")), "PasteImage1");
    PasteImage1->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    PasteImage1->setEnabled(false);
    Refresh1 = Named(CommonPopupMenu->addAction(QApplication::style()->standardIcon(SP::SP_BrowserReload), QStringLiteral("Refresh")), "Refresh1");
    Refresh1->setShortcut(QKeySequence(Qt::Key_F5));
    auto* selectAll2 = Named(CommonPopupMenu->addAction(QStringLiteral("Select All")), "SelectAll2");
    CommonPopupMenu->addSeparator();
    auto* program = Named(CommonPopupMenu->addAction(QStringLiteral("Program...")), "Program1");
    program->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    auto* help3 = Named(CommonPopupMenu->addAction(QStringLiteral("Help")), "Help3");
    auto* about2 = Named(CommonPopupMenu->addAction(QStringLiteral("About")), "About2");
    CommonPopupMenu->addSeparator();
    Exit1 = Named(CommonPopupMenu->addAction(QApplication::style()->standardIcon(SP::SP_DialogCloseButton), QStringLiteral("Exit")), "Exit1");
    Exit1->setShortcut(QKeySequence(QStringLiteral("Alt+X")));
    CommonButton->setMenu(CommonPopupMenu);
    // Adding the actions to the window as well keeps their shortcuts working while the menu is
    // closed; the entries left out have no shortcut.
    addActions({PasteImage1, Refresh1, program, Exit1});

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    SelectAll1 = Named(PopupMenu1->addAction(QStringLiteral("Select All")), "SelectAll1");
    SelectAll1->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    MoveFiles2 = Named(PopupMenu1->addAction(QStringLiteral("Move File(s)")), "MoveFiles2");
    MoveFiles2->setEnabled(false);
    ThumbListView->addAction(SelectAll1);
    // A scroll area reports the position in viewport coordinates, hence the mapping through
    // viewport(). The signal comes only under the Qt::CustomContextMenu policy.
    connect(ThumbListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ThumbListView->viewport()->mapToGlobal(at)); });

    PopupMenu20 = Named(new QMenu(this), "PopupMenu20");
    auto* play = PopupMenu20->addAction(QStringLiteral("Play"));
    play->setShortcut(QKeySequence(Qt::Key_F1));
    auto* pause = PopupMenu20->addAction(QStringLiteral("Pause"));
    auto* stop = PopupMenu20->addAction(QStringLiteral("Stop"));
    stop->setShortcut(QKeySequence(Qt::Key_F2));
    FullScreen1 = Named(PopupMenu20->addAction(QStringLiteral("Full Screen")), "FullScreen1");
    FullScreen1->setShortcut(QKeySequence(Qt::Key_Escape));
    FullScreen1->setCheckable(true);
    // With this context F1, F2 and Escape act only while the video window or a child of it has the
    // focus; the default context would take them from the whole main window. Pause has no shortcut
    // and is left out.
    for (QAction* action : {play, stop, FullScreen1})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    VideoWindow1->addActions({play, stop, FullScreen1});
    connect(play, &QAction::triggered, this, [this] { btPlayClick(); });
    connect(pause, &QAction::triggered, this, [this] { btPauseClick(); });
    connect(stop, &QAction::triggered, this, [this] { btStopClick(); });
    connect(FullScreen1, &QAction::triggered, this, [this] { btFullScreenClick(); });
    connect(VideoWindow1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu20->popup(VideoWindow1->mapToGlobal(at)); });

    PopupMenu23 = Named(new QMenu(this), "PopupMenu23");
    CopyItems1 = Named(PopupMenu23->addAction(QStringLiteral("Copy Items")), "CopyItems1");
    CopyItems1->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    // One action serves both combo boxes, and the narrow context keeps Ctrl+C from being taken
    // while the focus is elsewhere.
    CopyItems1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(CopyItems1, &QAction::triggered, this, [this] { CopyItems1Click(); });
    for (QComboBox* combo : {ComboBox2, ComboBox1}) {
        combo->addAction(CopyItems1);
        connect(combo, &QWidget::customContextMenuRequested, this,
                [this, combo](const QPoint& at) { PopupMenu23->popup(combo->mapToGlobal(at)); });
    }

    // The commands built with this window.
    AttachCommand(ToolButton11, [this] { ToolButton11Click(); });
    // The button and the menu entries share one handler but are attached one by one, because the
    // attached mark and the rule belong to each control.
    AttachCommand(SelectAll1, [this] { ToolButton11Click(); });
    AttachCommand(selectAll2, [this] { ToolButton11Click(); });
    AttachCommand(ToolButton14, [this] { ToolButton14Click(); });
    AttachCommand(program, [this] { ToolButton14Click(); });
    AttachCommand(ToolButton152, [this] { ToolButton152Click(); });
    AttachCommand(help3, [this] { ToolButton152Click(); });
    AttachCommand(ToolButton153, [this] { ToolButton153Click(); });
    AttachCommand(about2, [this] { ToolButton153Click(); });
    AttachCommand(Refresh1, [this] { Cat.RefreshButtonClick(); });
    AttachCommand(Exit1, [this] { Exit1Click(); });
}

// Connects the handler to a button's click or an action's trigger, marks the control as attached
// and enables it if its rule allows. The handler runs inside HandleExceptions, since Qt does not
// support exceptions thrown out of a slot. Each call adds a connection, so attaching a control
// twice would run both handlers.
void TForm1::AttachCommand(QObject* control, std::function<void()> handler)
{
    control->setProperty(AttachedProperty, true);
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::clicked, this, [handler] { Application->HandleExceptions(handler); });
    else if (auto* action = qobject_cast<QAction*>(control))
        connect(action, &QAction::triggered, this, [handler] { Application->HandleExceptions(handler); });
    // An unset rule reads as an invalid QVariant and counts as allowed; a rule of false set
    // earlier keeps the control disabled even now that it has a command.
    const QVariant rule = control->property(RuleProperty);
    SetControlEnabled(control, !rule.isValid() || rule.toBool());
}

bool TForm1::CommandAttached(QObject* control) const { return control->property(AttachedProperty).toBool(); }

// Stores the rule before applying it, so a control with no command yet stays disabled but
// AttachCommand finds the rule later. Enabled means rule and attached both hold.
void TForm1::SetCommandRule(QObject* control, bool rule)
{
    control->setProperty(RuleProperty, rule);
    SetControlEnabled(control, rule && CommandAttached(control));
}

// Steps one page per call whatever the size of delta, wrapping at both ends: with ten pages a
// negative delta goes from 0 to 9 and a positive one from 9 to 0. A delta of 0 leaves the page.
void TForm1::FormMouseWheel(int delta)
{
    const int pages = PageControl21->count();
    if (delta < 0)
        ribbonPage_ = ribbonPage_ <= 0 ? pages - 1 : ribbonPage_ - 1;
    else if (delta > 0)
        ribbonPage_ = ribbonPage_ >= pages - 1 ? 0 : ribbonPage_ + 1;
    PageControl21Change();
}

void TForm1::PageControl21Change() { PageControl21->setCurrentIndex(ribbonPage_); }
