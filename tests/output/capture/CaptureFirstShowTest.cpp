// The capture windows are made with the program but make their controls only
// when a command first shows them: made early, they hold none; shown through
// their commands, they offer the names they offer, with the same controls at
// every later showing.

#include "CaptureFixture.h"

#include "output/capture/VideoCapAsFilm.h"
#include "output/capture/VideoCapAsImages.h"

#include <QLineEdit>

using CaptureFirstShow = CaptureFixture;

TEST_F(CaptureFirstShow, TheWindowsMakeTheirControlsWhenTheirCommandsFirstShowThem)
{
    ShowClip(QStringLiteral("64x48"));
    TVideoCapAsImagesForm images(*form);
    TVideoCapAsFilmForm film(*form);
    const struct {
        TForm* window;
        const char* command;
        QString title;
        QString name;  // what the file name box offers
    } windows[] = {
        {grabber.get(), "ToolButton68Click", "Simple Frames Grabber", "Image"},
        {&images, "ToolButton134Click", "Video Capture as Image(s)", "Image"},
        {&film, "ToolButton135Click", "Video Capture As Film Clip", "My Video Capture Clip"},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.command);
        EXPECT_EQ(w.window->windowTitle(), w.title);
        EXPECT_TRUE(w.window->findChildren<QWidget*>().isEmpty());
        QList<QLineEdit*> shown;
        for (int opening = 0; opening < 2; ++opening) {
            dialogs->OnForm([&shown](TForm& f) { shown << f.findChild<QLineEdit*>(QStringLiteral("Edit1")); });
            ASSERT_TRUE(form->RunCommand(QString::fromLatin1(w.command)));
        }
        ASSERT_EQ(shown.size(), 2);
        ASSERT_NE(shown[0], nullptr);
        EXPECT_EQ(shown[1], shown[0]);
        EXPECT_EQ(shown[0]->text(), w.name);
        EXPECT_EQ(w.window->findChildren<QLineEdit*>(QStringLiteral("Edit1")).size(), 1);
    }
    EXPECT_TRUE(MessageTexts().isEmpty());
}
