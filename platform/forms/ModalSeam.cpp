/*
 * Answers requests to run a form, ask a message or ask for a text, with real windows or with
 * queued test answers. CurrentModalHook gives the installed hook, or the screen hook when none is
 * installed. ScriptedDialogs installs itself for its lifetime, records what it is asked and takes
 * scripts and answers from the front of their queues. Both hooks hand a form back to TForm, which
 * has one method with an event loop and one without.
 */
#include "platform/forms/ModalSeam.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The program's texts break lines with a carriage return; Qt's labels want "\n".
QString displayText(QString text)
{
    // The pair goes first; otherwise "a\r\nb" would end up with two line breaks instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QMessageBox::Icon iconOf(int type)
{
    switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton buttonOf(int result)
{
    switch (result) {
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

// The real windows with their own modal loops.
class ScreenHook : public ModalHook {
public:
    int RunForm(TForm& form) override { return form.RunModalLoop(); }

    int AskMessage(const MessageRequest& request) override
    {
        QMessageBox box(iconOf(request.type), request.caption, displayText(request.text), QMessageBox::NoButton,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);  // file names may hold "<"
        const PumpScope loop;              // a window closed meanwhile waits for the handler that asks
        // Keeps each result beside its button, so that the click can be turned back into the
        // caller's number by comparing pointers.
        std::vector<std::pair<QAbstractButton*, int>> buttons;
        for (int result : request.results) {
            QAbstractButton* button = box.addButton(buttonOf(result));
            buttons.emplace_back(button, result);
            if (result == request.defaultResult)
                box.setDefaultButton(static_cast<QPushButton*>(button));
        }
        box.exec();
        for (const auto& [button, result] : buttons)
            if (box.clickedButton() == button)
                return result;
        // Closed without a button (Esc or the close box): Cancel where offered.
        for (int result : request.results)
            if (result == IDCANCEL)
                return IDCANCEL;
        // A lone button counts as pressed: a box offering just IDOK gives IDOK. Yes and No without
        // Cancel give IDCANCEL, which is then not among the results offered.
        return request.results.size() == 1 ? request.results.front() : IDCANCEL;
    }

    std::optional<QString> AskInput(const InputRequest& request) override
    {
        bool ok = false;
        const PumpScope loop;
        const QString text
            = QInputDialog::getText(QApplication::activeWindow(), request.caption, displayText(request.prompt),
                                    QLineEdit::Normal, request.initialText, &ok);
        // Cancel gives nullopt, while OK on an empty field gives an empty string, so the caller
        // can tell them apart.
        if (!ok)
            return std::nullopt;
        return text;
    }
};

ScreenHook screenHook;
ModalHook* installedHook = nullptr;

}  // namespace

ModalHook& CurrentModalHook() { return installedHook ? *installedHook : screenHook; }

ModalHook* SetModalHook(ModalHook* hook)
{
    ModalHook* previous = installedHook;
    installedHook = hook;
    return previous;
}

// --- ScriptedDialogs ---------------------------------------------------------

ScriptedDialogs::ScriptedDialogs() : previous_(SetModalHook(this)) {}

// Puts back the hook found at construction, so nested objects must end in the reverse order of
// their creation.
ScriptedDialogs::~ScriptedDialogs() { SetModalHook(previous_); }

void ScriptedDialogs::OnForm(std::function<void(TForm&)> script) { formScripts_.push_back(std::move(script)); }

void ScriptedDialogs::AnswerMessage(int result) { messageAnswers_.push_back(result); }

void ScriptedDialogs::AnswerInput(std::optional<QString> text) { inputAnswers_.push_back(std::move(text)); }

int ScriptedDialogs::RunForm(TForm& form)
{
    std::function<void(TForm&)> script;
    if (!formScripts_.empty()) {
        // Taken off the queue before it runs, since the script may open another form, which must
        // find the next script in front.
        script = std::move(formScripts_.front());
        formScripts_.pop_front();
    }
    // An index rather than a reference: a form opened by the script adds its own record and may
    // move the vector's storage. With one nested form the outer result goes to record 0 and the
    // inner one to record 1.
    const size_t index = forms_.size();
    forms_.push_back({&form, form.windowTitle(), mrNone});
    const int result = form.RunWithoutLoop(script);
    forms_[index].result = result;
    return result;
}

int ScriptedDialogs::AskMessage(const MessageRequest& request)
{
    messages_.push_back(request);
    if (messageAnswers_.empty())
        return request.defaultResult;
    const int answer = messageAnswers_.front();
    messageAnswers_.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::AskInput(const InputRequest& request)
{
    inputs_.push_back(request);
    if (inputAnswers_.empty())
        return request.initialText;
    std::optional<QString> answer = std::move(inputAnswers_.front());
    inputAnswers_.pop_front();
    return answer;
}
