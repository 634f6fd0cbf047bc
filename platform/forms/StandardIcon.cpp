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

// Hands every request to the icon read when first needed.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<const QIcon&()> read) : read_(std::move(read)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        read_().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return read_().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return read_().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return read_().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return read_().availableSizes(mode, state);
    }
    // Every icon made this way has a picture; a button asks this while it is
    // laid out, long before the icon is drawn.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(read_); }

private:
    std::function<const QIcon&()> read_;
};

}  // namespace

QIcon DeferredIcon(std::function<const QIcon&()> read) { return QIcon(new DeferredIconEngine(std::move(read))); }

QIcon StandardIcon(QStyle::StandardPixmap which)
{
    return DeferredIcon([which]() -> const QIcon& { return ReadIcon(which); });
}
