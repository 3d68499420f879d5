// TImgProc: the object, its attachment to a view, picture holder or bitmap, and the undo and
// redo stacks.
#include "imagecore/ImgProc.h"

#include <cstring>
#include <limits>

#include "imagecore/IOAttachedView.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxRows_p.h"
#include "platform/Bitmap.h"
#include "platform/base/Stream.h"

namespace {

// A view change re-wraps a platform bitmap afresh; a borrowed bitmap is let go when the view
// goes.
constexpr TPxAttachment::TPolicy ProcAttachment{/*RewrapFreesOld*/ true, /*ChangeKeepsViewTBitmap*/ false,
                                                /*OwnBitmapWhenViewGoes*/ false};

// Both in memory with the same shape, no palette and no alpha: the rows are copied over Target's
// own, with nothing to allocate and nothing that can fail half-way.
bool RestoreInPlace(TPxBitmap *Target, TPxBitmap *Entry) {
  const auto Plain = [](TPxBitmap *B) {
    return B->Location() == pxInMemory && !B->HasAlphaChannel() && !B->IsAlphaChannel() && B->GetPaletteCount() == 0;
  };
  if (!Plain(Target) || !Plain(Entry) || Target->GetWidth() != Entry->GetWidth() ||
      Target->GetHeight() != Entry->GetHeight() || Target->GetPixelFormat() != Entry->GetPixelFormat() ||
      Target->GetRowLen() != Entry->GetRowLen() || Target->RowAlignment() != Entry->RowAlignment())
    return false;
  const size_t Len = static_cast<size_t>(Target->GetRowLen());
  for (int Y = 0; Y < Target->GetHeight(); ++Y)
    std::memcpy(Target->GetScanline(Y), Entry->GetScanline(Y), Len);
  return true;
}

// Target takes the entry's image, as Target->Assign(Entry) would. Otherwise than in place, the
// entry is read into a copy first, so a read that fails (an unreadable temporary file) leaves
// Target as it was.
void RestoreImage(TPxBitmap *Target, TPxBitmap *Entry) {
  if (RestoreInPlace(Target, Entry)) {
    Target->SetBlackWhiteConversion(Entry->BlackWhiteConversion());
    return;
  }
  TPxBitmap Copy;
  Copy.SetFileThreshold(Target->FileThreshold());
  Copy.Assign(Entry);
  TakeImage(Target, &Copy);
  Target->SetBlackWhiteConversion(Entry->BlackWhiteConversion());
}

} // namespace

TImgProc::TImgProc(QObject *AOwner) : TComponent(AOwner), TPxAttachment(this, ProcAttachment) {}

TImgProc::~TImgProc() {
  ClearUndo();
  ClearRedo();
}

void TImgProc::Notification(TComponent *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  AttachmentNotification(AComponent, Operation);
}

TColor TImgProc::Background() const {
  return FAttachedImg ? FAttachedImg->Background() : FBackground;
}

void TImgProc::SetBackground(TColor Value) {
  if (FAttachedImg)
    FAttachedImg->SetBackground(Value);
  else
    FBackground = Value;
}

void TImgProc::DoProgress(int Percent) {
  if (OnProgress)
    OnProgress(this, Percent);
}

// Pushes a new entry; false when the source gave nothing. The copy is made before the oldest
// entries go, so a failing copy leaves the stack as it was.
bool TImgProc::PushEntry(TStack &Stack, int Source) {
  TEntry E;
  if (Source == 1) {
    if (!CheckPixelFormat() || FWorkBitmap->GetWidth() < 2 || FWorkBitmap->GetHeight() < 2)
      return false;
    E.Image = std::make_unique<TPxBitmap>();
    // A temporary file for every copy, unless the engine keeps its copies in memory.
    E.Image->SetFileThreshold(FUndoLocation == pxInMemory ? std::numeric_limits<int64_t>::max() : 0);
    E.Image->SetLocation(FUndoLocation);
    E.Image->Assign(FWorkBitmap);
  } else if (Source == 2) {
    if (!FAttachedImg || !FAttachedImg->IsImageView())
      return false;
    E.Selection = std::make_unique<TMemoryStream>();
    FAttachedImg->SaveSelectionToStream(E.Selection.get());
  } else {
    return false;
  }
  while (!Stack.empty() && static_cast<int>(Stack.size()) >= FUndoLimit)
    Stack.erase(Stack.begin());
  Stack.push_back(std::move(E));
  ++FPushes;
  return true;
}

TImgProc::TEntry *TImgProc::EntryAt(TStack &Stack, int Index) {
  if (Index < 0 || Index >= static_cast<int>(Stack.size()))
    return nullptr;
  return &Stack[Stack.size() - 1 - static_cast<size_t>(Index)];
}

void TImgProc::RestoreEntry(TStack &Stack, int Index) {
  if (!CheckPixelFormat())
    return;
  TEntry *E = EntryAt(Stack, Index);
  if (!E)
    return;
  if (E->Image) {
    RestoreImage(FWorkBitmap, E->Image.get());
    NotifyImageChanged();
  } else if (E->Selection && FAttachedImg && FAttachedImg->IsImageView()) {
    E->Selection->SetPosition(0);
    FAttachedImg->LoadSelectionFromStream(E->Selection.get());
  }
}

void TImgProc::SaveUndo(int Source) {
  PushEntry(FUndo, Source);
}

void TImgProc::SaveRedo(int Source) {
  PushEntry(FRedo, Source);
}

// Save (SaveUndo or SaveRedo, which descendants may override) pushes onto Stack.
void TImgProc::SaveWithCaption(TStack &Stack, void (TImgProc::*Save)(int), const QString &Caption,
                               int Source) {
  if (!CheckPixelFormat() || FWorkBitmap->GetWidth() < 2 || FWorkBitmap->GetHeight() < 2)
    return;
  // Only an entry this call pushed takes the caption, never an older one.
  const uint64_t Pushes = FPushes;
  (this->*Save)(Source);
  if (FPushes != Pushes && !Stack.empty())
    Stack.back().Caption = Caption;
}

void TImgProc::SaveUndoWithCaption(const QString &Caption, int Source) {
  SaveWithCaption(FUndo, &TImgProc::SaveUndo, Caption, Source);
}

void TImgProc::SaveRedoWithCaption(const QString &Caption, int Source) {
  SaveWithCaption(FRedo, &TImgProc::SaveRedo, Caption, Source);
}

void TImgProc::Undo() {
  UndoAt(0);
}

void TImgProc::UndoAt(int Index) {
  RestoreEntry(FUndo, Index);
}

void TImgProc::Redo() {
  RedoAt(0);
}

void TImgProc::RedoAt(int Index) {
  RestoreEntry(FRedo, Index);
}

void TImgProc::UndoAtIntoView(int Index, TIOAttachedView *View) {
  TEntry *E = EntryAt(FUndo, Index);
  if (!E || !View)
    return;
  if (E->Image) {
    if (TPxBitmap *B = View->ViewPxBitmap())
      RestoreImage(B, E->Image.get());
    else if (TBitmap *T = View->ViewTBitmap()) {
      TPxBitmap Copy; // read in full before the view's bitmap changes
      Copy.Assign(E->Image.get());
      Copy.CopyToTBitmap(T);
    }
    View->Update();
  } else if (E->Selection && View->IsImageView()) {
    E->Selection->SetPosition(0);
    View->LoadSelectionFromStream(E->Selection.get());
  }
}

void TImgProc::DiscardLastUndo() {
  if (!FUndo.empty())
    FUndo.pop_back();
}

void TImgProc::DiscardLastRedo() {
  if (!FRedo.empty())
    FRedo.pop_back();
}

void TImgProc::ClearUndo() {
  FUndo.clear();
}

void TImgProc::ClearRedo() {
  FRedo.clear();
}

QString TImgProc::CaptionAt(const TStack &Stack, int Index) {
  if (Index < 0 || Index >= static_cast<int>(Stack.size()))
    return {};
  return Stack[Stack.size() - 1 - static_cast<size_t>(Index)].Caption;
}

QString TImgProc::GetUndoCaption(int Index) const {
  return CaptionAt(FUndo, Index);
}

QString TImgProc::GetRedoCaption(int Index) const {
  return CaptionAt(FRedo, Index);
}

void TImgProc::SetUndoCaption(int Index, const QString &Caption) {
  if (TEntry *E = EntryAt(FUndo, Index))
    E->Caption = Caption;
}
