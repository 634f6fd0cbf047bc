/*
 * Paints the small controls and runs the colour and font dialogs, converting between platform and
 * Qt colours and fonts on the way. The picture control first works out a destination rectangle,
 * then paints a bitmap from a cached scaled image, while other graphics draw themselves through a
 * canvas. Both dialogs build their Qt picker on demand, load it from Color or Font in FormShow,
 * and write the choice back in FormCloseQuery only when the modal result is OK.
 */
#include "platform/forms/Controls.h"

#include "platform/core/SysUtils.h"
#include "platform/forms/Embedded.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Shrink.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

QColor ToQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& color)
{
    // The alpha of the Qt colour is dropped.
    return RGB(uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()));
}

QFont ToQFont(const TFont& font)
{
    QFont result(font.Name);
    // Qt accepts only point sizes above zero, so zero and negative sizes become 8.
    result.setPointSize(font.Size > 0 ? font.Size : 8);
    result.setBold(font.Style & fsBold);
    result.setItalic(font.Style & fsItalic);
    result.setUnderline(font.Style & fsUnderline);
    result.setStrikeOut(font.Style & fsStrikeOut);
    return result;
}

TFont FromQFont(const QFont& font, TColor color)
{
    TFont result;
    result.Name = font.family();
    // pointSize() is -1 for a font whose size was set in pixels.
    result.Size = font.pointSize() > 0 ? font.pointSize() : 8;
    result.Color = color;
    result.Style = TFontStyles((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0)
                               | (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0));
    return result;
}

// --- TPanel -----------------------------------------------------------------------

TPanel::TPanel(const QString& caption, QWidget* parent) : QFrame(parent), caption_(caption) {}

void TPanel::SetCaption(const QString& caption)
{
    // Setting the same caption again costs no repaint.
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
}

void TPanel::SetColors(const QColor& background, const QColor& text)
{
    QPalette colours = palette();
    if (background.isValid()) {
        colours.setColor(QPalette::Window, background);
        // Without this Qt does not fill a child widget with its Window colour. It stays on for
        // later calls.
        setAutoFillBackground(true);
    }
    if (text.isValid())
        colours.setColor(QPalette::WindowText, text);
    setPalette(colours);
}

void TPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (caption_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // contentsRect leaves out the frame, so the caption is centred in the area inside it.
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

void TPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (OnResize)
        OnResize();
}

// --- TShape -----------------------------------------------------------------------

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::SetColors(TColor pen, TColor brush)
{
    PenColor = pen;
    BrushColor = brush;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(ToQColor(PenColor), 1));
    painter.setBrush(ToQColor(BrushColor));
    // A one-pixel pen puts the right and bottom lines just beyond the rectangle's size, so a 20 x
    // 10 control draws a 19 x 9 rectangle to keep all four lines inside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- TImage -----------------------------------------------------------------------

TImage::TImage(QWidget* parent) : QWidget(parent) {}

TRect TImage::DestRect() const { return DestRectFor(Picture.Width(), Picture.Height()); }

TRect TImage::DestRectFor(int pw, int ph) const
{
    const int w = width();
    const int h = height();
    if (pw <= 0 || ph <= 0)
        return {};
    int dw = pw;
    int dh = ph;
    if (Stretch) {
        // The cross products compare the two aspect ratios without dividing, in 64 bits so that
        // large sizes do not overflow. A 400 x 200 picture in a 100 x 100 control gives 40000 >
        // 20000: the width is filled, the height becomes 200 * 100 / 400 = 50, and centring puts
        // the top at 25.
        if (!Proportional) {
            dw = w;
            dh = h;
        } else if (int64_t(pw) * h > int64_t(ph) * w) {
            dw = w;
            // The division rounds down and can reach zero: a 1000 x 1 picture in a 100 x 100
            // control gets height 0. paintEvent handles such an empty place for bitmaps.
            dh = int(int64_t(ph) * w / pw);
        } else {
            dh = h;
            dw = int(int64_t(pw) * h / ph);
        }
    }
    // A picture larger than the control gets a negative offset when centred, so its middle shows:
    // 300 pixels in a width of 100 start at -100.
    const int left = Center ? (w - dw) / 2 : 0;
    const int top = Center ? (h - dh) / 2 : 0;
    return Bounds(left, top, dw, dh);
}

void TImage::ClearPicture()
{
    Picture.SetGraphic(nullptr);
    // The cache knows its bitmap only by address, version and size, so it is dropped together with
    // the picture, which also releases the scaled pixels.
    scaled_ = Scaled();
    update();
}

// Returns the cached image when the bitmap's address, its content version and the size all match,
// and rebuilds it otherwise. The reference points into scaled_, so it holds only until the next
// rebuild or ClearPicture.
const QImage& TImage::ScaledBitmap(const TBitmap& bitmap, const QSize& size)
{
    const uint64_t version = bitmap.ContentVersion();
    if (scaled_.graphic == &bitmap && scaled_.version == version && scaled_.image.size() == size)
        return scaled_.image;
    const bool alpha = bitmap.HasAlpha();
    const bool rowFormat = bitmap.PixelFormat() == pf24bit || bitmap.PixelFormat() == pf32bit;
    // Both sides must shrink to half or less: 1000 x 800 shown at 500 x 400 is averaged, while at
    // 501 x 400 it is scaled smoothly, since 1002 > 1000.
    if (ShrinkByAverage && !alpha && rowFormat && size.width() * 2 <= bitmap.Width()
        && size.height() * 2 <= bitmap.Height()) {
        QImage image
            = ShrinkBitmap(bitmap, size.width(), size.height()).RowImage().convertToFormat(QImage::Format_RGB32);
        scaled_ = {&bitmap, version, std::move(image)};
        return scaled_.image;
    }
    // 24 and 32 bits are painted straight from the rows, a 32-bit bitmap with
    // alpha blended over what lies below; other formats through a 32-bit copy.
    QImage rows;
    // This QImage wraps the bitmap's own rows without copying them, so it may be used only while
    // the bitmap lives.
    if (alpha)
        rows = QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.BytesPerRow(), QImage::Format_ARGB32);
    else
        rows = bitmap.RowImage();
    if (rows.isNull())
        rows = bitmap.ToQImage();
    QImage image(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and a picture with alpha is blended over whatever is
    // there.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image it paints on is moved into the cache.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), rows);
    }
    scaled_ = {&bitmap, version, std::move(image)};
    return scaled_.image;
}

void TImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TGraphic* graphic = Picture.Graphic();
    const bool shown = graphic && !graphic->Empty();
    const TRect dest = shown ? DestRect() : TRect{};
    const QRect place(dest.Left, dest.Top, dest.Width(), dest.Height());
    const auto* bitmap = dynamic_cast<const TBitmap*>(graphic);
    if (shown && bitmap) {
        // The control may have no area, or the fitted picture may have rounded down to none. No
        // image can be scaled to that size, so only the background is painted.
        if (place.isEmpty()) {
            if (Background.isValid())
                painter.fillRect(rect(), Background);
            return;
        }
        const QImage& scaled = ScaledBitmap(*bitmap, place.size());
        // An opaque picture covers its place: the background goes round it.
        if (Background.isValid()) {
            // ScaledBitmap gives an alpha format only to bitmaps with alpha. Those need the
            // background beneath them as well, because it shows through.
            const QRegion ground = scaled.hasAlphaChannel() ? QRegion(rect()) : QRegion(rect()).subtracted(place);
            for (const QRect& part : ground)
                painter.fillRect(part, Background);
        }
        painter.drawImage(place.topLeft(), scaled);
        return;
    }
    if (Background.isValid())
        painter.fillRect(rect(), Background);
    if (!shown)
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A picture that changes by itself (an animation) is shown again on its
    // change notice; notices raised while it is being drawn here are not.
    graphic->OnChange = [this](void*) {
        // Without this test a notice raised by Draw would request another paint during each paint,
        // and the control would repaint without end.
        if (!painting_)
            update();
    };
    painting_ = true;
    try {
        TCanvas canvas(painter);
        graphic->Draw(canvas, dest);
    } catch (const Exception&) {
        // A picture that cannot be drawn leaves the control empty.
    }
    painting_ = false;
}

// The base handler is not called in the mouse methods, so the event stays accepted and does not
// pass on to the parent widget.
void TImage::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown)
        OnMouseDown(event->button(), int(event->position().x()), int(event->position().y()));
}

// Qt sends moves only while a button is held, unless mouse tracking is on. During such a drag the
// position can lie outside the control, with negative values too.
void TImage::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(int(event->position().x()), int(event->position().y()));
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp)
        OnMouseUp(event->button(), int(event->position().x()), int(event->position().y()));
}

// The second press of a double click arrives here instead of in mousePressEvent, so OnMouseDown
// runs once for the pair and OnMouseUp twice.
void TImage::mouseDoubleClickEvent(QMouseEvent*)
{
    if (OnDblClick)
        OnDblClick();
}

// --- Colour and font dialogs ----------------------------------------------------------

namespace {

// The colours of the font dialog's "Color" list.
struct NamedColour {
    const char* name;
    TColor color;
};

// SetShownColor fills the list in this order.
constexpr NamedColour FontColours[] = {
    {"Black", clBlack},   {"Maroon", clMaroon},   {"Green", clGreen}, {"Olive", clOlive},
    {"Navy", clNavy},     {"Purple", clPurple},   {"Teal", clTeal},   {"Gray", clGray},
    {"Silver", clSilver}, {"Red", clRed},         {"Lime", clLime},   {"Yellow", clYellow},
    {"Blue", clBlue},     {"Fuchsia", clFuchsia}, {"Aqua", clAqua},   {"White", clWhite},
};

QIcon Swatch(TColor color)
{
    QPixmap swatch(16, 12);
    swatch.fill(ToQColor(color));
    return QIcon(swatch);
}

}  // namespace

TColorDialog::TColorDialog(QWidget* parent)
    : TForm(parent), picker_([this] {
          auto* picker = new EmbeddedDialog<QColorDialog>(*this);
          // The form has its own OK and Cancel, and a native dialog would be a window of its own
          // that cannot sit in the layout.
          picker->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
          // The picker is built after the constructor has set the box layout, which the cast
          // relies on. Index 0 puts it above the button row.
          static_cast<QBoxLayout*>(layout())->insertWidget(0, picker);
          return picker;
      })
{
    setWindowTitle(QStringLiteral("Color"));
    AddOkCancel(*this, new QVBoxLayout(this));
}

bool TColorDialog::Execute() { return ShowModal() == mrOk; }

// Changes only what the picker shows; Color follows when the dialog closes with OK.
void TColorDialog::SetShownColor(TColor color) { picker_.Get().setCurrentColor(ToQColor(color)); }

void TColorDialog::FormShow() { SetShownColor(Color); }

void TColorDialog::FormCloseQuery(bool&)
{
    // After Cancel, Color keeps its value, and the next run starts from it again.
    if (ModalResult == mrOk)
        Color = FromQColor(picker_.Get().currentColor());
}

TFontDialog::TFontDialog(QWidget* parent)
    : TForm(parent), picker_([this] {
          // The chooser heads the dialog, in the layout and in the Tab order.
          auto* picker = new EmbeddedDialog<QFontDialog>(*this);
          picker->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
          static_cast<QBoxLayout*>(layout())->insertWidget(0, picker);
          // Qt appends new widgets to the end of the Tab order, so the late-built chooser would
          // otherwise come after the Cancel button.
          FocusBefore(picker, ColorCombo);
          return picker;
      })
{
    setWindowTitle(QStringLiteral("Font"));
    Font.Style = fsBold;
    auto* layout = new QVBoxLayout(this);
    auto* colourRow = new QHBoxLayout;
    auto* colourLabel = new QLabel(QStringLiteral("Color:"), this);
    ColorCombo = Named(new QComboBox(this), "ColorCombo");
    colourLabel->setBuddy(ColorCombo);
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(ColorCombo);
    colourRow->addStretch();
    layout->addLayout(colourRow);
    AddOkCancel(*this, layout);
}

bool TFontDialog::Execute() { return ShowModal() == mrOk; }

void TFontDialog::setVisible(bool visible)
{
    // Called only to have the chooser built; hiding the dialog does not build one.
    if (visible)
        Picker();
    TForm::setVisible(visible);
}

void TFontDialog::SetShownFont(const TFont& font)
{
    // A QFont carries no colour, so the font goes to the chooser and its colour to the list.
    Picker().setCurrentFont(ToQFont(font));
    SetShownColor(font.Color);
}

void TFontDialog::SetShownColor(TColor color)
{
    // The sixteen colours, and the shown one first when it is none of them.
    ColorCombo->clear();
    // This extra entry ensures that the search at the end finds a match for whatever colour is
    // given.
    if (std::none_of(std::begin(FontColours), std::end(FontColours),
                     [color](const NamedColour& c) { return c.color == color; }))
        ColorCombo->addItem(Swatch(color), QStringLiteral("Custom"), QVariant::fromValue(uint32_t(color)));
    for (const NamedColour& colour : FontColours)
        ColorCombo->addItem(Swatch(colour.color), QString::fromLatin1(colour.name),
                            QVariant::fromValue(uint32_t(colour.color)));
    // The entries are stored as uint32_t and searched for as uint32_t, so equal colours compare
    // equal.
    ColorCombo->setCurrentIndex(ColorCombo->findData(QVariant::fromValue(uint32_t(color))));
}

void TFontDialog::FormShow()
{
    // Must run before the chooser is read back, because its answer, not Font, is what
    // FormCloseQuery compares with.
    SetShownFont(Font);
    // What the dialog shows of Font: the desktop may substitute another face.
    shownFont_ = Picker().currentFont();
}

void TFontDialog::FormCloseQuery(bool&)
{
    if (ModalResult != mrOk)
        return;
    // Only what the user changed is taken: the face, the size and the style each
    // stay as stored while the dialog shows them as it opened (a face this
    // desktop lacks shows as a substitute without its style).
    const TColor color = TColorOf(ColorCombo->currentData().toUInt());
    const TFont chosen = FromQFont(Picker().currentFont(), color);
    // Both sides go through the same conversion, so a difference can come only from the chooser.
    // If Font names a missing face and the user changes just the size from 8 to 10, the
    // substitute's name is equal on both sides: Font.Name stays and Font.Size becomes 10.
    const TFont shown = FromQFont(shownFont_, color);
    if (chosen.Name != shown.Name)
        Font.Name = chosen.Name;
    if (chosen.Size != shown.Size)
        Font.Size = chosen.Size;
    if (chosen.Style != shown.Style)
        Font.Style = chosen.Style;
    // The list holds the exact colour value, so it needs no comparison with what was shown.
    Font.Color = color;
}
