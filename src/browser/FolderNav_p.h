#pragma once
// Tests on the folder tree's nodes that the tree's commands share.

#include <QString>

class QTreeWidgetItem;
class TShellFolderTree;

namespace treeops {

// A folder whose rename or removal would change what the tree's top or a volume is.
bool IsDriveRoot(const TShellFolderTree *Tree, const QTreeWidgetItem *Node, const QString &Path);

} // namespace treeops
