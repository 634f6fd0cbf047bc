/*
 * Draws three colour choosers and turns mouse positions into colours: a hue and saturation field,
 * a luminance strip and a palette of sixteen cells. In the field and the strip, painting and
 * picking use matching formulas, so a change to one needs the same change in the other. A pick
 * stores the new value, asks for a repaint and then calls the handler, which therefore sees the
 * new state. The two SetColor methods call no handler, so a handler may set the other chooser
 * without starting a loop.
 */
#include "editing/paint/PaintColorBox.h"

#include "platform/classes/Texts.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

QColor QtOf(TColor colour) { return ToQColor(colour); }

// Scales 0..MaxLuminance to Qt's 0..255, clamping first; LuminanceOf goes the other way. Both
// round to the nearest number instead of cutting off.
int ToQtLightness(int luminance)
{
    return int(Round((long double)std::clamp(luminance, 0, MaxLuminance) * 255 / MaxLuminance));
}

// An unset handler is skipped, since calling an empty std::function would throw.
void Run(const std::function<void()>& handler)
{
    if (handler)
        Application->HandleExceptions(handler);
}

}  // namespace

int LuminanceOf(TColor colour) { return int(Round((long double)QtOf(colour).lightness() * MaxLuminance / 255)); }

TColor ColorOfHsl(int hue, int saturation, int luminance)
{
    // Values out of range are clamped, not wrapped: hue 360 becomes 359, not 0.
    return FromQColor(
        QColor::fromHsl(std::clamp(hue, 0, 359), std::clamp(saturation, 0, 255), ToQtLightness(luminance)));
}

// --- THSColorPicker ------------------------------------------------------------------

THSColorPicker::THSColorPicker(QWidget* parent) : QWidget(parent) { setCursor(Qt::CrossCursor); }

void THSColorPicker::SetColor(TColor colour)
{
    const QColor c = QtOf(colour);
    // Qt reports hue -1 for greys. The previous hue is kept then, so the marker stays in its
    // column and only drops to saturation 0.
    if (c.hslHue() >= 0)
        Hue = c.hslHue();
    Saturation = c.hslSaturation();
    update();
}

void THSColorPicker::PickAt(int x, int y)
{
    const int w = std::max(1, width() - 1);
    const int h = std::max(1, height() - 1);
    // Hue grows to the right and saturation towards the top. In a field 180 wide and 101 high, the
    // point (90, 25) gives hue 90 * 359 / 179 = 180 and saturation 255 - 63 = 192. Clamping
    // matters because a drag goes on sending positions from outside the widget.
    Hue = std::clamp(x, 0, w) * 359 / w;
    Saturation = 255 - std::clamp(y, 0, h) * 255 / h;
    update();
    Run(OnPick);
}

void THSColorPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    QImage field(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            field.setPixel(
                x, y, QColor::fromHsl(x * 359 / std::max(1, w - 1), 255 - y * 255 / std::max(1, h - 1), 128).rgb());
    painter.drawImage(0, 0, field);
    // The reverse of PickAt. Whole-number division can put the marker a pixel beside the click:
    // hue 180 at width 180 gives column 89.
    const int cx = Hue * (w - 1) / 359;
    const int cy = (255 - Saturation) * (h - 1) / 255;
    painter.setPen(Qt::black);
    painter.drawEllipse(QPoint(cx, cy), 4, 4);
}

void THSColorPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PickAt(event->position().toPoint().x(), event->position().toPoint().y());
}

void THSColorPicker::mouseMoveEvent(QMouseEvent* event)
{
    // Move events carry no single button, so the set of held buttons is tested here, unlike on
    // press and release.
    if (event->buttons() & Qt::LeftButton)
        PickAt(event->position().toPoint().x(), event->position().toPoint().y());
}

void THSColorPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PickAt(event->position().toPoint().x(), event->position().toPoint().y());
}

// --- TLColorPicker ------------------------------------------------------------------

TLColorPicker::TLColorPicker(QWidget* parent) : QWidget(parent) {}

void TLColorPicker::SetColor(TColor colour)
{
    const QColor c = QtOf(colour);
    // A grey keeps the last hue here too, since it has none of its own.
    if (c.hslHue() >= 0)
        Hue = c.hslHue();
    Saturation = c.hslSaturation();
    Luminance = LuminanceOf(colour);
    update();
}

TColor TLColorPicker::SelectedColor() const { return ColorOfHsl(Hue, Saturation, Luminance); }

void TLColorPicker::PickAt(int y)
{
    const int h = std::max(1, height() - 1);
    // The top row gives MaxLuminance and the bottom row 0.
    Luminance = MaxLuminance - std::clamp(y, 0, h) * MaxLuminance / h;
    update();
    Run(OnChange);
}

void TLColorPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int h = std::max(1, height());
    for (int y = 0; y < h; ++y) {
        // Each row is drawn in the colour a click on it would select, so the strip follows the
        // current hue and saturation.
        painter.setPen(QtOf(ColorOfHsl(Hue, Saturation, MaxLuminance - y * MaxLuminance / std::max(1, h - 1))));
        painter.drawLine(0, y, width() - 1, y);
    }
    const int marker = (MaxLuminance - Luminance) * (h - 1) / MaxLuminance;
    painter.setPen(Qt::black);
    // The outline covers three rows, with the marker's row in the middle.
    painter.drawRect(0, marker - 1, width() - 1, 2);
}

void TLColorPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PickAt(event->position().toPoint().y());
}

void TLColorPicker::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        PickAt(event->position().toPoint().y());
}

// --- TColorPalette ------------------------------------------------------------------

const TColor TColorPalette::Colors[16] = {clBlack,  clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,
                                          clSilver, clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};

TColorPalette::TColorPalette(QWidget* parent) : QWidget(parent) { setFixedSize(8 * 16, 2 * 16); }

void TColorPalette::ClickCell(int index)
{
    // Ignores positions beyond the sixteen cells, so the mouse handler need not check them.
    if (index < 0 || index >= 16)
        return;
    SelectedCell = index;
    update();
    if (OnCellClick)
        Application->HandleExceptions([this, index] { OnCellClick(Colors[index]); });
}

void TColorPalette::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int i = 0; i < 16; ++i) {
        // Eight cells to a row, 16 pixels apart: index 10 lies at (32, 16). The one-pixel outline
        // brings the 15-pixel rectangle up to the full 16.
        const QRect cell((i % 8) * 16, (i / 8) * 16, 15, 15);
        painter.fillRect(cell, QtOf(Colors[i]));
        painter.setPen(i == SelectedCell ? Qt::white : Qt::gray);
        painter.drawRect(cell);
    }
}

void TColorPalette::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The reverse of the cell layout in paintEvent: the point (40, 20) gives 1 * 8 + 2 = 10. The
    // division by 16 must come first, to cut y down to a whole row.
    ClickCell(at.y() / 16 * 8 + at.x() / 16);
}
