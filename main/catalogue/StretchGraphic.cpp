/*
 * Scales a graphic by drawing it onto a bitmap of the target size and assigning the result back.
 */
#include "main/catalogue/StretchGraphic.h"

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <exception>

bool StretchGraphic(TGraphic& graphic, int width, int height)
{
    try {
        TBitmap temporary;
        temporary.SetWidth(width);
        temporary.SetHeight(height);
        temporary.SetPixelFormat(pf24bit);
        temporary.Canvas().StretchDraw(Rect(0, 0, width, height), graphic);
        // The stretched copy is finished before graphic is resized, so a failure while drawing
        // happens before these changes.
        graphic.SetWidth(width);
        graphic.SetHeight(height);
        graphic.Assign(temporary);
        return true;
    } catch (const Exception&) {
        return false;
    }
}
