#pragma once
// Small controls of the main window and its dialogs: a panel with a centred
// caption, a shape, the picture control with stretch and centring, and the
// colour and font dialogs that run through the modal seam.

#include "platform/forms/FirstShow.h"
#include "platform/forms/Forms.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/Types.h"

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QString>
#include <functional>

class QColorDialog;
class TBitmap;
class QComboBox;
class QFontDialog;

// Gives a control its name (the name tests and other code find it by).
template <class T>
T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// A platform colour (system colours resolved) as a Qt colour.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
// A platform font as a Qt font, and back (the colour travels apart).
QFont ToQFont(const TFont& font);
TFont FromQFont(const QFont& font, TColor color);

// A panel: a frame that draws its caption centred, as the platform's panels do.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(const QString& caption = QString(), QWidget* parent = nullptr);
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // Background and caption colours; an invalid colour keeps the palette's.
    void SetColors(const QColor& background, const QColor& text);
    // Called after the panel changed its size.
    std::function<void()> OnResize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString caption_;
};

// A rectangle drawn with a pen and a brush (the preferences' colour samples).
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget* parent = nullptr);
    TColor PenColor = clBlack;
    TColor BrushColor = clWhite;
    void SetColors(TColor pen, TColor brush);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The picture control: holds a picture and shows it at its own size, centred,
// or, with Stretch, fitted into the control with its proportions kept. A
// bitmap is scaled smoothly from its rows once; the scaled image is kept while
// the bitmap and the size it is shown at stay the same.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);
    TPicture Picture;
    bool Stretch = false;
    bool Center = true;
    bool Proportional = true;
    // A 24 or 32-bit opaque bitmap shown at half its size or less is painted
    // from the average of the pixels each screen pixel covers, made in one
    // pass over its rows, instead of smooth scaling.
    bool ShrinkByAverage = false;
    // Background painted where the picture leaves room; invalid: none.
    QColor Background;
    // Where the picture is drawn in the control.
    TRect DestRect() const;
    // Where a picture of that size would be drawn.
    TRect DestRectFor(int pictureWidth, int pictureHeight) const;
    void ClearPicture();
    // Called on presses, moves and releases with the position in the control.
    std::function<void(Qt::MouseButton, int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton, int x, int y)> OnMouseUp;
    std::function<void()> OnDblClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool painting_ = false;
    // The bitmap scaled to the size it is shown at, and what it was made from.
    struct Scaled {
        const TGraphic* graphic = nullptr;
        uint64_t version = 0;
        QImage image;
    };
    const QImage& ScaledBitmap(const TBitmap& bitmap, const QSize& size);
    Scaled scaled_;
};

// The colour dialog: Execute shows it modally through the seam; on OK Color is
// the chosen colour, which the dialog keeps for its next run.
class TColorDialog : public TForm {
    Q_OBJECT
public:
    explicit TColorDialog(QWidget* parent = nullptr);
    TColor Color = clBlack;
    bool Execute();
    // The colour shown in the dialog while it is open (a script sets it).
    void SetShownColor(TColor color);
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    // The picker, made when the dialog is first shown or set.
    OnDemand<QColorDialog> picker_;
};

// The font dialog: Execute shows it modally; on OK Font is the chosen font and
// colour. OK without a change of the face keeps Font as it was, also where the
// desktop has no such face and shows a substitute.
class TFontDialog : public TForm {
    Q_OBJECT
public:
    explicit TFontDialog(QWidget* parent = nullptr);
    TFont Font;
    bool Execute();
    // The font and colour shown while the dialog is open (a script sets them).
    void SetShownFont(const TFont& font);
    // The colour shown in the "Color" list.
    void SetShownColor(TColor color);
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

    QComboBox* ColorCombo;
    // The font chooser above the colour list, made when the dialog is first
    // shown or set, or when something reads it before.
    QFontDialog& Picker() { return picker_.Get(); }
    // The chooser is made before the dialog takes its size on the screen.
    void setVisible(bool visible) override;

private:
    OnDemand<QFontDialog> picker_;
    QFont shownFont_;
};
