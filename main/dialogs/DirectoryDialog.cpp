/*
 * Lets the user pick a folder in a tree, or make a new one under the highlighted folder. The path
 * travels through the global DirectoryDialogPath: ChooseDirectory puts the caller's folder there,
 * FormShow opens the tree on it, and a click or a newly made folder overwrites it. On OK the close
 * query settles the final value before ChooseDirectory copies it back to the caller.
 */
#include "main/dialogs/DirectoryDialog.h"

#include "main/dialogs/DialogShared.h"
#include "main/dialogs/NameKeyFilter.h"
#include "main/foldertree/ShellTree.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

QString DirectoryDialogPath;

TDirectoryDialogForm::TDirectoryDialogForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("DirectoryDialogForm"));
    setWindowTitle(QStringLiteral("Select or Create Directory"));
    resize(420, 520);
}

void TDirectoryDialogForm::BuildContents()
{
    DirectTree = new TShellTree(this);
    DirectTree->setObjectName(QStringLiteral("DirectTree"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DirectTree, 1);
    const NewFolderControls newFolder = AddNewFolderControls(layout, this);
    Label1 = newFolder.Label1;
    Edit1 = newFolder.Edit1;
    SpeedButton1 = newFolder.SpeedButton1;
    OKButton = AddOkCancelRow(layout, this);

    connect(DirectTree, &QTreeWidget::itemClicked, this, [this] { DirectTreeClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    InstallKeyPressHandler(Edit1, [this](QChar& key) { Edit1KeyPress(key); });
}

TDirectoryDialogForm::~TDirectoryDialogForm() = default;

void TDirectoryDialogForm::FormShow()
{
    TFirstShowForm::FormShow();
    ShowTreeAt(*DirectTree, DirectoryDialogPath);
    Edit1->setText(QStringLiteral("My New Folder"));
}

void TDirectoryDialogForm::FormCloseQuery(bool& canClose)
{
    // Moving through the tree by keyboard raises no itemClicked, so the stored path can lag behind
    // the highlight and is read again here. canClose is left alone.
    if (ModalResult == mrOk)
        DirectoryDialogPath = HighlightedFolder(*DirectTree, DirectoryDialogPath);
}

void TDirectoryDialogForm::DirectTreeClick() { DirectoryDialogPath = DirectTree->SelectedPath(); }

void TDirectoryDialogForm::SpeedButton1Click()
{
    const QString created
        = CreateFolderFromDialog(*DirectTree, HighlightedFolder(*DirectTree, DirectoryDialogPath), Edit1->text());
    // An empty result means no folder to take over, so the earlier path stays.
    if (!created.isEmpty())
        DirectoryDialogPath = created;
}

void TDirectoryDialogForm::Edit1KeyPress(QChar& key) { NameKeyPress(key); }

bool ChooseDirectory(TDirectoryDialogForm& dialog, QString& path)
{
    DirectoryDialogPath = path;
    // Clicks may already have changed the global by now, but the caller's path is still untouched.
    if (dialog.ShowModal() != mrOk)
        return false;
    path = DirectoryDialogPath;
    return true;
}
