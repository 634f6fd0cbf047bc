#pragma once
// The user's preferences while the program runs: the values the settings
// file's "Preferences" section keeps and the conversion page's picture saving
// values, with a signal when any of them changes. The application owns one;
// the preferences dialog edits it, and whoever needs a preference reads it
// here, never from the dialog's controls.

#include "main/saving/SaveByExtension.h"
#include "main/settings/Settings.h"

#include <QObject>
#include <functional>

class UserPreferences : public QObject {
    Q_OBJECT
public:
    explicit UserPreferences(QObject* parent = nullptr);

    const Settings::PreferenceValues& Values() const { return values_; }
    // Takes every value; Changed when any differs.
    void SetValues(const Settings::PreferenceValues& values);
    // Changes some values, the others kept as they stand.
    void Change(const std::function<void(Settings::PreferenceValues&)>& change);

    // The JPEG quality, the PNG level and the key colour flag pictures are
    // saved with (no camera data).
    const SaveOptions& PictureSaving() const { return saving_; }
    // Takes the JPEG quality, the PNG level and the key colour flag of options.
    void SetPictureSaving(const SaveOptions& options);
    void ChangePictureSaving(const std::function<void(SaveOptions&)>& change);

signals:
    void Changed();

private:
    Settings::PreferenceValues values_;
    SaveOptions saving_;
};
