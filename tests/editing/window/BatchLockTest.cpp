// A batch under way works on the files selected when it started: while it
// pauses between two files, the user tries every road that changes the shown
// folder and every key of the "Common..." menu, or closes the window, and
// only the selected files change.
#include "EditingFixture.h"

#include "editing/batch/MessageForm.h"
#include "editing/pixels/PixelProgress.h"
#include "editing/roads/PictureGauge.h"
#include "main/find/ChooseDateForm.h"
#include "main/find/FindForm.h"
#include "main/foldertree/ShellTree.h"
#include "main/newpicture/ResultRoad.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/Giflib.h"
#include "tests/support/WindowControls.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <functional>
#include <map>

namespace {

const QString Other = QStringLiteral("C:\\other");

// Runs pause when the batch starts its second file, once.
class PauseOnSecondFile : public PixelProgress {
public:
    explicit PauseOnSecondFile(std::function<void()> pause) : pause_(std::move(pause)) {}
    void SetMaximum(int) override { ++files_; }
    void SetPosition(int) override {}
    void Pump() override
    {
        if (files_ == 2 && pause_)
            std::exchange(pause_, nullptr)();
    }

private:
    std::function<void()> pause_;
    int files_ = 0;
};

// The "Common..." menu's keys: what each command would open or do.
const char* const CommonKeys[] = {"Ctrl+D",  "Ctrl+L", "Ctrl+N", "Ctrl+I", "Ctrl+T", "Ctrl+F3", "Ctrl+F4",
                                  "Ctrl+F5", "Ctrl+B", "Ctrl+P", "Ctrl+X", "Ins",    "Alt+X"};

class BatchLockTest : public EditingFixture {
protected:
    // C:\other visited first (its cache written, its path in the history),
    // then C:\pics with p0 .. p3 shown.
    void ShowTwoFolders()
    {
        MakeFolder(Folder);
        MakeFolder(Other);
        for (int i = 0; i < 4; ++i) {
            WritePattern(In(QStringLiteral("p%1.bmp").arg(i)), 5 + i, 3);
            WritePattern(Other + QStringLiteral("\\p%1.bmp").arg(i), 3, 4 + i);
        }
        ShowFolder(Other);
        ShowFolder(Folder);
    }

    // Every file of C:\other and of its cache, by name.
    std::map<QString, QByteArray> OtherBytes() const
    {
        std::map<QString, QByteArray> bytes;
        for (const QString& folder : {Other, Door(*form).ShownCatalogue().CacheFolderOf(Other)}) {
            const QDir dir(Native(folder));
            for (const QString& name : dir.entryList(QDir::Files))
                bytes[folder + QStringLiteral("|") + name] = ReadBytes(folder + QStringLiteral("\\") + name);
        }
        return bytes;
    }

    void FlipVertically()
    {
        dialogs->OnFormOf<TMessageForm>([](TMessageForm& f) { f.BitBtn2->click(); });
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton2Click")));
    }
};

TEST_F(BatchLockTest, NoFolderRoadAndNoCommonKeyReachesTheWindowWhileABatchWorks)
{
    ShowTwoFolders();
    const std::map<QString, QByteArray> other = OtherBytes();
    ASSERT_FALSE(other.empty());
    const QByteArray p0 = ReadBytes(In("p0.bmp"));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Control<TThumbList>(*form, "ThumbListView")->setFocus();

    std::vector<QString> keysLive;
    gauge->Replace(std::make_unique<PauseOnSecondFile>([&] {
        // Find's "View" on the other folder.
        dialogs->OnFormOf<TFindForm>([](TFindForm& f) {
            f.Label3->setText(Other);
            f.BitBtn4->click();
        });
        finder->ShowModal();
        // A click in the folder tree, a step in the history.
        Control<TShellTree>(*form, "Treeview1")->BrowseTo(Other);
        Control<QComboBox>(*form, "ComboBox2")
            ->setCurrentIndex(Control<QComboBox>(*form, "ComboBox2")->findText(Other));
        form->ComboBox2Click();
        // Every key of the "Common..." menu.
        for (const char* key : CommonKeys) {
            const QKeySequence keys(QString::fromLatin1(key));
            for (const QAction* action : form->actions())
                if (action->shortcut() == keys && action->isEnabled())
                    keysLive.push_back(QString::fromLatin1(key));
            QTest::keySequence(Control<TThumbList>(*form, "ThumbListView"), keys);
        }
        EXPECT_EQ(Control<TShellTree>(*form, "Treeview1")->SelectedPath(), Folder);
    }));
    Select({"p1.bmp", "p2.bmp", "p3.bmp"});
    FlipVertically();

    EXPECT_TRUE(keysLive.empty()) << keysLive.front().toStdString();
    // Only the prompt and the Find window the test opened itself were shown:
    // no key's window, no question, no input box.
    ASSERT_EQ(dialogs->Forms().size(), 2u);
    EXPECT_EQ(dialogs->Forms()[1].caption, QStringLiteral("Find Image Files"));
    EXPECT_TRUE(dialogs->Messages().empty());
    EXPECT_TRUE(dialogs->Inputs().empty());
    EXPECT_TRUE(form->isVisible());
    // The selected files are flipped, the others are as they were.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(ReadImage(In(QStringLiteral("p%1.bmp").arg(i))), Pattern(5 + i, 3).mirrored(false, true)) << i;
    EXPECT_EQ(ReadBytes(In("p0.bmp")), p0);
    EXPECT_EQ(OtherBytes(), other);
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), Folder + QStringLiteral("\\"));
    EXPECT_EQ(RowNames(), (QStringList{"p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp"}));
    EXPECT_EQ(SelectedNames(), (QStringList{"p1.bmp", "p2.bmp", "p3.bmp"}));
    // The lock is open again.
    EXPECT_TRUE(form->CommandControls(QStringLiteral("Exit1Click")).at(0)->property("enabled").toBool());
}

TEST_F(BatchLockTest, AFolderShownAnywayStopsTheBatchAfterItsFileAndNothingOfItsWritesGoThere)
{
    ShowTwoFolders();
    const std::map<QString, QByteArray> other = OtherBytes();
    const QByteArray p0 = ReadBytes(In("p0.bmp"));
    const QByteArray p1 = ReadBytes(In("p1.bmp"));
    // A road that does not ask the lock: the catalogue told to show the other folder.
    gauge->Replace(std::make_unique<PauseOnSecondFile>(
        [&] { Door(*form).ShownCatalogue().LoadOrBuildFolder(Other + QStringLiteral("\\"), false); }));
    Select({"p1.bmp", "p2.bmp", "p3.bmp"});
    FlipVertically();

    // p3 first, then p2, in work when the folder changed, finished in its own folder.
    EXPECT_EQ(ReadImage(In("p3.bmp")), Pattern(8, 3).mirrored(false, true));
    EXPECT_EQ(ReadImage(In("p2.bmp")), Pattern(7, 3).mirrored(false, true));
    EXPECT_EQ(ReadBytes(In("p1.bmp")), p1);
    EXPECT_EQ(ReadBytes(In("p0.bmp")), p0);
    EXPECT_EQ(OtherBytes(), other);
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text,
              QStringLiteral("The shown folder changed while the batch worked in \"C:\\pics\\\".\rThe batch stopped "
                             "after the file it was doing; the other files are unchanged."));
    EXPECT_TRUE(Control<QWidget>(*form, "Panel100")->isEnabled());
    EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
}

TEST_F(BatchLockTest, ClosingTheWindowStopsTheBatchAfterItsFileAndThenCloses)
{
    ShowTwoFolders();
    const QByteArray p1 = ReadBytes(In("p1.bmp"));
    bool shownAfterClose = false;
    gauge->Replace(std::make_unique<PauseOnSecondFile>([&] {
        form->close();
        shownAfterClose = form->isVisible();
    }));
    Select({"p1.bmp", "p2.bmp", "p3.bmp"});
    FlipVertically();

    EXPECT_TRUE(shownAfterClose);
    EXPECT_EQ(ReadImage(In("p3.bmp")), Pattern(8, 3).mirrored(false, true));
    EXPECT_EQ(ReadImage(In("p2.bmp")), Pattern(7, 3).mirrored(false, true));
    EXPECT_EQ(ReadBytes(In("p1.bmp")), p1);
    EXPECT_TRUE(form->isVisible());  // the batch has ended; the window goes next
    QCoreApplication::sendPostedEvents(form.get());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(BatchLockTest, AnAnimationIsLeftWholeAndNamedWhileTheOtherFilesAreDone)
{
    MakeFolder(Folder);
    GifSpec spec{6, 4, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}, 0, {}};
    for (int i = 0; i < 8; ++i) {
        FrameSpec frame;
        frame.width = 6;
        frame.height = 4;
        frame.pixels.assign(24, uint8_t(i % 4));
        frame.pixels[size_t(i)] = uint8_t((i + 1) % 4);
        frame.delay = 10 + i;
        frame.disposal = 1 + i % 2;
        frame.transparentIndex = 3;
        spec.frames.push_back(frame);
    }
    const QByteArray animation = EncodeWithGiflib(spec);
    WriteBytes(In("moving.gif"), animation);
    WritePattern(In("still.bmp"), 5, 3);
    ShowFolder(Folder);
    for (const int result : {int(mrOk), mrSaveTo}) {
        Select({"moving.gif", "still.bmp"});
        dialogs->OnFormOf<TMessageForm>([result](TMessageForm& f) { f.ModalResult = result; });
        if (result == mrSaveTo)
            ChooseFolder(Folder);
        // Remove Noise trims the border, which the frames cannot follow.
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton16Click")));
        EXPECT_EQ(ReadBytes(In("moving.gif")), animation);
        ASSERT_FALSE(dialogs->Messages().empty());
        EXPECT_EQ(dialogs->Messages().back().text,
                  QStringLiteral("These files hold several frames and were left as they were:\rmoving.gif"));
    }
    EXPECT_EQ(ReadImage(In("still.bmp")).size(), QSize(2, 2));
    EXPECT_EQ(FilesIn(Folder), (QStringList{"moving.gif", "still.bmp", "still_Nr1.bmp"}));
}

}  // namespace
