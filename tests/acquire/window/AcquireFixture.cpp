/*
 * Puts the acquire dialogs around the main window and takes them down again. SetUp makes them
 * before StartUp and attaches the commands after it; TearDown frees them ahead of the base
 * fixture. SaveNextPaste lines up its answers before the paste command runs.
 */
#include "AcquireFixture.h"

#include "acquire/window/AcquireCommands.h"
#include "acquire/window/GetDeskTopForm.h"
#include "acquire/window/PasteClipboardForm.h"
#include "acquire/window/ScanForm.h"

void AcquireFixture::SetUp()
{
    EditingFixture::SetUp();
    paste = std::make_unique<TPasteClipboardForm>();
    scan = std::make_unique<TScanForm>();
    screenshot = std::make_unique<TGetDeskTopForm>();
    MakeFolder(Shown);
    MakeFolder(Other);
    StartUp();
    AttachAcquireCommands(*form, {*paste, *scan, *screenshot});
}

void AcquireFixture::WireWindows()
{
    EditingFixture::WireWindows();
    // Null until SetUp has made the form, and again after TearDown has reset it.
    if (screenshot)
        UseMainWindow(*screenshot, *form);
}

void AcquireFixture::TearDown()
{
    paste.reset();
    scan.reset();
    screenshot.reset();
    EditingFixture::TearDown();
}

void AcquireFixture::SaveNextPaste(QString* caption)
{
    dialogs->OnFormOf<TPasteClipboardForm>([caption](TPasteClipboardForm& f) {
        if (caption)
            *caption = f.windowTitle();
        f.BitBtn8->click();
    });
    ChooseFolder(Shown);
}
