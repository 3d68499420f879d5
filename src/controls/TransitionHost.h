#pragma once
// What every widget that plays transitions shares: its engine and the frame the engine last
// handed it. The widget forwards its TTransitionTarget::TransitionShowFrame to ShowFrame and,
// in its paint event, paints Frame() in place of its picture while that is not null.

#include <memory>

#include <QImage>

#include "TransitionEffects.h"

class QPainter;
class QRect;

class TTransitionHost {
public:
  explicit TTransitionHost(TTransitionTarget &View) : FEngine(std::make_unique<TPxTransitionEffects>(View)) {}

  TPxTransitionEffects &Engine() { return *FEngine; }
  // Captures the old picture; until the first frame is drawn the stored frame is that picture.
  void PrepareTransition() {
    FEngine->PrepareTransition();
    FFrame = &FEngine->FrameBitmap();
  }
  void RunTransition(TPxTransitionType Effect, int Duration) { FEngine->RunTransition(Effect, Duration); }
  bool Running() const { return FEngine->TransitionRunning(); }
  void Stop() { FEngine->Stop(); }
  void ShowFrame(const QImage &Frame) { FFrame = &Frame; }
  // The frame to paint while a transition runs, else nullptr.
  const QImage *Frame() const { return Running() ? FFrame : nullptr; }
  // Paints the part of the frame under Rect; false (nothing painted) when no transition runs.
  bool PaintFrame(QPainter &Painter, const QRect &Rect) const;

private:
  std::unique_ptr<TPxTransitionEffects> FEngine;
  const QImage *FFrame = nullptr;
};
