// The file-name key filter: letters and digits of every script and the
// allowed signs pass, the signs a file name cannot hold are dropped,
// Backspace and the keys that type nothing keep working, and pasted or
// composed text is filtered like typed text.

#include "main/dialogs/NameKeyFilter.h"
#include "main/dialogs/FileNameForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tests the file-name key filter at two levels. The plain tests call AllowedNameChars and
// NameKeyPress directly; the TypingTest fixture sends key, paste and input-method events to Edit1
// of a real TFileNameForm and reads back what the edit kept. NameKeyPress changes its argument in
// place: a key that passes keeps its value and a refused one becomes the null character. The
// fixture has to make the form's controls before it takes the pointer to the edit.
TEST(AllowedNameChars, HoldsTheLatinAndCyrillicSets)
{
    const QString& chars = AllowedNameChars();
    EXPECT_EQ(chars.size(), 133);
    EXPECT_TRUE(chars.startsWith("abcdefghijklmnopqrstuvwxyz 0123456789_!&?ASDFGHJKLMNBVCXZQWERTYUIOP"));
    // The prefix above holds 67 characters, so 66 of the 133 are left for the Cyrillic letters,
    // capitals and small ones together. These eight are samples of them.
    for (const char* letter : {"а", "я", "ё", "А", "Я", "Ё", "ж", "Щ"})
        EXPECT_TRUE(chars.contains(QString::fromUtf8(letter))) << letter;
}

TEST(NameKeyPress, PassesAllowedKeysAndNullsTheRest)
{
    // Latin, Cyrillic, accented, Greek, Arabic, Chinese letters and Arabic-Indic digits.
    for (QChar key : {QChar('a'), QChar('Z'), QChar('7'), QChar(' '), QChar('_'), QChar('!'), QChar('&'), QChar('?'),
                      QChar(0x08), QChar(0x0436), QChar(0x0401), QChar(0x00E9), QChar(0x00F6), QChar(0x0454),
                      QChar(0x03A9), QChar(0x0639), QChar(0x6771), QChar(0x0663)}) {
        // The filter overwrites its argument, so it gets a copy and the loop's key stays as the
        // value to compare with.
        QChar passed = key;
        NameKeyPress(passed);
        EXPECT_EQ(passed, key) << int(key.unicode());
    }
    // Besides punctuation, the list holds control characters that a key press can carry as text,
    // such as 0x16 from Ctrl+V, and U+2028, the Unicode line separator.
    for (QChar key :
         {QChar('.'), QChar('-'), QChar('('), QChar('+'), QChar('='), QChar('\\'), QChar('/'), QChar(':'), QChar('\t'),
          QChar('\r'), QChar(0x16), QChar('*'), QChar('"'), QChar('<'), QChar('|'), QChar(0x00B7), QChar(0x2028)}) {
        QChar passed = key;
        NameKeyPress(passed);
        EXPECT_TRUE(passed.isNull()) << int(key.unicode());
    }
}

class TypingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.EnsureContents();  // the controls are made on the dialog's first show
        edit = form.Edit1;
        edit->clear();
    }
    // The character travels in the event's text, so letters without a Qt key code can be sent with
    // Key_unknown. sendEvent delivers before it returns and takes no ownership, which lets both
    // events live on the stack.
    void Type(Qt::Key key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(edit, &release);
    }
    TFileNameForm form;
    // Points to a control of the form above, so it is valid just as long as the form is.
    QLineEdit* edit = nullptr;
};

TEST_F(TypingTest, DotAndHyphenAreDroppedLettersPass)
{
    QTest::keyClicks(edit, "ab.c-d e_1!");
    EXPECT_EQ(edit->text(), "abcd e_1!");
}

TEST_F(TypingTest, CyrillicLettersAndBackspacePass)
{
    Type(Qt::Key_unknown, QString::fromUtf8("ж"));
    Type(Qt::Key_unknown, QString::fromUtf8("Ё"));
    Type(Qt::Key_unknown, QString::fromUtf8("є"));
    Type(Qt::Key_unknown, QString::fromUtf8("·"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("жЁє"));
    // Backspace arrives with the text 0x08, which the filter must let through: "жЁє" then loses
    // its last letter.
    Type(Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("жЁ"));
}

TEST_F(TypingTest, NamesInEveryScriptPassTypedPastedAndComposed)
{
    struct Case {
        const char* name;
        const char* text;  // typed, pasted or composed
        const char* kept;
    };
    // In the third case "/", "\", ":" and "." fall out and the rest closes up. The last one writes
    // e and U+0308 as two characters, to be kept as one letter.
    const Case cases[] = {
        {"accented", "Köln Café Zoë", "Köln Café Zoë"},
        {"Greek and Chinese", "Ωμέγα 東京", "Ωμέγα 東京"},
        {"separators dropped", "Kö/ln\\Ca:fé.jpg", "KölnCaféjpg"},
        {"base letter and accent", "Zoe\u0308", "Zoë"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        edit->clear();
        for (QChar key : text)
            Type(Qt::Key_unknown, QString(key));
        // Typed key by key, a separate accent comes as a key of its own, so text that is not in
        // composed form is checked just by the paste and the commit below.
        if (QString(text).normalized(QString::NormalizationForm_C) == text) {
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.kept)) << "typed";
        }
        edit->clear();
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.kept)) << "pasted";
        edit->clear();
        QInputMethodEvent composed;
        composed.setCommitString(text);
        QCoreApplication::sendEvent(edit, &composed);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.kept)) << "composed";
    }
}

// Follows the cursor: Left puts X before the c, Home and Delete take the a, and End puts Y last.
TEST_F(TypingTest, ArrowsHomeEndAndDeleteStillWork)
{
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClicks(edit, "X");
    EXPECT_EQ(edit->text(), "abXc");
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "bXc");
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, "Y");
    EXPECT_EQ(edit->text(), "bXcY");
}

TEST_F(TypingTest, PastedTextIsFilteredAndProgramTextIsNot)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("a.b-c/d"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "abcd");
    // setText from the program goes past the filter, so the hyphen and the dot stay, though the
    // same signs were dropped from the paste.
    edit->setText(QStringLiteral("Image-1.x"));
    EXPECT_EQ(edit->text(), "Image-1.x");
    EXPECT_FALSE(edit->acceptDrops());
}

}  // namespace
