#pragma once
// What the preferences reach of the main window: the settings file they are
// read from, the program's preferences, and the colours the list draws its
// cells with, which follow the preferences while the dialog is open.

#include <QString>

#include "platform/graphics/Types.h"

class UserPreferences;

// The colours the thumbnail list draws with: the cell's frame, the picture's
// background, a cell's face and a selected cell's face.
struct ListColours {
    TColor Rect;
    TColor Back;
    TColor View;
    TColor Selected;
};

class PreferencesDoor {
public:
    virtual ~PreferencesDoor() = default;

    // The settings file the preferences are kept in.
    virtual QString SettingsFile() const = 0;
    // The program's preferences: read them here, change them here.
    virtual UserPreferences& Preferences() = 0;
    // The colours the list draws its cells with (the preferences' choice).
    virtual ListColours CellColours() const = 0;
};
