// Forms through the modal seam: the order of the handlers, modal results set by
// buttons and handlers, refused closes, the real modal loop, and timers.

#include "platform/forms/Forms.h"
#include "platform/forms/ModalSeam.h"
#include "platform/forms/Timer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A dialog as the program builds its tool dialogs: OK (1), "Save To..." (10) and Cancel (2)
// buttons, a check box, and handlers that log what runs.
class TLogForm : public TForm {
public:
    TLogForm()
    {
        setWindowTitle("Log Dialog");
        BitBtn2->ModalResult = mrOk;
        BitBtn4->ModalResult = 10;
        BitBtn1->ModalResult = mrCancel;
        connect(BitBtn2, &QPushButton::clicked, this,
                [this] { log.push_back("click OK, result " + QString::number(ModalResult)); });
    }
    void FormShow() override { log.push_back("show"); }
    void FormActivate() override { log.push_back("activate"); }
    void FormCloseQuery(bool& canClose) override
    {
        log.push_back("closequery " + QString::number(ModalResult));
        canClose = !MustTick || CheckBox1->isChecked() || ModalResult == mrCancel;
    }
    void FormClose() override { log.push_back("close " + QString::number(ModalResult)); }

    TButton* BitBtn2 = new TButton("Owerwrite", this);
    TButton* BitBtn4 = new TButton("Save To...", this);
    TButton* BitBtn1 = new TButton("Cancel", this);
    QCheckBox* CheckBox1 = new QCheckBox("Tick", this);
    bool MustTick = false;
    QStringList log;
};

TEST(FormSeam, RunsShowScriptAndCloseHandlersAndReturnsTheButtonsResult)
{
    ScriptedDialogs dialogs;
    TLogForm form;
    dialogs.OnFormOf<TLogForm>([](TLogForm& f) {
        f.log.push_back("script");
        f.BitBtn4->click();
    });
    EXPECT_EQ(form.ShowModal(), 10);
    EXPECT_EQ(form.log, QStringList({"show", "activate", "script", "closequery 10", "close 10"}));
    ASSERT_EQ(dialogs.Forms().size(), 1u);
    EXPECT_EQ(dialogs.Forms()[0].caption, "Log Dialog");
    EXPECT_EQ(dialogs.Forms()[0].result, 10);
    EXPECT_EQ(dialogs.Unused(), 0u);
}

TEST(FormSeam, ButtonSetsTheFormsResultBeforeItsOwnHandlerRuns)
{
    ScriptedDialogs dialogs;
    TLogForm form;
    dialogs.OnFormOf<TLogForm>([](TLogForm& f) { f.BitBtn2->click(); });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_TRUE(form.log.contains("click OK, result 1"));
}

TEST(FormSeam, FormWithoutScriptClosesAsWithTheCloseBox)
{
    ScriptedDialogs dialogs;
    TLogForm form;
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(form.log, QStringList({"show", "activate", "closequery 2", "close 2"}));
}

TEST(FormSeam, HandlerSettingAnyIntegerIsTheResultAndCloseGivesCancel)
{
    ScriptedDialogs dialogs;
    TLogForm form;
    dialogs.OnForm([](TForm& f) { f.ModalResult = 37; });
    EXPECT_EQ(form.ShowModal(), 37);
    dialogs.OnForm([](TForm& f) {
        f.ModalResult = mrOk;
        f.Close();  // closing overrides what was set
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(form.log.filter("close ").size(), 2);  // once per showing
}

TEST(FormSeam, RefusedCloseKeepsTheFormOpenUntilTheQueryAllowsIt)
{
    ScriptedDialogs dialogs;
    TLogForm form;
    form.MustTick = true;
    dialogs.OnFormOf<TLogForm>([](TLogForm& f) {
        f.BitBtn2->click();
        EXPECT_FALSE(f.TryClose());
        EXPECT_EQ(int(f.ModalResult), mrNone);
        f.CheckBox1->setChecked(true);
        f.BitBtn2->click();
        EXPECT_TRUE(f.TryClose());
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    // The query ran twice (refused, then allowed); the form closed once.
    EXPECT_EQ(form.log.filter("closequery").size(), 2);
    EXPECT_EQ(form.log.filter("close ").size(), 1);
}

TEST(FormSeam, ScriptLeavingAFormThatRefusesToCloseIsAnError)
{
    ScriptedDialogs dialogs;
    TLogForm form;
    form.MustTick = true;
    dialogs.OnFormOf<TLogForm>([](TLogForm& f) { f.BitBtn2->click(); });
    EXPECT_THROW(form.ShowModal(), std::logic_error);
    // The form is usable again afterwards.
    dialogs.OnFormOf<TLogForm>([](TLogForm& f) { f.BitBtn1->click(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST(FormSeam, NestedDialogsTakeTheirScriptsInOrder)
{
    ScriptedDialogs dialogs;
    TLogForm outer, inner;
    dialogs.OnForm([&](TForm& f) {
        EXPECT_EQ(inner.ShowModal(), mrOk);  // the next script is the inner one's
        f.ModalResult = 10;
    });
    dialogs.OnFormOf<TLogForm>([](TLogForm& f) { f.BitBtn2->click(); });
    EXPECT_EQ(outer.ShowModal(), 10);
    ASSERT_EQ(dialogs.Forms().size(), 2u);
    EXPECT_EQ(dialogs.Forms()[1].form, &inner);
}

// The real modal loop, driven by queued clicks as a user would click.
TEST(RealModalLoop, ButtonClosesTheLoopAndARefusedCloseKeepsItRunning)
{
    TLogForm form;
    form.MustTick = true;
    QTimer::singleShot(0, &form, [&] {
        form.BitBtn4->click();  // refused: not ticked
        QTimer::singleShot(30, &form, [&] {
            form.CheckBox1->setChecked(true);
            form.BitBtn4->click();
        });
    });
    QTimer::singleShot(5000, &form, [&] { form.QDialog::done(99); });  // safety net only
    EXPECT_EQ(form.ShowModal(), 10);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.log.filter("closequery").size(), 2) << form.log.join(" | ").toStdString();
    EXPECT_EQ(form.log.filter("close ").size(), 1);
    EXPECT_TRUE(form.log.contains("show"));
}

TEST(RealModalLoop, EscapeKeyGivesCancel)
{
    TLogForm form;
    QTimer::singleShot(0, &form, [&] { form.reject(); });
    QTimer::singleShot(5000, &form, [&] { form.QDialog::done(99); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

// Runs the event loop until done() or the time is up.
void runEventsUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

TEST(Timer, OneShotUseFiresOnceUnderAShortEventLoop)
{
    TTimer timer(10, false);
    int fired = 0;
    timer.OnTimer = [&] {
        ++fired;
        timer.Enabled = false;
    };
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 0);  // disabled
    timer.Enabled = true;
    runEventsUntil([&] { return fired > 0; }, 3000);
    runEventsUntil([] { return false; }, 60);
    EXPECT_EQ(fired, 1);
}

TEST(Timer, RepeatsWhileEnabledAndNeedsAHandler)
{
    TTimer timer(5);  // enabled by default, but without a handler it does nothing
    runEventsUntil([] { return false; }, 20);
    int fired = 0;
    timer.OnTimer = [&] { ++fired; };
    runEventsUntil([&] { return fired >= 3; }, 3000);
    EXPECT_GE(fired, 3);
    timer.Interval = 0;  // an interval of 0 stops it
    const int stoppedAt = fired;
    runEventsUntil([] { return false; }, 30);
    EXPECT_EQ(fired, stoppedAt);
}

TEST(Timer, TickSoonBringsOneTickForwardAndRestartsTheCount)
{
    TTimer timer(3600000);  // an hour: any tick seen here came early
    int fired = 0;
    timer.OnTimer = [&] { ++fired; };
    timer.TickSoon();
    runEventsUntil([&] { return fired > 0; }, 3000);
    runEventsUntil([] { return false; }, 60);
    EXPECT_EQ(fired, 1);  // the hour counts again from the early tick

    // A request dropped by a new Enabled, and one made while stopped, give no tick.
    timer.TickSoon();
    timer.Enabled = true;
    timer.Enabled = false;
    timer.TickSoon();
    runEventsUntil([] { return false; }, 60);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.Enabled);

    // A handler may ask again from inside its tick: the ticks follow one another.
    timer.Enabled = true;
    timer.OnTimer = [&] {
        if (++fired < 4)
            timer.TickSoon();
    };
    timer.TickSoon();
    runEventsUntil([&] { return fired >= 4; }, 3000);
    runEventsUntil([] { return false; }, 60);
    EXPECT_EQ(fired, 4);
}

}  // namespace
