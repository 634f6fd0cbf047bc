// Pixvale's entry routine: the application object and its title, the splash
// window fading in while every window of the program is created once in its
// fixed order, then the message loop.
#include "formats/exif/window/ExifForm.h"
#include "main/About.h"
#include "main/Preferences.h"
#include "main/Splash.h"
#include "main/Unit1.h"
#include "main/dialogs/CreateFolderForm.h"
#include "main/dialogs/DirectoryDialog.h"
#include "main/dialogs/FileNameForm.h"
#include "main/dialogs/OpenUserForm.h"
#include "main/dialogs/SaveUserForm.h"
#include "formats/registration/Registration.h"
#include "platform/win/Registry.h"
#include "platform/win/Screen.h"

#include <QApplication>
#include <functional>
#include <vector>

namespace {

// One step of the creation order: the window made (none for a window whose
// issue has not landed yet) and the splash opacity after it (0: unchanged).
struct CreationStep {
    std::function<void()> create;
    int splashOpacity;
};

} // namespace

int main(int argc, char** argv)
{
    // Without TZ, glibc reads the zone file again on every local-time conversion.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pixvale"));
    Application->SetTitle(QStringLiteral("Pixvale"));
    Win::InstallDriveLetterMemory();

    // Picture classes by extension, in the order that decides which class
    // reads each extension.
    RegisterPictureClasses();

    auto* splash = new TSplashForm;
    splash->show();
    splash->repaint();
    Win::SetWindowOpacity(splash, 10);

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TForm1* mainWindow = nullptr;
    const std::vector<CreationStep> order = {
        {[&] { mainWindow = new TForm1(arguments); }, 0},  // 1 TForm1
        {nullptr, 0},                                       // 2 TMeanForm
        {nullptr, 0},                                       // 3 TMaskForm
        {nullptr, 20},                                      // 4 TInternetSearchForm
        {nullptr, 30},                                      // 5 TFilmClipForm
        {nullptr, 40},                                      // 6 TSimpleGrabberForm
        {nullptr, 50},                                      // 7 TVideoCapAsImagesForm
        {nullptr, 60},                                      // 8 TVideoCapAsFilmForm
        {nullptr, 70},                                      // 9 TPaintForm
        {nullptr, 80},                                      // 10 TNewPictureForm
        {nullptr, 90},                                      // 11 TGetDeskTopForm
        {nullptr, 100},                                     // 12 TSectionForm
        {nullptr, 110},                                     // 13 TImgListForm
        {[] { new TDirectoryDialogForm; }, 120},           // 14 TDirectoryDialogForm
        {[] { new TSaveUserForm; }, 130},                  // 15 TSaveUserForm
        {[] { new TOpenUserForm; }, 140},                  // 16 TOpenUserForm
        {[] { new TFileNameForm; }, 150},                  // 17 TFileNameForm
        {[] { new TCreateFolderForm; }, 160},              // 18 TCreateFolderForm
        {nullptr, 170},                                     // 19 TButManager
        {[] { new TPreferencesForm; }, 180},                // 20 TPreferencesForm
        {nullptr, 190},                                     // 21 TViewForm
        {[] { new TExifForm; }, 210},                      // 22 TExifForm
        {nullptr, 220},                                     // 23 TPrintForm
        {nullptr, 230},                                     // 24 TCropForm
        {nullptr, 240},                                     // 25 TCompareForm
        {nullptr, 250},                                     // 26 TMessageForm
        {nullptr, 0},                                       // 27 TResizeForm
        {[] { new TAboutBox; }, 255},                       // 28 TAboutBox
        // 29 TWPForm .. 40 TFindForm join here as their issues land.
    };
    for (const CreationStep& step : order) {
        if (step.create)
            step.create();
        if (step.splashOpacity > 0)
            Win::SetWindowOpacity(splash, step.splashOpacity);
    }

    mainWindow->IsMainForm = true;
    mainWindow->show();
    mainWindow->activateWindow();
    return app.exec();
}
