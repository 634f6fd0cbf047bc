#pragma once
// The main window's commands by handler name as the rooms and windows around
// it reach them: attaching and running them, their lock around a batch and
// its Break request, and the window's message box and clipboard watch.

#include <QIcon>
#include <QString>
#include <functional>

class QObject;

class CommandDoor {
public:
    virtual ~CommandDoor() = default;

    // Every button and menu item bound to handler runs run from now on.
    virtual void AttachCommand(const QString& handler, std::function<void()> run) = 0;
    virtual bool CommandAttached(const QString& handler) const = 0;
    // Runs an attached command as a click does (errors go to the application's
    // handler); false when nothing is attached under that name.
    virtual bool RunCommand(const QString& handler) = 0;
    // The picture of the first ribbon button bound to handler that has one;
    // a null icon when none has.
    virtual QIcon CommandIcon(const QString& handler) const = 0;
    // Calls changed whenever a command is attached or a control's rule
    // changes, for as long as receiver lives.
    virtual void FollowCommandChanges(QObject* receiver, std::function<void()> changed) = 0;
    // Locks the commands around a batch and shows the Break button; gives them back.
    virtual void BlockButtons() = 0;
    virtual void UnBlockButtons() = 0;
    // Break was clicked while the batch runs: it stops after its current file.
    virtual bool BreakAsked() const = 0;
    // The window follows the clipboard from now on ("Paste Image").
    virtual void WatchClipboard() = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
};
