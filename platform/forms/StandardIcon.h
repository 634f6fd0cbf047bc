#pragma once
// Icons whose pictures are made on their first use (painted, sized or asked
// for their sizes) instead of when a window sets them, so that the windows made
// at start-up, with hundreds of buttons, menu items and tree items, most of
// them never shown, make no picture they do not show.

#include <QIcon>
#include <QStyle>
#include <functional>

// The icon of read's result, called on the icon's first use and on every use
// after: read keeps the icon it makes (the same for every call).
QIcon DeferredIcon(std::function<const QIcon&()> read);

// The style's standard icons, shared by every window: each reads its pictures
// only once in the program (a new icon from the style reads them all again),
// and only the sizes painted, from the style's own files, without asking the
// image-format plugins.
QIcon StandardIcon(QStyle::StandardPixmap which);

// Makes the application's style hand out the same shared icons, so that the
// icons Qt's own controls ask the style for (a tool bar's extension button, a
// file dialog's buttons) are read the same way. Called once, before any window
// is made.
void ShareStandardIcons();
