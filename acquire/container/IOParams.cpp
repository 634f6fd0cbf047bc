/*
 * Each setter stores a resolution twice, whole and floating-point, then reports both axes.
 */
#include "acquire/container/IOParams.h"

void TIOParamsVals::SetDpiX(int dpi)
{
    DpiX = dpi;
    DpiXFloat = dpi;
    if (OnDpi)
        OnDpi(DpiX, DpiY);
}

void TIOParamsVals::SetDpiY(int dpi)
{
    DpiY = dpi;
    DpiYFloat = dpi;
    if (OnDpi)
        OnDpi(DpiX, DpiY);
}
