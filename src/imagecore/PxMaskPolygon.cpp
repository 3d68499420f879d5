// TPxMask: polygon fill and moving the selection.
#include "PxMask.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "imagecore/PxBitRows.h"

namespace {

// An edge of the scan-line fill: the current x, the lower end's y, the slope as dx / dy with a
// Bresenham error term. 64-bit so that large coordinates cannot overflow the error arithmetic.
struct TEdge {
  int64_t X;
  int64_t YEnd;
  int64_t DX;
  int64_t DY;
  // Distance from X to the exact position, times 2 * DY. Held within -DY..DY, it keeps X at the
  // nearest whole pixel.
  int64_t Err;
};

// Edges that leave the same corner start with equal X, so the slope tells which one lies further
// left on the next lines. Cross-multiplying compares the slopes without division and needs DY > 0.
bool EdgeBefore(const TEdge &A, const TEdge &B) {
  if (A.X != B.X)
    return A.X < B.X;
  return A.DX * B.DY < B.DX * A.DY; // slope ascending (dy > 0 on both)
}

} // namespace

void TPxMask::AddPolygons(int Value, const TPoint *Points, int Count) {
  if (!Points || Count <= 0)
    return;
  int Start = 0;
  // Runs one step past the last point, so the final polygon is closed without a trailing
  // separator. Two separators in a row enclose no points and are skipped.
  for (int I = 0; I <= Count; ++I) {
    if (I == Count || Points[I].X == PxPolygonSeparator) {
      if (I > Start)
        AddPolygon(Value, Points + Start, I - Start);
      Start = I + 1;
    }
  }
  // Spans can end the Full state but not establish it, hence one scan after the last polygon.
  CheckFull();
}

void TPxMask::AddPolygon(int Value, const TPoint *Points, int N) {
  if (N <= 0 || FBits.empty())
    return;
  // The box is widened from the corner points before it is known whether any pixel gets written,
  // so the old one is kept for restoring.
  const int OldX1 = FX1, OldY1 = FY1, OldX2 = FX2, OldY2 = FY2;
  int64_t YMin = Points[0].Y, YMax = Points[0].Y;
  for (int I = 0; I < N; ++I) {
    const TPoint &P = Points[I];
    if (Value != 0) {
      FX1 = std::min(FX1, P.X);
      FY1 = std::min(FY1, P.Y);
      if (P.X > FX2)
        FX2 = P.X - 1; // right and bottom edges are exclusive
      if (P.Y > FY2)
        FY2 = P.Y - 1;
    }
    YMin = std::min<int64_t>(YMin, P.Y);
    YMax = std::max<int64_t>(YMax, P.Y);
  }
  if (Value != 0)
    ClampBox();

  std::map<int64_t, std::vector<TEdge>> Buckets;
  for (int I = 0; I < N; ++I) {
    TPoint A = Points[I], B = Points[(I + 1) % N];
    // Horizontal edges are left out: the edges meeting them already bound the spans, and a DY of 0
    // would divide by zero when stepping.
    if (A.Y == B.Y)
      continue;
    // Pointing each edge down the image makes DY positive, as the stepping and EdgeBefore require.
    if (A.Y > B.Y)
      std::swap(A, B);
    Buckets[A.Y].push_back(TEdge{A.X, B.Y, int64_t(B.X) - A.X, int64_t(B.Y) - A.Y, 0});
  }

  int64_t Written = 0;
  std::vector<TEdge> Active;
  for (int64_t Line = YMin; Line <= YMax; ++Line) {
    std::vector<TEdge> Kept;
    Kept.reserve(Active.size());
    for (TEdge E : Active) {
      // An edge leaves on its end line before the edges starting there join, so a corner passed
      // from one edge to the next counts once and the pairing below holds. It also makes the
      // bottom exclusive.
      if (E.YEnd == Line)
        continue;
      // Whole part first, then the remainder through Err. With DX = 5 and DY = 3 the first step
      // gives X 1 and Err 4, corrected to X 2 and Err -2; the second gives X 3 and Err 2. The
      // exact positions are 1.67 and 3.33.
      E.X += E.DX / E.DY;
      E.Err += 2 * E.DX - 2 * E.DY * (E.DX / E.DY);
      if (E.Err > E.DY) {
        ++E.X;
        E.Err -= 2 * E.DY;
      } else if (E.Err < -E.DY) {
        --E.X;
        E.Err += 2 * E.DY;
      }
      Kept.push_back(E);
    }
    Active.swap(Kept);
    const auto It = Buckets.find(Line);
    if (It != Buckets.end())
      Active.insert(Active.end(), It->second.begin(), It->second.end());
    // Crossing edges of self-intersecting outlines can change places, so order again.
    std::stable_sort(Active.begin(), Active.end(), EdgeBefore);
    // Sorted edges are taken in pairs (even-odd rule): edges at 2, 6, 9 and 12 fill 2..5 and
    // 9..11, and the gap between keeps its pixels.
    for (size_t I = 0; I + 1 < Active.size(); I += 2) {
      const int64_t L = Active[I].X, R = Active[I + 1].X - 1;
      if (R >= L)
        Written += SetRowSpan(Value, static_cast<int>(std::clamp<int64_t>(L, INT_MIN, INT_MAX)),
                              static_cast<int>(std::clamp<int64_t>(Line, INT_MIN, INT_MAX)),
                              static_cast<int>(std::clamp<int64_t>(R, INT_MIN, INT_MAX)));
    }
  }
  // A fill that wrote nothing leaves the box as it was before.
  if (Written == 0) {
    FX1 = OldX1;
    FY1 = OldY1;
    FX2 = OldX2;
    FY2 = OldY2;
  }
}

// The box must cover the selection before a move, because pixels are carried over from inside it
// and strengths elsewhere in an 8-bit mask are dropped.
void TPxMask::Translate(int &DX, int &DY, bool Clip) {
  if (IsEmpty() || FBits.empty())
    return;
  const int OldY1 = FY1, OldY2 = FY2;
  int BX1 = FX1, BY1 = FY1, BX2 = FX2, BY2 = FY2;
  if (Clip) {
    // Cuts the box to the part that still lands inside. Width 100, X2 = 90 and DX = 20 give BX2 =
    // 79, which lands on column 99.
    if (BX1 + DX < 0)
      BX1 = -DX;
    if (BY1 + DY < 0)
      BY1 = -DY;
    if (BX2 + DX >= FWidth)
      BX2 = FWidth - DX - 1;
    if (BY2 + DY >= FHeight)
      BY2 = FHeight - DY - 1;
  } else {
    // Here the shift is shortened instead: the same numbers give DX = 9, and the caller sees it
    // through the reference.
    if (BX1 + DX < 0)
      DX = -BX1;
    if (BX2 + DX >= FWidth)
      DX = FWidth - BX2 - 1;
    if (BY1 + DY < 0)
      DY = -BY1;
    if (BY2 + DY >= FHeight)
      DY = FHeight - BY2 - 1;
  }
  if (DX == 0 && DY == 0)
    return;
  FFull = false;
  // The cut corners cross when nothing lands inside: X2 = 10 with DX = -20 gives BX1 = 20.
  if (BX1 > BX2 || BY1 > BY2) {
    // Everything moved out of the mask.
    Clear();
    return;
  }
  if (FBitsPerPixel == 1) {
    const int Count = BX2 - BX1 + 1;
    const int Len = (Count + 7) / 8;
    // Old and new position can overlap, so the pixels are saved before rows are cleared. Each
    // saved run starts at bit 0, and its length is rounded up to bytes: 13 pixels take 2.
    std::vector<uint8_t> Saved(static_cast<size_t>(Len) * (BY2 - BY1 + 1), 0);
    for (int Y = BY1; Y <= BY2; ++Y)
      CopyBitRun(Saved.data() + static_cast<size_t>(Y - BY1) * Len, GetScanline(Y), 0, Len, Count, BX1);
    // Every row the selection covered is cleared, also those a clipped move drops.
    for (int Y = OldY1; Y <= OldY2; ++Y)
      std::memset(GetScanline(Y), 0, static_cast<size_t>(FRowLength));
    for (int Y = BY1; Y <= BY2; ++Y)
      CopyBitRun(GetScanline(Y + DY), Saved.data() + static_cast<size_t>(Y - BY1) * Len, int64_t(BX1) + DX,
                 FRowLength, Count, 0);
  } else {
    const std::vector<uint8_t> Saved = FBits;
    std::fill(FBits.begin(), FBits.end(), 0);
    for (int Y = BY1; Y <= BY2; ++Y) {
      const int TY = Y + DY;
      if (TY < 0 || TY >= FHeight)
        continue;
      const uint8_t *S = Saved.data() + static_cast<int64_t>(FHeight - Y - 1) * FRowLength;
      uint8_t *D = GetScanline(TY);
      for (int X = BX1; X <= BX2; ++X) {
        const int TX = X + DX;
        if (TX >= 0 && TX < FWidth)
          D[TX] = S[X];
      }
    }
  }
  FX1 = BX1 + DX;
  FY1 = BY1 + DY;
  FX2 = BX2 + DX;
  FY2 = BY2 + DY;
  ClampBox();
}
