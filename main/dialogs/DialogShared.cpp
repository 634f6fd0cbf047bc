/*
 * Holds the parts that several dialogs have in common: fixed caption and template lists, folder
 * tree helpers, ready-made rows of controls and owner-drawn item support. The control helpers
 * create widgets under the caller's parent, add rows to the caller's layout where one is given,
 * and return pointers for the caller to wire up. Owner drawing runs from a view through
 * DrawItemDelegate to a handler supplied by the form. The one piece of shared mutable state is the
 * RefreshMainTrees hook, which may be empty.
 */
#include "main/dialogs/DialogShared.h"

#include "main/folders/FolderCommands.h"
#include "main/foldertree/ShellTree.h"

#include "platform/forms/Forms.h"
#include "platform/forms/StandardIcon.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

std::function<void()> RefreshMainTrees;

const QStringList& FileExtensionCaptions()
{
    // The order must match the extensions in FileExtensionOf, since one index serves both: index 5
    // is the TARGA caption here and ".tga" there.
    static const QStringList captions = {
        QStringLiteral("Windows Bitmap (*.bmp)"),    QStringLiteral("JPEG Image (*.jpg)"),
        QStringLiteral("JPEG Image (*.jpeg)"),       QStringLiteral("PNG Image (*.png)"),
        QStringLiteral("GIF Image (*.gif)"),         QStringLiteral("TARGA Image (*.tga)"),
        QStringLiteral("TIFF Image (*.tif)"),        QStringLiteral("Photoshop Image (*.psd)"),
        QStringLiteral("Windows EMF Image (*.emf)"),
    };
    return captions;
}

QString FileExtensionOf(int index)
{
    static const QStringList extensions = {
        QStringLiteral(".bmp"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
        QStringLiteral(".png"), QStringLiteral(".gif"), QStringLiteral(".tga"),
        QStringLiteral(".tif"), QStringLiteral(".psd"), QStringLiteral(".emf"),
    };
    // The range check also covers -1, the index Qt gives when nothing is selected.
    return index >= 0 && index < extensions.size() ? extensions[index] : QString();
}

const QStringList& NameTemplates()
{
    static const QStringList templates = {
        QStringLiteral("Image"),     QStringLiteral("Daviv"),
        QStringLiteral("Animals"),   QStringLiteral("Architecture"),
        QStringLiteral("Art"),       QStringLiteral("Basket"),
        QStringLiteral("Favorites"), QStringLiteral("Health"),
        QStringLiteral("Hobby"),     QStringLiteral("Leisure"),
        QStringLiteral("Incidents"), QStringLiteral("Landscapes"),
        QStringLiteral("Machinery"), QStringLiteral("Modern art"),
        QStringLiteral("People"),    QStringLiteral("Daviv technology"),
        QStringLiteral("Plants"),    QStringLiteral("Science"),
        QStringLiteral("Sport"),     QStringLiteral("Transport"),
        QStringLiteral("Travel"),
    };
    return templates;
}

// The steps run in a fixed order: make the folder, read the trees again, then browse. When no
// folder was made it returns early and leaves the trees and their selection untouched.
QString CreateFolderFromDialog(TShellTree& tree, const QString& parent, const QString& name)
{
    const QString created = CreateFolderIn(parent, name);
    if (created.isEmpty())
        return {};
    // The tree has to be read again before BrowseTo, so that it can contain a node for the new
    // folder.
    tree.RefreshKeepingState();
    // Calling an empty std::function throws, so the hook is tested first.
    if (RefreshMainTrees)
        RefreshMainTrees();
    tree.BrowseTo(created);
    return created;
}

// Clearing the current item when BrowseTo fails makes HighlightedFolder return its fallback
// instead of a folder left selected from before.
void ShowTreeAt(TShellTree& tree, const QString& path)
{
    tree.RefreshKeepingState();
    if (!tree.BrowseTo(path))
        tree.setCurrentItem(nullptr);
}

QString HighlightedFolder(const TShellTree& tree, const QString& fallback)
{
    return tree.currentItem() ? tree.SelectedPath() : fallback;
}

QLabel* NamedLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Each button carries its ModalResult, mrOk or mrCancel, which is what a caller compares with the
// result of ShowModal. Only OK is returned; Cancel is owned by parent and can be found by its
// object name.
TButton* AddOkCancelRow(QBoxLayout* layout, QWidget* parent)
{
    auto* ok = new TButton(QStringLiteral("OK"), parent);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->ModalResult = mrOk;
    ok->setDefault(true);
    auto* cancel = new TButton(QStringLiteral("Cancel"), parent);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->ModalResult = mrCancel;
    auto* row = new QHBoxLayout;
    // The stretch takes up the spare width and so pushes both buttons to the right.
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    return ok;
}

// Connects no signals: the caller must hook up SpeedButton1 and read the name from Edit1.
NewFolderControls AddNewFolderControls(QBoxLayout* layout, QWidget* parent)
{
    NewFolderControls controls;
    controls.Label1 = NamedLabel(
        "Label1", QStringLiteral("For create new folder, enter New Folder Name and press Create Folder."), parent);
    controls.Label1->setWordWrap(true);
    controls.Edit1 = new QLineEdit(parent);
    controls.Edit1->setObjectName(QStringLiteral("Edit1"));
    controls.SpeedButton1 = new QToolButton(parent);
    controls.SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    controls.SpeedButton1->setText(QStringLiteral("Create Folder"));
    controls.SpeedButton1->setAutoRaise(true);
    controls.SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    controls.SpeedButton1->setIcon(StandardIcon(QStyle::SP_FileDialogNewFolder));
    auto* row = new QHBoxLayout;
    // Stretch factor 1 gives the name field all the extra width, while the button keeps its own
    // size.
    row->addWidget(controls.Edit1, 1);
    row->addWidget(controls.SpeedButton1);
    layout->addWidget(controls.Label1);
    layout->addLayout(row);
    return controls;
}

DrawItemDelegate::DrawItemDelegate(int itemHeight, Handler handler, QObject* parent)
    : QStyledItemDelegate(parent), itemHeight_(itemHeight), handler_(std::move(handler))
{}

// The base class paint is not called, so the handler must draw everything, background and
// selection included. It receives only the row, which suits flat lists but not trees.
void DrawItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Handlers change the pen and other painter state; save and restore keep that from leaking
    // into the next item.
    painter->save();
    handler_(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
    painter->restore();
}

QSize DrawItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The height is fixed, while the width is the standard hint plus 24 pixels of room for what
    // the handler draws beside the text. A standard width of 100 with an item height of 16 gives
    // 124 by 16.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 24, itemHeight_);
}

namespace {

// Items that are cells of one size.
class CellDelegate : public DrawItemDelegate {
public:
    CellDelegate(QSize cell, Handler handler, QObject* parent)
        : DrawItemDelegate(cell.height(), std::move(handler), parent), cell_(cell)
    {}
    // Ignores the item's content, so a long text cannot widen its cell.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return cell_; }

private:
    QSize cell_;
};

}  // namespace

QListWidget* CellList(const char* name, QWidget* parent, QSize cell, bool leftToRight, DrawItemDelegate::Handler draw)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setViewMode(QListView::IconMode);
    list->setFlow(leftToRight ? QListView::LeftToRight : QListView::TopToBottom);
    list->setWrapping(true);
    // Icon mode would otherwise let the user drag items out of their places.
    list->setMovement(QListView::Static);
    list->setGridSize(cell);
    // The delegate reports the same size as the grid, so each item fills its grid cell. The list
    // is its parent and deletes it.
    list->setItemDelegate(new CellDelegate(cell, std::move(draw), list));
    return list;
}
