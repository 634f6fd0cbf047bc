#pragma once
// "Find": the small dialog of "Find in Files..." that searches the names of the
// thumbnail list downwards. It runs modally through the modal seam; its owner
// gives it what to do when it shows, on each "Find Next" and when it closes.

#include "platform/forms/Forms.h"

#include <functional>

class QLabel;
class QLineEdit;

class TFindDialog : public TForm {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* parent = nullptr);

    QLabel* Label1;        // "Find what:"
    QLineEdit* FindText;
    TButton* FindButton;   // "Find Next", the default button
    TButton* CancelButton;

    std::function<void()> OnShow;
    std::function<void()> OnFind;
    std::function<void()> OnClose;

    void FormShow() override;
    void FormClose() override;
    // The "Find Next" button.
    void FindButtonClick();
};
