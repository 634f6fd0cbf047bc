#pragma once
// TPaintForm, "Little Painter (only one image)": lines, shapes, a pen, a
// flood-fill brush, an eraser and a freehand curve on one picture, with a
// colour box, a pipette, zoom 1, 2, 4, 8, a navigator, a selection copied or
// cut to the clipboard, pasting, and a history of 21 pictures.

#include "editing/pixels/TiledHistory.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Types.h"

#include <QMetaObject>
#include <memory>
#include <vector>

class PreviewDoor;
class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolButton;
class ShownFolderDoor;
class TNewPictureForm;
class TOpenUserForm;
class TColorPalette;
class TFrameBox;
class THSColorPicker;
class TImage;
class TLColorPicker;
class TPaintView;
class TPanel;
class TRadioGroup;

class TPaintForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TPaintForm(QWidget* parent = nullptr);
    ~TPaintForm() override;
    // The shown folder and the preview the painter opens from and shows its result in.
    void UseDoors(ShownFolderDoor& folder, PreviewDoor& preview)
    {
        folder_ = &folder;
        preview_ = &preview;
    }
    // The dialogs of "Open File" and "New...".
    void UseDialogs(TOpenUserForm& openDialog, TNewPictureForm& newPicture)
    {
        openDialog_ = &openDialog;
        newPicture_ = &newPicture;
    }

    // The controls are made with the window's first show.
    QLabel* FileLabel;
    // The picture came from "Open File", "New..." or the blank canvas, not
    // from the focused file.
    bool PaintFileOpened = false;
    // The tool bar's buttons by their hints.
    QToolButton* OpenButton;      // "Open File"
    QToolButton* NewButton;       // "New..."
    QToolButton* UndoAllButton;   // "Undo All"
    QToolButton* UndoButton;      // "Undo"
    QToolButton* RedoButton;      // "Redo"
    QToolButton* ToolButtons[9];  // "Line" .. "Curve", by tag
    QToolButton* PipetteButton;   // "Pipette"
    QToolButton* ZoomInButton;    // "Zoom In"
    QToolButton* ZoomOutButton;   // "Zoom Out"
    QToolButton* CopyButton;      // "Copy to Clipboard"
    QToolButton* CutButton;       // "Cut to Clipboard"
    QToolButton* PasteButton;     // "Paste from Clipboard"
    QToolButton* ExitButton;      // "Exit"
    // The colour box.
    THSColorPicker* HSColorPicker1;
    TLColorPicker* LColorPicker1;
    TColorPalette* mbColorPalette1;
    QLabel* mbColorPreview1;
    QLabel* Label5;  // the swatch's hex text
    QLineEdit* REdit;
    QLineEdit* GEdit;
    QLineEdit* BEdit;
    QLineEdit* LEdit;
    TButton* PenColorButton;
    QLabel* PenColorPreview;
    QLabel* PenLabel;
    TButton* BrushColorButton;
    QLabel* BrushColorPreview;
    QLabel* BrushLabel;
    QSpinBox* SpinEdit1;  // "Pen Width"
    TRadioGroup* RgGrpFillOptions;
    QCheckBox* cbxBorder;
    // The navigator.
    TPanel* Panel2;
    TImage* Image2;
    TFrameBox* Shape1;
    // The work area.
    QScrollArea* ScrollBoxPF;
    TPaintView* Image1;
    TFrameBox* pbPasteBox;
    // The status row.
    QLabel* Label9;    // " W: "
    QLabel* Label10;   // " H: "
    QLabel* Label7;    // " X:"
    QLabel* Label8;    // " Y:"
    QLabel* Label6;    // " Zoom:  x"
    QLabel* Label11;   // " Undo Balance:"
    TBitBtn* BitBtn2;  // "Overwrite", modal result 1
    TBitBtn* BitBtn5;  // "Save To...", modal result 10
    TBitBtn* BitBtn1;  // Cancel

    int Zoom = 1;
    TPoint StartPoint;
    TPoint EndPoint;
    bool Drawing = false;
    uint8_t Tool = 0;
    bool FillShapes = false;
    bool DrawOutline = true;
    bool SelectionShown = false;
    bool PictureReady = false;
    bool PasteDragging = false;
    int PasteGrabX = 0;
    int PasteGrabY = 0;
    std::unique_ptr<TBitmap> PasteBitmap;
    bool PasteActive = false;
    TPoint LastCurvePoint;

    // The picture the painter started from ("Undo All"), and the history.
    TiledPicture PaintOriginal;
    TiledHistory PaintUndo;
    TColor PenColor = clBlack;
    TColor BrushColor = clWhite;
    TColor BoxColor = clRed;
    TColor PickedColor = clBlack;
    int PaintWidth = 0;
    int PaintHeight = 0;
    bool HSPicking = false;
    bool NavMayMoveLeft = false;
    bool NavMayMoveRight = false;
    bool NavMayMoveUp = false;
    bool NavMayMoveDown = false;
    int NavPressX = 0;
    int NavPressY = 0;

    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;
    // The starting picture: the main window's preview picture, or a white
    // canvas when its list is empty.
    void LoadStartingPicture();
    void ApplyToolStyle();
    void ChooseTool(int tag);
    void DrawTool(TPoint s, TPoint e, TPenMode mode);
    void Image1MouseDown(int x, int y);
    void Image1MouseMove(int x, int y);
    void Image1MouseUp(int x, int y);
    void PushUndo();
    void CreatePaintUndoList();
    void FreePaintUndoList();
    void UndoClick();
    void RedoClick();
    void UndoAllClick();
    void ZoomInClick();
    void ZoomOutClick();
    // Shows the picture at zoom (1, 2, 4 or 8) with the line tool chosen.
    void SetZoom(int zoom);
    void ColorEditChange();  // R, G or B
    void LEditChange();
    void PenColorButtonClick();
    void BrushColorButtonClick();
    void FillOptionsClick();
    void BorderClick();
    void PenWidthChange();
    void ResizeImage();
    void FormResize();
    void ScrollBoxWndProc(Qt::Orientation orientation);
    void NavigatorMouseDown(int x, int y);
    void NavigatorMouseMove(int x, int y);
    void NavigatorMouseUp();
    void OpenFileClick();
    void NewClick();
    void CopySelection(bool Cut);
    void PasteClick();
    void CommitPaste();
    void PasteBoxMouseDown(int x, int y);
    void PasteBoxMouseMove(int x, int y);
    void PasteBoxMouseUp();
    // The clipboard changed: "Paste from Clipboard" follows whether it holds a picture.
    void WMDrawClipBoard();

    // "Undo Balance:" and the other status texts.
    void ShowStatus();

    // "Owerwrite" is offered only where the files may be written over.
    void AllowOverwrite(bool allowed);
    // The name of the picture shown (its file label).
    QString FileName() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The controls, made with the first show.
    void BuildContents();
    // Puts a new picture in the view (size, zoom 1, colours, history).
    void TakePicture(const TBitmap& picture);
    void ShowPictureSize();
    void SetSwatch(QLabel* swatch, TColor colour);
    void SetRgbEdits(TColor colour);
    void SetScroll(Qt::Orientation orientation, int value);
    // Removes a shown selection rectangle (drawn again inverted).
    void RemoveSelection();
    bool startPending_ = false;
    bool settingScroll_ = false;
    QMetaObject::Connection clipboardWatch_;
    ShownFolderDoor* folder_ = nullptr;
    PreviewDoor* preview_ = nullptr;
    TOpenUserForm* openDialog_ = nullptr;
    TNewPictureForm* newPicture_ = nullptr;
};
