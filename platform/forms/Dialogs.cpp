/*
 * Turns each question into a request holding caption, text, button results in display order,
 * default result and kind, and passes it to the current modal hook, whose answer goes back to the
 * caller. ConfirmReplace goes through MessageDlg, and InputQuery uses the hook's separate call for
 * text input. No window is created here.
 */
#include "platform/forms/Dialogs.h"

#include "platform/forms/Forms.h"
#include "platform/forms/ModalSeam.h"

#include <algorithm>
#include <array>

TMsgDlgButtons::TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
{
    // Each button sets the bit of its enum value, so mbYes and mbCancel give 1 + 8 = 9, and a
    // repeated button changes nothing.
    for (TMsgDlgBtn button : buttons)
        bits_ |= 1U << button;
}

namespace {

QString captionOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    case mtCustom: break;
    }
    return Application->Title();
}

TMsgDlgType typeOfIcon(int flags)
{
    // The second hex digit holds the icon: 0x131 gives 0x30, a warning.
    switch (flags & 0xF0) {
    case MB_ICONERROR: return mtError;
    case MB_ICONQUESTION: return mtConfirmation;
    case MB_ICONWARNING: return mtWarning;
    case MB_ICONINFORMATION: return mtInformation;
    default: return mtCustom;
    }
}

std::vector<int> resultsOfButtonSet(int flags)
{
    // An unknown set falls back to OK alone. The list is therefore never empty, which MessageBox
    // needs when it picks the default.
    switch (flags & 0x0F) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

}  // namespace

void ShowMessage(const QString& text)
{
    MessageRequest request{Application->Title(), text, {IDOK}, IDOK, mtCustom};
    CurrentModalHook().AskMessage(request);
}

bool ConfirmReplace(const QString& shownPath)
{
    // Any result other than Yes counts as a refusal. Yes is the default button, as MessageDlg
    // prefers it to No.
    return MessageDlg(shownPath + QStringLiteral(" already exists.\rDo you want to replace it?"), mtWarning,
                      {mbYes, mbNo})
        == mrYes;
}

int MessageDlg(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int)
{
    // Shown in the platform's order; each button's modal result is its ID.
    static constexpr std::array<std::pair<TMsgDlgBtn, int>, 7> order{{
        {mbYes, mrYes},
        {mbNo, mrNo},
        {mbOK, mrOk},
        {mbCancel, mrCancel},
        {mbAbort, mrAbort},
        {mbRetry, mrRetry},
        {mbIgnore, mrIgnore},
    }};
    MessageRequest request{captionOf(type), text, {}, mrNone, type};
    // Walking the table rather than the caller's list fixes the display order.
    for (const auto& [button, result] : order)
        if (buttons.Contains(button))
            request.results.push_back(result);
    // At least one result is needed, since front() is read below.
    if (request.results.empty())
        request.results.push_back(mrOk);
    for (int preferred : {mrOk, mrYes, mrRetry}) {
        if (std::find(request.results.begin(), request.results.end(), preferred) != request.results.end()) {
            request.defaultResult = preferred;
            break;
        }
    }
    // Reached for sets such as No and Cancel, where No becomes the default.
    if (request.defaultResult == mrNone)
        request.defaultResult = request.results.front();
    return CurrentModalHook().AskMessage(request);
}

int MessageBox(const QString& text, const QString& caption, int flags)
{
    MessageRequest request{caption, text, resultsOfButtonSet(flags), 0, typeOfIcon(flags)};
    // The index is limited to the last button: MB_OKCANCEL with MB_DEFBUTTON3 asks for index 2 and
    // gets 1, Cancel.
    const size_t defaultIndex = std::min<size_t>((flags >> 8) & 0x0F, request.results.size() - 1);
    request.defaultResult = request.results[defaultIndex];
    return CurrentModalHook().AskMessage(request);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    const std::optional<QString> answer = CurrentModalHook().AskInput({caption, prompt, value});
    // Only a missing answer means Cancel; an empty text is an answer and is stored.
    if (!answer)
        return false;
    value = *answer;
    return true;
}
