#include "TransitionEffectsPixels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QPainter>
#include <QPainterPath>

namespace {

TRect ClipToImage(const TRect &R, const QImage &Image) {
  return {std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, Image.width()),
          std::min(R.Bottom, Image.height())};
}

uint32_t *Row(QImage &Image, int Y) {
  return reinterpret_cast<uint32_t *>(Image.bits() + qsizetype(Y) * Image.bytesPerLine());
}

const uint32_t *Row(const QImage &Image, int Y) {
  return reinterpret_cast<const uint32_t *>(Image.constBits() + qsizetype(Y) * Image.bytesPerLine());
}

// a + (b - a) x f / 256 per byte, f from 0 to 256.
inline uint32_t Lerp(uint32_t A, uint32_t B, uint32_t F) {
  const uint32_t G = 256 - F;
  const uint32_t RB = (((A & 0x00FF00FF) * G + (B & 0x00FF00FF) * F) >> 8) & 0x00FF00FF;
  const uint32_t AG = (((A >> 8) & 0x00FF00FF) * G + ((B >> 8) & 0x00FF00FF) * F) & 0xFF00FF00;
  return RB | AG;
}

typedef uint8_t U8x8 __attribute__((vector_size(8)));
typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef int16_t I16x8 __attribute__((vector_size(16)));

// Lerp of two pixels at once: A and B hold two pixels each, WB the weight of B for each byte.
inline void Lerp2(const uint32_t *A, const uint32_t *B, const U16x8 &WB, uint32_t *Out) {
  U8x8 VA, VB;
  std::memcpy(&VA, A, 8);
  std::memcpy(&VB, B, 8);
  const U16x8 R =
      (__builtin_convertvector(VA, U16x8) * (256 - WB) + __builtin_convertvector(VB, U16x8) * WB) >> 8;
  const U8x8 O = __builtin_convertvector(R, U8x8);
  std::memcpy(Out, &O, 8);
}

// Out = Lerp(A, B, F) over N pixels, two at a time in 16-bit lanes (the same bytes as Lerp).
void LerpRow(const uint32_t *A, const uint32_t *B, uint32_t *Out, int N, uint32_t F) {
  const U16x8 WB = U16x8{} + uint16_t(F);
  int X = 0;
  for (; X + 2 <= N; X += 2)
    Lerp2(A + X, B + X, WB, Out + X);
  for (; X < N; ++X)
    Out[X] = Lerp(A[X], B[X], F);
}

// (A x (1024 - P) + B x P) >> 10 per byte over N bytes, eight at a time: with P = 4a + b,
// T = A (256 - a) + B a fits 16 bits and the sum is 4T + b (B - A), so the result is T >> 8
// corrected by one where 4 (T & 255) + b (B - A) leaves 0 .. 1023. With Repeat, B holds 8 bytes
// (two pixels of one colour) used all along.
void BlendBytes(const uint8_t *A, const uint8_t *B, bool Repeat, uint8_t *Out, int N, int P) {
  const U16x8 WA = U16x8{} + uint16_t(256 - (P >> 2)), WB = U16x8{} + uint16_t(P >> 2);
  const I16x8 Low = I16x8{} + int16_t(P & 3);
  int X = 0;
  for (; X + 8 <= N; X += 8) {
    U8x8 VA, VB;
    std::memcpy(&VA, A + X, 8);
    std::memcpy(&VB, Repeat ? B : B + X, 8);
    const U16x8 UA = __builtin_convertvector(VA, U16x8), UB = __builtin_convertvector(VB, U16x8);
    const U16x8 T = UA * WA + UB * WB;
    const I16x8 V = I16x8(T & 255) * 4 + Low * (I16x8(UB) - I16x8(UA));
    const I16x8 R = I16x8(T >> 8) - I16x8(V >= 1024) + I16x8(V < 0);
    const U8x8 O = __builtin_convertvector(R, U8x8);
    std::memcpy(Out + X, &O, 8);
  }
  const uint32_t Q = uint32_t(1024 - P), PP = uint32_t(P);
  for (; X < N; ++X)
    Out[X] = uint8_t((A[X] * Q + B[Repeat ? X % 8 : X] * PP) >> 10);
}

// Source sample of every destination pixel along one axis: the lower index and the weight
// (0..256) of the next one. Positions follow pixel centres; edges repeat.
struct TAxisMap {
  std::vector<int> Index;
  std::vector<int> Next;         // the pixel blended in (Index itself at weight 0)
  std::vector<uint16_t> Weight;  // of Next, 0 to 255
  std::vector<uint16_t> Weight4; // the same for each byte of the pixel
};

// Destination pixels [From, To) of a span starting at DstStart and DstLen long, taken from the
// source span [SrcStart, SrcStart + SrcLen), reversed when Mirror. Only [Lo, Hi) of the source
// may be read.
TAxisMap MapAxis(int DstStart, int DstLen, int From, int To, int SrcStart, int SrcLen, bool Mirror, int Lo,
                 int Hi) {
  TAxisMap M;
  const int N = To - From;
  M.Index.resize(N);
  M.Next.resize(N);
  M.Weight.resize(N);
  M.Weight4.resize(size_t(N) * 4);
  const bool Unit = SrcLen == DstLen;
  for (int I = 0; I < N; ++I) {
    int D = From + I - DstStart;
    if (Mirror)
      D = DstLen - 1 - D;
    int Idx;
    int W = 0;
    if (Unit) {
      Idx = SrcStart + D;
    } else {
      // Source position in 1/256 pixel: (D + 0.5) x SrcLen / DstLen - 0.5.
      const int64_t P = ((int64_t(2 * D + 1) * SrcLen * 256) / (2 * int64_t(DstLen))) - 128;
      if (P < 0) {
        Idx = SrcStart;
      } else {
        Idx = SrcStart + int(P >> 8);
        W = int(P & 255);
      }
    }
    if (Idx < Lo) {
      Idx = Lo;
      W = 0;
    }
    if (Idx >= Hi - 1) {
      Idx = Hi - 1;
      W = 0;
    }
    M.Index[I] = Idx;
    M.Next[I] = W != 0 ? Idx + 1 : Idx;
    M.Weight[I] = uint16_t(W);
    for (int K = 0; K < 4; ++K)
      M.Weight4[size_t(I) * 4 + K] = uint16_t(W);
  }
  return M;
}

// Equal sizes, no mirror: plain row moves (Src may be Dst).
void MoveRows(QImage &Dst, const TRect &D, const QImage &Src, int SrcX, int SrcY) {
  const int W = D.Width();
  const bool Up = &Src != &Dst || SrcY >= D.Top;
  for (int I = 0; I < D.Height(); ++I) {
    const int K = Up ? I : D.Height() - 1 - I;
    std::memmove(Row(Dst, D.Top + K) + D.Left, Row(Src, SrcY + K) + SrcX, size_t(W) * 4);
  }
}

} // namespace

void CopyInPlace(QImage &Dst, const QImage &Src, const TRect &R) {
  const TRect C = ClipToImage(ClipToImage(R, Dst), Src);
  if (IsRectEmpty(C))
    return;
  for (int Y = C.Top; Y < C.Bottom; ++Y)
    std::memcpy(Row(Dst, Y) + C.Left, Row(Src, Y) + C.Left, size_t(C.Width()) * 4);
}

void CopyRectsInPlace(QImage &Dst, const QImage &Src, const std::vector<TRect> &Rects) {
  const int W = std::min(Dst.width(), Src.width());
  const int H = std::min(Dst.height(), Src.height());
  std::vector<TRect> R;
  R.reserve(Rects.size());
  for (const TRect &Each : Rects) {
    const TRect C{std::max(Each.Left, 0), std::max(Each.Top, 0), std::min(Each.Right, W),
                  std::min(Each.Bottom, H)};
    if (!IsRectEmpty(C))
      R.push_back(C);
  }
  if (R.empty())
    return;
  // Sweep the rows in bands between the rectangles' top and bottom edges; inside a band the
  // covered spans are the same on every row, merged so each pixel is copied once, row by row.
  std::vector<int> Edges;
  Edges.reserve(R.size() * 2);
  for (const TRect &Each : R) {
    Edges.push_back(Each.Top);
    Edges.push_back(Each.Bottom);
  }
  std::sort(Edges.begin(), Edges.end());
  Edges.erase(std::unique(Edges.begin(), Edges.end()), Edges.end());
  std::sort(R.begin(), R.end(), [](const TRect &A, const TRect &B) { return A.Top < B.Top; });
  std::vector<const TRect *> Active;
  std::vector<std::pair<int, int>> Spans;
  size_t Next = 0;
  for (size_t B = 0; B + 1 < Edges.size(); ++B) {
    const int Y0 = Edges[B], Y1 = Edges[B + 1];
    while (Next < R.size() && R[Next].Top <= Y0)
      Active.push_back(&R[Next++]);
    std::erase_if(Active, [Y0](const TRect *A) { return A->Bottom <= Y0; });
    if (Active.empty())
      continue;
    Spans.clear();
    for (const TRect *A : Active)
      Spans.emplace_back(A->Left, A->Right);
    std::sort(Spans.begin(), Spans.end());
    size_t Out = 0;
    for (size_t I = 1; I < Spans.size(); ++I) {
      if (Spans[I].first <= Spans[Out].second)
        Spans[Out].second = std::max(Spans[Out].second, Spans[I].second);
      else
        Spans[++Out] = Spans[I];
    }
    Spans.resize(Out + 1);
    for (int Y = Y0; Y < Y1; ++Y) {
      uint32_t *D = Row(Dst, Y);
      const uint32_t *S = Row(Src, Y);
      for (const auto &[L, Rt] : Spans)
        std::memcpy(D + L, S + L, size_t(Rt - L) * 4);
    }
  }
}

namespace {

std::vector<uint8_t> RectsMask(const std::vector<TRect> &Rects, int W, int H) {
  std::vector<uint8_t> Mask(size_t(W) * H, 0);
  for (const TRect &R : Rects) {
    const TRect C{std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, W), std::min(R.Bottom, H)};
    if (IsRectEmpty(C))
      continue;
    for (int Y = C.Top; Y < C.Bottom; ++Y)
      std::memset(Mask.data() + size_t(Y) * W + C.Left, 1, size_t(C.Width()));
  }
  return Mask;
}

} // namespace

void CopyRectsIntersection(QImage &Dst, const QImage &Src, const std::vector<TRect> &A,
                           const std::vector<TRect> &B) {
  const int W = std::min(Dst.width(), Src.width());
  const int H = std::min(Dst.height(), Src.height());
  if (W <= 0 || H <= 0)
    return;
  const std::vector<uint8_t> MA = RectsMask(A, W, H);
  const std::vector<uint8_t> MB = RectsMask(B, W, H);
  for (int Y = 0; Y < H; ++Y) {
    const uint8_t *PA = MA.data() + size_t(Y) * W;
    const uint8_t *PB = MB.data() + size_t(Y) * W;
    const uint32_t *S = Row(Src, Y);
    uint32_t *D = Row(Dst, Y);
    for (int X = 0; X < W; ++X)
      if (PA[X] & PB[X])
        D[X] = S[X];
  }
}

void CopyThroughPath(QImage &Dst, const QImage &Src, const QPainterPath &Path) {
  if (Path.isEmpty() || Dst.isNull())
    return;
  QPainter P(&Dst);
  P.setRenderHint(QPainter::Antialiasing, false);
  P.setCompositionMode(QPainter::CompositionMode_Source);
  // Filling with the picture as texture rasterizes the path once, with no clip mask.
  P.fillPath(Path, QBrush(Src));
}

void StretchRect(QImage &Dst, const TRect &DstRect, const QImage &Src, const TRect &SrcRect, bool MirrorX,
                 bool MirrorY) {
  const int DW = DstRect.Width(), DH = DstRect.Height();
  const int SW = SrcRect.Width(), SH = SrcRect.Height();
  if (DW <= 0 || DH <= 0 || SW <= 0 || SH <= 0)
    return;
  const TRect D = ClipToImage(DstRect, Dst);
  const TRect S = ClipToImage(SrcRect, Src);
  if (IsRectEmpty(D) || IsRectEmpty(S))
    return;
  if (DW == SW && DH == SH && !MirrorX && !MirrorY && S == SrcRect) {
    MoveRows(Dst, D, Src, SrcRect.Left + (D.Left - DstRect.Left), SrcRect.Top + (D.Top - DstRect.Top));
    return;
  }
  // Reading and writing one image: work from a copy of the source part.
  QImage Copy;
  const QImage *From = &Src;
  int OffX = 0, OffY = 0;
  if (&Src == &Dst) {
    Copy = Src.copy(S.Left, S.Top, S.Width(), S.Height());
    From = &Copy;
    OffX = S.Left;
    OffY = S.Top;
  }
  const TAxisMap MX = MapAxis(DstRect.Left, DW, D.Left, D.Right, SrcRect.Left, SW, MirrorX, S.Left, S.Right);
  const TAxisMap MY = MapAxis(DstRect.Top, DH, D.Top, D.Bottom, SrcRect.Top, SH, MirrorY, S.Top, S.Bottom);
  const int N = D.Width();
  // Source rows scaled across once each, then blended down per destination row. Rows Y and
  // Y + 1 differ in parity, so the two cache slots never evict each other.
  std::vector<uint32_t> Cache[2] = {std::vector<uint32_t>(size_t(N)), std::vector<uint32_t>(size_t(N))};
  int Cached[2] = {-1, -1};
  // Across at equal width the source row itself serves.
  const bool Across = SW == DW && !MirrorX && S.Left == SrcRect.Left && S.Right == SrcRect.Right;
  auto Scaled = [&](int Y) -> const uint32_t * {
    if (Across)
      return Row(*From, Y - OffY) + (MX.Index[0] - OffX);
    const int K = Y & 1;
    if (Cached[K] == Y)
      return Cache[K].data();
    const uint32_t *In = Row(*From, Y - OffY);
    uint32_t *Out = Cache[K].data();
    int X = 0;
    for (; X + 2 <= N; X += 2) {
      const uint32_t A[2] = {In[MX.Index[X] - OffX], In[MX.Index[X + 1] - OffX]};
      const uint32_t B[2] = {In[MX.Next[X] - OffX], In[MX.Next[X + 1] - OffX]};
      U16x8 WB;
      std::memcpy(&WB, MX.Weight4.data() + size_t(X) * 4, 16);
      Lerp2(A, B, WB, Out + X);
    }
    for (; X < N; ++X)
      Out[X] = Lerp(In[MX.Index[X] - OffX], In[MX.Next[X] - OffX], MX.Weight[X]);
    Cached[K] = Y;
    return Out;
  };
  for (int I = 0; I < D.Height(); ++I) {
    const int Y = MY.Index[I];
    const uint32_t WY = MY.Weight[I];
    uint32_t *Out = Row(Dst, D.Top + I) + D.Left;
    const uint32_t *A = Scaled(Y);
    if (WY == 0) {
      std::memcpy(Out, A, size_t(N) * 4);
      continue;
    }
    LerpRow(A, Scaled(Y + 1), Out, N, WY);
  }
}

void BlendImages(QImage &Dst, const QImage &A, const QImage &B, int P) {
  const int N = Dst.width() * 4;
  for (int Y = 0; Y < Dst.height(); ++Y)
    BlendBytes(A.constScanLine(Y), B.constScanLine(Y), false, Dst.scanLine(Y), N, P);
}

void BlendImageWithColor(QImage &Dst, const QImage &A, QRgb B, int P) {
  // Two pixels of the colour, in memory order.
  const QRgb Pair[2] = {B, B};
  uint8_t Bytes[8];
  std::memcpy(Bytes, Pair, 8);
  for (int Y = 0; Y < Dst.height(); ++Y)
    BlendBytes(A.constScanLine(Y), Bytes, true, Dst.scanLine(Y), Dst.width() * 4, P);
}
