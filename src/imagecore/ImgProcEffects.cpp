// TImgProc: blur, soft shadow, edges and skew, bump map, lens and closing.
#include "imagecore/ImgProc.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxBlur.h"
#include "imagecore/PxColorRoutines.h"
#include "imagecore/PxConvertRows.h"
#include "imagecore/PxEdgeDetect.h"
#include "imagecore/PxEffects.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxRows_p.h"
#include "imagecore/PxSoftShadow.h"
#include "imagecore/Resample.h"

namespace {

// The edge map DetectSkewAngle measures.
std::unique_ptr<TPxBitmap> SkewEdges(TPxBitmap *Colour, QObject *Sender, const TPxProgressEvent &Progress) {
  auto Edges = std::make_unique<TPxBitmap>();
  Edges->SetFileThreshold(Colour->FileThreshold());
  // In the order EdgeDetect uses for the same call, this is window size 7, hysteresis on, thin
  // factor 0, smoothing 0.9 and ratio 0.99. The result goes to a separate bitmap, so the source
  // stays unchanged for an analysis.
  DetectEdgesShenCastan(Colour, Edges.get(), 7, Sender, Progress, true, 0, 0.9, 0.99);
  return Edges;
}

} // namespace

void TImgProc::Blur(double Radius) {
  TImgProcWork W;
  if (!BeginImageProcessing({px8Gray, pxRGB24}, QStringLiteral("Blur ") + FloatToDotText(Radius), W))
    return;
  BlurBitmap(W.Bitmap, this, OnProgress, Radius);
  EndImageProcessing(W);
}

// Works on the whole image, not on the selection, and so saves its undo step and notifies by
// itself instead of through TImgProcWork.
void TImgProc::AddSoftShadow(double Radius, int OffsetX, int OffsetY, bool Enlarge, TColor ShadowColor,
                             int Intensity, bool ShadowOnly) {
  if (!CheckPixelFormat() || FWorkBitmap->IsEmpty())
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("AddSoftShadow"), 1);
  // Turns a percentage into its inverse on a 0 to 255 scale: Intensity 100 gives 0, 60 gives 102
  // and 0 gives 255. Values outside 0 to 100 are let through, and the clamp keeps extreme ones
  // within what the cast to int can hold.
  const int Lighten =
      static_cast<int>(std::clamp(std::nearbyint((100.0 - Intensity) * 255 / 100), -1.0e6, 1.0e6));
  AddSoftShadowToBitmap(FWorkBitmap, Radius, OffsetX, OffsetY, ColorToRGBPixel(ShadowColor), Lighten, Enlarge,
                        ShadowOnly, this, OnProgress);
  NotifyImageChanged();
}

void TImgProc::EdgeDetect(int WindowSize, int ThinFactor, double Ratio, double Smoothing, bool Hysteresis) {
  if (!CheckPixelFormat({pxRGB24}) || FWorkBitmap->IsEmpty())
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("EdgeDetect"), 1);
  // The work bitmap is both source and target here, so the edge map replaces the image.
  DetectEdgesShenCastan(FWorkBitmap, FWorkBitmap, WindowSize, this, OnProgress, Hysteresis, ThinFactor,
                        Smoothing, Ratio);
  NotifyImageChanged();
}

double TImgProc::DetectSkewAngle(int ResizeWidth, int AngleRange, double Precision, bool EdgeDetect) {
  TImgProcWork Work;
  if (!BeginImageAnalysis({px1Bit, pxRGB24}, Work) || Work.Bitmap->IsEmpty())
    return 0;
  TPxBitmap *S = Work.Bitmap;
  const bool Mono = S->GetPixelFormat() == px1Bit;
  // Stays null when the source can be measured as it is: a 1-bit page at its own size with
  // EdgeDetect off. In the other cases it owns the prepared copy.
  std::unique_ptr<TPxBitmap> Page;
  if (ResizeWidth < 1 || ResizeWidth == S->GetWidth()) {
    if (!Mono) {
      Page = SkewEdges(S, this, OnProgress);
    } else if (EdgeDetect) {
      TPxBitmap Colour;
      // A 1-bit page is expanded to colour first, because SkewEdges is given a colour image.
      Colour.SetFileThreshold(S->FileThreshold());
      ExpandMonoBitmap(S, &Colour);
      Page = SkewEdges(&Colour, this, OnProgress);
    }
  } else {
    // Keeps the proportions, multiplying in 64 bits so that large sizes do not overflow. A 2480 x
    // 3508 page at ResizeWidth 256 becomes 256 x 362. A very flat image could come out at height
    // 0, hence the minimum of 1.
    const int H = std::max(1, static_cast<int>(int64_t(ResizeWidth) * S->GetHeight() / S->GetWidth()));
    // The small copy stays 1-bit only when no edges are wanted; edge detection needs a pxRGB24
    // target even from a 1-bit source.
    auto Small = NewBitmapLike(S, ResizeWidth, H, Mono && !EdgeDetect ? px1Bit : pxRGB24);
    if (Mono && !EdgeDetect)
      StretchNearest(S, Small.get());
    else if (Mono)
      FastResample1Bit(S, Small.get());
    else
      FastResampleRGB24(S, Small.get());
    Page = EdgeDetect ? SkewEdges(Small.get(), this, OnProgress) : std::move(Small);
  }
  // S may still be read here when no Page was made, so the analysis is ended only after the angle
  // has been measured.
  const double Angle = HoughSkewAngle(Page ? Page.get() : S, this, OnProgress, AngleRange, Precision);
  EndImageAnalysis(Work);
  return Angle;
}

void TImgProc::BumpMapping(int LightX, int LightY, int Width, int Height, int Opacity,
                           const TPxPixelBGR24 &LightColour) {
  TImgProcWork W;
  if (!BeginImageProcessing({pxRGB24}, QStringLiteral("BumpMapping"), W))
    return;
  BumpMapRect(W.Bitmap, W.X1, W.Y1, W.X2, W.Y2, LightX, LightY, Width, Height, Opacity, LightColour,
              OnProgress, this);
  EndImageProcessing(W);
}

void TImgProc::Lens(int X, int Y, int Width, int Height, double Refraction) {
  TImgProcWork W;
  if (!BeginImageProcessing({pxRGB24}, QStringLiteral("Lens"), W))
    return;
  LensBitmap(W.Bitmap, X, Y, Width, Height, Refraction, OnProgress, this);
  EndImageProcessing(W);
}

void TImgProc::Closing(int Size) {
  TImgProcWork W;
  if (!BeginImageProcessing({}, QStringLiteral("Closing %1").arg(Size), W))
    return;
  // The two formats have separate workers, and only the pxRGB24 one is given the rectangle. Other
  // formats pass through with no worker called.
  if (W.Bitmap->GetPixelFormat() == px1Bit)
    MorphologyMono(W.Bitmap, 1, 3, true, Size, OnProgress, this);
  else if (W.Bitmap->GetPixelFormat() == pxRGB24)
    MorphologyRGB24(W.Bitmap, Size, MorphClose, W.X1, W.Y1, W.X2, W.Y2, OnProgress, this);
  EndImageProcessing(W);
}
