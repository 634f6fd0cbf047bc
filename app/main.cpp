// Pixvale's entry routine: the application object and its title, the splash
// window fading in while every window of the program is created once in its
// fixed order, then the message loop.
#include "editing/AddCanvasForm.h"
#include "editing/ConvertForm.h"
#include "editing/CropForm.h"
#include "editing/GistogrammForm.h"
#include "editing/ImgListForm.h"
#include "editing/MaskForm.h"
#include "editing/MeanForm.h"
#include "editing/MessageForm.h"
#include "editing/NewPictureForm.h"
#include "editing/PaintForm.h"
#include "editing/PreparationForm.h"
#include "editing/RedEyeForm.h"
#include "editing/ResizeForm.h"
#include "editing/SectionForm.h"
#include "editing/TextForm.h"
#include "formats/exif/window/ExifForm.h"
#include "formats/registration/Registration.h"
#include "main/About.h"
#include "main/ButManager.h"
#include "main/ChooseDateForm.h"
#include "main/CompareForm.h"
#include "main/FindForm.h"
#include "main/Preferences.h"
#include "main/Splash.h"
#include "main/Unit1.h"
#include "main/ViewForm.h"
#include "main/dialogs/CreateFolderForm.h"
#include "main/dialogs/DirectoryDialog.h"
#include "main/dialogs/FileNameForm.h"
#include "main/dialogs/OpenUserForm.h"
#include "main/dialogs/SaveUserForm.h"
#include "output/capture/CaptureCommands.h"
#include "output/capture/SimpleGrabber.h"
#include "output/capture/VideoCapAsFilm.h"
#include "output/capture/VideoCapAsImages.h"
#include "platform/win/Registry.h"
#include "platform/win/Screen.h"

#include <QApplication>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The program's top-level windows, owned by the main routine: they live for
// the run and go in the reverse order of their creation, before the
// application object.
class ProgramWindows {
public:
    ProgramWindows() = default;
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;
    ~ProgramWindows()
    {
        while (!windows_.empty())
            windows_.pop_back();
    }

    template <class Window, class... Arguments>
    Window* Create(Arguments&&... arguments)
    {
        auto window = std::make_unique<Window>(std::forward<Arguments>(arguments)...);
        Window* made = window.get();
        windows_.push_back(std::move(window));
        return made;
    }

private:
    std::vector<std::unique_ptr<QWidget>> windows_;
};

// One step of the creation order: the window made (none for a window whose
// issue has not landed yet) and the splash opacity after it (0: unchanged).
struct CreationStep {
    std::function<void()> create;
    int splashOpacity;
};

}  // namespace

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

    // Declared after the application object, so destroyed before it.
    ProgramWindows windows;
    auto* splash = windows.Create<TSplashForm>();
    splash->show();
    splash->repaint();
    Win::SetWindowOpacity(splash, 10);

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TForm1* mainWindow = nullptr;
    const std::vector<CreationStep> order = {
        {[&] { mainWindow = windows.Create<TForm1>(arguments); }, 0},       // 1 TForm1
        {[&] { windows.Create<TMeanForm>(); }, 0},                          // 2 TMeanForm
        {[&] { windows.Create<TMaskForm>(); }, 0},                          // 3 TMaskForm
        {nullptr, 20},                                                      // 4 TInternetSearchForm
        {nullptr, 30},                                                      // 5 TFilmClipForm
        {[&] { windows.Create<TSimpleGrabberForm>(*mainWindow); }, 40},     // 6 TSimpleGrabberForm
        {[&] { windows.Create<TVideoCapAsImagesForm>(*mainWindow); }, 50},  // 7 TVideoCapAsImagesForm
        {[&] { windows.Create<TVideoCapAsFilmForm>(*mainWindow); }, 60},    // 8 TVideoCapAsFilmForm
        {[&] { windows.Create<TPaintForm>(); }, 70},                        // 9 TPaintForm
        {[&] { windows.Create<TNewPictureForm>(); }, 80},                   // 10 TNewPictureForm
        {nullptr, 90},                                                      // 11 TGetDeskTopForm
        {[&] { windows.Create<TSectionForm>(); }, 100},                     // 12 TSectionForm
        {[&] { windows.Create<TImgListForm>(); }, 110},                     // 13 TImgListForm
        {[&] { windows.Create<TDirectoryDialogForm>(); }, 120},             // 14 TDirectoryDialogForm
        {[&] { windows.Create<TSaveUserForm>(); }, 130},                    // 15 TSaveUserForm
        {[&] { windows.Create<TOpenUserForm>(); }, 140},                    // 16 TOpenUserForm
        {[&] { windows.Create<TFileNameForm>(); }, 150},                    // 17 TFileNameForm
        {[&] { windows.Create<TCreateFolderForm>(); }, 160},                // 18 TCreateFolderForm
        {[&] { windows.Create<TButManager>(); }, 170},                      // 19 TButManager
        {[&] { windows.Create<TPreferencesForm>(); }, 180},                 // 20 TPreferencesForm
        {[&] { windows.Create<TViewForm>(); }, 190},                        // 21 TViewForm
        {[&] { windows.Create<TExifForm>(); }, 210},                        // 22 TExifForm
        {nullptr, 220},                                                     // 23 TPrintForm
        {[&] { windows.Create<TCropForm>(); }, 230},                        // 24 TCropForm
        {[&] { windows.Create<TCompareForm>(); }, 240},                     // 25 TCompareForm
        {[&] { windows.Create<TMessageForm>(); }, 250},                     // 26 TMessageForm
        {[&] { windows.Create<TResizeForm>(); }, 0},                        // 27 TResizeForm
        {[&] { windows.Create<TAboutBox>(); }, 255},                        // 28 TAboutBox
        {nullptr, 0},                                                       // 29 TWPForm
        {[&] { windows.Create<TConvertForm>(); }, 0},                       // 30 TConvertForm
        {nullptr, 0},                                                       // 31 TPrintImageForm
        {[&] { windows.Create<TPreparationForm>(); }, 0},                   // 32 TPreparationForm
        {nullptr, 0},                                                       // 33 TPasteClipboardForm
        {[&] { windows.Create<TGistogrammForm>(); }, 0},                    // 34 TGistogrammForm
        {[&] { windows.Create<TRedEyeForm>(); }, 0},                        // 35 TRedEyeForm
        {[&] { windows.Create<TAddCanvasForm>(); }, 0},                     // 36 TAddCanvasForm
        {nullptr, 0},                                                       // 37 TScanForm
        {[&] { windows.Create<TChooseDateForm>(); }, 0},                    // 38 TChooseDateForm
        {[&] { windows.Create<TTextForm>(); }, 0},                          // 39 TTextForm
        {[&] { windows.Create<TFindForm>(); }, 0},                          // 40 TFindForm
    };
    for (const CreationStep& step : order) {
        if (step.create)
            step.create();
        if (step.splashOpacity > 0)
            Win::SetWindowOpacity(splash, step.splashOpacity);
    }

    AttachCaptureCommands(*mainWindow);
    mainWindow->IsMainForm = true;
    mainWindow->show();
    mainWindow->activateWindow();
    return app.exec();
}
