/*
 * Shows folders as a tree that is read lazily and kept in step with the disk. Each node stores its
 * drive path and whether its sub-folders were read; expanding a node reads and watches it,
 * collapsing it ends the watch and marks it for another look. Watcher signals are gathered by a
 * timer and then merged into the expanded branches. Selection changes reach OnChange through
 * fireChange unless quiet_ is set, which the methods that rebuild or move the selection themselves
 * do. Keys pressed while OnChange runs are queued and replayed afterwards.
 */
#include "main/foldertree/ShellTree.h"

#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/forms/StandardIcon.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

constexpr int PathRole = Qt::UserRole;
// Set once a node's sub-folders were read, even if there were none, so that an empty folder is not
// taken for an unread one.
constexpr int FilledRole = Qt::UserRole + 1;
constexpr int StaleRole = Qt::UserRole + 2;  // read, then closed: unwatched since
// How long changes on disk gather before the tree reads the folders again.
constexpr int SyncDelayMs = 100;

QIcon DriveIcon(TDriveType type)
{
    switch (type) {
    case dtCDROM: return StandardIcon(QStyle::SP_DriveCDIcon);
    case dtRemovable: return StandardIcon(QStyle::SP_DriveFDIcon);
    case dtRemote: return StandardIcon(QStyle::SP_DriveNetIcon);
    default: return StandardIcon(QStyle::SP_DriveHDIcon);
    }
}

QString TypeName(TDriveType type)
{
    switch (type) {
    case dtCDROM: return QStringLiteral("CD Drive");
    case dtRemovable: return QStringLiteral("Removable Disk");
    case dtRemote: return QStringLiteral("Network Drive");
    case dtRamDisk: return QStringLiteral("RAM Disk");
    default: return QStringLiteral("Local Disk");
    }
}

// "C:\Photos\" -> "C:\Photos"; a drive root keeps its backslash.
QString NormalFolder(const QString& path)
{
    QString folder = path;
    while (folder.size() > 3 && folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    // A bare "C:" gains its backslash, because drive nodes carry "C:\" as their path and are
    // compared with that form.
    if (folder.size() == 2 && folder[1] == QLatin1Char(':'))
        folder += QLatin1Char('\\');
    return folder;
}

QString ChildPath(const QString& parent, const QString& name) { return IncludeTrailingBackslash(parent) + name; }

// A node and every node below it.
QList<const QTreeWidgetItem*> Branch(const QTreeWidgetItem* node)
{
    QList<const QTreeWidgetItem*> nodes{node};
    // The list grows while it is walked: nodes.size() is asked again on every round, so children
    // appended here get their own children appended in turn.
    for (qsizetype i = 0; i < nodes.size(); ++i)
        for (int child = 0; child < nodes[i]->childCount(); ++child)
            nodes.append(nodes[i]->child(child));
    return nodes;
}

void UnwatchAll(QFileSystemWatcher& watcher)
{
    // Qt prints a warning when removePaths is given an empty list.
    if (!watcher.directories().isEmpty())
        watcher.removePaths(watcher.directories());
}

bool SamePath(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A symbolic link to the folder of node, or to a folder holding it: reading it
// would show the same folders again below themselves, without end.
bool LinksToAncestor(const QString& linkPath, const QTreeWidgetItem* node)
{
    const QFileInfo link(ToNativePath(linkPath));
    if (!link.isSymLink())
        return false;
    const QString target = link.canonicalFilePath();
    if (target.isEmpty())
        return false;
    // The slash limits the prefix test to real parents: a link to "/a" found in "/a/b" is caught
    // because "/a/b" starts with "/a/", but a link to "/a" found in "/ab" is not.
    const QString below = target.endsWith(QLatin1Char('/')) ? target : target + QLatin1Char('/');
    for (; node; node = node->parent()) {
        // The desktop and computer nodes have no path and so cannot be the target of a link.
        const QString path = TShellTree::PathOf(node);
        if (path.isEmpty())
            continue;
        const QString ancestor = QFileInfo(ToNativePath(path)).canonicalFilePath();
        if (ancestor == target || ancestor.startsWith(below))
            return true;
    }
    return false;
}

}  // namespace

QStringList ShownSubFolders(const QString& folder)
{
    // A folder is read again whenever a file lands in it: its files are not
    // looked at one by one.
    QStringList names = SubFolderNames(folder);
    names.removeIf([](const QString& name) { return name.startsWith(QLatin1Char('.')); });
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Names that differ just in case, such as "Photos" and "photos", can exist side by side;
        // the plain comparison settles their order. syncChildren needs the same order on every
        // reading to match nodes with names.
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

QString DriveCaption(QChar letter)
{
    // A letter without a known drive is captioned like a fixed one: "Local Disk (X:)".
    const DriveInfo* drive = Drives::Find(letter);
    const QString name = drive && !drive->label.isEmpty() ? drive->label : TypeName(drive ? drive->type : dtFixed);
    return name + QStringLiteral(" (") + letter.toUpper() + QStringLiteral(":)");
}

TShellTree::TShellTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setAnimated(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    watcher_ = new QFileSystemWatcher(this);
    syncTimer_ = new QTimer(this);
    syncTimer_->setSingleShot(true);
    syncTimer_->setInterval(SyncDelayMs);
    connect(syncTimer_, &QTimer::timeout, this, [this] { syncChangedFolders(); });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& native) {
        changedFolders_.insert(native);
        // The running timer is not started anew by later changes, so a steady stream of them
        // cannot put the reading off beyond one delay.
        if (!syncTimer_->isActive())
            syncTimer_->start();
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        // A branch opened again may have missed changes while it was closed.
        if (node->data(0, StaleRole).toBool()) {
            // The mark is cleared before the branch is merged. The fillChildren call that follows
            // does nothing for a node already read, so a branch is either merged or read for the
            // first time.
            node->setData(0, StaleRole, false);
            syncChildren(node);
        }
        fillChildren(node);
        watch(node, true);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        watch(node, false);
        // A node that was never read needs no catching up, since its first expansion reads it
        // anyway; hence the mark copies FilledRole.
        node->setData(0, StaleRole, node->data(0, FilledRole));
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem*, QTreeWidgetItem*) {
        if (!quiet_)
            fireChange();
    });
    // Must come last: Rebuild uses the watcher, and the nodes it expands are watched through the
    // itemExpanded handler connected above.
    Rebuild();
}

QString TShellTree::PathOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, PathRole).toString() : QString();
}

QTreeWidgetItem* TShellTree::addFolderNode(QTreeWidgetItem* parent, const QString& path, const QString& caption)
{
    // Without a parent the node stays loose and the caller has to insert it, as insertSubFolder
    // does to choose its position.
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem;
    node->setText(0, caption);
    node->setData(0, PathRole, path);
    node->setIcon(0, StandardIcon(QStyle::SP_DirIcon));
    // The arrow is shown before anyone knows whether there are sub-folders; finding out would mean
    // reading the folder now. fillChildren takes it away when there are none.
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return node;
}

void TShellTree::fillChildren(QTreeWidgetItem* node)
{
    if (!node || node->data(0, FilledRole).toBool())
        return;
    node->setData(0, FilledRole, true);
    const QString path = PathOf(node);
    if (path.isEmpty())
        return;  // the desktop and computer nodes are filled when built
    for (const QString& name : ShownSubFolders(path))
        insertSubFolder(node, node->childCount(), name);
    if (node->childCount() == 0)
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TShellTree::insertSubFolder(QTreeWidgetItem* node, int index, const QString& name)
{
    const QString path = ChildPath(PathOf(node), name);
    QTreeWidgetItem* child = addFolderNode(nullptr, path, name);
    node->insertChild(index, child);
    // The child counts as read although it was not, which keeps fillChildren, and with it the walk
    // in NodeOfPath, from ever reading through the link.
    if (LinksToAncestor(path, node)) {
        // Shown, never expanded.
        child->setData(0, FilledRole, true);
        child->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    }
}

// Merges the disk's current names into the existing children instead of rebuilding them, so that
// surviving nodes keep their expansion and their own branches. A renamed folder is seen as one
// gone and one new.
void TShellTree::syncChildren(QTreeWidgetItem* node)
{
    const QString path = PathOf(node);
    if (path.isEmpty() || !node->data(0, FilledRole).toBool())
        return;
    const QStringList names = ShownSubFolders(path);
    const QSet<QString> present(names.begin(), names.end());
    // Taking away the current node makes Qt pick another current item, which would otherwise run
    // the change handler in the middle of the merge.
    const QScopedValueRollback quiet(quiet_, true);
    // Runs from the end so that taking a child out does not shift the indexes still to be visited.
    for (int i = node->childCount() - 1; i >= 0; --i) {
        if (present.contains(node->child(i)->text(0)))
            continue;
        QTreeWidgetItem* gone = node->takeChild(i);
        // The whole branch is unwatched before it is deleted, because expanded folders further
        // down have watches of their own and the paths to drop are stored in these nodes.
        for (const QTreeWidgetItem* below : Branch(gone))
            watch(below, false);
        delete gone;
    }
    // The nodes left are in the order of the names: the new ones go between them.
    for (int i = 0; i < names.size(); ++i) {
        // With nodes A and C and names A, B, C, index 1 holds C instead of B, so B is inserted
        // there and C moves to index 2, where it matches.
        if (i >= node->childCount() || node->child(i)->text(0) != names[i])
            insertSubFolder(node, i, names[i]);
    }
    node->setChildIndicatorPolicy(node->childCount() == 0 ? QTreeWidgetItem::DontShowIndicatorWhenChildless
                                                          : QTreeWidgetItem::ShowIndicator);
}

void TShellTree::watch(const QTreeWidgetItem* node, bool on)
{
    const QString path = PathOf(node);
    if (path.isEmpty())
        return;
    const QString native = ToNativePath(path);
    // Acts only when the wanted state differs from the present one, so callers may ask twice or
    // unwatch a folder that never was watched.
    if (on != watcher_->directories().contains(native)) {
        if (on)
            watcher_->addPath(native);
        else
            watcher_->removePath(native);
    }
}

void TShellTree::syncChangedFolders()
{
    // The set is emptied before the reading starts, so changes reported from now on gather for the
    // next round.
    const QSet<QString> changed = std::exchange(changedFolders_, {});
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        // Nodes are collected before any is synced, as the iterator must not run over a tree that
        // is losing nodes. Collapsed ones are left out; their stale mark has them read on
        // reopening.
        if ((*it)->isExpanded() && changed.contains(ToNativePath(PathOf(*it))))
            nodes.append(*it);
    }
    // Deepest first: a node read again may take the nodes below it away.
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node)
        syncChildren(*node);
}

void TShellTree::Rebuild()
{
    // The former value is put back at the end rather than false, because RefreshKeepingState calls
    // this with quiet_ already set and needs it to stay so.
    const bool wasQuiet = quiet_;
    quiet_ = true;
    clear();
    // clear() deletes the nodes without collapsing them, so their watches have to be dropped here.
    UnwatchAll(*watcher_);
    if (!customRoot_.isEmpty()) {
        QTreeWidgetItem* root = addFolderNode(invisibleRootItem(), customRoot_, ExtractFileName(customRoot_));
        // Filled first, so the expansion below finds the root read and merely starts its watch.
        fillChildren(root);
        root->setExpanded(true);
    } else {
        auto* desktop = new QTreeWidgetItem(this);
        desktop->setText(0, QString::fromLatin1(DesktopCaption));
        desktop->setIcon(0, StandardIcon(QStyle::SP_DesktopIcon));
        // Marked as read, since there is no path to read from and the children are added right
        // here.
        desktop->setData(0, FilledRole, true);
        auto* computer = new QTreeWidgetItem(desktop);
        computer->setText(0, QString::fromLatin1(ComputerCaption));
        computer->setIcon(0, StandardIcon(QStyle::SP_ComputerIcon));
        computer->setData(0, FilledRole, true);
        for (const DriveInfo& drive : Drives::All()) {
            QTreeWidgetItem* node
                = addFolderNode(computer, QString(drive.letter) + QStringLiteral(":\\"), DriveCaption(drive.letter));
            node->setIcon(0, DriveIcon(drive.type));
        }
        desktop->setExpanded(true);
        computer->setExpanded(true);
    }
    quiet_ = wasQuiet;
}

bool TShellTree::SetCustomRoot(const QString& path)
{
    const QString root = NormalFolder(path);
    // Checked before customRoot_ is touched, so a refused path leaves both the root and the nodes
    // as they were.
    if (root.isEmpty() || !DirectoryExists(root))
        return false;
    customRoot_ = root;
    Rebuild();
    return true;
}

void TShellTree::ClearTree()
{
    const bool wasQuiet = quiet_;
    quiet_ = true;
    clear();
    UnwatchAll(*watcher_);
    quiet_ = wasQuiet;
}

namespace {

// The highlighted node: the selected one, or none.
const QTreeWidgetItem* SelectedNode(const QTreeWidget& tree)
{
    const QList<QTreeWidgetItem*> selected = tree.selectedItems();
    return selected.size() == 1 ? selected.first() : nullptr;
}

}  // namespace

QString TShellTree::SelectedPath() const { return PathOf(SelectedNode(*this)); }

QString TShellTree::SelectedName() const
{
    const QTreeWidgetItem* node = SelectedNode(*this);
    return node ? node->text(0) : QString();
}

// Finds the top node first, then descends by name. With expand set, unread folders on the way are
// read but not opened; opening them is left to the caller.
QTreeWidgetItem* TShellTree::NodeOfPath(const QString& path, bool expand)
{
    const QString target = NormalFolder(path);
    if (target.isEmpty())
        return nullptr;
    // The top node to start from: the custom root, or the drive under the computer.
    QTreeWidgetItem* node = nullptr;
    if (!customRoot_.isEmpty()) {
        if (topLevelItemCount() == 0)
            return nullptr;
        node = topLevelItem(0);
        if (SamePath(target, customRoot_))
            return node;
        // The trailing backslash keeps "C:\Photos2" from passing as a folder below the root
        // "C:\Photos".
        if (!target.startsWith(IncludeTrailingBackslash(customRoot_), Qt::CaseInsensitive))
            return nullptr;
    } else {
        if (topLevelItemCount() == 0 || topLevelItem(0)->childCount() == 0)
            return nullptr;
        QTreeWidgetItem* computer = topLevelItem(0)->child(0);
        for (int i = 0; i < computer->childCount() && !node; ++i) {
            // The first three characters are the drive: "C:\Photos\2020" looks for the node with
            // the path "C:\".
            if (SamePath(PathOf(computer->child(i)), target.left(3)))
                node = computer->child(i);
        }
        if (!node || target.size() <= 3)
            return node;
    }
    // Walk down one folder name at a time.
    const QString base = PathOf(node);
    // Below "C:\", the target "C:\Photos\2020" is cut after three characters and gives "Photos"
    // and "2020".
    const QStringList parts
        = target.mid(IncludeTrailingBackslash(base).size()).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (!node->data(0, FilledRole).toBool()) {
            if (!expand)
                return nullptr;
            fillChildren(node);
        }
        // An exact match wins over one that differs in case, so with "Photos" and "photos" side by
        // side each can still be reached; the second loop runs only if the first found nothing.
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < node->childCount() && !next; ++i) {
            if (node->child(i)->text(0) == part)
                next = node->child(i);
        }
        for (int i = 0; i < node->childCount() && !next; ++i) {
            if (node->child(i)->text(0).compare(part, Qt::CaseInsensitive) == 0)
                next = node->child(i);
        }
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

bool TShellTree::BrowseTo(const QString& path)
{
    QTreeWidgetItem* node = NodeOfPath(path, true);
    if (!node)
        return false;
    // Expanding and selecting would each be able to run the change handler; held quiet, they lead
    // to the single call at the end.
    quiet_ = true;
    for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    node->setExpanded(true);
    clearSelection();
    setCurrentItem(node);
    node->setSelected(true);
    quiet_ = false;
    scrollToItem(node);
    setFocus();
    fireChange();
    return true;
}

void TShellTree::RefreshKeepingState()
{
    QStringList expanded;
    // The iterator visits parents before their children, so the paths are reopened from the top
    // down. Paths are kept rather than nodes, because Rebuild deletes every node.
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->isExpanded() && !PathOf(*it).isEmpty())
            expanded.append(PathOf(*it));
    }
    const QString selected = SelectedPath();
    quiet_ = true;
    Rebuild();
    for (const QString& path : expanded) {
        // A folder that has vanished meanwhile yields nullptr and is skipped.
        if (QTreeWidgetItem* node = NodeOfPath(path, true))
            node->setExpanded(true);
    }
    if (QTreeWidgetItem* node = selected.isEmpty() ? nullptr : NodeOfPath(selected, true)) {
        setCurrentItem(node);
        node->setSelected(true);
    }
    quiet_ = false;
}

void TShellTree::keyPressEvent(QKeyEvent* event)
{
    if (!changing_) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    // A copy is queued because Qt's event does not outlive this call; accepting it keeps the key
    // from travelling on to the parent widget.
    waitingKeys_.push_back(std::make_unique<QKeyEvent>(event->type(), event->key(), event->modifiers(), event->text(),
                                                       event->isAutoRepeat(), event->count()));
    event->accept();
}

void TShellTree::fireChange()
{
    if (!OnChange)
        return;
    {
        // The rollback restores the earlier value: when the handler itself causes a nested change,
        // changing_ is still true after the inner call, and the queue waits for the outer one.
        const QScopedValueRollback changing(changing_, true);
        OnChange();
    }
    // The keys that waited, each after the change the one before it made. A
    // change started by one of them leaves the rest to this loop.
    if (takingKeys_)
        return;
    const QScopedValueRollback taking(takingKeys_, true);
    while (!waitingKeys_.empty() && !changing_) {
        // Taken off the queue before it is handled, since the key can start a change during which
        // new keys are appended.
        const std::unique_ptr<QKeyEvent> key = std::move(waitingKeys_.front());
        waitingKeys_.pop_front();
        QTreeWidget::keyPressEvent(key.get());
    }
}
