/*
 * Runs a Qt file chooser embedded in a modal form. FormShow loads the public fields into the
 * chooser, and FormCloseQuery turns the selection back into FileName or refuses the close, which
 * leaves FileName as it was. The chooser is reached through Chooser(), so a name can be set before
 * the form is shown.
 */
#include "platform/forms/SaveDialog.h"

#include "platform/core/Paths.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Embedded.h"
#include "platform/forms/FileFilter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QVBoxLayout>

TSaveDialog::TSaveDialog(QWidget* parent) : TForm(parent)
{
    setWindowTitle(QStringLiteral("Save As"));
    new QVBoxLayout(this);
    // Room for the folder's path in "Look in:" and the whole filter text.
    setMinimumSize(680, 440);
}

QFileDialog& TSaveDialog::Chooser()
{
    if (!chooser_) {
        chooser_ = new EmbeddedDialog<QFileDialog>(*this);
        chooser_->setObjectName(QStringLiteral("Chooser"));
        // Qt's own overwrite question is off because FormCloseQuery asks it, and only when
        // OverwritePrompt is set.
        chooser_->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        chooser_->setAcceptMode(QFileDialog::AcceptSave);
        chooser_->setFileMode(QFileDialog::AnyFile);
        layout()->addWidget(chooser_);
    }
    return *chooser_;
}

bool TSaveDialog::Execute() { return ShowModal() == mrOk; }

void TSaveDialog::SetShownFileName(const QString& name)
{
    if (name.contains('\\'))
        Chooser().selectFile(ToNativePath(name));
    else
        Chooser().selectFile(name);
}

void TSaveDialog::FormShow()
{
    QFileDialog& chooser = Chooser();
    chooser.setNameFilters(NameFilters(Filter));
    chooser.setDefaultSuffix(DefaultExt);
    if (!InitialDir.isEmpty())
        chooser.setDirectory(ToNativePath(InitialDir));
    SetShownFileName(FileName);
}

void TSaveDialog::FormCloseQuery(bool& canClose)
{
    // Any result but OK closes without checks and keeps the old FileName.
    if (ModalResult != mrOk)
        return;
    const QString chosen = Chooser().selectedFiles().value(0);
    if (chosen.isEmpty() || QFileInfo(chosen).isDir()) {
        canClose = false;
        return;
    }
    QString native = chosen;
    // With DefaultExt "exe", "setup" becomes "setup.exe" while "setup.bin" stays. This comes
    // before the existence check, so the question concerns the file really meant.
    if (QFileInfo(native).suffix().isEmpty() && !DefaultExt.isEmpty())
        native += '.' + DefaultExt;
    const QString drivePath = ToDrivePath(native);
    if (OverwritePrompt && QFileInfo::exists(native) && !ConfirmReplace(drivePath)) {
        canClose = false;
        return;
    }
    FileName = drivePath;
}
