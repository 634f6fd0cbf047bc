// Pixvale's entry routine: the application object and its title, the splash
// window fading in while every window of the program is created once in its
// fixed order, then the message loop.
#include "app/ProgramWindows.h"
#include "formats/registration/Registration.h"
#include "main/Unit1.h"
#include "platform/twain/window/SourceForm.h"
#include "platform/win/Registry.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Without TZ, glibc reads the zone file again on every local-time conversion.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");

    // The search window's browser engine shares its drawing contexts with the
    // windows; this must be said before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pixvale"));
    Application->SetTitle(QStringLiteral("Pixvale"));
    Win::InstallDriveLetterMemory();
    InstallSourceDialog();

    // Picture classes by extension, in the order that decides which class
    // reads each extension.
    RegisterPictureClasses();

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
