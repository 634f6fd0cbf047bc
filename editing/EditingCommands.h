#pragma once
// The editing commands of the main window's Flip, Color, Tools and Design
// tabs, attached to the window by their handlers' names.

#include "editing/EditingWindows.h"

class MainWindowDoor;
class PictureGauge;

// Attaches every editing command; returns the gauge their pixel routines
// report to, which lives as long as the window.
PictureGauge& AttachEditingCommands(MainWindowDoor& form, const EditingWindows& windows);
