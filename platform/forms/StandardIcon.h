#pragma once
// The style's standard icons, shared by every window. Each icon reads its
// pictures on its first paint, and only once in the program: a new icon from
// the style reads all its pictures again, and the windows made at start-up
// hold hundreds of buttons and tree items, most of them never shown.

#include <QIcon>
#include <QStyle>

QIcon StandardIcon(QStyle::StandardPixmap which);
