#include "platform/win/Screen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace Win {

namespace {
std::optional<QSize> screenSize;
}

QSize ScreenSize()
{
    if (screenSize)
        return *screenSize;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

void SetScreenSize(std::optional<QSize> size) { screenSize = size; }

void SetWindowOpacity(QWidget* window, int alpha) { window->setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0); }

namespace {

// A screen's area in device pixels. Its top left corner is where the desktop
// puts it; the rest grows by the screen's own scale.
QRect DeviceGeometry(const QScreen& screen)
{
    const QRect area = screen.geometry();
    return QRect(area.topLeft(), (QSizeF(area.size()) * screen.devicePixelRatio()).toSize());
}

QRect DeviceDesktop()
{
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(DeviceGeometry(*screen));
    return desktop;
}

}  // namespace

QImage CaptureDesktop()
{
    const QRect desktop = DeviceDesktop();
    QImage image(desktop.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (QScreen* screen : QGuiApplication::screens()) {
        // The grab holds the screen's device pixels; drawn one to one.
        QPixmap shot = screen->grabWindow(0);
        shot.setDevicePixelRatio(1);
        const QRect area = DeviceGeometry(*screen);
        painter.drawPixmap(QRect(area.topLeft() - desktop.topLeft(), area.size()), shot);
    }
    painter.end();
    return image;
}

QImage CaptureDesktopRect(const QRect& area)
{
    // The area's device pixels on the screen that holds its middle.
    QRect device = area;
    if (const QScreen* screen = QGuiApplication::screenAt(area.center())) {
        const QPoint origin = screen->geometry().topLeft();
        const qreal ratio = screen->devicePixelRatio();
        const QPointF topLeft = QPointF(origin) + QPointF(area.topLeft() - origin) * ratio;
        device = QRect(topLeft.toPoint(), (QSizeF(area.size()) * ratio).toSize());
    }
    return CaptureDesktop().copy(device.translated(-DeviceDesktop().topLeft()));
}

}  // namespace Win
