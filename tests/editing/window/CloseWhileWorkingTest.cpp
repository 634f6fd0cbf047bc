// Every editing window closed while it works, with its real modal loop: the
// close box pressed in the middle of a mask build, of a series blend, of a
// preview and of a window's opening. The close waits for the work (or stops
// it) before the window frees what it draws on; nothing is written, nothing
// is reported, and the window works again the next time.
#include "EditingFixture.h"

#include "editing/batch/AddCanvasForm.h"
#include "editing/batch/ConvertForm.h"
#include "editing/batch/MessageForm.h"
#include "editing/colour/GistogrammForm.h"
#include "editing/colour/PreparationForm.h"
#include "editing/crop/SectionForm.h"
#include "editing/masks/ImgListForm.h"
#include "editing/masks/MaskForm.h"
#include "editing/masks/MeanForm.h"
#include "main/dialogs/OpenUserForm.h"
#include "platform/forms/Controls.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

namespace {

// The window the command opens runs its real modal loop; every other form and
// every message or input box goes to the scripted dialogs.
class RealLoopForOne : public ModalHook {
public:
    RealLoopForOne(ScriptedDialogs& scripted, TForm* form) : scripted_(scripted), form_(form)
    {
        previous_ = SetModalHook(this);
    }
    ~RealLoopForOne() override { SetModalHook(previous_); }
    RealLoopForOne(const RealLoopForOne&) = delete;
    RealLoopForOne& operator=(const RealLoopForOne&) = delete;

    int RunForm(TForm& form) override { return &form == form_ ? form.RunModalLoop() : scripted_.RunForm(form); }
    int AskMessage(const MessageRequest& request) override { return scripted_.AskMessage(request); }
    std::optional<QString> AskInput(const InputRequest& request) override { return scripted_.AskInput(request); }

private:
    ScriptedDialogs& scripted_;
    TForm* form_;
    ModalHook* previous_;
};

// Presses the window's close box at the first turn of a loop that one of its
// handlers runs while working() holds (a build's gauge, a blend's pump, the
// opening's pump); a start, when given, is what the user does first (from the
// window's own loop).
class CloseInTheMiddle {
public:
    CloseInTheMiddle(TForm& form, std::function<bool()> working, std::function<void()> start)
        : form_(form), working_(std::move(working)), start_(std::move(start))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(0);
        waited_.start();
    }
    bool closedInAHandler = false;
    bool closed = false;

private:
    void Tick()
    {
        if (closed || !form_.isVisible())
            return;
        const int depth = Application->PumpDepth();
        // The work has not come yet.
        const bool waiting = !start_ && working_ && waited_.elapsed() < GiveUpAfterMs;
        if (depth >= 2 && working_()) {
            closedInAHandler = true;
        } else if (depth != 1 || waiting) {
            return;
        } else if (start_) {
            const std::function<void()> start = std::exchange(start_, nullptr);
            QMetaObject::invokeMethod(
                &form_, [start] { Application->HandleExceptions(start); }, Qt::QueuedConnection);
            return;
        }
        closed = true;
        timer_.stop();
        form_.close();
    }
    // A window that never comes to its work is closed all the same (and the
    // test fails) instead of waiting for ever.
    static constexpr int GiveUpAfterMs = 20000;
    TForm& form_;
    std::function<bool()> working_;
    std::function<void()> start_;
    QTimer timer_;
    QElapsedTimer waited_;
};

class CloseWhileWorkingTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        Make<TMaskForm>();
        Make<TMeanForm>();
        Make<TPreparationForm>();
        Make<TGistogrammForm>();
        Make<TAddCanvasForm>();
        Make<TConvertForm>();
        Make<TImgListForm>();
        Make<TSectionForm>();
        MakeFolder(Folder);
    }
};

TEST_F(CloseWhileWorkingTest, TheCloseWaitsForTheWorkAndTheWindowWorksAgain)
{
    // Camera-sized photos: the mask's first build and the blend of three take
    // many turns of their gauges.
    WritePattern(In("a.bmp"), 1600, 1200);
    WritePattern(In("b.bmp"), 1600, 1200);
    WritePattern(In("c.bmp"), 1200, 1600);
    ShowFolder(Folder);
    const QStringList files = FilesIn(Folder);
    const QByteArray photo = ReadBytes(In("a.bmp"));

    struct Case {
        const char* window;
        const char* command;
        TForm* form;
        QStringList selected;
        std::function<bool()> working;  // null: the window lets no messages run
        std::function<void()> start;
    };
    const Case cases[] = {
        {"Mask Effects, its first mask build",
         "ToolButton21Click",
         Made<TMaskForm>(),
         {"a.bmp"},
         [this] { return Made<TMaskForm>()->Label3->text() == QLatin1String("Create Mask"); },
         nullptr},
        {"Series in One, blending three",
         "ToolButton13Click",
         Made<TMeanForm>(),
         {"a.bmp", "b.bmp", "c.bmp"},
         [this] { return Made<TMeanForm>()->Panel1->Caption() == QLatin1String("Progress..."); },
         nullptr},
        {"a brightness preview chosen",
         "ToolButton38Click",
         Made<TPreparationForm>(),
         {"a.bmp", "b.bmp"},
         [] { return true; },
         [this] {
             Made<TPreparationForm>()->ListBox1->setCurrentRow(3);
             Made<TPreparationForm>()->ListBox1Click();
         }},
        {"Filters, opening", "ToolButton32Click", Made<TMessageForm>(), {"a.bmp"}, [] { return true; }, nullptr},
        {"Gistogramm, opening",
         "ToolButton45Click",
         Made<TGistogrammForm>(),
         {"a.bmp", "b.bmp"},
         [] { return true; },
         nullptr},
        {"Add Canvas, opening", "ToolButton49Click", Made<TAddCanvasForm>(), {"a.bmp"}, [] { return true; }, nullptr},
        {"Convert, opening", "ToolButton35Click", Made<TConvertForm>(), {"a.bmp"}, [] { return true; }, nullptr},
        {"Image List", "ToolButton75Click", Made<TImgListForm>(), {"a.bmp", "b.bmp"}, nullptr, nullptr},
        {"Section Image", "ToolButton33Click", Made<TSectionForm>(), {"a.bmp"}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        Select(c.selected);
        form->ThumbListViewClick();
        {
            const RealLoopForOne loop(*dialogs, c.form);
            const CloseInTheMiddle closer(*c.form, c.working, c.start);
            ASSERT_TRUE(form->RunCommand(QString::fromLatin1(c.command)));
            EXPECT_TRUE(closer.closed);
            EXPECT_EQ(closer.closedInAHandler, bool(c.working));
        }
        EXPECT_FALSE(c.form->isVisible());
        EXPECT_EQ(int(c.form->ModalResult), int(mrCancel));
        EXPECT_EQ(FilesIn(Folder), files);
        EXPECT_EQ(ReadBytes(In("a.bmp")), photo);
        EXPECT_EQ(MessageTexts(), QStringList());
    }

    // Opened again, the mask and the series make and save their results.
    Select({"a.bmp"});
    dialogs->OnFormOf<TMaskForm>([this](TMaskForm& f) {
        f.Timer1.OnTimer.get()();
        ChooseFolder(Out);
        f.BitBtn8->click();
    });
    MakeFolder(Out);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton21Click")));
    Select({"a.bmp", "b.bmp", "c.bmp"});
    dialogs->OnFormOf<TMeanForm>([this](TMeanForm& f) {
        f.Timer1.OnTimer.get()();
        ChooseFolder(Out);
        f.BitBtn8->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton13Click")));
    EXPECT_EQ(FilesIn(Out), (QStringList{"Blend Images.bmp", "Image_M.bmp"}));
    EXPECT_EQ(ReadImage(Out + QStringLiteral("\\Image_M.bmp")).size(), QSize(1600, 1200));
    EXPECT_EQ(MessageTexts(), QStringList());
    EXPECT_EQ(dialogs->Unused(), 0u);
}

}  // namespace
