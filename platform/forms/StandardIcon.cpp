#include "platform/forms/StandardIcon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>

namespace {

// The style's icon, read on the first call. The icons stay until the program
// ends: pictures must not outlive the application object, as a destroyed
// static would.
const QIcon& ReadIcon(QStyle::StandardPixmap which)
{
    static auto* const icons = new QHash<int, QIcon>;
    auto found = icons->find(int(which));
    if (found == icons->end())
        found = icons->insert(int(which), QApplication::style()->standardIcon(which));
    return *found;
}

// Hands every request to the style's icon, read when first needed.
class StandardIconEngine : public QIconEngine {
public:
    explicit StandardIconEngine(QStyle::StandardPixmap which) : which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        ReadIcon(which_).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return ReadIcon(which_).pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return ReadIcon(which_).pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return ReadIcon(which_).actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return ReadIcon(which_).availableSizes(mode, state);
    }
    // The style has a picture for every standard icon; a button asks this while
    // it is laid out, long before the icon is drawn.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("StandardIconEngine"); }
    QIconEngine* clone() const override { return new StandardIconEngine(which_); }

private:
    QStyle::StandardPixmap which_;
};

}  // namespace

QIcon StandardIcon(QStyle::StandardPixmap which) { return QIcon(new StandardIconEngine(which)); }
