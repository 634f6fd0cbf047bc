/*
 * Lets the user choose a folder in a tree, a base name and an extension, and hands them back
 * through three globals. SaveUserFolder is both input and output: FormShow opens the tree at it, a
 * click in the tree or a newly created folder changes it, and FormCloseQuery settles it. The
 * constructor passes BuildContents to the base class and must touch no control itself, as none
 * exists before the first show.
 */
#include "main/dialogs/SaveUserForm.h"

#include "main/dialogs/DialogShared.h"
#include "main/dialogs/NameKeyFilter.h"
#include "main/foldertree/ShellTree.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

QString SaveUserFolder;
QString SaveUserName;
QString SaveUserExt;

TSaveUserForm::TSaveUserForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("SaveUserForm"));
    setWindowTitle(QStringLiteral("Save File(s) As..."));
    resize(440, 600);
}

void TSaveUserForm::BuildContents()
{
    DirectTree2 = new TShellTree(this);
    DirectTree2->setObjectName(QStringLiteral("DirectTree2"));
    Label2 = NamedLabel("Label2", QStringLiteral("Select File Name from Templates:"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(NameTemplates());
    // The drop-down is as long as the template list, so it opens without a scroll bar.
    ComboBox1->setMaxVisibleItems(NameTemplates().size());
    Label3 = NamedLabel("Label3", QStringLiteral("Enter New File Name:"), this);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Label4 = NamedLabel("Label4", QStringLiteral("Choose File Extension:"), this);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(FileExtensionCaptions());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DirectTree2, 1);
    const NewFolderControls newFolder = AddNewFolderControls(layout, this);
    Label1 = newFolder.Label1;
    Edit1 = newFolder.Edit1;
    SpeedButton1 = newFolder.SpeedButton1;
    layout->addWidget(Label2);
    layout->addWidget(ComboBox1);
    layout->addWidget(Label3);
    layout->addWidget(Edit2);
    layout->addWidget(Label4);
    layout->addWidget(ComboBox2);
    OKButton = AddOkCancelRow(layout, this);

    connect(DirectTree2, &QTreeWidget::itemClicked, this, [this] { DirectTree2Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Click(); });
    // The key goes on by reference, so a change the handler makes to it reaches the code that
    // installed the handler.
    InstallKeyPressHandler(Edit1, [this](QChar& key) { Edit1KeyPress(key); });
    InstallKeyPressHandler(Edit2, [this](QChar& key) { Edit2KeyPress(key); });
}

TSaveUserForm::~TSaveUserForm() = default;

void TSaveUserForm::FormShow()
{
    // The base class comes first: on the first show the controls used below are made there.
    TFirstShowForm::FormShow();
    ShowTreeAt(*DirectTree2, SaveUserFolder);
    Edit1->setText(QStringLiteral("My New Folder"));
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(1);
    // Setting an index from code does not emit activated, so ComboBox1Click does not run and the
    // template's text is copied here.
    Edit2->setText(ComboBox1->currentText());
}

void TSaveUserForm::FormCloseQuery(bool& canClose)
{
    SaveUserFolder = HighlightedFolder(*DirectTree2, SaveUserFolder);
    SaveUserName = Edit2->text();
    SaveUserExt = FileExtensionOf(ComboBox2->currentIndex());
}

void TSaveUserForm::DirectTree2Click() { SaveUserFolder = DirectTree2->SelectedPath(); }

void TSaveUserForm::SpeedButton1Click()
{
    const QString created
        = CreateFolderFromDialog(*DirectTree2, HighlightedFolder(*DirectTree2, SaveUserFolder), Edit1->text());
    // An empty result leaves the target folder as it was.
    if (!created.isEmpty())
        SaveUserFolder = created;
}

// Replaces a name already typed in Edit2, also when the same template is picked again, since
// activated fires then too.
void TSaveUserForm::ComboBox1Click() { Edit2->setText(ComboBox1->currentText()); }

void TSaveUserForm::Edit1KeyPress(QChar& key) { NameKeyPress(key); }

void TSaveUserForm::Edit2KeyPress(QChar& key) { NameKeyPress(key); }
