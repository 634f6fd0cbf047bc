#pragma once
// The little painter's drawing on its picture and the arithmetic of its
// navigator, without widgets.

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Types.h"

#include <QSize>
#include <QString>

class TBitmap;

// The tools, by the tags of their buttons.
enum PaintToolTag : int {
    ptLine = 0,
    ptRect = 1,
    ptEllipse = 2,
    ptRoundRect = 3,
    ptSelect = 4,
    ptPen = 5,
    ptBrush = 6,
    ptEraser = 7,
    ptCurve = 8,
};

// Draws the tool's figure from s to e (picture pixels) with the canvas's pen
// and brush in the pen mode given; the pen and the eraser put a dot at s (a
// pixel, or a square of the pen's width whose top-left corner is s) in the pen
// or brush colour. Returns the pixels the drawing may have touched.
TRect DrawPaintTool(TCanvas& canvas, int tool, TPoint s, TPoint e, TPenMode mode, int penWidth, TColor penColor,
                    TColor brushColor);

// Fills the 4-connected area of the colour at (x, y) with colour.
void FillConnectedArea(TBitmap& bitmap, int x, int y, TColor colour);

// "#RRGGBB", upper-case hex digits.
QString ColorToHexText(TColor colour);

// The navigator's thumbnail size of a picture: 208 wide, or 185 high when the
// picture is not wider than high or would come out higher; at least 1 x 1.
QSize NavigatorThumbSize(int width, int height);

// One axis of the navigator and the work area.
struct NavigatorAxis {
    int framePos = 0;
    int frameSize = 0;
    int scroll = 0;
};
// The frame's place and size and the work area's scroll position for a view
// of viewSize pixels in a work area of workSize, the thumbnail being thumbSize
// at thumbPos in a navigator panel of panelSize, the frame at framePos.
NavigatorAxis FollowWorkArea(int viewSize, int workSize, int thumbSize, int thumbPos, int framePos, int panelSize);
// The scroll position the frame at framePos stands for.
int ScrollOfFrame(int viewSize, int thumbSize, int framePos, int panelSize);
// The frame's place for a scroll bar at position within minimum..maximum.
int FrameOfScroll(int position, int minimum, int maximum, int viewSize, int thumbSize, int panelSize);
