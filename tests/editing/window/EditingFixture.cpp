/*
 * Sets the stage for tests that drive the editing commands through the real main window. A test
 * makes the dialogs it needs, which are held in made_ and found again by their type; StartUp then
 * brings up the window, and WireWindows connects those dialogs to it and hands them to the
 * commands. The other helpers write and read pictures by drive path, pick rows in the thumbnail
 * list and queue an answer for the folder dialog. A dialog made after StartUp stays unconnected
 * until WireWindows is called again.
 */
#include "EditingFixture.h"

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
#include "formats/registration/Registration.h"
#include "main/dialogs/DirectoryDialog.h"
#include "main/foldertree/ShellTree.h"
#include "tests/support/WindowControls.h"

#include <QDir>

void EditingFixture::SetUpTestSuite() { RegisterPictureClasses(); }

void EditingFixture::SetUp()
{
    WindowFixture::SetUp();
    // Made for every test, so Made<TMessageForm>() is not null when WireWindows fills in the
    // commands' windows.
    Make<TMessageForm>();
}

void EditingFixture::TearDown()
{
    // The dialogs go before the main window they were given.
    while (!made_.empty())
        made_.pop_back();
    WindowFixture::TearDown();
}

void EditingFixture::StartUp(const QStringList& arguments)
{
    WindowFixture::StartUp(arguments);
    // Must follow the base StartUp, because the wiring dereferences form.
    WireWindows();
}

void EditingFixture::WireWindows()
{
    const auto wire = [this](auto* window) {
        // Made gives nullptr for a dialog the test did not make, so a test needs to make only the
        // ones it opens.
        if (window)
            UseMainWindow(*window, *form);
    };
    wire(Made<TMeanForm>());
    wire(Made<TMaskForm>());
    wire(Made<TPaintForm>());
    wire(Made<TSectionForm>());
    wire(Made<TImgListForm>());
    wire(Made<TCropForm>());
    wire(Made<TResizeForm>());
    wire(Made<TPreparationForm>());
    wire(Made<TGistogrammForm>());
    wire(Made<TRedEyeForm>());
    wire(Made<TAddCanvasForm>());
    wire(Made<TConvertForm>());
    wire(Made<TTextForm>());
    if (TMaskForm* mask = Made<TMaskForm>())
        mask->UseDialogs(*openFile);
    TPaintForm* paint = Made<TPaintForm>();
    if (TNewPictureForm* newPicture = Made<TNewPictureForm>(); paint && newPicture)
        paint->UseDialogs(*openFile, *newPicture);
    // The commands open the dialogs the test made, as the program's wiring
    // gives them the program's.
    EditingWindows windows;
    windows.message = Made<TMessageForm>();
    windows.addCanvas = Made<TAddCanvasForm>();
    windows.convert = Made<TConvertForm>();
    windows.preparation = Made<TPreparationForm>();
    windows.histogram = Made<TGistogrammForm>();
    windows.resize = Made<TResizeForm>();
    windows.crop = Made<TCropForm>();
    windows.redEye = Made<TRedEyeForm>();
    windows.section = Made<TSectionForm>();
    windows.paint = Made<TPaintForm>();
    windows.text = Made<TTextForm>();
    windows.mask = Made<TMaskForm>();
    windows.mean = Made<TMeanForm>();
    windows.imageList = Made<TImgListForm>();
    windows.viewer = viewer;
    // Each call attaches the commands anew and points gauge at what that call returned, so fetch
    // gauge again after rewiring.
    gauge = &AttachEditingCommands(*form, windows);
}

QImage EditingFixture::Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x * 11 + y * 7) % 256));
    return image;
}

void EditingFixture::WritePattern(const QString& drivePath, int width, int height, const char* format)
{
    ASSERT_TRUE(Pattern(width, height).save(Native(drivePath), format, 100));
}

QImage EditingFixture::ReadImage(const QString& drivePath) const
{
    // Brought to the format Pattern uses, so that comparing two images compares their pixels. A
    // file that cannot be read gives a null image.
    return QImage(Native(drivePath)).convertToFormat(QImage::Format_RGB32);
}

void EditingFixture::ShowFolder(const QString& folder)
{
    // Only the first call starts the window; later calls browse the same one again.
    if (!form)
        StartUp();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(folder));
    FinishBuild();
}

void EditingFixture::Select(const QStringList& names)
{
    // Rows not named are deselected, and a name without a row is passed over silently. The names
    // must not be empty, as the second loop asks for the first one.
    for (int row = 0; row < form->RowCount(); ++row)
        form->SetRowSelected(row, names.contains(form->RowText(row)));
    for (int row = 0; row < form->RowCount(); ++row)
        if (form->RowText(row) == names.first())
            form->SetItemIndex(row);
}

QStringList EditingFixture::SelectedNames() const
{
    QStringList names;
    for (int row = 0; row < form->RowCount(); ++row)
        if (form->RowSelected(row))
            names << form->RowText(row);
    return names;
}

QStringList EditingFixture::RowNames() const
{
    QStringList names;
    for (int row = 0; row < form->RowCount(); ++row)
        names << form->RowText(row);
    return names;
}

void EditingFixture::ChooseFolder(const QString& folder)
{
    // Call this before the command that asks for a folder: the script waits for the dialog, which
    // is why it holds its own copy of the folder.
    dialogs->OnFormOf<TDirectoryDialogForm>([folder](TDirectoryDialogForm& f) {
        f.DirectTree->BrowseTo(folder);
        f.OKButton->click();
    });
}

QStringList EditingFixture::FilesIn(const QString& folder) const
{
    return QDir(Native(folder)).entryList(QDir::Files, QDir::Name);
}
