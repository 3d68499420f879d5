/*
 * Changes colours in place, over a rectangle or the whole bitmap, by visiting rows in bands. Steps
 * that treat channels separately are turned into 256-entry tables once and then only looked up.
 * Hue and saturation mix the channels, so they run per pixel behind a cache of recent colours.
 * ColorChainBitmap combines both kinds in one pass. Apart from NegativeRect, the public functions
 * leave bitmaps that are not pxRGB24 untouched.
 */
#include "imagecore/PxColorAdjust.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxBitmap_p.h"
#include "imagecore/PxBlackWhite.h"
#include "imagecore/PxColorHSL.h"
#include "imagecore/PxColorSpace.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxPixelOps.h"
#include "imagecore/PxRows_p.h"
#include "imagecore/ResampleBands_p.h"

namespace {

// Fn(row's first byte) for each row of the rectangle, in bands of rows; progress form A after
// each row.
template <typename RowFn>
void ForRows(TPxBitmap *B, int Y1, int Y2, const TPxProgressEvent &Progress, QObject *Sender, RowFn Fn) {
  const int Rows = Y2 - Y1;
  ForRowsInBands(
      B, Y1, Y2, pxaReadWrite, B->GetWidth(), Progress, Sender, [Rows](int I) { return ProgressFormA(I + 1, Rows); },
      [&Fn](int, uint8_t *Row) { Fn(Row); });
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

// The results of a costly pixel step by colour, for one band of rows: photos repeat colours, so
// most pixels are looked up instead of computed. Direct-mapped, 16384 entries.
class TPixelMemo {
public:
  // Fn must depend on nothing but the pixel's colour, since a stored result is reused wherever the
  // colour recurs in the band.
  template <typename PixelFn> void Apply(uint8_t *P, const PixelFn &Fn) {
    // The extra bit keeps black, whose three bytes are 0, from matching a slot that is still
    // empty.
    const uint32_t Key = P[0] | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | Filled;
    // The product wraps at 32 bits and its top 14 bits pick one of the 16384 slots.
    const uint32_t Slot = (Key * 2654435761u) >> (32 - Bits);
    uint8_t *V = FValues + 3 * Slot;
    // Two colours may share a slot; the full key tells them apart and the newer one replaces the
    // older.
    if (FKeys[Slot] != Key) {
      Fn(P);
      FKeys[Slot] = Key;
      V[0] = P[0];
      V[1] = P[1];
      V[2] = P[2];
      return;
    }
    P[0] = V[0];
    P[1] = V[1];
    P[2] = V[2];
  }

private:
  static constexpr int Bits = 14;
  static constexpr uint32_t Filled = 1u << 24;
  uint32_t FKeys[1 << Bits] = {};
  // Needs no starting values, as an entry is read only after its key has matched.
  uint8_t FValues[3 << Bits];
};

// ForPixels24 for a costly Fn, each band with its own TPixelMemo.
template <typename PixelFn>
void ForPixels24Memo(TPxBitmap *B, int X1, int Y1, int X2, int Y2, const TPxProgressEvent &Progress,
                     QObject *Sender, const PixelFn &Fn) {
  const int Rows = Y2 - Y1;
  ForRowsInBandsWith(
      B, Y1, Y2, pxaReadWrite, B->GetWidth(), Progress, Sender, [Rows](int I) { return ProgressFormA(I + 1, Rows); },
      [&] {
        // The memo takes over 100 KB, so it lives on the heap; one per band means that bands share
        // no changing state.
        return [&Fn, X1, X2, Memo = std::make_unique<TPixelMemo>()](int, uint8_t *Row) {
          for (uint8_t *P = Row + 3 * X1, *End = Row + 3 * X2; P < End; P += 3)
            Memo->Apply(P, Fn);
        };
      });
}

// Each channel of a pxRGB24 rectangle through its table (blue, green, red).
void MapChannels24(TPxBitmap *B, int X1, int Y1, int X2, int Y2, const TChannelTables &Table,
                   const TPxProgressEvent &Progress, QObject *Sender) {
  ForPixels24(B, X1, Y1, X2, Y2, Progress, Sender, [&Table](uint8_t *P) {
    P[0] = Table[0][P[0]];
    P[1] = Table[1][P[1]];
    P[2] = Table[2][P[2]];
  });
}

// Adds a fixed offset per channel and clamps: an offset of 20 turns 250 into 255. The 64-bit sum
// keeps extreme offsets from overflowing.
void LevelsTables(int R, int G, int B, TChannelTables &Table) {
  const int64_t Offset[3] = {B, G, R};
  for (int C = 0; C < 3; ++C)
    for (int V = 0; V < 256; ++V)
      Table[C][V] = static_cast<uint8_t>(std::clamp<int64_t>(V + Offset[C], 0, 255));
}

void ContrastTables(int Amount, const TPxPixelBGR24 &Mean, TChannelTables &Table) {
  // Scales distances from the mean. Amount 60 gives factor 2, so with mean 100 the value 150
  // becomes 200 and 40 is clamped to 0. Amount -900 gives factor 0, which turns every value into
  // the mean.
  const double Factor = Amount < 0 ? 1 - std::sqrt(-static_cast<double>(Amount)) / 30 : Amount / 60.0 + 1;
  // 64-bit, so any Amount keeps the product exact.
  const int64_t K = static_cast<int64_t>(Factor * 65536);
  const int M[3] = {Mean.b, Mean.g, Mean.r};
  for (int C = 0; C < 3; ++C)
    for (int V = 0; V < 256; ++V)
      Table[C][V] = static_cast<uint8_t>(std::clamp<int64_t>(M[C] + K * (V - M[C]) / 65536, 0, 255));
}

// HSLVarRect's two steps on one pixel: saturation through the luma, then the HSL shift.
class THSLStep {
public:
  THSLStep(int Hue, int Saturation, int Luminosity)
      : FSaturate(Saturation != 0), FShift(Hue != 0 || Luminosity != 0), FF((Saturation + 100.0) / 100),
        FDH(Hue / 360.0), FDL(Luminosity / 100.0) {}
  bool Active() const { return FSaturate || FShift; }
  void operator()(uint8_t *P) const {
    if (FSaturate) {
      // The channels are copied first because each result needs all three old values.
      const double R = P[2], G = P[1], B = P[0];
      const double Y = 0.3 * R + 0.59 * G + 0.11 * B;
      // The bracket is R - Y multiplied out, and likewise for G and B. For 200, 100, 50 the luma
      // is 124.5, so Saturation 50 gives about 238, 88, 13.
      P[2] = RoundByte(Y + FF * (0.7 * R - 0.59 * G - 0.11 * B));
      P[1] = RoundByte(Y + FF * (-0.3 * R + 0.41 * G - 0.11 * B));
      P[0] = RoundByte(Y + FF * (-0.3 * R - 0.59 * G + 0.89 * B));
    }
    if (FShift) {
      double H, S, L;
      RGBToHSL(PxLoad<TPxPixelBGR24>(P), H, S, L);
      PxStore(P, HSLToRGBPixel(H + FDH, S, L + FDL));
    }
  }

private:
  bool FSaturate, FShift;
  double FF, FDH, FDL;
};

} // namespace

void ConvertToGrayRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, const TPxProgressEvent &Progress,
                       QObject *Sender) {
  // ClipRect comes first because the loops below use the corners it has adjusted.
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2) || Bitmap->GetPixelFormat() != pxRGB24)
    return;
  ForPixels24(Bitmap, X1, Y1, X2, Y2, Progress, Sender, [](uint8_t *P) {
    const uint8_t G = static_cast<uint8_t>(PxGray8(P[2], P[1], P[0]));
    P[0] = P[1] = P[2] = G;
  });
}

// Mean is the pivot that keeps its value; the caller supplies it, so it need not be the mean of
// this rectangle.
void ContrastRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int Amount, const TPxPixelBGR24 &Mean,
                  const TPxProgressEvent &Progress, QObject *Sender) {
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2) || Bitmap->GetPixelFormat() != pxRGB24)
    return;
  TChannelTables Table;
  ContrastTables(Amount, Mean, Table);
  MapChannels24(Bitmap, X1, Y1, X2, Y2, Table, Progress, Sender);
}

void IntensityRGBRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int R, int G, int B,
                      const TPxProgressEvent &Progress, QObject *Sender) {
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2) || Bitmap->GetPixelFormat() != pxRGB24)
    return;
  TChannelTables Table;
  LevelsTables(R, G, B, Table);
  MapChannels24(Bitmap, X1, Y1, X2, Y2, Table, Progress, Sender);
}

void HSLVarRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int Hue, int Saturation, int Luminosity,
                const TPxProgressEvent &Progress, QObject *Sender) {
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2) || Bitmap->GetPixelFormat() != pxRGB24)
    return;
  const THSLStep Step(Hue, Saturation, Luminosity);
  // Without any change to make, the rows are still walked with an empty step, so that progress is
  // reported as usual.
  if (Step.Active())
    ForPixels24Memo(Bitmap, X1, Y1, X2, Y2, Progress, Sender, Step);
  else
    ForPixels24(Bitmap, X1, Y1, X2, Y2, Progress, Sender, [](uint8_t *) {});
}

void NegativeRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, const TPxProgressEvent &Progress,
                  QObject *Sender) {
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2))
    return;
  const TPxPixelFormatId F = Bitmap->GetPixelFormat();
  // Palette pixels are only indices, so the colours are inverted in the palette. This affects the
  // whole picture, whatever the rectangle, and reports no progress.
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
      // The leftmost pixel is the highest bit: X 10 is in byte 1 with mask 0x20. The exclusive or
      // leaves neighbouring pixels outside the rectangle alone.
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
      // Counted in 16-bit words, so a step of 2 bytes handles one channel at a time for both
      // formats.
      const int Words = F == px16Gray ? 1 : 3;
      for (uint8_t *P = Row + 2 * Words * X1, *End = Row + 2 * Words * X2; P < End; P += 2)
        PxStore(P, static_cast<uint16_t>(65535 - PxLoad<uint16_t>(P)));
      break;
    }
    case px32f:
      // Takes 1.0 as white, so 0.25 becomes 0.75.
      for (uint8_t *P = Row + 4 * X1, *End = Row + 4 * X2; P < End; P += 4)
        PxStore(P, 1.0f - PxLoad<float>(P));
      break;
    case pxCMYK:
      for (uint8_t *P = Row + 4 * X1, *End = Row + 4 * X2; P < End; P += 4) {
        // The negative is taken of the visible colour, by way of BGR, because the black ink
        // affects all three channels.
        const TPxPixelBGR24 C = CMYKToBGR(PxLoad<uint32_t>(P));
        PxStore(P, PixelToCMYK(PxBGR(uint8_t(255 - C.r), uint8_t(255 - C.g), uint8_t(255 - C.b))));
      }
      break;
    default: break;
    }
  });
}

// Applies levels, contrast, hue and saturation, then gamma, in that order, with the outcome of
// each step feeding the next.
void ColorChainBitmap(TPxBitmap *Bitmap, const TColorChain &Chain, const TPxProgressEvent &Progress,
                      QObject *Sender) {
  if (!Bitmap || Bitmap->IsEmpty() || Bitmap->GetPixelFormat() != pxRGB24)
    return;
  // Levels and contrast as one table; contrast's mean is the levelled image's.
  TChannelTables Before;
  LevelsTables(Chain.R, Chain.G, Chain.B, Before);
  if (Chain.Contrast != 0) {
    TChannelTables Contrast;
    // Before must still hold the levels alone here, as the mean is measured through it.
    ContrastTables(Chain.Contrast, MeanColor(Bitmap, Before), Contrast);
    // Chains the tables: with level offset 20, levelled mean 100 and contrast 60, the value 130
    // goes to 150 and then to 200.
    for (int C = 0; C < 3; ++C)
      for (uint8_t &V : Before[C])
        V = Contrast[C][V];
  }
  const THSLStep Step(Chain.Hue, Chain.Saturation, 0);
  uint8_t Gamma[256];
  GammaTable(Chain.Gamma, Gamma);
  const bool WithGamma = Chain.Gamma != 1.0;
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  if (!Step.Active()) {
    // Every step point-wise: one table per channel.
    if (WithGamma)
      for (auto &Table : Before)
        for (uint8_t &V : Table)
          V = Gamma[V];
    MapChannels24(Bitmap, 0, 0, W, H, Before, Progress, Sender);
    return;
  }
  // The whole chain runs as one memoised step, keyed by the pixel's original colour, so a repeated
  // colour skips the tables as well as the HSL work.
  ForPixels24Memo(Bitmap, 0, 0, W, H, Progress, Sender, [&](uint8_t *P) {
    for (int C = 0; C < 3; ++C)
      P[C] = Before[C][P[C]];
    Step(P);
    if (WithGamma)
      for (int C = 0; C < 3; ++C)
        P[C] = Gamma[P[C]];
  });
}
