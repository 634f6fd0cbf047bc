#pragma once
// "Create Film Clip...": the selected pictures made into an AVI clip in the
// film clip window, the new clip then entered in the catalogue.

class MainWindowDoor;
class TFilmClipForm;

// Attaches the command, which opens window, to the main window's ribbon
// button and menu item.
void AttachFilmClipCommands(MainWindowDoor& form, TFilmClipForm& window);
