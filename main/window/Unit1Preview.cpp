// The preview pane: press-to-magnify and pan on the picture, and the video
// pane's controls over the preview's video graph.
#include "main/viewer/SeekBar.h"
#include "main/window/Unit1.h"
#include "platform/classes/Texts.h"
#include "platform/graphics/Picture.h"

#include <QLabel>
#include <QSlider>
#include <QToolButton>

void TForm1::Image1MouseDown(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton || magnifier_.Panning())
        return;
    magnifier_.Press(*Image1, x, y, Panel3->size());
}

void TForm1::Image1MouseMove(int x, int y) { magnifier_.Move(*Image1, x, y); }

void TForm1::Image1MouseUp(Qt::MouseButton button, int, int)
{
    if (button == Qt::LeftButton && magnifier_.Panning())
        magnifier_.EndPan(*Image1);
    if (TGraphic* graphic = Image1->Picture.Graphic())
        Image1->Stretch = graphic->Width() > Panel3->width() || graphic->Height() > Panel3->height();
    Image1->unsetCursor();
    Image1->setToolTip(QStringLiteral("Press and hold to magnify"));
    Image1->update();
}

// --- Video pane -------------------------------------------------------------------

void TForm1::btPlayClick()
{
    if (!FilterGraph1.Active())
        ThumbListViewClick();
    FilterGraph1.Play();
    TrackBarClock.Enabled = true;
}

void TForm1::btPauseClick() { FilterGraph1.Pause(); }

void TForm1::btStopClick() { FilterGraph1.Stop(); }

void TForm1::SpeedButton2Click()
{
    FilterGraph1.Stop();
    if (FilterGraph1.Active())
        FilterGraph1.SetActive(false);
    TrackBar->setValue(0);
}

void TForm1::SoundLevelChange() { FilterGraph1.SetVolume(SoundLevel->value()); }

void TForm1::TrackBarTimer()
{
    if (StepSeekBar(FilterGraph1, *TrackBar, *Label7))
        TrackBarClock.Enabled = false;
}

void TForm1::btFullScreenClick()
{
    const bool full = !VideoWindow1->isFullScreen();
    VideoWindow1->SetFullScreen(full);
    btFullScreen->setChecked(full);
    FullScreen1->setChecked(full);
}

void TForm1::Panel25Resize() { Panel25->update(); }

TGraphic* TForm1::PreviewGraphic() const { return Image1->Picture.Graphic(); }

QString TForm1::PreviewCaption() const { return Panel24->Caption(); }

QString TForm1::PreviewDetails() const { return Label6->text(); }

void TForm1::SetPreviewPainting(bool on) { Image1->setUpdatesEnabled(on); }

void TForm1::ShowInPreview(const TBitmap& picture)
{
    previewWritten_.clear();
    Image1->Picture.Bitmap() = picture;
    Image1->repaint();
}
