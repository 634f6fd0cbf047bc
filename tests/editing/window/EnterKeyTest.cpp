// Enter pressed inside an edit box of the crop board, the little painter and
// Add Text ends the edit there: the dialog stays open and the photo on disk
// stays byte for byte as it was.
#include "EditingFixture.h"

#include "editing/crop/CropForm.h"
#include "editing/paint/NewPictureForm.h"
#include "editing/paint/PaintForm.h"
#include "editing/paint/TextForm.h"
#include "main/dialogs/OpenUserForm.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace {

const QString Photo = QStringLiteral("C:\\pics\\a.bmp");

class EnterKeyTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        MakeFolder(Folder);
        new TCropForm;
        new TPaintForm;
        new TNewPictureForm;
        new TOpenUserForm;
        new TTextForm;
        WritePattern(Photo, 200, 150);
        ShowFolder(Folder);
    }
    void TearDown() override
    {
        delete TextForm;
        delete OpenUserForm;
        delete NewPictureForm;
        delete PaintForm;
        delete CropForm;
        EditingFixture::TearDown();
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
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(int(f.ModalResult), mrNone);
    f.hide();
    cancel->click();
}

TEST_F(EnterKeyTest, EnterInABoxNeverOverwritesThePhoto)
{
    struct Case {
        const char* box;
        const char* command;
        std::function<void()> arm;
    };
    const Case cases[] = {
        {"crop W", "ToolButton19Click",
         [this] {
             dialogs->OnFormOf<TCropForm>([](TCropForm& f) {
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
    const QByteArray original = ReadBytes(Photo);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Select({"a.bmp"});
        form->ThumbListViewClick();
        c.arm();
        ASSERT_TRUE(form->RunCommand(QString::fromLatin1(c.command)));
        EXPECT_EQ(ReadBytes(Photo), original);
        EXPECT_EQ(FilesIn(Folder), QStringList{"a.bmp"});
        EXPECT_EQ(dialogs->Unused(), 0u);
    }
}

}  // namespace
