#pragma once
// What the file and folder dialogs share: the "File Extensions:" list, the
// name templates, owner-drawn list items and the "Create Folder" road.

#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPainter;
class QToolButton;
class TButton;
class TShellTree;

// The "File Extensions:" list: captions by index and the extension of an index
// (".bmp" for 0 ... ".emf" for 8; empty text outside the list).
const QStringList& FileExtensionCaptions();
QString FileExtensionOf(int index);

// The 21 name templates of the rename and save dialogs, "Image" first.
const QStringList& NameTemplates();

// Called after "Create Folder" made a folder, so that the main window's folder
// and archive trees show it at once. The main window sets it.
extern std::function<void()> RefreshMainTrees;

// "Create Folder" of the folder and save dialogs: makes parent\name (reporting
// why when it cannot), refreshes the dialog's tree and the main window's trees
// and browses the dialog's tree to the new folder. Returns the new folder, or
// empty text when none was made.
QString CreateFolderFromDialog(TShellTree& tree, const QString& parent, const QString& name);

// Reads a dialog's tree again and browses it to path; with no such folder
// nothing is selected, so that no folder of an earlier opening is offered.
void ShowTreeAt(TShellTree& tree, const QString& path);

// The selected folder of a dialog's tree, or fallback when no node is selected.
QString HighlightedFolder(const TShellTree& tree, const QString& fallback);

// A label with its object name.
QLabel* NamedLabel(const char* name, const QString& text, QWidget* parent);
// OK and Cancel (named OKButton and CancelButton, OK the default) at the right
// of a row added to layout; returns OK.
TButton* AddOkCancelRow(QBoxLayout* layout, QWidget* parent);

// The new-folder part of the folder and save dialogs: the line "For create
// new folder, enter New Folder Name and press Create Folder." (Label1), the
// name field (Edit1) and the flat button "Create Folder" (SpeedButton1),
// added to layout.
struct NewFolderControls {
    QLabel* Label1;
    QLineEdit* Edit1;
    QToolButton* SpeedButton1;
};
NewFolderControls AddNewFolderControls(QBoxLayout* layout, QWidget* parent);

// Draws the items of a list or combo through a form's DrawItem handler.
class DrawItemDelegate : public QStyledItemDelegate {
public:
    using Handler = std::function<void(QPainter& painter, int index, const QRect& rect, bool selected)>;
    DrawItemDelegate(int itemHeight, Handler handler, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int itemHeight_;
    Handler handler_;
};

class QListWidget;
// A list of owner-drawn cells of one size, named: icon mode, items placed in
// a fixed grid running left to right (or top to bottom) and wrapping, each
// painted by draw.
QListWidget* CellList(const char* name, QWidget* parent, QSize cell, bool leftToRight, DrawItemDelegate::Handler draw);
