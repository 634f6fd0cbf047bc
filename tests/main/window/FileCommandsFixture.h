#pragma once
// The main window with the dialogs of the file commands, a Trash of the
// test's own, and the scripted folder dialog.
#include "WindowFixture.h"

#include "main/dialogs/DirectoryDialog.h"
#include "main/dialogs/FileNameForm.h"
#include "main/dialogs/OpenUserForm.h"
#include "main/dialogs/SaveUserForm.h"
#include "main/foldertree/ShellTree.h"
#include "tests/support/WindowControls.h"

#include <QFile>
#include <optional>

inline const QString Photos = QStringLiteral("C:\\photos\\");
inline const QString Target = QStringLiteral("C:\\target\\");

class FileCommandsTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The Trash of the test's own: the data folder beside the drives.
        dataHome_.emplace("XDG_DATA_HOME", QFile::encodeName(temp.path() + "/xdg"));
    }

    void TearDown() override
    {
        WindowFixture::TearDown();
        dataHome_.reset();
    }

    // Starts up showing a folder of pictures named as given, each of its own size.
    void ShowPictures(const QString& folder, const QStringList& names)
    {
        MakeFolder(folder);
        for (int i = 0; i < names.size(); ++i)
            WritePicture(folder + names[i], 10 + i, 8, QColor::fromHsv(40 * i, 200, 200));
        if (!form)
            StartUp();
        ShowFolder(folder);
    }

    void ShowFolder(const QString& folder)
    {
        Control<TShellTree>(*form, "Treeview1")->RefreshKeepingState();
        ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(folder.chopped(1)));
        FinishBuild();
    }

    QStringList SelectedRows() const
    {
        QStringList rows;
        for (int row = 0; row < form->RowCount(); ++row)
            if (form->RowSelected(row))
                rows << form->RowText(row);
        return rows;
    }

    // The folder dialog answers OK with folder, which it need not be able to show.
    void ChooseFolder(const QString& folder)
    {
        dialogs->OnFormOf<TDirectoryDialogForm>([folder](TDirectoryDialogForm& f) {
            f.DirectTree->setCurrentItem(nullptr);
            DirectoryDialogPath = folder;
            f.ModalResult = mrOk;
        });
    }

    QString Trash(const QString& relative) const { return temp.path() + "/xdg/Trash/" + relative; }

private:
    std::optional<ScopedEnv> dataHome_;
};
