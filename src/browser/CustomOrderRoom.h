#pragma once
// TCustomOrderRoom: the open folder's custom order (its "twsort.ini" file, the sort combo's
// "Custom Sort" entry, the re-sort by it) and the browser list's own drop: the drop target of
// the thumbnail view, the target item and its mark, the edge scrolling, the reorder of the
// selection and the copy or move of the selection into a folder item. Calls the folder list for
// the rows' order and the frame for the folder monitor and the background pause. GUI thread only.

#include <cstdint>
#include <memory>

#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>

#include "platform/base/Events.h"

class TCustomOrder;
class TDropFileTarget;
class TFrameRooms;
class TTimer;

class TCustomOrderRoom : public QObject {
public:
  explicit TCustomOrderRoom(TFrameRooms &Rooms);
  ~TCustomOrderRoom() override;

  // ---- Custom order
  // The open folder + "twsortTag.ini" in tagged-only mode, else + "twsort.ini".
  QString CustomOrderFileName() const;
  bool HasCustomOrder() const;
  // The open folder's custom order; nullptr when it has none or its file is damaged (a damaged
  // file is named once in a message and counts as absent).
  std::unique_ptr<TCustomOrder> LoadCustomOrder();
  // Writes the custom order (merged with the lines of files not listed now) and shows "Custom
  // Sort". Reordered: the list was just put in a new custom order. Otherwise files came, went or
  // were renamed: the list's order is written while it shows the custom order; while it shows
  // another sort, the file keeps its order with the new names last and the chosen sort stays.
  void SaveCustomOrder(bool Reordered);
  void DeleteCustomOrder();
  void ApplyCustomOrder();
  void BntDeleteCSClick();
  // The sort combo's "Custom Sort" entry and BntDeleteCS, added and shown, or removed and hidden.
  void ShowCustomSortEntry(bool Show);
  // The last scan ordered the files by a custom order.
  bool GetCustomOrderLoaded() const { return FCustomOrderLoaded; }
  void SetCustomOrderLoaded(bool Loaded) { FCustomOrderLoaded = Loaded; }

  // ---- The list's own drop
  // The target item under the cursor (-1 none) and its side.
  int GetDropIndex() const { return FDropIndex; }
  bool GetDropBefore() const { return FDropBefore; }
  // The side of the target MoveSelectionTo moves to.
  void SetDropBefore(bool Before) { FDropBefore = Before; }
  // No target (the mark is drawn again at the next ShowDropMark).
  void ClearDropTarget() { FDropIndex = -1; }
  // The edge scrolling starts at its first pace (a drag begins).
  void ResetAutoScrollPace() { FAutoScrollDelay = 50; }
  // Sets the drop index and side for the cursor at (X, Y) of the list's viewport.
  void FindDropTarget(int X, int Y);
  // Moves the selected files before or after Target (the drop side) and stores the new order.
  void MoveSelectionTo(int Target);
  // Copies (Effect 1) or moves (Effect 2) the selected items into Folder, with the background
  // work paused around it.
  void DropIntoFolder(const QString &Folder, int Effect);
  // The delegate draws the drop mark of the drop index and side.
  void ShowDropMark();
  // The list's drop target (thumbnail view; only drags that began on this list) and its events.
  void RegisterListDropTarget();
  void UnregisterListDropTarget();
  void DropFileTargetEnter(QObject *Sender, TShiftState Shift, QPoint Point, int &Effect);
  void DropFileTargetDragOver(QObject *Sender, TShiftState Shift, QPoint Point, int &Effect);
  void DropFileTargetDrop(QObject *Sender, TShiftState Shift, QPoint Point, int &Effect);
  void DropFileTargetLeave(QObject *Sender);
  // One step of the edge scrolling at Point of the list's viewport (also while the cursor rests
  // there: DropScrollTimer repeats it).
  void DropAutoScroll(const QPoint &Point);

private:
  TFrameRooms &R;

  bool FCustomOrderLoaded = false;   // the last scan ordered the files by a custom order
  QSet<QString> FReportedOrderFiles; // damaged order files already named in a message
  int FDropIndex = -1;
  bool FDropBefore = false;
  int FAutoScrollDelay = 50;
  int64_t FLastAutoScrollTick = 0;
  TDropFileTarget *DropFileTarget = nullptr;
  TTimer *DropScrollTimer = nullptr;
  QPoint FLastDropPoint{-1, -1};
};
