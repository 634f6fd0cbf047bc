#pragma once
// Colour conversions of the image container: CMYK by the plain complement
// formulas (K = 255 - max(R, G, B); C = (255 - R - K) x 255 / (255 - K) and so
// on, back R = (255 - C) x (255 - K) / 255), and CIE L*a*b* from sRGB under D65
// (L stored as L x 255 / 100, a and b offset by 128).

#include <cstdint>

struct IEBgr {
    uint8_t b = 0, g = 0, r = 0;
    bool operator==(const IEBgr&) const = default;
};

struct IECmyk {
    uint8_t c = 0, m = 0, y = 0, k = 0;
    bool operator==(const IECmyk&) const = default;
};

struct IELab {
    uint8_t l = 0, a = 0, b = 0;
    bool operator==(const IELab&) const = default;
};

IECmyk BgrToCmyk(IEBgr rgb);
IEBgr CmykToBgr(IECmyk cmyk);
IELab BgrToLab(IEBgr rgb);
IEBgr LabToBgr(IELab lab);
