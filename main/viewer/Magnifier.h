#pragma once
// Press-to-magnify on a picture control: a press shows the picture fitted when
// it fits the given area, or at full size around the pointed spot, panned by
// the pointer moves and held back at the picture's edges (the pointer is pushed
// back a pixel there). The main window's preview and the viewer share it.

#include "platform/graphics/Types.h"

#include <QSize>
#include <memory>

class TBitmap;
class TGraphic;
class TImage;

class TMagnifier {
public:
    TMagnifier();
    ~TMagnifier();
    TMagnifier(const TMagnifier&) = delete;
    TMagnifier& operator=(const TMagnifier&) = delete;

    // The press at (x, y) of image: keeps the shown picture, shows a full-size
    // copy with the pointer hidden; a copy no larger than fitArea is shown
    // stretched, a larger one starts a pan. False when the control is empty.
    bool Press(TImage& image, int x, int y, const QSize& fitArea);
    // A pointer move while a pan runs.
    void Move(TImage& image, int x, int y);
    // Ends a pan: the kept picture goes back into image (stretched).
    void EndPan(TImage& image);
    bool Panning() const { return panning_; }

private:
    bool panning_ = false;
    std::unique_ptr<TBitmap> fullSize_;
    std::unique_ptr<TGraphic> savedPicture_;
    double scaleX_ = 1.0, scaleY_ = 1.0;
    TPoint pointed_;
    TRect panDest_, panSource_;
};
