// Crop Board and Red Eye: the focused picture edited in its dialog and written
// over its file or as a copy, by the road of the single-image commands.
#include "editing/BatchRoad.h"
#include "editing/CropForm.h"
#include "editing/RedEyeForm.h"
#include "editing/SingleImageRoad.h"
#include "main/Unit1.h"

void TForm1::ToolButton19Click()
{
    SingleImageCommand command;
    command.Code = QStringLiteral("_CR");
    command.VideoRefusal = VideoFilesRefusal;
    command.RefuseSelectedVideoOnly = true;
    command.ShowDialog = [this] {
        CropForm->BitBtn2->setEnabled(!ReadOnlyFolder);
        return CropForm->ShowModal();
    };
    RunSingleImageCommand(*this, command);
}

void TForm1::ToolButton48Click()
{
    SingleImageCommand command;
    command.Code = QStringLiteral("_Re");
    command.VideoRefusal = VideoFileRefusalShort;
    command.ShowDialog = [this] {
        RedEyeForm->BitBtn7->setEnabled(!ReadOnlyFolder);
        return RedEyeForm->ShowModal();
    };
    RunSingleImageCommand(*this, command);
}
