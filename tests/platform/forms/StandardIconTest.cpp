// The shared standard icons: a button shows each exactly as it shows the
// style's own icon, enabled and disabled, at the sizes the windows use. And the
// deferred icons under them: nothing is made before a menu shows the icon.

#include "platform/forms/StandardIcon.h"
#include "tests/support/Environment.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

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

// The icon painted into a place of the size, in the middle of it.
QImage Painted(const QIcon& icon, QSize size, QIcon::Mode mode, QIcon::State state)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        icon.paint(&painter, image.rect(), Qt::AlignCenter, mode, state);
    }
    return image;
}

// Every standard icon the windows use, those read from the style's files and
// those the style draws itself.
TEST(StandardIconTest, ButtonsShowTheStylesIconEnabledAndDisabled)
{
    using SP = QStyle::StandardPixmap;
    const SP icons[] = {SP::SP_TrashIcon,
                        SP::SP_DirIcon,
                        SP::SP_DirOpenIcon,
                        SP::SP_FileIcon,
                        SP::SP_FileLinkIcon,
                        SP::SP_DriveHDIcon,
                        SP::SP_DriveFDIcon,
                        SP::SP_DriveNetIcon,
                        SP::SP_DriveCDIcon,
                        SP::SP_DesktopIcon,
                        SP::SP_ComputerIcon,
                        SP::SP_FileDialogNewFolder,
                        SP::SP_FileDialogInfoView,
                        SP::SP_FileDialogDetailedView,
                        SP::SP_FileDialogContentsView,
                        SP::SP_FileDialogListView,
                        SP::SP_BrowserReload,
                        SP::SP_BrowserStop,
                        SP::SP_ArrowUp,
                        SP::SP_ArrowDown,
                        SP::SP_ArrowLeft,
                        SP::SP_ArrowRight,
                        SP::SP_ArrowForward,
                        SP::SP_DialogOpenButton,
                        SP::SP_DialogSaveButton,
                        SP::SP_DialogApplyButton,
                        SP::SP_DialogCloseButton,
                        SP::SP_DialogResetButton,
                        SP::SP_DialogDiscardButton,
                        SP::SP_DialogHelpButton,
                        SP::SP_DialogYesButton,
                        SP::SP_DialogNoButton,
                        SP::SP_MediaPlay,
                        SP::SP_MediaPause,
                        SP::SP_MediaStop,
                        SP::SP_MediaSeekForward,
                        SP::SP_MediaSeekBackward,
                        SP::SP_MediaSkipForward,
                        SP::SP_MediaSkipBackward,
                        SP::SP_MediaVolume,
                        SP::SP_TitleBarMaxButton,
                        SP::SP_TitleBarShadeButton,
                        SP::SP_TitleBarContextHelpButton,
                        SP::SP_TitleBarNormalButton,
                        SP::SP_ToolBarHorizontalExtensionButton,
                        SP::SP_ToolBarVerticalExtensionButton,
                        SP::SP_MessageBoxInformation,
                        SP::SP_MessageBoxWarning};
    for (const SP which : icons) {
        for (const int size : {16, 18, 24, 28, 32, 48}) {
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

// An icon of several sizes, asked for sizes between and beyond its pictures'
// in every mode, and the open folder in its On state: the same picture, from
// the same file, as the style's icon as it is made. (Once the style's icon
// has read a picture smaller than the size it gives it, as the 15 x 16 of
// "Apply", it takes the picture's own size instead; the shared icon, asked
// for many sizes, stays with the sizes it started with.)
TEST(StandardIconTest, EveryPictureOfAnIconIsTheStyles)
{
    using SP = QStyle::StandardPixmap;
    for (const SP which : {SP::SP_TrashIcon, SP::SP_DirIcon, SP::SP_BrowserReload, SP::SP_DialogApplyButton,
                           SP::SP_ToolBarVerticalExtensionButton}) {
        const QIcon ours = StandardIcon(which);
        EXPECT_EQ(ours.availableSizes(), QApplication::style()->standardIcon(which).availableSizes())
            << "icon " << int(which);
        for (const QSize size : {QSize(8, 8), QSize(16, 16), QSize(20, 20), QSize(33, 33), QSize(64, 40),
                                 QSize(128, 128), QSize(200, 200)}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
                    SCOPED_TRACE(testing::Message()
                                 << "icon " << int(which) << ", " << size.width() << " x " << size.height() << ", mode "
                                 << int(mode) << ", state " << int(state));
                    const QIcon style = QApplication::style()->standardIcon(which);
                    EXPECT_EQ(ours.actualSize(size, mode, state), style.actualSize(size, mode, state));
                    EXPECT_EQ(ours.pixmap(size, mode, state).toImage(), style.pixmap(size, mode, state).toImage());
                    // As a tree's item draws it (a style icon as made: the one above has read its picture).
                    EXPECT_EQ(Painted(ours, size, mode, state),
                              Painted(QApplication::style()->standardIcon(which), size, mode, state));
                }
            }
        }
    }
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

// Once the application's style shares them, the icons Qt's own controls take
// from the style (a tool bar's extension button) are the shared ones: drawn
// without loading an image-format plugin, and the same pictures as the
// style's own.
TEST(SharedStandardIconsTest, QtsOwnControlsShowTheSameIconsWithoutTheImageFormatPlugins)
{
    const QStringList plugins{"imageformats/", "iconengines/", "libQt6Svg"};
    ASSERT_EQ(Mapped(plugins), QStringList());
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    ShareStandardIcons();
    QToolBar bar;
    for (int i = 0; i < 12; ++i)
        bar.addAction(QStringLiteral("Action %1").arg(i));
    bar.resize(120, 40);
    bar.show();
    QApplication::processEvents();
    const auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    ASSERT_TRUE(extension->isVisible());
    bar.grab();  // paints the extension button's icon
    const QImage trash = ButtonPicture(QApplication::style()->standardIcon(QStyle::SP_TrashIcon), 24, true);
    EXPECT_EQ(Mapped(plugins), QStringList());

    const QSize size = extension->iconSize();
    EXPECT_EQ(extension->icon().pixmap(size).toImage(),
              plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(size).toImage());
    EXPECT_EQ(trash, ButtonPicture(plain->standardIcon(QStyle::SP_TrashIcon), 24, true));
    bar.hide();
}

}  // namespace
