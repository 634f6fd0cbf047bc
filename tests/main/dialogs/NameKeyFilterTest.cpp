// The file-name key filter: typed characters outside the allowed set are
// dropped, Backspace and the keys that type nothing keep working, Cyrillic
// letters pass, and pasted text is filtered like typed text.

#include "main/dialogs/FileNameForm.h"
#include "main/dialogs/NameKeyFilter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(AllowedNameChars, HoldsTheLatinAndCyrillicSets)
{
    const QString& chars = AllowedNameChars();
    EXPECT_EQ(chars.size(), 133);
    EXPECT_TRUE(chars.startsWith("abcdefghijklmnopqrstuvwxyz 0123456789_!&?ASDFGHJKLMNBVCXZQWERTYUIOP"));
    for (const char* letter : {"а", "я", "ё", "А", "Я", "Ё", "ж", "Щ"})
        EXPECT_TRUE(chars.contains(QString::fromUtf8(letter))) << letter;
}

TEST(NameKeyPress, PassesAllowedKeysAndNullsTheRest)
{
    for (QChar key : {QChar('a'), QChar('Z'), QChar('7'), QChar(' '), QChar('_'), QChar('!'), QChar('&'), QChar('?'),
                      QChar(0x08), QChar(0x0436), QChar(0x0401)}) {
        QChar passed = key;
        NameKeyPress(passed);
        EXPECT_EQ(passed, key) << int(key.unicode());
    }
    for (QChar key : {QChar('.'), QChar('-'), QChar('('), QChar('+'), QChar('='), QChar('\\'), QChar('/'), QChar(':'),
                      QChar('\t'), QChar('\r'), QChar(0x16), QChar(0x00E9), QChar(0x0454)}) {
        QChar passed = key;
        NameKeyPress(passed);
        EXPECT_TRUE(passed.isNull()) << int(key.unicode());
    }
}

class TypingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit = form.Edit1;
        edit->clear();
    }
    void Type(Qt::Key key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(edit, &release);
    }
    TFileNameForm form;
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
    Type(Qt::Key_unknown, QString::fromUtf8("є"));  // Ukrainian, not in code page 1251's Russian letters
    EXPECT_EQ(edit->text(), QString::fromUtf8("жЁ"));
    Type(Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("ж"));
}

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
    edit->setText(QStringLiteral("Image-1.x"));
    EXPECT_EQ(edit->text(), "Image-1.x");
    EXPECT_FALSE(edit->acceptDrops());
}

}  // namespace
