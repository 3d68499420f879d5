#pragma once
// Points, rectangles and sizes. TRect's Right and Bottom are exclusive.

#include <algorithm>
#include <cstdint>

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  constexpr TPoint() = default;
  constexpr TPoint(int32_t AX, int32_t AY) : X(AX), Y(AY) {}
  friend constexpr bool operator==(const TPoint &, const TPoint &) = default;
};

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  friend constexpr bool operator==(const TSize &, const TSize &) = default;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  constexpr TRect() = default;
  constexpr TRect(int32_t L, int32_t T, int32_t R, int32_t B) : Left(L), Top(T), Right(R), Bottom(B) {}
  constexpr int32_t Width() const { return Right - Left; }
  constexpr int32_t Height() const { return Bottom - Top; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  friend constexpr bool operator==(const TRect &, const TRect &) = default;
};

constexpr TPoint Point(int32_t X, int32_t Y) { return {X, Y}; }
constexpr TRect Rect(int32_t L, int32_t T, int32_t R, int32_t B) { return {L, T, R, B}; }
constexpr TRect Bounds(int32_t L, int32_t T, int32_t W, int32_t H) { return {L, T, L + W, T + H}; }

// True when P lies inside R (right and bottom exclusive).
constexpr bool PtInRect(const TRect &R, const TPoint &P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

// True when R has no area.
constexpr bool IsRectEmpty(const TRect &R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

// The common part of A and B; false and an all-zero Dst when they do not meet.
constexpr bool IntersectRect(TRect &Dst, const TRect &A, const TRect &B) {
  TRect R(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom));
  if (IsRectEmpty(R)) {
    Dst = TRect();
    return false;
  }
  Dst = R;
  return true;
}

// The smallest rectangle holding A and B; an empty one is ignored.
constexpr bool UnionRect(TRect &Dst, const TRect &A, const TRect &B) {
  if (IsRectEmpty(A)) {
    Dst = B;
  } else if (IsRectEmpty(B)) {
    Dst = A;
  } else {
    Dst = TRect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                std::max(A.Bottom, B.Bottom));
  }
  return !IsRectEmpty(Dst);
}

constexpr void OffsetRect(TRect &R, int32_t DX, int32_t DY) {
  R.Left += DX;
  R.Right += DX;
  R.Top += DY;
  R.Bottom += DY;
}

constexpr void InflateRect(TRect &R, int32_t DX, int32_t DY) {
  R.Left -= DX;
  R.Right += DX;
  R.Top -= DY;
  R.Bottom += DY;
}
