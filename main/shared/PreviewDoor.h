#pragma once
// The main window's preview pane as the rooms and windows around it reach it:
// its picture and captions, what an edited picture puts in it, its video pane
// and the slideshow the viewer shows it as.

#include <QString>

class TBitmap;
class TGraphic;

class PreviewDoor {
public:
    virtual ~PreviewDoor() = default;

    // Its picture (none while nothing or a video is shown), its file caption
    // and its details line.
    virtual TGraphic* PreviewGraphic() const = 0;
    virtual QString PreviewCaption() const = 0;
    virtual void SetPreviewCaption(const QString& caption) = 0;
    virtual QString PreviewDetails() const = 0;
    // Stops (false) or resumes painting the preview while a window covers it.
    virtual void SetPreviewPainting(bool on) = 0;
    // Shows a picture and paints it at once.
    virtual void ShowInPreview(const TBitmap& picture) = 0;
    // Shows a picture at the size it is drawn at (shrunk when the preview is
    // smaller), paints it at once and returns what the preview holds.
    virtual const TBitmap& ShowInPreviewAtDrawnSize(const TBitmap& picture) = 0;
    // Shows the picture just written to path (a drive path); the next showing
    // of that file's entry keeps it instead of reading the file back, while
    // the file stays as written.
    virtual void ShowWrittenInPreview(const TBitmap& picture, const QString& path) { ShowInPreview(picture); }
    // The preview stretches pictures larger than itself from now on, and
    // draws the others at their own size.
    virtual void FitPreviewTo(int width, int height) = 0;
    // Reads a file into the preview (painted when the queue next runs) and
    // returns the picture read.
    virtual TGraphic& LoadIntoPreview(const QString& path) = 0;
    // The video pane let go of its file.
    virtual void DeactivateVideo() = 0;
    // "View Slideshow" opened the viewer: it walks the list until it closes,
    // which ends the slideshow.
    virtual bool SlideshowRunning() const = 0;
    virtual void EndSlideshow() = 0;
};
