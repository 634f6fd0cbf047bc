#pragma once
// TIOParamsVals: what the I/O component knows about the picture it worked on
// last (the fields a scan writes).

#include <QString>
#include <functional>
#include <vector>

struct TIOParamsVals {
    int BitsPerSample = 8, SamplesPerPixel = 3;
    int DpiX = 0, DpiY = 0;
    double DpiXFloat = 0.0, DpiYFloat = 0.0;
    int Width = 0, Height = 0, OriginalWidth = 0, OriginalHeight = 0;
    std::vector<unsigned char> ColorMap;
    QString Caption;
    bool NativePixelFormat = false;
    // Told each new resolution (the attached view shows it).
    std::function<void(int, int)> OnDpi;

    void SetDpiX(int dpi);
    void SetDpiY(int dpi);
    void FreeColorMap() { ColorMap.clear(); }
};

// Progress of one operation: percent steps per row, the callback and the
// component's abort flag; at each call of the callback, the rows (first and
// one past the last) that the last strip placed.
struct TProgressRec {
    std::function<void(int)> Callback;
    const bool* Aborting = nullptr;
    double PerRow = 0.0;
    int StripTop = 0, StripBottom = 0;
};
