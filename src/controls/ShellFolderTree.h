#pragma once
// TShellFolderTree: the browser's folder tree. Rooted at the desktop it shows Home, Desktop,
// Computer (the mounted volumes) and "/"; rooted at a folder, that folder alone. Subfolders are
// listed when a node first opens, in natural order, dot-folders only with ShowHidden. A node
// is a folder path, or the Computer folder (no path). GUI thread.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QHash>
#include <QPersistentModelIndex>
#include <QString>
#include <QThreadPool>
#include <QTreeWidget>

#include "controls/MyMCThumbnail.h"

struct TMountedVolume {
  QString DisplayName;
  QString RootPath;
};
// The mounted volumes of real devices, and "/", in the order the system lists them.
std::vector<TMountedVolume> MountedVolumes();
// Replaces the system's mount table behind MountedVolumes (tests); an empty function restores it.
void SetMountedVolumesSource(std::function<std::vector<TMountedVolume>()> Source);

// The subfolder names of Folder in natural order (upper-cased names, then the exact name);
// dot-folders only when ShowHidden. Names that do not decode are left out (nothing could open
// them by their text). Links to folders count as folders; broken links do not.
QStringList ListSubfolders(const QString &Folder, bool ShowHidden);
// The order ListSubfolders gives names in.
bool FolderNameLess(const QString &A, const QString &B);
// Whether Folder holds a subfolder ListSubfolders would list; stops at the first one.
bool HasSubfolder(const QString &Folder, bool ShowHidden);

// A folder node shows an expand arrow once a worker thread has found a subfolder in it (the
// Computer node always); the tree waits for those checks when it is destroyed.
class TShellFolderTree : public QTreeWidget {
  Q_OBJECT

public:
  explicit TShellFolderTree(QWidget *Parent = nullptr);
  ~TShellFolderTree() override;

  // A guard the program sets while it moves the selection itself.
  int Tag = 0;
  bool ShowHidden() const { return FShowHidden; }
  void SetShowHidden(bool Value) { FShowHidden = Value; }

  // ---- Rooting
  void ClearNodes();
  void RootAtDesktop();
  // Roots the tree at an existing folder (the desktop when it does not exist).
  void RootAt(const QString &Folder);
  bool IsRootedAtDesktop() const { return FRootFolder.isEmpty(); }
  // The folder the tree is rooted at with "/", empty when rooted at the desktop.
  QString RootFolder() const { return FRootFolder; }
  // Whether the tree can show Folder: always when rooted at the desktop.
  bool Holds(const QString &Folder) const;
  // Clears the nodes and roots the tree at the desktop unless it shows Folder already.
  void RootAtDesktopUnlessHeld(const QString &Folder);

  // ---- Nodes
  // Opens the nodes down to Folder and makes it the selected node; false (the deepest existing
  // node selected) when the tree cannot reach it.
  bool SelectPath(const QString &Folder);
  QTreeWidgetItem *SelectedNode() const { return currentItem(); }
  TFolderID NodeID(const QTreeWidgetItem *Node) const;
  TFolderID SelectedID() const { return NodeID(SelectedNode()); }
  // The node's folder with "/", empty for the Computer node or none.
  QString NodeFolder(const QTreeWidgetItem *Node) const;
  QString SelectedFolder() const { return NodeFolder(SelectedNode()); }
  // Whether a node is one of the top-level nodes.
  bool IsTopNode(const QTreeWidgetItem *Node) const { return Node && !Node->parent(); }
  // Selects the parent of the selected node (a top node's parent folder); false when none.
  bool GoUp();
  // Lists a node's subfolders again, keeping the open nodes and the selection where they
  // still exist; no change event unless the selected folder went away.
  void RefreshNode(QTreeWidgetItem *Node);
  void RefreshAll();
  // RefreshNode when a folder node's listed subfolders are no longer those its folder holds.
  void RefreshNodeIfChanged(QTreeWidgetItem *Node);
  // The first node showing Folder, listing none: null when the tree holds none yet.
  QTreeWidgetItem *NodeOfFolder(const QString &Folder) const;
  // Subfolder checks queued or running (tests wait for them).
  bool ChecksPending() const { return !FChecks.isEmpty(); }

  // ---- Drag and drop
  // Marks the node a drag would drop on (none: null) with Color behind white text, while the
  // tree does not have the focus.
  void SetDropTarget(QTreeWidgetItem *Node, const QColor &Color);
  QTreeWidgetItem *DropTarget() const;
  // Gives a node a new folder path after its folder was renamed: it moves to its place by name
  // among its siblings and its subnodes are listed again.
  void SetNodeFolder(QTreeWidgetItem *Node, const QString &Folder);

  // ---- In-place rename
  // Starts editing the node's caption. When the editor closes with another text, OnRename gets
  // the node and the new text and returns the renamed folder (empty: refused); the node then
  // takes it. Nothing while another edit runs.
  void EditNode(QTreeWidgetItem *Node);
  bool IsEditing() const { return FEditing != nullptr; }
  std::function<QString(QTreeWidgetItem *Node, const QString &NewText)> OnRename;

protected:
  void closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint) override;
  // The editor keeps Return, Enter and Escape from the window's short-cuts: they end the edit.
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void drawRow(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override;

signals:
  // The selected node changed (by the user or the program, unless signals are blocked).
  void SelectionChanged();

private:
  QTreeWidgetItem *NewNode(QTreeWidgetItem *Parent, const QString &Text, const QString &Path,
                           TSpecialFolder Special);
  void Populate(QTreeWidgetItem *Node);
  QTreeWidgetItem *ChildNamed(QTreeWidgetItem *Node, const QString &Name);
  // Moves a listed node to its place by name among its siblings.
  void PlaceByName(QTreeWidgetItem *Node);
  // SelectPath; MayRelist lists a node again once when a part is missing from it.
  bool SelectPathIn(const QString &Folder, bool MayRelist);
  void ItemTextChanged(QTreeWidgetItem *Item);
  // Queues the subfolder check of a node that is not listed yet.
  void CheckSubfolders(QTreeWidgetItem *Node);
  void SubfolderChecked(const QString &Path, bool Has);

  bool FShowHidden = false;
  // The nodes waiting for their check, by folder; the pool runs the checks.
  QHash<QString, QList<QPersistentModelIndex>> FChecks;
  QThreadPool FCheckPool;
  std::shared_ptr<std::atomic<bool>> FStopChecks = std::make_shared<std::atomic<bool>>(false);
  QPersistentModelIndex FDropTarget;
  QColor FDropColor;
  QString FRootFolder;
  QTreeWidgetItem *FEditing = nullptr;
  QString FEditingText;
};
