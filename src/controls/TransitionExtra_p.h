#pragma once
// Shared notation of the extra-effects procedures: the measures of the call and the three ways
// of drawing the new picture.

#include "TransitionEffectsPixels.h"
#include "TransitionExtra.h"

struct TXtra {
  TXtraCanvas &C;
  int Percent;
  int W, H, w, h, u;

  TXtra(TXtraCanvas &Canvas, int APercent, int Step, const TRect &R) : C(Canvas), Percent(APercent) {
    const TTransitionSizes S = CalcTransitionSizes(R, Step, APercent);
    W = S.W;
    H = S.H;
    w = S.w;
    h = S.h;
    u = S.u;
  }
  TRect Whole() const { return Rect(0, 0, W, H); }
  // (src) -> (dest): the new picture's rectangle stretched into the frame's.
  void Stretch(const TRect &Src, const TRect &Dest) const { StretchRect(C.Frame, Dest, C.End, Src); }
  // In place: the new picture's rectangle to the same place.
  void InPlace(const TRect &R) const { CopyInPlace(C.Frame, C.End, R); }
  // frame (src) -> (dest): the frame's own pixels moved or squeezed.
  void FrameMove(const TRect &Src, const TRect &Dest) const { StretchRect(C.Frame, Dest, C.Frame, Src); }
  // clip: the whole new picture through a union of rectangles or a polygon region.
  void Clip(const std::vector<TRect> &Rects) const { CopyRectsInPlace(C.Frame, C.End, Rects); }
  void Clip(const QPainterPath &Path) const { CopyThroughPath(C.Frame, C.End, Path); }
};

// A table row's procedure from a body written over X (a TXtra).
#define XTRA_DRAW(...)                                                                                       \
  [](TXtraCanvas &Canvas_, int Percent_, int Step_, const TRect &R_) {                                       \
    const TXtra X(Canvas_, Percent_, Step_, R_);                                                             \
    __VA_ARGS__;                                                                                             \
  }
