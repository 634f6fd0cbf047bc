#pragma once
// The viewer as the commands working on the main list reach it: while it
// shows, it follows their work.

#include <QString>

class CommandProgressDoor {
public:
    virtual ~CommandProgressDoor() = default;

    // While the viewer shows, a command working on the main list keeps it in
    // step: the focused entry, with the info box saying caption over it.
    virtual void ShowCommandProgress(const QString& caption) = 0;
};
