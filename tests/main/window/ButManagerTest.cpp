// The quick-save manager through the dialog seam: the category it opens on,
// adding and deleting album items (the main window's menus and the settings
// file), the refusals, and the buttons it shows or hides.
#include "WindowFixture.h"

#include "main/foldertree/ShellTree.h"
#include "main/quicksave/ButManager.h"
#include "platform/forms/Dialogs.h"
#include "tests/support/WindowControls.h"

#include <QButtonGroup>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTest>

namespace {

// Root of the albums on the emulated drive C. The tests look for an album at this path, then the
// category name, then the item caption, as in Animals\Kittens.
const QString ArchiveFolder = QStringLiteral("C:\\My Daviv Archive Vorna");

// Fixture for the manager tests. A test starts the window with StartWithManager, drives the dialog
// through OpenManager, then compares the dialog's lists, the album menus and the settings text,
// which should agree. Categories are numbered from 1, while button arrays and list rows count from
// 0.
class ButManagerTest : public WindowFixture {
protected:
    // Creates the main window with the manager, as the entry routine does, and
    // runs the deferred start-up.
    void StartWithManager()
    {
        // The order matters: the window must exist and be shown before its activation and timer
        // handlers are called by hand. Calling them directly spares the tests from waiting for the
        // event loop to fire the timer.
        CreateWindow();
        form->show();
        form->FormActivate();
        form->Timer2Timer();
        // The manager makes its controls on its first show; the tests read them
        // before, with what the start-up kept for them.
        manager->EnsureContents();
    }

    // Opens the manager from the main window with the user's actions; the
    // script ends with OK unless it closed the dialog itself.
    void OpenManager(const std::function<void(TButManager&)>& script, bool pressOk = true)
    {
        // The script is registered before the command runs, because the command itself brings up
        // the dialog and the script has to be waiting by then.
        dialogs->OnFormOf<TButManager>([script, pressOk](TButManager& m) {
            script(m);
            if (pressOk)
                m.BitBtn2->click();
        });
        // A failed ASSERT here returns only from this helper, so the calling test carries on with
        // its remaining checks.
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton31Click")));
    }

    // Types a caption as a paste puts it (unfiltered) and presses Add.
    static void Add(TButManager& m, const QString& caption, int imageNumber)
    {
        // Setting the text directly sends no key events, so whatever the caption contains reaches
        // the checks made by the Add button.
        m.Edit1->setText(caption);
        // Image numbers count from 1 like the "Image 1" captions, so 5 selects row 4. Zero leaves
        // the selection as it is, which lets a test add with nothing selected or with a random
        // picture.
        if (imageNumber > 0)
            m.ListView2->setCurrentRow(imageNumber - 1);
        m.BitBtn3->click();
    }

    // Reads the captions from top to bottom. The six built-in albums come first, so mid(6) of the
    // result gives the user's items in the order they were added.
    static QStringList Entries(const TButManager& m)
    {
        QStringList captions;
        for (int i = 0; i < m.ListView1->count(); ++i)
            captions << m.ListView1->item(i)->text();
        return captions;
    }

    // Takes a category number from 1. Captions come through AlbumItemCaption because Qt treats &
    // in an action's text as a shortcut mark, so the raw text of "Tom & Jerry" need not equal what
    // was typed.
    QStringList MenuCaptions(int category) const
    {
        QStringList captions;
        for (QAction* item : AlbumMenu(*form, category)->actions())
            captions << TForm1::AlbumItemCaption(item);
        return captions;
    }

    // The items of a category menu after its built-in albums.
    QList<QAction*> UserAlbumItems(int category) const
    {
        return AlbumMenu(*form, category)->actions().mid(BuiltInAlbums);
    }
};

// The first opening leaves another category and an unsaved caption behind; the second must show
// neither, so the dialog has to reset itself on each opening rather than keep its last state.
TEST_F(ButManagerTest, OpensOnAnimalsWithMyItemWhateverWasChosenBefore)
{
    StartWithManager();
    EXPECT_EQ(manager->ListView2->count(), 204);
    EXPECT_EQ(manager->ListView2->item(0)->text(), QStringLiteral("Image 1"));
    EXPECT_EQ(manager->ListView2->item(203)->text(), QStringLiteral("Image 204"));

    OpenManager([](TButManager& m) {
        // Index 14 is category 15, since the button array counts from 0 and CurrentCategory from
        // 1.
        m.LMDSpeedButtons[14]->click();  // Hobby && leisure
        // A button needs && to show one ampersand; the label is expected to hold the single one.
        EXPECT_EQ(m.Label2->text(), QStringLiteral("You choose: Hobby & leisure"));
        EXPECT_EQ(m.CurrentCategory, 15);
        EXPECT_EQ(Entries(m), QStringList({"Model making", "Walk", "Fishing", "Hunting", "Extreme", "Other"}));
        // Typed but never added, so it must be gone when the dialog opens again.
        m.Edit1->setText(QStringLiteral("Boats"));
    });
    OpenManager([](TButManager& m) {
        EXPECT_EQ(m.Label2->text(), QStringLiteral("You choose: Animals"));
        EXPECT_EQ(m.CurrentCategory, 4);
        EXPECT_TRUE(m.LMDSpeedButtons[3]->isChecked());
        // The group is checked as well as the button, since the exclusive choice is held there and
        // a button checked outside it would leave the two apart.
        EXPECT_EQ(m.CategoryGroup->checkedButton(), m.LMDSpeedButtons[3]);
        EXPECT_EQ(m.Edit1->text(), QStringLiteral("My Item"));
        EXPECT_EQ(Entries(m), QStringList({"Pets", "Farm", "Wild", "Insects", "Sealife", "Other"}));
    });
    // Two recorded forms show that both openings took place; without this a script that never ran
    // would pass unnoticed.
    EXPECT_EQ(dialogs->Forms().size(), 2u);
    EXPECT_EQ(dialogs->Forms()[1].caption, QStringLiteral("Edit Quick Save Manager Preferences"));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// The 204 pictures are painted when the manager is first shown, not at
// start-up; once shown, each item shows the picture an added item then shows
// in the main window's album menu, and no two items look alike.
TEST_F(ButManagerTest, ThePicturesAppearOnTheFirstShowAsTheMenusShowThem)
{
    StartWithManager();
    // QIcon has no equality operator, so icons are compared by the pixels they give at one fixed
    // size.
    const auto pictureOf = [](const QIcon& icon) { return icon.pixmap(QSize(28, 21)).toImage(); };
    int painted = 0;
    for (int row = 0; row < manager->ListView2->count(); ++row)
        painted += !manager->ListView2->item(row)->icon().isNull();
    EXPECT_EQ(painted, 0);

    OpenManager([&](TButManager& m) {
        ASSERT_EQ(m.ListView2->count(), 204);
        // Collects the colour of one pixel near the corner of each picture. More than 50 different
        // values among 204 pictures rules out one image being repeated down the list.
        QSet<QRgb> skies;
        for (int row = 0; row < m.ListView2->count(); ++row) {
            const QImage picture = pictureOf(m.ListView2->item(row)->icon());
            ASSERT_EQ(picture.size(), QSize(28, 21)) << row;
            skies.insert(picture.pixel(2, 2));
        }
        EXPECT_GT(skies.size(), 50);
        Add(m, QStringLiteral("Kittens"), 5);
        Add(m, QStringLiteral("Lambs"), 200);
        // The last entry is "Lambs", added with image 200, so its icon must match the one in row
        // 199.
        EXPECT_EQ(pictureOf(m.ListView1->item(m.ListView1->count() - 1)->icon()),
                  pictureOf(m.ListView2->item(199)->icon()));
    });
    // Read after the dialog has closed, to show that the menu items carry the same pictures:
    // images 5 and 200 are rows 4 and 199.
    const QList<QAction*> added = UserAlbumItems(4);
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(pictureOf(added[0]->icon()), pictureOf(manager->ListView2->item(4)->icon()));
    EXPECT_EQ(pictureOf(added[1]->icon()), pictureOf(manager->ListView2->item(199)->icon()));
    EXPECT_NE(pictureOf(added[0]->icon()), pictureOf(added[1]->icon()));
}

// Each refused action must give exactly one message and leave the list as it was; the menu and the
// settings are checked once at the end.
TEST_F(ButManagerTest, RefusalsShowTheirMessagesAndChangeNothing)
{
    StartWithManager();
    OpenManager([this](TButManager& m) {
        // Pairs a user action with the one message it must bring up. The actions capture the
        // dialog by reference, so they are valid only inside this script.
        struct Case {
            std::function<void()> act;
            const char* message;
        };
        // Row 0 and row 5 are the first and last built-in albums, so the two deletions cover both
        // ends of the protected block. The "Mice" case passes image 0 and relies on the selection
        // being cleared before each action.
        const Case cases[] = {
            {[&] { Add(m, QString(), 5); }, "You must enter the text for item caption!"},
            {[&] { Add(m, QStringLiteral("Mice"), 0); }, "You must select image for item!"},
            {[&] { Add(m, QStringLiteral("Pets"), 5); }, "This caption already exist!"},
            {[&] {
                 m.ListView1->clearSelection();
                 m.BitBtn4->click();
             },
             "You must choose item for deleting!"},
            {[&] {
                 m.ListView1->setCurrentRow(0);
                 m.BitBtn4->click();
             },
             "You can delete only user item!"},
            {[&] {
                 m.ListView1->setCurrentRow(5);
                 m.BitBtn4->click();
             },
             "You can delete only user item!"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message);
            // Otherwise the picture chosen by the previous case would still be selected and the
            // missing-image refusal could not occur.
            m.ListView2->clearSelection();
            // Counted before the action, so that a second message or a missing one is caught as
            // well as a wrong text.
            const int seen = int(MessageTexts().size());
            c.act();
            ASSERT_EQ(MessageTexts().size(), seen + 1);
            EXPECT_EQ(MessageTexts().last(), QString::fromLatin1(c.message));
            EXPECT_EQ(Entries(m), QStringList({"Pets", "Farm", "Wild", "Insects", "Sealife", "Other"}));
        }
        // The empty caption comes back as "My Item".
        Add(m, QString(), 5);
        EXPECT_EQ(m.Edit1->text(), QStringLiteral("My Item"));
    });
    EXPECT_EQ(MenuCaptions(4), QStringList({"Pets", "Farm", "Wild", "Insects", "Sealife", "Other"}));
    // The prefix "[PP" matches both the caption section and the image section of every category,
    // so nothing at all was written for user items.
    EXPECT_FALSE(SettingsText().contains(QStringLiteral("[PP")));
}

// Duplicates are judged within one category only. The second add to Animals is refused even though
// it names another picture, while the same caption goes into Sport without a message.
TEST_F(ButManagerTest, MyItemTwiceInOneCategoryIsRefusedButAcceptedInAnother)
{
    StartWithManager();
    OpenManager([](TButManager& m) {
        Add(m, QStringLiteral("My Item"), 1);
        Add(m, QStringLiteral("My Item"), 2);
        m.LMDSpeedButtons[7]->click();  // Sport
        Add(m, QStringLiteral("My Item"), 3);
        EXPECT_EQ(Entries(m).last(), QStringLiteral("My Item"));
    });
    EXPECT_EQ(MessageTexts(), QStringList({"This caption already exist!"}));
    EXPECT_EQ(MenuCaptions(4).count(QStringLiteral("My Item")), 1);
    EXPECT_EQ(MenuCaptions(8).last(), QStringLiteral("My Item"));
    // Stored picture numbers start at 108 for "Image 1", so image 3 is kept as 107 + 3 = 110.
    EXPECT_EQ(TForm1::AlbumItemImage(UserAlbumItems(8)[0]), 110);
}

// Follows one added item all the way: the list in the dialog, the two settings sections, the end
// of the category menu and finally a picture saved through the new menu item.
TEST_F(ButManagerTest, AddedItemIsWrittenEndsTheMenuAndSavesIntoItsAlbum)
{
    MakeFolder(QStringLiteral("C:\\photos"));
    WritePicture(QStringLiteral("C:\\photos\\cat.bmp"), 12, 9, Qt::gray);
    MakeFolder(ArchiveFolder);
    StartWithManager();
    // The folder's pictures must be listed before a row can be selected below, so the test browses
    // there first and then lets the build finish.
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
    FinishBuild();

    OpenManager([](TButManager& m) {
        Add(m, QStringLiteral("Kittens"), 5);
        EXPECT_EQ(Entries(m).last(), QStringLiteral("Kittens"));
        EXPECT_EQ(m.Edit1->text(), QStringLiteral("Kittens"));
    });
    // The caption is written as both key and value, and the picture goes under the same key in a
    // section of its own: image 5 is 107 + 5 = 112.
    EXPECT_TRUE(SettingsText().contains(QStringLiteral("[PP4]\r\nKittens=Kittens\r\n")));
    EXPECT_TRUE(SettingsText().contains(QStringLiteral("[PP4Image]\r\nKittens=112\r\n")));
    QAction* kittens = AlbumMenu(*form, 4)->actions().last();
    EXPECT_EQ(TForm1::AlbumItemCaption(kittens), QStringLiteral("Kittens"));
    EXPECT_EQ(TForm1::AlbumItemImage(kittens), 112);

    // The folder holds one picture, so row 0 is cat.bmp. The test made only the archive root; the
    // Animals and Kittens folders below it must come from the program.
    form->SetRowSelected(0, true);
    kittens->trigger();
    EXPECT_EQ(QDir(Native(ArchiveFolder + "\\Animals\\Kittens")).entryList(QDir::Files), QStringList({"cat.bmp"}));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// Within a session the two captions are separate items, since the duplicate check minds case.
// Settings keys do not, so the second write replaces the first, and after a restart only "kittens"
// is left with picture 107 + 9 = 116.
TEST_F(ButManagerTest, CaptionsDifferingInCaseShareOneKeyAfterARestart)
{
    StartWithManager();
    OpenManager([](TButManager& m) {
        Add(m, QStringLiteral("Kittens"), 5);
        Add(m, QStringLiteral("kittens"), 9);
        EXPECT_EQ(Entries(m).mid(6), QStringList({"Kittens", "kittens"}));
    });
    EXPECT_TRUE(MessageTexts().isEmpty());
    // Closing and destroying both windows leaves only the settings file, so the next start has to
    // rebuild the menus from what was written.
    CloseWindow();
    manager.reset();
    form.reset();

    StartWithManager();
    const QList<QAction*> items = UserAlbumItems(4);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(TForm1::AlbumItemCaption(items[0]), QStringLiteral("kittens"));
    EXPECT_EQ(TForm1::AlbumItemImage(items[0]), 116);
}

// Row 6 is the first user item, just past the built-in block whose last row is refused elsewhere.
// Deleting removes the list entry, the menu item and both settings keys, but must not touch the
// folder with the user's pictures.
TEST_F(ButManagerTest, TheSeventhItemIsDeletedAndItsAlbumFolderStays)
{
    MakeFolder(ArchiveFolder + "\\Animals\\Ponies");
    StartWithManager();
    OpenManager([](TButManager& m) {
        Add(m, QStringLiteral("Ponies"), 7);
        Add(m, QStringLiteral("Owls"), 8);
        // Deletes the first of two user items, so that the one after it has to move up and keep
        // its own picture, 107 + 8 = 115.
        m.ListView1->setCurrentRow(6);
        m.BitBtn4->click();
        EXPECT_EQ(Entries(m).mid(6), QStringList({"Owls"}));
    });
    EXPECT_EQ(MenuCaptions(4).mid(6), QStringList({"Owls"}));
    EXPECT_FALSE(SettingsText().contains(QStringLiteral("Ponies")));
    EXPECT_TRUE(SettingsText().contains(QStringLiteral("[PP4]\r\nOwls=Owls\r\n")));
    EXPECT_TRUE(SettingsText().contains(QStringLiteral("[PP4Image]\r\nOwls=115\r\n")));
    EXPECT_TRUE(QDir(Native(ArchiveFolder + "\\Animals\\Ponies")).exists());
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// A caption serves as a folder name, a settings key and a menu text at once, so it must survive
// all three. The accepted ones are read back after a restart to prove it.
TEST_F(ButManagerTest, CaptionsAreCheckedAsFolderNamesAndSettingsKeys)
{
    struct Case {
        const char* caption;
        bool accepted;
    };
    // Separators and dot names would change the folder path; an equals sign, a leading bracket or
    // semicolon, and line breaks would change how the settings line is read; outer blanks and
    // quotes may be lost in reading. "x]y;z[" shows that brackets and semicolons are refused only
    // where they lead.
    const Case cases[] = {
        {"a/b", false},   {"a\\b", false},         {".", false},          {"..", false},
        {"a=b", false},   {"[Buttons", false},     {";note", false},      {"   ", false},
        {" lead", false}, {"trail ", false},       {"\"quoted\"", false}, {"two\r\nlines", false},
        {"What?", true},  {"Tom & Jerry", true},   {"a.b", true},         {"x]y;z[", true},
        {"Ёлка", true},   {"Köln Café Zoë", true}, {"東京", true},
    };
    StartWithManager();
    OpenManager([&](TButManager& m) {
        // A new picture for each case, so that no add can fail for want of an image and the
        // caption alone decides.
        int image = 1;
        for (const Case& c : cases) {
            const QString caption = QString::fromUtf8(c.caption);
            SCOPED_TRACE(c.caption);
            const int seen = int(MessageTexts().size());
            Add(m, caption, image++);
            EXPECT_EQ(Entries(m).contains(caption), c.accepted);
            if (!c.accepted) {
                ASSERT_EQ(MessageTexts().size(), seen + 1);
                EXPECT_EQ(MessageTexts().last(), QStringLiteral("This caption cannot be the name of an album folder!"));
            }
        }
    });
    // What was accepted reads back the same after a restart.
    CloseWindow();
    manager.reset();
    form.reset();
    StartWithManager();
    // Built in the order of the cases, because the restart must keep the order of adding as well
    // as the captions.
    QStringList expected;
    for (const Case& c : cases)
        if (c.accepted)
            expected << QString::fromUtf8(c.caption);
    EXPECT_EQ(MenuCaptions(4).mid(6), expected);
}

// Keys pass a filter that setText does not. Slash and equals sign are dropped as typed, while the
// question mark is let through.
TEST_F(ButManagerTest, TypedCharactersPassTheFileNameFilter)
{
    StartWithManager();
    OpenManager([](TButManager& m) {
        m.Edit1->clear();
        QTest::keyClicks(m.Edit1, QStringLiteral("Sea/=side?"));
        EXPECT_EQ(m.Edit1->text(), QStringLiteral("Seaside?"));
        for (QChar c : QStringLiteral(" Köln.Zoë")) {
            // The press carries the character as text with no key code, so the filter has to judge
            // by the text. The typed dot is dropped here, although a caption such as "a.b" is
            // accepted when it is set whole.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(m.Edit1, &press);
        }
        EXPECT_EQ(m.Edit1->text(), QStringLiteral("Seaside? KölnZoë"));
    });
}

// Starts without stored settings, so each box begins checked and one click on it hides its button.
TEST_F(ButManagerTest, BoxesShowAndHideTheButtonsAndEveryCloseWritesThem)
{
    StartWithManager();
    const std::array<QToolButton*, CategoryCount> buttons = CategoryButtons(*form);
    OpenManager([](TButManager& m) {
        for (QCheckBox* box : m.Boxes)
            box->click();
    });
    for (QToolButton* button : buttons) {
        // A hidden button is not made invisible: it shrinks to one pixel, loses its text and is
        // disabled, and has to get all three back when shown again.
        EXPECT_EQ(button->height(), 1);
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_FALSE(button->isEnabled());
    }
    const QString allHidden = QStringLiteral(
        "[Buttons]\r\nAnimal=0\r\nTravel=0\r\nTransport=0\r\nSport=0\r\nScience=0\r\nPlants=0\r\nDaviv=0\r\nPeople="
        "0\r\n"
        "Modern=0\r\nMachinery=0\r\nLandscapes=0\r\nIncidents=0\r\nHobby=0\r\nArchitecture=0\r\nArt=0\r\nBasket=0\r\n"
        "Favorites=0\r\nHealth=0\r\n");
    // Compares the whole file, so the order of the keys matters and no other section may be
    // written.
    EXPECT_EQ(SettingsText(), allHidden);

    // Two boxes back on, the dialog closed once with OK and once by the title bar.
    OpenManager([](TButManager& m) {
        m.findChild<QCheckBox*>(QStringLiteral("HobbyBox"))->click();
        m.findChild<QCheckBox*>(QStringLiteral("AnimalBox"))->click();
    });
    const QString byOk = SettingsText();
    // The replacements work on a copy; allHidden itself stays as it was.
    EXPECT_EQ(byOk, QString(allHidden).replace("Animal=0", "Animal=1").replace("Hobby=0", "Hobby=1"));
    // With the file gone, equal text afterwards can only mean that closing by the title bar wrote
    // it anew, even though the result is mrCancel.
    QFile::remove(Native(AppData + QStringLiteral("\\VazivEvurude.ini")));
    OpenManager([](TButManager&) {}, false);
    EXPECT_EQ(dialogs->Forms().back().result, mrCancel);
    EXPECT_EQ(SettingsText(), byOk);

    EXPECT_EQ(buttons[14]->height(), 28);
    EXPECT_EQ(buttons[14]->text(), QStringLiteral("Hobby && leisure"));
    EXPECT_TRUE(buttons[14]->isEnabled());
    EXPECT_EQ(buttons[3]->text(), QStringLiteral("Animals"));
    // Sport was not switched back on, so it must still be collapsed after the two later closes.
    EXPECT_EQ(buttons[7]->height(), 1);
}

// Keys missing from the file count as shown, so only two boxes end up cleared. Health=7 shows that
// a value is not taken as on merely for being nonzero.
TEST_F(ButManagerTest, TheStartUpSetsTheBoxesFromTheSettings)
{
    WriteBytes(AppData + QStringLiteral("\\VazivEvurude.ini"),
               QByteArray("[Buttons]\r\nSport=0\r\nArt=1\r\nHealth=7\r\n"));
    StartWithManager();
    QStringList cleared;
    for (QCheckBox* box : manager->Boxes)
        if (!box->isChecked())
            cleared << box->objectName();
    EXPECT_EQ(cleared, QStringList({"SportBox", "HealthBox"}));
    EXPECT_EQ(CategoryButton(*form, 8)->height(), 1);
    EXPECT_EQ(CategoryButton(*form, 11)->height(), 1);
    EXPECT_EQ(CategoryButton(*form, 12)->height(), 28);
}

// With CheckBox1 on, an add without a chosen picture picks one instead of being refused. Thirty
// adds give an out-of-range pick a fair chance to show.
TEST_F(ButManagerTest, RandomImagePicksAnOfferedPicture)
{
    StartWithManager();
    OpenManager([this](TButManager& m) {
        m.CheckBox1->setChecked(true);
        m.ListView2->clearSelection();
        for (int i = 0; i < 30; ++i) {
            Add(m, QStringLiteral("Random ") + QString::number(i), 0);
            const QList<QListWidgetItem*> chosen = m.ListView2->selectedItems();
            ASSERT_EQ(chosen.size(), 1);
            const int picture = TForm1::AlbumItemImage(AlbumMenu(*form, 4)->actions().last());
            EXPECT_GE(picture, 108);
            EXPECT_LE(picture, 311);
            // The picture stored with the menu item must be the one selected in the list: 108 is
            // "Image 1" and 311 is "Image 204".
            EXPECT_EQ(chosen[0]->text(), QStringLiteral("Image ") + QString::number(picture - 107));
        }
    });
    EXPECT_EQ(UserAlbumItems(4).size(), 30);
    EXPECT_TRUE(MessageTexts().isEmpty());
}

}  // namespace
