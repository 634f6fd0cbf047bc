#pragma once
// The whole of what the commands and windows around the main window reach of
// it, one facet for each concern:
//   ShownFolderDoor     the shown folder, its rows and selection, the folder trees
//   CommandDoor         the commands by handler name, their lock, Break, messages
//   PreviewDoor         the preview pane, its video pane, the slideshow
//   WorkDisplayDoor     what a running command shows: work panel, gauges, info panel
//   PictureSavingDoor   writing pictures and entering them into the catalogues
//   CaptureDoor         snapshots, the screenshot's step aside, title, front
//   PreferencesDoor     the settings file, the list's cell colours
//   AlbumsDoor          the quick-save panel's album menus and category buttons
//   ViewerDoor          the full-screen viewer kept in step with the list
// The main window (TForm1) implements them over its controls. A room's class or
// function takes the facets it uses; the places that wire the rooms up take the
// whole door. None of them reads the window's controls.

#include "main/shared/AlbumsDoor.h"
#include "main/shared/CaptureDoor.h"
#include "main/shared/CommandDoor.h"
#include "main/shared/PictureSavingDoor.h"
#include "main/shared/PreferencesDoor.h"
#include "main/shared/PreviewDoor.h"
#include "main/shared/ShownFolderDoor.h"
#include "main/shared/ViewerDoor.h"
#include "main/shared/WorkDisplayDoor.h"

class MainWindowDoor : public ShownFolderDoor,
                       public CommandDoor,
                       public PreviewDoor,
                       public WorkDisplayDoor,
                       public PictureSavingDoor,
                       public CaptureDoor,
                       public PreferencesDoor,
                       public AlbumsDoor,
                       public ViewerDoor {};
