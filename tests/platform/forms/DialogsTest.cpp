// Message and input boxes through the seam: the texts recorded, the buttons
// offered, the default and scripted answers, and the default error box.

#include "platform/forms/Dialogs.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ModalSeam.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The tests call the message, input and error boxes in two ways. While a ScriptedDialogs object
// lives, no window needs a user: each call is recorded as a request and takes the next queued
// answer, or the box's default when none is left. The on-screen tests create no such object, so
// the calls open real Qt windows, and an action queued beforehand plays the user. Answers must
// therefore be queued before the call that uses them.
TEST(MessageBoxes, RecordTextsAndReturnScriptedAnswers)
{
    Application->SetTitle("Pixvale");
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(IDOK);  // answers go to the boxes in order
    dialogs.AnswerMessage(IDCANCEL);

    // The outer spaces must survive into the recorded text, and the caption comes from the
    // application's title because the call gives none.
    ShowMessage("     Directory Exists!     ");
    const int asked = MessageDlg("Are you shure you want to delete this Album?", mtWarning, {mbYes, mbCancel});
    const int box = MessageBox("Sorry, but there is no reader.", "Warning", MB_OK | MB_ICONWARNING);

    // The queued IDCANCEL comes back from MessageDlg as mrCancel, so both families of result share
    // the value.
    EXPECT_EQ(asked, mrCancel);
    EXPECT_EQ(box, IDOK);  // unscripted: the default button
    ASSERT_EQ(dialogs.Messages().size(), 3u);
    const MessageRequest& show = dialogs.Messages()[0];
    EXPECT_EQ(show.caption, "Pixvale");
    EXPECT_EQ(show.text, "     Directory Exists!     ");
    EXPECT_EQ(show.results, std::vector<int>({IDOK}));
    const MessageRequest& dlg = dialogs.Messages()[1];
    EXPECT_EQ(dlg.caption, "Warning");
    EXPECT_EQ(dlg.type, mtWarning);
    EXPECT_EQ(dlg.results, std::vector<int>({mrYes, mrCancel}));
    EXPECT_EQ(dlg.defaultResult, mrYes);
    EXPECT_EQ(dialogs.Messages()[2].caption, "Warning");
    EXPECT_EQ(dialogs.Messages()[2].text, "Sorry, but there is no reader.");
}

TEST(MessageBoxes, ButtonSetsDefaultsAndCaptions)
{
    struct Case {
        int flags;
        std::vector<int> results;
        int defaultResult;
        int type;
    };
    // Each row gives the flags, then the buttons in order, the default and the type. MB_YESNO with
    // MB_DEFBUTTON2 offers IDYES and IDNO, so the default is the second, IDNO. Without an icon
    // flag the type is mtCustom.
    const Case cases[] = {
        {MB_OK, {IDOK}, IDOK, mtCustom},
        {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}, IDOK, mtConfirmation},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, mtCustom},
        {MB_YESNOCANCEL | MB_ICONINFORMATION, {IDYES, IDNO, IDCANCEL}, IDYES, mtInformation},
        {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, mtWarning},
        {MB_RETRYCANCEL | MB_ICONERROR, {IDRETRY, IDCANCEL}, IDRETRY, mtError},
        {MB_OK | MB_DEFBUTTON3, {IDOK}, IDOK, mtCustom},  // a default past the last button
    };
    for (const Case& c : cases) {
        // A new recorder for each row keeps the request under test at index 0.
        ScriptedDialogs dialogs;
        EXPECT_EQ(MessageBox("text", "caption", c.flags), c.defaultResult) << c.flags;
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].results, c.results) << c.flags;
        EXPECT_EQ(dialogs.Messages()[0].type, c.type) << c.flags;
    }

    ScriptedDialogs dialogs;
    MessageDlg("a", mtError, {mbOK});
    // With neither Yes nor OK among the buttons, the default is Retry, though No is listed first.
    MessageDlg("b", mtInformation, {mbNo, mbRetry, mbCancel});
    // Buttons are recorded in a fixed order and not as listed: Ignore, Abort comes out as Abort,
    // Ignore.
    MessageDlg("c", mtConfirmation, {mbIgnore, mbAbort});
    EXPECT_EQ(dialogs.Messages()[0].caption, "Error");
    EXPECT_EQ(dialogs.Messages()[1].caption, "Information");
    EXPECT_EQ(dialogs.Messages()[1].defaultResult, mrRetry);
    EXPECT_EQ(dialogs.Messages()[2].caption, "Confirm");
    EXPECT_EQ(dialogs.Messages()[2].results, std::vector<int>({mrAbort, mrIgnore}));
    EXPECT_EQ(dialogs.Messages()[2].defaultResult, mrAbort);
}

TEST(InputBoxes, CancelKeepsTheInitialTextAndAnswersFalse)
{
    ScriptedDialogs dialogs;
    // An empty optional plays the user pressing Cancel; a string plays OK with that text.
    dialogs.AnswerInput(std::nullopt);
    dialogs.AnswerInput(QString("typed"));
    dialogs.AnswerInput(std::nullopt);
    dialogs.AnswerInput(QString("Holiday"));

    QString comment = "old comment";
    EXPECT_FALSE(InputQuery("Add Comment", "Enter a string: ", comment));
    EXPECT_EQ(comment, "old comment");
    EXPECT_TRUE(InputQuery("Add Comment", "Enter a string: ", comment));
    EXPECT_EQ(comment, "typed");
    QString name = "Album";
    EXPECT_FALSE(InputQuery("Enter New Folder Name", "Enter a string: ", name));
    EXPECT_EQ(name, "Album");
    EXPECT_TRUE(InputQuery("Enter New Folder Name", "Enter a string: ", name));
    EXPECT_EQ(name, "Holiday");

    ASSERT_EQ(dialogs.Inputs().size(), 4u);
    EXPECT_EQ(dialogs.Inputs()[0].caption, "Add Comment");
    EXPECT_EQ(dialogs.Inputs()[0].prompt, "Enter a string: ");
    EXPECT_EQ(dialogs.Inputs()[0].initialText, "old comment");
    // The fourth box still opens with "Album", which shows that the cancelled third call left the
    // variable alone.
    EXPECT_EQ(dialogs.Inputs()[3].initialText, "Album");
    // Unscripted: OK with the text unchanged.
    EXPECT_TRUE(InputQuery("c", "p", name));
    EXPECT_EQ(name, "Holiday");
}

TEST(DefaultErrorHandler, ShowsTheErrorsTextAndTheProgramGoesOn)
{
    Application->SetTitle("Pixvale");
    ScriptedDialogs dialogs;
    bool after = false;
    // The exception must end inside HandleExceptions, or the next call would never run.
    Application->HandleExceptions([] { throw EInvalidGraphic("Unknown picture file extension (.xyz)"); });
    Application->HandleExceptions([&] { after = true; });
    EXPECT_TRUE(after);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Unknown picture file extension (.xyz)");
    EXPECT_EQ(dialogs.Messages()[0].caption, "Pixvale");
    EXPECT_EQ(dialogs.Messages()[0].type, mtError);
}

}  // namespace

// The same calls on screen, answered by a user acting on the real windows.
namespace {

// Call this just before opening the box: the zero timer fires only once the box's own event loop
// runs. The action is captured by copy because it runs after this function has returned.
template <class Box>
void actOnNextModal(std::function<void(Box&)> act)
{
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
}

TEST(OnScreen, MessageBoxShowsTheTextAndReturnsTheButtonPressed)
{
    QString shownText, shownCaption;
    actOnNextModal<QMessageBox>([&](QMessageBox& box) {
        shownText = box.text();
        shownCaption = box.windowTitle();
        box.button(QMessageBox::No)->click();
    });
    // The carriage return reaches the box as a newline, while the angle brackets stay in the text
    // unchanged.
    EXPECT_EQ(MessageBox("First line.\rSecond <line>.", "Question", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(shownText, "First line.\nSecond <line>.");
    EXPECT_EQ(shownCaption, "Question");

    actOnNextModal<QMessageBox>([](QMessageBox& box) { box.reject(); });  // Esc
    EXPECT_EQ(MessageDlg("Sure?", mtWarning, {mbYes, mbCancel}), mrCancel);
}

TEST(OnScreen, InputQueryTakesTheTypedTextOnOkOnly)
{
    QString value = "Album";
    actOnNextModal<QInputDialog>([](QInputDialog& box) {
        box.setTextValue("Holiday");
        box.accept();
    });
    EXPECT_TRUE(InputQuery("Enter New Folder Name", "Enter a string: ", value));
    EXPECT_EQ(value, "Holiday");

    actOnNextModal<QInputDialog>([](QInputDialog& box) {
        // The field is changed before the refusal, so the test proves that typed text is dropped
        // on Cancel.
        box.setTextValue("typed, then cancelled");
        box.reject();
    });
    QString comment = "old";
    EXPECT_FALSE(InputQuery("Add Comment", "Enter a string: ", comment));
    EXPECT_EQ(comment, "old");
}

}  // namespace
