#pragma once
// TAddCanvasForm, "Add Canvas": the four border widths and the colour of Add
// Canvas, with the focused picture and a preview of it with its borders.

#include "platform/forms/FirstShowForm.h"
#include "platform/graphics/Types.h"

#include <QObject>
#include <memory>

class PreviewDoor;
class QLabel;
class QLineEdit;
class QSpinBox;
class TBitmap;
class TColorDialog;
class TImage;
class TPanel;
class TShape;

class TAddCanvasForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TAddCanvasForm(QWidget* parent = nullptr);
    ~TAddCanvasForm() override;
    // The preview whose picture the window starts from.
    void UseDoors(PreviewDoor& preview) { preview_ = &preview; }

    // The controls are made with the window's first show.
    TImage* Image1;  // the picture
    TImage* Image2;  // the picture with its borders
    QLabel* Label3;  // "Size: W= .., H= .." of the picture
    QLabel* Label4;  // the same of the result
    QLineEdit* TopEdit;
    QLineEdit* LeftEdit;
    QLineEdit* RightEdit;
    QLineEdit* BottomEdit;
    QSpinBox* TopUD;
    QSpinBox* LeftUD;
    QSpinBox* RightUD;
    QSpinBox* BottomUD;
    TShape* CanvasShape;
    TButton* CanColorBtn;    // "Color"
    TButton* ZeroCanvasBtn;  // "Zero Out"
    TBitBtn* BitBtn7;        // "Owerwrite", modal result 1
    TBitBtn* BitBtn5;        // "Save To...", modal result 10
    TBitBtn* BitBtn1;        // Cancel
    TColorDialog* ColorDialog1;

    // The border colour, kept for the run.
    TColor CanvasColor = clWhite;

    // The fitted preview without borders, from showing to closing.
    std::unique_ptr<TBitmap> CanvasPreviewBase;

    void FormShow() override;
    void FormClose() override;
    void ShowCanvasPreview();
    void ImageOperation();
    void ZeroCanvasBtnClick();
    void CanColorBtnClick();
    // A key released in a width's edit: an empty text or one of more than four
    // characters becomes "0"; the up-down takes the number.
    void EditKeyUp(QLineEdit* edit);

    // "Owerwrite" is offered only where the files may be written over.
    void AllowOverwrite(bool allowed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls, made with the first show.
    void BuildContents();
    QSpinBox* UpDownOf(const QLineEdit* edit) const;
    void AddWidth(const char* caption, const char* editName, const char* upDownName, QLineEdit*& edit,
                  QSpinBox*& upDown, QWidget* parent, class QGridLayout* grid, int row, int column);
    PreviewDoor* preview_ = nullptr;
};

// "Size: W= <width>, H= <height>"
QString CanvasSizeText(int width, int height);
