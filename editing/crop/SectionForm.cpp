/*
 * Shows the focused picture shrunk to fit a fixed paint box with a cutting grid over it, and cuts
 * the full-size picture when the dialog is accepted. FormShow takes the picture and prepares three
 * bitmaps: the full-size source_, the fitted preview_ and working_, which is preview_ with the
 * grid drawn on it. A change of either spin edit rebuilds working_ through WidthEditChange, and
 * PaintBox1Paint only puts it on the screen. FormCloseQuery cuts source_, not the preview, into
 * the caller's SectionList; FormClose then drops the bitmaps.
 */
#include "editing/crop/SectionForm.h"

#include "editing/pixels/AreaPixels.h"
#include "editing/roads/BatchRoad.h"
#include "editing/roads/ResultSaving.h"
#include "editing/roads/SingleImageRoad.h"
#include "main/catalogue/StretchGraphic.h"
#include "main/dialogs/DialogShared.h"
#include "main/dialogs/NameKeyFilter.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/forms/Controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int BoxWidth = 512;
constexpr int BoxHeight = 407;
constexpr int MaxCells = 20;

}  // namespace

// The longer side is fitted first. With the 512 x 407 box, a 4000 x 1000 picture gives 512 x 128,
// and a 600 x 800 one gives 305 x 407, since fractions are cut off.
QSize FittedSize(int width, int height, int boxWidth, int boxHeight)
{
    // A picture without an area has no proportion; returning here also keeps the division below
    // away from a zero height.
    if (width < 1 || height < 1)
        return QSize(1, 1);
    // In extended precision, as the platform computes the proportion.
    const long double x = static_cast<long double>(width) / height;
    int w, h;
    if (x > 1) {
        w = boxWidth;
        h = int(boxWidth / x);
    } else {
        h = boxHeight;
        w = int(x * boxHeight);
    }
    // A picture only slightly wider than high can still be too high at the full box width: 1000 x
    // 800 first gives 512 x 409, so the height is set to 407 and the width worked out again as
    // 508.
    if (h > boxHeight) {
        h = boxHeight;
        w = int(x * h);
    }
    // A very narrow picture can be cut down to 0 here (1 x 2000 gives a width of 0.2), so each
    // side is raised to 1.
    return QSize(std::max(1, w), std::max(1, h));
}

TSectionForm::TSectionForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("SectionForm"));
    setWindowTitle(QStringLiteral("Section Image (only one Image)"));
}

void TSectionForm::BuildContents()
{
    auto* layout = new QHBoxLayout(this);
    PaintBox1 = Named(new TPaintBox(this), "PaintBox1");
    PaintBox1->setFixedSize(BoxWidth, BoxHeight);
    // The grey fill covers the whole box before the picture, because the fitted picture usually
    // leaves margins that would otherwise not be painted.
    PaintBox1->OnPaint = [this](QPainter& painter) {
        painter.fillRect(PaintBox1->rect(), QColor(0x80, 0x80, 0x80));
        PaintBox1Paint(painter);
    };
    layout->addWidget(PaintBox1);

    auto* side = new QVBoxLayout;
    auto* quantity = new QGroupBox(QStringLiteral("1. Select quantity"), this);
    auto* grid = new QGridLayout(quantity);
    const auto spin = [this](const char* name) {
        auto* edit = Named(new QSpinBox(this), name);
        edit->setRange(1, MaxCells);
        // The value goes in before the signal is connected, so building the form starts no
        // drawing.
        edit->setValue(2);
        connect(edit, &QSpinBox::valueChanged, this, [this] { WidthEditChange(); });
        return edit;
    };
    WidthEdit = spin("WidthEdit");
    HeightEdit = spin("HeightEdit");
    grid->addWidget(new QLabel(QStringLiteral("Column:"), quantity), 0, 0);
    grid->addWidget(WidthEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Row:"), quantity), 1, 0);
    grid->addWidget(HeightEdit, 1, 1);
    const char* readOuts[] = {" Frames:", " Frame Width: ", " Frame Height:", " Last Width:", " Last Height:"};
    // Addresses of the members, so that the loop can fill them in. The three arrays run in step:
    // the same index gives the caption, the member and the object name, and the loop's 5 must
    // match their length.
    QLabel** values[] = {&Label3, &Label6, &Label7, &Label8, &Label9};
    const char* names[] = {"Label3", "Label6", "Label7", "Label8", "Label9"};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(readOuts[i]), quantity), 2 + i, 0);
        *values[i] = Named(new QLabel(quantity), names[i]);
        grid->addWidget(*values[i], 2 + i, 1);
    }
    side->addWidget(quantity);

    auto* naming = new QGroupBox(QStringLiteral("2. Enter Images File Name"), this);
    auto* names2 = new QVBoxLayout(naming);
    names2->addWidget(new QLabel(QStringLiteral("File Name:"), naming));
    Edit1 = Named(new QLineEdit(naming), "Edit1");
    InstallKeyPressHandler(Edit1, [](QChar& key) { NameKeyPress(key); });
    names2->addWidget(Edit1);
    names2->addWidget(new QLabel(QStringLiteral("File Extensions:"), naming));
    ComboBox1 = Named(new QComboBox(naming), "ComboBox1");
    ComboBox1->addItems(FileExtensionCaptions());
    ComboBox1->setCurrentIndex(0);
    names2->addWidget(ComboBox1);
    side->addWidget(naming);
    side->addStretch();

    BitBtn8 = Named(new TBitBtn(QStringLiteral("Save To..."), this), "BitBtn8");
    BitBtn8->ModalResult = mrSaveTo;
    BitBtn3 = Named(new TBitBtn(QStringLiteral("Cancel"), this), "BitBtn3");
    BitBtn3->ModalResult = mrCancel;
    side->addWidget(BitBtn8);
    side->addWidget(BitBtn3);
    layout->addLayout(side);
    KeepEnterInEditBoxes(this);
}

TSectionForm::~TSectionForm() = default;

void TSectionForm::FormShow()
{
    TFirstShowForm::FormShow();
    Edit1->setText(QStringLiteral("Image_Frame"));
    // UseDoors has to be called before the first show, as the pointer is dereferenced here without
    // a test.
    source_ = std::make_unique<TBitmap>(PreviewSource(*mainPreview_));
    const int width = source_->Width();
    const int height = source_->Height();
    const QSize fitted = FittedSize(width, height, BoxWidth, BoxHeight);
    // The copy is shrunk, not source_, which has to stay at full size for the frame sizes and for
    // the cutting.
    preview_ = std::make_unique<TBitmap>(*source_);
    StretchGraphic(*preview_, fitted.width(), fitted.height());
    // Preview pixels for each picture pixel. A 1000 x 800 picture fitted to 508 x 407 gives 0.508
    // across; without a picture the divisor is 1, not 0.
    scaleX_ = double(preview_->Width()) / std::max(1, width);
    scaleY_ = double(preview_->Height()) / std::max(1, height);
    // No more cells than pixels, so that a frame is at least one pixel wide and high. Lowering the
    // maximum can change the value and so call WidthEditChange, which is why preview_ and the
    // scales are set before this.
    WidthEdit->setMaximum(std::clamp(width, 1, MaxCells));
    HeightEdit->setMaximum(std::clamp(height, 1, MaxCells));
    WidthEdit->setValue(2);
    HeightEdit->setValue(2);
    // Called directly because the spin edits signal only a changed value: if both already stood at
    // 2, nothing would have been drawn for the new picture.
    WidthEditChange();
}

void TSectionForm::WidthEditChange()
{
    if (!preview_)
        return;
    // Starts again from the clean preview each time, otherwise the lines of earlier grids would
    // stay in the picture.
    working_ = *preview_;
    DrawSectionGrid(working_);
    PaintBox1->update();
}

void TSectionForm::DrawSectionGrid(TBitmap& bitmap)
{
    const int width = source_ ? source_->Width() : 0;
    const int height = source_ ? source_->Height() : 0;
    const int columns = WidthEdit->value();
    const int rows = HeightEdit->value();
    // The spin edits start at 1, so neither division can meet a zero.
    const double frameWidth = double(width) / columns;
    const double frameHeight = double(height) / rows;
    Label3->setText(QString::number(columns * rows));
    Label6->setText(QString::number(int(frameWidth)));
    Label7->setText(QString::number(int(frameHeight)));
    // The last column takes the pixels left over by cutting the frame width to a whole number:
    // 1999 pixels in 10 columns give 199 each and 1999 - 9 x 199 = 208 for the last. The rows work
    // the same way.
    Label8->setText(QString::number(width - (columns - 1) * int(frameWidth)));
    Label9->setText(QString::number(height - (rows - 1) * int(frameHeight)));
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = TColor(0x808080);
    canvas.Pen.Width = 1;
    // The step is a whole number too, so the lines are evenly spaced and the rest goes to the last
    // cell: 1000 pixels in 3 columns at a scale of 0.508 put lines at 169 and 338.
    const int stepX = int(frameWidth * scaleX_);
    const int stepY = int(frameHeight * scaleY_);
    for (int l = 1; l < columns; ++l) {
        canvas.MoveTo(l * stepX, 0);
        canvas.LineTo(l * stepX, bitmap.Height());
    }
    for (int l = 1; l < rows; ++l) {
        canvas.MoveTo(0, l * stepY);
        canvas.LineTo(bitmap.Width(), l * stepY);
    }
}

void TSectionForm::PaintBox1Paint(QPainter& painter)
{
    if (working_.Empty())
        return;
    painter.drawImage((BoxWidth - working_.Width()) / 2, (BoxHeight - working_.Height()) / 2, working_.ToQImage());
}

void TSectionForm::FormCloseQuery(bool&)
{
    // Nothing is cut on Cancel, without a picture or when the caller gave no list. The closing
    // itself is never refused, as the parameter is left alone.
    if ((ModalResult != mrOk && ModalResult != mrSaveTo) || !source_ || !SectionList)
        return;
    // Pieces are numbered from 0 and appended; a list that already holds pieces keeps them.
    int k = 0;
    for (const TRect& piece :
         SectionRects(source_->Width(), source_->Height(), WidthEdit->value(), HeightEdit->value()))
        SectionList->push_back({QStringLiteral("Image_") + QString::number(k++), CopyArea(*source_, piece)});
}

void TSectionForm::FormClose()
{
    // The full-size picture is held only while the dialog is open; FormShow takes it anew.
    source_.reset();
    preview_.reset();
    working_ = TBitmap();
}

QString TSectionForm::ResultName() const { return Edit1->text(); }

int TSectionForm::ExtensionIndex() const { return ComboBox1->currentIndex(); }
