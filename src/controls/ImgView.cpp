// TImgView: the object, its bitmap and engines, painting requests and the engines' interface.
#include "controls/ImgView.h"

#include <algorithm>

#include <QCursor>
#include <QHash>
#include <QPixmap>
#include <QTimer>

#include "controls/ImgView_p.h"
#include "controls/TransitionHost.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/AppPaths.h"
#include "platform/base/Messages.h"

// Builds the view with its own bitmap and its two engines, and decides what has to be redrawn
// after a change. Changed pixels go through Update, which marks the rendered image stale before
// asking for a paint; Invalidate marks only the composed frame. Both only record the change while
// the lock count is above zero, and the last UnlockUpdate asks for the paint. Change callbacks
// hear when another bitmap is shown and when the view is destroyed.
int BitmapWidth(TPxBitmap *B) {
  return B && !B->IsEmpty() ? B->GetWidth() : 0;
}

int BitmapHeight(TPxBitmap *B) {
  return B && !B->IsEmpty() ? B->GetHeight() : 0;
}

TImgView::TImgView(QWidget *Parent) : QAbstractScrollArea(Parent) {
  FOwnBitmap = std::make_unique<TPxBitmap>();
  // The view's image stays in memory: the renderer reads rows by address.
  FOwnBitmap->SetLocation(pxInMemory);
  // Set before the engines attach, so ViewPxBitmap already has a bitmap to answer with.
  FBitmap = FOwnBitmap.get();
  FIO = std::make_unique<TImgIO>();
  FIO->SetAttachedImg(this);
  FProc = std::make_unique<TImgProc>();
  FProc->SetAttachedImg(this);

  setFrameShape(QFrame::NoFrame);
  // Qt no longer clears the viewport before a paint, so painting must cover every exposed pixel.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAttribute(Qt::WA_NoSystemBackground);
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  FDelayTimer = new QTimer(this);
  FDelayTimer->setSingleShot(true);
  connect(FDelayTimer, &QTimer::timeout, this, [this] { DelayTimerFired(); });
  FAnimTimer = new QTimer(this);
  FAnimTimer->setInterval(150);
  // Each tick moves the dashes one step and recomposes the frame; the rendered image stays valid.
  connect(FAnimTimer, &QTimer::timeout, this, [this] {
    ++FPhase;
    Invalidate();
  });
  SetScrollBars(ivsbBoth);
  SetCursorNumber(0);
}

TImgView::~TImgView() {
  if (FNavigator)
    SetNavigator(nullptr);
  if (FNavigatorOf)
    FNavigatorOf->SetNavigator(nullptr);
  FProc.reset();
  FIO.reset();
  // Runs after the engines are gone: a callback finds IO() and Proc() null, while the own bitmap
  // still exists as a member.
  NotifyCallbacks(true);
}

void TImgView::NotifyCallbacks(bool Detaching) {
  // A callback may unregister itself (or others): walk a copy of the handles.
  std::vector<int> Handles;
  for (const auto &[H, C] : FCallbacks)
    Handles.push_back(H);
  for (int H : Handles) {
    // Looked up again for each handle, since an earlier callback may have removed this one.
    auto It = FCallbacks.find(H);
    if (It != FCallbacks.end()) {
      // The call runs on a copy, because a callback that unregisters itself destroys the function
      // stored in the map.
      TChangeCallback C = It->second;
      C(Detaching);
    }
  }
}

// Handles count up from 0 and are not reused after a removal, so an old handle cannot remove a
// later callback.
int TImgView::RegisterChangeCallback(TChangeCallback Callback) {
  FCallbacks[FNextCallback] = std::move(Callback);
  return FNextCallback++;
}

void TImgView::RemoveChangeCallback(int Handle) {
  FCallbacks.erase(Handle);
}

void TImgView::SetSharedBitmap(TPxBitmap *Bitmap) {
  TPxBitmap *New = Bitmap ? Bitmap : FOwnBitmap.get();
  if (New == FBitmap)
    return;
  FBitmap = New;
  NotifyCallbacks(false);
  // Needed even when both bitmaps have the same size, as Update drops a selection only when the
  // sizes differ.
  DeSelect();
  Update();
}

bool TImgView::IsEmpty() const {
  return BitmapWidth(FBitmap) == 0 || BitmapHeight(FBitmap) == 0;
}

void TImgView::Clear() {
  StopTransition();
  DeSelect();
  FLayers.clear();
  FLayersCurrent = 0;
  // Acts on the bitmap being shown, so while one is shared it is the shared image that is freed.
  FBitmap->FreeImage(true);
  Update();
  ImageChange();
}

void TImgView::Update() {
  UpdateNoPaint();
  Invalidate();
  if (FNavigator)
    FNavigator->Update();
}

void TImgView::UpdateNoPaint() {
  const int W = BitmapWidth(FBitmap), H = BitmapHeight(FBitmap);
  // The mask has one size with the bitmap it was made for and cannot outlive a change of that
  // size.
  if (FSelected && (FMask.Width() != W || FMask.Height() != H))
    DeSelect();
  // A navigator shows the whole image, never enlarged.
  if (FNavigatorOf && W && H && ClientWidth() > 0 && ClientHeight() > 0)
    FZoom = std::min(100.0, std::min(double(ClientWidth()) / W, double(ClientHeight()) / H) * 100);
  UpdateScrollBars();
  InvalidateRender();
}

void TImgView::Invalidate() {
  FComposeDirty = true;
  // A stale whole frame covers any stale part collected so far.
  FComposePart = QRegion();
  if (FLockCount == 0)
    viewport()->update();
}

void TImgView::InvalidateArea(const QRect &R) {
  const QRect Part = R & QRect(0, 0, ClientWidth(), ClientHeight());
  // Once the whole frame is stale, a part adds nothing.
  if (FComposeDirty || Part.isEmpty())
    return;
  FComposePart |= Part;
  if (FLockCount == 0)
    viewport()->update(Part);
}

void TImgView::LockUpdate() {
  ++FLockCount;
}

// What changed while locked is marked already: one paint shows it all.
void TImgView::UnlockUpdate() {
  // Testing the count first keeps a surplus unlock from taking it below zero; with two locks only
  // the second unlock paints.
  if (FLockCount > 0 && --FLockCount == 0)
    Invalidate();
}

void TImgView::UnlockUpdateQuiet() {
  if (FLockCount > 0)
    --FLockCount;
}

void TImgView::SetBackground(TColor Value) {
  if (Value == FBackground)
    return;
  FBackground = Value;
  InvalidateRender();
  Invalidate();
}

void TImgView::SetEnableAlphaChannel(bool Value) {
  if (Value == FEnableAlpha)
    return;
  FEnableAlpha = Value;
  InvalidateRender();
  Invalidate();
}

void TImgView::SetScrollBars(TImgViewScrollBars Value) {
  FScrollBars = Value;
  const bool H = Value == ivsbHorizontal || Value == ivsbBoth;
  const bool V = Value == ivsbVertical || Value == ivsbBoth;
  setHorizontalScrollBarPolicy(H ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(V ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  UpdateScrollBars();
}

void TImgView::ImageChange() {
  if (OnImageChange)
    OnImageChange(this);
}

bool TImgView::event(QEvent *E) {
  if (TMessage *M = TMessageEvent::From(E); M && M->Msg == IOM_VIEWUPDATE) {
    Update();
    ImageChange();
    return true;
  }
  return QAbstractScrollArea::event(E);
}

namespace {

// A local static is built at first use, not at program start, when no QCursor may be created yet.
// All views share the table.
QHash<int, QCursor> &CursorTable() {
  static QHash<int, QCursor> Table;
  return Table;
}

// The program's own cursors ship as data/cursors/<number>.png, hot spot at the lens centre.
QCursor StandardCursor(int Number) {
  if (Number == 1226 || Number == 1228) {
    const QPixmap P(DataFolder() + QStringLiteral("/cursors/%1.png").arg(Number));
    // If the picture can't be loaded, the switch below has no case for either number and gives the
    // arrow.
    if (!P.isNull())
      return QCursor(P, 12, 12);
  }
  switch (Number) {
  case -1: return QCursor(Qt::BlankCursor);
  case -11: return QCursor(Qt::WaitCursor);
  case 1225: return QCursor(Qt::OpenHandCursor);
  case 1782: return QCursor(Qt::ClosedHandCursor);
  case 1780: return QCursor(Qt::CrossCursor);
  case 1791: return QCursor(Qt::PointingHandCursor); // a vertex goes in here
  case 1792: return QCursor(Qt::ForbiddenCursor);    // the vertex under it goes
  default: return QCursor(Qt::ArrowCursor);
  }
}

} // namespace

void TImgView::RegisterCursor(int Number, const QCursor &Cursor) {
  CursorTable().insert(Number, Cursor);
}

// The first request stores the standard cursor in the table. A later RegisterCursor replaces it
// there, but a view already showing the number keeps its cursor until SetCursorNumber runs again.
QCursor TImgView::CursorOf(int Number) {
  auto It = CursorTable().constFind(Number);
  if (It == CursorTable().constEnd())
    It = CursorTable().insert(Number, StandardCursor(Number));
  return *It;
}

void TImgView::SetCursorNumber(int Number) {
  FCursorNumber = Number;
  viewport()->setCursor(CursorOf(Number));
}

void TImgView::SetMouseInteract(TPxMouseInteract Value) {
  FMouseInteract = Value;
}
