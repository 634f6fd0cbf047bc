/*
 * Runs the dialog where the user picks a category, adds or deletes album items in it and ticks
 * which category buttons show. Pressing a category button sets CurrentCategory and refills the
 * item list, and adding and deleting then act on that category. An added or deleted item goes into
 * the settings file first, then through albums_ to the main window, and the list is read back from
 * there. A ticked box reaches the main window at once but the file only when the dialog closes.
 * The controls must exist before any handler runs, so the constructor hands their making over as a
 * callback.
 */
#include "main/quicksave/ButManager.h"

#include "main/dialogs/DialogShared.h"
#include "main/dialogs/NameKeyFilter.h"
#include "main/files/AlbumNames.h"
#include "main/quicksave/AlbumImages.h"
#include "main/shared/AlbumsDoor.h"
#include "main/shared/PreferencesDoor.h"
#include "platform/classes/IniFile.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The first picture of ImageList2 offered for user items, and how many there are.
constexpr int FirstUserImage = 108;
// Picture indices run from 108 to 311 (108 + 204 - 1), shown to the user as "Image 1" to "Image
// 204".
constexpr int UserImages = 204;

// A caption as a label draws it: "&&" is one ampersand.
QString Drawn(QString caption) { return caption.replace(QStringLiteral("&&"), QStringLiteral("&")); }

}  // namespace

// Neither callback runs here. BuildContents makes the controls with the first show, and
// PaintImages waits for images_.Ensure() in FormShow. Until then the entries of LMDSpeedButtons
// and Boxes are null, and the plain control pointers have no value to rely on.
TButManager::TButManager(AlbumsDoor& albums, PreferencesDoor& preferences, QWidget* parent)
    : TFirstShowForm(parent, [this] { BuildContents(); }), albums_(albums), preferences_(preferences),
      images_([this] { PaintImages(); })
{
    setObjectName(QStringLiteral("ButManager"));
    setWindowTitle(QStringLiteral("Edit Quick Save Manager Preferences"));
}

void TButManager::BuildContents()
{
    Label1 = NamedLabel("Label1", QStringLiteral("  1. Choose Button                      (check button for visible)"),
                        this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    // The exclusive group releases the pressed button when another one is pressed, so exactly one
    // category stays chosen.
    CategoryGroup = new QButtonGroup(this);
    CategoryGroup->setExclusive(true);
    auto* buttons = new QGridLayout;
    buttons->setVerticalSpacing(1);
    for (int n = 1; n <= Settings::CategoryCount; ++n) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("LMDSpeedButton") + QString::number(n));
        // The click handler reads the category number back from Tag. The number starts at 1 and
        // the array at 0, so category 4 sits in LMDSpeedButtons[3].
        button->setProperty("Tag", n);
        button->setText(Settings::CategoryCaption(n));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFont(bold);
        button->setFixedSize(160, 28);
        CategoryGroup->addButton(button);
        connect(button, &QToolButton::clicked, this, [this, button] { LMDSpeedButton1Click(button); });
        LMDSpeedButtons[size_t(n - 1)] = button;
    }
    using Handler = void (TButManager::*)();
    // The order must be that of Settings::CategoryButtons: entry i is connected to Boxes[i], and
    // the handler passes the same fixed index to BoxClick. An entry out of place would switch
    // another category's button.
    static constexpr Handler BoxHandlers[Settings::CategoryCount] = {
        &TButManager::AnimalBoxClick,    &TButManager::TravelBoxClick,       &TButManager::TransportBoxClick,
        &TButManager::SportBoxClick,     &TButManager::ScienceBoxClick,      &TButManager::PlantsBoxClick,
        &TButManager::DavivBoxClick,     &TButManager::PeopleBoxClick,       &TButManager::ModernBoxClick,
        &TButManager::MachineryBoxClick, &TButManager::LandscapesBoxClick,   &TButManager::IncidentsBoxClick,
        &TButManager::HobbyBoxClick,     &TButManager::ArchitectureBoxClick, &TButManager::ArtBoxClick,
        &TButManager::BasketBoxClick,    &TButManager::FavoritesBoxClick,    &TButManager::HealthBoxClick,
    };
    for (size_t i = 0; i < Settings::CategoryButtons.size(); ++i) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QString::fromLatin1(Settings::CategoryButtons[i].managerBox));
        // The states given to SetBoxes before the controls were made. setChecked does not emit
        // clicked, so filling the boxes does not call the handlers.
        box->setChecked(boxStates_[i]);
        const Handler handler = BoxHandlers[i];
        connect(box, &QCheckBox::clicked, this, [this, handler] { (this->*handler)(); });
        Boxes[i] = box;
    }
    // Each box at the right end of its button, the buttons stacked as in the main window.
    int row = 0;
    for (int n : Settings::CategoriesByCaption()) {
        buttons->addWidget(LMDSpeedButtons[size_t(n - 1)], row, 0);
        // Boxes follow Settings::CategoryButtons and not the category numbers, so the box for
        // button n is found by its category field. Using n - 1 as the index could put a box beside
        // the wrong button.
        for (size_t i = 0; i < Settings::CategoryButtons.size(); ++i)
            if (Settings::CategoryButtons[i].category == n)
                buttons->addWidget(Boxes[i], row, 1);
        ++row;
    }
    Label2 = NamedLabel("Label2", QString(), this);
    Label2->setFont(bold);

    ListView1 = Named(new QListWidget(this), "ListView1");
    ListView1->setIconSize(QSize(28, 21));
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    Label5
        = NamedLabel("Label5", QStringLiteral("For Deleting the User Item: Choose User Item and press Delete"), this);
    Label5->setWordWrap(true);
    BitBtn4 = Named(new TButton(QStringLiteral("Delete"), this), "BitBtn4");
    Label3 = NamedLabel("Label3", QStringLiteral("  2. Enter the Item Caption"), this);
    Label3->setFont(bold);
    Edit1 = Named(new QLineEdit(QStringLiteral("My Item"), this), "Edit1");
    Label4 = NamedLabel("Label4", QStringLiteral("  3. Choose the Image for Item and press Add"), this);
    Label4->setFont(bold);
    ListView2 = Named(new QListWidget(this), "ListView2");
    // List mode keeps each text beside its picture, where icon mode would put it below. The
    // left-to-right flow with wrapping turns the list into rows of 100 x 26 cells.
    ListView2->setViewMode(QListView::ListMode);
    ListView2->setFlow(QListView::LeftToRight);
    ListView2->setWrapping(true);
    ListView2->setResizeMode(QListView::Adjust);
    ListView2->setGridSize(QSize(100, 26));
    ListView2->setIconSize(QSize(28, 21));
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView2->setSelectionMode(QAbstractItemView::SingleSelection);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Random Image"), this), "CheckBox1");
    BitBtn3 = Named(new TButton(QStringLiteral("Add"), this), "BitBtn3");
    BitBtn2 = Named(new TButton(QStringLiteral("OK"), this), "BitBtn2");
    BitBtn2->ModalResult = mrOk;
    BitBtn2->setDefault(true);

    auto* left = new QVBoxLayout;
    left->addLayout(buttons);
    left->addWidget(Label2);
    left->addStretch(1);
    auto* deleteRow = new QHBoxLayout;
    deleteRow->addWidget(Label5, 1);
    deleteRow->addWidget(BitBtn4);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(CheckBox1);
    addRow->addStretch(1);
    addRow->addWidget(BitBtn3);
    addRow->addWidget(BitBtn2);
    auto* right = new QVBoxLayout;
    right->addWidget(ListView1, 2);
    right->addLayout(deleteRow);
    right->addWidget(Label3);
    right->addWidget(Edit1);
    right->addWidget(Label4);
    right->addWidget(ListView2, 3);
    right->addLayout(addRow);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto* page = new QVBoxLayout(this);
    page->addWidget(Label1);
    page->addLayout(columns);
    setFixedSize(640, 660);

    // Adding and deleting write the settings file and may throw. The exception is handled inside
    // the connected function, because Qt does not support exceptions passing through its signal
    // delivery.
    connect(BitBtn3, &QPushButton::clicked, this,
            [this] { Application->HandleExceptions([this] { BitBtn3Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this,
            [this] { Application->HandleExceptions([this] { BitBtn4Click(); }); });
    InstallKeyPressHandler(Edit1, [this](QChar& key) { Edit1KeyPress(key); });
    // Comes last because it fills ListView2, which has to exist by then.
    FormCreate();
}

TButManager::~TButManager() = default;

// Makes the entries with text only; PaintImages adds the icons later. Each entry keeps its picture
// index as user data, which PaintImages and BitBtn3Click read, so neither depends on the row: row
// 0 holds 108 and reads "Image 1".
void TButManager::FormCreate()
{
    for (int index = FirstUserImage; index < FirstUserImage + UserImages; ++index) {
        auto* entry = new QListWidgetItem(QStringLiteral("Image ") + QString::number(index - 107), ListView2);
        entry->setData(Qt::UserRole, index);
    }
}

void TButManager::PaintImages()
{
    for (int row = 0; row < ListView2->count(); ++row) {
        QListWidgetItem* entry = ListView2->item(row);
        entry->setIcon(AlbumImage(entry->data(Qt::UserRole).toInt()));
    }
}

// Works before and after the controls are made. Before, the first box is null, the loop ends at
// once and only boxStates_ is kept for BuildContents. After, the boxes change too, without
// emitting clicked, so the main window is not called.
void TButManager::SetBoxes(const Settings::ButtonStates& shown)
{
    boxStates_ = shown;
    for (size_t i = 0; i < Boxes.size() && Boxes[i]; ++i)
        Boxes[i]->setChecked(shown[i]);
}

// Rows stand in the order of albums_.AlbumItems, with nothing sorted or left out. BitBtn4Click
// relies on this when it uses a row as the item's position.
void TButManager::FillAlbumList()
{
    ListView1->clear();
    for (const Settings::AlbumItem& item : albums_.AlbumItems(CurrentCategory))
        new QListWidgetItem(AlbumImage(item.imageIndex), item.caption, ListView1);
}

void TButManager::FormShow()
{
    // The base call has to come first, since the lines below use controls that are made with the
    // first show.
    TFirstShowForm::FormShow();
    images_.Ensure();
    Edit1->setText(QStringLiteral("My Item"));
    // Each show starts again at category 4 (index 3), whatever was chosen last time. The direct
    // call sets the caption, CurrentCategory and the album list just as a click does.
    LMDSpeedButton1Click(LMDSpeedButtons[3]);
    Application->ProcessMessages();
}

void TButManager::LMDSpeedButton1Click(QToolButton* sender)
{
    sender->setChecked(true);
    Label2->setText(QStringLiteral("You choose: ") + Drawn(sender->text()));
    // Must be set before FillAlbumList, which lists the items of CurrentCategory.
    CurrentCategory = sender->property("Tag").toInt();
    FillAlbumList();
}

void TButManager::Edit1KeyPress(QChar& key) { NameKeyPress(key); }

// Adds an item to the current category once the caption, the picture and the uniqueness of the
// caption have been checked. Each failed check shows a message and returns before the file or the
// menus are touched. Captions need to differ only within one category.
void TButManager::BitBtn3Click()
{
    const QString caption = Edit1->text();
    if (caption.isEmpty()) {
        ShowMessage(QStringLiteral("You must enter the text for item caption!"));
        Edit1->setText(QStringLiteral("My Item"));
        return;
    }
    // A pasted text is checked as a typed one: the caption names a folder and a settings key.
    if (!IsAlbumCaption(caption)) {
        ShowMessage(QStringLiteral("This caption cannot be the name of an album folder!"));
        return;
    }
    if (CheckBox1->isChecked()) {
        // bounded(204) gives a row from 0 to 203. The row drawn becomes the list's selection, so
        // the code below reads a random picture just as it reads one chosen by hand.
        QListWidgetItem* chosen = ListView2->item(int(QRandomGenerator::global()->bounded(ListView2->count())));
        ListView2->setCurrentItem(chosen);
        chosen->setSelected(true);
    } else if (ListView2->selectedItems().isEmpty()) {
        ShowMessage(QStringLiteral("You must select image for item!"));
        return;
    }
    for (const Settings::AlbumItem& item : albums_.AlbumItems(CurrentCategory)) {
        if (item.caption == caption) {
            ShowMessage(QStringLiteral("This caption already exist!"));
            return;
        }
    }
    // The picture index is stored, not the row: "Image 5" is row 4 and gives 112.
    const int imageIndex = ListView2->selectedItems().first()->data(Qt::UserRole).toInt();
    // The file first: an item the file could not take does not appear for this run only.
    {
        TMemIniFile ini(preferences_.SettingsFile());
        Settings::AddAlbumItem(ini, CurrentCategory, caption, imageIndex);
        ini.UpdateFile();
    }
    albums_.AddAlbumItem(CurrentCategory, caption, imageIndex);
    FillAlbumList();
}

// Deletes the selected user item. The first BuiltInAlbums rows are the built-in albums and are
// refused, so the first row that can go is row BuiltInAlbums.
void TButManager::BitBtn4Click()
{
    const QList<QListWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty()) {
        ShowMessage(QStringLiteral("You must choose item for deleting!"));
        return;
    }
    const int position = ListView1->row(selected.first());
    if (position < BuiltInAlbums) {
        ShowMessage(QStringLiteral("You can delete only user item!"));
        return;
    }
    const std::vector<Settings::AlbumItem> items = albums_.AlbumItems(CurrentCategory);
    // The items are fetched anew, so the row is checked against their present number before it is
    // used as an index.
    if (position >= int(items.size()))
        return;
    // The file first: an item stays in the menu as long as the file keeps it.
    {
        TMemIniFile ini(preferences_.SettingsFile());
        // The file finds the item by its caption, the main window below by its position. Both come
        // from the same row.
        Settings::DeleteAlbumItem(ini, CurrentCategory, items[size_t(position)].caption);
        ini.UpdateFile();
    }
    albums_.RemoveAlbumItem(CurrentCategory, position);
    FillAlbumList();
}

// The index i picks both the box and its entry in Settings::CategoryButtons. The main window is
// given that entry's category number, not i.
void TButManager::BoxClick(size_t i)
{
    albums_.SetCategoryButtonShown(Settings::CategoryButtons[i].category, Boxes[i]->isChecked());
}

// Each number is the box's place in Settings::CategoryButtons, so a change of order there has to
// be followed here and in BoxHandlers.
void TButManager::AnimalBoxClick() { BoxClick(0); }
void TButManager::TravelBoxClick() { BoxClick(1); }
void TButManager::TransportBoxClick() { BoxClick(2); }
void TButManager::SportBoxClick() { BoxClick(3); }
void TButManager::ScienceBoxClick() { BoxClick(4); }
void TButManager::PlantsBoxClick() { BoxClick(5); }
void TButManager::DavivBoxClick() { BoxClick(6); }
void TButManager::PeopleBoxClick() { BoxClick(7); }
void TButManager::ModernBoxClick() { BoxClick(8); }
void TButManager::MachineryBoxClick() { BoxClick(9); }
void TButManager::LandscapesBoxClick() { BoxClick(10); }
void TButManager::IncidentsBoxClick() { BoxClick(11); }
void TButManager::HobbyBoxClick() { BoxClick(12); }
void TButManager::ArchitectureBoxClick() { BoxClick(13); }
void TButManager::ArtBoxClick() { BoxClick(14); }
void TButManager::BasketBoxClick() { BoxClick(15); }
void TButManager::FavoritesBoxClick() { BoxClick(16); }
void TButManager::HealthBoxClick() { BoxClick(17); }

void TButManager::FormCloseQuery(bool& canClose)
{
    // Set before the write, so a failure caught below cannot leave the answer unset.
    canClose = true;
    Settings::ButtonStates shown{};
    for (size_t i = 0; i < Boxes.size(); ++i)
        shown[i] = Boxes[i]->isChecked();
    // A file that cannot be written is reported; the dialog closes all the same.
    Application->HandleExceptions([&] {
        TMemIniFile ini(preferences_.SettingsFile());
        Settings::WriteButtons(ini, shown);
        ini.UpdateFile();
    });
}
