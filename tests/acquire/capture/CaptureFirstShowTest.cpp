// The capture windows are made with the program but make their controls only
// when a command first shows them: made early, they hold none; shown through
// their commands, they offer the names they offer, with the same controls at
// every later showing.

#include "CaptureFixture.h"

#include "acquire/capture/VideoCapAsFilm.h"
#include "acquire/capture/VideoCapAsImages.h"
#include "tests/support/FirstShow.h"

using CaptureFirstShow = CaptureFixture;

TEST_F(CaptureFirstShow, TheWindowsMakeTheirControlsWhenTheirCommandsFirstShowThem)
{
    ShowClip(QStringLiteral("64x48"));
    const struct {
        TForm* window;
        QString command;
        QString title;
        QString name;  // what the file name box offers
    } windows[] = {
        {grabber.get(), "ToolButton68Click", "Simple Frames Grabber", "Image"},
        {images.get(), "ToolButton134Click", "Video Capture as Image(s)", "Image"},
        {film.get(), "ToolButton135Click", "Video Capture As Film Clip", "My Video Capture Clip"},
    };
    for (const auto& w : windows) {
        EXPECT_EQ(w.window->windowTitle(), w.title);
        ExpectControlsMadeByCommand(*form, *dialogs, *w.window, w.command, w.name);
    }
    EXPECT_TRUE(MessageTexts().isEmpty());
}
