// The browser list's own drop: the target under the cursor with its mark, the edge scrolling,
// the reorder of the selection and the copy or move of the selection into a folder item.

#include "viewer/Viewer.h"
#include "browser/FrameWidgets.h"
#include "app/AppServices.h"
#include "CustomOrderRoom.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMimeData>
#include <QScrollBar>

#include "app/MainWin.h"
#include "browser/FolderList.h"
#include "browser/FrameRooms.h"
#include "browser/ListInput.h"
#include "browser/FloatingHints.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "controls/ThumbnailDelegate.h"
#include "platform/DropTarget.h"
#include "platform/FileListMime.h"
#include "platform/ShellFileOps.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"

void TCustomOrderRoom::ShowDropMark() {
  TFileListView *const ListView = R.W().ListView;
  TThumbCellSettings C = ListView->ThumbDelegate()->Settings();
  if (C.DropIndex == FDropIndex && C.DropBefore == FDropBefore)
    return;
  C.DropIndex = FDropIndex;
  C.DropBefore = FDropBefore;
  ListView->ThumbDelegate()->SetSettings(C);
  ListView->ActiveView()->viewport()->update();
}

void TCustomOrderRoom::FindDropTarget(int X, int Y) {
  FDropIndex = -1;
  const TFileListView *L = this->R.W().ListView;
  const TThumbnailDelegate *D = L->ThumbDelegate();
  const int Count = L->Count();
  int Item = L->RowAt(QPoint(X, Y));
  if (Item < 0)
    Item = L->RowAt(QPoint(X - 5, Y));
  if (Item < 0 && Count > 0) {
    // Edges are Windows' (right and bottom exclusive).
    const QRect R = D->IconRect(L->RowRect(Count - 1));
    const int Top = R.top(), Bottom = R.top() + R.height(), Right = R.left() + R.width();
    if (Y > Bottom) {
      Y = (Top + Bottom) / 2;
      Item = L->RowAt(QPoint(X - 5, Y));
    }
    if (Item < 0 && Y > Top && X > Right) {
      FDropIndex = Count - 1;
      FDropBefore = false;
      return;
    }
    if (Item < 0 && Count > 1 && Y < Top) {
      // Right of the rows above the last: the item of the last column in the cursor's row.
      int RowEnd = 0;
      while (RowEnd + 1 < Count && L->RowRect(RowEnd + 1).top() <= L->RowRect(RowEnd).top())
        ++RowEnd;
      const QRect E = D->IconRect(L->RowRect(RowEnd));
      const int EdgeRight = E.left() + E.width();
      if (X > EdgeRight) {
        const int Last = L->RowAt(QPoint(EdgeRight - 5, Y));
        const TMyMCThumbnail *LR = L->Model()->Record(Last);
        if (LR && !LR->IsFolder)
          Item = Last;
      }
    }
  }
  const TMyMCThumbnail *R = L->Model()->Record(Item);
  if (!R || Item == this->R.ListInput().DragOriginIndex())
    return;
  if (R->IsFolder && L->SelectionModel()->isRowSelected(Item, {}))
    return;
  FDropIndex = Item;
  const QRect I = D->IconRect(L->RowRect(Item)).adjusted(4, 4, -4, -4);
  FDropBefore = X < I.left() + I.width() / 2;
}

void TCustomOrderRoom::DropIntoFolder(const QString &Folder, int Effect) {
  TFileListView *const ListView = this->R.W().ListView;
  try {
    QStringList Paths;
    bool Folders = false;
    for (int Row : ListView->SelectedRows()) {
      const TMyMCThumbnail *R = ListView->Model()->Record(Row);
      if (!R || R->FolderPath.isEmpty() || R->NameUndecodable)
        continue;
      Paths << R->FullPath();
      Folders = Folders || R->IsFolder;
    }
    if (Paths.isEmpty() || !FolderExistsQuiet(Folder))
      return;
    this->R.App().OwnerWindow()->ShowBusyCursor();
    // The same pause and resume as a drop on the tree: the open folder changes meanwhile.
    this->R.Form().PauseForTreeDrop();
    bool Aborted = false;
    try {
      ShellFileOperation(this->R.App().OwnerWindow(), Paths, {RemoveTrailingBackslash(Folder)}, Aborted, 0,
                         Effect == 1 ? FO_COPY : FO_MOVE);
    } catch (...) {
    }
    this->R.Form().ResumeAfterTreeDrop();
    this->R.App().OwnerWindow()->HideBusyCursor();
    if (Folders && this->R.W().DirTree->SelectedNode())
      this->R.W().DirTree->RefreshNode(this->R.W().DirTree->SelectedNode());
  } catch (...) {
  }
}

// ---- The list's drop target

namespace {

// Takes only drags that began on this process's browser list.
class TListDropTarget : public TDropFileTarget {
public:
  using TDropFileTarget::TDropFileTarget;
  // Ends a drag still in progress while this is whole (the base's end would call its pure
  // ClearData), without the frame's handler: the frame is going.
  ~TListDropTarget() override {
    OnLeave = nullptr;
    UnregisterControl();
  }

protected:
  bool HasValidFormat(const QMimeData &Data) override {
    return IsOwnListDrag(Data) && TDropFileTarget::HasValidFormat(Data);
  }
};

} // namespace

void TCustomOrderRoom::RegisterListDropTarget() {
  if (!DropFileTarget) {
    DropFileTarget = new TListDropTarget(this);
    DropFileTarget->setObjectName(QStringLiteral("DropFileTarget"));
    DropFileTarget->Dragtypes = dtMove;
    DropFileTarget->GetDataOnEnter = true;
    DropFileTarget->OnEnter = [this](QObject *Sender, TShiftState Shift, QPoint P, int &Effect) {
      DropFileTargetEnter(Sender, Shift, P, Effect);
    };
    DropFileTarget->OnDragOver = [this](QObject *Sender, TShiftState Shift, QPoint P, int &Effect) {
      DropFileTargetDragOver(Sender, Shift, P, Effect);
    };
    DropFileTarget->OnDrop = [this](QObject *Sender, TShiftState Shift, QPoint P, int &Effect) {
      DropFileTargetDrop(Sender, Shift, P, Effect);
    };
    DropFileTarget->OnLeave = [this](QObject *Sender) { DropFileTargetLeave(Sender); };
    DropScrollTimer = TFrameForm::NewTimer(this, "DropScrollTimer");
    DropScrollTimer->SetInterval(25);
    DropScrollTimer->OnTimer = [this](QObject *) { DropAutoScroll(FLastDropPoint); };
  }
  // The thumbnail view is the only one that takes drops; the view's own drop handling stays off.
  DropFileTarget->RegisterControl(R.W().ListView->IconView());
}

void TCustomOrderRoom::UnregisterListDropTarget() {
  if (DropFileTarget)
    DropFileTarget->UnregisterControl();
}

namespace {

bool DropRefused(const TFrameRooms &R) {
  return R.ListInput().DragOriginIndex() < 0 || R.W().ListView->SelectedCount() == 0 ||
         R.W().ListView->ViewStyle() != vsIcon;
}

} // namespace

void TCustomOrderRoom::DropFileTargetEnter(QObject *, TShiftState, QPoint, int &Effect) {
  if (DropRefused(R)) {
    Effect = DROPEFFECT_NONE;
    return;
  }
  R.W().ListView->ThumbDelegate()->ShowTips = false;
}

void TCustomOrderRoom::DropAutoScroll(const QPoint &Point) {
  if (FAutoScrollDelay < 50 || FAutoScrollDelay > 100)
    FAutoScrollDelay = 100;
  QAbstractScrollArea *View = R.W().ListView->IconView();
  const int Height = View->viewport()->height();
  const bool Up = Point.y() >= 0 && Point.y() <= 20, Down = Point.y() >= Height - 20 && Point.y() < Height;
  if (!Up && !Down) {
    DropScrollTimer->SetEnabled(false);
    return;
  }
  const int64_t Now = TFrameForm::TickCount();
  if (Now - FLastAutoScrollTick > FAutoScrollDelay) {
    View->verticalScrollBar()->triggerAction(Up ? QAbstractSlider::SliderSingleStepSub
                                                : QAbstractSlider::SliderSingleStepAdd);
    FLastAutoScrollTick = Now;
    if (FAutoScrollDelay < 100)
      FAutoScrollDelay += 10;
  }
  DropScrollTimer->SetEnabled(true); // the cursor may rest at the edge: no moves come then
}

void TCustomOrderRoom::DropFileTargetDragOver(QObject *, TShiftState Shift, QPoint Point, int &Effect) {
  if (DropRefused(this->R)) {
    Effect = DROPEFFECT_NONE;
    return;
  }
  FLastDropPoint = Point;
  DropAutoScroll(Point);
  FindDropTarget(Point.x(), Point.y());
  const TMyMCThumbnail *R = this->R.W().ListView->Model()->Record(FDropIndex);
  Effect = R && R->IsFolder && Shift.testFlag(ssCtrl) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  ShowDropMark();
}

void TCustomOrderRoom::DropFileTargetDrop(QObject *, TShiftState Shift, QPoint Point, int &Effect) {
  TFileListView *const ListView = this->R.W().ListView;
  DropScrollTimer->SetEnabled(false);
  // Held by a zero interval, not disabled: a display the press made pending runs after the drop.
  const int Interval = this->R.View().HoldDrawImage();
  try {
    if (DropRefused(this->R)) {
      Effect = DROPEFFECT_NONE;
    } else {
      Effect = Shift.testFlag(ssCtrl) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
      FindDropTarget(Point.x(), Point.y());
      const TMyMCThumbnail *R = ListView->Model()->Record(FDropIndex);
      if (R && R->IsFolder && !ListView->SelectionModel()->isRowSelected(FDropIndex, {})) {
        // The copy or move runs after the drag loop has ended.
        const QString Folder = AddTrailingBackslash(R->FullPath());
        const int Kind = Effect;
        QMetaObject::invokeMethod(
            this, [this, Folder, Kind] { DropIntoFolder(Folder, Kind); }, Qt::QueuedConnection);
      } else if (R && !R->IsFolder) {
        MoveSelectionTo(FDropIndex);
      }
    }
  } catch (...) {
  }
  this->R.ListInput().ResetMouseTracking();
  ShowDropMark();
  ApplyFloatingHints(this->R);
  this->R.View().ResumeDrawImage(Interval);
}

void TCustomOrderRoom::DropFileTargetLeave(QObject *) {
  DropScrollTimer->SetEnabled(false);
  FDropIndex = -1;
  ShowDropMark();
  ApplyFloatingHints(R);
}
