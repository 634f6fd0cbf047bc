#pragma once
// What the quick-save manager reaches of the main window: the album menus of
// the quick-save panel's category buttons (their items in order, adding and
// removing one) and whether a category's button shows.

#include "main/settings/Settings.h"

#include <QString>
#include <vector>

// The first six items of every album menu come with the window; the user's follow.
constexpr int BuiltInAlbums = 6;

class AlbumsDoor {
public:
    virtual ~AlbumsDoor() = default;

    // The items of category n's album menu (1..18) in their order: the caption
    // as stored (the album folder's name) and the picture's index.
    virtual std::vector<Settings::AlbumItem> AlbumItems(int category) const = 0;
    // Appends an album item to category n's menu.
    virtual void AddAlbumItem(int category, const QString& caption, int imageIndex) = 0;
    // Takes the item at a position out of category n's menu (none past its end).
    virtual void RemoveAlbumItem(int category, int position) = 0;
    // Shown: height 28, its caption, enabled; hidden: a 1-pixel sliver without
    // caption, disabled.
    virtual void SetCategoryButtonShown(int category, bool shown) = 0;
};
