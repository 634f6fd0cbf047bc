#pragma once
// The main window as the commands and the windows around it reach it: through
// its door. Tests read the shown folder, the locks and the snapshots this way.

#include "main/shared/MainWindowDoor.h"
#include "main/window/Unit1.h"

inline MainWindowDoor& Door(TForm1& window) { return window; }
