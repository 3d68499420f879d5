/*
 * Edits pixels in place, or their alpha values, inside a rectangle that is first clipped to the
 * bitmap; an empty clip or an unsuitable format ends the call without changes. Gamma goes through
 * a 256-entry table built once per call, the transparency routine reads the image and writes only
 * its alpha channel, and red-eye removal scores each pixel from its own three channels.
 */
#include "imagecore/PxPixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxRows_p.h"
#include "imagecore/ResampleBands_p.h"

void GammaTable(double Gamma, uint8_t (&Lut)[256]) {
  // With Gamma 2, entry 64 becomes sqrt(64 / 255) x 255 = 127.75, stored as 128. For a positive
  // Gamma, 0 and 255 map to themselves.
  for (int I = 0; I < 256; ++I)
    Lut[I] = RoundByte(std::pow(I / 255.0, 1 / Gamma) * 255);
}

void GammaCorrectRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, double Gamma, int Channels,
                      const TPxProgressEvent &Progress, QObject *Sender) {
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2) || Bitmap->GetPixelFormat() != pxRGB24)
    return;
  uint8_t Lut[256];
  GammaTable(Gamma, Lut);
  const bool R = Channels & GammaRed, G = Channels & GammaGreen, B = Channels & GammaBlue;
  const int H = Bitmap->GetHeight();
  ForRowsInBands(
      Bitmap, Y1, Y2, pxaReadWrite, Bitmap->GetWidth(), Progress, Sender,
      [Y1, H](int I) { return static_cast<int>(int64_t(Y1 + I) * 100 / H); },
      [&](int, uint8_t *Row) {
        // Bytes lie in the order blue, green, red, so P[2] is the red one.
        uint8_t *P = Row + 3 * X1;
        for (int X = X1; X < X2; ++X, P += 3) {
          if (B)
            P[0] = Lut[P[0]];
          if (G)
            P[1] = Lut[P[1]];
          if (R)
            P[2] = Lut[P[2]];
        }
      });
}

void SetTransparentColorsOnBitmap(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2,
                                  const TPxPixelBGR24 &MinColor, const TPxPixelBGR24 &MaxColor, int Alpha,
                                  const TPxProgressEvent &Progress, QObject *Sender) {
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2))
    return;
  const TPxPixelFormatId F = Bitmap->GetPixelFormat();
  if (F != pxRGB24 && F != px1Bit)
    return;
  TPxBitmap *A = Bitmap->GetAlphaChannel();
  // Only the low 8 bits of Alpha are kept.
  const uint8_t Value = static_cast<uint8_t>(Alpha);
  // For 1-bit images only MinColor.r counts; MaxColor is not looked at.
  const bool WantSet = MinColor.r != 0; // px1Bit: white pixels, else black ones
  std::vector<uint8_t> Row(static_cast<size_t>(Bitmap->GetRowLen()));
  TPxAccessScope SB(Bitmap, pxaRead), SA(A, pxaReadWrite);
  for (int Y = Y1; Y < Y2; ++Y) {
    // Image and alpha may both be file-stored: the image row is copied first.
    std::memcpy(Row.data(), Bitmap->GetScanline(Y), Row.size());
    uint8_t *D = A->GetScanline(Y);
    for (int X = X1; X < X2; ++X) {
      bool Hit;
      if (F == px1Bit) {
        Hit = IsBitSet(Row.data(), X) == WantSet;
      } else {
        const uint8_t *P = Row.data() + 3 * X;
        Hit = P[2] >= MinColor.r && P[2] <= MaxColor.r && P[1] >= MinColor.g && P[1] <= MaxColor.g &&
              P[0] >= MinColor.b && P[0] <= MaxColor.b;
      }
      if (Hit)
        D[X] = Value;
    }
    if (Progress)
      Progress(Sender, ProgressFormB(Y - Y1 + 1, Y2 - Y1));
  }
  // Must follow the loop, as the stored values decide the flag.
  UpdateFullyOpaque(A);
}

void RemoveRedEyesRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, const TPxProgressEvent &Progress,
                       QObject *Sender) {
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2) || Bitmap->GetPixelFormat() != pxRGB24)
    return;
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  for (int Y = Y1; Y < Y2; ++Y) {
    uint8_t *P = Bitmap->GetScanline(Y) + 3 * X1;
    for (int X = X1; X < X2; ++X, P += 3) {
      const double B = P[0], G = P[1], R = P[2];
      // Blue against green weights the score between 0.5 and 1.5; a green of 0 or 1 is not used as
      // divisor.
      const double K = std::clamp(std::sqrt(G <= 1 ? B : B / G), 0.5, 1.5);
      const double Redness = R / std::max(G + B, 1.0) * K;
      if (Redness <= 0.7)
        continue;
      // At the threshold, Redness 0.7 gives M = 1 and F = 1, so the correction sets in without a
      // visible step. Red 200 with green and blue 50 scores 2: M = 0.025, F = 0.000625, and the
      // pixel becomes red 0, green 38, blue 25. From a score of about 2.03 on, F is 0, which
      // removes red entirely, halves blue and takes a quarter off green.
      const double M = std::max(0.0, 1.775 - (Redness * 0.75 + 0.25));
      const double F = M * M;
      P[2] = RoundByte(R * F);
      P[0] = RoundByte(B * (1 - (1 - F) / 2));
      P[1] = RoundByte(G * (1 - (1 - F) / 4));
    }
    if (Progress)
      Progress(Sender, ProgressFormB(Y - Y1 + 1, Y2 - Y1));
  }
}
