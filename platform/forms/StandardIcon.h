#pragma once
// Icons whose pictures are made on their first use (painted, sized or asked
// for their sizes) instead of when a window sets them, so that the windows made
// at start-up, with hundreds of buttons, menu items and tree items, most of
// them never shown, make no picture they do not show.

#include <QIcon>
#include <QSize>
#include <QString>
#include <QStyle>
#include <functional>
#include <vector>

// The icon of read's result, called on the icon's first use and on every use
// after: read keeps the icon it makes (the same for every call).
QIcon DeferredIcon(std::function<const QIcon&()> read);

// The style's standard icons, shared by every window: each reads its pictures
// only once in the program (a new icon from the style reads them all again),
// and only the sizes painted, from the style's own files, without asking the
// image-format plugins.
QIcon StandardIcon(QStyle::StandardPixmap which);

// One PNG picture of an icon and the size it is drawn for.
struct IconFile {
    QString path;
    QSize size;
};
// An icon of PNG pictures, each read as PNG (no image-format plugin asked)
// when a size first needs it; a size is drawn from the smallest picture at
// least as large, else the largest. find gives the pictures on the icon's
// first use; name() gives name.
QIcon PngFilesIcon(const QString& name, std::function<std::vector<IconFile>()> find);

// Makes the application's style hand out the same shared icons, so that the
// icons Qt's own controls ask the style for (a tool bar's extension button, a
// file dialog's buttons) are read the same way. Called once, before any window
// is made.
void ShareStandardIcons();
