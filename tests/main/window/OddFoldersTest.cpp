// What the window shows for odd folders and odd input: a folder given on the
// command line, a folder that cannot be read, a link back to its own parent in
// the folder tree, and a selection made with the keyboard.
#include "../ModesBindRoot.h"
#include "WindowFixture.h"

#include "main/foldertree/ShellTree.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test lays out its folders with FillFolder before it calls StartUp, then drives the window's
// real controls, found by name, and reads the results back from those controls or from the
// catalogue.
class OddFoldersTest : public WindowFixture {
protected:
    // The folder comes without a closing backslash, since one is put before each name. Every
    // picture has the same size and colour, so tests can tell them apart only by name.
    void FillFolder(const QString& folder, std::initializer_list<const char*> names)
    {
        MakeFolder(folder);
        for (const char* name : names)
            WritePicture(folder + QStringLiteral("\\") + QLatin1String(name), 24, 16, Qt::darkGreen);
    }
    // Takes the direct children only, in the tree's own order, so a comparison with a list checks
    // the order as well as the names.
    static QStringList ChildNames(const QTreeWidgetItem* node)
    {
        QStringList names;
        for (int i = 0; i < node->childCount(); ++i)
            names << node->child(i)->text(0);
        return names;
    }
};

TEST_F(OddFoldersTest, FolderArgumentOpensThatFolder)
{
    FillFolder(QStringLiteral("C:\\photos\\trip"), {"x.bmp", "y.bmp"});
    // A picture in the parent: opening C:\photos by mistake would show other.bmp instead of x.bmp
    // in the caption.
    WritePicture(QStringLiteral("C:\\photos\\other.bmp"), 24, 16, Qt::red);
    struct Case {
        const char* what;
        QString argument;
    };
    // Both spellings must give the same folder; the trailing slash must not end up in the selected
    // path or double the separator.
    const Case cases[] = {
        {"folder", Native(QStringLiteral("C:\\photos\\trip"))},
        {"folder with a slash", Native(QStringLiteral("C:\\photos\\trip")) + QLatin1Char('/')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartUp({c.argument});
        FinishBuild();
        EXPECT_TRUE(form->FoldersPageShowing());
        // The tree gives a path without a closing backslash, while the catalogue's current folder
        // ends with one.
        EXPECT_EQ(Control<TShellTree>(*form, "Treeview1")->SelectedPath(), QStringLiteral("C:\\photos\\trip"));
        EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), QStringLiteral("C:\\photos\\trip\\"));
        ASSERT_EQ(form->RowCount(), 2);
        EXPECT_EQ(form->ItemIndex(), 0);
        EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("x.bmp"));
        CloseWindow();
        preferences.reset();
        form.reset();
    }
}

TEST_F(OddFoldersTest, FolderThatCannotBeReadSaysWhy)
{
    // The picture has to be written while the folder is still open to writing. It also gives the
    // later count of 0 rows its meaning: the folder is not empty, only unreadable.
    FillFolder(QStringLiteral("C:\\locked"), {"a.bmp"});
    // Root passes over permission bits, so mode 0 would hide nothing from it. The object stays
    // alive to the end of the test, and the skip comes before the mode is changed.
    ModesBindRoot modes;
    if (!modes.Active())
        GTEST_SKIP() << "running as root without the right to set aside its file capabilities";
    ::chmod(QFile::encodeName(Native(QStringLiteral("C:\\locked"))).constData(), 0);
    StartUp();
    // Selecting the folder succeeds, because its name is found by reading C:\; only listing its
    // own contents needs the permission taken away.
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\locked")));
    EXPECT_EQ(Control<TPanel>(*form, "Panel2")->Caption(),
              QStringLiteral("Cannot read the folder \"C:\\locked\\\". Permission denied"));
    EXPECT_EQ(form->RowCount(), 0);
    EXPECT_FALSE(form->Timer1Enabled());
    ::chmod(QFile::encodeName(Native(QStringLiteral("C:\\locked"))).constData(), 0755);
}

TEST_F(OddFoldersTest, LinkBackToAnAncestorIsShownButNeverExpanded)
{
    FillFolder(QStringLiteral("C:\\photos\\2008"), {"a.bmp"});
    MakeFolder(QStringLiteral("C:\\elsewhere\\inner"));
    struct Link {
        const char* name;
        QString target;
        bool loops;
    };
    // A link loops when its target is the folder holding it or one above that. "." is resolved
    // from the link's own folder, so it means 2008 itself. C:\elsewhere lies outside that chain,
    // and its folder inner gives the harmless link a child to show.
    const Link links[] = {
        {"to parent", Native(QStringLiteral("C:\\photos")), true},
        {"to itself", QStringLiteral("."), true},
        {"to root", QStringLiteral("/"), true},
        {"to drive", Native(QStringLiteral("C:\\")), true},
        {"to a sibling tree", Native(QStringLiteral("C:\\elsewhere")), false},
    };
    for (const Link& link : links)
        ASSERT_TRUE(QFile::link(link.target, Native(QStringLiteral("C:\\photos\\2008\\") + QLatin1String(link.name))));

    StartUp();
    TShellTree& tree = *Control<TShellTree>(*form, "Treeview1");
    ASSERT_TRUE(tree.BrowseTo(QStringLiteral("C:\\photos\\2008")));
    QTreeWidgetItem* year = tree.NodeOfPath(QStringLiteral("C:\\photos\\2008"), false);
    ASSERT_NE(year, nullptr);
    // The list is in name order, not in the order the links were made: the sibling link, made
    // last, comes first.
    EXPECT_EQ(ChildNames(year), (QStringList{"to a sibling tree", "to drive", "to itself", "to parent", "to root"}));
    for (const Link& link : links) {
        SCOPED_TRACE(link.name);
        QTreeWidgetItem* node = tree.NodeOfPath(QStringLiteral("C:\\photos\\2008\\") + QLatin1String(link.name), false);
        ASSERT_NE(node, nullptr);
        node->setExpanded(true);
        // Both checks turn on the same flag: "to parent" must have no children and no expand mark,
        // while "to a sibling tree" must show inner and keep its mark.
        EXPECT_EQ(node->childCount() > 0, !link.loops);
        EXPECT_EQ(node->childIndicatorPolicy() == QTreeWidgetItem::DontShowIndicator, link.loops);
    }
    // The folder tree still browses and refreshes, with the loops expanded.
    tree.RefreshKeepingState();
    EXPECT_EQ(tree.SelectedPath(), QStringLiteral("C:\\photos\\2008"));
    // On disk this path exists, since the link leads to C:\photos, which holds 2008. The tree
    // refuses it because the link's node has no children. The link itself still opens, under its
    // own path and not its target's.
    EXPECT_FALSE(tree.BrowseTo(QStringLiteral("C:\\photos\\2008\\to parent\\2008")));
    ASSERT_TRUE(tree.BrowseTo(QStringLiteral("C:\\photos\\2008\\to parent")));
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), QStringLiteral("C:\\photos\\2008\\to parent\\"));
}

TEST_F(OddFoldersTest, SelectedCountFollowsTheKeyboard)
{
    FillFolder(QStringLiteral("C:\\photos"), {"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
    StartUp();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
    FinishBuild();
    // A widget has the keyboard focus only while its window is the active one, so this comes
    // before setFocus.
    QApplication::setActiveWindow(form.get());
    Control<TThumbList>(*form, "ThumbListView")->setFocus();
    ASSERT_TRUE(Control<TThumbList>(*form, "ThumbListView")->hasFocus());
    // Sends the press and the release straight to the list, then lets queued work run before
    // reading the label, so the text returned belongs to this key.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(Control<TThumbList>(*form, "ThumbListView"), &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(Control<TThumbList>(*form, "ThumbListView"), &up);
        QCoreApplication::processEvents();  // the preview of the focused file follows
        return Control<QLabel>(*form, "sPanel3")->text();
    };
    struct Step {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
    };
    // The order matters, as each step starts from the selection the one before left. Shift+Down
    // stretches one file to 2 and then 3, and Shift+Up takes it back to 2. Home drops the four
    // selected files to a.bmp alone, and Shift+End spans a.bmp to d.bmp, which gives 4 and leaves
    // the focus on d.bmp for the last check.
    const Step steps[] = {
        {"down", Qt::Key_Down, Qt::NoModifier, " Selected 1 file(s)"},
        {"shift down", Qt::Key_Down, Qt::ShiftModifier, " Selected 2 file(s)"},
        {"shift down again", Qt::Key_Down, Qt::ShiftModifier, " Selected 3 file(s)"},
        {"shift up", Qt::Key_Up, Qt::ShiftModifier, " Selected 2 file(s)"},
        {"select all", Qt::Key_A, Qt::ControlModifier, " Selected 4 file(s)"},
        {"home", Qt::Key_Home, Qt::NoModifier, " Selected 1 file(s)"},
        {"shift end", Qt::Key_End, Qt::ShiftModifier, " Selected 4 file(s)"},
    };
    for (const Step& step : steps)
        EXPECT_EQ(press(step.key, step.modifiers), QLatin1String(step.shown)) << step.what;
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("d.bmp"));  // the focused file is previewed
}

}  // namespace
