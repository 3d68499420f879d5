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

namespace {

// Round half to even of a size, at least 1.
int Size(double V) {
  return static_cast<int>(std::clamp(std::nearbyint(V), 1.0, 1073741823.0));
}

int RoundInt(double V) {
  return static_cast<int>(std::clamp(std::nearbyint(V), -2147483648.0, 2147483647.0));
}

template <int BPP> inline void Blend(uint8_t *D, const uint8_t *P, const uint8_t *Q, int C) {
  for (int I = 0; I < BPP; ++I)
    D[I] = ShearBlend(P[I], Q[I], C);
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
  auto Progress = [&](double Done) {
    if (OnProgress)
      OnProgress(Sender, static_cast<int>(Done * F));
  };
  const bool Positive = Theta > 0;
  const int64_t Line1 = int64_t(W1) * BPP;

  // Pass 1: rows sheared horizontally into W1 x H.
  std::vector<uint8_t> B1(static_cast<size_t>(Line1 * H));
  {
    TPxAccessScope Scope(S, pxaRead);
    for (int Y = 0; Y < H; ++Y) {
      const double A = Positive ? T * Y : T * (H - Y);
      const int N = RoundInt(A);
      const int Cw = static_cast<int>(std::trunc((A - N) * 4096));
      uint8_t *Row = B1.data() + Y * Line1;
      FillPixels<BPP>(Row, W1, Bg);
      ShearLine<BPP>(S->GetScanline(Y), BPP, W, Row, BPP, W1, N, Cw, AntiAlias, true, Bg);
      Progress(Y);
    }
  }
  Turned.reset();

  // Pass 2: columns sheared vertically into W1 x H2; all columns advance together row by row.
  std::vector<uint8_t> B2(static_cast<size_t>(Line1 * H2));
  FillPixels<BPP>(B2.data(), int64_t(W1) * H2, Bg);
  std::vector<int> O(static_cast<size_t>(W1)), Cw(static_cast<size_t>(W1));
  std::vector<uint8_t> P(static_cast<size_t>(Line1));
  for (int X = 0; X < W1; ++X) {
    const double A = Positive ? Sn * (W1 - X) : Sn * X;
    const int N = RoundInt(A);
    Cw[X] = RoundInt((A - N) * 4096);
    O[X] = N - D1;
    Put<BPP>(P.data() + int64_t(X) * BPP, Bg);
  }
  for (int Y = 0; Y < H; ++Y) {
    const uint8_t *Src = B1.data() + Y * Line1;
    for (int X = 0; X < W1; ++X) {
      const int64_t At = int64_t(O[X]) + Y;
      if (At < 0 || At >= H2)
        continue;
      uint8_t *Out = B2.data() + At * Line1 + int64_t(X) * BPP;
      uint8_t *Prev = P.data() + int64_t(X) * BPP;
      if (AntiAlias)
        Blend<BPP>(Out, Prev, Src + int64_t(X) * BPP, Cw[X]);
      else
        Put<BPP>(Out, Src + int64_t(X) * BPP);
      Put<BPP>(Prev, Src + int64_t(X) * BPP);
    }
  }
  for (int X = 0; X < W1; ++X) {
    const int64_t End = int64_t(O[X]) + H;
    if (AntiAlias && Cw[X] > 0 && End >= 0 && End < H2)
      Blend<BPP>(B2.data() + End * Line1 + int64_t(X) * BPP, P.data() + int64_t(X) * BPP, Bg, Cw[X]);
    Progress(double(H) + X);
  }
  B1 = std::vector<uint8_t>();

  // Pass 3: rows sheared horizontally into the W3 x H2 result.
  auto New = NewBitmapLike(Bitmap, W3, H2, Bitmap->GetPixelFormat());
  std::vector<uint8_t> Row(static_cast<size_t>(New->GetRowLen()), 0);
  TPxAccessScope Scope(New.get(), pxaWrite);
  for (int Y = 0; Y < H2; ++Y) {
    const double A = Positive ? T * Y : T * (H2 - Y);
    const int N = RoundInt(A);
    FillPixels<BPP>(Row.data(), W3, Bg);
    ShearLine<BPP>(B2.data() + Y * Line1, BPP, W1, Row.data(), BPP, W3, N - D2, RoundInt((A - N) * 4096),
                   AntiAlias, false, Bg);
    std::memcpy(New->GetScanline(Y), Row.data(), Row.size());
    Progress(double(H) + W1 + Y);
  }
  ReplacePixels(Bitmap, New.get());
}

} // namespace

uint8_t ShearBlend(int P, int Q, int C) {
  const int Num = P * C + Q * (4096 - C) + 2048;
  int Div = Num >> 12; // floor
  const int Rem = Num & 4095;
  if (Rem > 2048 || (Rem == 2048 && (Div & 1)))
    ++Div;
  return static_cast<uint8_t>(std::clamp(Div, 0, 255));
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
