#pragma once
// "Create Daviv Archive Folder": the fixed drive on which Create New Archive
// makes the archive folder.

#include "platform/forms/FirstShowForm.h"

#include <QPixmap>
#include <QString>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPainter;

class TCreateFolderForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TCreateFolderForm(QWidget* parent = nullptr);
    ~TCreateFolderForm() override;

    // The controls are made with the window's first show.
    QLabel* Label1;        // "Select drive and press 'OK'"
    QComboBox* ComboBox1;  // the fixed drives, owner-drawn, items 16 pixels high
    TButton* OKButton;

    // The first three characters ("X:\") of the chosen drive's item.
    QString ChosenDriveRoot;

    void FormShow() override;
    void FormClose() override;
    void ListFixedDrives();
    void ComboBox1Select();
    void ComboBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected);

private:
    void BuildContents();

    std::unique_ptr<QPixmap> driveIcon_;  // the fixed-drive icon while the dialog is shown
};

// Shows the archive creation dialog; the chosen drive root on OK, nothing on Cancel.
std::optional<QString> ChooseArchiveDrive(TCreateFolderForm& dialog);
