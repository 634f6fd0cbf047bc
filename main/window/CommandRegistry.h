#pragma once
// A window's commands by their handler's name. Every button and menu item is
// bound to the name of the handler it runs ("ToolButton61Click"); it stays
// disabled until that handler is attached, and then follows its rule. A
// command is attached once, by name, and every control bound to it runs it.
// While the registry is locked (a batch works) no command starts and every
// menu item of a command is off, its shortcut with it.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <map>

class CommandRegistry : public QObject {
    Q_OBJECT
public:
    explicit CommandRegistry(QObject* parent = nullptr);

    // A click of the button or a trigger of the action runs handler; the
    // control is off until handler is attached.
    void Bind(QObject* control, const QString& handler);
    // The handler a control is bound to; empty when none.
    static QString HandlerOf(const QObject* control);
    void Attach(const QString& handler, std::function<void()> run);
    bool Attached(const QString& handler) const;
    // The controls bound to a handler, in the order they were bound.
    QList<QObject*> Controls(const QString& handler) const;
    // Runs an attached command (errors go to the application's handler);
    // false when nothing is attached under that name. While locked it starts
    // nothing and still answers true.
    bool Run(const QString& handler);
    // Enables an attached command's control while rule holds.
    void SetRule(QObject* control, bool rule);

    bool Locked() const { return locked_; }
    // Locks or frees the commands and sets every menu item of a command.
    void SetLocked(bool locked);
    // Enables a bound control while its command is attached, its rule holds
    // and no lock holds it; a control bound to no command is simply enabled.
    void ApplyState(QObject* control) const;

signals:
    // A command was attached or a control's rule changed.
    void Changed();

private:
    struct Command {
        QList<QObject*> controls;
        std::function<void()> run;
    };
    std::map<QString, Command> commands_;
    bool locked_ = false;
};
