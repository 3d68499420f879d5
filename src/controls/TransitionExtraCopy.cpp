// Copy procedures of the extra effects: rectangles of the new picture (or of the frame itself)
// stretched, moved or copied in place.

#include "TransitionExtra_p.h"

#include <algorithm>

namespace {

// Edge of the roll of the unroll effects: A the part unrolled so far, L the whole length.
int RollEdge(int A, int L) {
  // Near the start the roll is half as thick as the part already unrolled, so it grows from
  // nothing: with L = 100, A = 10 puts the edge at 15. The callers mirror the strip from R to 2 *
  // R - A into the space between A and R, here 15 to 20 onto 10 to 15, so both have the same
  // width.
  if (A < L / 5)
    return A + A / 2;
  // In the last fifth the roll gets half of what is left and is used up just as A reaches L: L =
  // 100 and A = 90 give 95, and the mirrored strip 95 to 100 ends at the border of the picture. A
  // fixed tenth would ask for columns beyond L here.
  if (L < A + L / 5)
    return A + (L - A) / 2;
  // Between the two ends the roll keeps a thickness of a tenth of the length: L = 100 and A = 50
  // give 60. The cases meet without a jump, since A = 19 gives 28, A = 20 gives 30, and both A =
  // 80 and A = 81 give 90. Changing one fraction means adjusting the others with it.
  return A + L / 10;
}

// Edge of the roll coming from the far side: D the part still rolled up.
int RollEdgeBack(int A, int D, int L) {
  // The callers pass D = L - A, the border of the unrolled part, and the roll lies before it, so
  // its thickness is subtracted. While little is unrolled that thickness is A / 2: with L = 100, A
  // = 10 and D = 90 the edge is 85, and 80 to 85 is mirrored onto 85 to 90.
  if (A < L / 5)
    return D - A / 2;
  // Once less than a fifth is still rolled up, the roll takes half of D, which keeps the start of
  // the mirrored strip, 2 * edge - D, from falling below 0. D = 10 gives 5 and the strip 0 to 5;
  // an odd D = 11 gives 6 and the strip 1 to 6.
  if (D < L / 5)
    return D - D / 2;
  // D is at least L / 5 here, so the roll and the equally wide strip mirrored into it both fit
  // before D: L = 100 and D = 50 give 40, with 30 to 40 mirrored onto 40 to 50.
  return D - L / 10;
}

} // namespace

// Each row pairs an effect number with its name and drawing procedure, and TransitionEffectEntry
// copies the pair into the slot of that number. A number must stay within its 164 slots and must
// not occur again in the clip or shape rows, which are copied later and would replace it. Stretch
// takes the piece of the picture first and its place in the frame second. The pushes have to move
// the frame before they draw the new picture, or the move would pick up pixels just drawn.
const std::vector<TEffectRow> &XtraCopyRows() {
  // With W = 200 and w = 50, Expand in from Left spreads columns 150 to 200 over -150 to 200,
  // seven times as wide, and reaches natural size at w = 200. Build up from Left with u = 20
  // stretches columns 140 to 150 over 0 to 150. The + 1 on halved extents closes the seam of odd
  // sizes: at w = W = 201, Wipe in from Sides copies 0 to 101 and 100 to 201, where plain halves
  // would miss column 100. The unrolls draw the flat part last to cover the pixel StretchMirrored
  // spills into it.
  static const std::vector<TEffectRow> Rows = {
      {31, {"Expand from Left", XTRA_DRAW(X.Stretch(X.Whole(), Rect(0, 0, X.w, X.H)))}},
      {32, {"Expand from Right", XTRA_DRAW(X.Stretch(X.Whole(), Rect(X.W - X.w, 0, X.W, X.H)))}},
      {33, {"Expand from Top", XTRA_DRAW(X.Stretch(X.Whole(), Rect(0, 0, X.W, X.h)))}},
      {34, {"Expand from Bottom", XTRA_DRAW(X.Stretch(X.Whole(), Rect(0, X.H - X.h, X.W, X.H)))}},
      {35, {"Expand from Top Left", XTRA_DRAW(X.Stretch(X.Whole(), Rect(0, 0, X.w, X.h)))}},
      {36, {"Expand from Top Right", XTRA_DRAW(X.Stretch(X.Whole(), Rect(X.W - X.w, 0, X.W, X.h)))}},
      {37, {"Expand from Bottom Left", XTRA_DRAW(X.Stretch(X.Whole(), Rect(0, X.H - X.h, X.w, X.H)))}},
      {38,
       {"Expand from Bottom Right", XTRA_DRAW(X.Stretch(X.Whole(), Rect(X.W - X.w, X.H - X.h, X.W, X.H)))}},
      {39,
       {"Expand in from Left",
        XTRA_DRAW(X.Stretch(Rect(X.W - X.w, 0, X.W, X.H), Rect(X.w - X.W, 0, X.W, X.H)))}},
      {40,
       {"Expand in from Right", XTRA_DRAW(X.Stretch(Rect(0, 0, X.w, X.H), Rect(0, 0, 2 * X.W - X.w, X.H)))}},
      {41,
       {"Expand in from Top",
        XTRA_DRAW(X.Stretch(Rect(0, X.H - X.h, X.W, X.H), Rect(0, X.h - X.H, X.W, X.H)))}},
      {42,
       {"Expand in from Bottom", XTRA_DRAW(X.Stretch(Rect(0, 0, X.W, X.h), Rect(0, 0, X.W, 2 * X.H - X.h)))}},
      {43,
       {"Expand in to Vertical Center", XTRA_DRAW(X.Stretch(Rect((X.W - X.w) / 2, 0, (X.W + X.w) / 2, X.H),
                                                            Rect(X.w - X.W, 0, 2 * X.W - X.w, X.H)))}},
      {44,
       {"Expand in to Horizon", XTRA_DRAW(X.Stretch(Rect(0, (X.H - X.h) / 2, X.W, (X.H + X.h) / 2),
                                                    Rect(0, X.h - X.H, X.W, 2 * X.H - X.h)))}},
      {45,
       {"Expand in from Sides",
        XTRA_DRAW(X.Stretch(Rect(0, 0, X.W / 2 + 1, X.H), Rect(0, 0, X.w / 2 + 1, X.H));
                  X.Stretch(Rect(X.W / 2, 0, X.W, X.H), Rect(X.W - X.w / 2 - 1, 0, X.W, X.H)))}},
      {46,
       {"Expand in from Top and Bottom",
        XTRA_DRAW(X.Stretch(Rect(0, 0, X.W, X.H / 2 + 1), Rect(0, 0, X.W, X.h / 2 + 1));
                  X.Stretch(Rect(0, X.H / 2, X.W, X.H), Rect(0, X.H - X.h / 2 - 1, X.W, X.H)))}},
      {47,
       {"Expand out from Horizon",
        XTRA_DRAW(X.Stretch(X.Whole(), Rect(0, (X.H - X.h) / 2, X.W, (X.H + X.h) / 2)))}},
      {48,
       {"Expand out from Vertical Center",
        XTRA_DRAW(X.Stretch(X.Whole(), Rect((X.W - X.w) / 2, 0, (X.W + X.w) / 2, X.H)))}},
      {49, {"Wipe from Top Left", XTRA_DRAW(X.InPlace(Rect(0, 0, X.w, X.h)))}},
      {50, {"Wipe from Top Right", XTRA_DRAW(X.InPlace(Rect(X.W - X.w, 0, X.W, X.h)))}},
      {51, {"Wipe from Bottom Left", XTRA_DRAW(X.InPlace(Rect(0, X.H - X.h, X.w, X.H)))}},
      {52, {"Wipe from Bottom Right", XTRA_DRAW(X.InPlace(Rect(X.W - X.w, X.H - X.h, X.W, X.H)))}},
      {53, {"Wipe from Horizon", XTRA_DRAW(X.InPlace(Rect(0, (X.H - X.h) / 2, X.W, (X.H + X.h) / 2)))}},
      {54,
       {"Wipe in from Sides",
        XTRA_DRAW(X.InPlace(Rect(0, 0, X.w / 2 + 1, X.H)); X.InPlace(Rect(X.W - X.w / 2 - 1, 0, X.W, X.H)))}},
      {55,
       {"Wipe out from Vertical Center",
        XTRA_DRAW(X.InPlace(Rect((X.W - X.w) / 2, 0, (X.W + X.w) / 2, X.H)))}},
      // The build-ups stretch a strip of 1/u of the picture ahead of the edge; without u (tiny
      // frames) only the wipe is drawn.
      {56,
       {"Build up from Left",
        XTRA_DRAW(X.InPlace(Rect(X.W - X.w, 0, X.W, X.H)); if (X.u > 0) X.Stretch(
            Rect(std::max(X.W - X.w - X.W / X.u, 0), 0, X.W - X.w, X.H), Rect(0, 0, X.W - X.w, X.H)))}},
      {57,
       {"Build up from Right",
        XTRA_DRAW(X.InPlace(Rect(0, 0, X.w, X.H)); if (X.u > 0) X.Stretch(
            Rect(X.w, 0, std::min(X.w + X.W / X.u, X.W), X.H), Rect(X.w, 0, X.W, X.H)))}},
      {58,
       {"Build up from Top",
        XTRA_DRAW(X.InPlace(Rect(0, X.H - X.h, X.W, X.H)); if (X.u > 0) X.Stretch(
            Rect(0, std::max(X.H - X.h - X.H / X.u, 0), X.W, X.H - X.h), Rect(0, 0, X.W, X.H - X.h)))}},
      {59,
       {"Build up from Bottom",
        XTRA_DRAW(X.InPlace(Rect(0, 0, X.W, X.h)); if (X.u > 0) X.Stretch(
            Rect(0, X.h, X.W, std::min(X.h + X.H / X.u, X.H)), Rect(0, X.h, X.W, X.H)))}},
      {60,
       {"Unroll from Left",
        XTRA_DRAW(const int R = RollEdge(X.w, X.W); StretchMirrored(X.C.Frame, Rect(X.w, 0, R, X.H), X.C.End,
                                                                    Rect(R, 0, 2 * R - X.w, X.H), true);
                  X.InPlace(Rect(0, 0, X.w, X.H)))}},
      {61,
       {"Unroll from Right",
        XTRA_DRAW(const int D = X.W - X.w; const int L = RollEdgeBack(X.w, D, X.W);
                  StretchMirrored(X.C.Frame, Rect(L, 0, D, X.H), X.C.End, Rect(2 * L - D, 0, L, X.H), true);
                  X.InPlace(Rect(D, 0, X.W, X.H)))}},
      {62,
       {"Unroll from Top",
        XTRA_DRAW(const int R = RollEdge(X.h, X.H); StretchMirrored(X.C.Frame, Rect(0, X.h, X.W, R), X.C.End,
                                                                    Rect(0, R, X.W, 2 * R - X.h), false);
                  X.InPlace(Rect(0, 0, X.W, X.h)))}},
      {63,
       {"Unroll from Bottom",
        XTRA_DRAW(const int D = X.H - X.h; const int L = RollEdgeBack(X.h, D, X.H);
                  StretchMirrored(X.C.Frame, Rect(0, L, X.W, D), X.C.End, Rect(0, 2 * L - D, X.W, L), false);
                  X.InPlace(Rect(0, D, X.W, X.H)))}},
      {64, {"Slide in from Left", XTRA_DRAW(X.Stretch(X.Whole(), Rect(X.w - X.W, 0, X.w, X.H)))}},
      {65, {"Slide in from Right", XTRA_DRAW(X.Stretch(X.Whole(), Rect(X.W - X.w, 0, 2 * X.W - X.w, X.H)))}},
      {66, {"Slide in from Top", XTRA_DRAW(X.Stretch(X.Whole(), Rect(0, X.h - X.H, X.W, X.h)))}},
      {67, {"Slide in from Bottom", XTRA_DRAW(X.Stretch(X.Whole(), Rect(0, X.H - X.h, X.W, 2 * X.H - X.h)))}},
      {68,
       {"Slide in from Top and Bottom",
        XTRA_DRAW(X.InPlace(Rect(0, 0, X.W, X.h / 2 + 1)); X.InPlace(Rect(0, X.H - X.h / 2 - 1, X.W, X.H)))}},
      {69,
       {"Shrink to Top Left",
        XTRA_DRAW(X.Stretch(Rect(0, 0, X.w, X.h), Rect(0, 0, 2 * X.W - X.w, 2 * X.H - X.h)))}},
      {70,
       {"Shrink to Top Right",
        XTRA_DRAW(X.Stretch(Rect(X.W - X.w, 0, X.W, X.h), Rect(X.w - X.W, 0, X.W, 2 * X.H - X.h)))}},
      {71,
       {"Shrink to Bottom Left",
        XTRA_DRAW(X.Stretch(Rect(0, X.H - X.h, X.w, X.H), Rect(0, X.h - X.H, 2 * X.W - X.w, X.H)))}},
      {72,
       {"Shrink to Bottom Right",
        XTRA_DRAW(X.Stretch(Rect(X.W - X.w, X.H - X.h, X.W, X.H), Rect(X.w - X.W, X.h - X.H, X.W, X.H)))}},
      {73,
       {"Shrink to Center",
        XTRA_DRAW(X.Stretch(Rect((X.W - X.w) / 2, (X.H - X.h) / 2, (X.W + X.w) / 2, (X.H + X.h) / 2),
                            Rect(X.w - X.W, X.h - X.H, 2 * X.W - X.w, 2 * X.H - X.h)))}},
      {74,
       {"Quarters Wipe in to Center",
        XTRA_DRAW(const int A = X.w / 2 + 1; const int B = X.h / 2 + 1; X.InPlace(Rect(0, 0, A, B));
                  X.InPlace(Rect(0, X.H - B, A, X.H)); X.InPlace(Rect(X.W - A, X.H - B, X.W, X.H));
                  X.InPlace(Rect(X.W - A, 0, X.W, B)))}},
      {75,
       {"Quarters Expand to Center",
        XTRA_DRAW(const int CX = X.W / 2 + 1; const int CY = X.H / 2 + 1;
                  X.Stretch(Rect(0, 0, CX, CY), Rect(0, 0, X.w / 2 + 1, X.h / 2 + 1));
                  X.Stretch(Rect(0, CY, CX, X.H), Rect(0, X.H - X.h / 2, X.w / 2 + 1, X.H));
                  X.Stretch(Rect(CX, CY, X.W, X.H), Rect(X.W - X.w / 2, X.H - X.h / 2, X.W, X.H));
                  X.Stretch(Rect(CX, 0, X.W, CY), Rect(X.W - X.w / 2, 0, X.W, X.h / 2 + 1)))}},
      {76,
       {"Quarters Slide in to Center",
        XTRA_DRAW(X.Stretch(Rect(0, 0, X.W / 2 + 1, X.H / 2 + 1),
                            Rect((X.w - X.W) / 2, 0, X.w / 2 + 1, X.H / 2 + 1));
                  X.Stretch(Rect(X.W / 2 - 1, 0, X.W, X.H / 2 + 1),
                            Rect(X.W / 2 - 1, (X.h - X.H) / 2, X.W, X.h / 2 + 1));
                  X.Stretch(Rect(X.W / 2 + 1, X.H / 2 - 1, X.W, X.H),
                            Rect(X.W - X.w / 2, X.H / 2 - 1, X.W + (X.W - X.w) / 2, X.H));
                  X.Stretch(Rect(0, X.H / 2 + 1, X.W / 2 + 1, X.H),
                            Rect(0, X.H - X.h / 2, X.W / 2 + 1, X.H + (X.H - X.h) / 2)))}},
      // The pushes move the frame as the earlier events left it.
      {146,
       {"Push Left and Slide out", XTRA_DRAW(X.FrameMove(Rect(X.w, 0, X.W, X.H), Rect(0, 0, X.W - X.w, X.H));
                                             X.Stretch(Rect(0, 0, X.w, X.H), Rect(X.W - X.w, 0, X.W, X.H)))}},
      {147,
       {"Push Right and Slide out",
        XTRA_DRAW(X.FrameMove(Rect(0, 0, X.W - X.w, X.H), Rect(X.w, 0, X.W, X.H));
                  X.Stretch(Rect(X.W - X.w, 0, X.W, X.H), Rect(0, 0, X.w, X.H)))}},
      {148,
       {"Push up and Slide out", XTRA_DRAW(X.FrameMove(Rect(0, X.h, X.W, X.H), Rect(0, 0, X.W, X.H - X.h));
                                           X.Stretch(Rect(0, 0, X.W, X.h), Rect(0, X.H - X.h, X.W, X.H)))}},
      {149,
       {"Push down and Slide out", XTRA_DRAW(X.FrameMove(Rect(0, 0, X.W, X.H - X.h), Rect(0, X.h, X.W, X.H));
                                             X.Stretch(Rect(0, X.H - X.h, X.W, X.H), Rect(0, 0, X.W, X.h)))}},
      {150,
       {"Push and Squeeze Left", XTRA_DRAW(X.FrameMove(X.Whole(), Rect(0, 0, X.W - X.w, X.H));
                                           X.Stretch(Rect(0, 0, X.w, X.H), Rect(X.W - X.w, 0, X.W, X.H)))}},
      {151,
       {"Push and Squeeze Right", XTRA_DRAW(X.FrameMove(X.Whole(), Rect(X.w, 0, X.W, X.H));
                                            X.Stretch(Rect(X.W - X.w, 0, X.W, X.H), Rect(0, 0, X.w, X.H)))}},
      {152,
       {"Push and Squeeze up", XTRA_DRAW(X.FrameMove(X.Whole(), Rect(0, 0, X.W, X.H - X.h));
                                         X.Stretch(Rect(0, 0, X.W, X.h), Rect(0, X.H - X.h, X.W, X.H)))}},
      {153,
       {"Push and Squeeze down", XTRA_DRAW(X.FrameMove(X.Whole(), Rect(0, X.h, X.W, X.H));
                                           X.Stretch(Rect(0, X.H - X.h, X.W, X.H), Rect(0, 0, X.W, X.h)))}},
  };
  // The reference stays valid because Rows is a static built on the first call.
  // TransitionEffectEntry takes the address of this result to walk its three tables in one loop,
  // which a vector returned by value would not allow.
  return Rows;
}
