/*
 * Rotates by walking the target and looking up one source pixel for each target pixel, so the
 * result has no holes. Both entry points check format and angle, hand multiples of 90 degrees to
 * the quarter-turn code, and otherwise share one mapping template, passing a small callback that
 * writes a pixel in their format. The result is built in a new bitmap and replaces the source's
 * pixels only at the end.
 */
#include "imagecore/PxRotateNearest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxFlip.h"
#include "imagecore/PxRows_p.h"

namespace {

int TruncToInt(double V) {
  // NaN would pass through the clamp, and converting it to int is undefined.
  if (std::isnan(V))
    return 0;
  return static_cast<int>(std::clamp(std::trunc(V), -2147483648.0, 2147483647.0));
}

// Target pixel (k, r) of the W' x H' result takes source pixel (X(r) + P(k), Y(r) + Q(k));
// Set(row, k, source row or nullptr when outside, source column) writes it.
template <typename SetFn>
void MapNearest(TPxBitmap *Bitmap, double Angle, TPxPixelFormatId Format, QObject *Sender,
                const TPxProgressEvent &OnProgress, SetFn Set) {
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  const double Theta = -Angle / 57.295779513082320877;
  const double CQ = std::trunc(std::cos(Theta) * 10000) / 10000,
               SQ = std::trunc(std::sin(Theta) * 10000) / 10000;
  // A 100 x 50 image at 45 degrees gives 70.71 + 35.355, so 106 columns.
  const int NW = std::clamp(TruncToInt(std::fabs(W * CQ) + std::fabs(H * SQ)), 1, 1073741823);
  const int NH = std::clamp(TruncToInt(std::fabs(W * SQ) + std::fabs(CQ * H)), 1, 1073741823);
  std::vector<int> P(static_cast<size_t>(NW)), Q(static_cast<size_t>(NW));
  for (int K = 0; K < NW; ++K) {
    // Distance from the centre column: -2 to 2 for a width of 5, -1.5 to 1.5 for 4.
    const double D = K - (NW / 2.0 - 0.5);
    // The column's share of the source position does not depend on the row, so it is computed once
    // and added to each row's X and Y.
    P[K] = TruncToInt(CQ * D);
    Q[K] = TruncToInt(-SQ * D);
  }
  auto New = NewBitmapLike(Bitmap, NW, NH, Format);
  {
    TPxRows S(Bitmap, pxaRead);
    std::vector<uint8_t> Row(static_cast<size_t>(New->GetRowLen()));
    TPxAccessScope Scope(New.get(), pxaWrite);
    for (int R = 0; R < NH; ++R) {
      const double D = R - (NH / 2.0 - 0.5);
      const int X = TruncToInt(D * SQ + W / 2.0 - 0.5), Y = TruncToInt(D * CQ + H / 2.0 - 0.5);
      // The 1-bit callback only sets bits, so bits left from the previous row would show through.
      std::fill(Row.begin(), Row.end(), 0);
      for (int K = 0; K < NW; ++K) {
        // Summed in 64 bits, as two large ints could overflow before the bounds test.
        const int64_t SX = int64_t(X) + P[K], SY = int64_t(Y) + Q[K];
        const bool Inside = SX >= 0 && SX < W && SY >= 0 && SY < H;
        // The column is meaningful only with a non-null row; callbacks must test the row first.
        Set(Row.data(), K, Inside ? S[static_cast<int>(SY)] : nullptr, static_cast<int>(SX));
      }
      std::memcpy(New->GetScanline(R), Row.data(), Row.size());
      if (OnProgress)
        OnProgress(Sender, static_cast<int>(int64_t(R) * 100 / NH));
    }
  }
  ReplacePixels(Bitmap, New.get());
}

} // namespace

void RotateMono(TPxBitmap *Bitmap, bool WhiteBackground, double Angle, QObject *Sender,
                const TPxProgressEvent &OnProgress) {
  if (!Bitmap || Bitmap->GetPixelFormat() != px1Bit || Bitmap->IsEmpty() || !std::isfinite(Angle))
    return;
  if (IsMultipleOf90(Angle)) {
    TurnQuarters(Bitmap, QuarterTurnsOf(Angle));
    return;
  }
  MapNearest(Bitmap, Angle, px1Bit, Sender, OnProgress,
             [WhiteBackground](uint8_t *Row, int K, const uint8_t *S, int SX) {
               // The leftmost pixel is the high bit: K = 10 sets 0x20 in byte 1.
               if (S ? IsBitSet(S, SX) : WhiteBackground)
                 Row[K >> 3] = static_cast<uint8_t>(Row[K >> 3] | (0x80 >> (K & 7)));
             });
}

void RotateNearest8(TPxBitmap *Bitmap, uint8_t BackgroundByte, double Angle) {
  if (!Bitmap || Bitmap->IsEmpty() || !std::isfinite(Angle))
    return;
  const TPxPixelFormatId F = Bitmap->GetPixelFormat();
  if (F != px8Gray && F != px8Palette)
    return;
  if (IsMultipleOf90(Angle)) {
    TurnQuarters(Bitmap, QuarterTurnsOf(Angle));
    return;
  }
  MapNearest(Bitmap, Angle, F, nullptr, {}, [BackgroundByte](uint8_t *Row, int K, const uint8_t *S, int SX) {
    Row[K] = S ? S[SX] : BackgroundByte;
  });
}
