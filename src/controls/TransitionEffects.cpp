/*
 * Animates a view from its old picture to its new one. PrepareTransition captures the old
 * appearance, RunTransition captures the new one and starts the timer, and TimerStep draws and
 * shows a frame, then derives the next progress from elapsed ticks. A started run holds one paint
 * lock until Stop releases it.
 */
#include "TransitionEffects.h"

#include <QElapsedTimer>
#include <QTimer>

#include "TransitionEffectsDraw.h"
#include "platform/base/RandomGenerator.h"

namespace {

// The clock starts on the first call, so only differences between two results carry meaning.
uint32_t MonotonicTicks() {
  static QElapsedTimer Clock = [] {
    QElapsedTimer T;
    T.start();
    return T;
  }();
  return static_cast<uint32_t>(Clock.elapsed());
}

} // namespace

TPxTransitionEffects::TPxTransitionEffects(TTransitionTarget &View)
    : FView(View), FTimer(std::make_unique<QTimer>()), FRandom(&RandomGenerator()) {
  ResetBitmaps(1, 1);
  FTimer->setTimerType(Qt::PreciseTimer);
  FTimer->setInterval(1);
  QObject::connect(FTimer.get(), &QTimer::timeout, [this] { TimerStep(); });
}

TPxTransitionEffects::~TPxTransitionEffects() {
  FTimer->stop();
}

void TPxTransitionEffects::ResetBitmaps(int AWidth, int AHeight) {
  for (QImage *B : {&FStartBitmap, &FEndBitmap, &FFrameBitmap}) {
    *B = QImage(AWidth, AHeight, QImage::Format_RGB32);
    B->fill(Qt::black);
  }
}

bool TPxTransitionEffects::TimerEnabled() const {
  return FTimer->isActive();
}

void TPxTransitionEffects::SetTickSource(TTickSource Source) {
  FTickSource = std::move(Source);
}

uint32_t TPxTransitionEffects::Ticks() const {
  return FTickSource ? FTickSource() : MonotonicTicks();
}

void TPxTransitionEffects::PrepareTransition() {
  const int W = FView.TransitionClientWidth(), H = FView.TransitionClientHeight();
  if (W <= 0 || H <= 0)
    return;
  Prepare(W, H);
  FView.TransitionPaintAppearance(FStartBitmap);
  // Until the first event draws, the stored frame is the old picture.
  FFrameBitmap = FStartBitmap.copy();
}

void TPxTransitionEffects::RunTransition(TPxTransitionType AEffect, int ADuration) {
  if (FView.TransitionClientWidth() <= 0 || FView.TransitionClientHeight() <= 0)
    return;
  FEffect = AEffect;
  FDuration = std::max(ADuration, 1);
  // The bitmaps keep the size of the last Prepare (1 x 1 after a stop); the view paints into
  // whatever size they have.
  FView.TransitionPaintAppearance(FEndBitmap);
  Run(true);
}

void TPxTransitionEffects::Prepare(int AWidth, int AHeight) {
  // Stop comes first because it shrinks the bitmaps to 1 x 1, which would undo the sizing below.
  Stop();
  FWidth = AWidth;
  FHeight = AHeight;
  ResetBitmaps(std::max(AWidth, 1), std::max(AHeight, 1));
}

void TPxTransitionEffects::Run(bool AUpdateOnStop) {
  if (FEffect == pxttNone)
    return;
  // A restart gives back the earlier run's lock, as a new one is taken below.
  if (FRunning)
    FView.TransitionUnlockPaint();
  FUpdateOnStop = AUpdateOnStop;
  FRunning = true;
  FProgress = 0;
  FRandomDrawn = 0;
  // Only from the prepared state: the bitmaps have the frame size (a stop made them 1 x 1).
  const QSize Size(FWidth, FHeight);
  // Stop leaves FWidth and FHeight as they were, so after an 800 x 600 run the size comparison
  // fails until the next Prepare. A 1 x 1 frame would match reset bitmaps, hence the separate test
  // for 2.
  if (!(FWidth >= 2 || FHeight >= 2) || FStartBitmap.size() != Size || FEndBitmap.size() != Size ||
      FFrameBitmap.size() != Size) {
    FRunning = false;
    return;
  }
  FView.TransitionLockPaint();
  FStartTick = Ticks();
  FTimer->start();
}

void TPxTransitionEffects::Stop() {
  if (!FRunning)
    return;
  FTimer->stop();
  FRunning = false;
  ResetBitmaps(1, 1);
  FView.TransitionUnlockPaint();
  if (FUpdateOnStop)
    FView.TransitionUpdate();
}

void TPxTransitionEffects::TimerStep() {
  if (!FRunning)
    return;
  DrawTransitionFrame(FEffect, FProgress, FStartBitmap, FEndBitmap, FFrameBitmap,
                      FView.TransitionBackground(), *FRandom, FRandomDrawn);
  FView.TransitionShowFrame(FFrameBitmap);
  // Unsigned subtraction survives a wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
  const uint32_t Elapsed = Ticks() - FStartTick;
  if (Elapsed >= uint32_t(FDuration)) {
    // The end picture must be shown before Stop, which replaces FEndBitmap.
    if (FUpdateOnStop)
      FView.TransitionShowFrame(FEndBitmap);
    Stop();
    return;
  }
  // Progress runs from 0 to 1024: 250 ms of 1000 gives 256, used by the next event.
  FProgress = std::min(static_cast<int>(double(Elapsed) / FDuration * 1024), 1024);
}
