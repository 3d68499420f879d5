// Equal horizontal and vertical resolution after a load (AutoAdjustDPI) and for acquired images.

#include <cmath>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/ImgIO_p.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/Resample.h"

namespace {

// RescaleHeight names the one side that changes; the other keeps its pixel count, and its
// resolution becomes the common one.
struct TDpiPlan {
  int Width = 0, Height = 0; // the new size
  bool RescaleHeight = false;
};

// The new size, or false when nothing is to change (or the result would pass the pixel limit).
bool PlanEqualDpi(TPxBitmap *Bitmap, const TIOParamsVals &Params, TDpiPlan &Plan) {
  // A resolution of zero or less counts as unknown, and there is nothing to equalise against.
  const int DX = Params.DPIX, DY = Params.DPIY;
  if (!Bitmap || DX == DY || DX <= 0 || DY <= 0 || Bitmap->GetWidth() <= 0 || Bitmap->GetHeight() <= 0)
    return false;
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  // Example: 1728 x 1100 at 204 x 98 DPI has the smaller height, so it becomes 1100 / 98 * 204 =
  // 2289.8, rounded to 2290, at 204 DPI both ways. A square image has its width rescaled.
  Plan.RescaleHeight = H < W;
  // The shorter side is rescaled.
  // Halves round to even, as every rounding of the image core.
  const double NewSide =
      std::nearbyint(Plan.RescaleHeight ? double(H) / DY * DX : double(W) / DX * DY);
  // Tested before the conversion to int. A side that rounds to 0, such as 1 pixel going from 300
  // to 100 DPI, leaves the image unchanged.
  if (!(NewSide >= 1) || NewSide > double(MaxImagePixels))
    return false;
  Plan.Width = Plan.RescaleHeight ? W : int(NewSide);
  Plan.Height = Plan.RescaleHeight ? int(NewSide) : H;
  return ImageSizeAllowed(Plan.Width, Plan.Height);
}

// Builds a new bitmap and leaves Source untouched. The filtered way always gives RGB24, the other
// keeps the pixel format.
std::unique_ptr<TPxBitmap> Rescaled(TPxBitmap *Source, const TDpiPlan &Plan, bool Filtered) {
  auto Result = std::make_unique<TPxBitmap>();
  if (Filtered) {
    TPxBitmap *From = Source;
    std::unique_ptr<TPxBitmap> Copy;
    // The resampler is given RGB24, so other formats are converted in a copy, which has to live
    // until the resampling is done.
    if (Source->GetPixelFormat() != pxRGB24) {
      Copy = std::make_unique<TPxBitmap>();
      Copy->Assign(Source);
      Copy->RemoveAlphaChannel();
      Copy->SetPixelFormat(pxRGB24);
      From = Copy.get();
    }
    Result->Allocate(Plan.Width, Plan.Height, pxRGB24);
    ResampleRGB24(From, Result.get(), rfFastLinear);
  } else {
    Result->Allocate(Plan.Width, Plan.Height, Source->GetPixelFormat());
    // The stretch copies palette indexes, which show the right colours only with the source's
    // palette.
    if (Source->GetPixelFormat() == px8Palette && Source->Palette() && Result->Palette())
      for (int I = 0; I < 256; ++I)
        Result->Palette()[I] = Source->Palette()[I];
    StretchNearest(Source, Result.get());
  }
  return Result;
}

void UpdateParams(TIOParamsVals &Params, const TDpiPlan &Plan, bool ThroughSetters) {
  if (Plan.RescaleHeight) {
    if (ThroughSetters)
      Params.SetDpiY(Params.DPIX);
    else
      Params.DPIY = Params.DPIX;
  } else {
    if (ThroughSetters)
      Params.SetDpiX(Params.DPIY);
    else
      Params.DPIX = Params.DPIY;
  }
  Params.WIDTH = Plan.Width;
  Params.HEIGHT = Plan.Height;
}

} // namespace

// Returns nullptr when nothing had to change; Bitmap and Params then stay as they are and the
// caller goes on using Bitmap.
std::unique_ptr<TPxBitmap> EqualizeBitmapDPI(TPxBitmap *Bitmap, TIOParamsVals &Params, bool Filtered) {
  TDpiPlan Plan;
  if (!PlanEqualDpi(Bitmap, Params, Plan))
    return nullptr;
  std::unique_ptr<TPxBitmap> Result = Rescaled(Bitmap, Plan, Filtered);
  UpdateParams(Params, Plan, true);
  return Result;
}

void TImgIO::EqualizeDPI() {
  if (!MakeConsistentBitmap())
    return;
  TDpiPlan Plan;
  if (!PlanEqualDpi(FWorkBitmap, *FParams, Plan))
    return;
  std::unique_ptr<TPxBitmap> Alpha;
  if (FWorkBitmap->HasAlphaChannel()) {
    // Saved first, because the Assign below replaces the bitmap's contents.
    Alpha = std::make_unique<TPxBitmap>();
    Alpha->Assign(FWorkBitmap->GetAlphaChannel());
  }
  std::unique_ptr<TPxBitmap> Pixels = Rescaled(FWorkBitmap, Plan, FFilteredAdjustDPI);
  FWorkBitmap->Assign(Pixels.get());
  if (Alpha) {
    TPxBitmap *NewAlpha = FWorkBitmap->GetAlphaChannel();
    // Alpha is stretched by nearest pixel even when the colours are filtered, and its Full mark is
    // carried over by hand.
    StretchNearest(Alpha.get(), NewAlpha);
    NewAlpha->SetFull(Alpha->Full());
  }
  UpdateParams(*FParams, Plan, false);
}
