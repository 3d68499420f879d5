// TImgProc: colour adjustments, colour depth and measurements.
#include "imagecore/ImgProc.h"

#include <cstring>
#include <vector>

#include "imagecore/Hash1.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBlackWhite.h"
#include "imagecore/PxColorAdjust.h"
#include "imagecore/PxConvertRows.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxPixelOps.h"
#include "imagecore/PxRows_p.h"
#include "imagecore/PxSharpen.h"

// The methods that use TImgProcWork share one pattern: BeginImageProcessing fills W with the
// bitmap and rectangle to work on, the worker changes W.Bitmap, and EndImageProcessing finishes
// the job. When the first call returns false there is nothing to finish, so the method just
// returns. A worker tied to one pixel layout names its formats in the list.
void TImgProc::ConvertToGray() {
  TImgProcWork W;
  if (!BeginImageProcessing({}, QStringLiteral("ConvertToGray"), W))
    return;
  ConvertToGrayRect(W.Bitmap, W.X1, W.Y1, W.X2, W.Y2, OnProgress, this);
  EndImageProcessing(W);
}

void TImgProc::Contrast(int Amount) {
  TImgProcWork W;
  if (!BeginImageProcessing({pxRGB24}, QStringLiteral("Contrast %1").arg(Amount), W))
    return;
  // The whole image's mean, also with a selection.
  ContrastRect(W.Bitmap, W.X1, W.Y1, W.X2, W.Y2, Amount, MeanColor(FWorkBitmap), OnProgress, this);
  EndImageProcessing(W);
}

void TImgProc::IntensityRGBall(int R, int G, int B) {
  TImgProcWork W;
  if (!BeginImageProcessing({pxRGB24}, QStringLiteral("IntensityRGBall %1,%2,%3").arg(R).arg(G).arg(B), W))
    return;
  IntensityRGBRect(W.Bitmap, W.X1, W.Y1, W.X2, W.Y2, R, G, B, OnProgress, this);
  EndImageProcessing(W);
}

void TImgProc::HSLvar(int Hue, int Saturation, int Luminosity) {
  TImgProcWork W;
  if (!BeginImageProcessing({pxRGB24},
                            QStringLiteral("HSLvar %1,%2,%3").arg(Hue).arg(Saturation).arg(Luminosity), W))
    return;
  HSLVarRect(W.Bitmap, W.X1, W.Y1, W.X2, W.Y2, Hue, Saturation, Luminosity, OnProgress, this);
  EndImageProcessing(W);
}

void TImgProc::Negative() {
  TImgProcWork W;
  if (!BeginImageProcessing({}, QStringLiteral("Negative"), W))
    return;
  NegativeRect(W.Bitmap, W.X1, W.Y1, W.X2, W.Y2, OnProgress, this);
  EndImageProcessing(W);
}

void TImgProc::GammaCorrect(double Gamma, int Channels) {
  TImgProcWork W;
  // pxRGB24 only: the worker reads three bytes per pixel.
  if (!BeginImageProcessing({pxRGB24}, QStringLiteral("GammaCorrect"), W))
    return;
  GammaCorrectRect(W.Bitmap, W.X1, W.Y1, W.X2, W.Y2, Gamma, Channels, OnProgress, this);
  EndImageProcessing(W);
}

// Takes no format list, so the worker gets W.Bitmap without a pxRGB24 demand made here.
void TImgProc::SetTransparentColors(const TPxPixelBGR24 &MinColor, const TPxPixelBGR24 &MaxColor, int Alpha) {
  TImgProcWork W;
  if (!BeginImageProcessing({}, QStringLiteral("SetTransparentColors"), W))
    return;
  SetTransparentColorsOnBitmap(W.Bitmap, W.X1, W.Y1, W.X2, W.Y2, MinColor, MaxColor, Alpha, OnProgress, this);
  EndImageProcessing(W);
}

void TImgProc::Sharpen(int Intensity, int Neighbourhood) {
  TImgProcWork W;
  if (!BeginImageProcessing({pxRGB24}, QStringLiteral("Sharpen"), W))
    return;
  SharpenRect(W.Bitmap, W.X1, W.Y1, W.X2, W.Y2, Intensity, Neighbourhood, OnProgress, this);
  EndImageProcessing(W);
}

void TImgProc::RemoveRedEyes() {
  TImgProcWork W;
  if (!BeginImageProcessing({pxRGB24}, QStringLiteral("RemoveRedEyes"), W))
    return;
  RemoveRedEyesRect(W.Bitmap, W.X1, W.Y1, W.X2, W.Y2, OnProgress, this);
  EndImageProcessing(W);
}

// Works on the whole image and ignores the selection. NColors picks the route: below 3 the result
// is 1-bit, 3 to 1024 gives a reduced palette of colours through QuantizeRGB24, and above 1024 the
// pixels stay as they are and no change is notified.
void TImgProc::ConvertTo(int NColors, bool ThresholdBW) {
  if (!CheckPixelFormat({pxRGB24}) || FWorkBitmap->IsEmpty())
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("ConvertTo %1").arg(NColors), 1);
  if (NColors < 3) {
    // BWThresholdMean stands in for a fixed threshold here; ConvertToBWThreshold passes the
    // caller's own number to the same routine.
    if (ThresholdBW)
      ThresholdToMono(FWorkBitmap, BWThresholdMean, OnProgress, this);
    else
      DitherToBW(FWorkBitmap, OnProgress, this);
  } else if (NColors <= 1024) {
    QuantizeRGB24(FWorkBitmap, NColors, OnProgress, this);
  } else {
    return;
  }
  NotifyImageChanged();
}

void TImgProc::ConvertToBWThreshold(int Threshold) {
  if (!CheckPixelFormat({pxRGB24}) || FWorkBitmap->IsEmpty())
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("ConvertToBWThreshold %1").arg(Threshold), 1);
  ThresholdToMono(FWorkBitmap, Threshold, OnProgress, this);
  NotifyImageChanged();
}

// Accepts 1-bit images only; with another format it returns before an undo step is saved.
void TImgProc::ConvertTo24Bit() {
  if (!CheckPixelFormat({px1Bit}) || FWorkBitmap->IsEmpty())
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("ConvertTo24Bit"), 1);
  const int W = FWorkBitmap->GetWidth(), H = FWorkBitmap->GetHeight();
  auto New = NewBitmapLike(FWorkBitmap, W, H, pxRGB24);
  {
    // The buffer is as long as a whole row of the new image and starts zeroed, so bytes the
    // expansion does not write, such as row padding, are copied as 0 rather than as leftovers.
    std::vector<uint8_t> Row(static_cast<size_t>(New->GetRowLen()), 0);
    // Both access scopes live in this inner block so that they have ended before TakeImage hands
    // the new image over.
    TPxAccessScope SS(FWorkBitmap, pxaRead), SN(New.get(), pxaWrite);
    for (int Y = 0; Y < H; ++Y) {
      ExpandBitsToRGB24(FWorkBitmap->GetScanline(Y), Row.data(), W);
      std::memcpy(New->GetScanline(Y), Row.data(), Row.size());
      DoProgress(ProgressFormB(Y + 1, H));
    }
  }
  // The new image has no alpha channel.
  TakeImage(FWorkBitmap, New.get());
  NotifyImageChanged();
}

// The histogram is cleared before the format check, so an unsupported format yields zeros and not
// the caller's old counts.
void TImgProc::GetHistogram(TPxHistogram &Histogram) {
  Histogram.fill(TPxHistogramItem());
  if (!CheckPixelFormat({pxRGB24}))
    return;
  TImgProcSelection S;
  GetSelectionInfo(S);
  // An empty mask counts as no mask; otherwise it would exclude every pixel of the rectangle.
  TPxMask *Mask = S.Mask && !S.Mask->IsEmpty() ? S.Mask : nullptr;
  TPxAccessScope Scope(FWorkBitmap, pxaRead);
  for (int Y = S.Y1; Y < S.Y2; ++Y) {
    const uint8_t *P = FWorkBitmap->GetScanline(Y);
    for (int X = S.X1; X < S.X2; ++X) {
      if (Mask && !Mask->IsPixelSet(X, Y))
        continue;
      // Pixels are stored as blue, green, red. Each counted pixel raises four counters: R = 200, G
      // = 10, B = 30 adds one to Histogram[200].R, Histogram[10].G, Histogram[30].B and to Gray at
      // its grey level. Each channel therefore sums to the number of counted pixels.
      const uint8_t B = P[3 * X], G = P[3 * X + 1], R = P[3 * X + 2];
      ++Histogram[R].R;
      ++Histogram[G].G;
      ++Histogram[B].B;
      ++Histogram[PxGray8(R, G, B)].Gray;
    }
  }
}

// A 1-bit image answers 2 without looking at its pixels, even when it is all one colour. Formats
// other than px1Bit and pxRGB24 answer 0, the same value as a failed check.
int TImgProc::CountColors() {
  if (!CheckPixelFormat())
    return 0;
  if (FWorkBitmap->GetPixelFormat() == px1Bit)
    return 2;
  if (FWorkBitmap->GetPixelFormat() != pxRGB24)
    return 0;
  TImgProcSelection S;
  GetSelectionInfo(S);
  THash1 Colours(13);
  TPxAccessScope Scope(FWorkBitmap, pxaRead);
  for (int Y = S.Y1; Y < S.Y2; ++Y) {
    const uint8_t *P = FWorkBitmap->GetScanline(Y);
    // Packs a pixel into one key as 0xRRGGBB, so two colours share a key only when they are equal:
    // R = 1, G = 2, B = 3 gives 0x010203. The number of distinct keys is the result.
    for (int X = S.X1; X < S.X2; ++X)
      Colours.AddKey(uint32_t(P[3 * X + 2]) << 16 | uint32_t(P[3 * X + 1]) << 8 | P[3 * X]);
  }
  return Colours.Count();
}
