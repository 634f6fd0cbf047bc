#pragma once
// TImgListForm, "Create Image List": the selected pictures to choose from, the
// line of pictures in sheet order, the sheet's size, grid, gap, colours and
// captions, and a small preview of the sheet made from the thumbnails.

#include "platform/classes/StringList.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/forms/PaintBox.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class PreferencesDoor;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QSpinBox;
class ShownFolderDoor;
class TBitmap;
class TColorDialog;

// One picture of the lists: its name, a 24-bit copy of its thumbnail cell and
// its size as the catalogue has it.
struct ImageListEntry {
    QString Name;
    std::shared_ptr<TBitmap> Cell;
    QString Width;
    QString Height;
};

class TImgListForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TImgListForm(QWidget* parent = nullptr);
    ~TImgListForm() override;
    // The shown folder whose selected pictures the window lays out, and the list's colours.
    void UseDoors(ShownFolderDoor& folder, PreferencesDoor& preferences)
    {
        folder_ = &folder;
        preferences_ = &preferences;
    }

    static constexpr int ItemSide = 160;

    // The controls are made with the window's first show.
    QListWidget* ListBox1;  // "Images for Image List:"
    QListWidget* ListBox2;  // "Position Line. Images:"
    TButton* BitBtn1;       // "Add/Insert..."
    TButton* BitBtn2;       // "Add All"
    TButton* BitBtn5;       // "Remove All"
    TButton* BitBtn6;       // "Remove..."
    QLabel* Label11;        // sources counted
    QLabel* Label12;        // line counted
    QLabel* Label14;        // "Image # " + focused source
    QLabel* Label13;        // "Image # " + focused line item
    TPaintBox* PaintBox1;   // "Preview"
    QLineEdit* Edit1;       // result width
    QLineEdit* Edit2;       // result height (read-only)
    QSpinBox* WidthEdit;    // columns
    QSpinBox* HeightEdit;   // rows (read-only)
    QSpinBox* IntervalEdit;
    TButton* SpeedButton1;  // "Image List": the background colour
    QLabel* Label7;         // its swatch
    TButton* BitBtn7;       // "Font": the caption colour
    QLabel* Label15;        // its swatch
    QCheckBox* CheckBox1;   // "Add File Name"
    QCheckBox* CheckBox2;   // "Font Bold"
    QCheckBox* CheckBox3;   // "Add File Extension"
    QLineEdit* Edit3;
    QComboBox* ComboBox1;
    TButton* BitBtn8;  // "Save To...", 10
    TButton* BitBtn3;  // Cancel
    TColorDialog* ColorDialog1;
    TColorDialog* ColorDialog2;

    // From showing to closing.
    std::vector<ImageListEntry> ImageListSources;
    std::vector<ImageListEntry> ImageListLine;
    int ImageCount = 0;  // n, the count the grid is computed for

    TColor BackgroundColor() const;
    TColor CaptionColor() const;
    // The sheet's width from Edit1, at least 1.
    int ResultWidth() const;

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void ListBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected);
    void ListBox2DrawItem(QPainter& painter, int index, const QRect& rect, bool selected);
    void ListBox1Click();
    void ListBox2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void WidthEditChange();
    void IntervalEditChange();
    void Edit1KeyUp();
    // The width box loses the focus: the preview is drawn at its width.
    void Edit1Exit();
    void SpeedButton1Click();
    void BitBtn7Click();
    void PaintBox1Paint(QPainter& painter);
    // The pictures on the line in sheet order (each with its trimmed
    // thumbnail), their widths and heights: filled by the dialog, read and
    // emptied by the command.
    TStringList slImgListFiles;
    TStringList slImgListWidth;
    TStringList slImgListHeight;
    void ClearLineLists();
    // The lists from the line, each picture's thumbnail without the
    // catalogue cell's background and frame.
    void TrimThumbnailFrame();
    // The preview of the sheet.
    TBitmap RenderImageList() const;
    // Renders the preview that PaintBox1 shows; raises when it cannot be drawn.
    void RedrawPreview();
    TBitmap Preview;

    // The result's name as typed in "File Name:" and the index of the format
    // chosen in "File Extensions:".
    QString ResultName() const;
    int ExtensionIndex() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls, made with the first show.
    void BuildContents();
    void SetGrid(int count);
    void SetColumnsAndRows(int columns, int rows);
    void UpdateHeight();
    void Rebuild();
    void InsertIntoLine(int source);
    void ShowLineCounters();
    void DrawEntry(QPainter& painter, const ImageListEntry& entry, const QRect& rect, bool selected, int top);
    ShownFolderDoor* folder_ = nullptr;
    PreferencesDoor* preferences_ = nullptr;
};

class PreviewDoor;
class ShownFolderDoor;
class WorkDisplayDoor;
// The sheet at full size, drawn from the files on the dialog's line (its
// lists) in the shown folder. Raises EOutOfResources for a
// sheet past the pixel cap.
TBitmap RenderImageSheet(ShownFolderDoor& folder, PreviewDoor& preview, WorkDisplayDoor& work,
                         const TImgListForm& dialog);
