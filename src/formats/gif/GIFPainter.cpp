/*
 * Plays a GIF's frames on a canvas from a worker thread while the painting itself is passed to the
 * user-interface thread. The constructor copies the canvas area the frames reach, so it has to run
 * before the first frame is painted. Run then chooses each frame, WaitBeforeFrame times it, and
 * CallPaintStep hands over either the composing or the plain paint routine. A halt sets the
 * terminated flag, wakes a pending wait and lets the thread run out. Detach then unlinks the
 * painter from its image and queues it in GFinished, from which ReapFinished deletes it.
 */
#include "formats/gif/GIFPainter.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <QPainter>
#include <QtGlobal>

#include "formats/gif/GIFDisposal_p.h"
#include "formats/gif/GIFExtensions.h"
#include "formats/gif/GIFSubImage.h"
#include "platform/Canvas.h"
#include "platform/Graphics.h"

namespace {

constexpr int MsPerDelayUnit = 12;
constexpr int DefaultDelay = 10;
constexpr int MinimumDelay = 3;

class TSystemClock : public TGIFClock {
public:
  int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  bool WaitFor(TGIFWakeEvent &Event, int64_t Ms) override { return Event.Wait(Ms); }
};

// Guards GFinished, the painters that have detached and await deletion by ReapFinished.
std::mutex GFinishedLock;
std::vector<TGIFPainter *> GFinished;

QRect ToQRect(const TRect &R) {
  return QRect(R.Left, R.Top, R.Width(), R.Height());
}

// The part of Rect on the canvas that some frame of Image reaches: nothing else ever changes.
QRect WorkArea(TGIFImage *Image, TCanvas *Canvas, const TRect &Rect) {
  const QImage *T = Canvas ? Canvas->Image() : nullptr;
  if (!T || T->isNull())
    return QRect();
  // Starts as a null rectangle, which a union ignores, so the result is the bounding box of the
  // mapped frames, then cut to Rect and the canvas image.
  QRect Frames;
  for (int I = 0; I < Image->Count(); ++I)
    Frames |= ToQRect(Image->Frame(I)->MapToTarget(Rect));
  return ToQRect(Rect) & T->rect() & Frames;
}

// A null result (no canvas image, or an empty area) leaves the painter without a compose buffer,
// and Run then paints the frames plainly.
QImage CopyOf(TCanvas *Canvas, const QRect &R) {
  const QImage *T = Canvas ? Canvas->Image() : nullptr;
  if (!T || T->isNull() || R.isEmpty())
    return QImage();
  QImage C = T->copy(R);
  if (C.format() != QImage::Format_RGB32 && C.format() != QImage::Format_ARGB32_Premultiplied)
    C = C.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return C;
}

// Round(Value x 100 / Speed), halves away from zero.
int64_t BySpeed(int64_t Value, int Speed) {
  // Doubling both sides keeps the rounding in integers: Value 5 at Speed 200 gives N = 500 and
  // (1000 + 200) / 400 = 3, for 2.5. Speed must be above 0.
  const int64_t N = Value * 100;
  return N >= 0 ? (2 * N + Speed) / (2 * Speed) : -((-2 * N + Speed) / (2 * Speed));
}

} // namespace

// The flag outlasts the call, so a Set that comes before the wait still ends that wait at once.
// Several Sets before one wait count as one.
void TGIFWakeEvent::Set() {
  {
    std::lock_guard<std::mutex> G(FLock);
    FSet = true;
  }
  FCondition.notify_one();
}

// The predicate makes a spurious wake-up go back to waiting. The flag is taken under the same
// lock, so a Set arriving later is kept for the next wait.
bool TGIFWakeEvent::Wait(int64_t Ms) {
  std::unique_lock<std::mutex> G(FLock);
  if (Ms < 0)
    FCondition.wait(G, [this] { return FSet; });
  else
    FCondition.wait_for(G, std::chrono::milliseconds(Ms), [this] { return FSet; });
  const bool Was = FSet;
  FSet = false;
  return Was;
}

std::shared_ptr<TGIFClock> GIFSystemClock() {
  static const std::shared_ptr<TGIFClock> Clock = std::make_shared<TSystemClock>();
  return Clock;
}

TGIFPainter::TGIFPainter(TGIFImage *Image, TGIFPainter **OwnerField, TCanvas *Canvas, const TRect &Rect,
                         TGIFDrawOptions Options)
    : TThread(true), FImage(Image), FOwnerField(OwnerField), FCanvas(Canvas), FRect(Rect), FOptions(Options) {
  AnimationSpeed = Image->AnimationSpeed;
  // Shared ownership keeps the clock alive for this painter even if the image is given another one
  // meanwhile.
  FClock = Image->Clock ? Image->Clock : GIFSystemClock();
  OnTerminate = [this](TThread *) { Detach(); };
  // Without the event WaitBeforeFrame never blocks; a negative speed therefore plays the frames
  // with no pause.
  if ((Options & PaintAsync) && (Options & PaintAnimate) && Image->Count() > 1 && AnimationSpeed >= 0)
    FEvent = std::make_unique<TGIFWakeEvent>();

  const TGIFColorMap &Global = Image->Header().ColorMap;
  if (Image->BackdropColor != clNone)
    FBackground = ToQColor(Image->BackdropColor);
  else if (Global.Count() > 0)
    FBackground = QColor::fromRgb(Global.Color(Image->Header().BackgroundColorIndex()));
  else
    FBackground = ToQColor(clWindow);

  // The compose buffers are made only when something must be undone: disposal 2 or 3 in some
  // frame, or PaintClearOnLoop. GIFPreviewDrawOptions (223) contains 128, so the preview composes
  // whatever the disposals are.
  bool RestoreBackground = (Options & PaintClearOnLoop) != 0, RestorePrevious = false;
  for (int I = 0; I < Image->Count(); ++I)
    if (const TGIFGraphicControlExtension *G = Image->Frame(I)->GraphicControlExtension()) {
      RestoreBackground = RestoreBackground || G->Disposal() == 2;
      RestorePrevious = RestorePrevious || G->Disposal() == 3;
    }
  FArea = WorkArea(Image, Canvas, Rect);
  // Needed only for transparent painting, where a cleared area must show the canvas content again;
  // otherwise ClearFrameArea fills with FBackground.
  if (RestoreBackground && (Options & PaintTransparent))
    FUnderlaySnapshot = CopyOf(Canvas, FArea);
  if (RestoreBackground || RestorePrevious) {
    FComposeBuffer = CopyOf(Canvas, FArea);
    if (!FComposeBuffer.isNull()) {
      FScratchBuffer = QImage(FComposeBuffer.size(), FComposeBuffer.format());
      FScratchBuffer.fill(FBackground);
    }
  }
}

// The thread uses the event, the clock and the buffers, so it must have ended before the members
// are destroyed. The flag is set before the event, so the woken thread finds it.
TGIFPainter::~TGIFPainter() {
  Terminate();
  if (FEvent)
    FEvent->Set();
  WaitFor();
}

void TGIFPainter::Launch() {
  if (FLaunched)
    return;
  FLaunched = true;
  Start();
}

void TGIFPainter::Halt() {
  Terminate();
  if (FEvent)
    FEvent->Set();
  // A painter that never ran still has to end (and detach).
  Launch();
}

// Runs through OnTerminate, while the thread object is still in use, so it queues the painter for
// deletion instead of deleting it. The halt loops of the image wait for the unlinking done here.
void TGIFPainter::Detach() {
  if (FDetached)
    return;
  FDetached = true;
  if (FImage) {
    std::lock_guard<std::recursive_mutex> G(FImage->FPainterLock);
    // The field may already hold a newer painter, which must stay.
    if (FOwnerField && *FOwnerField == this)
      *FOwnerField = nullptr;
    auto &L = FImage->FPainters;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
  }
  FImage = nullptr;
  FComposeBuffer = QImage();
  FScratchBuffer = QImage();
  FUnderlaySnapshot = QImage();
  std::lock_guard<std::mutex> G(GFinishedLock);
  GFinished.push_back(this);
}

void TGIFPainter::ReapFinished() {
  std::vector<TGIFPainter *> Ended;
  {
    // The list is swapped out so that the lock is not held during the deletes, whose destructors
    // wait for threads.
    std::lock_guard<std::mutex> G(GFinishedLock);
    Ended.swap(GFinished);
  }
  for (TGIFPainter *P : Ended)
    delete P;
}

// The flag is tested twice because a halt can come between the request and its turn on the
// user-interface thread. The step is captured by reference, so Synchronize must not return before
// it has run.
void TGIFPainter::CallPaintStep(const std::function<void()> &Step) {
  if (Terminated())
    return;
  TThread::Synchronize([&] {
    if (!Terminated())
      Step();
  });
}

void TGIFPainter::FirePainterEvent(const TGIFPainterEvent &Handler) {
  if (Handler)
    CallPaintStep([&] { Handler(this); });
}

void TGIFPainter::Execute() {
  try {
    Run();
  } catch (const std::exception &E) {
    Terminate();
    qWarning("GIF animation stopped: %s", E.what());
  } catch (...) {
    Terminate();
    qWarning("GIF animation stopped");
  }
}

// Passes counts the passes left, -1 meaning without end. The first loop extension found sets it
// during the pass that meets it, so that pass is counted too: Loops = 3 becomes 2 at its end, and
// two more follow from LoopPoint.
void TGIFPainter::Run() {
  const int Count = FImage->Count();
  const TGIFDrawOptions Options = FOptions;
  const bool Forever = (Options & PaintLoopForever) != 0;
  const bool Async = (Options & PaintAsync) != 0;
  FActiveFrame = 0;
  FirePainterEvent(OnStartPaint);
  FStarted = false;
  int Passes = 1, LoopPoint = 0, Delay = 0;
  bool LoopSeen = false;
  FPreviousDisposal = 1;
  FLastTime = FClock->NowMs();
  FLastWait = 0;
  while ((Passes != 0 || Forever) && !Terminated()) {
    FActiveFrame = LoopPoint;
    // FStarted is set by the paint steps, so the first pass raises no OnLoop.
    if (FStarted)
      FirePainterEvent(OnLoop);
    bool Painted = false;
    for (;;) {
      // An empty frame ends the pass just as the end of the list does.
      if (FActiveFrame < 0 || FActiveFrame >= Count || Terminated() || FImage->Frame(FActiveFrame)->Empty())
        break;
      WaitBeforeFrame(Delay);
      if (Terminated())
        break;
      FirePainterEvent(OnPaint);
      // The OnPaint handler may have halted the painter or moved the active frame, so the index is
      // checked again before use.
      if (Terminated() || FActiveFrame < 0 || FActiveFrame >= Count)
        break;
      TGIFSubImage *F = FImage->Frame(FActiveFrame);
      FDisposal = 1;
      for (const auto &E : F->Extensions()) {
        if (auto *L = dynamic_cast<const TGIFAppExtNSLoop *>(E.get()); L && !LoopSeen) {
          LoopSeen = true;
          Passes = L->Loops == 0 || (Forever && Async) ? -1 : L->Loops;
          LoopPoint = FActiveFrame;
        }
        if (auto *G = dynamic_cast<const TGIFGraphicControlExtension *>(E.get()))
          FDisposal = G->Disposal();
      }
      CallPaintStep([this] {
        if (!FComposeBuffer.isNull())
          PaintFrameDisposing();
        else
          PaintFramePlain();
      });
      Painted = true;
      // The paint step may have replaced FDisposal, so the value is carried over only after the
      // step has returned.
      FPreviousDisposal = FDisposal;
      if (Terminated())
        break;
      const TGIFGraphicControlExtension *G = F->GraphicControlExtension();
      // This frame's delay is served before the next frame, also across the start of a new pass.
      // In milliseconds: no delay gives 10 x 12 = 120, a delay of 1 is raised to 3 x 12 = 36, and
      // 5 gives 60.
      Delay = G && G->Delay() != 0 ? std::max(G->Delay(), MinimumDelay) : DefaultDelay;
      const int Before = FActiveFrame;
      FirePainterEvent(OnAfterPaint);
      if (Terminated())
        break;
      // A handler that sets the same index again is not noticed, and the animation advances.
      if (FActiveFrame == Before)
        ++FActiveFrame;
      if (!(Options & PaintAnimate))
        break;
    }
    if (Passes > 0)
      --Passes;
    // A pass that painted nothing would repeat without end and without a wait.
    if (!(Options & PaintAnimate) || !(Options & PaintLoop) || !Painted)
      break;
  }
  FActiveFrame = -1;
  FirePainterEvent(OnEndPaint);
}

void TGIFPainter::WaitBeforeFrame(int Delay) {
  if (Delay <= 0) {
    std::this_thread::yield();
    return;
  }
  // The next frame is rendered now so that its cost falls inside the wait.
  if (FActiveFrame >= 0 && FActiveFrame < FImage->Count())
    FImage->Frame(FActiveFrame)->FrameBitmap();
  const int64_t Now = FClock->NowMs();
  int64_t Wait = -1;
  if (AnimationSpeed > 0) {
    // With a delay of 10 at speed 100, a last wait of 120 ms and 140 ms gone since it began, the
    // overrun is 20 and the new wait is 120 - 10 = 110 ms.
    Wait = BySpeed(int64_t(Delay) * MsPerDelayUnit - (Now - FLastTime - FLastWait) / 2, AnimationSpeed);
    FLastWait = Wait;
  }
  // Taken before the wait, so the next measurement covers this wait and the painting after it.
  FLastTime = Now;
  if (FEvent && (Wait > 0 || AnimationSpeed == 0) &&
      FClock->WaitFor(*FEvent, AnimationSpeed == 0 ? -1 : Wait)) {
    // A wait cut short would distort the next correction, so the measurement starts afresh.
    FLastWait = 0;
    FLastTime = FClock->NowMs();
  }
}

QPainter *TGIFPainter::TargetPainter() {
  return FCanvas ? FCanvas->Painter() : nullptr;
}

// Each stage has its own try, so a failure in one does not keep the later ones from running. The
// disposal step decides whether the frame goes to the canvas, the compose buffer or the scratch
// buffer.
void TGIFPainter::PaintFrameDisposing() {
  if (!FImage || FActiveFrame < 0 || FActiveFrame >= FImage->Count())
    return;
  TGIFSubImage *F = FImage->Frame(FActiveFrame);
  const TGIFDrawOptions Options = FOptions;
  const bool Transparent = (Options & PaintTransparent) != 0, Tile = (Options & PaintTile) != 0;
  bool ClearFirst = (Options & PaintClearOnLoop) && FActiveFrame == 0;
  const TGIFDisposalStep Step = GIFDisposalStep(FDisposal, FPreviousDisposal);
  const TGIFSurface Surface = Step.Surface;
  const bool CopyOut = Surface != gsTarget, RestoreAfter = Step.RestoreAfter;
  const bool Snapshot = Surface == gsScratch;
  FDisposal = Step.Disposal;
  if (Step.Reserved) {
    // Clearing on loop stays off from now on.
    FOptions = TGIFDrawOptions(Options & ~PaintClearOnLoop);
    ClearFirst = false;
  }
  QImage &Buffer = Surface == gsScratch ? FScratchBuffer : FComposeBuffer;
  try {
    if (ClearFirst)
      ClearFrameArea(0);
  } catch (...) {
  }
  try {
    if (Snapshot)
      FScratchBuffer = FComposeBuffer;
  } catch (...) {
  }
  try {
    if (Surface == gsTarget) {
      F->PaintInto(TargetPainter(), FRect, Tile, Transparent);
    } else {
      QPainter P(&Buffer);
      // The buffers begin at FArea's corner: with FArea at (40, 30), canvas point (45, 30) lands
      // on buffer point (5, 0).
      P.translate(-FArea.topLeft());
      F->PaintInto(&P, FRect, Tile, Transparent);
    }
  } catch (...) {
  }
  try {
    if (CopyOut)
      if (QPainter *P = TargetPainter()) {
        P->save();
        // The buffer already contains the background, so its pixels replace those of the canvas
        // instead of blending with them.
        P->setCompositionMode(QPainter::CompositionMode_Source);
        P->drawImage(FArea.topLeft(), Buffer);
        P->restore();
      }
  } catch (...) {
  }
  try {
    // Done after the copy, so the frame stays visible on the canvas while the compose buffer is
    // made ready for the next one.
    if (RestoreAfter)
      ClearFrameArea(FActiveFrame);
  } catch (...) {
  }
  FStarted = true;
}

void TGIFPainter::PaintFramePlain() {
  if (!FImage || FActiveFrame < 0 || FActiveFrame >= FImage->Count())
    return;
  const TGIFDrawOptions Options = FOptions;
  try {
    FImage->Frame(FActiveFrame)
        ->PaintInto(TargetPainter(), FRect, (Options & PaintTile) != 0, (Options & PaintTransparent) != 0);
  } catch (...) {
  }
  FStarted = true;
}

void TGIFPainter::ClearFrameArea(int Frame) {
  if (FComposeBuffer.isNull() || Frame < 0 || Frame >= FImage->Count())
    return;
  // Shifted to buffer coordinates; the snapshot covers the same FArea, so one rectangle serves as
  // both source and destination.
  const QRect Area = (ToQRect(FImage->Frame(Frame)->MapToTarget(FRect)) & FArea).translated(-FArea.topLeft());
  if (Area.isEmpty())
    return;
  QPainter P(&FComposeBuffer);
  P.setCompositionMode(QPainter::CompositionMode_Source);
  if ((FOptions & PaintTransparent) && !FUnderlaySnapshot.isNull())
    P.drawImage(Area.topLeft(), FUnderlaySnapshot, Area);
  else
    P.fillRect(Area, FBackground);
}
