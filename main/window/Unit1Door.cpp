// What the commands and windows around the main window reach of it
// (MainWindowDoor's facets): the processing panel,
// the gauges, the preview, the message panel, the screenshot's step aside,
// the commands' pictures and changes and the list's colours, over the
// window's controls.
#include "main/shared/ThumbList.h"
#include "main/window/Unit1.h"
#include "platform/graphics/Shrink.h"

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <algorithm>

void TForm1::UpdateList() { ThumbListView->viewport()->update(); }

// Polled by long operations between two files, as PasteFiles does, so the file under way is
// finished first. A window waiting to close counts as a break too.
bool TForm1::BreakAsked() const { return BreakButton->Tag == BatchStopped || closeAfterBatch_; }

// Takes the picture of the first tool button tied to the handler. Other kinds of control fail the
// cast and are passed over, as are buttons without a picture; if none is left the icon is null.
QIcon TForm1::CommandIcon(const QString& handler) const
{
    for (QObject* control : CommandControls(handler)) {
        if (auto* button = qobject_cast<QToolButton*>(control); button && !button->icon().isNull())
            return button->icon();
    }
    return {};
}

// The receiver is the connection's context, so the callback ends with it and may use it without
// being disconnected by hand.
void TForm1::FollowCommandChanges(QObject* receiver, std::function<void()> changed)
{
    connect(&commands_, &CommandRegistry::Changed, receiver, std::move(changed));
}

void TForm1::SetPreviewCaption(const QString& caption) { Panel24->SetCaption(caption); }

// Keeps the picture only as large as it is drawn: one of 4000 x 3000 shown at 800 x 600 is stored
// at 800 x 600. The result is the preview's own bitmap, so it changes with the next picture shown.
const TBitmap& TForm1::ShowInPreviewAtDrawnSize(const TBitmap& picture)
{
    previewWritten_.clear();
    const TRect place = Image1->DestRectFor(picture.Width(), picture.Height());
    // The upper bound is the picture's own width, so a small picture is never enlarged here: 400
    // wide and drawn at 800 stays 400. The inner max keeps the range valid for an empty picture,
    // whose width of 0 would lie below the lower bound of 1.
    const int width = std::clamp(place.Width(), 1, std::max(1, picture.Width()));
    const int height = std::clamp(place.Height(), 1, std::max(1, picture.Height()));
    if (!picture.Empty() && (width < picture.Width() || height < picture.Height()))
        Image1->Picture.Bitmap() = ShrinkBitmap(picture, width, height);
    else
        Image1->Picture.Bitmap() = picture;
    Image1->repaint();
    return Image1->Picture.Bitmap();
}

void TForm1::FitPreviewTo(int width, int height)
{
    // One side too large is enough: in a preview of 800 x 600, a picture of 1024 x 500 turns
    // stretching on and one of 640 x 480 turns it off.
    Image1->Stretch = width > Image1->width() || height > Image1->height();
}

// A load that fails leaves by an exception, so the caller gets a reference only to a picture that
// was loaded. The graphic stays the property of Image1.
TGraphic& TForm1::LoadIntoPreview(const QString& path)
{
    previewWritten_.clear();
    Image1->Picture.LoadFromFile(path);
    Image1->update();
    return *Image1->Picture.Graphic();
}

// From here to HideInfo the calls are handed on to work_, which must exist before the first of
// them.
void TForm1::ShowWorkPanel() { work_->ShowWorkPanel(); }
void TForm1::HideWorkPanel() { work_->HideWorkPanel(); }
QString TForm1::WorkCaption() const { return work_->WorkCaption(); }
void TForm1::SetWorkCaption(const QString& caption) { work_->SetWorkCaption(caption); }
TBitmap& TForm1::ShowWorkPicture(TBitmap picture) { return work_->ShowWorkPicture(std::move(picture)); }
void TForm1::PaintWorkPicture() { work_->PaintWorkPicture(); }
void TForm1::ClearWorkPicture() { work_->ClearWorkPicture(); }

void TForm1::SetProgressVisible(bool visible) { work_->SetProgressVisible(visible); }
void TForm1::SetProgressMax(int max) { work_->SetProgressMax(max); }
void TForm1::SetProgressPosition(int position) { work_->SetProgressPosition(position); }
void TForm1::PaintProgress() { work_->PaintProgress(); }

void TForm1::SetPictureGaugeVisible(bool visible) { work_->SetPictureGaugeVisible(visible); }
void TForm1::SetPictureGaugeMax(int max) { work_->SetPictureGaugeMax(max); }
void TForm1::SetPictureGaugePosition(int position) { work_->SetPictureGaugePosition(position); }
void TForm1::PaintPictureGauge() { work_->PaintPictureGauge(); }

void TForm1::SetInfoText(const QString& text) { work_->SetInfoText(text); }
void TForm1::ShowInfo(const QString& text) { work_->ShowInfo(text); }
void TForm1::HideInfo() { work_->HideInfo(); }

void TForm1::StepAsideForScreenshot()
{
    // Set before hide and cleared only after show, so whatever runs as the window goes or comes
    // back still sees the screenshot mode.
    ScreenshotMode = true;
    hide();
}

void TForm1::ComeBackFromScreenshot()
{
    show();
    ScreenshotMode = false;
}

void TForm1::ResetTitle() { setWindowTitle(QStringLiteral("Pixvale")); }

void TForm1::BringToFront()
{
    // Shown first, since a hidden window can be neither raised nor activated to any effect.
    show();
    raise();
    activateWindow();
}
