// The program's windows as ProgramWindows makes and wires them: the main
// window's commands open the windows made after it (the test makes none of
// its own), and its start-up hides the splash.
#include "ProgramStart.h"
#include "app/ProgramWindows.h"
#include "main/window/Unit1.h"
#include "platform/forms/ModalSeam.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"

#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>

TEST(ProgramWiring, TheMainWindowOpensTheWindowsMadeAfterItAndHidesTheSplash)
{
    TempFolder folder;
    ScopedEnv drives("PIXVALE_DRIVES", "C=" + QFile::encodeName(folder.native(QString())) + ":fixed");
    ScopedEnv data("PIXVALE_APPDATA", QFile::encodeName(folder.native(QStringLiteral("appdata"))));
    ScopedEnv program("PIXVALE_PROGRAM_FOLDER", QFile::encodeName(folder.native(QStringLiteral("program"))));
    ProgramWindows windows;
    TForm1* mainWindow = StartProgram(windows, folder);
    QWidget* splash = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("SplashForm"))
            splash = window;
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());

    ScriptedDialogs dialogs;
    mainWindow->show();
    mainWindow->FormActivate();
    mainWindow->Timer2Timer();
    EXPECT_FALSE(splash->isVisible());

    // Each closed as with the close box.
    const struct {
        const char* handler;
        const char* window;
    } cases[] = {{"ToolButton153Click", "AboutBox"},       {"ToolButton14Click", "PreferencesForm"},
                 {"ToolButton31Click", "ButManager"},      {"ToolButton61Click", "OpenUserForm"},
                 {"ToolButton5Click", "CreateFolderForm"}, {"SpeedButton3Click", "DirectoryDialogForm"}};
    for (const auto& c : cases) {
        const size_t shown = dialogs.Forms().size();
        ASSERT_TRUE(mainWindow->RunCommand(QLatin1String(c.handler))) << c.handler;
        ASSERT_EQ(dialogs.Forms().size(), shown + 1) << c.handler;
        EXPECT_EQ(dialogs.Forms().back().form->objectName(), QLatin1String(c.window)) << c.handler;
    }
}
