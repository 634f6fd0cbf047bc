#include "AcquireFixture.h"

#include "acquire/window/AcquireCommands.h"
#include "acquire/window/GetDeskTopForm.h"
#include "acquire/window/PasteClipboardForm.h"
#include "acquire/window/ScanForm.h"

void AcquireFixture::SetUp()
{
    EditingFixture::SetUp();
    new TPasteClipboardForm;
    new TScanForm;
    new TGetDeskTopForm;
    MakeFolder(Shown);
    MakeFolder(Other);
    StartUp();
    AttachAcquireCommands(*form);
}

void AcquireFixture::WireWindows()
{
    EditingFixture::WireWindows();
    if (GetDeskTopForm)
        UseMainWindow(*GetDeskTopForm, *form);
}

void AcquireFixture::TearDown()
{
    delete PasteClipboardForm;
    delete ScanForm;
    delete GetDeskTopForm;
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
