#pragma once
// Per-window opacity and capture of the desktop.

#include <QImage>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace Win {

// Opacity 0 (invisible) .. 255 (opaque), as the platform's layered windows take it.
void SetWindowOpacity(QWidget* window, int alpha);

// The whole desktop (every screen at its place), 32-bit without alpha, in the
// screens' device pixels: on a scaled screen larger than its desktop size.
QImage CaptureDesktop();
// An area of the desktop in desktop coordinates, in the device pixels of the
// screen that holds it.
QImage CaptureDesktopRect(const QRect& area);

// The primary screen's size in pixels (Screen.Width x Screen.Height), or the
// size set for tests.
QSize ScreenSize();
void SetScreenSize(std::optional<QSize> size);

}  // namespace Win
