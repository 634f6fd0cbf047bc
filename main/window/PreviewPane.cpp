/*
 * Builds a black column of name bar, picture or video, and details line, and routes the picture's
 * mouse and loading events back into the pane. A left press starts the magnifier, moves are passed
 * on to it, and the release ends the pan and restores the normal drawing mode. Loading progress
 * arrives through the picture's own callback and drives the gauge. The magnifier's panning state
 * links the three mouse handlers, so they depend on being called in press, move, release order.
 */
#include "main/window/PreviewPane.h"

#include "main/shared/VideoPane.h"
#include "platform/forms/Controls.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The palette only names the colours; without the automatic fill a plain child widget would let
// its parent's background show through.
void PaintPaneBlack(QWidget* widget)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

QVBoxLayout* PaneColumn(QWidget* owner, int margin, int spacing)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    return column;
}

const QString MagnifyHint = QStringLiteral("Press and hold to magnify");

}  // namespace

PreviewPane::PreviewPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel3"));
    setMinimumSize(180, 230);
    PaintPaneBlack(this);
    auto* column = PaneColumn(this, 0, 0);

    nameBar_ = Named(new TPanel(QString(), this), "Panel24");
    nameBar_->setFixedHeight(25);
    nameBar_->SetColors(Qt::black, Qt::white);
    column->addWidget(nameBar_);

    picturePlace_ = Named(new QWidget(this), "Panel18");
    PaintPaneBlack(picturePlace_);
    picture_ = Named(new TImage(picturePlace_), "Image1");
    picture_->Background = Qt::black;
    picture_->setToolTip(MagnifyHint);
    picture_->OnMouseDown = [this](Qt::MouseButton button, int x, int y) { PressPicture(button, x, y); };
    picture_->OnMouseMove = [this](int x, int y) { MovePointer(x, y); };
    picture_->OnMouseUp = [this](Qt::MouseButton button, int, int) { ReleasePicture(button); };
    // The callbacks capture this, which holds because the picture is a child widget of the pane.
    picture_->Picture.OnProgress = [this](TGraphic*, TProgressStage stage, uint8_t percent, bool, const TRect&,
                                          const QString&) { ShowLoadProgress(stage, percent); };
    PaneColumn(picturePlace_, 0, 0)->addWidget(picture_);
    // Picture and video both get stretch 1 while the bars get none, so whichever of the two is
    // visible takes the spare height.
    column->addWidget(picturePlace_, 1);

    video_ = new VideoPane(VideoPane::Look::Preview, this);
    PaintPaneBlack(video_);
    column->addWidget(video_, 1);

    detailsPlace_ = Named(new QWidget(this), "Panel22");
    PaintPaneBlack(detailsPlace_);
    auto* details = PaneColumn(detailsPlace_, 2, 1);
    details_ = Named(new QLabel(detailsPlace_), "Label6");
    details_->setAlignment(Qt::AlignCenter);
    details_->setWordWrap(true);
    PaintPaneBlack(details_);
    details->addWidget(details_);
    gauge_ = Named(new QProgressBar(detailsPlace_), "Gauge1");
    gauge_->setRange(0, 100);
    gauge_->setMaximumHeight(8);
    gauge_->setTextVisible(false);
    // Hidden until a load starts; a hidden widget takes no room in the layout, so the details line
    // has the place to itself.
    gauge_->hide();
    details->addWidget(gauge_);
    column->addWidget(detailsPlace_);
}

PreviewPane::~PreviewPane() = default;

void PreviewPane::ShowVideo(bool video)
{
    video_->setVisible(video);
    picturePlace_->setVisible(!video);
}

void PreviewPane::PressPicture(Qt::MouseButton button, int x, int y)
{
    // A second left press during a pan is ignored, so the pan under way is not started afresh.
    if (button != Qt::LeftButton || magnifier_.Panning())
        return;
    // Hands over the size of the whole pane, bars included, which is also the measure
    // ReleasePicture uses.
    magnifier_.Press(*picture_, x, y, size());
}

void PreviewPane::MovePointer(int x, int y) { magnifier_.Move(*picture_, x, y); }

void PreviewPane::ReleasePicture(Qt::MouseButton button)
{
    // The pan is ended first, so the stretch mode worked out below is the one that remains.
    if (button == Qt::LeftButton && magnifier_.Panning())
        magnifier_.EndPan(*picture_);
    // One side too large is enough: in a pane of 400 by 500, a 600 by 300 picture is stretched and
    // a 300 by 200 one is not. With no graphic loaded the mode is left alone.
    if (TGraphic* graphic = picture_->Picture.Graphic())
        picture_->Stretch = graphic->Width() > width() || graphic->Height() > height();
    picture_->unsetCursor();
    picture_->setToolTip(MagnifyHint);
    picture_->update();
}

void PreviewPane::ShowLoadProgress(int stage, int percent)
{
    if (stage == psStarting) {
        // Reset before showing, so the gauge does not appear with an old value.
        gauge_->setValue(0);
        gauge_->show();
    } else if (stage == psRunning) {
        gauge_->setValue(percent);
    } else {
        // Reached by every stage other than starting and running, so the gauge is put away however
        // the load finishes.
        gauge_->setValue(0);
        gauge_->hide();
    }
}
