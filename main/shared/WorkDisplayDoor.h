#pragma once
// What a running command shows on the main window: the processing panel over
// the list with the picture being worked on, the gauges and the small message
// panel.

#include <QString>

class TBitmap;

class WorkDisplayDoor {
public:
    virtual ~WorkDisplayDoor() = default;

    // The processing panel over the list, with the picture being worked on.
    virtual void ShowWorkPanel() = 0;
    virtual void HideWorkPanel() = 0;
    virtual QString WorkCaption() const = 0;
    // Sets the panel's caption and paints it at once.
    virtual void SetWorkCaption(const QString& caption) = 0;
    // The picture being worked on (painted when the queue next runs); returns
    // the picture the panel holds.
    virtual TBitmap& ShowWorkPicture(TBitmap picture) = 0;
    virtual void PaintWorkPicture() = 0;
    virtual void ClearWorkPicture() = 0;
    // The status bar's gauge.
    virtual void SetProgressVisible(bool visible) = 0;
    virtual void SetProgressMax(int max) = 0;
    virtual void SetProgressPosition(int position) = 0;
    virtual void PaintProgress() = 0;
    // The processing panel's gauge of the picture being worked on.
    virtual void SetPictureGaugeVisible(bool visible) = 0;
    virtual void SetPictureGaugeMax(int max) = 0;
    virtual void SetPictureGaugePosition(int position) = 0;
    virtual void PaintPictureGauge() = 0;
    // The small message panel over the list: its text, shown and painted at
    // once, hidden.
    virtual void SetInfoText(const QString& text) = 0;
    virtual void ShowInfo(const QString& text) = 0;
    virtual void HideInfo() = 0;
};
