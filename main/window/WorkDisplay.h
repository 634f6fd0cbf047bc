#pragma once
// What a running command shows: the processing panel over the thumbnail list
// with the picture being worked on and its gauge, the status bar's gauge, and
// the small message panel over the list. The display makes its widgets over
// the list panel it is given; the window that owns it places the panels and
// puts the status bar's gauge into its status bar.

#include "main/shared/WorkDisplayDoor.h"

class QLabel;
class QProgressBar;
class QWidget;
class TImage;
class TPanel;

class WorkDisplay : public WorkDisplayDoor {
public:
    // The panels are made over listPanel, the processing panel showing (the
    // start-up's own), the message panel hidden; the status bar's gauge is made
    // hidden in it until the window moves the gauge to its status bar.
    explicit WorkDisplay(QWidget* listPanel);
    WorkDisplay(const WorkDisplay&) = delete;
    WorkDisplay& operator=(const WorkDisplay&) = delete;

    // The widgets, named as the window names them.
    TPanel* InfoPanel() const { return infoPanel_; }              // "Panel14"
    QLabel* InfoLabel() const { return infoLabel_; }              // "InfoLabel"
    TPanel* WorkPanel() const { return workPanel_; }              // "Panel19"
    QWidget* PicturePlace() const { return picturePlace_; }       // "Panel28"
    TImage* WorkPicture() const { return picture_; }              // "Image2"
    QWidget* GaugePlace() const { return gaugePlace_; }           // "Panel29"
    QProgressBar* PictureGauge() const { return pictureGauge_; }  // "ProgressBar1"
    QProgressBar* Progress() const { return progress_; }          // "ProgressBar"

    // The picture in the top half of the processing panel, a square as high as
    // that half leaves, its gauge centred below it.
    void PlaceWorkPanelContents();

    void ShowWorkPanel() override;
    void HideWorkPanel() override;
    QString WorkCaption() const override;
    void SetWorkCaption(const QString& caption) override;
    TBitmap& ShowWorkPicture(TBitmap picture) override;
    void PaintWorkPicture() override;
    void ClearWorkPicture() override;
    void SetProgressVisible(bool visible) override;
    void SetProgressMax(int max) override;
    void SetProgressPosition(int position) override;
    void PaintProgress() override;
    void SetPictureGaugeVisible(bool visible) override;
    void SetPictureGaugeMax(int max) override;
    void SetPictureGaugePosition(int position) override;
    void PaintPictureGauge() override;
    void SetInfoText(const QString& text) override;
    void ShowInfo(const QString& text) override;
    void HideInfo() override;

private:
    TPanel* infoPanel_;
    QLabel* infoLabel_;
    TPanel* workPanel_;
    QWidget* picturePlace_;
    TImage* picture_;
    QWidget* gaugePlace_;
    QProgressBar* pictureGauge_;
    QProgressBar* progress_;
};
