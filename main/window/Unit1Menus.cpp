// The window's menus: the list's context menu, the "Common..." menu, the
// video window's and the history combos' menus, and the two sort menus of the
// ribbon. Every item is bound to its command's handler by name; the items of
// commands built with the window are attached here.
#include "main/shared/ThumbList.h"
#include "main/window/Unit1.h"
#include "platform/forms/StandardIcon.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <iterator>
#include <set>

namespace {

// One menu item: a separator when caption is "-", a submenu when it has items.
struct MenuItem {
    // Becomes the Qt object name. BuildMenus and BuildSortMenus look some items up by it, so a
    // renamed row needs its lookup renamed too.
    const char* name;
    const char* caption;
    // An empty string gives an empty key sequence, that is, no shortcut.
    const char* shortcut;
    // Name of the command the item runs; it must equal the name passed to AttachCommand, letter
    // for letter. Submenu rows leave it empty.
    const char* handler;
    // Any entry here makes the row a submenu, and AddMenuItems then ignores its shortcut and
    // handler. The default lets plain items be written with four fields.
    std::vector<MenuItem> items = {};
};

// Recognised by its caption alone; the menu tables hold copies of it.
const MenuItem Separator{"", "-", "", ""};

// The sort items, ascending handlers first: the ribbon's drop-down menus and
// the list menu's "Sort && Find" submenus list them alike.
struct SortItem {
    // "-" marks a separator row, whose two handler names stay empty and are not bound.
    const char* caption;
    // Case matters: the image height row starts with a capital B, and BuildSortMenus compares
    // against exactly that spelling to choose its ribbon caption.
    const char* ascending;
    const char* descending;
};

// AttachSortCommands pairs this table with its runs array by position, separators included: entry
// 5 is the image height and entry 7 a separator. Insert, remove or reorder rows in both places
// together, as only the lengths are compared at compile time.
const SortItem SortItems[] = {
    {"by Name", "byName1Click", "byName2Click"},
    {"by Size", "bySize1Click", "bySize2Click"},
    {"by Date/Time", "byDateTime1Click", "byDateTime2Click"},
    {"by Extensions", "byExtensions1Click", "byExtensions2Click"},
    {"by Image Width", "byImageWidth1Click", "byImageWidth2Click"},
    {"by Image Height", "ByImageHeight1Click", "byImageHeight2Click"},
    {"by Megapixels", "byMegapixels1Click", "byMegapixels2Click"},
    {"-", "", ""},
    {"by Luminosity", "byLuminosity1Click", "byLuminosity2Click"},
    {"by Red Color", "byRedColor1Click", "byRedColor2Click"},
    {"by Green Color", "byGreenColor1Click", "byGreenColor2Click"},
    {"by Blue Color", "byBlueColor1Click", "byBlueColor2Click"},
    {"-", "", ""},
    {"by Mark", "byMark1Click", "byMark2Click"},
    {"by Comments", "byComments1Click", "byComments2Click"},
};

// The list's context menu; its "Sort && Find" submenu gets the sort submenus first.
const std::vector<MenuItem>& ListMenuItems()
{
    // Built on the first call and reused afterwards. The separator that opens "Sort && Find"
    // divides the two inserted sort submenus from the find commands. In captions "&&" displays a
    // single "&", since one alone would mark a mnemonic.
    static const std::vector<MenuItem> items = {
        {"Files1",
         "Files",
         "",
         "",
         {{"OpenFiles1", "Open File(s)...", "Ctrl+O", "ToolButton61Click"},
          {"SaveImagesAs1", "Save Image(s) As...", "F10", "ToolButton62Click"},
          {"CopyFiles1", "Copy File(s)...", "F6", "CopyFileButtonClick"},
          {"MoveFiles2", "Move File(s)...", "F7", "MoveFileButtonClick"},
          {"RenameFiles1", "Rename File(s)...", "F5", "RenameButtonClick"},
          {"CopyFiles2", "Copy File(s)", "F8", "ToolButton63Click"},
          {"PasteFiles1", "Paste File(s)", "F9", "ToolButton60Click"},
          {"DeleteFiles1", "Delete File(s)", "Del", "DeleteButtonClick"}}},
        {"SortFind1",
         "Sort && Find",
         "",
         "",
         {Separator,
          {"FindSimilarImages1", "Find Similar Image(s)", "Ctrl+G", "ToolButton7Click"},
          {"SortImagesbySimilarity1", "Sort Images by Similarity", "Ctrl+M", "ToolButton66Click"},
          {"FindinFiles1", "Find in Files...", "Ctrl+F", "ToolButton26Click"}}},
        {"Flip1",
         "Flip",
         "",
         "",
         {{"FlipVertically1", "Flip Vertically", "Ctrl+Alt+V", "ToolButton2Click"},
          {"FlipHoryzontally1", "Flip Horyzontally", "Ctrl+Alt+H", "ToolButton9Click"},
          {"FlipLeft1", "Flip Left", "Ctrl+Alt+L", "ToolButton12Click"},
          {"FlipRight1", "Flip Right", "Ctrl+Alt+R", "ToolButton17Click"}}},
        {"Color1",
         "Color",
         "",
         "",
         {{"Brightness1", "Brightness...", "Ctrl+Alt+B", "ToolButton38Click"},
          {"Contrast1", "Contrast...", "Ctrl+Alt+C", "ToolButton39Click"},
          {"Gamma1", "Gamma...", "Ctrl+Alt+G", "ToolButton41Click"},
          {"Saturation1", "Saturation...", "Ctrl+Alt+S", "ToolButton40Click"},
          {"ColorBalance1", "Color Balance...", "Ctrl+Alt+A", "ToolButton46Click"}}},
        {"Tools1",
         "Tools",
         "",
         "",
         {{"Gistogramm1", "Gistogramm", "Ctrl+F1", "ToolButton45Click"},
          {"AutocorrectionExposure2", "Auto Contrast", "Ctrl+Alt+E", "ToolButton47Click"},
          {"Filters2", "Filters...", "Ctrl+Alt+F", "ToolButton32Click"},
          {"NoiseKiller1", "Remove Noise...", "Shift+F11", "ToolButton16Click"},
          {"ResizeResampleImages2", "Resize/Resample...", "Shift+F2", "ToolButton4Click"},
          {"RedEyeReduction2", "Red Eye Reduction...", "Shift+F7", "ToolButton48Click"},
          {"CropBoard2", "Crop Board...", "Shift+F5", "ToolButton19Click"},
          {"AddTextDate2", "Add Text/Date...", "Shift+F4", "ToolButton53Click"},
          {"ConvertImages1", "Convert Image(s)...", "F11", "ToolButton35Click"}}},
        {"Design1",
         "Design",
         "",
         "",
         {{"LittlePainter2", "Little Painter...", "Shift+F6", "ToolButton73Click"},
          {"AddCanvas2", "Add Canvas...", "Shift+F3", "ToolButton49Click"},
          {"MaskEffects1", "Mask Effects...", "Shift+F12", "ToolButton21Click"},
          {"SectionImage1", "Section Image...", "Shift+F9", "ToolButton33Click"},
          {"CreateImageList1", "Create Image List...", "Shift+F8", "ToolButton75Click"},
          {"SeriesinOne1", "Series in One...", "Shift+F10", "ToolButton13Click"}}},
        {"Tick1",
         "Tick",
         "",
         "",
         {{"ickoff1", "Tick on", "Ins", "ickoff2Click"}, {"Erasetick1", "Tick off", "Backspace", "Erasetick2Click"}}},
        {"Comment1",
         "Comment",
         "",
         "",
         {{"AddComment1", "Add Comment...", "Ctrl+X", "AddComment3Click"},
          {"DeleteComment1", "Delete Comment", "Ctrl+Z", "DeleteComment3Click"}}},
        Separator,
        {"CompareImages1", "Compare Images", "Shift+F1", "CompareButtonClick"},
        {"CopyImagetoClipboard1", "Copy Image to Clipboard", "Ctrl+C", "ToolButton18Click"},
        {"PasteImagefromClipboard1", "Paste Image from Clipboard", "Ctrl+V", "ToolButton43Click"},
        {"FullScreen2", "Full Screen", "Ctrl+S", "Image1DblClick"},
        {"Slideshow1", "Slideshow", "Ctrl+F2", "ToolButton29Click"},
        Separator,
        {"SelectAll1", "Select All", "Ctrl+A", "ToolButton11Click"},
        {"Refresh2", "Refresh", "Ctrl+R", "RefreshButtonClick"},
    };
    return items;
}

// The "Common..." button's menu.
const std::vector<MenuItem>& CommonMenuItems()
{
    // Commands also found in the list menu have their own object names here, such as Refresh1
    // beside Refresh2, but the same handler. Keep their shortcuts equal in both tables:
    // AddCommandShortcuts takes the key from the list menu's item, so a different key here would
    // be shown without being given to the window.
    static const std::vector<MenuItem> items = {
        {"CopyImage1", "Copy Image", "Ctrl+C", "ToolButton18Click"},
        {"PasteImage1", "Paste Image", "Ctrl+V", "ToolButton43Click"},
        {"Refresh1", "Refresh", "Ctrl+R", "RefreshButtonClick"},
        {"SelectAll2", "Select All", "Ctrl+A", "ToolButton11Click"},
        Separator,
        {"ickoff2", "Tick on", "Ins", "ickoff2Click"},
        {"Erasetick2", "Tick off", "Backspace", "Erasetick2Click"},
        {"AddComment3", "Add Comment", "Ctrl+X", "AddComment3Click"},
        {"DeleteComment3", "Delete Comment", "Ctrl+Z", "DeleteComment3Click"},
        Separator,
        {"Calendar1", "Calendar...", "Ctrl+L", "ToolButton52Click"},
        {"FindImagesonDisk1", "Find Images on Disk...", "Ctrl+D", "ToolButton57Click"},
        Separator,
        {"Acquire1", "Acquire...", "Ctrl+N", "ToolButton50Click"},
        {"PrintImages1", "Print Image(s)...", "Ctrl+I", "ToolButton37Click"},
        {"PrintThumbnails1", "Print Thumbnails...", "Ctrl+T", "ToolButton30Click"},
        {"GetScreenShot1", "Get ScreenShot...", "Ctrl+F3", "ToolButton25Click"},
        {"SetWallpaper1", "Set Wallpaper...", "Ctrl+F4", "ToolButton24Click"},
        {"CreateExe1", "Create Exe", "Ctrl+F5", "ToolButton67Click"},
        {"SimpleGrabber1", "Simple Grabber...", "", "ToolButton68Click"},
        {"CreateFilmClip1", "Create Film Clip...", "", "ToolButton55Click"},
        Separator,
        {"Preferences1",
         "Preferences",
         "",
         "",
         {{"Program1", "Program...", "Ctrl+P", "ToolButton14Click"},
          {"QuickSaveManager1", "Quick Save Manager...", "Ctrl+B", "ToolButton31Click"}}},
        {"Help3", "Help", "", "ToolButton152Click"},
        {"About2", "About", "", "ToolButton153Click"},
        Separator,
        {"Exit1", "Exit", "Alt+X", "Exit1Click"},
    };
    return items;
}

using Binder = std::function<void(QAction*, const QString&)>;

// Fills menu with items, binding each to its handler.
void AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items, const Binder& bind)
{
    for (const MenuItem& item : items) {
        // The separator test comes first because a separator also has an empty items list and
        // would otherwise become a clickable "-" with no handler.
        if (QLatin1String(item.caption) == QLatin1String("-")) {
            menu->addSeparator();
        } else if (!item.items.empty()) {
            // The submenu is created as a child of menu, so findChild on the top menu also reaches
            // items nested inside it.
            QMenu* submenu = Named(menu->addMenu(QString::fromLatin1(item.caption)), item.name);
            AddMenuItems(submenu, item.items, bind);
        } else {
            QAction* action = Named(menu->addAction(QString::fromLatin1(item.caption)), item.name);
            // The shortcut is set here for every item, duplicates between menus included;
            // AddCommandShortcuts later settles which item acts on it.
            action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            // Binding goes through a callback because BindCommand belongs to the form and this is
            // a free function.
            bind(action, QString::fromLatin1(item.handler));
        }
    }
}

}  // namespace

void TForm1::BuildMenus()
{
    // Binding by name comes before the handlers are attached: the menus are filled first, and the
    // AttachCommand calls at the end of BuildMenus supply the functions.
    const Binder bind = [this](QAction* action, const QString& handler) { BindCommand(action, handler); };

    CommonPopupMenu = Named(new QMenu(this), "CommonPopupMenu");
    AddMenuItems(CommonPopupMenu, CommonMenuItems(), bind);
    CommonButton->setMenu(CommonPopupMenu);
    // findChild gives null for a name that is not in the table, and the icon calls below use the
    // results directly, so these names must match the rows of CommonMenuItems.
    PasteImage1 = CommonPopupMenu->findChild<QAction*>(QStringLiteral("PasteImage1"));
    Refresh1 = CommonPopupMenu->findChild<QAction*>(QStringLiteral("Refresh1"));
    Exit1 = CommonPopupMenu->findChild<QAction*>(QStringLiteral("Exit1"));
    Refresh1->setIcon(StandardIcon(QStyle::SP_BrowserReload));
    Exit1->setIcon(StandardIcon(QStyle::SP_DialogCloseButton));

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    AddMenuItems(PopupMenu1, ListMenuItems(), bind);
    // MoveFiles2 sits inside the "Files" submenu; findChild finds it because it searches all
    // levels.
    MoveFiles2 = PopupMenu1->findChild<QAction*>(QStringLiteral("MoveFiles2"));
    SelectAll1 = PopupMenu1->findChild<QAction*>(QStringLiteral("SelectAll1"));
    Refresh2 = PopupMenu1->findChild<QAction*>(QStringLiteral("Refresh2"));
    // Qt emits this signal only while the list's context menu policy is CustomContextMenu. For a
    // scroll area the position is in viewport coordinates, which is what itemAt and the mapping
    // below expect.
    connect(ThumbListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The press that opens the menu has focused and selected its cell:
        // preview it as a left click does.
        if (ThumbListView->itemAt(at))
            ThumbListViewClick();
        PopupMenu1->popup(ThumbListView->viewport()->mapToGlobal(at));
    });
    // Has to follow the filling of PopupMenu1, since it looks up that menu's SortFind1 submenu.
    BuildSortMenus();

    PopupMenu20 = Named(new QMenu(this), "PopupMenu20");
    auto* play = PopupMenu20->addAction(QStringLiteral("Play"));
    play->setShortcut(QKeySequence(Qt::Key_F1));
    auto* pause = PopupMenu20->addAction(QStringLiteral("Pause"));
    auto* stop = PopupMenu20->addAction(QStringLiteral("Stop"));
    stop->setShortcut(QKeySequence(Qt::Key_F2));
    FullScreen1 = Named(PopupMenu20->addAction(QStringLiteral("Full Screen")), "FullScreen1");
    FullScreen1->setShortcut(QKeySequence(Qt::Key_Escape));
    // A checkable action flips its check mark before it emits triggered, so btFullScreenClick
    // already runs with the new state.
    FullScreen1->setCheckable(true);
    // Limits F1, F2 and Escape to when the video window or one of its children has the focus, so
    // that Escape, for example, does not toggle full screen from the list.
    for (QAction* action : {play, stop, FullScreen1})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The context above refers to the widgets an action belongs to, so the actions must be added
    // to the video window as well as to the menu. Pause has no key and is left out.
    VideoWindow1->addActions({play, stop, FullScreen1});
    connect(play, &QAction::triggered, this, [this] { btPlayClick(); });
    connect(pause, &QAction::triggered, this, [this] { btPauseClick(); });
    connect(stop, &QAction::triggered, this, [this] { btStopClick(); });
    connect(FullScreen1, &QAction::triggered, this, [this] { btFullScreenClick(); });
    connect(VideoWindow1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu20->popup(VideoWindow1->mapToGlobal(at)); });

    PopupMenu23 = Named(new QMenu(this), "PopupMenu23");
    // One action serves both combo boxes and the menu. Its Ctrl+C is also the key of the image
    // copy command, hence the context that ties it to focus in one of the combo boxes.
    CopyItems1 = Named(PopupMenu23->addAction(QStringLiteral("Copy Items")), "CopyItems1");
    CopyItems1->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    CopyItems1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(CopyItems1, &QAction::triggered, this, [this] { CopyItems1Click(); });
    for (QComboBox* combo : {ComboBox2, ComboBox1}) {
        combo->addAction(CopyItems1);
        // The combo is captured by value, so each connection maps the position with its own box.
        connect(combo, &QWidget::customContextMenuRequested, this,
                [this, combo](const QPoint& at) { PopupMenu23->popup(combo->mapToGlobal(at)); });
    }
    // Must come after both menus are filled and bound, because it reads the handler name and
    // shortcut back from their actions.
    AddCommandShortcuts();

    // The commands built with this window.
    AttachCommand(QStringLiteral("ToolButton11Click"), [this] { ToolButton11Click(); });
    AttachCommand(QStringLiteral("ToolButton14Click"), [this] { ToolButton14Click(); });
    AttachCommand(QStringLiteral("ToolButton152Click"), [this] { ToolButton152Click(); });
    AttachCommand(QStringLiteral("ToolButton153Click"), [this] { ToolButton153Click(); });
    // Refresh goes straight to the catalogue object; the other commands attached singly here call
    // methods of the form.
    AttachCommand(QStringLiteral("RefreshButtonClick"), [this] { Cat.RefreshButtonClick(); });
    AttachCommand(QStringLiteral("Exit1Click"), [this] { Exit1Click(); });
    AttachSortCommands();
}

void TForm1::AddCommandShortcuts()
{
    // Qt ignores a key that two actions of the active window share (the
    // "Common..." button counts its menu's items as its own), so each command
    // gives the window its shortcut once, through its first item; the other
    // items only show it.
    std::set<QString> given;
    // The list menu comes first, so its item wins when both menus offer a command. For Ctrl+R,
    // Refresh2 is added to the window and Refresh1 only displays the key; Ctrl+P exists only in
    // the other menu, so its item is the one added.
    for (QMenu* menu : {PopupMenu1, CommonPopupMenu}) {
        for (QAction* action : menu->findChildren<QAction*>()) {
            // findChildren also returns separators and the actions that stand for submenus. They
            // have no handler or no shortcut and are skipped.
            const QString handler = CommandHandlerName(action);
            if (handler.isEmpty() || action->shortcut().isEmpty())
                continue;
            // insert().second is true only for the first item of a handler. The set holds handler
            // names, not keys, so two different commands given the same key would both be added to
            // the window and clash; each command needs a key of its own.
            if (given.insert(handler).second)
                addAction(action);
            else
                action->setShortcutContext(Qt::WidgetShortcut);
        }
    }
}

void TForm1::BuildSortMenus()
{
    QMenu* sortFind = PopupMenu1->findChild<QMenu*>(QStringLiteral("SortFind1"));
    // This is the leading separator of the submenu's table. value(0) gives null for an empty menu,
    // in which case insertMenu appends.
    QAction* first = sortFind->actions().value(0);
    SortAscending1 = Named(new QMenu(QStringLiteral("Sort ascending"), sortFind), "SortAscending1");
    SortDescending1 = Named(new QMenu(QStringLiteral("Sort descending"), sortFind), "SortDescending1");
    // Both submenus are inserted before the same action, so the second lands after the first:
    // ascending, descending, then the separator.
    sortFind->insertMenu(first, SortAscending1);
    sortFind->insertMenu(first, SortDescending1);
    PopupMenu21 = Named(new QMenu(this), "PopupMenu21");
    PopupMenu22 = Named(new QMenu(this), "PopupMenu22");
    // One pass over the table fills four menus, which keeps the ribbon's two drop-downs and the
    // list menu's two submenus in the same order.
    for (const SortItem& item : SortItems) {
        if (QLatin1String(item.caption) == QLatin1String("-")) {
            for (QMenu* menu : {PopupMenu21, PopupMenu22, SortAscending1, SortDescending1})
                menu->addSeparator();
            // Skipping here also keeps the empty handler names of separator rows away from
            // chopped(5), which needs at least five characters.
            continue;
        }
        const QString caption = QString::fromLatin1(item.caption);
        const QString ascending = QString::fromLatin1(item.ascending);
        const QString descending = QString::fromLatin1(item.descending);
        // The ribbon's ascending menu writes this one item with a capital B.
        const QString ribbonCaption
            = ascending == QLatin1String("ByImageHeight1Click") ? QStringLiteral("By Image Height") : caption;
        QAction* action = PopupMenu21->addAction(ribbonCaption);
        // Cuts off "Click" to form the object name: "byName1Click" gives "byName1". A handler name
        // with another ending would yield a wrong object name.
        action->setObjectName(ascending.chopped(5));
        BindCommand(action, ascending);
        action = PopupMenu22->addAction(caption);
        action->setObjectName(descending.chopped(5));
        BindCommand(action, descending);
        // The list menu's copies get no object name, but they are bound to the same handlers, so
        // one AttachCommand serves both places.
        BindCommand(SortAscending1->addAction(caption), ascending);
        BindCommand(SortDescending1->addAction(caption), descending);
    }
    for (auto [button, menu] : {std::pair{ToolButton22, PopupMenu21}, std::pair{ToolButton23, PopupMenu22}}) {
        button->setMenu(menu);
        // With InstantPopup a press opens the menu at once and the button triggers no action of
        // its own; a sort starts only from an item.
        button->setPopupMode(QToolButton::InstantPopup);
    }
}

void TForm1::AttachSortCommands()
{
    using Run = std::function<void(SortDirection)>;
    struct Sort {
        const SortItem* item;
        Run run;
    };
    // Returns a function that builds the sort name from the direction: key("byName") gives
    // "byName" ascending and "byNameDesc" descending. Only the pointer sortType is kept, so pass
    // string literals, which live as long as the program.
    const auto key = [this](const char* sortType) {
        return [this, sortType](SortDirection direction) {
            Cat.KeySortCommand(QLatin1String(sortType)
                               + (direction == SortDirection::Descending ? QStringLiteral("Desc") : QString()));
        };
    };
    // The returned lambda copies which, because the parameter is gone once mark returns; colour
    // does the same with its channel.
    const auto mark = [this](SortKey which) {
        return [this, which](SortDirection direction) { Cat.MarkSortCommand(which, direction); };
    };
    const auto colour = [this](ColourChannel channel) {
        return [this, channel](SortDirection direction) { Cat.ColourSortCommand(channel, direction); };
    };
    // Entry i holds the sort for row i of SortItems. The empty Run() entries stand opposite the
    // separator rows and keep the later entries aligned.
    const Run runs[] = {key("byName"),
                        key("bySize"),
                        key("byDateTime"),
                        key("byExtensions"),
                        key("byImageWidth"),
                        key("byImageHeight"),
                        key("byMegapixels"),
                        Run(),
                        colour(ColourChannel::Luminosity),
                        colour(ColourChannel::Red),
                        colour(ColourChannel::Green),
                        colour(ColourChannel::Blue),
                        Run(),
                        mark(SortKey::Mark),
                        mark(SortKey::Comment)};
    // Catches a row added to one table only. Two entries swapped in just one of them still compile
    // and would attach sorts to the wrong captions.
    static_assert(std::size(runs) == std::size(SortItems));
    for (size_t i = 0; i < std::size(SortItems); ++i) {
        // An empty std::function tests false, which skips the separator rows and their empty
        // handler names.
        if (!runs[i])
            continue;
        // Each handler takes its own copy, since the runs array ends with this function while the
        // attached commands live on.
        const Run run = runs[i];
        // Both directions share one run: in row 0, byName1Click calls it with Ascending and
        // byName2Click with Descending.
        AttachCommand(QString::fromLatin1(SortItems[i].ascending), [run] { run(SortDirection::Ascending); });
        AttachCommand(QString::fromLatin1(SortItems[i].descending), [run] { run(SortDirection::Descending); });
    }
    // The two drop-down buttons are enabled last, when every sort item in their menus has its
    // function attached.
    for (QToolButton* button : {ToolButton22, ToolButton23})
        button->setEnabled(true);
}
