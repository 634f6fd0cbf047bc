/*
 * Builds the widgets that report on a running command and passes the command's texts, pictures and
 * positions on to them. The constructor makes them all as children of the list panel or of one
 * another, so Qt deletes them with their parents and the class keeps plain pointers.
 * PlaceWorkPanelContents must run whenever the processing panel changes size, as no layout places
 * the picture and gauge in it. The gauge setters leave painting to the event loop, while the Paint
 * methods repaint at once, so that progress shows even while a command keeps the loop waiting.
 */
#include "main/window/WorkDisplay.h"

#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// child fills owner, within margin.
void Fill(QWidget* owner, QWidget* child, int margin = 0)
{
    // A layout made with an owner installs itself there, and a widget can have only one, so call
    // this once for each owner. The child then follows the owner's size by itself.
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);
    column->addWidget(child);
}

}  // namespace

WorkDisplay::WorkDisplay(QWidget* listPanel)
{
    infoPanel_ = Named(new TPanel(QString(), listPanel), "Panel14");
    infoPanel_->setFrameShape(QFrame::Box);
    infoPanel_->SetColors(QColor(0xff, 0xfb, 0xe6), Qt::black);
    infoPanel_->resize(220, 44);
    infoLabel_ = Named(new QLabel(infoPanel_), "InfoLabel");
    infoLabel_->setAlignment(Qt::AlignCenter);
    Fill(infoPanel_, infoLabel_, 4);
    infoPanel_->hide();

    workPanel_ = Named(new TPanel(QStringLiteral("P r o c e s s i n g . . ."), listPanel), "Panel19");
    workPanel_->SetColors(QColor(0xf4, 0xf6, 0xfa), QColor(0x2d, 0x5a, 0x94));
    QFont processing = workPanel_->font();
    processing.setPointSize(processing.pointSize() + 4);
    processing.setBold(true);
    workPanel_->setFont(processing);
    picturePlace_ = Named(new QWidget(workPanel_), "Panel28");
    picture_ = Named(new TImage(picturePlace_), "Image2");
    picture_->Stretch = true;
    picture_->ShrinkByAverage = true;
    Fill(picturePlace_, picture_);
    gaugePlace_ = Named(new QWidget(workPanel_), "Panel29");
    gaugePlace_->resize(200, 18);
    pictureGauge_ = Named(new QProgressBar(gaugePlace_), "ProgressBar1");
    Fill(gaugePlace_, pictureGauge_);

    progress_ = Named(new QProgressBar(listPanel), "ProgressBar");
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(14);
    progress_->hide();
}

// In a panel of 600 by 400 the side is 400 / 2 - 30 = 170, so the picture stands at x 215 from y
// 10 to 180. A gauge place 18 high then goes to y 200 + (80 - 18) / 2 = 231. At a height of 61 or
// less the side is held at 0, and neither has any width.
void WorkDisplay::PlaceWorkPanelContents()
{
    const int height = workPanel_->height();
    const int side = std::max(0, height / 2 - 30);
    picturePlace_->setGeometry((workPanel_->width() - side) / 2, 10, side, side);
    gaugePlace_->setGeometry((workPanel_->width() - side) / 2, height / 2 + (height / 5 - gaugePlace_->height()) / 2,
                             side, gaugePlace_->height());
}

void WorkDisplay::ShowWorkPanel()
{
    workPanel_->show();
    // The panel shares its parent with the list and the message panel, so it has to be raised to
    // cover them.
    workPanel_->raise();
    workPanel_->repaint();
}

void WorkDisplay::HideWorkPanel() { workPanel_->hide(); }

QString WorkDisplay::WorkCaption() const { return workPanel_->Caption(); }

void WorkDisplay::SetWorkCaption(const QString& caption)
{
    workPanel_->SetCaption(caption);
    workPanel_->repaint();
}

// Moves the picture in and returns the stored bitmap, so that the caller can go on drawing on it
// and call PaintWorkPicture to show the result. The update here only schedules a paint.
TBitmap& WorkDisplay::ShowWorkPicture(TBitmap picture)
{
    picture_->Picture.Bitmap() = std::move(picture);
    picture_->update();
    return picture_->Picture.Bitmap();
}

void WorkDisplay::PaintWorkPicture() { picture_->repaint(); }

void WorkDisplay::ClearWorkPicture() { picture_->ClearPicture(); }

void WorkDisplay::SetProgressVisible(bool visible) { progress_->setVisible(visible); }
void WorkDisplay::SetProgressMax(int max) { progress_->setMaximum(max); }
void WorkDisplay::SetProgressPosition(int position) { progress_->setValue(position); }
void WorkDisplay::PaintProgress() { progress_->repaint(); }

void WorkDisplay::SetPictureGaugeVisible(bool visible) { pictureGauge_->setVisible(visible); }
void WorkDisplay::SetPictureGaugeMax(int max) { pictureGauge_->setMaximum(max); }
void WorkDisplay::SetPictureGaugePosition(int position) { pictureGauge_->setValue(position); }
void WorkDisplay::PaintPictureGauge() { pictureGauge_->repaint(); }

// Changes the text alone; a hidden panel stays hidden until ShowInfo.
void WorkDisplay::SetInfoText(const QString& text) { infoLabel_->setText(text); }

void WorkDisplay::ShowInfo(const QString& text)
{
    infoLabel_->setText(text);
    infoPanel_->show();
    infoPanel_->raise();
    infoPanel_->repaint();
}

void WorkDisplay::HideInfo() { infoPanel_->hide(); }
