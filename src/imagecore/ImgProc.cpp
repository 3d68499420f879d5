// TImgProc: the object, its attachment to a view, picture holder or bitmap, and the undo and
// redo stacks.
#include "imagecore/ImgProc.h"

#include "imagecore/IOAttachedView.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "platform/Bitmap.h"
#include "platform/Image.h"
#include "platform/base/Stream.h"

TImgProc::TImgProc(QObject *AOwner) : TComponent(AOwner) {
  CreateOwnBitmap();
}

TImgProc::~TImgProc() {
  DetachView();
  if (FAttachedTImage)
    FAttachedTImage->RemoveFreeNotification(this);
  ClearUndo();
  ClearRedo();
  DropWorkBitmap();
}

void TImgProc::CreateOwnBitmap() {
  DropWorkBitmap();
  FWorkBitmap = new TPxBitmap();
  FOwnsBitmap = true;
}

void TImgProc::DropWorkBitmap() {
  if (FOwnsBitmap)
    delete FWorkBitmap;
  FWorkBitmap = nullptr;
  FOwnsBitmap = false;
}

void TImgProc::DetachView() {
  if (!FAttachedImg)
    return;
  QObject::disconnect(FViewDestroyed);
  if (FViewCallback >= 0)
    FAttachedImg->RemoveChangeCallback(FViewCallback);
  FViewCallback = -1;
  FAttachedImg = nullptr;
}

void TImgProc::SetAttachedImg(TIOAttachedView *View) {
  DetachView();
  DropWorkBitmap();
  FAttachedBitmap = nullptr;
  if (!View) {
    CreateOwnBitmap();
    return;
  }
  FAttachedImg = View;
  if (TPxBitmap *B = View->ViewPxBitmap()) {
    FWorkBitmap = B;
  } else {
    // A view that keeps only a platform bitmap: an own pixel container wraps it.
    CreateOwnBitmap();
    FAttachedBitmap = View->ViewTBitmap();
    if (FAttachedBitmap)
      FWorkBitmap->EncapsulateTBitmap(FAttachedBitmap, true);
  }
  if (FAttachedTImage) {
    FAttachedTImage->RemoveFreeNotification(this);
    FAttachedTImage = nullptr;
  }
  if (QObject *O = View->ViewObject())
    FViewDestroyed = QObject::connect(O, &QObject::destroyed, this, [this] { ForgetView(); });
  FViewCallback = View->RegisterChangeCallback([this](bool Destroying) { ViewBitmapChanged(Destroying); });
}

void TImgProc::ViewBitmapChanged(bool Destroying) {
  if (!FAttachedImg)
    return;
  if (Destroying) {
    ForgetView();
    return;
  }
  TBitmap *T = FAttachedImg->ViewTBitmap();
  if (FOwnsBitmap) {
    FAttachedBitmap = T;
    if (T)
      FWorkBitmap->EncapsulateTBitmap(T, true);
  } else if (TPxBitmap *B = FAttachedImg->ViewPxBitmap()) {
    FWorkBitmap = B;
    FAttachedBitmap = nullptr;
  }
}

// The view is gone: its pixels must not be touched; operations find no bitmap until the next
// attachment.
void TImgProc::ForgetView() {
  QObject::disconnect(FViewDestroyed);
  FAttachedImg = nullptr;
  FViewCallback = -1;
  FAttachedBitmap = nullptr;
  if (FOwnsBitmap)
    FWorkBitmap->FreeImage(true);
  else
    FWorkBitmap = nullptr;
}

void TImgProc::SetAttachedTImage(TImage *Image) {
  DetachView();
  if (FAttachedTImage)
    FAttachedTImage->RemoveFreeNotification(this);
  FAttachedTImage = Image;
  if (!FOwnsBitmap || !FWorkBitmap)
    CreateOwnBitmap();
  if (Image) {
    FAttachedBitmap = Image->Bitmap();
    FWorkBitmap->EncapsulateTBitmap(FAttachedBitmap, true);
    Image->FreeNotification(this);
  } else {
    FAttachedBitmap = nullptr;
    FWorkBitmap->FreeImage(true);
  }
}

void TImgProc::SetAttachedBitmap(TPxBitmap *Bitmap) {
  if (!Bitmap && (FAttachedImg || FAttachedTImage))
    return;
  DetachView();
  FAttachedBitmap = nullptr;
  DropWorkBitmap();
  FWorkBitmap = Bitmap;
  if (Bitmap && FAttachedTImage) {
    FAttachedTImage->RemoveFreeNotification(this);
    FAttachedTImage = nullptr;
  }
}

void TImgProc::Notification(TComponent *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FAttachedTImage) {
    // The holder's bitmap goes with it.
    FAttachedTImage = nullptr;
    FAttachedBitmap = nullptr;
    if (FOwnsBitmap && FWorkBitmap)
      FWorkBitmap->FreeImage(true);
  }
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

bool TImgProc::CheckPixelFormat(std::initializer_list<TPxPixelFormatId> Formats) {
  if (!FWorkBitmap)
    return false;
  if (FAttachedBitmap && FOwnsBitmap)
    FWorkBitmap->EncapsulateTBitmap(FAttachedBitmap, false);
  if (Formats.size() == 0)
    return true;
  const TPxPixelFormatId F = FWorkBitmap->GetPixelFormat();
  for (TPxPixelFormatId X : Formats)
    if (X == F)
      return true;
  return false;
}

void TImgProc::NotifyImageChanged() {
  if (FAttachedBitmap && FWorkBitmap)
    FWorkBitmap->RemoveAlphaChannel();
  if (FAttachedImg) {
    FAttachedImg->Update();
    FAttachedImg->ImageChange();
  } else if (FAttachedBitmap && FAttachedTImage) {
    FAttachedTImage->Modified();
  }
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
    E.Image->SetFileThreshold(0);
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
    FWorkBitmap->Assign(E->Image.get());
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

void TImgProc::SaveUndoWithCaption(const QString &Caption, int Source) {
  if (!CheckPixelFormat() || FWorkBitmap->GetWidth() < 2 || FWorkBitmap->GetHeight() < 2)
    return;
  // Only an entry this call pushed takes the caption, never an older one.
  const uint64_t Pushes = FPushes;
  SaveUndo(Source);
  if (FPushes != Pushes && !FUndo.empty())
    FUndo.back().Caption = Caption;
}

void TImgProc::SaveRedoWithCaption(const QString &Caption, int Source) {
  if (!CheckPixelFormat() || FWorkBitmap->GetWidth() < 2 || FWorkBitmap->GetHeight() < 2)
    return;
  const uint64_t Pushes = FPushes;
  SaveRedo(Source);
  if (FPushes != Pushes && !FRedo.empty())
    FRedo.back().Caption = Caption;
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
      B->Assign(E->Image.get());
    else if (TBitmap *T = View->ViewTBitmap())
      E->Image->CopyToTBitmap(T);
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

QString TImgProc::GetUndoCaption(int Index) const {
  if (Index < 0 || Index >= UndoCount())
    return {};
  return FUndo[FUndo.size() - 1 - static_cast<size_t>(Index)].Caption;
}

QString TImgProc::GetRedoCaption(int Index) const {
  if (Index < 0 || Index >= RedoCount())
    return {};
  return FRedo[FRedo.size() - 1 - static_cast<size_t>(Index)].Caption;
}

void TImgProc::SetUndoCaption(int Index, const QString &Caption) {
  if (TEntry *E = EntryAt(FUndo, Index))
    E->Caption = Caption;
}
