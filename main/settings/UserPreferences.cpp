/*
 * Keeps the current preferences and emits Changed only when a setter receives something different.
 * The two Change methods edit a copy and pass it to the setter, so several edits cause one signal
 * at most.
 */
#include "main/settings/UserPreferences.h"

UserPreferences::UserPreferences(QObject* parent) : QObject(parent) {}

void UserPreferences::SetValues(const Settings::PreferenceValues& values)
{
    if (values == values_)
        return;
    // Stored before the signal, so slots reading Values() get the new ones.
    values_ = values;
    emit Changed();
}

void UserPreferences::Change(const std::function<void(Settings::PreferenceValues&)>& change)
{
    Settings::PreferenceValues values = values_;
    change(values);
    SetValues(values);
}

void UserPreferences::SetPictureSaving(const SaveOptions& options)
{
    // Camera is neither compared nor copied, so saving_ keeps its null pointer.
    if (options.JpegQuality == saving_.JpegQuality && options.PngLevel == saving_.PngLevel
        && options.PngKeyColour == saving_.PngKeyColour)
        return;
    saving_.JpegQuality = options.JpegQuality;
    saving_.PngLevel = options.PngLevel;
    saving_.PngKeyColour = options.PngKeyColour;
    emit Changed();
}

void UserPreferences::ChangePictureSaving(const std::function<void(SaveOptions&)>& change)
{
    SaveOptions options = saving_;
    change(options);
    SetPictureSaving(options);
}
