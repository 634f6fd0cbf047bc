// Enter pressed inside an edit box of any editing window ends the edit
// there: the dialog stays open and the photo on disk stays byte for byte as
// it was.
#include "EditingFixture.h"

#include "editing/batch/AddCanvasForm.h"
#include "editing/batch/MessageForm.h"
#include "editing/colour/PreparationForm.h"
#include "editing/crop/CropForm.h"
#include "editing/crop/RedEyeForm.h"
#include "editing/crop/SectionForm.h"
#include "editing/filters/ResizeForm.h"
#include "editing/masks/ImgListForm.h"
#include "editing/masks/MaskForm.h"
#include "editing/masks/MeanForm.h"
#include "editing/paint/NewPictureForm.h"
#include "editing/paint/PaintForm.h"
#include "editing/paint/TextForm.h"
#include "main/dialogs/OpenUserForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

namespace {

const QString Photo = QStringLiteral("C:\\pics\\a.bmp");

// The dialogs are all made before ShowFolder, whose first call starts the window and wires only
// what exists by then. The photo is also written first, so that the folder has a row to select.
class EnterKeyTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        MakeFolder(Folder);
        Make<TCropForm>();
        Make<TPaintForm>();
        Make<TNewPictureForm>();
        Make<TTextForm>();
        Make<TResizeForm>();
        Make<TRedEyeForm>();
        Make<TAddCanvasForm>();
        Make<TPreparationForm>();
        Make<TMaskForm>();
        Make<TMeanForm>();
        Make<TImgListForm>();
        Make<TSectionForm>();
        WritePattern(Photo, 200, 150);
        ShowFolder(Folder);
    }
};

// Shows the dialog as the user meets it, types the text into the box and
// presses Return and the keypad's Enter there; the dialog must still be open.
// Then Cancel.
void TypeAndEnter(TForm& f, QWidget* box, const char* text, TButton* cancel)
{
    f.show();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);  // the text typed over the box's own
    QTest::keyClicks(box, QString::fromLatin1(text));
    QTest::keyClick(box, Qt::Key_Return);
    // Qt reports the keypad's Enter as a different key from Return, so a box that handles one
    // could still let the other through to the dialog.
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    // An EXPECT rather than an ASSERT, so that a failure still reaches the Cancel click below and
    // the dialog is not left without an answer.
    EXPECT_EQ(int(f.ModalResult), mrNone);
    f.hide();
    cancel->click();
}

// Each case queues a script for one dialog, then runs the command that opens it. The script types
// into one box, presses both Enter keys and cancels, after which the photo and its folder must be
// unchanged.
TEST_F(EnterKeyTest, EnterInABoxNeverOverwritesThePhoto)
{
    struct Case {
        const char* box;
        const char* command;
        // Queues the script for the dialog, so it has to run before the command.
        std::function<void()> arm;
    };
    const Case cases[] = {
        {"crop W", "ToolButton19Click",
         [this] {
             dialogs->OnFormOf<TCropForm>([](TCropForm& f) {
                 // Noted before typing, so the check holds whatever size the dialog opens with.
                 const int before = f.WUpDown->value();
                 TypeAndEnter(f, f.WUpDown, "300", f.BitBtn1);
                 EXPECT_EQ(f.WUpDown->value(), before);  // the box is read-only
             });
         }},
        {"crop H", "ToolButton19Click",
         [this] {
             dialogs->OnFormOf<TCropForm>([](TCropForm& f) {
                 const int before = f.HUpDown->value();
                 TypeAndEnter(f, f.HUpDown, "40", f.BitBtn1);
                 EXPECT_EQ(f.HUpDown->value(), before);
             });
         }},
        {"painter R", "ToolButton73Click",
         [this] { dialogs->OnFormOf<TPaintForm>([](TPaintForm& f) { TypeAndEnter(f, f.REdit, "12", f.BitBtn1); }); }},
        {"painter G", "ToolButton73Click",
         [this] { dialogs->OnFormOf<TPaintForm>([](TPaintForm& f) { TypeAndEnter(f, f.GEdit, "34", f.BitBtn1); }); }},
        {"painter B", "ToolButton73Click",
         [this] { dialogs->OnFormOf<TPaintForm>([](TPaintForm& f) { TypeAndEnter(f, f.BEdit, "56", f.BitBtn1); }); }},
        {"Add Text", "ToolButton53Click",
         [this] { dialogs->OnFormOf<TTextForm>([](TTextForm& f) { TypeAndEnter(f, f.Edit1, "Hello", f.BitBtn1); }); }},
    };
    // Read once before the first case, so every case is compared with the untouched photo and not
    // with what an earlier case left behind.
    const QByteArray original = ReadBytes(Photo);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Select({"a.bmp"});
        // Select changes the rows by direct calls and no mouse is involved, so the click handler
        // is called by hand.
        form->ThumbListViewClick();
        c.arm();
        ASSERT_TRUE(form->RunCommand(QString::fromLatin1(c.command)));
        EXPECT_EQ(ReadBytes(Photo), original);
        // Comparing the photo alone would miss a copy saved beside it under another name.
        EXPECT_EQ(FilesIn(Folder), QStringList{"a.bmp"});
        // A script left over means the dialog never opened, and without this check such a case
        // would pass with no key pressed.
        EXPECT_EQ(dialogs->Unused(), 0u);
    }
}

// Every edit box of the window the user can type into (a line edit, an
// up-down, a text box), in the order of the window's children.
std::vector<QWidget*> EditBoxes(TForm& f)
{
    std::vector<QWidget*> boxes;
    for (QWidget* w : f.findChildren<QWidget*>()) {
        // A spin box and an editable combo box each hold a line edit of their own. The one in a
        // spin box is skipped because the spin box itself is listed, so an up-down counts once,
        // not twice; the one in a combo box is left out altogether.
        const bool box = qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w)
            || qobject_cast<QPlainTextEdit*>(w)
            || (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())
                && !qobject_cast<QComboBox*>(w->parentWidget()));
        // Visibility is asked relative to the form, so boxes on a hidden page are dropped whether
        // or not the form itself is on screen. Read-only boxes stay in the list, since Enter can
        // be pressed in them too.
        if (box && w->isVisibleTo(&f) && w->isEnabled())
            boxes.push_back(w);
    }
    return boxes;
}

// Goes through the windows without knowing their boxes: each script collects whatever boxes the
// open form has and presses both Enter keys in each.
TEST_F(EnterKeyTest, EveryEditingWindowKeepsEnterInItsBoxes)
{
    // SetUp wrote only a.bmp; the cases that select two pictures need this one, and the folder is
    // shown again to give it a row.
    WritePattern(In("b.bmp"), 120, 90);
    ShowFolder(Folder);
    struct Case {
        const char* window;
        const char* command;
        QStringList selected;
        // Guards against a case that passes because no box was found: Resize with 3 fails if only
        // two boxes were pressed. With 0 the window need only open.
        size_t boxes;  // at least
        // Runs on the shown form before its boxes are collected. The two cases that use it call
        // the form's timer handler directly instead of waiting for the timer.
        std::function<void(TForm&)> prepare;
    };
    const Case cases[] = {
        {"Resize", "ToolButton4Click", {"a.bmp"}, 3, nullptr},
        {"Red Eye", "ToolButton48Click", {"a.bmp"}, 0, nullptr},
        {"Filters", "ToolButton32Click", {"a.bmp"}, 0, nullptr},
        {"Flip Vertically", "ToolButton2Click", {"a.bmp"}, 0, nullptr},
        {"Brightness", "ToolButton38Click", {"a.bmp"}, 0, nullptr},
        {"Add Canvas", "ToolButton49Click", {"a.bmp"}, 4, nullptr},
        {"Crop Board", "ToolButton19Click", {"a.bmp"}, 2, nullptr},
        {"Little Painter", "ToolButton73Click", {"a.bmp"}, 3, nullptr},
        {"Add Text", "ToolButton53Click", {"a.bmp"}, 0, nullptr},
        {"Mask Effects",
         "ToolButton21Click",
         {"a.bmp"},
         1,
         [](TForm& f) { dynamic_cast<TMaskForm&>(f).Timer1.OnTimer.get()(); }},
        {"Series in One",
         "ToolButton13Click",
         {"a.bmp", "b.bmp"},
         1,
         [](TForm& f) { dynamic_cast<TMeanForm&>(f).Timer1.OnTimer.get()(); }},
        {"Image List", "ToolButton75Click", {"a.bmp", "b.bmp"}, 3, nullptr},
        {"Section Image", "ToolButton33Click", {"a.bmp"}, 3, nullptr},
    };
    const QStringList files = FilesIn(Folder);
    const QByteArray a = ReadBytes(Photo), b = ReadBytes(In("b.bmp"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        Select(c.selected);
        form->ThumbListViewClick();
        size_t pressed = 0;
        // Takes whichever form opens, so one script serves every case. It refers to pressed and c,
        // which is sound because the form is opened by RunCommand within the same turn of the
        // loop.
        dialogs->OnForm([&](TForm& f) {
            f.show();
            if (c.prepare)
                c.prepare(f);
            for (QWidget* box : EditBoxes(f)) {
                SCOPED_TRACE(box->objectName().toStdString());
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Return);
                QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
                // Checked after each box, with the box's name in the trace, so a failure tells
                // which one let Enter through.
                EXPECT_EQ(int(f.ModalResult), int(mrNone));
                ++pressed;
            }
            f.hide();
            // The script knows the window only as a TForm and has no Cancel button to click, so it
            // sets the result itself. This comes after the checks, which expect mrNone.
            f.ModalResult = mrCancel;
        });
        ASSERT_TRUE(form->RunCommand(QString::fromLatin1(c.command)));
        EXPECT_GE(pressed, c.boxes);
        EXPECT_EQ(ReadBytes(Photo), a);
        EXPECT_EQ(ReadBytes(In("b.bmp")), b);
        // Compared with the list taken before the loop, so a file added or removed by any window
        // shows up.
        EXPECT_EQ(FilesIn(Folder), files);
        EXPECT_EQ(dialogs->Unused(), 0u);
    }
}

}  // namespace
