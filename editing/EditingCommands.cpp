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

PictureGauge& AttachEditingCommands(MainWindowDoor& form)
{
    const auto gauge = std::make_shared<PictureGauge>(form);
    AttachBatchCommands(form, gauge);
    AttachColourCommands(form, gauge);
    AttachFilterCommands(form, gauge);
    AttachCropCommands(form);
    AttachPaintCommands(form);
    AttachMaskCommands(form);
    return *gauge;
}
