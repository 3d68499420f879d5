#include "imagecore/PxColorAdjust.h"

#include <algorithm>
#include <cmath>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxBitmap_p.h"
#include "imagecore/PxColorHSL.h"
#include "imagecore/PxColorSpace.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxRows_p.h"

namespace {

// Calls Fn(row, first pixel's address) for each row of the rectangle, then reports progress.
template <typename RowFn>
void ForRows(TPxBitmap *B, int Y1, int Y2, const TPxProgressEvent &Progress, QObject *Sender, RowFn Fn) {
  TPxAccessScope Scope(B, pxaReadWrite);
  for (int Y = Y1; Y < Y2; ++Y) {
    Fn(B->GetScanline(Y));
    if (Progress)
      Progress(Sender, ProgressFormA(Y - Y1 + 1, Y2 - Y1));
  }
}

// Each pixel of a pxRGB24 rectangle through Fn(pixel).
template <typename PixelFn>
void ForPixels24(TPxBitmap *B, int X1, int Y1, int X2, int Y2, const TPxProgressEvent &Progress,
                 QObject *Sender, PixelFn Fn) {
  ForRows(B, Y1, Y2, Progress, Sender, [&](uint8_t *Row) {
    for (uint8_t *P = Row + 3 * X1, *End = Row + 3 * X2; P < End; P += 3)
      Fn(P);
  });
}

// Each channel of a pxRGB24 rectangle through its table (blue, green, red).
void MapChannels24(TPxBitmap *B, int X1, int Y1, int X2, int Y2, const uint8_t (&Table)[3][256],
                   const TPxProgressEvent &Progress, QObject *Sender) {
  ForPixels24(B, X1, Y1, X2, Y2, Progress, Sender, [&Table](uint8_t *P) {
    P[0] = Table[0][P[0]];
    P[1] = Table[1][P[1]];
    P[2] = Table[2][P[2]];
  });
}

} // namespace

void ConvertToGrayRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, const TPxProgressEvent &Progress,
                       QObject *Sender) {
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2) || Bitmap->GetPixelFormat() != pxRGB24)
    return;
  ForPixels24(Bitmap, X1, Y1, X2, Y2, Progress, Sender, [](uint8_t *P) {
    const uint8_t G = static_cast<uint8_t>(PxGray8(P[2], P[1], P[0]));
    P[0] = P[1] = P[2] = G;
  });
}

void ContrastRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int Amount, const TPxPixelBGR24 &Mean,
                  const TPxProgressEvent &Progress, QObject *Sender) {
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2) || Bitmap->GetPixelFormat() != pxRGB24)
    return;
  const double Factor = Amount < 0 ? 1 - std::sqrt(-static_cast<double>(Amount)) / 30 : Amount / 60.0 + 1;
  // 64-bit, so any Amount keeps the product exact.
  const int64_t K = static_cast<int64_t>(Factor * 65536);
  uint8_t Table[3][256];
  const int M[3] = {Mean.b, Mean.g, Mean.r};
  for (int C = 0; C < 3; ++C)
    for (int V = 0; V < 256; ++V)
      Table[C][V] = static_cast<uint8_t>(std::clamp<int64_t>(M[C] + K * (V - M[C]) / 65536, 0, 255));
  MapChannels24(Bitmap, X1, Y1, X2, Y2, Table, Progress, Sender);
}

void IntensityRGBRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int R, int G, int B,
                      const TPxProgressEvent &Progress, QObject *Sender) {
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2) || Bitmap->GetPixelFormat() != pxRGB24)
    return;
  uint8_t Table[3][256];
  const int64_t Offset[3] = {B, G, R};
  for (int C = 0; C < 3; ++C)
    for (int V = 0; V < 256; ++V)
      Table[C][V] = static_cast<uint8_t>(std::clamp<int64_t>(V + Offset[C], 0, 255));
  MapChannels24(Bitmap, X1, Y1, X2, Y2, Table, Progress, Sender);
}

void HSLVarRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int Hue, int Saturation, int Luminosity,
                const TPxProgressEvent &Progress, QObject *Sender) {
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2) || Bitmap->GetPixelFormat() != pxRGB24)
    return;
  const double F = (Saturation + 100.0) / 100;
  const double DH = Hue / 360.0, DL = Luminosity / 100.0;
  const bool Shift = Hue != 0 || Luminosity != 0;
  ForPixels24(Bitmap, X1, Y1, X2, Y2, Progress, Sender, [&](uint8_t *P) {
    if (Saturation != 0) {
      const double R = P[2], G = P[1], B = P[0];
      const double Y = 0.3 * R + 0.59 * G + 0.11 * B;
      P[2] = RoundByte(Y + F * (0.7 * R - 0.59 * G - 0.11 * B));
      P[1] = RoundByte(Y + F * (-0.3 * R + 0.41 * G - 0.11 * B));
      P[0] = RoundByte(Y + F * (-0.3 * R - 0.59 * G + 0.89 * B));
    }
    if (Shift) {
      double H, S, L;
      RGBToHSL(PxLoad<TPxPixelBGR24>(P), H, S, L);
      PxStore(P, HSLToRGBPixel(H + DH, S, L + DL));
    }
  });
}

void NegativeRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, const TPxProgressEvent &Progress,
                  QObject *Sender) {
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2))
    return;
  const TPxPixelFormatId F = Bitmap->GetPixelFormat();
  if (F == px8Palette) {
    for (int I = 0; I < Bitmap->GetPaletteCount(); ++I) {
      const TPxPixelBGR24 C = Bitmap->GetPaletteColor(I);
      Bitmap->SetPaletteColor(I, PxBGR(uint8_t(255 - C.r), uint8_t(255 - C.g), uint8_t(255 - C.b)));
    }
    Bitmap->UpdateTBitmapPalette();
    return;
  }
  ForRows(Bitmap, Y1, Y2, Progress, Sender, [&](uint8_t *Row) {
    switch (F) {
    case px1Bit:
      for (int X = X1; X < X2; ++X)
        Row[X >> 3] = static_cast<uint8_t>(Row[X >> 3] ^ (0x80 >> (X & 7)));
      break;
    case px8Gray:
    case pxRGB24: {
      const int BPP = PxBytesPerPixel(F);
      for (uint8_t *P = Row + X1 * BPP, *End = Row + X2 * BPP; P < End; ++P)
        *P = static_cast<uint8_t>(255 - *P);
      break;
    }
    case px16Gray:
    case pxRGB48: {
      const int Words = F == px16Gray ? 1 : 3;
      for (uint8_t *P = Row + 2 * Words * X1, *End = Row + 2 * Words * X2; P < End; P += 2)
        PxStore(P, static_cast<uint16_t>(65535 - PxLoad<uint16_t>(P)));
      break;
    }
    case px32f:
      for (uint8_t *P = Row + 4 * X1, *End = Row + 4 * X2; P < End; P += 4)
        PxStore(P, 1.0f - PxLoad<float>(P));
      break;
    case pxCMYK:
      for (uint8_t *P = Row + 4 * X1, *End = Row + 4 * X2; P < End; P += 4) {
        const TPxPixelBGR24 C = CMYKToBGR(PxLoad<uint32_t>(P));
        PxStore(P, PixelToCMYK(PxBGR(uint8_t(255 - C.r), uint8_t(255 - C.g), uint8_t(255 - C.b))));
      }
      break;
    default: break;
    }
  });
}
