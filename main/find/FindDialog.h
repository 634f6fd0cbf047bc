#pragma once
// "Find": the small modeless dialog of "Find in Files..." that searches the
// names of the thumbnail list downwards while the list stays in use. Its owner
// gives it what to do when it shows, on each "Find Next" and when it closes
// (Cancel, Escape or the close box).

#include "platform/forms/Forms.h"

#include <functional>

class QLabel;
class QLineEdit;

class TFindDialog : public TForm {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* parent = nullptr);

    QLabel* Label1;  // "Find what:"
    QLineEdit* FindText;
    TButton* FindButton;  // "Find Next", the default button
    TButton* CancelButton;

    std::function<void()> OnShow;
    std::function<void()> OnFind;
    std::function<void()> OnClose;

    void FormShow() override;
    void FormClose() override;
    // Escape closes the dialog, as Cancel does.
    void reject() override;
    // The "Find Next" button.
    void FindButtonClick();
};
