#pragma once
// Steps of the browser's and full screen's journeys that the harness leaves out: the history
// box's edit, the folder tree's nested folders, a point inside a list item (a tag box), the
// mouse resting at a screen edge, and a drag from the list onto the tree. Input events only, as
// the harness's own steps.

#include <QPoint>
#include <QString>

#include "Journey.h"

namespace journey {

// Clicks into the edit field of Key (an editable combo box's edit), which takes the keys then.
void ClickToType(TJourney &J, const QString &Key);
// Types Text into the address box over what it held, and presses Return.
void TypeIntoAddressBox(TJourney &J, const QString &Text);
// The folder tree's node Caption (at any depth) is on screen.
bool TreeShows(TJourney &J, const QString &Caption);
// The captions of the sub-folders the tree shows under its node Caption, in their order.
QStringList TreeChildren(TJourney &J, const QString &Caption);
// The caption of the tree's selected node.
QString TreeSelection(TJourney &J);
// Clicks (Double: double-clicks) the tree's node Caption; false when it is not on screen.
bool ClickTreeNode(TJourney &J, const QString &Caption, bool Double = false,
                   Qt::MouseButton Button = Qt::LeftButton);
// The tree's node Caption shows an expand arrow (any drawing beside its icon).
bool TreeArrowShown(TJourney &J, const QString &Caption);
// Opens the tree's node Caption by its arrow unless its sub-folders are shown already.
void OpenTreeNode(TJourney &J, const QString &Caption);
// Clicks the list item Caption at Offset from its cell's top-left corner.
bool ClickInItem(TJourney &J, const QString &ListKey, const QString &Caption, QPoint Offset);
// Clicks the name of the thumbnail Caption: the line under its picture.
bool ClickItemName(TJourney &J, const QString &ListKey, const QString &Caption);
// Presses the mouse on the list item Caption, moves it until a drag starts, then over the tree's
// node Node, and lets go there; false when the item or the node is not on screen.
bool DragItemToTreeNode(TJourney &J, const QString &ListKey, const QString &Caption, const QString &Node);
// Presses the mouse on the list item Caption, moves it until a drag starts, then over the item
// Target (near its left edge when Before, else near its right edge), and lets go there; false
// when either item is not on screen.
bool DragItemOntoItem(TJourney &J, const QString &ListKey, const QString &Caption, const QString &Target,
                      bool Before);
// The list item Caption is on screen whole, not cut by the list's edges.
bool ItemShownWhole(TJourney &J, const QString &ListKey, const QString &Caption);
// Moves the mouse to the full-screen view's left edge (the function bar), top edge (the
// thumbnail panel) or bottom edge (the control panel) as a hand does, from inside the view.
void PointAtEdge(TJourney &J, Qt::Edge Edge);
// Another program copies a picture (red, 40 x 30): the clipboard holds an image, no files.
void CopyPictureElsewhere(TJourney &J);

} // namespace journey
