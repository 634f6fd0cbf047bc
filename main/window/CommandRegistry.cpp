/*
 * Maps each handler name to one function and to the controls that start it. Bind records a control
 * and wires its signal to Run, Attach supplies the function, and SetRule and SetLocked change the
 * other conditions, which ApplyState combines into the enabled state. The name and the rule are
 * kept as dynamic properties on the control itself. Controls are held as plain pointers that are
 * not removed here, so a bound control must stay alive while the registry may still touch it.
 */
#include "main/window/CommandRegistry.h"

#include "platform/forms/Forms.h"

#include <QAbstractButton>
#include <QAction>
#include <QVariant>
#include <QWidget>
#include <utility>

namespace {

constexpr char HandlerProperty[] = "pixvaleHandler";
constexpr char RuleProperty[] = "pixvaleRule";

void SetControlEnabled(QObject* control, bool enabled)
{
    if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setEnabled(enabled);
    else if (auto* action = qobject_cast<QAction*>(control))
        action->setEnabled(enabled);
}

// A control that was never given a rule counts as allowed; only a stored false holds it back.
bool RuleHolds(const QObject* control)
{
    const QVariant rule = control->property(RuleProperty);
    return !rule.isValid() || rule.toBool();
}

}  // namespace

CommandRegistry::CommandRegistry(QObject* parent) : QObject(parent) {}

void CommandRegistry::Bind(QObject* control, const QString& handler)
{
    control->setProperty(HandlerProperty, handler);
    commands_[handler].controls.append(control);
    // Captures the name and not the function, so a click runs whatever is attached at that moment.
    auto run = [this, handler] { Run(handler); };
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::clicked, this, run);
    else if (auto* action = qobject_cast<QAction*>(control))
        connect(action, &QAction::triggered, this, run);
    SetControlEnabled(control, false);
}

QString CommandRegistry::HandlerOf(const QObject* control) { return control->property(HandlerProperty).toString(); }

void CommandRegistry::Attach(const QString& handler, std::function<void()> run)
{
    Command& command = commands_[handler];
    command.run = std::move(run);
    for (QObject* control : std::as_const(command.controls))
        ApplyState(control);
    emit Changed();
}

bool CommandRegistry::Attached(const QString& handler) const
{
    const auto found = commands_.find(handler);
    return found != commands_.end() && bool(found->second.run);
}

QList<QObject*> CommandRegistry::Controls(const QString& handler) const
{
    const auto found = commands_.find(handler);
    return found == commands_.end() ? QList<QObject*>() : found->second.controls;
}

bool CommandRegistry::Run(const QString& handler)
{
    const auto found = commands_.find(handler);
    if (found == commands_.end() || !found->second.run)
        return false;
    // Tested after the lookup, so a name with nothing attached answers false even while locked.
    if (locked_)
        return true;  // a batch works: no command starts, by key or by another window
    const std::function<void()> run = found->second.run;  // the handler may attach others
    Application->HandleExceptions(run);
    return true;
}

void CommandRegistry::SetRule(QObject* control, bool rule)
{
    control->setProperty(RuleProperty, rule);
    ApplyState(control);
    emit Changed();
}

// Buttons keep their enabled look here; while locked, their clicks are stopped in Run instead.
void CommandRegistry::SetLocked(bool locked)
{
    locked_ = locked;
    for (const auto& entry : commands_)
        for (QObject* control : entry.second.controls)
            if (qobject_cast<QAction*>(control))
                ApplyState(control);
}

// With a handler attached and a true rule, locking turns an action off and unlocking turns it on
// again, while a button stays enabled throughout. A control without a handler skips the lock and
// attachment tests and follows its rule alone.
void CommandRegistry::ApplyState(QObject* control) const
{
    const QString handler = HandlerOf(control);
    const bool bound = !handler.isEmpty();
    const bool locked = locked_ && bound && qobject_cast<QAction*>(control);
    SetControlEnabled(control, !locked && RuleHolds(control) && (!bound || Attached(handler)));
}
