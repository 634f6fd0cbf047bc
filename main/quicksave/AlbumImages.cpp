#include "main/quicksave/AlbumImages.h"

#include "platform/forms/StandardIcon.h"

#include <QPainter>
#include <QPixmap>
#include <map>

namespace {

// The album item picture at an index, drawn on the first call: a small
// landscape in a colour of its own. The pictures stay until the program ends:
// they must not outlive the application object, as a destroyed static would.
const QIcon& DrawnAlbumImage(int index)
{
    static auto* const made = new std::map<int, QIcon>;
    if (const auto found = made->find(index); found != made->end())
        return found->second;
    QPixmap picture(28, 21);
    const QColor sky = QColor::fromHsv((index * 47) % 360, 110, 235);
    const QColor land = QColor::fromHsv((index * 47 + 120) % 360, 160, 150);
    picture.fill(sky);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(land);
    painter.drawPolygon(QPolygon({QPoint(0, 20), QPoint(9, 9), QPoint(15, 15), QPoint(20, 10), QPoint(28, 20)}));
    painter.setBrush(QColor(255, 235, 120));
    painter.drawEllipse(QPoint(21, 5), 3, 3);
    painter.setPen(QColor(90, 90, 90));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, 27, 20);
    painter.end();
    return made->emplace(index, QIcon(picture)).first->second;
}

}  // namespace

QIcon AlbumImage(int index)
{
    return DeferredIcon([index]() -> const QIcon& { return DrawnAlbumImage(index); });
}
