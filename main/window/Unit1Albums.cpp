// The quick-save panel: the "Move Files" box, the 18 category buttons with their
// album menus (six built-in albums each, then the user's from the settings
// file) and the strip that opens and closes the panel.
#include "main/quicksave/AlbumImages.h"
#include "main/quicksave/ButManager.h"
#include "main/settings/Settings.h"
#include "main/window/Unit1.h"
#include "platform/forms/StandardIcon.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Names the dynamic property that ties an album action to its picture. AddAlbumItem writes it and
// AlbumItemImage reads it back, so both must go through this one constant.
constexpr char ImageIndexProperty[] = "ImageIndex";

// The height of a category button and the gap below it.
constexpr int CategoryButtonHeight = 28;
constexpr int CategoryButtonGap = 1;
// The distance from the top of one button to the top of the next, 28 + 1 = 29 pixels. The list's
// scroll step and the row count in WholeButtonsFilter rest on it, and the button layout must keep
// CategoryButtonGap as its spacing for the sums to hold.
constexpr int CategoryPitch = CategoryButtonHeight + CategoryButtonGap;

// Keeps the category list as high as the whole buttons that fit the panel, so
// that no button shows cut in half: the list scrolls a button at a time and
// the panel's rest stays empty below it.
class WholeButtonsFilter : public QObject {
public:
    // Becomes a child of the panel and so is deleted with it, which is why the caller keeps no
    // pointer. `above` names the widgets stacked over the list, whose heights are taken off the
    // room left for it.
    WholeButtonsFilter(QWidget* panel, QScrollArea* list, std::vector<const QWidget*> above)
        : QObject(panel), panel_(panel), list_(list), above_(std::move(above))
    {
        list_->verticalScrollBar()->setSingleStep(CategoryPitch);
        panel_->installEventFilter(this);
    }

protected:
    // Sets nothing but the list's maximum height and leaves the placing to the panel's layout. It
    // returns false so that the panel still gets the event itself.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
            int room = panel_->height();
            // A hidden widget takes no room in the layout, so it counts as 0 here.
            for (const QWidget* widget : above_)
                room -= widget->isVisible() ? widget->sizeHint().height() : 0;
            const int frame = 2 * list_->frameWidth();
            // n buttons need n * 29 - 1 pixels, as the last one has no gap below it; adding the
            // gap to the room makes the division come out right. With 300 pixels and a frame of 2,
            // (300 - 2 + 1) / 29 gives 10 rows, and the maximum becomes 10 * 29 - 1 + 2 = 291. The
            // lower bound of 1 keeps one button when the room is too small or even negative.
            const int rows = std::max(1, (room - frame + CategoryButtonGap) / CategoryPitch);
            list_->setMaximumHeight(rows * CategoryPitch - CategoryButtonGap + frame);
        }
        return false;
    }

private:
    QWidget* panel_;
    QScrollArea* list_;
    std::vector<const QWidget*> above_;
};

struct BuiltInAlbum {
    const char* caption;
    // Written out for each album because it cannot be worked out from the position: "Portrait"
    // stands second in its menu with 8 and "Emotions" third with 7, and "Stereo photo" with 95
    // comes before "Other" with 94.
    int imageIndex;
};

// The six albums every category menu holds from the start, by category 1..18.
const BuiltInAlbum BuiltInAlbumItems[CategoryCount][BuiltInAlbums] = {
    {{"City", 0}, {"Countryside", 1}, {"Forest", 2}, {"Sea, rivers", 3}, {"Mounteins", 4}, {"Other", 5}},
    {{"My family", 6}, {"Portrait", 8}, {"Emotions", 7}, {"People at work", 9}, {"Party", 10}, {"Other", 11}},
    {{"Historical", 12}, {"Modern", 13}, {"Industrial", 14}, {"Religious", 15}, {"Urban trip", 16}, {"Other", 17}},
    {{"Pets", 18}, {"Farm", 19}, {"Wild", 20}, {"Insects", 21}, {"Sealife", 22}, {"Other", 23}},
    {{"My garden", 24}, {"Flowers", 25}, {"Trees", 26}, {"Flourish", 27}, {"Exotic plants", 28}, {"Other", 29}},
    {{"Reporting", 30}, {"Cities", 31}, {"Sights", 32}, {"Ceremony", 33}, {"Extreme travel", 34}, {"Other", 35}},
    {{"Transport accident", 36},
     {"Disasters", 37},
     {"Ecocatastrophe", 38},
     {"Social issues", 39},
     {"War", 40},
     {"Other", 41}},
    {{"Football", 42}, {"Basketball", 43}, {"Baseball", 44}, {"Games", 45}, {"Winter sports", 46}, {"Other", 47}},
    {{"Ancient machinery", 48},
     {"Strange machinery", 49},
     {"Combat machinery", 50},
     {"Various machinery", 51},
     {"Engineering", 52},
     {"Other", 53}},
    {{"Aviation", 54},
     {"Motor transport", 55},
     {"Cars", 56},
     {"Water transport", 57},
     {"Railway transport", 58},
     {"Other", 59}},
    {{"Phisical training", 60},
     {"Human features", 61},
     {"Medical features", 62},
     {"Food", 63},
     {"Drink", 64},
     {"Other", 65}},
    {{"Exhibition", 66}, {"Festival", 67}, {"Fine arts", 68}, {"Dramatic art", 69}, {"Sculpture", 70}, {"Other", 71}},
    {{"Abstract art", 72}, {"Concept art", 73}, {"Applied art", 74}, {"Daviv art", 75}, {"Texture", 76}, {"Other", 77}},
    {{"Exact science", 78},
     {"Applied science", 79},
     {"High tech", 80},
     {"Concept", 81},
     {"Temple of science", 82},
     {"Other", 83}},
    {{"Model making", 84}, {"Walk", 85}, {"Fishing", 86}, {"Hunting", 87}, {"Extreme", 88}, {"Other", 89}},
    {{"Objects", 90}, {"Panorama", 91}, {"HDR image", 92}, {"Collage", 93}, {"Stereo photo", 95}, {"Other", 94}},
    {{"Exclusive", 96},
     {"For email", 97},
     {"For internet", 98},
     {"For printing", 99},
     {"For burning", 100},
     {"Other", 101}},
    {{"For processing", 102},
     {"Strange", 103},
     {"Unintelligible", 104},
     {"Unsuccessful", 105},
     {"For removal", 106},
     {"Other", 107}},
};

}  // namespace

// Panel5 and the narrow Panel20 stand side by side in the holder, so the strip with its button
// stays in reach when Panel5 is hidden. The order matters towards the end: BuildAlbumMenus needs
// the menus made in the loop, and SetQuickSaveOpen needs Panel5, its heading and the strip's
// button.
QWidget* TForm1::BuildQuickSavePanel()
{
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    Panel5 = Named(new QWidget(holder), "Panel5");
    Panel5->setFixedWidth(158);
    auto* column = new QVBoxLayout(Panel5);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    LMDGlyphLabel3 = Named(new QLabel(QStringLiteral("3. Save to Album"), Panel5), "LMDGlyphLabel3");
    QFont heading = LMDGlyphLabel3->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 1);
    LMDGlyphLabel3->setFont(heading);
    LMDGlyphLabel3->setStyleSheet(
        QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a79b5, stop:1 #2d5a94);"
                       " color: white; padding: 4px 6px; }"));
    LMDGlyphLabel3->setMinimumHeight(26);
    column->addWidget(LMDGlyphLabel3);

    Panel11 = Named(new QWidget(Panel5), "Panel11");
    // Without this the panel would not paint its Window colour, and the colour set by
    // CheckBox1Click would not show.
    Panel11->setAutoFillBackground(true);
    auto* moveRow = new QHBoxLayout(Panel11);
    moveRow->setContentsMargins(6, 3, 6, 3);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Move Files"), Panel11), "CheckBox1");
    moveRow->addWidget(CheckBox1);
    // Called once by hand to give the panel its first colour, because toggled is sent only when
    // the state changes.
    CheckBox1Click();
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    column->addWidget(Panel11);

    ScrollBox2 = Named(new QScrollArea(Panel5), "ScrollBox2");
    ScrollBox2->setWidgetResizable(true);
    ScrollBox2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent, since setWidget below hands it over to the scroll area.
    auto* buttons = new QWidget;
    buttons->setAutoFillBackground(true);
    QPalette white = buttons->palette();
    white.setColor(QPalette::Window, Qt::white);
    buttons->setPalette(white);
    auto* stack = new QVBoxLayout(buttons);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(CategoryButtonGap);
    for (int n = 1; n <= CategoryCount; ++n) {
        auto* button = new QToolButton(buttons);
        button->setObjectName(QStringLiteral("LMDSpeedButton") + QString::number(n));
        button->setProperty("Tag", n);
        button->setText(Settings::CategoryCaption(n));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(StandardIcon(QStyle::SP_DirIcon));
        // A click opens the album menu at once; the button has no action of its own.
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAutoRaise(true);
        button->setFixedHeight(CategoryButtonHeight);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        auto* menu = new QMenu(button);
        // The menu numbers run one ahead of the categories: category 1 has PopupMenu2 and category
        // 18 has PopupMenu19.
        menu->setObjectName(QStringLiteral("PopupMenu") + QString::number(n + 1));
        button->setMenu(menu);
        // Categories count from 1 and the arrays from 0, hence the n - 1 here and wherever a
        // category picks its button, menu or handler.
        LMDSpeedButtons[n - 1] = button;
        AlbumMenus[n - 1] = menu;
    }
    // Stacked in the alphabetical order of their captions.
    for (int n : Settings::CategoriesByCaption())
        stack->addWidget(LMDSpeedButtons[size_t(n - 1)]);
    stack->addStretch();
    ScrollBox2->setWidget(buttons);
    column->addWidget(ScrollBox2, 1);
    // Takes up the height the list may not use once WholeButtonsFilter has capped it, so the spare
    // room falls below the list.
    column->addStretch(0);
    new WholeButtonsFilter(Panel5, ScrollBox2, {LMDGlyphLabel3, Panel11});
    row->addWidget(Panel5);

    Panel20 = Named(new QWidget(holder), "Panel20");
    Panel20->setFixedWidth(10);
    auto* strip = new QVBoxLayout(Panel20);
    strip->setContentsMargins(1, 0, 1, 0);
    LMDSpeedButton19 = Named(new QToolButton(Panel20), "LMDSpeedButton19");
    LMDSpeedButton19->setFixedWidth(8);
    LMDSpeedButton19->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    LMDSpeedButton19->setAutoRaise(true);
    LMDSpeedButton19->setStyleSheet(QStringLiteral(
        "QToolButton { background: #c8d6ea; border: none; } QToolButton:hover { background: #9fb7da; }"));
    strip->addWidget(LMDSpeedButton19);
    row->addWidget(Panel20);
    connect(LMDSpeedButton19, &QToolButton::clicked, this, [this] { LMDSpeedButton19Click(); });
    BuildAlbumMenus();
    SetQuickSaveOpen(false);
    return holder;
}

// Adds to whatever the menus already hold, so a second call would show the built-in albums twice.
void TForm1::BuildAlbumMenus()
{
    for (int n = 1; n <= CategoryCount; ++n) {
        for (const BuiltInAlbum& album : BuiltInAlbumItems[n - 1])
            AddAlbumItem(n, QString::fromLatin1(album.caption), album.imageIndex);
    }
}

// Appends one album to the menu of a category from 1 to 18; the number is not checked. The action
// belongs to the menu and carries the whole record of the album, caption and picture index, as its
// properties.
void TForm1::AddAlbumItem(int category, const QString& caption, int imageIndex)
{
    QMenu* menu = AlbumMenus[category - 1];
    auto* item = new QAction(AlbumImage(imageIndex), QString(), menu);
    // Captions are used as stored: no accelerator letters.
    item->setText(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setProperty(ImageIndexProperty, imageIndex);
    // The caption is kept apart from the shown text, which has its ampersands doubled: "Black &
    // white" is shown through the text "Black && white", and AlbumItemCaption must give back the
    // first.
    item->setProperty("Caption", caption);
    item->setVisible(true);
    // An album stays grey until its category has a handler. AttachCategoryHandler enables the
    // items that exist by then, and this line settles the ones added later.
    item->setEnabled(bool(CategoryHandlers[category - 1]));
    // The handler is looked up at the moment of the click, not stored in the connection, so a
    // handler attached or replaced later takes effect for items already in the menu.
    connect(item, &QAction::triggered, this, [this, category, item] {
        if (CategoryHandlers[category - 1])
            Application->HandleExceptions([&] { CategoryHandlers[category - 1](item); });
    });
    menu->addAction(item);
}

// Reads the menu itself, which is the store of the albums, into a copy in menu order. An index in
// this copy is the position that RemoveAlbumItem expects, as long as the menu has not changed in
// between.
std::vector<Settings::AlbumItem> TForm1::AlbumItems(int category) const
{
    std::vector<Settings::AlbumItem> items;
    for (const QAction* item : AlbumMenus[category - 1]->actions())
        items.push_back({AlbumItemCaption(item), AlbumItemImage(item)});
    return items;
}

// The position counts from 0 over the whole menu, built-in albums included: with the six built-in
// ones in place the first album after them is 6. A position out of range does nothing.
void TForm1::RemoveAlbumItem(int category, int position)
{
    const QList<QAction*> items = AlbumMenus[category - 1]->actions();
    // Deleting an action also takes it out of its menu. The items behind it move up by one, so
    // several removals must run from the highest position down.
    if (position >= 0 && position < items.size())
        delete items[position];
}

// An empty function is allowed and turns the category's items grey again.
void TForm1::AttachCategoryHandler(int category, std::function<void(QAction*)> handler)
{
    CategoryHandlers[category - 1] = std::move(handler);
    for (QAction* item : AlbumMenus[category - 1]->actions())
        item->setEnabled(bool(CategoryHandlers[category - 1]));
}

QString TForm1::AlbumItemCaption(const QAction* item) { return item->property("Caption").toString(); }

// An action without the property gives 0, which cannot be told from a real index, as "City" has 0
// too.
int TForm1::AlbumItemImage(const QAction* item) { return item->property(ImageIndexProperty).toInt(); }

// A button taken out of use is not hidden but squeezed to a disabled line of 1 pixel without text,
// so it keeps its place in the stack. The 28 must stay equal to CategoryButtonHeight, or a button
// shown again would no longer fit the pitch.
void TForm1::SetCategoryButtonShown(int category, bool shown)
{
    QToolButton* button = LMDSpeedButtons[category - 1];
    button->setFixedHeight(shown ? 28 : 1);
    button->setText(shown ? Settings::CategoryCaption(category) : QString());
    button->setEnabled(shown);
}

void TForm1::ApplyCategoryButtons(const std::array<bool, CategoryCount>& shown)
{
    // The flags follow the order of Settings::CategoryButtons, not the category numbers: shown[i]
    // belongs to the category named in entry i.
    for (size_t i = 0; i < Settings::CategoryButtons.size(); ++i)
        SetCategoryButtonShown(Settings::CategoryButtons[i].category, shown[i]);
    // The manager's boxes follow, once the wiring has given it.
    if (dialogs_)
        dialogs_->quickSaveManager.SetBoxes(shown);
}

// Also runs when the program changes the box: SetMoveControlsEnabled unchecks it for a read-only
// folder, and the toggled signal brings the white back.
void TForm1::CheckBox1Click()
{
    QPalette colours = Panel11->palette();
    colours.setColor(QPalette::Window, CheckBox1->isChecked() ? QColor(224, 224, 224) : QColor(Qt::white));
    Panel11->setPalette(colours);
}

void TForm1::LMDSpeedButton19Click() { SetQuickSaveOpen(Panel5->isHidden()); }

// The one place that opens or closes the panel, so that the tooltip and arrow of the strip's
// button agree with what Panel5 shows.
void TForm1::SetQuickSaveOpen(bool open)
{
    Panel5->setVisible(open);
    if (open)
        LMDGlyphLabel3->repaint();
    LMDSpeedButton19->setToolTip(open ? QStringLiteral("Close Quick Save") : QStringLiteral("Open Quick Save"));
    LMDSpeedButton19->setArrowType(open ? Qt::RightArrow : Qt::LeftArrow);
}

// Asks isHidden rather than isVisible because the latter is also false while the window around the
// panel is hidden, for instance during a screenshot; the panel then still counts as open.
bool TForm1::QuickSaveOpen() const { return !Panel5->isHidden(); }
