#pragma once
// The one seam through which every modal form, message box and input box runs.
// A normal run shows real windows with their own modal loops. A test installs a
// ScriptedDialogs object, which runs forms without an event loop (FormShow and
// FormActivate, the test's script acting as the user, then FormCloseQuery and
// FormClose), records every message and input box and returns scripted answers.

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class TForm;

// A message box as asked for: the results offered (IDOK .. IDNO, in the order the
// buttons are shown), the default one, and the icon kind (a TMsgDlgType).
struct MessageRequest {
    QString caption;
    QString text;
    std::vector<int> results;
    int defaultResult = 1;
    int type = 0;
};

struct InputRequest {
    QString caption;
    QString prompt;
    QString initialText;
};

class ModalHook {
public:
    virtual ~ModalHook() = default;
    // Shows the form modally and returns its modal result.
    virtual int RunForm(TForm& form) = 0;
    // Returns the result of the button pressed.
    virtual int AskMessage(const MessageRequest& request) = 0;
    // Returns the text on OK, nothing on Cancel.
    virtual std::optional<QString> AskInput(const InputRequest& request) = 0;
};

// The hook in charge: the one installed, else the real windows.
ModalHook& CurrentModalHook();
// Installs a hook (nullptr: the real windows again); returns the previous one.
ModalHook* SetModalHook(ModalHook* hook);

// The test side of the seam. While it lives, forms run their scripts in the order
// given, message and input boxes take the queued answers in order and are
// recorded. A form without a script closes as with the close box (mrCancel); a
// message box without an answer returns its default button; an input box
// without an answer returns its initial text as if OK was pressed.
class ScriptedDialogs : public ModalHook {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The user's actions on the next form shown: set controls, call handlers,
    // press buttons, set ModalResult.
    void OnForm(std::function<void(TForm&)> script);
    // The same for a form of a known class (the form must be one).
    template <class Form, class Script>
    void OnFormOf(Script script)
    {
        OnForm([script](TForm& form) { script(dynamic_cast<Form&>(form)); });
    }
    // The button pressed in the next message box (IDOK .. IDNO).
    void AnswerMessage(int result);
    // The next input box: OK with this text, or Cancel when empty (std::nullopt).
    void AnswerInput(std::optional<QString> text);

    struct FormRecord {
        TForm* form;
        QString caption;
        int result;
    };
    const std::vector<FormRecord>& Forms() const { return forms_; }
    const std::vector<MessageRequest>& Messages() const { return messages_; }
    const std::vector<InputRequest>& Inputs() const { return inputs_; }
    // Scripts and answers not used yet (a test usually expects none).
    size_t Unused() const { return formScripts_.size() + messageAnswers_.size() + inputAnswers_.size(); }

    int RunForm(TForm& form) override;
    int AskMessage(const MessageRequest& request) override;
    std::optional<QString> AskInput(const InputRequest& request) override;

private:
    ModalHook* previous_;
    std::deque<std::function<void(TForm&)>> formScripts_;
    std::deque<int> messageAnswers_;
    std::deque<std::optional<QString>> inputAnswers_;
    std::vector<FormRecord> forms_;
    std::vector<MessageRequest> messages_;
    std::vector<InputRequest> inputs_;
};
