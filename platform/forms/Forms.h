#pragma once
// Windows as the program uses them: a form shown modally returns an integer modal
// result; buttons with a modal result close it; the application object pumps
// messages and reports errors. Every modal form, message box and input box runs
// through one seam (platform/forms/ModalSeam.h), which tests replace by a script.

#include "platform/forms/Property.h"

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <exception>
#include <functional>

// Modal results, numbered as the platform numbers them (and as the message-box
// results IDOK .. IDNO). Dialogs may use any other integer, such as 10.
enum : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// The base of every window. The handlers below run as the platform runs them:
// FormShow when the form is shown, FormActivate when it becomes the active
// window, FormCloseQuery before it closes (clear canClose to keep it open) and
// FormClose once it closes.
class TForm : public QDialog {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    // Setting a result other than mrNone while the form is shown modally closes it
    // once the current handler has returned (unless FormCloseQuery refuses).
    Property<int> ModalResult;

    // Shows the form modally through the seam and returns its modal result.
    int ShowModal();
    // As the window's close box: a modal form closes with mrCancel, whatever
    // result was set before.
    void Close();

    virtual void FormShow() {}
    virtual void FormActivate() {}
    virtual void FormCloseQuery(bool& canClose) {}
    virtual void FormClose() {}

    // For a test script: asks FormCloseQuery now. True: the form will close with
    // the current ModalResult when the script ends. False: ModalResult is mrNone
    // again and the form stays open, as after a refused close.
    bool TryClose();

    // The seam's road without an event loop: FormShow, FormActivate, the script,
    // then FormCloseQuery and FormClose; returns the modal result (mrCancel when
    // the script left none, as the close box gives). Raises std::logic_error when
    // FormCloseQuery refuses after the script, since nobody is left to close it.
    int RunWithoutLoop(const std::function<void(TForm&)>& script);

    // The seam's road with the real modal loop.
    int RunModalLoop();

    // True from a close asked for while a handler of the form was letting
    // messages run (Cancel, Esc, the close box in the middle of a build) until
    // the form closes. Such a close waits until the handler has returned, so
    // nothing the handler draws on is freed under it; a long work checks this
    // between its steps and stops early.
    bool CloseHeld() const { return closeHeld_; }
    // Raises EAbort while a close is held: the work in progress ends quietly.
    void StopIfClosing() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public:
    // Qt's own ways out (Esc, accept/reject slots) set the modal result.
    void accept() override;
    void reject() override;
    void done(int result) override;

private:
    enum class Mode { Idle, Modal, Scripted };
    void modalResultChanged(int value);
    bool queryClose();
    void finishModal();

    Mode mode_ = Mode::Idle;  // while a modal road runs; Idle again when it ends, also by an error
    bool closePending_ = false;
    bool closedByScript_ = false;
    bool closeHeld_ = false;
    int loopDepth_ = 0;  // the pump depth inside the form's own modal loop
    friend class PumpScope;
};

// A push button with the platform's ModalResult (set on its form before its own
// click handlers run) and Tag.
class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(const QString& caption = QString(), QWidget* parent = nullptr);
    int ModalResult = mrNone;
    int Tag = 0;
};
using TBitBtn = TButton;

// The application object: `Application->ProcessMessages()`.
class TApplication {
public:
    // The title shown by ShowMessage and the default error box (the application's
    // name until one is set). Window titles stay their own captions.
    QString Title() const;
    void SetTitle(const QString& title);

    // Lets waiting events run once (repaints, timers, clicks) and returns.
    void ProcessMessages();
    // How many loops that let messages run inside a handler are running, one
    // inside the other: ProcessMessages calls and modal loops (PumpScope).
    int PumpDepth() const { return pumpDepth_; }

    // The platform's default error handler: a message box with the error's text.
    void ShowException(const std::exception& error);
    // Runs a handler; an error escaping it is shown by ShowException, so that the
    // command ends and the program goes on. EAbort ends it without a message.
    void HandleExceptions(const std::function<void()>& handler);

private:
    friend class PumpScope;
    QString title_;
    int pumpDepth_ = 0;
};

// One loop that lets messages run inside a handler, from its start to its end:
// when it ends, the closes held meanwhile for the windows whose own loop is
// then the innermost one are let through.
class PumpScope {
public:
    PumpScope();
    ~PumpScope();
    PumpScope(const PumpScope&) = delete;
    PumpScope& operator=(const PumpScope&) = delete;
};
extern TApplication* const Application;

// The hourglass cursor while the object lives.
class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};
