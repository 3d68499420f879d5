#include "imagecore/PxRotateShear.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxFlip.h"
#include "imagecore/PxRotateNearest.h"
#include "imagecore/PxRows_p.h"
#include "imagecore/ResampleBands_p.h"

namespace {

// Round half to even of a size, at least 1.
int Size(double V) {
  return static_cast<int>(std::clamp(std::nearbyint(V), 1.0, 1073741823.0));
}

int RoundInt(double V) {
  return static_cast<int>(std::clamp(std::nearbyint(V), -2147483648.0, 2147483647.0));
}

// ShearBlend, inlined into the passes.
inline uint8_t BlendChannel(int P, int Q, int C) {
  const int Num = P * C + Q * (4096 - C) + 2048;
  const int Floor = Num >> 12, Rem = Num & 4095;
  // Without branches: the rounding step is taken per pixel either way.
  const int Div = Floor + (int(Rem > 2048) | (int(Rem == 2048) & Floor & 1));
  return static_cast<uint8_t>(std::clamp(Div, 0, 255));
}

template <int BPP> inline void Blend(uint8_t *D, const uint8_t *P, const uint8_t *Q, int C) {
  for (int I = 0; I < BPP; ++I)
    D[I] = BlendChannel(P[I], Q[I], C);
}

template <int BPP> inline void Put(uint8_t *D, const uint8_t *S) {
  for (int I = 0; I < BPP; ++I)
    D[I] = S[I];
}

template <int BPP> void FillPixels(uint8_t *D, int64_t Count, const uint8_t *Bg) {
  for (int64_t I = 0; I < Count; ++I, D += BPP)
    Put<BPP>(D, Bg);
}

// Shears one line of N source pixels (Stride bytes apart) to offset O of an output line of Limit
// pixels (OutStride bytes apart) that already holds the background. P: the blend's previous
// pixel, starting as the background; it follows the pixels written (UpdateAlways: every pixel).
template <int BPP>
void ShearLine(const uint8_t *S, int64_t Stride, int N, uint8_t *D, int64_t OutStride, int Limit, int O,
               int C, bool AntiAlias, bool UpdateAlways, const uint8_t *Bg) {
  uint8_t P[BPP];
  Put<BPP>(P, Bg);
  for (int X = 0; X < N; ++X, S += Stride) {
    const int64_t At = int64_t(O) + X;
    if (At >= 0 && At < Limit) {
      uint8_t *Out = D + At * OutStride;
      if (AntiAlias)
        Blend<BPP>(Out, P, S, C);
      else
        Put<BPP>(Out, S);
      Put<BPP>(P, S);
    } else if (UpdateAlways) {
      Put<BPP>(P, S);
    }
  }
  const int64_t End = int64_t(O) + N;
  if (AntiAlias && C > 0 && End >= 0 && End < Limit)
    Blend<BPP>(D + End * OutStride, P, Bg, C);
}

// Pass 1's pixel (X, Y) of the W1-wide row Y: source row Y shifted right by N pixels, each pixel
// blended with the one before it (UpdateAlways: every source pixel counts), the background
// around it.
template <int BPP>
inline void Pass1Pixel(const uint8_t *Row, int W, int X, int N, int C, bool AntiAlias, const uint8_t *Bg,
                       uint8_t *Out) {
  const int64_t XS = int64_t(X) - N;
  if (XS >= 0 && XS < W) {
    const uint8_t *Q = Row + XS * BPP;
    if (AntiAlias)
      Blend<BPP>(Out, XS > 0 ? Q - BPP : Bg, Q, C);
    else
      Put<BPP>(Out, Q);
  } else if (XS == W && AntiAlias && C > 0) {
    Blend<BPP>(Out, Row + int64_t(W - 1) * BPP, Bg, C);
  } else {
    Put<BPP>(Out, Bg);
  }
}

template <int BPP>
void Shear(TPxBitmap *Bitmap, bool AntiAlias, const uint8_t *Bg, double Angle, QObject *Sender,
           const TPxProgressEvent &OnProgress) {
  if (Bitmap->IsEmpty() || std::isnan(Angle))
    return;
  const int64_t Milli = static_cast<int64_t>(std::clamp(Angle * 1000, -9.0e18, 9.0e18));
  double C = static_cast<double>(Milli % 360000) / 1000;
  int Turns = 0;
  while (C > 45) {
    C -= 90;
    ++Turns;
  }
  while (C < -45) {
    C += 90;
    --Turns;
  }
  // S: the image after the quarter turns (the image itself without any).
  std::unique_ptr<TPxBitmap> Turned;
  Turns = ((Turns % 4) + 4) % 4;
  if (Turns != 0) {
    const bool Half = Turns == 2;
    Turned = NewBitmapLike(Bitmap, Half ? Bitmap->GetWidth() : Bitmap->GetHeight(),
                           Half ? Bitmap->GetHeight() : Bitmap->GetWidth(), Bitmap->GetPixelFormat());
    if (Turns == 1)
      RotateQuarterCCW(Bitmap, Turned.get());
    else if (Turns == 3)
      RotateQuarterCW(Bitmap, Turned.get());
    else
      FlipPixels(Bitmap, Turned.get(), 2);
  }
  if (C == 0) {
    if (Turned)
      ReplacePixels(Bitmap, Turned.get());
    return;
  }
  TPxBitmap *S = Turned ? Turned.get() : Bitmap;
  const double Theta = C * M_PI / 180;
  const double T = std::fabs(std::sin(Theta / 2) / std::cos(Theta / 2)), Sn = std::fabs(std::sin(Theta));
  const int W = S->GetWidth(), H = S->GetHeight();
  const int W1 = Size(H * T + W + 1);
  const int D1 = RoundInt((W1 - W) * Sn);
  int H2 = Size(Sn * W1 + H + 1);
  const int D2 = RoundInt(T * (double(H2) - H - D1));
  H2 = Size(H2 - 2.0 * D1);
  const int W3 = Size(T * H2 + W1 + 1 - 2.0 * D2);
  const double F = 100.0 / (double(H) + W1 + H2);
  const bool Positive = Theta > 0;

  // Offsets and weights: pass 1 per source row (rows sheared horizontally into W1 x H), pass 2 per
  // column (sheared vertically into W1 x H2), pass 3 per result row (horizontally into W3 x H2).
  std::vector<int> N1(static_cast<size_t>(H)), C1(static_cast<size_t>(H));
  for (int Y = 0; Y < H; ++Y) {
    const double A = Positive ? T * Y : T * (H - Y);
    N1[Y] = RoundInt(A);
    C1[Y] = static_cast<int>(std::trunc((A - N1[Y]) * 4096));
  }
  std::vector<int> O2(static_cast<size_t>(W1)), C2(static_cast<size_t>(W1));
  for (int X = 0; X < W1; ++X) {
    const double A = Positive ? Sn * (W1 - X) : Sn * X;
    const int N = RoundInt(A);
    C2[X] = RoundInt((A - N) * 4096);
    O2[X] = N - D1;
  }
  std::vector<int> O3(static_cast<size_t>(H2)), C3(static_cast<size_t>(H2));
  for (int Y = 0; Y < H2; ++Y) {
    const double A = Positive ? T * Y : T * (H2 - Y);
    const int N = RoundInt(A);
    C3[Y] = RoundInt((A - N) * 4096);
    O3[Y] = N - D2;
  }

  // The passes run fused, one result row at a time, so neither intermediate image is stored: a
  // row of pass 2 takes in each column the pass-1 pixel it needs (computed from the source) and
  // the one of the row above (kept from that row), and pass 3 shears it into the result.
  auto New = NewBitmapLike(Bitmap, W3, H2, Bitmap->GetPixelFormat());
  {
    TPxRows Src(S, pxaRead);
    TPxRows Dst(New.get(), pxaWrite);
    const int64_t Line1 = int64_t(W1) * BPP, Line3 = int64_t(W3) * BPP, RowLen = New->GetRowLen();
    auto Pass1 = [&](int X, int Y, uint8_t *Out) {
      Pass1Pixel<BPP>(Src[Y], W, X, N1[Y], C1[Y], AntiAlias, Bg, Out);
    };
    auto Band = [&](int First, int End, TProgressSteps *P) {
      // Prev: each column's pass-1 pixel written into the row above (pass 2's blend partner).
      std::vector<uint8_t> Prev(static_cast<size_t>(Line1));
      if (First > 0)
        for (int X = 0; X < W1; ++X) {
          const int64_t YS = int64_t(First) - 1 - O2[X];
          if (YS >= 0 && YS < H)
            Pass1(X, static_cast<int>(YS), Prev.data() + int64_t(X) * BPP);
        }
      // Pass 2 runs over chunks of rows in strips of columns, so that the source rows a strip
      // reads stay in the cache from one row to the next; each column still takes its rows in
      // order. Pass 3 then shears the chunk's rows.
      constexpr int Chunk = 32, Strip = 64;
      std::vector<uint8_t> Mids(static_cast<size_t>(Line1) * Chunk);
      for (int Y0 = First; Y0 < End; Y0 += Chunk) {
        const int Y1 = std::min(End, Y0 + Chunk);
        for (int XA = 0; XA < W1; XA += Strip) {
          const int XB = std::min(W1, XA + Strip);
          for (int Y = Y0; Y < Y1; ++Y) {
            uint8_t *M = Mids.data() + (Y - Y0) * Line1 + int64_t(XA) * BPP, *Pv = Prev.data() + int64_t(XA) * BPP;
            for (int X = XA; X < XB; ++X, M += BPP, Pv += BPP) {
              const int64_t YS = int64_t(Y) - O2[X];
              if (YS >= 0 && YS < H) {
                uint8_t Cur[BPP];
                Pass1(X, static_cast<int>(YS), Cur);
                if (AntiAlias)
                  Blend<BPP>(M, YS > 0 && Y > 0 ? Pv : Bg, Cur, C2[X]);
                else
                  Put<BPP>(M, Cur);
                Put<BPP>(Pv, Cur);
              } else if (YS == H && AntiAlias && C2[X] > 0) {
                Blend<BPP>(M, Y > 0 ? Pv : Bg, Bg, C2[X]);
              } else {
                Put<BPP>(M, Bg);
              }
            }
          }
        }
        for (int Y = Y0; Y < Y1; ++Y) {
          uint8_t *Out = Dst[Y];
          FillPixels<BPP>(Out, W3, Bg);
          std::memset(Out + Line3, 0, static_cast<size_t>(RowLen - Line3));
          ShearLine<BPP>(Mids.data() + (Y - Y0) * Line1, BPP, W1, Out, BPP, W3, O3[Y], C3[Y], AntiAlias, false, Bg);
          if (P)
            P->ReachFraction(double(Y + 1) / H2);
        }
      }
    };
    TProgressSteps Steps(Sender, OnProgress, H + W1 + H2, [F](int I) { return static_cast<int>(I * F); });
    RunBands(H2, BandThreadCount(int64_t(W1 + W3) * H2), Band, &Steps);
    Steps.Finish();
    Dst.Commit();
  }
  Turned.reset();
  ReplacePixels(Bitmap, New.get());
}

} // namespace

uint8_t ShearBlend(int P, int Q, int C) {
  return BlendChannel(P, Q, C);
}

void RotateShear24(TPxBitmap *Bitmap, bool AntiAlias, const TPxPixelBGR24 &Background, double Angle,
                   QObject *Sender, const TPxProgressEvent &OnProgress) {
  if (!Bitmap)
    return;
  if (Bitmap->GetPixelFormat() == px1Bit) {
    RotateMono(Bitmap, Background.r != 0 && Background.g != 0 && Background.b != 0, Angle, Sender,
               OnProgress);
    return;
  }
  if (Bitmap->GetPixelFormat() != pxRGB24)
    return;
  const uint8_t Bg[3] = {Background.b, Background.g, Background.r};
  Shear<3>(Bitmap, AntiAlias, Bg, Angle, Sender, OnProgress);
}

void RotateShear8(TPxBitmap *Bitmap, bool AntiAlias, uint8_t Background, double Angle, QObject *Sender,
                  const TPxProgressEvent &OnProgress) {
  if (!Bitmap || (Bitmap->GetPixelFormat() != px8Gray && Bitmap->GetPixelFormat() != px8Palette))
    return;
  Shear<1>(Bitmap, AntiAlias, &Background, Angle, Sender, OnProgress);
}
