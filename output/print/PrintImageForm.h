#pragma once
// TPrintImageForm, "Print Image(s)": the selected pictures, read from their
// files, in columns and rows on pages; a preview of the current page on a
// picture of the paper, the layout, the page setup and the print of a range
// of pages.

#include "output/print/PrintPagesForm.h"

#include <QSize>
#include <QString>
#include <map>
#include <vector>

class QGroupBox;
class QLabel;
class QSpinBox;
class QToolButton;
class ShownFolderDoor;
class TImage;
class TPanel;

// The size of a w x h picture fitted into a cw x ch cell, its proportions kept.
QSize FitPicture(int w, int h, int cw, int ch);

class TPrintImageForm : public TPrintPagesForm {
    Q_OBJECT
public:
    explicit TPrintImageForm(QWidget* parent = nullptr);
    ~TPrintImageForm() override;
    // The shown folder whose selected pictures the window prints.
    void UseDoors(ShownFolderDoor& folder) { folder_ = &folder; }

    // The controls are made with the window's first show.
    QLabel* Label6;             // "Preview"
    TPanel* Panel4 = nullptr;   // "Preparing..."
    QLabel* Label5;             // "Print n image(s)"
    QToolButton* SpeedButton3;  // "First Page"
    QToolButton* SpeedButton4;  // "Last Page"
    QGroupBox* GroupBox1;
    QSpinBox* UpDown1;  // images in a column
    QLabel* StaticText1;
    QGroupBox* GroupBox2;
    QSpinBox* UpDown2;  // columns on a page
    QLabel* StaticText2;

    int ImagesInColumn = 1;
    double PreviewScaleX = 0;  // preview pixels per hundredth of a millimetre
    double PreviewScaleY = 0;
    // The list indexes of the pictures to print, as decimal text.
    QStringList PrintList;

    void FormShow() override;
    void FormClose() override;
    void SpeedButton3Click();
    void SpeedButton4Click();
    void UpDown1Click();
    void UpDown2Click();
    // "Preparing..." goes at the end of the run, however it ends.
    void BitBtn3Click() override;

    // Reads the picture of a file into bitmap and returns the picture's own
    // size. A JPEG file is decoded at the smallest scale that still covers
    // the picture fitted into a cell of cellSize; other files at full size.
    // Virtual so that a test can count the files read.
    virtual QSize LoadImage(TBitmap& bitmap, const QString& fileName, QSize cellSize);
    // The JPEG reader's progress: above 94 % "Preparing..." goes. Before the
    // window's first show there is no panel, and nothing to show.
    void JpegProgress(int percent);

    void DrawImagePageFrame();
    void DrawImagePagePreview();
    TBitmap DrawImagePage();
    TBitmap DrawPage() override { return DrawImagePage(); }

protected:
    // "Preparing..." shows while the frame and the page are drawn; the page
    // shows the pictures that can be read, and a message names the others.
    void Redraw() override;

private:
    void BuildContents();
    // The current page's pictures fitted into cells and stacked in columns on
    // a content bitmap of the size given; gap is the space below a picture.
    // A picture that cannot be read is left out and named in LeftOut; drawn
    // counts the pictures drawn. The preview reads through its store.
    TBitmap DrawContent(int width, int height, int cellWidth, int cellHeight, int columnStep, long double gap,
                        bool preview, int& drawn);
    // A picture as the preview read it: its own size and the bitmap decoded
    // for the largest cell it was drawn in.
    struct Decoded {
        QSize own;
        TBitmap bitmap;
    };
    // The file's picture for a cell of cellSize: the one kept when it covers
    // the fitted picture, else read again (and kept).
    Decoded& PreviewPicture(const QString& fileName, QSize cellSize);
    void LayoutChanged();
    TRect paper_;
    // The pictures the preview has read, by file name, while the window is open.
    std::map<QString, Decoded> decoded_;
    ShownFolderDoor* folder_ = nullptr;
};
