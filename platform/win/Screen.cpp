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

QImage CaptureDesktop()
{
    QRect desktop;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        desktop = desktop.united(screen->geometry());
    QImage image(desktop.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (QScreen* screen : screens) {
        const QPixmap shot = screen->grabWindow(0);
        painter.drawPixmap(QRect(screen->geometry().topLeft() - desktop.topLeft(), screen->geometry().size()), shot);
    }
    painter.end();
    return image;
}

QImage CaptureDesktopRect(const QRect& area)
{
    QRect desktop;
    for (QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    return CaptureDesktop().copy(area.translated(-desktop.topLeft()));
}

}  // namespace Win
