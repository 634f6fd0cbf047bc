#pragma once
// The little painter's colour box controls: a hue-saturation picker, a
// luminance bar with L from 0 to 240 over Qt's HSL, and the palette of the 16
// standard colours.

#include "platform/graphics/Types.h"

#include <QWidget>
#include <functional>

// The luminance scale of the colour box: 0 .. 240.
constexpr int MaxLuminance = 240;
// A colour's luminance on that scale, and a colour of hue and saturation (Qt's
// HSL) at a luminance on it.
int LuminanceOf(TColor colour);
TColor ColorOfHsl(int hue, int saturation, int luminance);

// Hue from left to right (0 .. 359), saturation from top (255) to bottom (0).
class THSColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit THSColorPicker(QWidget* parent = nullptr);
    int Hue = 0;
    int Saturation = 255;
    // Takes a colour's hue and saturation (greys keep the hue).
    void SetColor(TColor colour);
    // A press or drag with the left button (pressed true) and its release.
    std::function<void()> OnPick;
    void PickAt(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Luminance from top (240) to bottom (0) of the hue and saturation it holds.
class TLColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit TLColorPicker(QWidget* parent = nullptr);
    int Hue = 0;
    int Saturation = 0;
    int Luminance = 120;
    void SetColor(TColor colour);
    TColor SelectedColor() const;
    // The bar moved by the user.
    std::function<void()> OnChange;
    void PickAt(int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// Black, maroon, green, olive, navy, purple, teal, grey, silver, red, lime,
// yellow, blue, fuchsia, aqua, white, in two rows of eight.
class TColorPalette : public QWidget {
    Q_OBJECT
public:
    explicit TColorPalette(QWidget* parent = nullptr);
    static const TColor Colors[16];
    // The selected cell, -1 for none.
    int SelectedCell = -1;
    void ClickCell(int index);
    std::function<void(TColor)> OnCellClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
