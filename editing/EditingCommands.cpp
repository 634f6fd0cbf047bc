/*
 * Creates one gauge for the batch, colour and filter commands to share, attaches all command
 * groups to the window, and returns that gauge.
 */
#include "editing/EditingCommands.h"

#include "editing/batch/BatchCommands.h"
#include "editing/colour/ColourCommands.h"
#include "editing/crop/CropCommands.h"
#include "editing/filters/FilterCommands.h"
#include "editing/masks/MaskCommands.h"
#include "editing/paint/PaintCommands.h"
#include "editing/roads/PictureGauge.h"
#include "main/shared/MainWindowDoor.h"

#include <memory>

PictureGauge& AttachEditingCommands(MainWindowDoor& form, const EditingWindows& windows)
{
    const auto gauge = std::make_shared<PictureGauge>(form);
    AttachBatchCommands(form, gauge, windows);
    AttachColourCommands(form, gauge, windows);
    AttachFilterCommands(form, gauge, windows);
    AttachCropCommands(form, windows);
    AttachPaintCommands(form, windows);
    AttachMaskCommands(form, windows);
    // The local share ends here, so the reference stays valid only through the shares that
    // attached commands keep.
    return *gauge;
}
