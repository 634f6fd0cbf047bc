#pragma once
// TTextForm, "Add Text to Image": the focused picture fitted into a preview on
// which a framed text box is placed and sized with the mouse and the date is
// placed by its alignment and layout; the settings it closes with stamp every
// selected picture at its own scale (AddTextToImage).

#include "editing/pixels/TextStamp.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Types.h"

#include <QWidget>
#include <functional>
#include <memory>

class PreviewDoor;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class ShownFolderDoor;
class TBitmap;
class TColorDialog;
class TFontDialog;
class TImage;
class TPanel;
class TRadioGroup;

// The shape kinds of the text box's frame.
enum : uint8_t { stRectangle = 0, stRoundRect = 2 };

// The text box's frame and fill as the form shows it.
class TTextBoxShape : public QWidget {
    Q_OBJECT
public:
    explicit TTextBoxShape(QWidget* parent = nullptr);
    TPen Pen;
    TBrush Brush;
    uint8_t Shape = stRoundRect;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What the dialog hands to the command: positions and sizes in preview pixels.
struct TextStampValues {
    TColor StampFillColor = clWhite;
    TColor StampFrameColor = 0x8000;
    uint8_t StampBrushStyle = bsSolid;
    int StampBoxLeft = 0;
    int StampBoxTop = 0;
    int StampBoxWidth = 0;
    int StampBoxHeight = 0;
    uint8_t StampShape = stRoundRect;
    double StampScale = 1;
    int StampPreviewWidth = 1;
    int StampPenWidth = 1;
    uint8_t StampPenStyle = psSolid;
    QString StampFontName;
    uint8_t StampFontCharset = 1;
    TColor StampFontColor = clBlack;
    int StampFontHeight = 0;
    TFontStyles StampFontStyle = 0;
    int StampLayout = 1;
    int StampAlignment = 1;
    QString StampText;
    QString StampDate;
    int StampDateLeft = 0;
    int StampDateTop = 0;
    int StampDateFontHeight = 0;
    TColor StampDateColor = 0xFF00;
};
extern TextStampValues TextStamp;

class TTextForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TTextForm(QWidget* parent = nullptr);
    ~TTextForm() override;
    // The shown folder whose focused entry's date the stamp offers, and the preview it draws on.
    void UseDoors(ShownFolderDoor& folder, PreviewDoor& preview)
    {
        folder_ = &folder;
        preview_ = &preview;
    }

    // The controls are made with the window's first show.
    TPanel* Panel1;         // the preview's panel
    TImage* Image1;         // the preview
    QLabel* DateLabel;      // the date as it will be placed
    QWidget* Panel2;        // the text box
    TTextBoxShape* Shape1;  // its frame and fill
    QLabel* TextLabel;      // its text, word-wrapped
    QWidget* Panel4;        // the settings column
    QLabel* Label5;         // the main window's file-name title
    QCheckBox* CheckBox1;   // "Add Text..."
    QCheckBox* CheckBox2;   // "Add Date..."
    QWidget* Panel3;        // the text settings
    QWidget* Panel5;        // the date settings
    QLineEdit* Edit1;       // the text
    TButton* SpeedButton1;  // "Font"
    TRadioGroup* AlignGroup;
    TRadioGroup* LayoutGroup;
    TRadioGroup* BorderRadioGroup;
    QLineEdit* Edit2;  // "Border Width"
    QSpinBox* UpDown1;
    TButton* SpeedButton2;  // "Border Color"
    QLabel* Label4;         // its swatch
    TRadioGroup* FillRadioGroup;
    TButton* SpeedButton3;     // "Fill Color"
    QLabel* Label3;            // its swatch
    TRadioGroup* RadioGroup3;  // "Date Alignment"
    TRadioGroup* RadioGroup1;  // "Date Layout"
    TButton* BitBtn2;          // "Date Color"
    QLabel* Label1;            // its swatch
    TBitBtn* BitBtn7;          // "Owerwrite", modal result 1
    TBitBtn* BitBtn5;          // "Save To...", modal result 10
    TBitBtn* BitBtn1;          // Cancel
    TFontDialog* FontDialog1;
    TColorDialog* ColorDialog1;  // fill
    TColorDialog* ColorDialog2;  // border
    TColorDialog* ColorDialog3;  // date

    // The text's font as the label shows it and the stamp draws it.
    StampFont TextFont;
    // The date's font in the preview: the canvas's face, a cell height of the
    // preview's height div 30.
    StampFont DateFont;

    // The fitted preview, from showing to closing.
    std::unique_ptr<TBitmap> TextPreviewBitmap;
    // The drag state of the text box.
    bool BoxMoving = false;
    bool BoxDragLeft = false;
    bool BoxDragRight = false;
    bool BoxDragTop = false;
    bool BoxDragBottom = false;
    bool BoxGoingLeft = false;
    bool BoxGoingRight = false;
    bool BoxGoingUp = false;
    bool BoxGoingDown = false;
    int BoxLastX = 0;
    int BoxLastY = 0;

    // How the stamp writes its two texts on the picture; a test may watch them.
    std::function<void(TBitmap&, int left, int top, int right, int alignment, const StampFont&, const QString&)>
        DrawText = DrawWrappedText;
    std::function<void(TBitmap&, int x, int y, const StampFont&, const QString&)> DrawDate = DrawLineText;

    void FormShow() override;
    void FormClose() override;
    // Fits the picture into the preview and sets StampDate.
    void FitPreviewBitmap(TBitmap& bitmap);
    // Draws the box, its text and the date on a full-size picture, scaled by
    // its width over PreviewWidth, as the two check boxes ask.
    void AddTextToImage(const QString& Date, const QString& Text, TBitmap& Bitmap, int DateLeft, int DateTop,
                        int DateFontHeight, int PreviewWidth, int FontHeight, int PenWidth, int BoxLeft, int BoxTop,
                        int BoxWidth, int BoxHeight, int Layout, int Alignment, TColor DateColor, TColor FillColor,
                        TColor FrameColor, TColor FontColor, uint8_t Shape, uint8_t BrushStyle, const QString& FontName,
                        uint8_t FontCharset, TFontStyles FontStyle, uint8_t PenStyle);

    void FillRadioGroupClick();
    void BorderRadioGroupClick();
    void AlignGroupClick();
    void LayoutGroupClick();
    void CheckBox1Click();
    void CheckBox2Click();
    void SpeedButton1Click();  // "Font"
    void SpeedButton2Click();  // "Border Color"
    void SpeedButton3Click();  // "Fill Color"
    void BitBtn2Click();       // "Date Color"
    void UpDown1Click();
    // Places the date in the preview by its alignment and layout.
    void PlaceDate();
    // The text box's mouse handling, in TextLabel's coordinates.
    void TextLabelMouseDown(int x, int y);
    void TextLabelMouseMove(int x, int y);
    void TextLabelMouseUp();

    // "Owerwrite" is offered only where the files may be written over.
    void AllowOverwrite(bool allowed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls, made with the first show.
    void BuildContents();
    void ApplyTextFont();
    void SetSwatch(QLabel* swatch, TColor colour);
    // The cursor of a point of the box: its grips or the move cursor.
    Qt::CursorShape CursorAt(int x, int y) const;
    ShownFolderDoor* folder_ = nullptr;
    PreviewDoor* preview_ = nullptr;
};

// The shown folder's focused entry's file date as "dd.mm.yyyy" (that of no
// date without a folder); a date text that cannot be read raises the
// platform's conversion error.
QString FocusedEntryDate(ShownFolderDoor* folder);
