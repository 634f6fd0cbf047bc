#pragma once
// Message and input boxes. They all run through the modal seam
// (platform/forms/ModalSeam.h): on screen in a normal run, scripted in tests.
// Texts are shown as given; a carriage return ("\r") starts a new line.

#include <QString>
#include <initializer_list>

// Button sets, icons and default buttons of MessageBox, as the platform numbers them.
constexpr int MB_OK = 0x0;
constexpr int MB_OKCANCEL = 0x1;
constexpr int MB_ABORTRETRYIGNORE = 0x2;
constexpr int MB_YESNOCANCEL = 0x3;
constexpr int MB_YESNO = 0x4;
constexpr int MB_RETRYCANCEL = 0x5;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONSTOP = MB_ICONERROR;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int MB_DEFBUTTON1 = 0x000;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;

// Results of MessageBox (equal to the modal results mrOk .. mrNo).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Kinds of MessageDlg; the caption follows the kind ("Warning", "Error",
// "Information", "Confirm"; the application title for mtCustom).
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of MessageDlg; each returns its modal result (mbYes gives mrYes ...).
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore };

class TMsgDlgButtons {
public:
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons);
    bool Contains(TMsgDlgBtn button) const { return (bits_ >> button) & 1U; }

private:
    unsigned bits_ = 0;
};

// A message box with an OK button, captioned with the application title.
void ShowMessage(const QString& text);
// A message box with the buttons asked for (shown in the order Yes, No, OK,
// Cancel, Abort, Retry, Ignore); returns the modal result of the button pressed.
// The default button is OK, else Yes, else Retry, else the first.
int MessageDlg(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext = 0);
// The platform's question before a file is replaced: "<path> already
// exists." and "Do you want to replace it?" with Yes and No. True on Yes.
bool ConfirmReplace(const QString& shownPath);
// The platform's message box: flags combine one MB_ button set, one MB_ICON
// and one MB_DEFBUTTON; returns IDOK .. IDNO.
int MessageBox(const QString& text, const QString& caption, int flags = MB_OK);

// Asks for a line of text starting with value; on OK stores the answer in value
// and returns true; on Cancel leaves value alone and returns false.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
