// The program's preferences: the values they start with, and a changed signal
// that fires once for each real change and never for a value set again.
#include "main/settings/UserPreferences.h"

#include "formats/exif/CameraData.h"

#include <gtest/gtest.h>

namespace {

// Counts the Changed signals of its own preferences from construction on. The connected lambda
// holds the address of this object, so a Counted has to stay where it was built.
struct Counted {
    UserPreferences preferences;
    int changes = 0;
    Counted()
    {
        QObject::connect(&preferences, &UserPreferences::Changed, [this] { ++changes; });
    }
};

TEST(UserPreferencesTest, StartWithTheValuesOfAFirstRun)
{
    const UserPreferences preferences;
    const Settings::PreferenceValues& values = preferences.Values();
    EXPECT_EQ(values.scrBlend, 200);
    EXPECT_EQ(values.scrColor, clBtnFace);
    EXPECT_TRUE(values.createThumbnails);
    EXPECT_TRUE(values.showVideo);
    EXPECT_FALSE(values.stretch);
    EXPECT_FALSE(values.shadow);
    EXPECT_EQ(values.time, 5);
    EXPECT_EQ(values.thumbSelected, clActiveCaption);
    EXPECT_EQ(values.fontName, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(values.fontSize, 8);
    EXPECT_EQ(values.fontStyle, 1);  // bold
    EXPECT_EQ(preferences.PictureSaving().JpegQuality, 96);
    EXPECT_EQ(preferences.PictureSaving().PngLevel, 7);
    EXPECT_FALSE(preferences.PictureSaving().PngKeyColour);
}

TEST(UserPreferencesTest, ChangedFiresOnceForEachRealChange)
{
    Counted counted;
    UserPreferences& preferences = counted.preferences;
    // Sets the values to themselves: the new values are compared with the held ones, and equal
    // ones raise no signal.
    preferences.SetValues(preferences.Values());
    EXPECT_EQ(counted.changes, 0);

    // The function passed in edits the values and the result is compared with what was held. The
    // same edit repeated below changes nothing, so the count stays at 1.
    preferences.Change([](Settings::PreferenceValues& values) { values.shadow = true; });
    EXPECT_EQ(counted.changes, 1);
    EXPECT_TRUE(preferences.Values().shadow);
    EXPECT_EQ(preferences.Values().time, 5);  // the others kept
    preferences.Change([](Settings::PreferenceValues& values) { values.shadow = true; });
    EXPECT_EQ(counted.changes, 1);

    // Values() gives read-only access, so a caller that wants to alter several fields edits a copy
    // and hands it back; this counts as one change.
    Settings::PreferenceValues font = preferences.Values();
    font.fontName = QStringLiteral("DejaVu Serif");
    preferences.SetValues(font);
    EXPECT_EQ(counted.changes, 2);
    EXPECT_EQ(preferences.Values().fontName, QStringLiteral("DejaVu Serif"));

    // Picture saving reports through the same signal as the other values, so the count goes from 2
    // to 3.
    preferences.ChangePictureSaving([](SaveOptions& options) { options.JpegQuality = 40; });
    EXPECT_EQ(counted.changes, 3);
    EXPECT_EQ(preferences.PictureSaving().JpegQuality, 40);
    EXPECT_EQ(preferences.PictureSaving().PngLevel, 7);
    preferences.ChangePictureSaving([](SaveOptions& options) { options.JpegQuality = 40; });
    EXPECT_EQ(counted.changes, 3);
}

// The picture saving values take the three numbers of the conversion page, never
// the camera data of one picture.
TEST(UserPreferencesTest, PictureSavingKeepsNoCameraData)
{
    Counted counted;
    const CameraData camera{};
    SaveOptions options;
    // Apart from this pointer the options equal the ones held, so setting them must not count as a
    // change.
    options.Camera = &camera;
    counted.preferences.SetPictureSaving(options);
    EXPECT_EQ(counted.changes, 0);
    // The pointer is still set in this second call. One real change gets through, while Camera
    // stays null, so the preferences never point at camera data that belongs to somebody else.
    options.PngKeyColour = true;
    counted.preferences.SetPictureSaving(options);
    EXPECT_EQ(counted.changes, 1);
    EXPECT_TRUE(counted.preferences.PictureSaving().PngKeyColour);
    EXPECT_EQ(counted.preferences.PictureSaving().Camera, nullptr);
}

}  // namespace
