// Locking the commands around a batch: what BlockButtons turns off, the Break
// button's flag, and the states UnBlockButtons gives back.
#include "WindowFixture.h"

#include "main/foldertree/ShellTree.h"
#include "tests/support/WindowControls.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>

namespace {

class LockingTest : public WindowFixture {
protected:
    // The list menu's top-level items bound to a command, and the others.
    QList<QAction*> BoundItems(bool bound) const
    {
        QList<QAction*> items;
        for (QAction* item : Control<QMenu>(*form, "PopupMenu1")->actions()) {
            if (!item->isSeparator() && form->CommandHandlerName(item).isEmpty() != bound)
                items.append(item);
        }
        return items;
    }
};

TEST_F(LockingTest, BlockTurnsTheCommandsOffAndUnblockGivesEachItsOwnState)
{
    MakeFolder(QStringLiteral("E:\\pics"));
    WritePicture(QStringLiteral("E:\\pics\\a.bmp"), 20, 20, Qt::red);
    StartUp();
    ASSERT_TRUE(
        Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("E:\\pics")));  // a CD: "Move..." is off
    FinishBuild();
    form->AttachCommand(Control<QToolButton>(*form, "MoveFileButton"), [] {});
    const QList<QAction*> bound = BoundItems(true);
    ASSERT_GE(bound.size(), 2);
    form->AttachCommand(bound[0], [] {});
    EXPECT_FALSE(Control<QWidget>(*form, "Panel23")->isVisible());
    EXPECT_EQ(Control<TButton>(*form, "BreakButton")->Tag, 0);

    form->BlockButtons();
    for (QWidget* control :
         {Control<QWidget>(*form, "Panel100"), static_cast<QWidget*>(Control<QToolButton>(*form, "CommonButton")),
          static_cast<QWidget*>(Control<QScrollArea>(*form, "ScrollBox2")),
          static_cast<QWidget*>(Control<QTabWidget>(*form, "PageControl1"))})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_FALSE(Control<QToolButton>(*form, "ToolButton14")->isEnabled());  // a ribbon command that is attached
    for (QAction* item : Control<QMenu>(*form, "PopupMenu1")->actions())
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    EXPECT_TRUE(Control<TThumbList>(*form, "ThumbListView")->isEnabled());  // the batch selects rows while it runs
    EXPECT_TRUE(Control<QWidget>(*form, "Panel23")->isVisible());
    EXPECT_EQ(Control<TButton>(*form, "BreakButton")->Tag, 11);

    // A command attached or a rule met during the batch does not open the lock.
    form->AttachCommand(bound[1], [] {});
    form->SetCommandRule(bound[0], true);
    EXPECT_FALSE(bound[0]->isEnabled());
    EXPECT_FALSE(bound[1]->isEnabled());

    form->UnBlockButtons();
    EXPECT_TRUE(Control<QWidget>(*form, "Panel100")->isEnabled());
    EXPECT_TRUE(Control<QTabWidget>(*form, "PageControl1")->isEnabled());
    EXPECT_TRUE(Control<QScrollArea>(*form, "ScrollBox2")->isEnabled());
    EXPECT_TRUE(Control<QToolButton>(*form, "ToolButton14")->isEnabled());
    EXPECT_FALSE(Control<QToolButton>(*form, "MoveFileButton")->isEnabled());  // its rule: no moves off a CD
    EXPECT_FALSE(form->findChild<QToolButton*>(QStringLiteral("ToolButton37"))
                     ->isEnabled());  // "Print Image(s)..." is not attached
    EXPECT_TRUE(bound[0]->isEnabled());
    EXPECT_TRUE(bound[1]->isEnabled());
    for (QAction* item : bound.mid(2))
        EXPECT_EQ(item->isEnabled(), form->CommandAttached(item)) << item->text().toStdString();
    for (QAction* item : BoundItems(false))
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    EXPECT_FALSE(Control<QWidget>(*form, "Panel23")->isVisible());
    EXPECT_EQ(Control<TButton>(*form, "BreakButton")->Tag, 10);
}

TEST_F(LockingTest, BreakAsksToStopAndASecondClickTakesItBack)
{
    StartUp();
    form->BlockButtons();
    Control<TButton>(*form, "BreakButton")->click();
    EXPECT_EQ(Control<TButton>(*form, "BreakButton")->Tag, 10);
    Control<TButton>(*form, "BreakButton")->click();
    EXPECT_EQ(Control<TButton>(*form, "BreakButton")->Tag, 11);
    Control<TButton>(*form, "BreakButton")->click();
    form->UnBlockButtons();
    EXPECT_EQ(Control<TButton>(*form, "BreakButton")->Tag, 10);
}

}  // namespace
