/*
 * Runs a form modally, in a real event loop or, for tests, as a plain sequence of handler calls,
 * and decides when it may close. ShowModal asks the hook in charge, which picks RunModalLoop or
 * RunWithoutLoop. In the real loop an assigned ModalResult posts a check that ends in finishModal,
 * while the close box goes there directly. PumpScope counts nested message loops; a close asked
 * for inside a deeper one is parked in HeldForms and posted again when that loop ends.
 */
#include "platform/forms/Forms.h"

#include "platform/core/SysUtils.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ModalSeam.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// The forms whose close waits until a handler's loop has ended.
std::vector<QPointer<TForm>>& HeldForms()
{
    static std::vector<QPointer<TForm>> forms;
    return forms;
}

}  // namespace

// --- TForm -------------------------------------------------------------------

TForm::TForm(QWidget* parent)
    : QDialog(parent), ModalResult(mrNone, [this](const int& value) { modalResultChanged(value); })
{}

int TForm::ShowModal() { return CurrentModalHook().RunForm(*this); }

void TForm::Close() { close(); }

bool TForm::queryClose()
{
    bool canClose = true;
    FormCloseQuery(canClose);
    return canClose;
}

// ModalResult is filled in before the question, so that FormCloseQuery sees the result the form
// would close with. An accepted close is noted for RunWithoutLoop, which then does not ask a
// second time.
bool TForm::TryClose()
{
    if (ModalResult == mrNone)
        ModalResult.setQuietly(mrCancel);
    if (!queryClose()) {
        ModalResult.setQuietly(mrNone);
        return false;
    }
    closedByScript_ = mode_ == Mode::Scripted;
    return true;
}

int TForm::RunWithoutLoop(const std::function<void(TForm&)>& script)
{
    mode_ = Mode::Scripted;
    const auto idle = qScopeGuard([this] { mode_ = Mode::Idle; });  // also when the script throws
    closedByScript_ = false;
    ModalResult.setQuietly(mrNone);

    FormShow();
    FormActivate();
    if (script)
        script(*this);
    if (!closedByScript_) {
        if (ModalResult == mrNone)
            ModalResult.setQuietly(mrCancel);
        if (!queryClose())
            throw std::logic_error("The form refused to close after its test script (FormCloseQuery); "
                                   "the script must leave it closable.");
    }
    FormClose();
    return ModalResult;
}

int TForm::RunModalLoop()
{
    ModalResult.setQuietly(mrNone);
    mode_ = Mode::Modal;
    closeHeld_ = false;
    const auto idle = qScopeGuard([this] {
        mode_ = Mode::Idle;
        closeHeld_ = false;
    });
    const PumpScope loop;
    // Read once the scope has counted itself in: 1 when no other PumpScope is alive. A higher
    // depth later means that a further loop runs on top of this form's.
    loopDepth_ = Application->PumpDepth();
    exec();
    return ModalResult;
}

void TForm::StopIfClosing() const
{
    if (closeHeld_)
        throw EAbort();
}

void TForm::modalResultChanged(int value)
{
    // One posted check serves several assignments in the same handler: it reads ModalResult when
    // it runs, so mrOk followed by mrNone leaves the form open.
    if (value == mrNone || mode_ != Mode::Modal || closePending_)
        return;
    // As the platform's modal loop does: the check comes after the handler that
    // set the result has returned, so the handler may still take it back.
    closePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            closePending_ = false;
            if (mode_ == Mode::Modal && ModalResult != mrNone)
                finishModal();
        },
        Qt::QueuedConnection);
}

void TForm::finishModal()
{
    // Example: a handler of a form with loopDepth_ 1 calls ProcessMessages (depth 2) and Cancel is
    // clicked meanwhile: 2 > 1 holds the close. Back at depth 1 the same call goes through.
    if (Application->PumpDepth() > loopDepth_) {
        // A handler of this window is letting messages run: the close waits
        // until it has returned, since it may still draw on what the close frees.
        auto& held = HeldForms();
        if (std::find(held.begin(), held.end(), this) == held.end())
            held.emplace_back(this);
        closeHeld_ = true;
        return;
    }
    // Cleared before the question: if FormCloseQuery refuses, later work must not be stopped by
    // StopIfClosing.
    closeHeld_ = false;
    if (!queryClose()) {
        ModalResult.setQuietly(mrNone);
        return;
    }
    FormClose();
    // The base version is named because TForm::done merely assigns ModalResult, which would queue
    // another check instead of ending exec().
    QDialog::done(ModalResult);
}

void TForm::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, as when a minimised window is restored,
    // and do not count as a new show.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QDialog::changeEvent(event);
}

void TForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    switch (mode_) {
    case Mode::Scripted:
        ModalResult.setQuietly(mrCancel);  // closing a modal form is Cancel, whatever was set
        return;
    case Mode::Modal:
        ModalResult.setQuietly(mrCancel);
        finishModal();
        return;
    case Mode::Idle:
        if (queryClose()) {
            FormClose();
            event->accept();
        }
        return;
    }
}

void TForm::accept() { ModalResult = mrOk; }

void TForm::reject() { ModalResult = mrCancel; }

void TForm::done(int result) { ModalResult = result; }

// --- TButton -----------------------------------------------------------------

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    // Connected first, so the form's result is set before the button's own handlers.
    connect(this, &QPushButton::clicked, this, [this] {
        if (ModalResult == mrNone)
            return;
        if (auto* form = dynamic_cast<TForm*>(window()))
            form->ModalResult = ModalResult;
    });
}

// --- TApplication ------------------------------------------------------------

namespace {
TApplication applicationObject;
}
TApplication* const Application = &applicationObject;

QString TApplication::Title() const { return title_.isEmpty() ? QCoreApplication::applicationName() : title_; }

// Not Qt's display name, which the desktop would append to every window's title.
void TApplication::SetTitle(const QString& title) { title_ = title; }

void TApplication::ProcessMessages()
{
    const PumpScope pump;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

PumpScope::PumpScope() { ++Application->pumpDepth_; }

PumpScope::~PumpScope()
{
    const int depth = --Application->pumpDepth_;
    auto& held = HeldForms();
    for (auto it = held.begin(); it != held.end();) {
        TForm* form = *it;
        // Example: on the return to depth 2 a form with loopDepth_ 1 stays parked, as another loop
        // still runs above its own; one with loopDepth_ 2 is taken out. Entries whose form is gone
        // are dropped.
        if (form && form->loopDepth_ < depth) {
            ++it;
            continue;
        }
        it = held.erase(it);
        if (!form)
            continue;
        // Taken from the form's own loop, once the handler has returned.
        QMetaObject::invokeMethod(
            form,
            [form] {
                // Checked again because the form may have closed in another way before this call
                // is delivered. If a handler is pumping messages by then, finishModal parks the
                // form once more.
                if (form->closeHeld_ && form->mode_ == TForm::Mode::Modal && form->isVisible())
                    form->finishModal();
            },
            Qt::QueuedConnection);
    }
}

void TApplication::ShowException(const std::exception& error)
{
    ::MessageBox(MessageOf(error), Title(), MB_OK | MB_ICONERROR);
}

void TApplication::HandleExceptions(const std::function<void()>& handler)
{
    // EAbort, as StopIfClosing raises it, ends here silently; a thrown object not derived from
    // std::exception passes on to the caller.
    try {
        handler();
    } catch (const EAbort&) {
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

// --- HourglassCursor ---------------------------------------------------------

HourglassCursor::HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

HourglassCursor::~HourglassCursor() { QApplication::restoreOverrideCursor(); }
