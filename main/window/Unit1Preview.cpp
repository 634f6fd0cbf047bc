// The preview pane's handlers: press-to-magnify on the picture and the video
// pane's controls, each the pane's own (PreviewPane.h, VideoPane.h), and what
// the windows around read of the preview.
#include "main/window/PreviewPane.h"
#include "main/window/Unit1.h"
#include "platform/graphics/Picture.h"

#include <QLabel>

void TForm1::Image1MouseDown(Qt::MouseButton button, int x, int y) { Panel3->PressPicture(button, x, y); }

void TForm1::Image1MouseMove(int x, int y) { Panel3->MovePointer(x, y); }

void TForm1::Image1MouseUp(Qt::MouseButton button, int, int) { Panel3->ReleasePicture(button); }

void TForm1::Image1Progress(int stage, int percent) { Panel3->ShowLoadProgress(stage, percent); }

// --- Video pane -------------------------------------------------------------------

void TForm1::btPlayClick() { Panel25->Play(); }

void TForm1::btPauseClick() { Panel25->Pause(); }

void TForm1::btStopClick() { Panel25->Stop(); }

void TForm1::SpeedButton2Click() { Panel25->Rewind(); }

void TForm1::SoundLevelChange() { Panel25->ApplySoundLevel(); }

void TForm1::TrackBarTimer() { Panel25->ClockTick(); }

void TForm1::btFullScreenClick() { Panel25->ToggleFullScreen(); }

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
