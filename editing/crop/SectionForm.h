#pragma once
// TSectionForm, "Section Image (only one Image)": the focused picture with a
// grid of 1..20 columns by 1..20 rows over it, the frame sizes, and the name
// and format of the pieces; on "Save To..." it cuts the picture column by
// column into the list the command gave it.

#include "platform/forms/FirstShowForm.h"
#include "platform/forms/PaintBox.h"
#include "platform/graphics/Bitmap.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class PreviewDoor;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// One piece of the cut picture: "Image_" + its number in cutting order.
struct SectionPiece {
    QString Name;
    TBitmap Picture;
};

class TSectionForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TSectionForm(QWidget* parent = nullptr);
    ~TSectionForm() override;
    // The preview whose picture the window starts from.
    void UseDoors(PreviewDoor& preview) { mainPreview_ = &preview; }

    // The controls are made with the window's first show.
    TPaintBox* PaintBox1;
    QSpinBox* WidthEdit;   // "Column:"
    QSpinBox* HeightEdit;  // "Row:"
    QLabel* Label3;        // frames
    QLabel* Label6;        // frame width
    QLabel* Label7;        // frame height
    QLabel* Label8;        // last width
    QLabel* Label9;        // last height
    QLineEdit* Edit1;      // "File Name:"
    QComboBox* ComboBox1;  // "File Extensions:"
    TBitBtn* BitBtn8;      // "Save To...", modal result 10
    TBitBtn* BitBtn3;      // Cancel

    // Where the pieces go when the form closes with "Save To..."; set by the command.
    std::vector<SectionPiece>* SectionList = nullptr;

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    void PaintBox1Paint(QPainter& painter);
    // A change of either spin edit: the working copy is drawn again and shown.
    void WidthEditChange();
    // Fills the read-outs and draws the grid on the fitted preview.
    void DrawSectionGrid(TBitmap& bitmap);

    // The result's name as typed in "File Name:" and the index of the format
    // chosen in "File Extensions:".
    QString ResultName() const;
    int ExtensionIndex() const;

private:
    // The controls, made with the first show.
    void BuildContents();
    std::unique_ptr<TBitmap> source_;   // the picture at full size
    std::unique_ptr<TBitmap> preview_;  // fitted into the paint box, clean
    TBitmap working_;                   // the preview with the grid
    double scaleX_ = 0, scaleY_ = 0;
    PreviewDoor* mainPreview_ = nullptr;
};

// The size a picture is fitted to in a box: the box's width for a wide picture,
// its height otherwise, each side at least 1; the proportion is worked out in
// extended precision (602 x 280 in 430 x 400 gives 430 x 199).
QSize FittedSize(int width, int height, int boxWidth, int boxHeight);
