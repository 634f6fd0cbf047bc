#pragma once
// The main window's preview pane ("Panel3", black): the file name bar
// ("Panel24") over the picture ("Image1" in "Panel18") or, for a video, the
// video pane ("Panel25"), and below them the details line ("Label6") with the
// picture's loading gauge ("Gauge1") in "Panel22". A press on the picture
// magnifies it until the button is let go.

#include "main/viewer/Magnifier.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class TImage;
class TPanel;
class VideoPane;

class PreviewPane : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPane(QWidget* parent = nullptr);
    ~PreviewPane() override;
    PreviewPane(const PreviewPane&) = delete;
    PreviewPane& operator=(const PreviewPane&) = delete;

    TPanel* NameBar() const { return nameBar_; }             // "Panel24"
    QWidget* PicturePlace() const { return picturePlace_; }  // "Panel18"
    TImage* Picture() const { return picture_; }             // "Image1"
    VideoPane* Video() const { return video_; }              // "Panel25"
    QWidget* DetailsPlace() const { return detailsPlace_; }  // "Panel22"
    QLabel* Details() const { return details_; }             // "Label6"
    QProgressBar* LoadGauge() const { return gauge_; }       // "Gauge1"

    // Shows the video pane (true) or the picture (false): exactly one of them shows.
    void ShowVideo(bool video);

    // Press-to-magnify, positions in the picture's coordinates: a left press
    // shows the picture fitted to the pane or at full size around the spot,
    // moves pan it, and the release shows it as before, stretched when it is
    // larger than the pane.
    void PressPicture(Qt::MouseButton button, int x, int y);
    void MovePointer(int x, int y);
    void ReleasePicture(Qt::MouseButton button);
    // The picture's loading stage (the platform's progress stages) in the gauge,
    // shown from the start to the end of a load.
    void ShowLoadProgress(int stage, int percent);

private:
    TPanel* nameBar_;
    QWidget* picturePlace_;
    TImage* picture_;
    VideoPane* video_;
    QWidget* detailsPlace_;
    QLabel* details_;
    QProgressBar* gauge_;
    TMagnifier magnifier_;
};
