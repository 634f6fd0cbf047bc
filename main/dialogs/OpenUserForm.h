#pragma once
// The open dialog "Open File": a folder tree, the folder's openable files with
// their type icons, and a preview of the selected one.

#include "platform/forms/FirstShowForm.h"
#include "platform/graphics/Graphic.h"

#include <QImage>
#include <QString>

class QFrame;
class QLabel;
class QListWidget;
class QPainter;
class TShellTree;

// In: the start folder. Out: the full path of the chosen file.
extern QString OpenUserFileName;
// The number of files listed.
extern int OpenableFileCount;

class TOpenUserForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TOpenUserForm(QWidget* parent = nullptr);
    ~TOpenUserForm() override;

    // The preview panel's inner size; larger pictures are scaled down to it.
    static constexpr int PreviewWidth = 260;
    static constexpr int PreviewHeight = 210;

    QLabel* Label1;  // "Disks && Folders:"
    TShellTree* ExplorerTree1;
    QLabel* Label2;         // "Images:"
    QListWidget* ListBox1;  // the openable files, sorted, owner-drawn
    QLabel* NoFilesPanel;   // "No supported files in the selected folder", over the list
    QLabel* Label3;         // "Preview:"
    QFrame* PreviewPanel;   // its caption shows "Load Image..." while a picture loads
    QLabel* LoadingLabel;
    QLabel* Image1;      // the preview picture
    QLabel* PathLabel;   // "Path:" line
    QLabel* CountLabel;  // "Files Count: n"
    QLabel* SizeLabel;   // "Width: w; Height: h"
    TButton* OKButton;

    void FormShow() override;
    void ExplorerTree1Change();
    void ListBox1Click();
    void ListBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected);
    void ListBox1DblClick();
    void Image1Progress(TProgressStage stage);
    // Fills list with the openable files of folder (ending in a backslash) and
    // counts them in OpenableFileCount.
    void ListOpenableFiles(const QString& folder, QListWidget& list);

private:
    // The controls, made with the first show.
    void BuildContents();
    void ClearPreview();
    void ShowPicture(const QImage& picture, int width, int height);
    void LoadPreview(const QString& path);
};
