// Add Canvas: a border of the dialog's widths and colour around every selected picture.
#include "editing/AddCanvasForm.h"
#include "editing/BatchRoad.h"
#include "editing/pixels/Pixels.h"
#include "main/Unit1.h"

#include <QSpinBox>

void TForm1::ToolButton49Click()
{
    BatchCommand command;
    command.Code = QStringLiteral("_Cn");
    command.ShowDialog = [this] {
        AddCanvasForm->BitBtn7->setEnabled(!ReadOnlyFolder);
        return AddCanvasForm->ShowModal();
    };
    command.Process = [this](TBitmap& bitmap) {
        const TAddCanvasForm& dialog = *AddCanvasForm;
        AddCanvas(bitmap, 1.0, dialog.RightUD->value(), dialog.LeftUD->value(), dialog.TopUD->value(),
                  dialog.BottomUD->value(), CanvasColor);
    };
    RunBatchCommand(*this, command);
}
