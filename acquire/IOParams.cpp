/*
 * Stores each DPI as given and in its Float field, so both change together.
 */
#include "acquire/IOParams.h"

void TIOParamsVals::SetDpiX(int dpi)
{
    DpiX = dpi;
    DpiXFloat = dpi;
}

void TIOParamsVals::SetDpiY(int dpi)
{
    DpiY = dpi;
    DpiYFloat = dpi;
}
