// Pixvale's entry routine: the application object and its title, the splash
// window fading in while every window of the program is created once in its
// fixed order, then the message loop.
#include "app/ProgramWindows.h"
#include "main/window/Unit1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    PrepareApplication();

    // Declared after the application object, so destroyed before it.
    ProgramWindows windows;
    windows.ShowSplash();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TForm1* mainWindow = windows.CreateAll(arguments);
    mainWindow->IsMainForm = true;
    mainWindow->show();
    mainWindow->activateWindow();
    return app.exec();
}
