#pragma once
// "Find Image Files": finds the folders of a disk that hold files of a chosen
// format and lists each with its number of files and their size; "View" shows
// the chosen folder in the main window's folder tree.

#include "main/catalogue/DiskSearch.h"
#include "platform/forms/FirstShow.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/forms/Timer.h"

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;
class ShownFolderDoor;

class TFindForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TFindForm(QWidget* parent = nullptr);
    ~TFindForm() override;
    // The shown folder whose tree shows the folder of a found file.
    void UseDoors(ShownFolderDoor& folder) { folder_ = &folder; }

    // The controls are made with the window's first show.
    QLabel* Label2;
    QComboBox* ShellComboBox1;  // "Disk:", the drives of the drive table
    QComboBox* ComboBox1;       // "Format Image Files:"
    QLabel* Label1;             // the summary after a search
    QLabel* Label4;             // "Selected Path:"
    QLabel* Label3;             // the chosen row's path
    QTreeWidget* ListView1;     // "Directories:", "Supported Images:", "Size (MB)"
    QWidget* Panel1;            // "     Scan..." with the progress bar
    QProgressBar* ProgressBar1;
    TTimer Timer1;     // 250 ms, on during a search
    TButton* BitBtn1;  // Find
    TButton* BitBtn2;  // Clear
    TButton* BitBtn4;  // View
    TButton* BitBtn3;  // Cancel
    QLabel* Label6;
    QMenu* PopupMenu1;
    QAction* Find1;
    QAction* ClearList1;
    QAction* View1;
    QAction* Exit1;

    // The root a search starts from: the chosen drive's root ("C:\").
    QString SelectedRoot() const;

    void BitBtn1Click();
    void BitBtn2Click();
    void ShellComboBox11Click();
    void ComboBox1Click();
    void ListView1Click();
    void ListView1ColumnClick(int column);
    void ListView1DblClick();
    void View1Click();
    void Cancel1Click();
    void Timer1Timer();
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    // Lists the drives of the drive table again.
    void ListDrives();

private:
    // The controls, made with the first show.
    void BuildContents();
    void ClearResults();
    void AddResultRow(const QString& folder, int count, double bytes);
    // The header's sort mark on a column (0 ascending, 1 descending), none on the others.
    void SetSortMarks(int column, int mark);
    void SetSearchControlsEnabled(bool enabled);

    DiskSearch search_;
    bool searching_ = false;
    int64_t totalFiles_ = 0, totalFolders_ = 0, totalMegabytes_ = 0;
    // The direction of the result list's last sort: +1 ascending, -1 descending.
    int sortDirection_ = 1;
    // The result list's grid lines, drawn from its first show on.
    FirstShowContents gridLines_;
    ShownFolderDoor* folder_ = nullptr;
};
