/*
 * Shows a folder's properties, first by asking the platform layer and, if that declines, in a
 * small window of its own. That window makes its labels in the constructor rather than at the
 * first show, so ShowFolder can fill them before ShowModal. The folder is therefore summed up
 * before the window appears.
 */
#include "main/dialogs/FolderPropertiesForm.h"

#include "main/dialogs/DialogShared.h"
#include "main/folders/FolderGuards.h"
#include "main/folders/FolderSummary.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/core/Paths.h"
#include "platform/win/Shell.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TFolderPropertiesForm::TFolderPropertiesForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FolderPropertiesForm"));
    NameLabel = NamedLabel("NameLabel", QString(), this);
    QFont bold = NameLabel->font();
    bold.setBold(true);
    NameLabel->setFont(bold);
    PathLabel = NamedLabel("PathLabel", QString(), this);
    SizeLabel = NamedLabel("SizeLabel", QString(), this);
    ContentsLabel = NamedLabel("ContentsLabel", QString(), this);
    ModifiedLabel = NamedLabel("ModifiedLabel", QString(), this);
    for (QLabel* label : {PathLabel, SizeLabel, ContentsLabel, ModifiedLabel})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NameLabel);
    layout->addSpacing(8);
    for (QLabel* label : {PathLabel, SizeLabel, ContentsLabel, ModifiedLabel})
        layout->addWidget(label);
    layout->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    OKButton = new TButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->ModalResult = mrOk;
    OKButton->setDefault(true);
    row->addWidget(OKButton);
    layout->addLayout(row);
    setMinimumWidth(360);
}

void TFolderPropertiesForm::ShowFolder(const QString& path)
{
    const QString folder = FolderWithoutBackslash(path);
    // A drive root has no last part to serve as a name, so a path of up to three characters is
    // shown whole: "C:\" stays "C:\", while "D:\Photos" gives "Photos".
    const QString name = folder.size() <= 3 ? folder : ExtractFileName(folder);
    setWindowTitle(name + QStringLiteral(" Properties"));
    NameLabel->setText(name);
    PathLabel->setText(QStringLiteral("Location: ") + folder);
    const FolderSummary summary = SummarizeFolder(folder);
    // The other two lines are cleared so that they show nothing from a folder filled in earlier.
    if (!summary.exists) {
        SizeLabel->setText(QStringLiteral("The folder is missing."));
        ContentsLabel->clear();
        ModifiedLabel->clear();
        return;
    }
    // An incomplete count is a lower bound, so the words go before both size and contents, as in
    // "Contains: at least 12 Files, 3 Folders".
    const QString atLeast = summary.complete ? QString() : QStringLiteral("at least ");
    SizeLabel->setText(QStringLiteral("Size: ") + atLeast + SizeText(summary.bytes));
    ContentsLabel->setText(QStringLiteral("Contains: ") + atLeast + QString::number(summary.files)
                           + QStringLiteral(" Files, ") + QString::number(summary.folders)
                           + QStringLiteral(" Folders"));
    ModifiedLabel->setText(QStringLiteral("Modified: ") + DateTimeToStr(ToFileTime(summary.modified)));
}

void ShowFolderProperties(const QString& path)
{
    // The length is tested first, so GetDriveType is asked only about a path long enough to name a
    // folder on a drive.
    if (FolderWithoutBackslash(path).size() < 3 || GetDriveType(path) == dtNoRootDir)
        return;  // the desktop and computer nodes have no folder
    // The Win:: prefix is needed: without it the function would call itself.
    if (Win::ShowFolderProperties(path))
        return;
    TFolderPropertiesForm form;
    form.ShowFolder(path);
    form.ShowModal();
}
