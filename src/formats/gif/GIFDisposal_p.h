#pragma once
// How a frame of an animation is laid over the frames before it, by its disposal method and the
// one of the frame before: the animation painter and the GIF loaders compose alike.

// Surfaces a frame is drawn on:
//   gsCompose  the lasting composition, which then is what shows;
//   gsTarget   straight onto what shows (the previous frame left it equal to the composition),
//              so the composition stays as it was;
//   gsScratch  a copy of the composition, shown, so the composition stays as it was.
enum TGIFSurface { gsCompose, gsTarget, gsScratch };

struct TGIFDisposalStep {
  TGIFSurface Surface = gsCompose;
  // The frame's area goes back to the background once the frame has shown (disposal 2).
  bool RestoreAfter = false;
  // A reserved disposal (4 to 7), composed as "none".
  bool Reserved = false;
  // The disposal the next frame takes as the one before it.
  int Disposal = 0;
};

// Disposal 0 and 1 stay; 2 restores the background afterwards; 3 leaves the composition as it
// was before the frame. PreviousDisposal is the Disposal of the step before (1 at the start).
constexpr TGIFDisposalStep GIFDisposalStep(int Disposal, int PreviousDisposal) {
  TGIFDisposalStep S;
  S.Disposal = Disposal;
  switch (Disposal) {
  case 0:
  case 1: break;
  case 2: S.RestoreAfter = true; break;
  case 3:
    if (PreviousDisposal >= 0 && PreviousDisposal <= 1) {
      S.Surface = gsTarget;
      break;
    }
    if (PreviousDisposal >= 2 && PreviousDisposal <= 3) {
      S.Surface = gsScratch;
      break;
    }
    [[fallthrough]];
  default:
    S.Reserved = true;
    S.Disposal = 0;
    break;
  }
  return S;
}

// True when the frame leaves the composition as it found it (drawn apart, and not kept).
constexpr bool GIFFrameIsTemporary(const TGIFDisposalStep &S) {
  return S.Surface != gsCompose;
}
