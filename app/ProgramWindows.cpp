/*
 * Sets up the process and the application object, then creates the program's windows in a fixed
 * order and connects them. Windows made through Create belong to windows_; the other pointers and
 * references to them only borrow. ShowSplash is optional, but has to come before CreateAll if the
 * splash is to brighten as the windows are made. CreateAll first runs its list of steps, the main
 * window leading because later steps use it, and then hands the finished windows to the main
 * window and to the command groups that open them.
 */
#include "app/ProgramWindows.h"

#include "acquire/capture/CaptureCommands.h"
#include "acquire/capture/SimpleGrabber.h"
#include "acquire/capture/VideoCapAsFilm.h"
#include "acquire/capture/VideoCapAsImages.h"
#include "acquire/internet/InternetCommand.h"
#include "acquire/internet/InternetSearchForm.h"
#include "acquire/window/AcquireCommands.h"
#include "acquire/window/GetDeskTopForm.h"
#include "acquire/window/PasteClipboardForm.h"
#include "acquire/window/ScanForm.h"
#include "editing/EditingCommands.h"
#include "editing/batch/AddCanvasForm.h"
#include "editing/batch/ConvertForm.h"
#include "editing/batch/MessageForm.h"
#include "editing/colour/GistogrammForm.h"
#include "editing/colour/PreparationForm.h"
#include "editing/crop/CropForm.h"
#include "editing/crop/RedEyeForm.h"
#include "editing/crop/SectionForm.h"
#include "editing/filters/ResizeForm.h"
#include "editing/masks/ImgListForm.h"
#include "editing/masks/MaskForm.h"
#include "editing/masks/MeanForm.h"
#include "editing/paint/NewPictureForm.h"
#include "editing/paint/PaintForm.h"
#include "editing/paint/TextForm.h"
#include "formats/exif/window/ExifForm.h"
#include "formats/registration/Registration.h"
#include "main/dialogs/CreateFolderForm.h"
#include "main/dialogs/DirectoryDialog.h"
#include "main/dialogs/FileNameForm.h"
#include "main/dialogs/OpenUserForm.h"
#include "main/dialogs/SaveUserForm.h"
#include "main/find/ChooseDateForm.h"
#include "main/find/FindForm.h"
#include "main/preferences/Preferences.h"
#include "main/quicksave/ButManager.h"
#include "main/viewer/CompareForm.h"
#include "main/viewer/ViewForm.h"
#include "main/window/About.h"
#include "main/window/Splash.h"
#include "main/window/Unit1.h"
#include "output/film/FilmClipCommand.h"
#include "output/film/FilmClipUnit.h"
#include "output/pack/CreateExe.h"
#include "output/print/PrintCommands.h"
#include "output/print/PrintImageForm.h"
#include "output/print/PrintThumbForm.h"
#include "output/wallpaper/WPForm.h"
#include "output/wallpaper/WallpaperCommand.h"
#include "platform/forms/StandardIcon.h"
#include "platform/forms/ThemeIcon.h"
#include "platform/twain/window/SourceForm.h"
#include "platform/twain/window/SourceIndicatorForm.h"
#include "platform/win/Registry.h"
#include "platform/win/Screen.h"

#include <QApplication>
#include <functional>

namespace {

// One step of the creation order: the window made and the splash opacity
// after it (0: unchanged).
struct CreationStep {
    // The steps capture CreateAll's local variables by reference, so they must not be kept or run
    // after that call has returned.
    std::function<void()> create;
    // The values above 0 have to rise down the list, or the splash would dim again on the way.
    int splashOpacity;
};

}  // namespace

// A TZ already present in the environment is kept. The leading colon makes glibc take the rest as
// the name of a zone file, so the system's own zone still applies. The environment is shared by
// the whole process, so call this before other threads may be reading it.
void PrepareProcess()
{
    // Without TZ, glibc reads the zone file again on every local-time conversion.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

void PrepareApplication()
{
    // Qt also derives application folders from this name, for example in QStandardPaths, so a
    // change here moves them wherever they are asked for.
    QApplication::setApplicationName(QStringLiteral("Pixvale"));
    Application->SetTitle(QStringLiteral("Pixvale"));
    UseDesktopIconTheme();
    ShareStandardIcons();
    Win::InstallDriveLetterMemory();
    InstallSourceDialog();
    InstallSourceIndicator();
    // Picture classes by extension, in the order that decides which class
    // reads each extension.
    RegisterPictureClasses();
}

ProgramWindows::~ProgramWindows()
{
    // Destroys the windows in reverse order of creation, the newest first. Many of them were given
    // references to the main window, which therefore has to outlive them. Leaving this to the
    // vector's own destructor would not do, as the standard does not promise the order in which it
    // destroys its elements.
    while (!windows_.empty())
        windows_.pop_back();
}

// Forwards the arguments to the window's constructor and returns a pointer of the exact type,
// while windows_ takes the ownership. The window lives on the heap, so the pointer stays valid as
// the vector grows, until the destructor removes the window. A constructor that throws leaves
// windows_ unchanged.
template <class Window, class... Arguments>
Window* ProgramWindows::Create(Arguments&&... arguments)
{
    auto window = std::make_unique<Window>(std::forward<Arguments>(arguments)...);
    Window* made = window.get();
    windows_.push_back(std::move(window));
    return made;
}

void ProgramWindows::ShowSplash()
{
    // Called before CreateAll, this puts the splash at the front of windows_, which makes it the
    // last window to be destroyed.
    splash_ = Create<TSplashForm>();
    splash_->show();
    // Draws at once. A paint event merely queued by show would wait for event processing, while
    // the creation of the windows keeps the thread busy.
    splash_->repaint();
    // Starts faint; the first step that changes the opacity, the fourth, raises it to 20.
    Win::SetWindowOpacity(splash_, 10);
}

TForm1* ProgramWindows::CreateAll(const QStringList& arguments)
{
    // These pointers stay null until their step has run, so a step may use only what earlier steps
    // made. A new window needs its variable here, its step in the list and a hand-over after the
    // loop if something is to open it.
    TForm1* mainWindow = nullptr;
    TInternetSearchForm* searchWindow = nullptr;
    // Collects the windows of the editing commands; its members are filled one at a time by steps
    // 2 to 39.
    EditingWindows editing;
    TNewPictureForm* newPictureWindow = nullptr;
    TOpenUserForm* openUserWindow = nullptr;
    // The windows the main window opens.
    TAboutBox* about = nullptr;
    TPreferencesForm* preferences = nullptr;
    TButManager* quickSaveManager = nullptr;
    TChooseDateForm* calendar = nullptr;
    TFindForm* findOnDisk = nullptr;
    TViewForm* viewer = nullptr;
    TCompareForm* compare = nullptr;
    TCreateFolderForm* createFolder = nullptr;
    TDirectoryDialogForm* folderDialog = nullptr;
    TExifForm* exif = nullptr;
    TFileNameForm* fileName = nullptr;
    TSaveUserForm* saveUserWindow = nullptr;
    // The windows the acquire and output commands open.
    TFilmClipForm* film = nullptr;
    TSimpleGrabberForm* grabber = nullptr;
    TVideoCapAsImagesForm* captureImages = nullptr;
    TVideoCapAsFilmForm* captureFilm = nullptr;
    TGetDeskTopForm* screenshot = nullptr;
    TPrintForm* printThumbs = nullptr;
    TWPForm* wallpaper = nullptr;
    TPrintImageForm* printImages = nullptr;
    TPasteClipboardForm* paste = nullptr;
    TScanForm* scan = nullptr;
    // Building the list creates no window. In step 2, *mainWindow is evaluated only when the step
    // runs, by which time step 1 has set it, so the main window has to stay first. Where a window
    // takes several doors, the same main window is passed for each. Step 21 stores the viewer
    // twice, once for the editing commands and once for the main window's dialogs.
    const std::vector<CreationStep> order = {
        {[&] { mainWindow = Create<TForm1>(arguments, prefs_); }, 0},                         // 1 TForm1
        {[&] { (editing.mean = Create<TMeanForm>())->UseDoors(*mainWindow); }, 0},            // 2 TMeanForm
        {[&] { (editing.mask = Create<TMaskForm>())->UseDoors(*mainWindow); }, 0},            // 3 TMaskForm
        {[&] { searchWindow = Create<TInternetSearchForm>(); }, 20},                          // 4 TInternetSearchForm
        {[&] { (film = Create<TFilmClipForm>())->UseDoors(*mainWindow, *mainWindow); }, 30},  // 5 TFilmClipForm
        {[&] { grabber = Create<TSimpleGrabberForm>(*mainWindow); }, 40},                     // 6 TSimpleGrabberForm
        {[&] { captureImages = Create<TVideoCapAsImagesForm>(*mainWindow); }, 50},            // 7 TVideoCapAsImagesForm
        {[&] { captureFilm = Create<TVideoCapAsFilmForm>(*mainWindow); }, 60},                // 8 TVideoCapAsFilmForm
        {[&] { (editing.paint = Create<TPaintForm>())->UseDoors(*mainWindow, *mainWindow); }, 70},  // 9 TPaintForm
        {[&] { newPictureWindow = Create<TNewPictureForm>(); }, 80},                        // 10 TNewPictureForm
        {[&] { (screenshot = Create<TGetDeskTopForm>())->UseDoors(*mainWindow); }, 90},     // 11 TGetDeskTopForm
        {[&] { (editing.section = Create<TSectionForm>())->UseDoors(*mainWindow); }, 100},  // 12 TSectionForm
        {[&] { (editing.imageList = Create<TImgListForm>())->UseDoors(*mainWindow, *mainWindow); },
         110},                                                                             // 13 TImgListForm
        {[&] { folderDialog = Create<TDirectoryDialogForm>(); }, 120},                     // 14 TDirectoryDialogForm
        {[&] { saveUserWindow = Create<TSaveUserForm>(); }, 130},                          // 15 TSaveUserForm
        {[&] { openUserWindow = Create<TOpenUserForm>(); }, 140},                          // 16 TOpenUserForm
        {[&] { fileName = Create<TFileNameForm>(); }, 150},                                // 17 TFileNameForm
        {[&] { createFolder = Create<TCreateFolderForm>(); }, 160},                        // 18 TCreateFolderForm
        {[&] { quickSaveManager = Create<TButManager>(*mainWindow, *mainWindow); }, 170},  // 19 TButManager
        {[&] { preferences = Create<TPreferencesForm>(mainWindow); }, 180},                // 20 TPreferencesForm
        {[&] { editing.viewer = viewer = Create<TViewForm>(*mainWindow, *mainWindow, *mainWindow, *mainWindow); },
         190},                                                                                     // 21 TViewForm
        {[&] { exif = Create<TExifForm>(); }, 210},                                                // 22 TExifForm
        {[&] { (printThumbs = Create<TPrintForm>())->UseDoors(*mainWindow, *mainWindow); }, 220},  // 23 TPrintForm
        {[&] { (editing.crop = Create<TCropForm>())->UseDoors(*mainWindow); }, 230},               // 24 TCropForm
        {[&] { compare = Create<TCompareForm>(*mainWindow); }, 240},                               // 25 TCompareForm
        {[&] { editing.message = Create<TMessageForm>(); }, 250},                                  // 26 TMessageForm
        {[&] { (editing.resize = Create<TResizeForm>())->UseDoors(*mainWindow); }, 0},             // 27 TResizeForm
        {[&] { about = Create<TAboutBox>(); }, 255},                                               // 28 TAboutBox
        {[&] { (wallpaper = Create<TWPForm>())->UseDoors(*mainWindow); }, 0},                      // 29 TWPForm
        {[&] { (editing.convert = Create<TConvertForm>())->UseDoors(*mainWindow); }, 0},           // 30 TConvertForm
        {[&] { (printImages = Create<TPrintImageForm>())->UseDoors(*mainWindow); }, 0},            // 31 TPrintImageForm
        {[&] { (editing.preparation = Create<TPreparationForm>())->UseDoors(*mainWindow, *mainWindow); },
         0},                                                                                   // 32 TPreparationForm
        {[&] { paste = Create<TPasteClipboardForm>(); }, 0},                                   // 33 TPasteClipboardForm
        {[&] { (editing.histogram = Create<TGistogrammForm>())->UseDoors(*mainWindow); }, 0},  // 34 TGistogrammForm
        {[&] { (editing.redEye = Create<TRedEyeForm>())->UseDoors(*mainWindow); }, 0},         // 35 TRedEyeForm
        {[&] { (editing.addCanvas = Create<TAddCanvasForm>())->UseDoors(*mainWindow); }, 0},   // 36 TAddCanvasForm
        {[&] { scan = Create<TScanForm>(); }, 0},                                              // 37 TScanForm
        {[&] { (calendar = Create<TChooseDateForm>())->UseDoors(*mainWindow); }, 0},           // 38 TChooseDateForm
        {[&] { (editing.text = Create<TTextForm>())->UseDoors(*mainWindow, *mainWindow); }, 0},  // 39 TTextForm
        {[&] { (findOnDisk = Create<TFindForm>())->UseDoors(*mainWindow); }, 0},                 // 40 TFindForm
    };
    for (const CreationStep& step : order) {
        // Creates the window first and brightens the splash afterwards, so the opacity shows
        // finished work. Steps 1 to 3 leave it at the starting 10, step 22 takes it from 190 to
        // 210, step 27 keeps 250 and step 28 sets 255, where it stays through step 40.
        step.create();
        // Without a splash the windows are created just the same.
        if (step.splashOpacity > 0 && splash_)
            Win::SetWindowOpacity(splash_, step.splashOpacity);
    }

    // The windows the main window opens, made after it.
    mainWindow->UseDialogs({*about, *preferences, *quickSaveManager, *calendar, *findOnDisk, *viewer, *compare,
                            *createFolder, *exif, *fileName, *openUserWindow, *saveUserWindow, splash_});
    // From here on the pointers are dereferenced without a test, so every window named must have
    // been made by a step above; dropping a step means dropping its hand-over too.
    mainWindow->UseFolderDialog(*folderDialog);
    // The mask window is made in step 3 and the open dialog in step 16, so they can only be joined
    // after the loop. The main window, the mask window and the paint window all share this one
    // dialog.
    editing.mask->UseDialogs(*openUserWindow);
    // Joined late for the same reason: the paint window comes from step 9, the new picture window
    // from step 10 and the open dialog from step 16.
    editing.paint->UseDialogs(*openUserWindow, *newPictureWindow);
    // Needs editing complete, so it cannot move up into the list; the last member, the text
    // window, is set by step 39.
    AttachEditingCommands(*mainWindow, editing);
    // Opens the paste, scan and screenshot windows, made by steps 33, 37 and 11; the order in the
    // braces decides which is which.
    AttachAcquireCommands(*mainWindow, {*paste, *scan, *screenshot});
    AttachPrintCommands(*mainWindow, *printThumbs, *printImages);
    // Takes the main window alone, as no step makes a window for this command.
    AttachCreateExeCommand(*mainWindow);
    AttachWallpaperCommand(*mainWindow, *wallpaper);
    AttachFilmClipCommands(*mainWindow, *film);
    AttachInternetCommands(*mainWindow, *searchWindow);
    AttachCaptureCommands(*mainWindow, {*grabber, *captureImages, *captureFilm});
    // Still owned by windows_: the caller may use the main window as long as this object lives,
    // but must not delete it.
    return mainWindow;
}
