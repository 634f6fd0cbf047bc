/*
 * Blends a list of pictures into a single one, with a pie gauge for the progress. Showing the form
 * takes the selected names and starts Timer1, whose single tick loads the pictures and then blends
 * them. Releasing the blend bar or clicking the shadow box blends again from the loaded copies,
 * without reading the files. After a load SeriesImages holds either the whole series or nothing,
 * and with nothing in it BuildSeries returns at once. Closing frees the pictures and the result,
 * so the blending code checks for a close after it has let messages run.
 */
#include "editing/masks/MeanForm.h"

#include "editing/pixels/Series.h"
#include "editing/roads/ResultSaving.h"
#include "main/catalogue/Catalogue.h"
#include "main/catalogue/StretchGraphic.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/core/Limits.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QSlider>
#include <QVBoxLayout>
#include <new>

namespace {

// All the pictures of one series together: past this the series is refused
// before memory runs out.
constexpr long long SeriesPixelBudget = 2 * limits::MaxPixelCount;

// The system's error number for a call given parameters it cannot use.
constexpr int ErrorInvalidParameter = 87;

// A 24-bit picture of the graphic's size holding it.
TBitmap PictureOf(TGraphic& graphic)
{
    TBitmap bitmap(graphic.Width(), graphic.Height());
    bitmap.Canvas().Draw(0, 0, graphic);
    return bitmap;
}

// The dialog's status while it works, given back when the returned guard goes,
// after the work or its failure.
auto ShowBusy(TMeanForm& form, const QString& caption, int steps)
{
    // The caller has to keep the returned guard in a named variable until the work ends; an unused
    // return value would hide the gauge again at once.
    form.Panel1->SetCaption(caption);
    form.Panel1->repaint();
    form.Gauge1->MaxValue = steps;
    form.Gauge1->SetProgress(0);
    form.Gauge1->show();
    return qScopeGuard([&form] {
        form.Gauge1->hide();
        form.Panel1->SetCaption(QString());
    });
}

}  // namespace

TPieGauge::TPieGauge(QWidget* parent) : QWidget(parent) { setFixedSize(48, 48); }

// repaint draws at once, where update would wait for the event loop, which does not run while
// LoadSeries is reading files.
void TPieGauge::SetProgress(int progress)
{
    Progress = progress;
    repaint();
}

void TPieGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF round = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawEllipse(round);
    // The MaxValue test also prevents a division by zero when there are no steps, as with an empty
    // series.
    if (MaxValue > 0 && Progress > 0) {
        painter.setBrush(QColor(Qt::darkBlue));
        // Qt counts pie angles in sixteenths of a degree and takes a negative span as clockwise.
        // Step 1 of 4 gives -5760 / 4 = -1440, a quarter turn from the start at twelve o'clock.
        // Progress beyond MaxValue is capped at the full circle, and the long long factor keeps
        // the product from overflowing an int.
        const int span = int(-360LL * 16 * std::min(Progress, MaxValue) / MaxValue);
        painter.drawPie(round, 90 * 16, span);
    }
}

// BuildContents is only handed over here, so the control pointers must not be used until it has
// run.
TMeanForm::TMeanForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("MeanForm"));
    setWindowTitle(QStringLiteral("Create Series in One"));
    resize(560, 560);
}

void TMeanForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);

    Panel1 = Named(new TPanel(QString(), this), "Panel1");
    Panel1->SetColors(QColor(Qt::gray), QColor(Qt::white));
    QFont bold = Panel1->font();
    bold.setBold(true);
    Panel1->setFont(bold);
    Panel1->setMinimumSize(400, 300);
    Image1 = Named(new TImage(Panel1), "Image1");
    Image1->Stretch = true;
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addWidget(Image1);
    layout->addWidget(Panel1, 1);

    Label1 = Named(new QLabel(this), "Label1");
    layout->addWidget(Label1);
    auto* blendBox = new QGroupBox(QStringLiteral("Choose Blend Value"), this);
    auto* blendRow = new QHBoxLayout(blendBox);
    blendRow->addWidget(new QLabel(QStringLiteral("Blend Value"), blendBox));
    BlendBar = Named(new QSlider(Qt::Horizontal, blendBox), "BlendBar");
    BlendBar->setRange(10, 240);
    BlendBar->setValue(127);
    // The blend is made again on release, while valueChanged below only updates the number, so
    // dragging does not start a blend for each step.
    WhenReleased(BlendBar, [this](Qt::MouseButton button) { BlendBarMouseUp(button); });
    Label2 = Named(new QLabel(QStringLiteral("127"), blendBox), "Label2");
    ShadowCheckBox = Named(new QCheckBox(QStringLiteral("Shadow Effect"), blendBox), "ShadowCheckBox");
    Gauge1 = Named(new TPieGauge(blendBox), "Gauge1");
    Gauge1->hide();
    blendRow->addWidget(BlendBar, 1);
    blendRow->addWidget(Label2);
    blendRow->addWidget(ShadowCheckBox);
    blendRow->addWidget(Gauge1);
    layout->addWidget(blendBox);

    const ResultNameControls names
        = AddResultNameControls(layout, this, QStringLiteral("Enter Resulting Image File Name"), "Edit1", "BitBtn3");
    Edit1 = names.Edit;
    ComboBox1 = names.ComboBox1;
    BitBtn8 = names.BitBtn8;
    BitBtn3 = names.Cancel;

    connect(BlendBar, &QSlider::valueChanged, this, [this] { BlendBarChange(); });
    connect(ShadowCheckBox, &QCheckBox::clicked, this,
            [this] { Application->HandleExceptions([this] { ShadowCheckBoxMouseUp(); }); });
    Timer1.OnTimer = [this] { Application->HandleExceptions([this] { Timer1Timer(); }); };
}

// Touches only the timer, which is a member object; the controls may not exist if the window was
// never shown.
TMeanForm::~TMeanForm() { Timer1.Enabled = false; }

void TMeanForm::FormShow()
{
    TFirstShowForm::FormShow();
    SeriesNames.clear();
    if (folder_)
        for (const SelectedEntry& entry : folder_->SelectedEntries())
            SeriesNames.append(entry.name);
    SeriesImages.clear();
    // Starts out empty; BuildSeries gives it the size of the first picture.
    SeriesResult = std::make_unique<TBitmap>(0, 0, pf32bit);
    // There is nothing to save yet; BuildSeries enables the button after a complete blend.
    BitBtn8->setEnabled(false);
    BlendBarChange();
    Timer1.Enabled = true;
}

// The close is never refused here. The blend is freed as well, so code that needs SeriesResult has
// to take it before this runs.
void TMeanForm::FormCloseQuery(bool&)
{
    Timer1.Enabled = false;
    SeriesImages.clear();
    SeriesNames.clear();
    SeriesResult.reset();
    Label1->clear();
}

void TMeanForm::Timer1Timer()
{
    // One shot: a load that fails is reported once and the dialog stays usable.
    Timer1.Enabled = false;
    // If loading throws, BuildSeries is skipped.
    LoadSeries();
    BuildSeries();
}

void TMeanForm::BlendBarChange() { Label2->setText(QString::number(BlendBar->value())); }

void TMeanForm::BlendBarMouseUp(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        BuildSeries();
}

void TMeanForm::ShadowCheckBoxMouseUp()
{
    // Handles waiting events, such as the repaint of the clicked box, before the long blend
    // begins. One of them may close the window, hence the check that follows.
    Application->ProcessMessages();
    StopIfClosing();
    BuildSeries();
}

// Fills SeriesImages in the order of SeriesNames, showing each picture as it is read. A failure
// empties the list, so a partly loaded series is never blended.
void TMeanForm::LoadSeries()
{
    SeriesImages.clear();
    const auto busy = ShowBusy(*this, QStringLiteral("Loading..."), int(SeriesNames.size()));
    // Without a folder FormShow leaves SeriesNames empty, so the empty path is not used for
    // loading. The names are appended directly, so the folder has to end with its separator.
    const QString folder = folder_ ? folder_->ShownCatalogue().CurrentFolder() : QString();
    long long pixels = 0;
    try {
        for (int i = 0; i < SeriesNames.size(); ++i) {
            Gauge1->SetProgress(i + 1);
            Image1->Picture.LoadFromFile(folder + SeriesNames[i]);
            Image1->repaint();
            TGraphic& picture = *Image1->Picture.Graphic();
            // Widened before multiplying, so that the product is not computed as an int. The sum
            // runs over the whole series and is tested before the 24-bit copy of the current
            // picture is made.
            pixels += (long long)picture.Width() * picture.Height();
            if (pixels > SeriesPixelBudget)
                throw EOutOfResources(QStringLiteral("Out of memory: %1 pictures of this size cannot be blended")
                                          .arg(SeriesNames.size()));
            SeriesImages.push_back(std::make_unique<TBitmap>(PictureOf(picture)));
        }
    } catch (const std::bad_alloc&) {
        // The pictures loaded so far are released before the new exception and its text are
        // created.
        SeriesImages.clear();
        throw EOutOfResources(QStringLiteral("Out of memory"));
    } catch (...) {
        SeriesImages.clear();
        Image1->ClearPicture();
        throw;
    }
    Label1->setText(QString::number(SeriesImages.size()) + QStringLiteral(" images loaded"));
}

// Folds the series into one picture: the first is the base, and each later one is blended over
// what the earlier ones gave. Three pictures take two rounds; a single picture skips the loop and
// becomes the result as it is.
void TMeanForm::BuildSeries()
{
    if (SeriesImages.empty() || !SeriesResult)
        return;
    // Stays disabled if the blend throws or is stopped, because only the last line enables it
    // again.
    BitBtn8->setEnabled(false);
    const auto busy = ShowBusy(*this, QStringLiteral("Progress..."), int(SeriesImages.size()));
    Image1->ClearPicture();
    const int width = SeriesImages[0]->Width(), height = SeriesImages[0]->Height();
    SeriesResult->SetSize(width, height);
    const int value = BlendBar->value();
    // The running blend, drawn onto SeriesResult once it is complete.
    TBitmap running = *SeriesImages[0];
    for (size_t i = 0; i + 1 < SeriesImages.size(); ++i) {
        Gauge1->SetProgress(int(i) + 1);
        // Every picture is fitted to the first one's size.
        TBitmap fitted;
        const TBitmap* over = SeriesImages[i + 1].get();
        if (over->Width() != width || over->Height() != height) {
            // Stretches a copy, so the loaded picture keeps its full size for the next blend. The
            // copy lives until the end of the round, as long as the pointer to it is used.
            fitted = *over;
            if (!StretchGraphic(fitted, width, height))
                throw EOutOfResources(QStringLiteral("Out of memory"));
            over = &fitted;
        }
        if (ShadowCheckBox->isChecked()) {
            AlphaBlendBitmaps(running, *over);
            // The shadow blend leaves its outcome in the 32-bit SeriesResult; it is taken back as
            // 24-bit, the format of the loaded pictures, to be the base of the next round.
            running = *SeriesResult;
            running.SetPixelFormat(pf24bit);
        } else {
            BlendIntoBase(running, *over, value);
        }
        Application->ProcessMessages();
        // The messages just handled may include a close, which frees SeriesImages and
        // SeriesResult, so this check must come before the loop touches either again.
        StopIfClosing();
    }
    SeriesResult->Canvas().Draw(0, 0, running);
    Image1->Picture.Bitmap() = *SeriesResult;
    Image1->repaint();
    BitBtn8->setEnabled(true);
}

void TMeanForm::AlphaBlendBitmaps(const TBitmap& base, const TBitmap& over)
{
    // 32-bit copies as drawing the pictures leaves them: every pixel opaque.
    TBitmap target(base.Width(), base.Height(), pf32bit);
    target.Canvas().Draw(0, 0, const_cast<TBitmap&>(base));
    TBitmap source(over.Width(), over.Height(), pf32bit);
    source.Canvas().Draw(0, 0, const_cast<TBitmap&>(over));
    // The bar's range of 10 to 240 fits a uint8_t, so the cast loses nothing.
    if (AlphaBlend(target, source, uint8_t(BlendBar->value())))
        SeriesResult->Canvas().Draw(0, 0, target);
    else
        ShowMessage(QString::number(ErrorInvalidParameter));
    Application->ProcessMessages();
    StopIfClosing();
}

QString TMeanForm::ResultName() const { return Edit1->text(); }

void TMeanForm::SetResultName(const QString& name)
{
    // The name may be set before the first show, when Edit1 has not been made yet.
    EnsureContents();
    Edit1->setText(name);
}

int TMeanForm::ExtensionIndex() const { return ComboBox1->currentIndex(); }
