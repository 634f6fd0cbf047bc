#include "editing/EditingCommands.h"

#include "editing/BatchCommands.h"
#include "editing/ColourCommands.h"
#include "editing/CropCommands.h"
#include "editing/FilterCommands.h"
#include "editing/MaskCommands.h"
#include "editing/PaintCommands.h"
#include "editing/PictureGauge.h"
#include "main/Unit1.h"

#include <memory>

PictureGauge& AttachEditingCommands(TForm1& form)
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
