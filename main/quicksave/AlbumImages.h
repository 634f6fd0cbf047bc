#pragma once
// The pictures of the album items (28 x 21), by index: the quick-save panel's
// album menus and the quick-save manager show the same picture for an index.

#include <QIcon>

// The album item picture at an index, drawn when a menu or list first shows it.
QIcon AlbumImage(int index);
