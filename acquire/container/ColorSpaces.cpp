/*
 * Converts single pixels between 8-bit BGR and CMYK or L*a*b*, keeping no state. The CMYK pair is
 * integer arithmetic that truncates, while the L*a*b* pair goes through linear light and XYZ in
 * doubles and rounds at the end, so a round trip can shift a value slightly.
 */
#include "acquire/container/ColorSpaces.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest integer before limiting, so 254.6 gives 255 and -3 gives 0.
uint8_t Clamp(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

double ToLinear(uint8_t c)
{
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double FromLinear(double v)
{
    // L*a*b* can name colours outside sRGB, whose channels leave the matrix below 0 or above 1.
    v = std::clamp(v, 0.0, 1.0);
    return 255.0 * (v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055);
}

// D65 white.
constexpr double Xn = 0.95047, Yn = 1.0, Zn = 1.08883;

double LabF(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }

double LabInverse(double f)
{
    const double t = f * f * f;
    return t > 216.0 / 24389.0 ? t : (116.0 * f - 16.0) * 27.0 / 24389.0;
}

}  // namespace

IECmyk BgrToCmyk(IEBgr rgb)
{
    const int k = 255 - std::max({rgb.r, rgb.g, rgb.b});
    // Pure black is answered here because 255 - k, the divisor below, would be zero.
    if (k == 255)
        return {0, 0, 0, 255};
    // For r 200, g 100, b 50, k is 55 and the parts are 0, 127 and 191.
    auto part = [k](int c) { return uint8_t((255 - c - k) * 255 / (255 - k)); };
    return {part(rgb.r), part(rgb.g), part(rgb.b), uint8_t(k)};
}

IEBgr CmykToBgr(IECmyk cmyk)
{
    auto part = [&](int c) { return uint8_t((255 - c) * (255 - cmyk.k) / 255); };
    return {part(cmyk.y), part(cmyk.m), part(cmyk.c)};
}

IELab BgrToLab(IEBgr rgb)
{
    const double r = ToLinear(rgb.r), g = ToLinear(rgb.g), b = ToLinear(rgb.b);
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = LabF(x / Xn), fy = LabF(y / Yn), fz = LabF(z / Zn);
    const double l = 116.0 * fy - 16.0;
    return {Clamp(l * 255.0 / 100.0), Clamp(500.0 * (fx - fy) + 128.0), Clamp(200.0 * (fy - fz) + 128.0)};
}

IEBgr LabToBgr(IELab lab)
{
    const double l = lab.l * 100.0 / 255.0;
    const double fy = (l + 16.0) / 116.0;
    const double fx = fy + (lab.a - 128.0) / 500.0;
    const double fz = fy - (lab.b - 128.0) / 200.0;
    const double x = Xn * LabInverse(fx), y = Yn * LabInverse(fy), z = Zn * LabInverse(fz);
    const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    const double b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    return {Clamp(FromLinear(b)), Clamp(FromLinear(g)), Clamp(FromLinear(r))};
}
