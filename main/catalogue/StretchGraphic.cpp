#include "main/catalogue/StretchGraphic.h"

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <exception>

bool StretchedCopy(TGraphic& graphic, int width, int height, TBitmap& copy)
{
    try {
        copy.SetWidth(width);
        copy.SetHeight(height);
        copy.SetPixelFormat(pf24bit);
        copy.Canvas().StretchDraw(Rect(0, 0, width, height), graphic);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool StretchGraphic(TGraphic& graphic, int width, int height)
{
    TBitmap temporary;
    if (!StretchedCopy(graphic, width, height, temporary))
        return false;
    try {
        graphic.SetWidth(width);
        graphic.SetHeight(height);
        graphic.Assign(temporary);
        return true;
    } catch (const Exception&) {
        return false;
    }
}
