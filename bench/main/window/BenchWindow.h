#pragma once
// The main window as a benchmark drives it: shown and activated, with the
// preferences, the folder and message dialogs, and scripted modal answers;
// and the main() of a benchmark program that drives one.

#include "bench/main/window/BenchDrives.h"
#include "editing/EditingCommands.h"
#include "editing/batch/MessageForm.h"
#include "formats/registration/Registration.h"
#include "main/dialogs/DirectoryDialog.h"
#include "main/foldertree/ShellTree.h"
#include "main/preferences/Preferences.h"
#include "main/window/Unit1.h"
#include "platform/forms/ModalSeam.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <memory>

struct BenchWindow {
    std::unique_ptr<ScriptedDialogs> dialogs = std::make_unique<ScriptedDialogs>();
    UserPreferences preferred;
    std::unique_ptr<TForm1> form = std::make_unique<TForm1>(QStringList(), preferred);
    std::unique_ptr<TPreferencesForm> preferences = std::make_unique<TPreferencesForm>(form.get());
    std::unique_ptr<TDirectoryDialogForm> folderDialog = std::make_unique<TDirectoryDialogForm>();
    std::unique_ptr<TMessageForm> message = std::make_unique<TMessageForm>();

    BenchWindow()
    {
        form->UseFolderDialog(*folderDialog);
        AttachEditingCommands(*form, {.message = message.get()});
        form->show();
        form->FormActivate();
        form->Timer2Timer();
    }
    ~BenchWindow() { form.reset(); }
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    // Shows a folder ("C:\\name\\") anew, from another one, and waits for its
    // thumbnails.
    void Show(const QString& folder, const QString& other)
    {
        Control<TShellTree>(*form, "Treeview1")->RefreshKeepingState();
        Control<TShellTree>(*form, "Treeview1")->BrowseTo(other.chopped(1));
        Control<TShellTree>(*form, "Treeview1")->BrowseTo(folder.chopped(1));
        while (form->Timer1Enabled())
            Door(*form).ShownCatalogue().Timer1Timer();
    }
    // The next folder dialog: OK on folder ("C:\\name\\").
    void ChooseFolder(const QString& folder)
    {
        dialogs->OnFormOf<TDirectoryDialogForm>([folder](TDirectoryDialogForm& f) {
            f.DirectTree->BrowseTo(folder.chopped(1));
            f.OKButton->click();
        });
    }
};

// Runs the benchmarks with drive C: and the data folder under root, in an
// offscreen application with every picture class, window made before them
// and destroyed after.
template <class Window>
int RunWindowBenchmarks(int argc, char** argv, const QString& root, std::unique_ptr<Window>& window)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const BenchDrives drives(root);
    QApplication app(argc, argv);
    RegisterPictureClasses();
    benchmark::Initialize(&argc, argv);
    window = std::make_unique<Window>();
    benchmark::RunSpecifiedBenchmarks();
    window.reset();
    benchmark::Shutdown();
    return 0;
}
