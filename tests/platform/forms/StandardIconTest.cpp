// The shared standard icons: a button shows each exactly as it shows the
// style's own icon, enabled and disabled, at the sizes the windows use. And the
// deferred icons under them: nothing is made before a menu shows the icon.

#include "platform/forms/StandardIcon.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QImage ButtonPicture(const QIcon& icon, int size, bool enabled)
{
    QToolButton button;
    button.setIcon(icon);
    button.setIconSize(QSize(size, size));
    button.setText(QStringLiteral("Caption"));
    button.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button.setEnabled(enabled);
    button.resize(button.sizeHint());
    return button.grab().toImage();
}

TEST(StandardIconTest, ButtonsShowTheStylesIconEnabledAndDisabled)
{
    const QStyle::StandardPixmap icons[]
        = {QStyle::SP_DialogOpenButton, QStyle::SP_TrashIcon, QStyle::SP_MediaPlay, QStyle::SP_DirIcon};
    for (const QStyle::StandardPixmap which : icons) {
        for (const int size : {16, 18, 24, 28}) {
            for (const bool enabled : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << "icon " << int(which) << ", " << size << " px, " << (enabled ? "enabled" : "disabled"));
                const QImage ours = ButtonPicture(StandardIcon(which), size, enabled);
                const QImage style = ButtonPicture(QApplication::style()->standardIcon(which), size, enabled);
                ASSERT_FALSE(style.isNull());
                EXPECT_EQ(ours, style);
            }
        }
    }
}

TEST(StandardIconTest, SizesAndPixmapsAreTheStyles)
{
    const QIcon ours = StandardIcon(QStyle::SP_DriveHDIcon);
    const QIcon style = QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
    EXPECT_FALSE(ours.isNull());
    EXPECT_EQ(ours.availableSizes(), style.availableSizes());
    EXPECT_EQ(ours.actualSize(QSize(40, 40)), style.actualSize(QSize(40, 40)));
    EXPECT_EQ(ours.pixmap(32, QIcon::Selected).toImage(), style.pixmap(32, QIcon::Selected).toImage());
}

// Neither making a deferred icon nor setting it or its copies on menu items
// reads it; the menu reads it when it shows, and shows the picture read.
TEST(StandardIconTest, ADeferredIconIsReadWhenItsMenuShows)
{
    int reads = 0;
    const auto read = [&reads]() -> const QIcon& {
        static const QIcon picture = [] {
            QPixmap pixmap(28, 21);
            pixmap.fill(QColor(0x20, 0xA0, 0x60));
            return QIcon(pixmap);
        }();
        ++reads;
        return picture;
    };
    QMenu menu;
    QAction* first = menu.addAction(DeferredIcon(read), QStringLiteral("First"));
    menu.addAction(first->icon(), QStringLiteral("Copy"));
    EXPECT_FALSE(first->icon().isNull());
    EXPECT_EQ(reads, 0);

    menu.popup(QPoint(0, 0));
    const QImage shown = menu.grab().toImage();
    EXPECT_GT(reads, 0);
    const QRect item = menu.actionGeometry(first);
    int green = 0;
    for (int x = item.left(); x <= item.right(); ++x)
        green += shown.pixelColor(x, item.center().y()) == QColor(0x20, 0xA0, 0x60);
    EXPECT_GE(green, 16);
    EXPECT_EQ(first->icon().pixmap(28, 21).toImage(), read().pixmap(28, 21).toImage());
    menu.hide();
}

}  // namespace
