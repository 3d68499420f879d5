#include "imagecore/PxAlpha.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxGeometry.h"

void CurveCorners(TPxBitmap *Bitmap, int RadiusX, int RadiusY) {
  if (!Bitmap || Bitmap->IsEmpty() || RadiusX <= 0 || RadiusY <= 0)
    return;
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  const int N = RadiusX + RadiusY;
  std::vector<TPoint> Points(static_cast<size_t>(N));
  // Per row, the last column cleared from the left (top corners) and the first column cleared
  // from the right (bottom corners), before mirroring; -1 and W for none.
  std::vector<int> TopTo(static_cast<size_t>(H), -1), BottomFrom(static_cast<size_t>(H), W);
  BezierPoints(TPoint(0, RadiusY), TPoint(0, 0), TPoint(RadiusX, 0), TPoint(RadiusX, 0), Points.data(), N);
  for (const TPoint &P : Points) {
    const int X = std::clamp(P.X, 0, W - 1), Y = std::clamp(P.Y, 0, H - 1);
    for (int R = 0; R <= Y; ++R)
      TopTo[R] = std::max(TopTo[R], X);
  }
  BezierPoints(TPoint(W, H - RadiusY), TPoint(W, H), TPoint(W - RadiusX, H), TPoint(W - RadiusX, H),
               Points.data(), N);
  for (const TPoint &P : Points) {
    const int X = std::clamp(P.X, 0, W - 1), Y = std::clamp(P.Y, 0, H - 1);
    for (int R = Y; R < H; ++R)
      BottomFrom[R] = std::min(BottomFrom[R], X);
  }
  TPxBitmap *A = Bitmap->GetAlphaChannel();
  TPxAccessScope Scope(A, pxaReadWrite);
  for (int R = 0; R < H; ++R) {
    if (TopTo[R] < 0 && BottomFrom[R] >= W)
      continue;
    uint8_t *Row = A->GetScanline(R);
    // Columns 0..TopTo and their mirrors W - 1 - TopTo..W - 1.
    if (TopTo[R] >= 0) {
      const int Count = std::min(TopTo[R] + 1, W);
      std::memset(Row, 0, static_cast<size_t>(Count));
      std::memset(Row + W - Count, 0, static_cast<size_t>(Count));
    }
    // Columns BottomFrom..W - 1 and their mirrors 0..W - 1 - BottomFrom.
    if (BottomFrom[R] < W) {
      const int Count = W - BottomFrom[R];
      std::memset(Row + BottomFrom[R], 0, static_cast<size_t>(Count));
      std::memset(Row, 0, static_cast<size_t>(Count));
    }
  }
  UpdateFullyOpaque(A);
}
