// The viewer's menus and tool bars, its command items (each runs the main
// window's command of that handler name and brings the viewer up to date),
// command locking, the video box, the check boxes, press-to-magnify and the
// loading progress.
#include "main/viewer/ViewForm.h"

#include "main/shared/MainWindowDoor.h"
#include "main/shared/ThumbList.h"
#include "platform/forms/StandardIcon.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

namespace {

// What a command item does around the main window's handler.
enum class Kind {
    Shared,     // with a selection: the handler, then the strip refilled and the entry shown
    Copy,       // with a selection: the handler under the info box "Copy File(s)..."
    Move,       // with a selection: as Shared under the info box "Move File(s)..."
    Wallpaper,  // with a selection: the handler, nothing refreshed
    Always,     // the handler, nothing refreshed
};

// Which menu holds the item. Flip and Color rows go to the submenus FlipImages1 and EditImages1,
// and UpdateCommandItems turns everything in a submenu off in a read-only folder, whatever the
// row's readOnlyOff says.
enum class Place { Menu, Flip, Color };
// The tool bar that gets a button for the row; NoBar rows appear in the menus only.
enum Bar { NoBar, Bar1, Bar2 };

// One row describes a command once for the menu, the tool bar and the way it is run. BuildMenus,
// BuildToolBars and RunViewCommand all read the same row, so a new command needs a row here and no
// code of its own unless it needs a new Kind.
struct ViewItem {
    // The menu item's object name. It has to end in exactly one digit, because BuildToolBars cuts
    // the last character off to name the button.
    const char* name;
    const char* caption;
    const char* shortcut;
    // Tool tip of the button, so it is left empty in rows without one.
    const char* hint;
    // The main window's name for the command and the key by which FindItem and CommandItem find
    // the row. It must be unique, since both stop at the first match.
    const char* handler;
    Kind kind;
    Place place;
    Bar bar;
    bool readOnlyOff;  // off while the shown folder is on a CD
};

// The command items in menu order; "-" captions are separators.
const ViewItem ViewItems[] = {
    {"ickoff1", "Tick on", "Ins", "", "ickoff2Click", Kind::Shared, Place::Menu, NoBar, false},
    {"Erasetick1", "Tick off", "Backspace", "", "Erasetick2Click", Kind::Shared, Place::Menu, NoBar, false},
    {"AddComment1", "Add Comment to Image...", "Ctrl+X", "", "AddComment3Click", Kind::Shared, Place::Menu, NoBar,
     false},
    {"DeleteComment1", "Delete Comment", "Ctrl+Z", "", "DeleteComment3Click", Kind::Shared, Place::Menu, NoBar, false},
    {"", "-", "", "", "", Kind::Shared, Place::Menu, NoBar, false},
    {"CompareImages1", "Compare Images", "Shift+F1", "Compare Images...", "CompareButtonClick", Kind::Shared,
     Place::Menu, Bar2, false},
    {"PasteImagefromClipboard1", "Paste Image from Clipboard...", "Ctrl+V", "Paste Image from Clipboard...",
     "ToolButton43Click", Kind::Shared, Place::Menu, Bar2, true},
    {"SaveImagesAs1", "Save Image(s) As...", "F10", "Save Image(s) As...", "ToolButton62Click", Kind::Shared,
     Place::Menu, Bar2, false},
    {"RenameFiles1", "Rename File(s)", "F5", "Rename File(s)...", "RenameButtonClick", Kind::Shared, Place::Menu, Bar2,
     true},
    {"CopyFiles1", "Copy File(s)", "F6", "Copy File(s)...", "CopyFileButtonClick", Kind::Copy, Place::Menu, Bar2,
     false},
    {"MoveFile1", "Move File(s)", "F7", "Move File(s)...", "MoveFileButtonClick", Kind::Move, Place::Menu, Bar2, true},
    {"Delete1", "Delete File(s)", "Del", "Delete File(s)...", "DeleteButtonClick", Kind::Shared, Place::Menu, Bar2,
     true},
    {"", "-", "", "", "", Kind::Shared, Place::Menu, NoBar, false},
    {"FlipLeft1", "Flip Left", "Ctrl+Alt+L", "Flip Left", "ToolButton12Click", Kind::Shared, Place::Flip, Bar1, false},
    {"FlipRight1", "Flip Right", "Ctrl+Alt+R", "Flip Right", "ToolButton17Click", Kind::Shared, Place::Flip, Bar1,
     false},
    {"FlipVertically1", "Flip Vertically", "Ctrl+Alt+V", "Flip Vertically", "ToolButton2Click", Kind::Shared,
     Place::Flip, Bar1, false},
    {"FlipHoryzontally1", "Flip Horyzontally", "Ctrl+Alt+H", "Flip Horizontally", "ToolButton9Click", Kind::Shared,
     Place::Flip, Bar1, false},
    {"Brightness1", "Brightness...", "Ctrl+Alt+B", "Brightness Correction...", "ToolButton38Click", Kind::Shared,
     Place::Color, Bar1, false},
    {"Contrast1", "Contrast...", "Ctrl+Alt+C", "Contrast Correction...", "ToolButton39Click", Kind::Shared,
     Place::Color, Bar1, false},
    {"Gamma1", "Gamma...", "Ctrl+Alt+G", "Gamma Correction...", "ToolButton41Click", Kind::Shared, Place::Color, Bar1,
     false},
    {"Saturation1", "Saturation...", "Ctrl+Alt+S", "Saturation...", "ToolButton40Click", Kind::Shared, Place::Color,
     Bar1, false},
    {"ColorBalance1", "Color Balance...", "Ctrl+Alt+A", "Color Balance...", "ToolButton46Click", Kind::Shared,
     Place::Color, Bar1, false},
    {"AutoContrast1", "Auto Contrast", "Ctrl+Alt+E", "Auto Contrast", "ToolButton47Click", Kind::Shared, Place::Menu,
     Bar1, false},
    {"RedEyeReduction1", "Red Eye Reduction...", "Shift+F7", "Red Eye Reduction...", "ToolButton48Click", Kind::Shared,
     Place::Menu, Bar1, true},
    {"Filters1", "Filters", "Ctrl+Alt+F", "Filters...", "ToolButton32Click", Kind::Shared, Place::Menu, Bar1, false},
    {"ResizeResampleImages1", "Resize/Resample Image(s)...", "Shift+F2", "Resize/Resample Image(s)...",
     "ToolButton4Click", Kind::Shared, Place::Menu, Bar1, true},
    {"CropBoard1", "Crop Board...", "Shift+F5", "Crop Board...", "ToolButton19Click", Kind::Shared, Place::Menu, Bar1,
     true},
    {"AddTextDatetoImage1", "Add Text/Date to Image...", "Shift+F4", "Add Text/Date to Image(s)...",
     "ToolButton53Click", Kind::Shared, Place::Menu, Bar1, true},
    {"Histogramm1", "Histogramm", "Ctrl+F1", "Histogramm", "ToolButton45Click", Kind::Shared, Place::Menu, Bar1, false},
    {"LittlePainter1", "Little Painter...", "Shift+F6", "Little Painter...", "ToolButton73Click", Kind::Shared,
     Place::Menu, Bar1, false},
    {"AddCanvas1", "Add Canvas...", "Shift+F3", "Add Canvas...", "ToolButton49Click", Kind::Shared, Place::Menu, Bar1,
     true},
    {"", "-", "", "", "", Kind::Shared, Place::Menu, NoBar, false},
    {"SetWallpaper1", "Set Wallpaper...", "Ctrl+F4", "Set Wallpaper...", "ToolButton24Click", Kind::Wallpaper,
     Place::Menu, Bar2, false},
    {"ViewExifIPTC1", "View Exif/IPTC", "Ctrl+E", "View Exif/IPTC", "ToolButton27Click", Kind::Always, Place::Menu,
     Bar2, false},
    {"CopyImagetoClipboard1", "Copy Image to Clipboard", "Ctrl+C", "Copy Image to Clipboard", "ToolButton18Click",
     Kind::Always, Place::Menu, Bar2, false},
};

// Linear search by handler name. The result points into the static table, so it stays valid and
// nobody has to free it; nullptr means no row has that handler.
const ViewItem* FindItem(const QString& handler)
{
    for (const ViewItem& item : ViewItems) {
        if (QLatin1String(item.handler) == handler)
            return &item;
    }
    return nullptr;
}

}  // namespace

void TViewForm::BuildMenus()
{
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    // Navigation items call a method of the viewer itself, so they are kept apart from ViewItems,
    // whose rows name a handler of the main window.
    struct Navigation {
        const char* name;
        const char* caption;
        Qt::Key key;
        void (TViewForm::*run)();
    };
    // The navigation keys act through FormKeyDown; the items only show them,
    // so that one press moves one entry.
    for (const Navigation& step : {Navigation{"First1", "First", Qt::Key_Home, &TViewForm::First1Click},
                                   Navigation{"Next1", "Next", Qt::Key_Down, &TViewForm::Next1Click},
                                   Navigation{"Previous1", "Previous", Qt::Key_Up, &TViewForm::Previous1Click},
                                   Navigation{"Last1", "Last", Qt::Key_End, &TViewForm::Last1Click}}) {
        QAction* item = Named(PopupMenu1->addAction(QString::fromLatin1(step.caption)), step.name);
        item->setShortcut(QKeySequence(step.key));
        // The lambda outlives the loop, so it takes a copy of the member pointer and not a
        // reference to step.
        const auto run = step.run;
        connect(item, &QAction::triggered, this, [this, run] { Guarded([this, run] { (this->*run)(); }); });
        // Kept out of items_ because no main-window command stands behind these;
        // UpdateCommandItems enables them by the command lock alone.
        navigationItems_.push_back(item);
    }
    PopupMenu1->addSeparator();

    FlipImages1 = Named(new QMenu(QStringLiteral("Flip"), PopupMenu1), "FlipImages1");
    EditImages1 = Named(new QMenu(QStringLiteral("Color"), PopupMenu1), "EditImages1");
    for (const ViewItem& entry : ViewItems) {
        // Only the caption of a separator row is read. The continue keeps it out of items_, so
        // every entry there has a real menu item.
        if (QLatin1String(entry.caption) == QLatin1String("-")) {
            PopupMenu1->addSeparator();
            continue;
        }
        QMenu* menu = entry.place == Place::Flip ? FlipImages1 : entry.place == Place::Color ? EditImages1 : PopupMenu1;
        // A submenu is hung into PopupMenu1 when its first row comes up, which places it at that
        // row's position. FlipLeft1 finds FlipImages1 empty and adds it; FlipRight1 then finds one
        // action there and skips this step. Rows of one submenu may therefore stand anywhere after
        // the first without moving it.
        if (menu != PopupMenu1 && menu->actions().isEmpty())
            PopupMenu1->addMenu(menu);
        QAction* item = Named(menu->addAction(QString::fromLatin1(entry.caption)), entry.name);
        item->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        addAction(item);  // the window takes the item's shortcut
        const QString handler = QString::fromLatin1(entry.handler);
        connect(item, &QAction::triggered, this, [this, handler] { RunViewCommand(handler); });
        // The button stays nullptr until BuildToolBars fills it in, and for good in NoBar rows.
        // The menu is recorded for submenu items only, so a non-null parentMenu means "in Flip or
        // Color" to UpdateCommandItems.
        items_.push_back({handler, item, nullptr, menu == PopupMenu1 ? nullptr : menu, entry.readOnlyOff});
    }
    PopupMenu1->addSeparator();
    QAction* close = Named(PopupMenu1->addAction(QStringLiteral("Close Window")), "CloseWindow1");
    close->setShortcut(QKeySequence(Qt::Key_Escape));  // acts on the key's release (FormKeyUp)
    connect(close, &QAction::triggered, this, [this] { CloseWindow1Click(); });
    // Close Window joins the navigation items so that a command lock disables it too.
    navigationItems_.push_back(close);

    PopupMenu2 = Named(new QMenu(this), "PopupMenu2");
    PopupMenu3 = Named(new QMenu(this), "PopupMenu3");
    // The drop-down menus reuse the actions made above, so enabling, disabling and triggering act
    // on one object in both places. The lookup searches items_, so it has to come after the loop
    // that fills it.
    PopupMenu2->addActions(
        {CommandItem(QStringLiteral("ickoff2Click")), CommandItem(QStringLiteral("Erasetick2Click"))});
    PopupMenu3->addActions(
        {CommandItem(QStringLiteral("AddComment3Click")), CommandItem(QStringLiteral("DeleteComment3Click"))});
}

void TViewForm::BuildToolBars()
{
    // The bars and the video box keep the desktop's colours on the black window.
    QPalette desktop = QApplication::palette();
    // Qt lets a child inherit each palette role that was not set explicitly. Setting every role in
    // each group marks them all as set, so the black window's colours do not pass down; handing
    // over the application palette as it is would not mark them.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            desktop.setColor(group, QPalette::ColorRole(role),
                             QApplication::palette().color(group, QPalette::ColorRole(role)));
    }
    // The list type is spelled out because the two pointers have different types and could not be
    // deduced as one.
    for (QWidget* panel : std::initializer_list<QWidget*>{Panel3, Panel5})
        panel->setPalette(desktop);
    auto* rows = new QVBoxLayout(Panel3);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    ToolBar2 = Named(new QToolBar(Panel3), "ToolBar2");
    ToolBar1 = Named(new QToolBar(Panel3), "ToolBar1");
    rows->addWidget(ToolBar2);
    rows->addWidget(ToolBar1);
    auto addButton = [](QToolBar* bar, const QString& hint, QStyle::StandardPixmap icon) {
        auto* button = new QToolButton(bar);
        button->setToolTip(hint);
        button->setIcon(StandardIcon(icon));
        // Without keyboard focus a clicked button does not take the key presses away from the
        // viewer, whose navigation runs on them.
        button->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(button);
        return button;
    };
    // A button that runs no command itself: a press opens its menu at once, and the chosen action
    // does the work.
    auto dropDown = [&](const char* name, const QString& hint, QMenu* menu) {
        QToolButton* button = Named(addButton(ToolBar2, hint, QStyle::SP_DialogApplyButton), name);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
    };
    dropDown("TickButton", QStringLiteral("Tick off"), PopupMenu2);
    dropDown("CommentButton", QStringLiteral("Add Comment to Image..."), PopupMenu3);
    // Taken by reference, since the loop stores the new button in the entry. FindItem cannot fail
    // here because every handler in items_ was copied from the table.
    for (CommandItemEntry& entry : items_) {
        const ViewItem* item = FindItem(entry.handler);
        if (item->bar == NoBar)
            continue;
        // The file icon is a fallback, replaced below when the main window has a picture for the
        // command.
        entry.button
            = addButton(item->bar == Bar1 ? ToolBar1 : ToolBar2, QString::fromLatin1(item->hint), QStyle::SP_FileIcon);
        // The picture of the main window's ribbon button for the same command.
        if (const QIcon icon = commands_.CommandIcon(entry.handler); !icon.isNull())
            entry.button->setIcon(icon);
        // The last character of the item's name is dropped: "CopyFiles1" gives "CopyFilesButton".
        entry.button->setObjectName(QString::fromLatin1(item->name).chopped(1) + QStringLiteral("Button"));
        const QString handler = entry.handler;
        connect(entry.button, &QToolButton::clicked, this, [this, handler] { RunViewCommand(handler); });
    }
    QToolButton* close
        = Named(addButton(ToolBar2, QStringLiteral("Close"), QStyle::SP_DialogCloseButton), "CloseButton");
    connect(close, &QToolButton::clicked, this, [this] { CloseWindow1Click(); });

    Panel4 = Named(new QWidget(ToolBar1), "Panel4");
    auto* boxes = new QHBoxLayout(Panel4);
    boxes->setContentsMargins(8, 0, 0, 0);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("View File Name"), Panel4), "CheckBox1");
    CheckBox2 = Named(new QCheckBox(QStringLiteral("View Comment"), Panel4), "CheckBox2");
    for (QCheckBox* box : {CheckBox1, CheckBox2}) {
        box->setChecked(true);
        box->setFocusPolicy(Qt::NoFocus);
        boxes->addWidget(box);
    }
    // The clicked signal comes from the user and not from setChecked, so ticking the boxes above
    // does not run the handlers.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    ToolBar1->addWidget(Panel4);
}

// Covers the command items only; the navigation items and Close Window are not in items_ and give
// nullptr.
QAction* TViewForm::CommandItem(const QString& handler)
{
    EnsureContents();
    for (const CommandItemEntry& entry : items_) {
        if (entry.handler == handler)
            return entry.item;
    }
    return nullptr;
}

// --- Running the commands -------------------------------------------------------

void TViewForm::RunViewCommand(const QString& handler)
{
    // A handler name without a row is ignored, even if the main window has such a command.
    const ViewItem* item = FindItem(handler);
    if (!item)
        return;
    CommandDoor* commands = &commands_;
    // The whole sequence runs inside Guarded, so an error from the command also skips the refresh
    // that would follow it. The returns below leave only this lambda.
    Guarded([this, item, handler, commands] {
        switch (item->kind) {
        case Kind::Shared:
            if (!folder_.AnyRowSelected())
                return;
            commands->RunCommand(handler);
            RefreshAfterCommand();
            return;
        case Kind::Copy:
        case Kind::Move: {
            if (!folder_.AnyRowSelected())
                return;
            InfoLabel->setText(item->kind == Kind::Copy ? QStringLiteral("Copy File(s)...")
                                                        : QStringLiteral("Move File(s)..."));
            Panel1->show();
            Panel1->raise();
            // Painted immediately, because the command starts within this same call and a queued
            // paint event would have to wait for the event loop.
            Panel1->repaint();
            // The box goes again however the command ends.
            const auto hide = qScopeGuard([this] { Panel1->hide(); });
            commands->RunCommand(handler);
            // A move refills the strip and may close the viewer while the info box is still up;
            // the guard hides the box only when this block is left.
            if (item->kind == Kind::Move)
                RefreshAfterCommand();
            return;
        }
        case Kind::Wallpaper:
            if (folder_.AnyRowSelected())
                commands->RunCommand(handler);
            return;
        case Kind::Always: commands->RunCommand(handler); return;
        }
    });
}

void TViewForm::ShowCommandProgress(const QString& caption)
{
    if (!shown_)
        return;
    // The picture is loaded before the caption is set because Image1Progress writes to the same
    // label and hides the same box when a load ends. In the opposite order the caption could be
    // lost.
    LoadBitmap();
    Image1->repaint();
    InfoLabel->setText(caption);
    Panel1->show();
    Panel1->raise();
    InfoLabel->repaint();
}

// Brings the viewer in line with the main list after a command that may have changed it. The strip
// is refilled first, since its count decides whether there is still an entry to show.
void TViewForm::RefreshAfterCommand()
{
    FillStrip();
    // With no entries left, the viewer closes and no picture is loaded.
    if (ListBox1->count() == 0) {
        Close();
        return;
    }
    LoadBitmap();
}

// Works out the state of all items afresh from the folder, the attached commands and blocked_, so
// it can be called at any time and in any order with respect to earlier calls.
void TViewForm::UpdateCommandItems()
{
    if (!PopupMenu1)
        return;  // made with the first show
    const bool readOnly = folder_.ShownFolderReadOnly();
    for (QMenu* menu : {FlipImages1, EditImages1})
        menu->menuAction()->setEnabled(!readOnly && !blocked_);
    for (const CommandItemEntry& entry : items_) {
        const bool attached = commands_.CommandAttached(entry.handler);
        // In a read-only folder an item goes off by its own flag or by sitting in a submenu.
        // FlipLeft1 has readOnlyOff false but a parentMenu, so it is off; CopyFiles1 has neither
        // and stays on; Delete1 is off by its flag.
        const bool folderAllows = !(readOnly && (entry.readOnlyOff || entry.parentMenu));
        entry.item->setEnabled(attached && folderAllows && !blocked_);
        if (entry.button)
            entry.button->setEnabled(attached);
    }
    for (QAction* item : navigationItems_)
        item->setEnabled(!blocked_);
}

void TViewForm::SetCommandsBlocked(bool blocked)
{
    // While the viewer is showing its tool bars exist, so they are used below without a null
    // check.
    if (!shown_)
        return;
    // Set before UpdateCommandItems, which reads it. The buttons are blocked through their bars,
    // as Qt disables the children of a disabled widget.
    blocked_ = blocked;
    ToolBar2->setEnabled(!blocked);
    ToolBar1->setEnabled(!blocked);
    UpdateCommandItems();
}

// Unlike SetCommandsBlocked this does not ask for shown_, so it also works while the viewer is
// closing or hidden. The flag is cleared even when the tool bars were never made.
void TViewForm::ClearCommandsBlock()
{
    blocked_ = false;
    if (!ToolBar1)
        return;
    ToolBar2->setEnabled(true);
    ToolBar1->setEnabled(true);
    UpdateCommandItems();
}

// --- Check boxes ----------------------------------------------------------------------

void TViewForm::CheckBox1Click()
{
    // The text is renewed even when the box is being unticked, so the label is up to date and
    // fitted to its text before it can be seen.
    Label1->setText(preview_.PreviewCaption());
    Label1->adjustSize();
    Label1->setVisible(CheckBox1->isChecked());
}

void TViewForm::CheckBox2Click()
{
    Label2->setText(preview_.PreviewDetails());
    Label2->adjustSize();
    Label2->setVisible(CheckBox2->isChecked());
}

// --- Video box ------------------------------------------------------------------------

void TViewForm::btPlayClick() { Panel5->Play(); }

// The video handlers keep no state here; each passes straight on to Panel5, which is made with the
// window and so exists before the other controls.
void TViewForm::btPauseClick() { Panel5->Pause(); }

void TViewForm::btStopClick() { Panel5->Stop(); }

void TViewForm::SpeedButton4Click() { Panel5->Rewind(); }

void TViewForm::SoundLevelChange() { Panel5->ApplySoundLevel(); }

void TViewForm::TrackBarTimer() { Panel5->ClockTick(); }

// --- Press-to-magnify and loading progress ---------------------------------------------

void TViewForm::Image1MouseDown(Qt::MouseButton button, int x, int y)
{
    // A press during a slideshow or while a pan is already running is ignored, so a second press
    // cannot restart the magnifier.
    if (button != Qt::LeftButton || preview_.SlideshowRunning() || magnifier_.Panning())
        return;
    // The labels stay hidden while the button is held; Image1MouseUp restores them.
    Label1->hide();
    Label2->hide();
    magnifier_.Press(*Image1, x, y, size());
}

void TViewForm::Image1MouseMove(int x, int y)
{
    // The strip and tool bars follow every move, with or without a button held.
    SlideByPointer(y);
    magnifier_.Move(*Image1, x, y);
}

void TViewForm::Image1MouseUp(Qt::MouseButton button, int, int)
{
    // Only the end of a pan resets the picture's placement. What follows the block runs on the
    // release of any button, so the labels and the cursor are restored in each case.
    if (button == Qt::LeftButton && magnifier_.Panning()) {
        Image1->Proportional = true;
        Image1->Center = true;
        magnifier_.EndPan(*Image1);
        Image1->Background = Qt::black;
    }
    // One side larger than the window is enough to stretch: in a 1280 x 1024 window a 1920 x 1080
    // picture is stretched because 1920 > 1280, while an 800 x 600 one is not. Without a graphic
    // the setting stays as it was.
    if (TGraphic* graphic = Image1->Picture.Graphic())
        Image1->Stretch = graphic->Width() > width() || graphic->Height() > height();
    // The labels come back as their check boxes show them.
    Label1->setVisible(CheckBox1->isChecked());
    Label2->setVisible(CheckBox2->isChecked());
    Image1->unsetCursor();
    Image1->update();
}

// Shows the info box for the length of a load. Stages other than start and end change nothing, and
// the percentage is not used.
void TViewForm::Image1Progress(int stage, int)
{
    if (stage == psStarting) {
        InfoLabel->setText(QStringLiteral("Load Image..."));
        Panel1->show();
        Panel1->raise();
        // Painted directly, so the box appears even if the load does not return to the event loop
        // before it ends.
        Panel1->repaint();
    } else if (stage == psEnding) {
        Panel1->hide();
    }
}
