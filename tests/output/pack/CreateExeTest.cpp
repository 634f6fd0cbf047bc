// "Create Exe" from the main window: the save dialog, the pack of the
// selected files joined between the two sibling programs beside Pixvale,
// the messages, and what is left on disk when a sibling program is missing.

#include "PackInflate.h"
#include "main/foldertree/ShellTree.h"
#include "platform/forms/Dialogs.h"

#include "output/pack/CreateExe.h"
#include "platform/forms/SaveDialog.h"
#include "tests/main/window/WindowFixture.h"
#include "tests/support/WindowControls.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QTemporaryDir>

namespace {

// Runs the pack command on files of a test drive and takes the finished executable apart byte by
// byte. A program folder of its own, named by an environment variable, stands in for the one
// Pixvale runs from, so each test decides which sibling programs are there. The usual order is
// ShowFiles, WriteSibling, Select and then CreateExe, which answers the save dialog. Afterwards
// the messages, the output and the contents of the program folder tell how the command ended.
class CreateExeTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        QDir().mkpath(temp.filePath("d/program"));
        programFolder.emplace("PIXVALE_PROGRAM_FOLDER", QFile::encodeName(temp.filePath("d/program")));
    }
    void TearDown() override
    {
        // The window is taken down first, so the variable stays set until the base class has
        // finished.
        WindowFixture::TearDown();
        programFolder.reset();
    }
    // C:\photos with a.jpg (1,000 bytes), b.png and c.bmp; attaches the command.
    void ShowFiles()
    {
        MakeFolder("C:\\photos");
        QByteArray a(1000, '\0');
        // The bytes run through all 256 values before they repeat, so a shifted or shortened copy
        // does not compare equal.
        for (int i = 0; i < a.size(); ++i)
            a[i] = char(i * 7);
        WriteBytes("C:\\photos\\a.jpg", a);
        QImage png(4, 3, QImage::Format_RGB32);
        png.fill(Qt::cyan);
        ASSERT_TRUE(png.save(Native("C:\\photos\\b.png"), "PNG"));
        WritePicture("C:\\photos\\c.bmp", 5, 5, Qt::red);
        StartUp();
        ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo("C:\\photos"));
        FinishBuild();
        AttachCreateExeCommand(*form);
    }
    void WriteSibling(const QString& name, const QByteArray& bytes)
    {
        QFile file(temp.filePath("d/program/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Runs the command; the save dialog takes the proposal.
    void CreateExe()
    {
        // The function is registered before the command runs, because the save dialog opens inside
        // RunCommand.
        dialogs->OnFormOf<TSaveDialog>([](TSaveDialog& d) {
            EXPECT_EQ(d.FileName, "My Packet");
            // At its smallest the dialog shows the folder and the whole filter.
            d.resize(d.minimumSize());
            // Qt otherwise lays out a resized window only later. Activating the outer layout and
            // then the inner ones gives the boxes their final widths before these are measured.
            d.layout()->activate();
            for (QLayout* inner : d.findChildren<QLayout*>())
                inner->activate();
            for (const char* name : {"lookInCombo", "fileTypeCombo"}) {
                const auto* combo = d.findChild<QComboBox*>(QString::fromLatin1(name));
                // The 30 pixels on top of the text leave room for the frame and the arrow of the
                // box.
                EXPECT_GE(combo->width(), combo->fontMetrics().horizontalAdvance(combo->currentText()) + 30) << name;
            }
            d.ModalResult = mrOk;
        });
        ASSERT_TRUE(form->RunCommand("ToolButton67Click"));
    }
    QStringList ProgramFiles() const
    {
        return QDir(temp.filePath("d/program")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Held as an optional so that TearDown can end it at a set point and a test can put another
    // folder in its place.
    std::optional<ScopedEnv> programFolder;
};

TEST_F(CreateExeTest, SelectedFilesBecomeOneExecutable)
{
    ShowFiles();
    WriteSibling("Rendal.exe", QByteArray(1500, 'R'));
    WriteSibling("File Rendal.exe", QByteArray(700, 'F'));
    Select({"a.jpg", "b.png"});
    CreateExe();
    const QString output = "C:\\photos\\My Packet.exe";
    EXPECT_EQ(MessageTexts(), QStringList({"  File " + output + " created"}));
    const QByteArray exe = ReadBytes(output);
    ASSERT_GT(exe.size(), 1500 + 8 + 700);
    EXPECT_EQ(exe.left(1500), QByteArray(1500, 'R'));
    // The size of the pack follows the loader, lowest byte first. The casts keep bytes from 0x80
    // up from turning negative. Three bytes are read, and the check of the whole size below fails
    // if the fourth is not zero.
    const int packSize = int(uint8_t(exe[1500]) | uint8_t(exe[1501]) << 8 | uint8_t(exe[1502]) << 16);
    ASSERT_EQ(exe.size(), 1500 + 4 + packSize + 4 + 700);
    const QByteArray pack = exe.mid(1504, packSize);
    // The 19 bytes are the file count 2, the name length 5, the name, the size 1000 as E8 03 00
    // 00, and the two bytes that begin a zlib stream. The length is given because of the zeros
    // inside. The name is a literal of its own, since its first letter would otherwise be read as
    // part of the hex escape before it.
    EXPECT_TRUE(pack.startsWith(QByteArray("\x02\x00\x00\x00\x05\x00\x00\x00"
                                           "a.jpg"
                                           "\xE8\x03\x00\x00\x78\xDA",
                                           19)));
    // The size of the second program, 700 or 0x2BC, stands between the pack and that program.
    EXPECT_EQ(exe.mid(1504 + packSize, 4), QByteArray("\xBC\x02\x00\x00", 4));
    EXPECT_EQ(exe.right(700), QByteArray(700, 'F'));

    // The pack is cut out and unpacked on its own. The results are named by their place in the
    // pack, so 0 is a.jpg and 1 is b.png.
    WriteBytes("C:\\unpacked\\Pack.kfx", pack);
    MakeFolder("C:\\unpacked\\out");
    const QStringList lines = InflatePack(Native("C:\\unpacked\\Pack.kfx"), Native("C:\\unpacked\\out"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "a.jpg 1000");
    EXPECT_EQ(ReadBytes("C:\\unpacked\\out\\0"), ReadBytes("C:\\photos\\a.jpg"));
    EXPECT_EQ(ReadBytes("C:\\unpacked\\out\\1"), ReadBytes("C:\\photos\\b.png"));
    EXPECT_EQ(ProgramFiles(), QStringList({"File Rendal.exe", "Rendal.exe"}));  // no working file left
    EXPECT_FALSE(Control<QProgressBar>(*form, "ProgressBar")->isVisible());
}

TEST_F(CreateExeTest, MissingSiblingIsFoundBeforePackingAndTheGaugeGoes)
{
    ShowFiles();
    WriteBytes("C:\\photos\\My Packet.exe", "older output");
    Select({"a.jpg"});
    const struct {
        bool loader, viewer;
        const char* message;
    } cases[] = {{false, true, "Not find Rendal.exe"}, {true, false, "Not find Files Rendal.exe"}};
    for (const auto& c : cases) {
        // Emptied for each case, or the program written in the first round would still be there in
        // the second.
        QDir(temp.filePath("d/program")).removeRecursively();
        QDir().mkpath(temp.filePath("d/program"));
        if (c.loader)
            WriteSibling("Rendal.exe", "loader");
        if (c.viewer)
            WriteSibling("File Rendal.exe", "viewer");
        dialogs->AnswerMessage(IDYES);  // replace the older output
        CreateExe();
        // The question about replacing the output comes before this message, so only the last one
        // is compared.
        EXPECT_EQ(MessageTexts().last(), c.message);
        EXPECT_EQ(ReadBytes("C:\\photos\\My Packet.exe"), "older output");
        EXPECT_FALSE(ProgramFiles().contains("Pack.kfx"));  // nothing was packed
        EXPECT_TRUE(Control<QProgressBar>(*form, "ProgressBar")->isHidden());
    }
}

TEST_F(CreateExeTest, AFileThatCannotBeReadEndsTheCommandWithoutTheGauge)
{
    ShowFiles();
    WriteSibling("Rendal.exe", "loader");
    WriteSibling("File Rendal.exe", "viewer");
    Select({"a.jpg"});
    // Both siblings are present, so the command gets as far as reading the file, which the list
    // still shows.
    QFile::remove(Native("C:\\photos\\a.jpg"));  // gone since the list was read
    CreateExe();
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts()[0].contains("a.jpg")) << MessageTexts()[0].toStdString();
    EXPECT_TRUE(Control<QProgressBar>(*form, "ProgressBar")->isHidden());
    EXPECT_FALSE(QFile::exists(Native("C:\\photos\\My Packet.exe")));
}

TEST_F(CreateExeTest, ProgramFolderOutsideTheDriveTable)
{
    // The program lies where no drive of the table reaches: its working
    // files go beside the pack all the same.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // Takes the place of the folder from SetUp, before ShowFiles starts the window.
    programFolder.emplace("PIXVALE_PROGRAM_FOLDER", QFile::encodeName(outside.path()));
    for (const char* name : {"Rendal.exe", "File Rendal.exe"}) {
        QFile file(outside.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each program holds its own name as its content, which shows below which one begins the
        // output and which one ends it.
        file.write(name);
    }
    ShowFiles();
    Select({"a.jpg", "b.png"});
    CreateExe();
    EXPECT_EQ(MessageTexts(), QStringList({"  File C:\\photos\\My Packet.exe created"}));
    const QByteArray exe = ReadBytes("C:\\photos\\My Packet.exe");
    EXPECT_TRUE(exe.startsWith("Rendal.exe"));
    EXPECT_TRUE(exe.endsWith("File Rendal.exe"));
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"File Rendal.exe", "Rendal.exe"}));
}

TEST_F(CreateExeTest, EmptySelectionWritesNoPackAndDropsAnOldOne)
{
    ShowFiles();
    WriteSibling("Rendal.exe", "loader");
    WriteSibling("File Rendal.exe", "viewer");
    // An old pack lies ready under the name the command uses. With nothing selected it must be
    // removed and not joined into an executable, hence the message that it is not found.
    WriteSibling("Pack.kfx", "from an earlier run");
    Select({});
    CreateExe();
    EXPECT_EQ(MessageTexts(), QStringList({"Not find Pack.kfx"}));
    EXPECT_FALSE(QFile::exists(Native("C:\\photos\\My Packet.exe")));
    EXPECT_FALSE(ProgramFiles().contains("Pack.kfx"));
}

TEST_F(CreateExeTest, WorkingFilesStayOutOfTheCurrentFolder)
{
    ShowFiles();
    WriteSibling("Rendal.exe", "loader");
    WriteSibling("File Rendal.exe", "viewer");
    WriteBytes("C:\\work\\tmp", "a file of the user");
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back before the checks. The
    // user's file has a name that a working file written to a relative path could easily hit.
    QDir::setCurrent(Native("C:\\work"));
    Select({"a.jpg", "c.bmp"});
    CreateExe();
    QDir::setCurrent(before);
    EXPECT_EQ(ReadBytes("C:\\work\\tmp"), "a file of the user");
    EXPECT_EQ(Files("C:\\work"), QStringList({"tmp"}));
    EXPECT_TRUE(QFile::exists(Native("C:\\photos\\My Packet.exe")));
}

TEST_F(CreateExeTest, CancelledSaveDialogWritesNothing)
{
    ShowFiles();
    Select({"a.jpg"});
    dialogs->OnFormOf<TSaveDialog>([](TSaveDialog& d) { d.ModalResult = mrCancel; });
    ASSERT_TRUE(form->RunCommand("ToolButton67Click"));
    // No sibling program was written, yet no message complains of it: the command ends at the
    // cancelled dialog, before it looks for them.
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_TRUE(ProgramFiles().isEmpty());
}

}  // namespace
