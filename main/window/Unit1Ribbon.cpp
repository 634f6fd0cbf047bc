// The ribbon with its ten pages of command buttons, its page switching, and
// the commands by handler name that its buttons and the menus run.
#include "main/window/Unit1.h"
#include "platform/forms/StandardIcon.h"
#include "platform/forms/ThemeIcon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

namespace {

using SP = QStyle::StandardPixmap;

// One button of the ribbon. The name becomes the button's object name and, with "Click" added, the
// handler name its command is attached under, so renaming an entry here means changing the
// matching AttachCommand calls and BuildRibbon's lookups too.
struct RibbonCommand {
    const char* name;
    const char* caption;
    const char* icon;  // its freedesktop icon name (docs/icons.md)
};

// One tab, its buttons listed from left to right. The caption goes to the tab as it stands, where
// Qt reads a single ampersand as a shortcut mark; that is why "Sort && Find" doubles it to show
// one.
struct RibbonPage {
    const char* name;
    const char* caption;
    std::vector<RibbonCommand> commands;
};

// The pages in their order. A button is named after its command's handler
// (ToolButton61 runs ToolButton61Click); every button is created disabled and
// is enabled when its command attaches.
const std::vector<RibbonPage>& RibbonPages()
{
    // Built on the first call and kept for the life of the program, so the returned reference and
    // its strings stay valid. Button names must be unique across all pages, because BuildRibbon
    // looks some of them up by name alone.
    static const std::vector<RibbonPage> pages = {
        {"TabSheet21",
         "Files",
         {{"ToolButton61", "Open...", "document-open"},
          {"ToolButton62", "Save As...", "document-save-as"},
          {"CopyFileButton", "Copy...", "document-send"},
          {"MoveFileButton", "Move...", "go-jump"},
          {"RenameButton", "Rename...", "accessories-text-editor"},
          {"ToolButton63", "Copy File(s)", "edit-copy"},
          {"ToolButton60", "Paste File(s)", "edit-paste"},
          {"DeleteButton", "Delete", "edit-delete"},
          {"ToolButton18", "Copy Image to Clipboard", "image-x-generic"},
          {"ToolButton43", "Paste Image from Clipboard...", "insert-image"},
          {"ToolButton11", "Select All", "edit-select-all"},
          {"CompareButton", "Compare Images...", "view-dual-symbolic"},
          {"ToolButton29", "View Slideshow", "x-office-presentation"},
          {"ToolButton27", "View Exif", "document-properties"}}},
        {"TabSheet22",
         "Sort && Find",
         {{"ToolButton22", "Sort Ascending", "view-sort-ascending"},
          {"ToolButton23", "Sort Descending", "view-sort-descending"},
          {"ToolButton7", "Find Duplicate", "edit-copy"},
          {"ToolButton66", "Sort by Similarity", "emblem-photos"},
          {"ToolButton26", "Find in Files...", "edit-find"},
          {"ToolButton52", "Calendar...", "x-office-calendar"},
          {"ToolButton57", "Find on Disk...", "folder-saved-search"}}},
        {"TabSheet23",
         "Flip",
         {{"ToolButton2", "Vertically", "object-flip-vertical"},
          {"ToolButton9", "Horizontally", "object-flip-horizontal"},
          {"ToolButton12", "Left", "object-rotate-left"},
          {"ToolButton17", "Right", "object-rotate-right"}}},
        {"TabSheet24",
         "Color",
         {{"ToolButton38", "Brightness...", "display-brightness-symbolic"},
          {"ToolButton39", "Contrast...", "night-light-symbolic"},
          {"ToolButton41", "Gamma...", "daytime-sunset-symbolic"},
          {"ToolButton40", "Saturation...", "preferences-desktop-theme"},
          {"ToolButton46", "Color Balance...", "preferences-color-symbolic"}}},
        {"TabSheet25",
         "Tools",
         {{"ToolButton45", "Gistogramm", "x-office-spreadsheet"},
          {"ToolButton47", "Auto Contrast", "system-run"},
          {"ToolButton32", "Filters...", "applications-science"},
          {"ToolButton16", "Remove Noise...", "edit-clear-all"},
          {"ToolButton4", "Resize...", "view-fullscreen"},
          {"ToolButton48", "Red Eye...", "view-reveal-symbolic"},
          {"ToolButton19", "Crop Board...", "edit-cut"},
          {"ToolButton53", "Add Text...", "insert-text"},
          {"ToolButton35", "Convert...", "emblem-synchronizing"}}},
        {"TabSheet26",
         "Design",
         {{"ToolButton73", "Little Painter...", "applications-graphics"},
          {"ToolButton49", "Add Canvas...", "zoom-fit-best"},
          {"ToolButton21", "Mask Effects...", "x-office-drawing"},
          {"ToolButton33", "Section Image...", "view-grid-symbolic"},
          {"ToolButton75", "Create Image List...", "folder-pictures"},
          {"ToolButton13", "Series in One...", "view-paged-symbolic"}}},
        {"TabSheet27",
         "Video",
         {{"ToolButton68", "Simple Grabber...", "camera-web"},
          {"ToolButton134", "Capture As Images...", "camera-photo"},
          {"ToolButton135", "Capture As Film Clip...", "camera-video"},
          {"ToolButton55", "Create Film Clip...", "video-x-generic"}}},
        {"TabSheet28",
         "Scan && Print",
         {{"ToolButton50", "Acquire...", "scanner"},
          {"InternetButton", "Find in Internet...", "web-browser"},
          {"ToolButton37", "Print Image(s)...", "document-print"},
          {"ToolButton30", "Print Thumbnails...", "printer"},
          {"ToolButton24", "WallPaper...", "preferences-desktop-wallpaper"},
          {"ToolButton25", "ScreenShot...", "applets-screenshooter"},
          {"ToolButton67", "Create Exe", "application-x-executable"}}},
        {"TabSheet29",
         "Preferences",
         {{"ToolButton14", "Program...", "preferences-system"},
          {"ToolButton31", "Edit Quick Save Manager...", "preferences-other"}}},
        {"TabSheet30", "Help", {{"ToolButton152", "Help", "help-contents"}, {"ToolButton153", "About", "help-about"}}},
    };
    return pages;
}

// A long caption goes on two lines, split at the blank nearest its middle, so
// that a full page of buttons fits the window with every caption in full.
QString TwoLineCaption(const char* caption)
{
    QString text = QString::fromLatin1(caption);
    // Nine characters or fewer stay on one line: "Open..." has seven and is kept, "Save As..." has
    // ten and is split.
    if (text.size() <= 9)
        return text;
    int best = -1;
    for (int i = 0; i < text.size(); ++i) {
        // "Copy Image to Clipboard" has 23 characters, so its middle is 11. The blanks at 4, 10
        // and 13 lie 7, 1 and 2 away, and the one at 10 wins, giving "Copy Image" over "to
        // Clipboard". On a tie the earlier blank is kept.
        if (text[i] == QLatin1Char(' ') && (best < 0 || qAbs(i - text.size() / 2) < qAbs(best - text.size() / 2)))
            best = i;
    }
    // A long caption without a blank, such as "Brightness...", leaves best at -1 and stays on one
    // line.
    if (best >= 0)
        text[best] = QLatin1Char('\n');
    return text;
}

// The ribbon's wheel paging and dragging across its tabs.
class RibbonFilter : public QObject {
public:
    // The ribbon is the parent of the filter and deletes it; the form is only pointed to.
    RibbonFilter(TForm1* form, QTabWidget* ribbon) : QObject(ribbon), form_(form), ribbon_(ribbon) {}

protected:
    // Sees the tab bar's events before the tab bar does. Returning true keeps an event from it,
    // returning false lets it go on as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Wheel:
            ribbon_->setFocus();
            form_->FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
            // The wheel event ends here; otherwise the tab bar's own wheel handling could change
            // the page a second time.
            return true;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                dragging_ = true;
            ribbon_->setFocus();
            break;
        case QEvent::MouseMove:
            ribbon_->setFocus();
            // Mouse tracking is on, so moves arrive with no button held as well. Only a drag begun
            // with the left button may change the page.
            if (dragging_) {
                const int tab = ribbon_->tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
                // tabAt gives -1 when the pointer is beside the tabs, and then the page stays as
                // it is.
                if (tab >= 0 && tab != ribbon_->currentIndex())
                    ribbon_->setCurrentIndex(tab);
            }
            break;
        case QEvent::MouseButtonRelease: dragging_ = false; break;
        default: break;
        }
        return false;
    }

private:
    TForm1* form_;
    QTabWidget* ribbon_;
    bool dragging_ = false;
};

}  // namespace

// The width at which the widest page shows without scrolling. It measures the row inside each
// scroll area, since a scroll area's own size hint does not stand for its full contents. With
// margins of 2, spacing 4, a style frame of 1, a widest page of 900 and a Common button of 80 the
// result is 2 + 900 + 4 + 4 + 80 + 2 = 992. BuildRibbon must have run before.
int TForm1::RibbonRowWidth() const
{
    int page = 0;
    for (int i = 0; i < PageControl21->count(); ++i) {
        if (const auto* scroller = qobject_cast<const QScrollArea*>(PageControl21->widget(i)))
            page = std::max(page, scroller->widget()->sizeHint().width());
    }
    const QMargins margins = Panel100->layout()->contentsMargins();
    // The tab widget's pane around a page and its frame, on both sides.
    const int frame = 4 * PageControl21->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, PageControl21);
    return margins.left() + page + frame + Panel100->layout()->spacing() + CommonButton->sizeHint().width()
        + margins.right();
}

// Creates the panel, one scrollable sheet of buttons for each entry of RibbonPages, and the Common
// button to the right of the tabs, where it stays in view on every page. The widgets belong to
// their Qt parents. Members such as CommonButton and ToolButton11 are set here, so code that uses
// them must run later.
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
        auto* sheet = Named(new QWidget, page.name);
        auto* buttons = new QHBoxLayout(sheet);
        buttons->setContentsMargins(4, 2, 4, 2);
        buttons->setSpacing(2);
        for (const RibbonCommand& command : page.commands) {
            auto* button = Named(new QToolButton(sheet), command.name);
            button->setText(TwoLineCaption(command.caption));
            button->setToolTip(QString::fromLatin1(command.caption));
            button->setIcon(ThemeIcon(command.icon));
            button->setIconSize(QSize(24, 24));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setAutoRaise(true);
            // Never narrower than its caption: a squeezed button would cut it short.
            button->setMinimumWidth(std::max(64, button->sizeHint().width()));
            // The handler name is made from the object name, so the button must have been named
            // before this point.
            BindCommand(button, button->objectName() + QStringLiteral("Click"));
            buttons->addWidget(button);
        }
        // Takes up the spare width, so the buttons stay together at the left.
        buttons->addStretch();
        // A window too narrow for a page scrolls its row rather than cutting captions short.
        auto* scroller = new QScrollArea;
        scroller->setFrameShape(QFrame::NoFrame);
        // The sheet fills a wide window but does not shrink below the least width of its buttons;
        // from there on the horizontal scroll bar appears.
        scroller->setWidgetResizable(true);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Qt wants the sheet's layout in place before this call. The scroll area now owns the
        // sheet, and addTab hands the scroll area to the tab widget.
        scroller->setWidget(sheet);
        PageControl21->addTab(scroller, QString::fromLatin1(page.caption));
    }
    auto* filter = new RibbonFilter(this, PageControl21);
    PageControl21->tabBar()->installEventFilter(filter);
    PageControl21->tabBar()->setMouseTracking(true);
    // Keeps ribbonPage_ in step however the page was changed, by click, drag or code, because
    // FormMouseWheel counts on from it.
    connect(PageControl21, &QTabWidget::currentChanged, this, [this](int index) { ribbonPage_ = index; });
    row->addWidget(PageControl21, 1);

    CommonButton = Named(new QToolButton(Panel100), "CommonButton");
    CommonButton->setText(QStringLiteral("Common..."));
    CommonButton->setIcon(StandardIcon(SP::SP_FileDialogDetailedView));
    CommonButton->setIconSize(QSize(28, 28));
    CommonButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    CommonButton->setPopupMode(QToolButton::InstantPopup);
    CommonButton->setAutoRaise(true);
    CommonButton->setMinimumWidth(76);
    row->addWidget(CommonButton, 0, Qt::AlignBottom);

    // Searches the pages at every depth, which works only after addTab has made them children of
    // the tab widget. A name that is not in the table gives a null pointer.
    auto find = [this](const char* name) { return PageControl21->findChild<QToolButton*>(QString::fromLatin1(name)); };
    ToolButton11 = find("ToolButton11");
    ToolButton14 = find("ToolButton14");
    ToolButton27 = find("ToolButton27");
    ToolButton152 = find("ToolButton152");
    ToolButton153 = find("ToolButton153");
    MoveFileButton = find("MoveFileButton");
    ToolButton22 = find("ToolButton22");
    ToolButton23 = find("ToolButton23");
    return Panel100;
}

void TForm1::BindCommand(QObject* control, const QString& handler) { commands_.Bind(control, handler); }

QString TForm1::CommandHandlerName(const QObject* control) const { return CommandRegistry::HandlerOf(control); }

void TForm1::AttachCommand(const QString& handler, std::function<void()> run)
{
    commands_.Attach(handler, std::move(run));
}

// A control not yet bound gets its object name plus "Click" as handler, so one named Exit1 would
// run under "Exit1Click". It therefore needs an object name; without one the handler would be just
// "Click". A control already bound keeps its handler, which other controls may share.
void TForm1::AttachCommand(QObject* control, std::function<void()> run)
{
    QString handler = CommandHandlerName(control);
    if (handler.isEmpty()) {
        handler = control->objectName() + QStringLiteral("Click");
        BindCommand(control, handler);
    }
    AttachCommand(handler, std::move(run));
}

bool TForm1::CommandAttached(const QString& handler) const { return commands_.Attached(handler); }

bool TForm1::CommandAttached(QObject* control) const { return CommandAttached(CommandHandlerName(control)); }

QList<QObject*> TForm1::CommandControls(const QString& handler) const { return commands_.Controls(handler); }

bool TForm1::RunCommand(const QString& handler) { return commands_.Run(handler); }

// Works on a single control. For a command with several controls the caller walks CommandControls,
// as MainWMDrawClipBoard does for pasting files.
void TForm1::SetCommandRule(QObject* control, bool rule) { commands_.SetRule(control, rule); }

// Moves one page for each call, whatever the size of delta, and wraps at both ends. With ten
// pages, a negative delta on page 0 leads to page 9 and a positive one on page 9 to page 0. A
// delta of 0 keeps the page.
void TForm1::FormMouseWheel(int delta)
{
    const int pages = PageControl21->count();
    if (delta < 0)
        ribbonPage_ = ribbonPage_ <= 0 ? pages - 1 : ribbonPage_ - 1;
    else if (delta > 0)
        ribbonPage_ = ribbonPage_ >= pages - 1 ? 0 : ribbonPage_ + 1;
    PageControl21Change();
}

// The change signal writes the same index back into ribbonPage_, so the two agree and no further
// change follows.
void TForm1::PageControl21Change() { PageControl21->setCurrentIndex(ribbonPage_); }
