// The folder dialog through ChooseDirectory: Cancel keeps the caller's path,
// OK returns the highlighted folder however it was reached, and "Create
// Folder" makes the folder, shows it in the main window's trees and chooses it.

#include "FolderFixture.h"

#include "main/dialogs/DialogShared.h"
#include "main/dialogs/DirectoryDialog.h"
#include "main/foldertree/ShellTree.h"
#include "platform/forms/Dialogs.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Written without a closing backslash, the form SelectedPath gives back; tests that need the other
// form append one themselves.
const QString Archive = QStringLiteral("C:\\My Daviv Archive Vorna");

// The dialog lives exactly as long as one test: it is made after the base fixture is set up and
// destroyed before that fixture is torn down.
class DirectoryDialogTest : public FolderFixture {
protected:
    void SetUp() override
    {
        FolderFixture::SetUp();
        dialog = std::make_unique<TDirectoryDialogForm>();
    }
    void TearDown() override
    {
        dialog.reset();
        // The hook is global and may hold a lambda that captures a test's locals by reference.
        // Those are gone once the test body returns, so it is cleared here.
        RefreshMainTrees = nullptr;
        FolderFixture::TearDown();
    }
    // Runs ChooseDirectory on path with a script acting on the dialog.
    bool Choose(QString& path, std::function<void(TDirectoryDialogForm&)> script)
    {
        // The script must be registered before ChooseDirectory, which shows the dialog modally and
        // returns after the script has run and the dialog has closed.
        dialogs.OnFormOf<TDirectoryDialogForm>(std::move(script));
        return ChooseDirectory(*dialog, path);
    }
    std::unique_ptr<TDirectoryDialogForm> dialog;
};

TEST_F(DirectoryDialogTest, OpensOnThePathAndCancelKeepsIt)
{
    QString path = Archive;
    EXPECT_FALSE(Choose(path, [](TDirectoryDialogForm& f) {
        EXPECT_EQ(f.windowTitle(), "Select or Create Directory");
        EXPECT_EQ(f.DirectTree->SelectedPath(), Archive);
        EXPECT_EQ(f.Edit1->text(), "My New Folder");
        // Setting the current item from code is followed by the click handler, together standing
        // for a mouse click. The choice of E: must then be dropped by Cancel.
        f.DirectTree->setCurrentItem(f.DirectTree->NodeOfPath("E:\\", true));
        f.DirectTreeClick();
        f.ModalResult = mrCancel;
    }));
    EXPECT_EQ(path, Archive);

    dialogs.OnForm([](TForm&) {});  // closed with the close box
    EXPECT_FALSE(ChooseDirectory(*dialog, path));
    EXPECT_EQ(path, Archive);
}

TEST_F(DirectoryDialogTest, OkReturnsTheFolderChosenByMouse)
{
    QString path = Archive;
    EXPECT_TRUE(Choose(path, [](TDirectoryDialogForm& f) {
        f.DirectTree->setCurrentItem(f.DirectTree->NodeOfPath("E:\\", true));
        f.DirectTreeClick();
        f.ModalResult = mrOk;
    }));
    EXPECT_EQ(path, "E:\\");
}

TEST_F(DirectoryDialogTest, OkReturnsTheFolderHighlightedByKeyboard)
{
    // The closing backslash must not stop the start folder from being found: Down has to move from
    // the archive to its first child. The click handler is not called here, so OK has to pick up
    // the highlight itself.
    QString path = Archive + "\\";
    EXPECT_TRUE(Choose(path, [](TDirectoryDialogForm& f) {
        QTest::keyClick(f.DirectTree, Qt::Key_Down);  // the archive's first folder
        f.OKButton->click();
    }));
    EXPECT_EQ(path, Archive + "\\Landscapes");
}

TEST_F(DirectoryDialogTest, CreateFolderShowsInBothMainTreesAndIsChosen)
{
    // The two trees differ in their root: one browses down to the archive, the other has the
    // archive as its own root. The new folder has to appear in both.
    TShellTree folderTree;
    ASSERT_TRUE(folderTree.BrowseTo(Archive));
    TShellTree archiveTree;
    ASSERT_TRUE(archiveTree.SetCustomRoot(Archive));
    int refreshes = 0;
    // The lambda stands in for the main window and counts its calls, since one created folder must
    // cause one refresh.
    RefreshMainTrees = [&] {
        ++refreshes;
        folderTree.RefreshKeepingState();
        archiveTree.RefreshKeepingState();
    };
    const QString created = Archive + "\\My New Folder";
    QString path = Archive;

    EXPECT_TRUE(Choose(path, [&](TDirectoryDialogForm& f) {
        // The name still in Edit1, "My New Folder", is created under the highlighted folder, and
        // both the tree's selection and DirectoryDialogPath move to it before OK.
        f.SpeedButton1Click();
        EXPECT_EQ(f.DirectTree->SelectedPath(), created);
        EXPECT_EQ(DirectoryDialogPath, created);
        f.ModalResult = mrOk;
    }));

    EXPECT_EQ(path, created);
    EXPECT_TRUE(Exists(created));
    EXPECT_EQ(refreshes, 1);
    EXPECT_NE(folderTree.NodeOfPath(created, false), nullptr);
    EXPECT_NE(archiveTree.NodeOfPath(created, false), nullptr);
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(DirectoryDialogTest, FailedCreateFolderReportsAndKeepsThePath)
{
    // Three attempts fail in turn within one showing of the dialog. Their messages are collected
    // and compared in order at the end.
    QString path = "F:\\";
    EXPECT_TRUE(Choose(path, [](TDirectoryDialogForm& f) {
        f.SpeedButton1Click();  // a CD drive
        f.Edit1->clear();
        f.SpeedButton1Click();  // no name
        EXPECT_EQ(DirectoryDialogPath, "F:\\");
        f.DirectTree->setCurrentItem(f.DirectTree->topLevelItem(0)->child(0));  // the computer node
        f.DirectTreeClick();
        f.Edit1->setText("New");
        f.SpeedButton1Click();  // no folder chosen
        EXPECT_EQ(DirectoryDialogPath, QString());
        f.ModalResult = mrOk;
    }));
    EXPECT_EQ(MessageTexts(),
              (QStringList{"The folder \"F:\\My New Folder\" cannot be made on a read-only drive.",
                           "Enter a folder name, please.",
                           "Choose the folder in which the new folder is to be made, please."}));
    EXPECT_FALSE(Exists("F:\\My New Folder"));
    EXPECT_EQ(path, QString());  // the computer node has no folder; the caller sees that
}

TEST_F(DirectoryDialogTest, MissingStartFolderSelectsNothingAndKeepsThePath)
{
    // With nothing highlighted, OK still returns true and leaves the path exactly as passed,
    // closing backslash included. The computer node differs: it is highlighted but has no folder,
    // so it empties the path.
    QString path = "C:\\Gone\\";
    EXPECT_TRUE(Choose(path, [](TDirectoryDialogForm& f) {
        EXPECT_EQ(f.DirectTree->currentItem(), nullptr);
        f.ModalResult = mrOk;
    }));
    EXPECT_EQ(path, "C:\\Gone\\");
}

}  // namespace
