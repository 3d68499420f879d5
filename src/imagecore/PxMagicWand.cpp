/*
 * Selects pixels whose colour is close to that of a seed pixel, and returns them as an outline or
 * writes them into a mask. MatchMap compares the whole bitmap once; SeedFill then grows the
 * connected region from the seed and notes its bounding box, a step that selection by colour alone
 * leaves out. For an outline, the region goes onto a grid four times as fine, where the empty
 * cells along its edge are traced into chain codes and turned back into pixel edges. The entry
 * points reject seeds outside the bitmap, so the helpers index without checking them again.
 */
#include "imagecore/PxMagicWand.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxPixelRead_p.h"

namespace {

// Which pixels match the seed's colour (one byte each, row-major).
std::vector<uint8_t> MatchMap(TPxBitmap *Bitmap, int X, int Y, int Tolerance) {
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  std::vector<uint8_t> Match(static_cast<size_t>(W) * H);
  std::vector<TPxPixelBGR24> Row(static_cast<size_t>(W));
  const TPxPixelBGR24 Seed = Bitmap->GetPixelAsRGB(X, Y);
  TPxAccessScope Scope(Bitmap, pxaRead);
  for (int R = 0; R < H; ++R) {
    PxRowToBGR(Bitmap->GetPixelFormat(), Bitmap->GetScanline(R), W, Bitmap->Palette(), Row.data());
    uint8_t *M = Match.data() + static_cast<size_t>(R) * W;
    // Channels are compared one by one: a seed value of 100 with tolerance 10 accepts 90 to 110 in
    // each. A negative tolerance matches nothing, not even the seed.
    for (int C = 0; C < W; ++C)
      M[C] = std::abs(Row[C].r - Seed.r) <= Tolerance && std::abs(Row[C].g - Seed.g) <= Tolerance &&
             std::abs(Row[C].b - Seed.b) <= Tolerance;
  }
  return Match;
}

struct TRegion {
  std::vector<uint8_t> Visited; // row-major, 1 for region pixels
  int Left = 0, Top = 0, Right = -1, Bottom = -1;
};

// The scanline seed fill with a segment stack (4-connected).
TRegion SeedFill(TPxBitmap *Bitmap, int X, int Y, int Tolerance) {
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  const std::vector<uint8_t> Match = MatchMap(Bitmap, X, Y, Tolerance);
  TRegion R;
  R.Visited.assign(Match.size(), 0);
  R.Left = R.Right = X;
  R.Top = R.Bottom = Y;
  auto Fillable = [&](int C, int Row) {
    const size_t I = static_cast<size_t>(Row) * W + C;
    // Visited pixels no longer count as fillable, so none is added twice and the fill comes to an
    // end.
    return Match[I] && !R.Visited[I];
  };
  auto Add = [&](int C, int Row) {
    R.Visited[static_cast<size_t>(Row) * W + C] = 1;
    R.Left = std::min(R.Left, C);
    R.Right = std::max(R.Right, C);
    R.Top = std::min(R.Top, Row);
    R.Bottom = std::max(R.Bottom, Row);
  };
  // A run XL..XR on Row whose neighbouring row, Row + DY, is still to be searched.
  struct TSegment {
    int Row, XL, XR, DY;
  };
  std::vector<TSegment> Stack;
  Stack.reserve(static_cast<size_t>(2) * W);
  auto Push = [&](int Row, int XL, int XR, int DY) {
    // Rows outside the bitmap are dropped here, which lets Fillable index without a row check.
    if (Row + DY >= 0 && Row + DY < H)
      Stack.push_back({Row, XL, XR, DY});
  };
  Push(Y, X, X, 1);
  // Popped first, this one searches Y + 1 - 1 = Y, the seed's own row, and spreads upwards from
  // it; the one pushed before it covers the row below.
  Push(Y + 1, X, X, -1);
  while (!Stack.empty()) {
    const TSegment S = Stack.back();
    Stack.pop_back();
    const int Row = S.Row + S.DY, X1 = S.XL, X2 = S.XR;
    int C = X1;
    for (; C >= 0 && Fillable(C, Row); --C)
      Add(C, Row);
    int L = C + 1;
    bool Skip = C >= X1;
    if (!Skip) {
      // The run reaches beyond the one it came from, so the row behind needs a search there too.
      // If 3..5 led to a run 1..8, then 1..2 and 6..8 are pushed backwards and 1..8 onwards.
      if (L < X1)
        Push(Row, L, X1 - 1, -S.DY); // leak on the left
      C = X1 + 1;
    }
    do {
      if (!Skip) {
        for (; C < W && Fillable(C, Row); ++C)
          Add(C, Row);
        Push(Row, L, C - 1, S.DY);
        if (C > X2 + 1)
          Push(Row, X2 + 1, C - 1, -S.DY); // leak on the right
      }
      Skip = false;
      // Looks for the next run that starts under the parent run; one starting beyond X2 does not
      // touch it.
      for (++C; C <= X2 && !Fillable(C, Row); ++C) {
      }
      L = C;
    } while (C <= X2);
  }
  return R;
}

bool Inside(TPxBitmap *Bitmap, int X, int Y) {
  return Bitmap && !Bitmap->IsEmpty() && X >= 0 && Y >= 0 && X < Bitmap->GetWidth() &&
         Y < Bitmap->GetHeight();
}

// The 4 x 4 grid of the outline: region pixel (px, py) of the box fills cells 4 px + 2 .. 4 px + 5
// (both ways); a cell is a border cell when it is empty and a horizontal or vertical neighbour
// is filled. Cells the trace has passed are remembered.
class TOutlineGrid {
public:
  TOutlineGrid(std::vector<uint8_t> Region, int BW, int BH)
      : FRegion(std::move(Region)), FBW(BW), FBH(BH), FGW(4 * BW + 4), FGH(4 * BH + 4),
        FPassed(static_cast<size_t>(FGW) * FGH, false) {}
  int Width() const { return FGW; }
  int Height() const { return FGH; }
  bool Filled(int GX, int GY) const {
    // The bounds come first because integer division rounds towards zero: for GX = 1, (1 - 2) / 4
    // is 0 and would pass for the first pixel.
    if (GX < 2 || GY < 2 || GX >= 4 * FBW + 2 || GY >= 4 * FBH + 2)
      return false;
    return FRegion[static_cast<size_t>((GY - 2) / 4) * FBW + (GX - 2) / 4] != 0;
  }
  bool Border(int GX, int GY) const {
    if (GX < 0 || GY < 0 || GX >= FGW || GY >= FGH || Filled(GX, GY))
      return false;
    return Filled(GX - 1, GY) || Filled(GX + 1, GY) || Filled(GX, GY - 1) || Filled(GX, GY + 1);
  }
  // A border cell the trace has not passed yet.
  bool Open(int GX, int GY) const { return Border(GX, GY) && !FPassed[static_cast<size_t>(GY) * FGW + GX]; }
  void Pass(int GX, int GY) { FPassed[static_cast<size_t>(GY) * FGW + GX] = true; }

private:
  std::vector<uint8_t> FRegion;
  // FPassed is sized from FGW and FGH, so these must stay declared before it.
  int FBW, FBH, FGW, FGH;
  std::vector<bool> FPassed;
};

} // namespace

std::vector<TPoint> MagicWandOutline(TPxBitmap *Bitmap, int X, int Y, int Tolerance, bool Grow) {
  std::vector<TPoint> Points;
  if (!Inside(Bitmap, X, Y))
    return Points;
  const TRegion R = SeedFill(Bitmap, X, Y, Tolerance);
  const int W = Bitmap->GetWidth();
  const int BW = R.Right - R.Left + 1, BH = R.Bottom - R.Top + 1;
  std::vector<uint8_t> Box(static_cast<size_t>(BW) * BH, 0);
  for (int PY = 0; PY < BH; ++PY)
    for (int PX = 0; PX < BW; ++PX) {
      if (!R.Visited[static_cast<size_t>(PY + R.Top) * W + PX + R.Left])
        continue;
      if (!Grow) {
        Box[static_cast<size_t>(PY) * BW + PX] = 1;
        continue;
      }
      // Growing writes to Box and reads Visited, so added pixels do not grow again. It is clipped
      // to the region's box, so it fills dents without widening the outline's extent.
      for (int J = std::max(0, PY - 1); J <= std::min(BH - 1, PY + 1); ++J)
        for (int I = std::max(0, PX - 1); I <= std::min(BW - 1, PX + 1); ++I)
          Box[static_cast<size_t>(J) * BW + I] = 1;
    }
  TOutlineGrid Grid(std::move(Box), BW, BH);
  // Start: the border cell nearest to the corner of the smallest border column and row (both 1:
  // the box holds region pixels in its first column and row); the first in row order of equals.
  int SX = -1, SY = -1;
  int64_t Best = -1;
  for (int GY = 0; GY < Grid.Height(); ++GY) {
    const int64_t DY2 = int64_t(GY - 1) * (GY - 1);
    if (Best >= 0 && DY2 > Best)
      break;
    for (int GX = 0; GX < Grid.Width(); ++GX) {
      const int64_t D = DY2 + int64_t(GX - 1) * (GX - 1);
      // Past column 1 the distance only rises, so the rest of the row cannot win.
      if (Best >= 0 && D >= Best && GX > 1)
        break;
      if (Grid.Border(GX, GY)) {
        if (Best < 0 || D < Best) {
          Best = D;
          SX = GX;
          SY = GY;
        }
        break; // further cells of the row lie farther
      }
    }
  }
  // No border cell exists when the region is empty, as with a negative tolerance.
  if (SX < 0)
    return Points;
  // Trace along the border cells with chain codes.
  static const int DX[8] = {1, 0, -1, 0, 1, -1, -1, 1};
  static const int DY[8] = {0, -1, 0, 1, -1, -1, 1, 1};
  // DX and DY are in search order, straight steps before diagonal ones. Code turns that index into
  // a chain code counted counterclockwise from the right in steps of 45 degrees, which is how
  // StepX and StepY are indexed.
  static const int Code[8] = {0, 2, 4, 6, 1, 3, 5, 7};
  std::vector<int> Codes;
  Grid.Pass(SX, SY);
  int CX = SX, CY = SY, Prev = 4;
  for (;;) {
    int K = -1;
    // Going straight on is tried first, which keeps runs long and vertices few. Otherwise the
    // first open neighbour in table order is taken, and the trace ends when there is none.
    if (Grid.Open(CX + DX[Prev], CY + DY[Prev])) {
      K = Prev;
    } else {
      for (int I = 0; I < 8 && K < 0; ++I)
        if (Grid.Open(CX + DX[I], CY + DY[I]))
          K = I;
      if (K < 0)
        break;
      Prev = K;
    }
    CX += DX[K];
    CY += DY[K];
    Grid.Pass(CX, CY);
    Codes.push_back(Code[K]);
  }
  // Closes the contour with the step back to the start, if the last cell is next to it.
  for (int I = 0; I < 8; ++I)
    if (DX[I] == SX - CX && DY[I] == SY - CY)
      Codes.push_back(Code[I]);
  // The polygon on the grid, a vertex wherever the direction changes; then back to pixel edges.
  static const int StepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
  static const int StepY[8] = {0, -1, -1, -1, 0, 1, 1, 1};
  // For a single pixel at (0, 0) the trace starts at cell (2, 1), so PX = 1 and PY = 0. Three
  // steps right bring PX to 4, and 4 / 4 = 1 is the pixel's right edge. Corners are cut by a
  // diagonal step, so the same point can appear twice in a row.
  int PX = SX + 4 * R.Left - 1, PY = SY + 4 * R.Top - 1, Last = -1;
  for (int C : Codes) {
    if (C != Last)
      Points.emplace_back(PX / 4, PY / 4);
    Last = C;
    PX += StepX[C];
    PY += StepY[C];
  }
  return Points;
}

void MagicWandFillMask(TPxBitmap *Bitmap, int X, int Y, int Value, TPxMask *Mask, int Tolerance, bool Grow) {
  if (!Mask || !Inside(Bitmap, X, Y))
    return;
  const TRegion R = SeedFill(Bitmap, X, Y, Tolerance);
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  for (int PY = R.Top; PY <= R.Bottom; ++PY)
    for (int PX = R.Left; PX <= R.Right; ++PX) {
      if (!R.Visited[static_cast<size_t>(PY) * W + PX])
        continue;
      if (!Grow) {
        Mask->SetPixel(PX, PY, Value);
        continue;
      }
      // Here growth is clipped to the bitmap, not to the region's box, so mask pixels one beyond
      // the box are set as well.
      for (int J = std::max(0, PY - 1); J <= std::min(H - 1, PY + 1); ++J)
        for (int I = std::max(0, PX - 1); I <= std::min(W - 1, PX + 1); ++I)
          Mask->SetPixel(I, J, Value);
    }
}

void MagicWandSelectColor(TPxBitmap *Bitmap, int X, int Y, int Value, TPxMask *Mask, int Tolerance) {
  if (!Mask || !Inside(Bitmap, X, Y))
    return;
  // Matches count wherever they lie in the bitmap; mask pixels without a match keep their value.
  const std::vector<uint8_t> Match = MatchMap(Bitmap, X, Y, Tolerance);
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  for (int PY = 0; PY < H; ++PY)
    for (int PX = 0; PX < W; ++PX)
      if (Match[static_cast<size_t>(PY) * W + PX])
        Mask->SetPixel(PX, PY, Value);
}
