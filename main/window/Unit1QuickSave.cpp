// The quick save: an album chosen from a category button's menu takes the
// selected files of the list (copied, or moved while "Move Files" is ticked)
// into its folder of the photo archive, made on first use; and the command
// that opens the quick-save manager.
#include "main/files/AlbumNames.h"
#include "main/quicksave/ButManager.h"
#include "main/settings/Settings.h"
#include "main/window/Unit1.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTabWidget>

// Turns a choice in one of the eighteen category menus into a copy or move of the selected files.
// Each menu handler only adds its category number and passes the chosen item on to QuickSave,
// where the work is done. QuickSave first settles everything that can stop it (no archive, no
// selection, a refusal from Cat, an unusable name, a folder that cannot be made), and only then
// calls TransferIntoFolder. The path it builds stays in the member AlbumFolder.
void TForm1::AttachQuickSaveCommands()
{
    using Handler = void (TForm1::*)(QAction*);
    // By category number 1..18.
    static constexpr Handler Handlers[CategoryCount] = {
        &TForm1::City1Click,
        &TForm1::Myfamily1Click,
        &TForm1::Historical1Click,
        &TForm1::Pets1Click,
        &TForm1::MyGarden1Click,
        &TForm1::Reporting1Click,
        &TForm1::ransportaccident1Click,
        &TForm1::Football1Click,
        &TForm1::Ancientmachinery1Click,
        &TForm1::Aviation1Click,
        &TForm1::Phisicaltraining1Click,
        &TForm1::Exhibition1Click,
        &TForm1::Abstractart1Click,
        &TForm1::Exactscience1Click,
        &TForm1::Modelmaking1Click,
        &TForm1::Objects1Click,
        &TForm1::Exclusive1Click,
        &TForm1::Forprocessing1Click,
    };
    // Categories count from 1 and the table from 0: category 1 takes Handlers[0], category 18
    // takes Handlers[17]. The table's order must match the numbers the handlers pass to QuickSave,
    // or a menu would save into another category's folder.
    for (int n = 1; n <= CategoryCount; ++n) {
        const Handler handler = Handlers[n - 1];
        // The handler is captured by value because the loop variable is gone by the time a menu
        // item is chosen.
        AttachCategoryHandler(n, [this, handler](QAction* item) { (this->*handler)(item); });
    }
    AttachCommand(QStringLiteral("ToolButton31Click"), [this] { ToolButton31Click(); });
}

void TForm1::City1Click(QAction* sender) { QuickSave(1, sender); }
void TForm1::Myfamily1Click(QAction* sender) { QuickSave(2, sender); }
void TForm1::Historical1Click(QAction* sender) { QuickSave(3, sender); }
void TForm1::Pets1Click(QAction* sender) { QuickSave(4, sender); }
void TForm1::MyGarden1Click(QAction* sender) { QuickSave(5, sender); }
void TForm1::Reporting1Click(QAction* sender) { QuickSave(6, sender); }
void TForm1::ransportaccident1Click(QAction* sender) { QuickSave(7, sender); }
void TForm1::Football1Click(QAction* sender) { QuickSave(8, sender); }
void TForm1::Ancientmachinery1Click(QAction* sender) { QuickSave(9, sender); }
void TForm1::Aviation1Click(QAction* sender) { QuickSave(10, sender); }
void TForm1::Phisicaltraining1Click(QAction* sender) { QuickSave(11, sender); }
void TForm1::Exhibition1Click(QAction* sender) { QuickSave(12, sender); }
void TForm1::Abstractart1Click(QAction* sender) { QuickSave(13, sender); }
void TForm1::Exactscience1Click(QAction* sender) { QuickSave(14, sender); }
void TForm1::Modelmaking1Click(QAction* sender) { QuickSave(15, sender); }
void TForm1::Objects1Click(QAction* sender) { QuickSave(16, sender); }
void TForm1::Exclusive1Click(QAction* sender) { QuickSave(17, sender); }
void TForm1::Forprocessing1Click(QAction* sender) { QuickSave(18, sender); }

void TForm1::QuickSave(int category, QAction* albumItem)
{
    if (ArchiveRoot.isEmpty()) {
        PageControl1->setCurrentWidget(TabSheet2);
        MessageBox(QStringLiteral("The Daviv Archive not found on disks!\r  You must create Daviv Archive:\r"
                                  "  Press button 'Create New Archive'."),
                   QStringLiteral("Information"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // With no row selected the command ends without a message, and Cat is not asked at all.
    if (!AnyRowSelected() || Cat.RefusedWhileBuilding())
        return;

    const QString categoryCaption = Settings::CategoryCaption(category);
    const QString albumCaption = AlbumItemCaption(albumItem);
    // A caption edited by hand into the settings file must not lead out of the archive.
    if (!IsOneFolderName(categoryCaption) || !IsOneFolderName(albumCaption)) {
        ShowMessage(QStringLiteral("The album \"") + albumCaption
                    + QStringLiteral("\" cannot be a folder of the Daviv Archive!"));
        return;
    }
    // With the root D:\Photos, the category Pets and the album Dogs this gives
    // D:\Photos\Pets\Dogs. Both captions were checked above to be single folder names, so the path
    // has exactly these two levels below the root.
    AlbumFolder = ArchiveRoot + QStringLiteral("\\") + categoryCaption + QStringLiteral("\\") + albumCaption;
    sPanel4->setText(ArchiveRoot);
    if (!DirectoryExists(AlbumFolder)) {
        // The folder is looked for again after ForceDirectories reports success, so the transfer
        // starts only when it is really there.
        if (!ForceDirectories(AlbumFolder) || !DirectoryExists(AlbumFolder)) {
            // Nothing is copied or moved into a folder that is not there.
            ShowMessage(QStringLiteral("Cannot create the album folder \"") + AlbumFolder + QStringLiteral("\"."));
            return;
        }
        // The trees are refreshed only when a folder was made. The rollback puts TreeChangeLocked
        // back to its earlier value at the end of this block, even on an exception, so the lock
        // does not last into the transfer.
        const QScopedValueRollback lock(TreeChangeLocked, true);
        RefreshTrees();
    }
    AlbumFolder = IncludeTrailingBackslash(AlbumFolder);
    TransferIntoFolder(AlbumFolder, CheckBox1->isChecked());
}

void TForm1::ToolButton31Click() { Dialogs().quickSaveManager.ShowModal(); }
