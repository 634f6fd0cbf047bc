/*
 * Keeps unwanted characters out of a line edit by watching its events before the field sees them.
 * Typed keys, pasted text, middle-button pastes and input-method commits all go through Filtered,
 * which hands each character to the installed handler and keeps what is left. The handler rejects
 * a character by making it null, as NameKeyPress does.
 */
#include "main/dialogs/NameKeyFilter.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

constexpr char16_t Backspace = 0x08;

QString MakeAllowedNameChars()
{
    QString chars = QStringLiteral("abcdefghijklmnopqrstuvwxyz 0123456789_!&?ASDFGHJKLMNBVCXZQWERTYUIOP");
    for (char16_t c = 0x0430; c <= 0x044F; ++c)  // а .. я
        chars += QChar(c);
    // ё and Ё lie outside the two alphabet ranges, so they are added singly: 32 + 1 + 32 + 1 makes
    // the 66 Cyrillic letters.
    chars += QChar(0x0451);                      // ё
    for (char16_t c = 0x0410; c <= 0x042F; ++c)  // А .. Я
        chars += QChar(c);
    chars += QChar(0x0401);  // Ё
    return chars;
}

// Keys whose text is a control character that edits or moves rather than types.
bool EditingKey(int key)
{
    // Qt gives these keys a text too, such as "\r" for Return. Filtered as typing, it would come
    // out empty and the key would be swallowed, so Return could no longer press the default
    // button.
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return true;
    default: return false;
    }
}

bool ShortcutThatTypesNothing(const QKeyEvent& key)
{
    // Ctrl+C and its like also carry a control character as text and would be dropped. Paste is
    // missing here because eventFilter handles it earlier.
    return key.matches(QKeySequence::SelectAll) || key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Cut)
        || key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo);
}

class KeyPressFilter : public QObject {
public:
    KeyPressFilter(QLineEdit* edit, std::function<void(QChar&)> handler)
        : QObject(edit), edit_(edit), handler_(std::move(handler))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != edit_)
            return false;
        if (event->type() == QEvent::InputMethod) {
            auto* input = static_cast<QInputMethodEvent*>(event);
            // Only the committed text is changed; returning false then lets the field process the
            // altered event itself.
            if (!input->commitString().isEmpty())
                input->setCommitString(Filtered(input->commitString()), input->replacementStart(),
                                       input->replacementLength());
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
                return false;
            // insert replaces a selection, so it is dropped first and the text lands where the
            // mouse points.
            edit_->deselect();
            edit_->setCursorPosition(edit_->cursorPositionAt(mouse->position().toPoint()));
            edit_->insert(Filtered(QGuiApplication::clipboard()->text(QClipboard::Selection)));
            return true;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            edit_->insert(Filtered(QGuiApplication::clipboard()->text()));
            return true;
        }
        if (key->text().isEmpty() || EditingKey(key->key()) || ShortcutThatTypesNothing(*key))
            return false;
        const QString typed = key->text();
        const QString passed = Filtered(typed);
        if (passed == typed)
            return false;
        // insert with an empty text would still delete the selection, so a rejected key must not
        // reach it.
        if (!passed.isEmpty())
            edit_->insert(passed);
        return true;
    }

private:
    // Each character of the text through the handler; the text is taken in
    // its composed form first, so that a letter typed as base and accent
    // passes as the one letter it is.
    QString Filtered(const QString& text) const
    {
        QString passed;
        for (QChar c : text.normalized(QString::NormalizationForm_C)) {
            handler_(c);
            // Backspace passes the handler as a key but is no character to insert. "a/b" comes out
            // as "ab".
            if (!c.isNull() && c != QChar(Backspace))
                passed += c;
        }
        return passed;
    }

    QLineEdit* edit_;
    std::function<void(QChar&)> handler_;
};

}  // namespace

const QString& AllowedNameChars()
{
    static const QString chars = MakeAllowedNameChars();
    return chars;
}

void NameKeyPress(QChar& key)
{
    // Letters and digits pass by their class, so the list decides only for the space and _ ! & ?.
    if (key != QChar(Backspace) && !key.isLetterOrNumber() && !AllowedNameChars().contains(key))
        key = QChar();
}

void InstallKeyPressHandler(QLineEdit* edit, std::function<void(QChar& key)> handler)
{
    edit->installEventFilter(new KeyPressFilter(edit, std::move(handler)));
    edit->setAcceptDrops(false);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
}
