// TEditDialog: the forms of OK, each behind one undo entry that a failure takes back.
#include "editing/EditDialog.h"

#include <QProgressBar>

#include "app/AppServices.h"
#include "controls/ImgView.h"
#include "imagecore/ImgProc.h"
#include "imagecore/NoAutoUndo.h"
#include "imagecore/PxBitmap.h"
#include "platform/WorkerJob.h"

namespace {

// Gives the viewer back the image of the entry pushed at Count (newest) and drops it.
void DropEntryAbove(TImgView &V, int Count) {
  try {
    if (V.Proc()->UndoCount() > Count) {
      V.Proc()->Undo();
      V.Proc()->DiscardLastUndo();
    }
  } catch (...) {
  }
}

// Lets the entry of an OK go on a full stack without dropping the oldest, so a failure can take
// it back and leave the stack as it was.
class TRoomForEntry {
public:
  explicit TRoomForEntry(TImgProc *Proc) : FProc(Proc), FLimit(Proc->UndoLimit()) {
    if (FProc->UndoCount() >= FLimit)
      FProc->SetUndoLimit(FProc->UndoCount() + 1);
  }
  ~TRoomForEntry() { FProc->SetUndoLimit(FLimit); }
  TRoomForEntry(const TRoomForEntry &) = delete;
  TRoomForEntry &operator=(const TRoomForEntry &) = delete;

private:
  TImgProc *FProc;
  int FLimit;
};

QSize BitmapSize(TImgView &V) {
  return {V.PxBitmap()->GetWidth(), V.PxBitmap()->GetHeight()};
}

} // namespace

// What an OK on a worker carries there and back: the copy it works on, the selection's box work
// of the viewer's engine when the operation stays inside a selection, and whether it failed.
struct TEditDialog::TWorkerOk {
  TImgProcWork Box;
  std::unique_ptr<TPxBitmap> Whole;
  TColor Background = clBlack;
  bool Failed = false;
  TPxBitmap *Target() { return Box.Copy ? Box.Copy.get() : Whole.get(); }
};

bool TEditDialog::ChangeViewer(bool EmptyCaptionEntry, const std::function<void(TImgView &)> &Change) {
  TImgView &V = Viewer();
  const QSize Before = BitmapSize(V);
  const TRoomForEntry Room(V.Proc());
  const int Count = V.Proc()->UndoCount();
  try {
    if (EmptyCaptionEntry) {
      TNoAutoUndo NoUndo(V.Proc());
      V.Proc()->SaveUndoWithCaption(QString(), 1);
      Change(V);
    } else {
      const bool Old = V.Proc()->AutoUndo();
      V.Proc()->SetAutoUndo(true);
      struct TBack {
        TImgProc *P;
        bool Old;
        ~TBack() { P->SetAutoUndo(Old); }
      } Back{V.Proc(), Old};
      Change(V);
    }
  } catch (...) {
    DropEntryAbove(V, Count);
    return false;
  }
  ViewerChanged(BitmapSize(V) != Before, RefitAfterOk);
  return true;
}

bool TEditDialog::OkWithChain() {
  return ChangeViewer(true, [this](TImgView &V) { ApplyChain(V, true); });
}

bool TEditDialog::OkWithEngine(const std::function<void()> &Op) {
  return ChangeViewer(false, [&Op](TImgView &) { Op(); });
}

bool TEditDialog::OkWithPreviewCopy() {
  if (!PreviewView || !PreviewCurrent())
    return false;
  return ChangeViewer(true, [this](TImgView &V) {
    V.PxBitmap()->Assign(PreviewView->PxBitmap());
    V.Proc()->NotifyImageChanged();
  });
}

bool TEditDialog::OkOnWorker(bool InSelection, std::function<void(bool Done)> Finished) {
  TImgView &V = Viewer();
  TEngineOp Op = FinalOp();
  if (FWorkerOk || V.IsEmpty() || !Op)
    return false;
  auto Ok = std::make_shared<TWorkerOk>();
  try {
    Ok->Background = V.Proc()->Background();
    TImgProcWork Box;
    if (InSelection && V.Proc()->BeginImageAnalysis({}, Box) && Box.Copy) {
      Ok->Box = std::move(Box);
    } else {
      Ok->Whole = std::make_unique<TPxBitmap>();
      Ok->Whole->SetLocation(pxInMemory);
      Ok->Whole->Assign(V.PxBitmap());
    }
  } catch (...) {
    return false;
  }
  FWorkerOk = Ok;
  TWorkerJob::Start(
      this,
      {QString(), false,
       [this](int Percent) {
         if (PBar)
           PBar->setValue(std::max(Percent, 0));
       }},
      [Ok, Op = std::move(Op)](TJobState &State) {
        try {
          TImgProc Proc;
          Proc.SetAttachedBitmap(Ok->Target());
          Proc.SetAutoUndo(false);
          Proc.SetBackground(Ok->Background);
          Proc.OnProgress = [&State](QObject *, int Percent) { State.Percent = Percent; };
          Op(Proc);
          Proc.SetAttachedBitmap(nullptr);
        } catch (...) {
          Ok->Failed = true;
        }
      },
      [this, Ok, Finished = std::move(Finished)](bool) {
        FWorkerOk.reset();
        const bool Done = !Ok->Failed && ChangeViewer(true, [&Ok](TImgView &V) {
          if (Ok->Box.Copy) {
            V.Proc()->EndImageProcessing(Ok->Box);
          } else {
            V.PxBitmap()->Assign(Ok->Whole.get());
            V.Proc()->NotifyImageChanged();
          }
        });
        Finished(Done);
      });
  return true;
}
