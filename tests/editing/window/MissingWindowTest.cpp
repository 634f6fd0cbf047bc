// An editing command whose window the wiring did not give (a test or a
// benchmark that made only the windows its own commands open) refuses with
// an error naming that window, and leaves the pictures as they were.
#include "EditingFixture.h"

#include "editing/EditingCommands.h"

namespace {

class MissingWindowTest : public EditingFixture {};

TEST_F(MissingWindowTest, ACommandWithoutItsWindowRefusesNamingIt)
{
    MakeFolder(Folder);
    WritePattern(In("a.bmp"), 40, 30);
    WritePattern(In("b.bmp"), 30, 40);
    ShowFolder(Folder);
    const QByteArray a = ReadBytes(In("a.bmp")), b = ReadBytes(In("b.bmp"));
    // The commands again, given no window at all.
    AttachEditingCommands(*form, EditingWindows{});
    const struct {
        const char* handler;
        const char* window;
    } cases[] = {
        {"ToolButton2Click", "TMessageForm"},      {"ToolButton12Click", "TMessageForm"},
        {"ToolButton32Click", "TMessageForm"},     {"ToolButton16Click", "TMessageForm"},
        {"ToolButton47Click", "TMessageForm"},     {"ToolButton49Click", "TAddCanvasForm"},
        {"ToolButton35Click", "TConvertForm"},     {"ToolButton38Click", "TPreparationForm"},
        {"ToolButton46Click", "TPreparationForm"}, {"ToolButton45Click", "TGistogrammForm"},
        {"ToolButton4Click", "TResizeForm"},       {"ToolButton19Click", "TCropForm"},
        {"ToolButton48Click", "TRedEyeForm"},      {"ToolButton33Click", "TSectionForm"},
        {"ToolButton53Click", "TTextForm"},        {"ToolButton73Click", "TPaintForm"},
        {"ToolButton21Click", "TMaskForm"},        {"ToolButton75Click", "TImgListForm"},
        {"ToolButton13Click", "TMeanForm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        Select({"a.bmp", "b.bmp"});
        const size_t shown = dialogs->Messages().size();
        ASSERT_TRUE(form->RunCommand(QString::fromLatin1(c.handler)));
        ASSERT_EQ(dialogs->Messages().size(), shown + 1);
        EXPECT_EQ(dialogs->Messages().back().text,
                  QStringLiteral("The command's window %1 was not given to the editing commands.")
                      .arg(QLatin1String(c.window)));
        EXPECT_TRUE(dialogs->Forms().empty());
    }
    EXPECT_EQ(FilesIn(Folder), (QStringList{"a.bmp", "b.bmp"}));
    EXPECT_EQ(ReadBytes(In("a.bmp")), a);
    EXPECT_EQ(ReadBytes(In("b.bmp")), b);
}

}  // namespace
