// "Acquire..." and the paste dialog are made with the program but make their
// controls only when their commands first need them: made early, they hold
// none; their commands then show them with the names they offer, with the
// same controls at every later showing.
#include "AcquireFixture.h"

#include "acquire/window/PasteClipboardForm.h"
#include "acquire/window/ScanForm.h"
#include "tests/support/FirstShow.h"
#include "tests/support/twain/ScriptedSource.h"

#include <QClipboard>
#include <QGuiApplication>

using AcquireFirstShow = AcquireFixture;

TEST_F(AcquireFirstShow, TheDialogsMakeTheirControlsWhenTheirCommandsFirstNeedThem)
{
    const twain::test::ScopedSources sources({twain::test::ThreeStrips("Flatbed", {})});
    ShowFolder(Shown);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QGuiApplication::clipboard()->setImage(picture);
    EXPECT_EQ(scan->windowTitle(), QStringLiteral("Acquire..."));
    ExpectControlsMadeByCommand(*form, *dialogs, *scan, QStringLiteral("ToolButton50Click"), QStringLiteral("Image"));
    ExpectControlsMadeByCommand(*form, *dialogs, *paste, QStringLiteral("ToolButton43Click"),
                                QStringLiteral("Clipboard"));
    EXPECT_TRUE(FilesIn(Shown).isEmpty());
    EXPECT_TRUE(MessageTexts().isEmpty());
}
