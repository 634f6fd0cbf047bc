// The file commands cut short and given odd names: no half-copied file under a
// real name, every source kept, the marks of the files that arrived kept; a
// colon is part of a name; a name near the file system's limit is deleted.
#include "FileCommandsFixture.h"

#include "main/catalogue/CacheFiles.h"
#include "platform/core/SafeWrite.h"
#include "platform/forms/Dialogs.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/Files.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <cerrno>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The names share an end no file of the cache has, so that a fault can aim at them alone.
const QString Aim = QStringLiteral("x.bmp");
const QStringList Names = {"ax.bmp", "bx.bmp", "cx.bmp", "dx.bmp", "ex.bmp"};

class FileSafetyTest : public FileCommandsTest {
protected:
    // Five pictures in C:\photos, a, c and e ticked or commented, all selected.
    void ShowMarkedPictures()
    {
        MakeFolder(Target);
        ShowPictures(Photos, Names);
        for (const QString& name : Names)
            sources_[name] = ReadBytes(Photos + name);
        Select({"ax.bmp", "ex.bmp"});
        Door(*form).ShownCatalogue().TickSelected(true);
        Select({"ax.bmp"});
        Door(*form).ShownCatalogue().CommentSelected(QStringLiteral("first"));
        Select({"cx.bmp"});
        Door(*form).ShownCatalogue().CommentSelected(QStringLiteral("middle"));
        Select(Names);
    }

    static QStringList MarksOf(const QStringList& names)
    {
        const std::map<QString, QString> all = {{"ax.bmp", "ax.bmp|1|first"},
                                                {"bx.bmp", "bx.bmp|0|"},
                                                {"cx.bmp", "cx.bmp|0|middle"},
                                                {"dx.bmp", "dx.bmp|0|"},
                                                {"ex.bmp", "ex.bmp|1|"}};
        QStringList marks;
        for (const QString& name : names)
            marks << all.at(name);
        return marks;
    }

    // Every source still in C:\photos holds its bytes; the files in the target
    // are exactly arrived, each whole, with nothing hidden beside them.
    void ExpectArrived(const QString& target, const QStringList& arrived, bool move)
    {
        for (const QString& name : Names) {
            const bool gone = move && arrived.contains(name);
            EXPECT_EQ(ReadBytes(Photos + name), gone ? QByteArray() : sources_[name]) << name.toStdString();
        }
        EXPECT_EQ(AllNamesIn(Native(target)), arrived);
        for (const QString& name : arrived)
            EXPECT_EQ(ReadBytes(target + name), sources_[name]) << name.toStdString();
    }

    // Removes a folder and its cache, for the next case to start afresh.
    void Forget(const QString& folder)
    {
        QDir(Native(folder)).removeRecursively();
        QDir(Native(Door(*form).ShownCatalogue().CacheFolderOf(folder))).removeRecursively();
    }

    std::map<QString, QByteArray> sources_;
};

struct Interruption {
    const char* title;
    bool move;
    int arrived;  // the files let through before the failure
};

const Interruption Interruptions[] = {
    {"copy after the first file", false, 1},
    {"copy after the middle file", false, 2},
    {"move after the first file", true, 1},
    {"move after the middle file", true, 2},
};

// Within one file system a move is one rename: that is where it is stopped.
WriteFault::Step StepOf(const Interruption& c) { return c.move ? WriteFault::Rename : WriteFault::Write; }

TEST_F(FileSafetyTest, ACommandThatFailsMidWayLeavesNoPartialFileAndKeepsTheMarksOfWhatArrived)
{
    for (const Interruption& c : Interruptions) {
        SCOPED_TRACE(c.title);
        ShowMarkedPictures();
        ChooseFolder(Target);
        const qsizetype shown = MessageTexts().size();
        {
            WriteFault fault(EIO, Aim, c.arrived, StepOf(c), 100);
            c.move ? form->MoveFileButtonClick() : form->CopyFileButtonClick();
        }
        const QStringList arrived = Names.mid(0, c.arrived);
        ExpectArrived(Target, arrived, c.move);
        ASSERT_EQ(MessageTexts().size(), shown + 1);
        EXPECT_TRUE(MessageTexts().last().endsWith(QStringLiteral("Input/output error")))
            << MessageTexts().last().toStdString();
        EXPECT_EQ(Rows(), c.move ? Names.mid(c.arrived) : Names);
        ShowFolder(Target);
        EXPECT_EQ(MarkTexts(), MarksOf(arrived));
        Forget(Target);
        Forget(Photos);
    }
}

TEST_F(FileSafetyTest, AMoveKilledRightAfterAFileTookItsNameKeepsEveryMark)
{
    for (const int moved : {1, 3, 5}) {
        SCOPED_TRACE(moved);
        ShowMarkedPictures();
        ChooseFolder(Target);
        // Killed the moment the last of these files has its name in the target.
        ASSERT_TRUE(KilledInChild([this, moved] {
            // Hidden, the window paints nothing: the painter's threads stayed with the parent.
            form->hide();
            WriteFault kill(WriteFault::Killed, Aim, moved - 1, WriteFault::Moved);
            form->MoveFileButtonClick();
        }));
        const QStringList arrived = Names.mid(0, moved);
        ExpectArrived(Target, arrived, true);
        // The next visits find every file with its mark, in the one folder or the other.
        ShowFolder(Target);
        EXPECT_EQ(MarkTexts(), MarksOf(arrived));
        ShowFolder(Photos);
        EXPECT_EQ(MarkTexts(), MarksOf(Names.mid(moved)));
        Forget(Target);
        Forget(Photos);
    }
}

TEST_F(FileSafetyTest, AColonIsPartOfANameInCopyMoveRenameAndTheCommandLine)
{
    const QStringList colonNames = {"12:30 party.bmp", ":x.bmp", "a:b.bmp"};
    const QStringList twins = {"30 party.bmp", "b.bmp", "x.bmp"};
    std::map<QString, QByteArray> bytes;
    const auto showPhotos = [&] {
        ShowPictures(Photos, colonNames + twins);
        for (const QString& name : colonNames + twins)
            bytes[name] = ReadBytes(Photos + name);
    };
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    showPhotos();
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        MakeFolder(Target);
        Select(colonNames);
        ChooseFolder(Target);
        move ? form->MoveFileButtonClick() : form->CopyFileButtonClick();
        EXPECT_EQ(Files(Target), colonNames);
        for (const QString& name : colonNames)
            EXPECT_EQ(ReadBytes(Target + name), bytes[name]) << name.toStdString();
        EXPECT_EQ(sorted(CacheLines(Target, CacheFiles::BitMap)), colonNames);
        EXPECT_EQ(sorted(Rows()), move ? twins : sorted(colonNames + twins));
        EXPECT_EQ(sorted(CacheLines(Photos, CacheFiles::BitMap)), move ? twins : sorted(colonNames + twins));
        Forget(Target);
    }
    EXPECT_TRUE(MessageTexts().isEmpty());

    // Renamed: the colon names go, their twins stay.
    Forget(Photos);
    showPhotos();
    Select(colonNames);
    dialogs->OnFormOf<TFileNameForm>([](TFileNameForm& f) {
        f.Edit1->setText(QStringLiteral("Image"));
        f.CheckBox1->setChecked(true);
        f.OKButton->click();
    });
    form->RenameButtonClick();
    const QStringList renamed = sorted(QStringList{"Image_1.bmp", "Image_2.bmp", "Image_3.bmp"} + twins);
    EXPECT_EQ(Files(Photos), renamed);
    EXPECT_EQ(sorted(Rows()), renamed);
    EXPECT_EQ(sorted(CacheLines(Photos, CacheFiles::BitMap)), renamed);
    for (const QString& twin : twins)
        EXPECT_EQ(ReadBytes(Photos + twin), bytes[twin]) << twin.toStdString();

    // Given on the command line, the file is shown selected in its folder.
    CloseWindow();
    form.reset();
    preferences.reset();
    WritePicture(Photos + "12:30 party.bmp", 7, 7, Qt::red);
    StartUp({Native(Photos + "12:30 party.bmp")});
    FinishBuild();
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), Photos);
    ASSERT_GE(form->ItemIndex(), 0);
    EXPECT_EQ(form->RowText(form->ItemIndex()), QStringLiteral("12:30 party.bmp"));
    EXPECT_EQ(SelectedRows(), QStringList({"12:30 party.bmp"}));
}

TEST_F(FileSafetyTest, ANameOf250BytesGoesToTheTrash)
{
    const QString name = QString(246, QChar(u'n')) + QStringLiteral(".bmp");
    ShowPictures(Photos, {name, "b.bmp"});
    Select({name});
    dialogs->AnswerMessage(IDYES);
    form->DeleteButtonClick();
    EXPECT_EQ(Files(Photos), QStringList({"b.bmp"}));
    EXPECT_EQ(Rows(), QStringList({"b.bmp"}));
    EXPECT_EQ(QDir(Trash("files")).entryList(QDir::Files).size(), 1);
    ASSERT_EQ(MessageTexts().size(), 1);  // the question only
}

}  // namespace

namespace {

// A process number no running process has: that of a child that has ended.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(FileSafetyTest, AVisitOfAFolderSweepsTheTemporaryFilesOfEndedRuns)
{
    MakeFolder(Photos);
    QFile boot(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    ASSERT_TRUE(boot.open(QIODevice::ReadOnly));
    const QString thisBoot = QString::fromLatin1(boot.readAll().trimmed().replace('-', "").left(8));
    const QString ended = QStringLiteral(".~pixvale-%1-%2-Ab12Cd").arg(thisBoot).arg(EndedProcess());
    const QString running = QStringLiteral(".~pixvale-%1-%2-Ab12Cd").arg(thisBoot).arg(::getpid());
    const QString otherPattern = QStringLiteral(".photo.bmp.Ab12Cd");
    for (const QString& name : {ended, running, otherPattern})
        WriteBytes(Photos + name, "half a photo");
    ShowPictures(Photos, {"a.bmp"});
    EXPECT_EQ(AllNamesIn(Native(Photos)), QStringList({otherPattern, running, "a.bmp"}));
    EXPECT_EQ(Rows(), QStringList({"a.bmp"}));
}

}  // namespace
