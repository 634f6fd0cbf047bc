#pragma once
// TPrintForm, "Print Thumbnails": the shown folder's catalogue as contact
// sheets, a preview of the current page on a picture of the paper, the layout
// (columns, thumbnails per column, header, date, file attributes, page
// number), the page setup and the print of a range of pages.

#include "output/print/PrintPagesForm.h"

#include <QString>
#include <QStringList>

class PreferencesDoor;
class QCheckBox;
class QGroupBox;
class QLabel;
class QSlider;
class ShownFolderDoor;
class TImage;

struct FolderCatalogue;

// The six attribute lines printed beside a catalogue entry's thumbnail.
QStringList ThumbAttributeLines(const FolderCatalogue& lists, int item);

class TPrintForm : public TPrintPagesForm {
    Q_OBJECT
public:
    explicit TPrintForm(QWidget* parent = nullptr);
    ~TPrintForm() override;
    // The shown folder whose thumbnails the window prints, and the list's colours.
    void UseDoors(ShownFolderDoor& folder, PreferencesDoor& preferences)
    {
        folder_ = &folder;
        preferences_ = &preferences;
    }

    // The controls are made with the window's first show.
    QLabel* Label7;      // "Preview"
    QSlider* TrackBar2;  // the page
    QGroupBox* GroupBox1;
    QSlider* TrackBar1;  // thumbnails per column
    QLabel* Label5;      // thumbnails on a page
    QGroupBox* GroupBox2;
    QSlider* TrackBar3;    // columns - 1
    QLabel* Label6;        // columns
    QCheckBox* CheckBox3;  // "Add header"
    QCheckBox* CheckBox2;  // "Add date to header"
    QCheckBox* CheckBox5;  // "Add file attributes"
    QCheckBox* CheckBox4;  // "Add page number"

    int ThumbsInColumn = 4;
    int PreviewScaleX = 1;  // hundredths of a millimetre per preview pixel
    int PreviewScaleY = 1;

    void FormShow() override;
    void FormClose() override;
    void TrackBar1Change();
    void TrackBar2Change();
    void TrackBar3Change();

    void DrawPageFrame();
    void DrawThumbSheetPreview();
    TBitmap DrawThumbSheetPage();
    TBitmap DrawPage() override { return DrawThumbSheetPage(); }

protected:
    void ShowPage() override;
    void Redraw() override;
    void PrintingPage() override;

private:
    void BuildContents();
    struct Sheet;
    void DrawSheet(TBitmap& target, const Sheet& sheet);
    TRect paper_;
    ShownFolderDoor* folder_ = nullptr;
    PreferencesDoor* preferences_ = nullptr;
};
