/*
 * Shows Qt's file dialog as a child filling a modal form, so that choosing a file ends in the
 * form's ModalResult. Execute runs the form; FormShow builds the inner dialog once and renews its
 * filters on each show; the inner dialog's signals set FileName and the result.
 */
#include "platform/forms/OpenDialog.h"

#include "platform/core/Paths.h"
#include "platform/forms/FileFilter.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QVBoxLayout>

TOpenDialog::TOpenDialog(QWidget* parent) : TForm(parent)
{
    setWindowTitle(QStringLiteral("Open"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void TOpenDialog::FormShow()
{
    if (!files_) {
        files_ = new QFileDialog(this);
        files_->setWindowFlags(Qt::Widget);
        files_->setOption(QFileDialog::DontUseNativeDialog);
        files_->setFileMode(QFileDialog::ExistingFile);
        layout()->addWidget(files_);
        connect(files_, &QFileDialog::fileSelected, this, [this](const QString& native) {
            FileName = ToDrivePath(native);
            ModalResult = mrOk;
        });
        connect(files_, &QFileDialog::rejected, this, [this] { ModalResult = mrCancel; });
    }
    files_->setNameFilters(NameFilters(Filter));
    if (!InitialDir.isEmpty())
        files_->setDirectory(ToNativePath(InitialDir));
    // The inner dialog hides itself when it is accepted or rejected, so a second run must show it
    // again.
    files_->show();
}

void TOpenDialog::FormClose()
{
    if (!files_)
        return;
    // The name field's completion list is a window of its own: it goes with the dialog.
    for (QCompleter* completer : files_->findChildren<QCompleter*>())
        if (completer->popup())
            completer->popup()->hide();
}

bool TOpenDialog::Execute()
{
    // Cleared so that a cancelled run does not keep the file of an earlier one.
    FileName.clear();
    return ShowModal() == mrOk && !FileName.isEmpty();
}
