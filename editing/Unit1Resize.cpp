// Resize: every selected picture resampled to the one new size of the
// dialog, sharpened on request, in place or as copies.
#include "editing/BatchRoad.h"
#include "editing/ResizeForm.h"
#include "editing/pixels/Resample.h"
#include "main/Unit1.h"
#include "platform/forms/Dialogs.h"
#include "platform/graphics/Bitmap.h"

#include <QCheckBox>
#include <memory>
#include <optional>

void TForm1::ToolButton4Click()
{
    // The hourglass stays over an overwrite batch from its start to its end.
    std::optional<HourglassCursor> hourglass;
    int width = 0;
    int height = 0;
    BatchCommand command;
    command.Code = QStringLiteral("_RS");
    command.ShowDialog = [this, &hourglass, &width, &height] {
        ResizeForm->BitBtn7->setEnabled(!ReadOnlyFolder);
        const int result = ResizeForm->ShowModal();
        width = ResizeForm->NewWidth();
        height = ResizeForm->NewHeight();
        if (width <= 5 || height <= 5) {
            ShowMessage(QStringLiteral("The new image must be > 5x5 pixels"));
            return int(mrCancel);
        }
        if (result == mrOk)
            hourglass.emplace();
        return result;
    };
    command.Process = [this, &width, &height](TBitmap& working) {
        TBitmap resized(width, height, pf24bit, TBitmap::RowsToFollow{});
        ResampleBitmap(working, resized, PictureProgress());
        if (!ResizeForm->CheckBox2->isChecked()) {
            working = resized;
            return;
        }
        const float alpha = SharpenAlpha(width, working.Width());
        SharpenBitmap(resized, working, alpha, PictureProgress());
    };
    RunBatchCommand(*this, command);
}
