#include "AcquireFixture.h"

#include "acquire/window/AcquireCommands.h"
#include "acquire/window/PasteClipboardForm.h"

void AcquireFixture::SetUp()
{
    EditingFixture::SetUp();
    new TPasteClipboardForm;
    MakeFolder(Shown);
    MakeFolder(Other);
    StartUp();
    AttachAcquireCommands(*form);
}

void AcquireFixture::TearDown()
{
    delete PasteClipboardForm;
    EditingFixture::TearDown();
}
