#pragma once
// The folder tree of the main window and its dialogs: the desktop with the
// computer and its drives, or the folders below one custom root folder. Nodes
// carry drive paths; the desktop and computer nodes have none. Folders are read
// when their node is first expanded, so a big drive costs nothing until opened.
// An expanded folder is watched: folders made, renamed or removed in it by other
// programs appear and go in its branch, the rest of the tree as it was.

#include <QKeyEvent>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <deque>
#include <functional>
#include <memory>

class QFileSystemWatcher;
class QTimer;

class TShellTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TShellTree(QWidget* parent = nullptr);

    // The node captions of the desktop root.
    static constexpr const char* DesktopCaption = "Desktop";
    static constexpr const char* ComputerCaption = "Computer";

    // Roots the tree at a folder (a drive path); taken only when the folder
    // exists. An empty path, or a folder that does not exist, leaves the tree as
    // it was and returns false.
    bool SetCustomRoot(const QString& path);
    // The custom root, empty when the tree shows the desktop.
    const QString& CustomRoot() const { return customRoot_; }

    // The selected (highlighted) node's path: "C:\" for a drive, "C:\Photos"
    // for a folder, empty for the desktop and computer nodes or when nothing is
    // selected. The current node counts only while it is the selected one.
    QString SelectedPath() const;
    QString SelectedName() const;

    // Expands the parents and the node, makes it the only selected and focused
    // node, scrolls to it and focuses the tree. The change handler runs before
    // this returns, also when the node was already selected. False (and no
    // change) when the path is not below the root or does not exist.
    bool BrowseTo(const QString& path);
    // Reads the folders again, keeping the expanded nodes and the selection that
    // still exist; the change handler does not run.
    void RefreshKeepingState();
    // Builds the tree anew from its root: only the top nodes, nothing selected.
    void Rebuild();
    // Removes every node (the root is kept for the next Rebuild).
    void ClearTree();

    // The node of a path, or nullptr when it is not shown (parents are read as
    // needed when expand is set).
    QTreeWidgetItem* NodeOfPath(const QString& path, bool expand);
    static QString PathOf(const QTreeWidgetItem* node);

    // The change handler: runs when the selected node changes.
    std::function<void()> OnChange;

protected:
    // A key that arrives while the change handler runs (a folder loading lets
    // messages run) waits and is taken after it, in order.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillChildren(QTreeWidgetItem* node);
    QTreeWidgetItem* addFolderNode(QTreeWidgetItem* parent, const QString& path, const QString& caption);
    // The node of a sub-folder of node, made for its name and put at index.
    void insertSubFolder(QTreeWidgetItem* node, int index, const QString& name);
    void fireChange();
    // Brings a read node's sub-folders in step with the disk, keeping the
    // branches and the selection of those still there.
    void syncChildren(QTreeWidgetItem* node);
    void watch(const QTreeWidgetItem* node, bool on);
    void syncChangedFolders();

    QFileSystemWatcher* watcher_;
    QTimer* syncTimer_;             // gathers a burst of changes into one reading
    QSet<QString> changedFolders_;  // native paths

    QString customRoot_;
    bool quiet_ = false;
    bool changing_ = false;  // the change handler runs
    bool takingKeys_ = false;
    std::deque<std::unique_ptr<QKeyEvent>> waitingKeys_;
};

// The sub-folders of a folder (a drive path) that a folder tree shows: no
// hidden ones, sorted by name without regard to case.
QStringList ShownSubFolders(const QString& folder);
// "Local Disk (C:)", or the volume label with the letter: "PHOTOS (D:)".
QString DriveCaption(QChar letter);
