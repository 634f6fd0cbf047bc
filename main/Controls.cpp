/*
 * Implements small painted controls and two picker dialogs on Qt widgets, converting between the
 * program's colour and font records and Qt's own. The controls keep their state in fields and draw
 * it in paintEvent, so their setters store the value and cause a repaint; input events are passed
 * to optional callbacks. The dialogs copy their public value into an embedded Qt picker when shown
 * and copy it back on closing with OK, so a caller sets the value, runs Execute and reads the
 * value after true.
 */
#include "main/Controls.h"

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

QColor ToQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& color) { return RGB(uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue())); }

QFont ToQFont(const TFont& font)
{
    QFont result(font.Name);
    // QFont accepts only point sizes above zero, so a zero or negative size becomes 8.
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
    // pointSize() is -1 for a font sized in pixels, and such a font comes back as 8 points.
    result.Size = font.pointSize() > 0 ? font.pointSize() : 8;
    result.Color = color;
    result.Style = TFontStyles((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0)
                               | (font.strikeOut() ? fsStrikeOut : 0));
    return result;
}

// --- TPanel -----------------------------------------------------------------------

TPanel::TPanel(const QString& caption, QWidget* parent)
    : QFrame(parent), caption_(caption)
{
}

void TPanel::SetCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
}

void TPanel::SetColors(const QColor& background, const QColor& text)
{
    // An invalid colour means keep: that palette role stays as it is, and so does the auto fill
    // for the background.
    QPalette colours = palette();
    if (background.isValid()) {
        colours.setColor(QPalette::Window, background);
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
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

void TPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (OnResize)
        OnResize();
}

// --- TShape -----------------------------------------------------------------------

TShape::TShape(QWidget* parent)
    : QWidget(parent)
{
}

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
    // With a 1-pixel pen drawRect covers one pixel more than the rectangle each way, so the right
    // and bottom lines would be clipped without the -1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- TImage -----------------------------------------------------------------------

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
}

// Gives the picture's place in widget coordinates. Without Stretch it keeps its own size, and
// Center then gives a negative offset when the picture is larger than the control; Proportional
// counts only together with Stretch. A 400x300 picture in a 200x200 control, stretched in
// proportion and centred, compares 400 * 200 with 300 * 200, takes the full width, gets the height
// 300 * 200 / 400 = 150 and the top 25.
TRect TImage::DestRect() const
{
    const int pw = Picture.Width();
    const int ph = Picture.Height();
    const int w = width();
    const int h = height();
    if (pw <= 0 || ph <= 0)
        return {};
    int dw = pw;
    int dh = ph;
    if (Stretch) {
        if (!Proportional) {
            dw = w;
            dh = h;
        } else if (int64_t(pw) * h > int64_t(ph) * w) {
            dw = w;
            // Multiplying in 64 bits before dividing avoids overflow and loses less than a pixel.
            dh = int(int64_t(ph) * w / pw);
        } else {
            dh = h;
            dw = int(int64_t(pw) * h / ph);
        }
    }
    const int left = Center ? (w - dw) / 2 : 0;
    const int top = Center ? (h - dh) / 2 : 0;
    return Bounds(left, top, dw, dh);
}

void TImage::ClearPicture()
{
    Picture.SetGraphic(nullptr);
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (Background.isValid())
        painter.fillRect(rect(), Background);
    TGraphic* graphic = Picture.Graphic();
    if (!graphic || graphic->Empty())
        return;
    const TRect dest = DestRect();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Bitmaps go straight to drawImage; other graphics draw themselves through a TCanvas made on
    // the same painter.
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) {
        painter.drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), bitmap->ToQImage());
        return;
    }
    try {
        TCanvas canvas(painter);
        graphic->Draw(canvas, dest);
    } catch (const Exception&) {
        // A picture that cannot be drawn leaves the control empty.
    }
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown)
        OnMouseDown(event->button(), int(event->position().x()), int(event->position().y()));
}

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

void TImage::mouseDoubleClickEvent(QMouseEvent*)
{
    if (OnDblClick)
        OnDblClick();
}

// --- Colour and font dialogs ----------------------------------------------------------

namespace {

// OK and Cancel under a picker embedded in a form.
void AddOkCancel(TForm& form, QVBoxLayout* layout)
{
    auto* ok = new TButton(QStringLiteral("OK"), &form);
    ok->ModalResult = mrOk;
    ok->setDefault(true);
    auto* cancel = new TButton(QStringLiteral("Cancel"), &form);
    cancel->ModalResult = mrCancel;
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
}

} // namespace

TColorDialog::TColorDialog(QWidget* parent)
    : TForm(parent)
{
    setWindowTitle(QStringLiteral("Color"));
    auto* layout = new QVBoxLayout(this);
    picker_ = new QColorDialog(this);
    // As a plain widget the Qt dialog sits in the form's layout instead of opening its own window.
    picker_->setWindowFlags(Qt::Widget);
    // Qt's own buttons are off because AddOkCancel supplies ones with a ModalResult, and a native
    // dialog could not be embedded.
    picker_->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    layout->addWidget(picker_);
    AddOkCancel(*this, layout);
}

bool TColorDialog::Execute() { return ShowModal() == mrOk; }

void TColorDialog::SetShownColor(TColor color) { picker_->setCurrentColor(ToQColor(color)); }

void TColorDialog::FormShow() { SetShownColor(Color); }

void TColorDialog::FormCloseQuery(bool&)
{
    // After Cancel the field keeps its old value, so the next FormShow starts from it again.
    if (ModalResult == mrOk)
        Color = FromQColor(picker_->currentColor());
}

TFontDialog::TFontDialog(QWidget* parent)
    : TForm(parent)
{
    setWindowTitle(QStringLiteral("Font"));
    Font.Style = fsBold;
    auto* layout = new QVBoxLayout(this);
    picker_ = new QFontDialog(this);
    picker_->setWindowFlags(Qt::Widget);
    picker_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    layout->addWidget(picker_);
    AddOkCancel(*this, layout);
}

bool TFontDialog::Execute() { return ShowModal() == mrOk; }

void TFontDialog::SetShownFont(const TFont& font)
{
    picker_->setCurrentFont(ToQFont(font));
    // QFont carries no colour, so it is held here and given back by FormCloseQuery.
    shownColor_ = font.Color;
}

void TFontDialog::FormShow() { SetShownFont(Font); }

void TFontDialog::FormCloseQuery(bool&)
{
    if (ModalResult == mrOk)
        Font = FromQFont(picker_->currentFont(), shownColor_);
}
