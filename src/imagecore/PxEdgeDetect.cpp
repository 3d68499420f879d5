// The Shen-Castan edge detector.
#include "imagecore/PxEdgeDetect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxRows_p.h"

namespace {

// The border gives the smoothing filter room to settle, since it starts from zero at each end of a
// line.
constexpr int Border = 27;   // the wrapped border around the image
// Two less than Border, so the stages after smoothing also cover a ring of two wrapped pixels
// around the image.
constexpr int Interior = 25; // distance of the interior from the bordered image's edges

// Recursive exponential smoothing of N samples (Stride apart) from In into Out (Out may be In).
void SmoothLine(const float *In, float *Out, int64_t Stride, int N, double B, std::vector<float> &Causal,
                std::vector<float> &AntiCausal) {
  // The gains make a flat line keep its value. With B 0.9 they are 0.0526 and 0.0474, and the two
  // passes sum to 0.526 and 0.474 of the input, together 1.
  const double B1 = (1 - B) / (1 + B), B2 = B * B1;
  Causal[0] = static_cast<float>(B1 * In[0]);
  for (int I = 1; I < N; ++I)
    Causal[I] = static_cast<float>(B1 * In[I * Stride] + B * Causal[I - 1]);
  AntiCausal[N - 1] = static_cast<float>(B2 * In[(N - 1) * Stride]);
  for (int I = N - 2; I >= 0; --I)
    AntiCausal[I] = static_cast<float>(B2 * In[I * Stride] + B * AntiCausal[I + 1]);
  // Taking the backward pass from the next sample avoids counting the centre twice. Out is written
  // only after both passes have read In, which is what allows smoothing in place.
  for (int I = 0; I < N - 1; ++I)
    Out[I * Stride] = static_cast<float>(double(Causal[I]) + AntiCausal[I + 1]);
  Out[(N - 1) * Stride] = Causal[N - 1];
}

} // namespace

// The first zero neighbour settles the answer even when it fails: with below and right both zero,
// DRow -2 and DCol 5, the result is false.
bool IsZeroCrossing(bool BelowZero, bool RightZero, bool AboveZero, bool LeftZero, double DRow, double DCol) {
  if (BelowZero)
    return DRow > 0;
  if (RightZero)
    return DCol > 0;
  if (AboveZero)
    return DRow < 0;
  if (LeftZero)
    return DCol < 0;
  return false;
}

// During tracing a mark of 0 means unvisited, 1 edge, and 255 visited but rejected. The 255 keeps
// a pixel from being walked twice and becomes 0 only at the end.
void TraceEdgeMarks(const float *G, int W, int H, double High, double Low, int ThinFactor, uint8_t *Marks) {
  std::memset(Marks, 0, static_cast<size_t>(W) * H);
  // Right and left come first, then the row below, then the row above; this order decides which
  // way a chain turns at a branch.
  static const int DR[8] = {0, 0, 1, 1, 1, -1, -1, -1};
  static const int DC[8] = {1, -1, 1, 0, -1, -1, 0, 1};
  auto At = [W](int R, int C) { return static_cast<size_t>(R) * W + C; };
  auto Traceable = [&](int R, int C) {
    return R >= 0 && R < H && C >= 0 && C < W && !Marks[At(R, C)] && G[At(R, C)] != 0;
  };
  // A trace follows the first traceable neighbour of each pixel and stops where there is none,
  // so it is one chain: walked forward, then thinned, as the recursion would on its way back.
  std::vector<size_t> Chain;
  for (int R = Interior; R < H - Interior; ++R)
    for (int C = Interior; C < W - Interior; ++C) {
      if (!(G[At(R, C)] > High) || !Traceable(R, C))
        continue;
      Chain.clear();
      int CR = R, CC = C;
      for (;;) {
        const size_t I = At(CR, CC);
        // A pixel at or below Low is rejected but does not stop the walk; only a zero gradient, a
        // visited pixel or the plane's edge does.
        Marks[I] = G[I] > Low ? 1 : 255;
        Chain.push_back(I);
        int K = 0;
        while (K < 8 && !Traceable(CR + DR[K], CC + DC[K]))
          ++K;
        // The chain is complete and is thinned next. With ThinFactor 3, a chain of 9 loses
        // positions 1, 2, 4, 5 and 7; the first and last are never thinned, and a factor of 0 or 1
        // thins nothing.
        if (K == 8)
          break;
        CR += DR[K];
        CC += DC[K];
      }
      // Every pixel but the last had a neighbour whose trace returned true.
      for (size_t Level = 1; Level + 1 < Chain.size(); ++Level)
        if (ThinFactor > 0 && Level % static_cast<size_t>(ThinFactor) != 0)
          Marks[Chain[Level]] = 255;
    }
  for (size_t I = 0; I < static_cast<size_t>(W) * H; ++I)
    if (Marks[I] == 255)
      Marks[I] = 0;
}

// Works on planes of the bordered size: X holds the grey, S the smoothed grey, L the sign, G the
// gradient and Marks the traced edges. Image pixel (R, C) lies at (R + 27, C + 27) in each of
// them. An unsuitable source leaves Dest untouched.
void DetectEdgesShenCastan(TPxBitmap *Source, TPxBitmap *Dest, int WindowSize, QObject *Sender,
                           const TPxProgressEvent &Progress, bool Hysteresis, int ThinFactor,
                           double Smoothing, double Ratio) {
  if (!Source || !Dest || Source->GetPixelFormat() != pxRGB24 || Source->IsEmpty())
    return;
  const int W = Source->GetWidth(), H = Source->GetHeight();
  const int BW = W + 2 * Border, BH = H + 2 * Border;
  const size_t Size = static_cast<size_t>(BW) * BH;
  auto At = [BW](int R, int C) { return static_cast<size_t>(R) * BW + C; };
  auto Stage = [&](int K) {
    if (Progress)
      Progress(Sender, K * 100 / 6);
  };

  // 1. Grey, wrapped around the border.
  std::vector<uint8_t> Grey(static_cast<size_t>(W) * H);
  {
    TPxAccessScope Scope(Source, pxaRead);
    for (int Y = 0; Y < H; ++Y) {
      const uint8_t *P = Source->GetScanline(Y);
      for (int X = 0; X < W; ++X)
        Grey[static_cast<size_t>(Y) * W + X] =
            static_cast<uint8_t>(PxGray8(P[3 * X + 2], P[3 * X + 1], P[3 * X]));
    }
  }
  std::vector<float> X(Size);
  for (int R = 0; R < BH; ++R) {
    // The remainder of a negative number is negative in C++, hence the second step: row 0 with H
    // 10 gives -7, then 3. Images smaller than the border wrap several times.
    const int SR = ((R - Border) % H + H) % H;
    for (int C = 0; C < BW; ++C)
      X[At(R, C)] = Grey[static_cast<size_t>(SR) * W + ((C - Border) % W + W) % W];
  }
  Stage(1);

  // 2. Smoothing down the columns, then along the rows in place.
  std::vector<float> S(Size);
  {
    // Sized for the longer side, as both directions share these buffers.
    std::vector<float> Causal(static_cast<size_t>(std::max(BW, BH))), Anti(Causal.size());
    for (int C = 0; C < BW; ++C)
      SmoothLine(X.data() + C, S.data() + C, BW, BH, Smoothing, Causal, Anti);
    for (int R = 0; R < BH; ++R)
      SmoothLine(S.data() + At(R, 0), S.data() + At(R, 0), 1, BW, Smoothing, Causal, Anti);
  }
  Stage(2);

  // 3. Sign of the band-limited Laplacian inside the interior.
  std::vector<uint8_t> L(Size, 0);
  // Smoothing raises the darker side of an edge above its original grey, so L is 1 there and 0 on
  // the brighter side.
  for (int R = Interior; R < BH - Interior; ++R)
    for (int C = Interior; C < BW - Interior; ++C)
      L[At(R, C)] = S[At(R, C)] > X[At(R, C)] ? 1 : 0;
  Stage(3);

  // 4. Zero crossings with their adaptive gradient.
  std::vector<float> G(Size, 0);
  // 6 and 7 both give 3, a window of 7 x 7.
  const int Half = WindowSize / 2;
  for (int R = Interior; R < BH - Interior; ++R)
    for (int C = Interior; C < BW - Interior; ++C) {
      if (L[At(R, C)] != 1)
        continue;
      const double DRow = double(S[At(R + 1, C)]) - S[At(R - 1, C)];
      const double DCol = double(S[At(R, C + 1)]) - S[At(R, C - 1)];
      if (!IsZeroCrossing(L[At(R + 1, C)] == 0, L[At(R, C + 1)] == 0, L[At(R - 1, C)] == 0,
                          L[At(R, C - 1)] == 0, DRow, DCol))
        continue;
      // The gradient is the mean of the sign 0 pixels minus the mean of the sign 1 pixels, so
      // means of 180 and 60 give 120. A group without pixels counts as 0.
      double Sum0 = 0, Sum1 = 0;
      int64_t N0 = 0, N1 = 0;
      for (int I = std::max(0, R - Half); I <= std::min(BH - 1, R + Half); ++I)
        for (int J = std::max(0, C - Half); J <= std::min(BW - 1, C + Half); ++J) {
          if (L[At(I, J)] == 0) {
            Sum0 += S[At(I, J)];
            ++N0;
          } else {
            Sum1 += S[At(I, J)];
            ++N1;
          }
        }
      G[At(R, C)] = static_cast<float>((N0 ? Sum0 / N0 : 0) - (N1 ? Sum1 / N1 : 0));
    }
  Stage(4);

  // 5. Thresholds from the histogram of the interior's gradients, then the tracing.
  double VMin = std::fabs(G[At(20, 20)]), VMax = VMin;
  for (int R = Interior; R < BH - Interior; ++R)
    for (int C = Interior; C < BW - Interior; ++C) {
      VMin = std::min(VMin, double(G[At(R, C)]));
      VMax = std::max(VMax, double(G[At(R, C)]));
    }
  // The added 1 prevents a division by zero on an image without gradients. A range of 0 to 127
  // gives scale 2, and 127 falls into bin 254.
  const double Scale = 256 / (VMax - VMin + 1);
  int64_t Histogram[256] = {};
  for (int R = Interior; R < BH - Interior; ++R)
    for (int C = Interior; C < BW - Interior; ++C)
      ++Histogram[std::clamp(static_cast<int>((G[At(R, C)] - VMin) * Scale), 0, 255)];
  // The share is taken of the whole bordered plane, although only interior pixels are in the
  // histogram.
  const int64_t Wanted = static_cast<int64_t>(BH * Ratio * BW);
  int K = 256;
  int64_t Count = 0;
  // Bins are summed from the strongest down until the share is reached, and the last bin's lower
  // bound becomes High. With VMin 0 and scale 2, bin 100 gives High 50 and, with hysteresis, Low
  // 25.
  do {
    Count += Histogram[--K];
  } while (Count < Wanted && K > 0);
  const double High = K / Scale + VMin;
  const double Low = Hysteresis ? High / 2 : High;
  std::vector<uint8_t> Marks(Size);
  TraceEdgeMarks(G.data(), BW, BH, High, Low, ThinFactor, Marks.data());
  Stage(5);
  Stage(6);

  // Black edges on white; column 0 and the last row stay white.
  auto Out = NewBitmapLike(Source, W, H, px1Bit);
  std::vector<uint8_t> Row(static_cast<size_t>(Out->GetRowLen()));
  TPxAccessScope Scope(Out.get(), pxaWrite);
  for (int R = 0; R < H; ++R) {
    // Zero bits are black, so only the white pixels need writing.
    std::fill(Row.begin(), Row.end(), 0);
    for (int C = 0; C < W; ++C)
      if (C == 0 || R == H - 1 || Marks[At(R + Border, C + Border)] != 1)
        WriteBit(Row.data(), C, true);
    std::memcpy(Out->GetScanline(R), Row.data(), Row.size());
  }
  TakeImage(Dest, Out.get());
}
