// Region procedures of the extra effects built from rectangles and rounded rectangles: curved and
// circular wipes, bars, shreds, speckles and blinds.

#include "TransitionExtra_p.h"

namespace {

// The platform's rounded-rectangle region: the rectangle with corner ellipses EW x EH (cut to the
// rectangle's size).
QPainterPath RoundRect(int L, int T, int R, int B, int EW, int EH) {
  QPainterPath Path;
  Path.setFillRule(Qt::WindingFill);
  // An empty or inverted rectangle gives an empty path. OutsideRoundRect relies on this at the end
  // of its run, when nothing is left to cut out of the frame.
  if (R <= L || B <= T)
    return Path;
  // EW and EH are full ellipse widths and heights, while Qt takes radii, hence the halving: EW =
  // 1600 becomes a radius of 800. Negative sizes become square corners.
  Path.addRoundedRect(QRectF(L, T, R - L, B - T), std::max(EW, 0) / 2.0, std::max(EH, 0) / 2.0);
  return Path;
}

// The shape is far larger than the frame, so only its curved leading edge crosses the picture.
// Take row 77 with X.W = 800 and X.w = 400: the rectangle runs from -1600 to 800 with a corner
// radius of 800, so the curve starts at column 0 beyond the top and bottom edges and bulges to 800
// at mid-height. The rows pass twice X.w because the curve is X.W deep: when X.w reaches 800 the
// right edge is at 1600 and the curve begins at 800, past the last column.
void CurvedWipe(const TXtra &X, int L, int T, int R, int B, int EW, int EH) {
  X.Clip(RoundRect(L, T, R, B, EW, EH));
}

// The frame minus a rounded rectangle: both shapes with the odd-even rule, cut by the frame.
void OutsideRoundRect(const TXtra &X, int L, int T, int R, int B, int EW, int EH) {
  // Row 116 shrinks this rectangle towards the centre. With X.W = 800 it spans -400 to 1200 at X.w
  // = 0, which hides the whole frame, and 400 to 400 at X.w = 800, which is empty and leaves the
  // whole frame to be painted.
  QPainterPath Path = RoundRect(L, T, R, B, EW, EH);
  Path.addRect(0, 0, X.W, X.H);
  // Has to replace the winding rule set by RoundRect: both outlines run the same way round, so
  // under that rule their overlap would be filled as well. With odd-even, a point inside both
  // counts twice and drops out.
  Path.setFillRule(Qt::OddEvenFill);
  X.Clip(Path);
}

// Rows and columns go into one region, so when both kinds are non-zero a pixel is painted if
// either a row bar or a column bar covers it. A kind of 0 switches that direction off, and the
// table then passes an extent of 0 too.
void BarsClip(const TXtra &X, int RowExtent, int ColExtent, int RowKind, int ColKind, int Snap) {
  X.Clip(CreateBarsRegion(RowExtent, ColExtent, RowKind, ColKind, Snap, X.Whole()));
}

// The edge is drawn afresh from the generator on each call, so it differs from frame to frame.
// Pixels painted earlier stay in the kept frame, so what shows is the union of the edges so far.
// The two kinds do not share a numbering with the bars: here 3 opens from the centre line and 4
// closes in to it.
void ShredsClip(const TXtra &X, int RowKind, int ColKind) {
  X.Clip(CreateShredRegion(X.w, X.h, RowKind, ColKind, X.Whole(), X.C.Random));
}

// Uses new random cells on each call in the same way, so the speckles ahead of the solid band
// build up over the run. Kinds 3 and 4 have no meaning of their own here.
void SpecklesClip(const TXtra &X, int RowKind, int ColKind) {
  X.Clip(CreateSpeckleRegion(X.w, X.h, RowKind, ColKind, X.Whole(), X.C.Random));
}

// Blinds across the frame: bands of Pitch starting at 0, each Percent of the pitch wide (Vertical:
// columns). Nothing for a pitch of 0.
void EvenBands(const TXtra &X, int Pitch, bool Vertical, std::vector<TRect> &Rects) {
  // A step of 0 would keep K * Pitch at 0 and the loop below would never end. Rows 154 and 155 do
  // pass 0 when X.u is 0 or larger than the side, and then paint nothing.
  if (Pitch <= 0)
    return;
  const int Len = Vertical ? X.W : X.H;
  // With Pitch = 20 and Percent = 50 each band is 10 wide: 0 to 10, 20 to 30 and so on. At 100
  // percent neighbours touch and cover the whole length. Rows 156 and 158 pass a pitch that itself
  // changes during the run, so bands move between frames and the painted areas add up: a pitch of
  // 400 at 50 percent on a length of 800 gives 0 to 200 and 400 to 600.
  const int Size = (X.Percent * Pitch) / 100;
  for (int K = 0; K * Pitch < Len; ++K)
    Rects.push_back(Vertical ? Rect(K * Pitch, 0, K * Pitch + Size, X.H)
                             : Rect(0, K * Pitch, X.W, K * Pitch + Size));
}

// The same from the far edge: bands end at Len - k x Pitch.
void EvenBandsBack(const TXtra &X, int Pitch, bool Vertical, std::vector<TRect> &Rects) {
  const int Len = Vertical ? X.W : X.H;
  const int Size = (X.Percent * Pitch) / 100;
  // Pitch must not be 0 here, since E would stay at Len and the loop would not end; the callers
  // pass it through OrOne. Len = 100, Pitch = 30 and Percent = 50 give bands of 15 ending at 100,
  // 70, 40 and 10. The last one starts at -5, and the part before 0 lies outside the frame.
  for (int K = 0; Len - K * Pitch >= 0; ++K) {
    const int E = Len - K * Pitch;
    Rects.push_back(Vertical ? Rect(E - Size, 0, E, X.H) : Rect(0, E - Size, X.W, E));
  }
}

// Bands centred in each pitch of Len / u, growing to both sides; nothing without u.
void CentredBands(const TXtra &X, bool Vertical, std::vector<TRect> &Rects) {
  const int Len = Vertical ? X.W : X.H;
  // The division makes about X.u bands whatever the length. P is 0 without X.u or when X.u exceeds
  // Len, and the loop below could not advance with it.
  const int P = X.u > 0 ? Len / X.u : 0;
  if (P <= 0)
    return;
  // Divided by 200 because this is half a band. Len = 800 and X.u = 8 give P = 100; at 50 percent
  // Half is 25, so the bands are 25 to 75, 125 to 175 and on to 725 to 775.
  const int Half = (X.Percent * P) / 200;
  for (int K = 0; P / 2 + K * P - Half < Len; ++K) {
    const int C = P / 2 + K * P;
    Rects.push_back(Vertical ? Rect(C - Half, 0, C + Half, X.H) : Rect(0, C - Half, X.W, C + Half));
  }
}

// Keeps the pitch usable while X.w or X.h is still 0. A pitch of 1 gives bands of size 0 below 100
// percent, so nothing is painted and the band loops still end.
int OrOne(int V) {
  return V == 0 ? 1 : V;
}

} // namespace

// Each row carries its own effect number because the numbers have gaps, for example from 108 to
// 111 and from 130 to 142, so a position in the list is not an effect number. Row 130 bypasses
// BarsClip since it needs the pixels that two bar regions have in common, not their union. Rows
// 160 to 163 append centred bands and pitch bands running the other way to one list, so both sets
// are painted together.
const std::vector<TEffectRow> &XtraClipRows() {
  static const std::vector<TEffectRow> Rows = {
      {77,
       {"Curved Wipe from Left", XTRA_DRAW(CurvedWipe(X, -2 * X.W, -5, 2 * X.w, X.H + 5, 2 * X.W, 2 * X.W))}},
      {78,
       {"Curved Wipe from Right",
        XTRA_DRAW(CurvedWipe(X, X.W - 2 * X.w, -5, 3 * X.W, X.H + 5, 2 * X.W, 2 * X.W))}},
      {79,
       {"Curved Wipe from Top", XTRA_DRAW(CurvedWipe(X, -5, -2 * X.H, X.W + 5, 2 * X.h, 2 * X.H, 2 * X.H))}},
      {80,
       {"Curved Wipe from Bottom",
        XTRA_DRAW(CurvedWipe(X, -5, X.H - 2 * X.h, X.W + 5, 3 * X.H, 2 * X.H, 2 * X.H))}},
      {81, {"Bars in from Left", XTRA_DRAW(BarsClip(X, 2 * X.w, 0, 2, 0, X.u))}},
      {82, {"Bars in from Right", XTRA_DRAW(BarsClip(X, 2 * X.w, 0, 1, 0, X.u))}},
      {83, {"Bars from Top", XTRA_DRAW(BarsClip(X, 0, 2 * X.h, 0, 2, X.u))}},
      {84, {"Bars from Bottom", XTRA_DRAW(BarsClip(X, 0, 2 * X.h, 0, 1, X.u))}},
      {85, {"Bars Left then Right", XTRA_DRAW(BarsClip(X, 2 * X.w, 0, 4, 0, X.u))}},
      {86, {"Bars Right then Left", XTRA_DRAW(BarsClip(X, 2 * X.w, 0, 5, 0, X.u))}},
      {87, {"Bars Top then Bottom", XTRA_DRAW(BarsClip(X, 0, 2 * X.h, 0, 4, X.u))}},
      {88, {"Bars Bottom then Top", XTRA_DRAW(BarsClip(X, 0, 2 * X.h, 0, 5, X.u))}},
      {89, {"Bars from both Sides", XTRA_DRAW(BarsClip(X, X.w, 0, 3, 0, 0))}},
      {90, {"Bars from Top and Bottom", XTRA_DRAW(BarsClip(X, 0, X.h, 0, 3, 0))}},
      {91, {"Shredded from Left", XTRA_DRAW(ShredsClip(X, 2, 0))}},
      {92, {"Shredded from Right", XTRA_DRAW(ShredsClip(X, 1, 0))}},
      {93, {"Shredded from Top", XTRA_DRAW(ShredsClip(X, 0, 2))}},
      {94, {"Shredded from Bottom", XTRA_DRAW(ShredsClip(X, 0, 1))}},
      {95, {"Shredded from Top and Left", XTRA_DRAW(ShredsClip(X, 2, 2))}},
      {96, {"Shredded from Top and Right", XTRA_DRAW(ShredsClip(X, 1, 2))}},
      {97, {"Shredded from Bottom and Left", XTRA_DRAW(ShredsClip(X, 2, 1))}},
      {98, {"Shredded from Bottom and Right", XTRA_DRAW(ShredsClip(X, 1, 1))}},
      {99, {"Shredded from Horizon and Left", XTRA_DRAW(ShredsClip(X, 2, 3))}},
      {100, {"Shredded from Horizon and Right", XTRA_DRAW(ShredsClip(X, 1, 3))}},
      {101, {"Shredded from Top and Vertical Center", XTRA_DRAW(ShredsClip(X, 3, 2))}},
      {102, {"Shredded from Bottom and Vertical Center", XTRA_DRAW(ShredsClip(X, 3, 1))}},
      {103, {"Shredded to Center", XTRA_DRAW(ShredsClip(X, 4, 4))}},
      {104, {"Shredded from Center", XTRA_DRAW(ShredsClip(X, 3, 3))}},
      {105, {"Shredded in to Horizon", XTRA_DRAW(ShredsClip(X, 0, 4))}},
      {106, {"Shredded in to Vertical Center", XTRA_DRAW(ShredsClip(X, 4, 0))}},
      {107, {"Shredded out from Horizon", XTRA_DRAW(ShredsClip(X, 0, 3))}},
      {108, {"Shredded out from Vertical Center", XTRA_DRAW(ShredsClip(X, 3, 0))}},
      {111,
       {"Curved Wipe from Top Left",
        XTRA_DRAW(CurvedWipe(X, -2 * X.W, -2 * X.H, 2 * X.w, 2 * X.h, 2 * X.W, 2 * X.H))}},
      {112,
       {"Curved Wipe from Top Right",
        XTRA_DRAW(CurvedWipe(X, X.W - 2 * X.w, -2 * X.H, 3 * X.W, 2 * X.h, 2 * X.W, 2 * X.H))}},
      {113,
       {"Curved Wipe from Bottom Left",
        XTRA_DRAW(CurvedWipe(X, -2 * X.W, X.H - 2 * X.h, 2 * X.w, 3 * X.H, 2 * X.W, 2 * X.H))}},
      {114,
       {"Curved Wipe from Bottom Right",
        XTRA_DRAW(CurvedWipe(X, X.W - 2 * X.w, X.H - 2 * X.h, 3 * X.W, 3 * X.H, 2 * X.H, 2 * X.H))}},
      {115,
       {"Circular Wipe from Center", XTRA_DRAW(CurvedWipe(X, X.W / 2 - X.w, X.H / 2 - X.h, X.W / 2 + X.w,
                                                          X.H / 2 + X.h, (9 * X.w) / 5, (9 * X.h) / 5))}},
      {116,
       {"Circular Wipe to Center",
        XTRA_DRAW(OutsideRoundRect(X, X.w - X.W / 2, X.h - X.H / 2, (3 * X.W) / 2 - X.w, (3 * X.H) / 2 - X.h,
                                   (9 * (X.W - X.w)) / 5, (9 * (X.H - X.h)) / 5))}},
      {117, {"Crisscross Wipe from Top Left", XTRA_DRAW(BarsClip(X, 2 * X.w, 2 * X.h, 2, 2, X.u))}},
      {118, {"Crisscross Wipe from Top Right", XTRA_DRAW(BarsClip(X, 2 * X.w, 2 * X.h, 1, 2, X.u))}},
      {119, {"Crisscross Wipe from Bottom Left", XTRA_DRAW(BarsClip(X, 2 * X.w, 2 * X.h, 2, 1, X.u))}},
      {120, {"Crisscross Wipe from Bottom Right", XTRA_DRAW(BarsClip(X, 2 * X.w, 2 * X.h, 1, 1, X.u))}},
      {121, {"Crisscross Wipe Bounce from Top Left", XTRA_DRAW(BarsClip(X, 2 * X.w, 2 * X.h, 4, 4, X.u))}},
      {122, {"Crisscross Wipe Bounce from Top Right", XTRA_DRAW(BarsClip(X, 2 * X.w, 2 * X.h, 5, 4, X.u))}},
      {123, {"Crisscross Wipe Bounce from Bottom Left", XTRA_DRAW(BarsClip(X, 2 * X.w, 2 * X.h, 4, 5, X.u))}},
      {124,
       {"Crisscross Wipe Bounce from Bottom Right", XTRA_DRAW(BarsClip(X, 2 * X.w, 2 * X.h, 5, 5, X.u))}},
      {125, {"Crisscross Wipe from Left Right and Top", XTRA_DRAW(BarsClip(X, X.w, X.h, 3, 2, X.u))}},
      {126, {"Crisscross Wipe from Left Right and Bottom", XTRA_DRAW(BarsClip(X, X.w, X.h, 3, 1, X.u))}},
      {127, {"Crisscross Wipe from Left Top and Bottom", XTRA_DRAW(BarsClip(X, X.w, X.h, 2, 3, X.u))}},
      {128, {"Crisscross Wipe from Top Left Right and Bottom", XTRA_DRAW(BarsClip(X, X.w, X.h, 3, 3, 0))}},
      {129, {"Crisscross Wipe from Right Top and Bottom", XTRA_DRAW(BarsClip(X, X.w, X.h, 1, 3, X.u))}},
      {130,
       {"Crisscross Wipe from Bottom Left Top Right",
        XTRA_DRAW(CopyRectsIntersection(X.C.Frame, X.C.End,
                                        CreateBarsRegion(2 * X.w, 2 * X.h, 1, 1, X.u, X.Whole()),
                                        CreateBarsRegion(2 * X.w, 2 * X.h, 2, 2, X.u, X.Whole())))}},
      {142, {"Speckled Wipe from Left", XTRA_DRAW(SpecklesClip(X, 2, 0))}},
      {143, {"Speckled Wipe from Right", XTRA_DRAW(SpecklesClip(X, 1, 0))}},
      {144, {"Speckled Wipe from Top", XTRA_DRAW(SpecklesClip(X, 0, 2))}},
      {145, {"Speckled Wipe from Bottom", XTRA_DRAW(SpecklesClip(X, 0, 1))}},
      {154,
       {"Horizontal Blinds",
        XTRA_DRAW(std::vector<TRect> B; EvenBands(X, X.u > 0 ? X.H / X.u : 0, false, B); X.Clip(B))}},
      {155,
       {"Vertical Blinds",
        XTRA_DRAW(std::vector<TRect> B; EvenBands(X, X.u > 0 ? X.W / X.u : 0, true, B); X.Clip(B))}},
      {156,
       {"Uneven Blinds from Left",
        XTRA_DRAW(std::vector<TRect> B; EvenBands(X, OrOne(X.w), true, B); X.Clip(B))}},
      {157,
       {"Uneven Blinds from Right",
        XTRA_DRAW(std::vector<TRect> B; EvenBandsBack(X, OrOne(X.w), true, B); X.Clip(B))}},
      {158,
       {"Uneven Blinds from Top",
        XTRA_DRAW(std::vector<TRect> B; EvenBands(X, OrOne(X.h), false, B); X.Clip(B))}},
      {159,
       {"Uneven Blinds from Bottom",
        XTRA_DRAW(std::vector<TRect> B; EvenBandsBack(X, OrOne(X.h), false, B); X.Clip(B))}},
      {160,
       {"Rectangles from the Left", XTRA_DRAW(std::vector<TRect> B; CentredBands(X, false, B);
                                              EvenBands(X, OrOne(X.w), true, B); X.Clip(B))}},
      {161,
       {"Rectangles from the Right", XTRA_DRAW(std::vector<TRect> B; CentredBands(X, false, B);
                                               EvenBandsBack(X, OrOne(X.w), true, B); X.Clip(B))}},
      {162,
       {"Rectangles from the Top", XTRA_DRAW(std::vector<TRect> B; CentredBands(X, true, B);
                                             EvenBands(X, OrOne(X.h), false, B); X.Clip(B))}},
      {163,
       {"Rectangles from the Bottom", XTRA_DRAW(std::vector<TRect> B; CentredBands(X, true, B);
                                                EvenBandsBack(X, OrOne(X.h), false, B); X.Clip(B))}},
  };
  // The list is built on the first call and lives until the program ends, so references and
  // pointers to its rows stay valid.
  return Rows;
}
