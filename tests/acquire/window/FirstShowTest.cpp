// "Acquire..." and the paste dialog are made with the program but make their
// controls only when their commands first need them: made early, they hold
// none; their commands then show them with the names they offer, with the
// same controls at every later showing.
#include "AcquireFixture.h"

#include "acquire/window/PasteClipboardForm.h"
#include "acquire/window/ScanForm.h"
#include "tests/support/twain/ScriptedSource.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

using AcquireFirstShow = AcquireFixture;

TEST_F(AcquireFirstShow, TheDialogsMakeTheirControlsWhenTheirCommandsFirstNeedThem)
{
    const twain::test::ScopedSources sources({twain::test::ThreeStrips("Flatbed", {})});
    ShowFolder(Shown);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QGuiApplication::clipboard()->setImage(picture);
    const struct {
        TForm* window;
        const char* command;
        QString name;  // what the file name box offers
    } windows[] = {
        {ScanForm, "ToolButton50Click", "Image"},
        {PasteClipboardForm, "ToolButton43Click", "Clipboard"},
    };
    EXPECT_EQ(ScanForm->windowTitle(), QStringLiteral("Acquire..."));
    for (const auto& w : windows) {
        SCOPED_TRACE(w.command);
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
    EXPECT_TRUE(FilesIn(Shown).isEmpty());
    EXPECT_TRUE(MessageTexts().isEmpty());
}
