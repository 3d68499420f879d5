// TImgProc: canvas size, mirroring, resampling, rotation and crop of the whole image.
#include "imagecore/ImgProc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxColorRoutines.h"
#include "imagecore/PxFlip.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxRotateInterpolated.h"
#include "imagecore/PxRotateNearest.h"
#include "imagecore/PxRotateShear.h"
#include "imagecore/PxRows_p.h"
#include "imagecore/Resample.h"

namespace {

// Width and height of the largest centred rectangle inside W x H turned by Angle, searched as
// pairs (I, M) from 1 up whose turned box is within 1 of W x H; false when there is none.
bool CropAfterRotation(int W, int H, double Angle, int &I, int &M) {
  const double A = std::fabs(Angle) * M_PI / 180, Co = std::cos(A), Si = std::sin(A);
  // The diagonal limits the search, because neither side of a rectangle can be longer than the
  // diagonal of the box around it. For 400 x 300 that is 500.
  const int N = static_cast<int>(std::sqrt(double(W) * W + double(H) * H));
  for (I = 1; I <= N; ++I)
    for (M = 1; M <= N; ++M) {
      const int64_t BW = static_cast<int64_t>(Co * I + Si * M), BH = static_cast<int64_t>(Co * M + Si * I);
      if (std::llabs(BW - W) <= 1 && std::llabs(BH - H) <= 1)
        return true;
      // Both grow with M (Co, Si >= 0): nothing later in this row can come back within 1.
      if (BW > W + 1 || BH > H + 1)
        break;
    }
  return false;
}

} // namespace

// Saves no undo step and sends no notification; ImageResize and RotateAndCrop do both around it.
void TImgProc::ResizeImageCanvas(int NewWidth, int NewHeight, int HorizAlign, int VertAlign) {
  // An image with both sides below 2 is painted over with the background first, so the enlarged
  // canvas shows no stray pixel of another colour.
  if (FWorkBitmap->GetWidth() < 2 && FWorkBitmap->GetHeight() < 2)
    FWorkBitmap->Fill(BackgroundFillValue());
  FWorkBitmap->ResizeCanvas(NewWidth, NewHeight, BackgroundFillValue(), 255, HorizAlign, VertAlign);
}

void TImgProc::ImageResize(int NewWidth, int NewHeight, int HorizAlign, int VertAlign) {
  // A negative size acts as 0.
  if (NewWidth <= 0 || NewHeight <= 0 || !CheckPixelFormat() || FWorkBitmap->IsEmpty())
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("ImageResize %1,%2").arg(NewWidth).arg(NewHeight), 1);
  ResizeImageCanvas(NewWidth, NewHeight, HorizAlign, VertAlign);
  NotifyImageChanged();
}

void TImgProc::Flip(int Direction) {
  if ((Direction != 0 && Direction != 1) || !CheckPixelFormat() || FWorkBitmap->IsEmpty())
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("Flip"), 1);
  FlipBitmap(FWorkBitmap, Direction);
  NotifyImageChanged();
}

// Writes the resized image to Target and leaves FWorkBitmap's pixels alone. Target may not be the
// work bitmap, because Allocate would replace the pixels that are still to be read.
void TImgProc::ResampleTo(TPxBitmap *Target, int NewWidth, int NewHeight, TResampleFilter Filter) {
  if (!Target || Target == FWorkBitmap || !CheckPixelFormat() || FWorkBitmap->IsEmpty())
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("Resample %1,%2").arg(NewWidth).arg(NewHeight), 1);
  // With both sides negative there is no size to derive the other from, so Target is left as it
  // came.
  if (NewWidth < 0 && NewHeight < 0)
    return;
  const int64_t W = FWorkBitmap->GetWidth(), H = FWorkBitmap->GetHeight();
  auto Side = [](int64_t V) { return static_cast<int>(std::clamp<int64_t>(V, 1, INT32_MAX)); };
  // A side of -1 follows from the other by the proportions, 0 keeps the current size, and other
  // negative values count by magnitude. From 800 x 600, -1 and 300 give 400 x 300, and 400 and -1
  // give the same. The height uses the finished NW, so the width must be worked out first. Side
  // lifts a result that rounds down to 0 to 1.
  const int NW = Side(NewWidth == -1 ? NewHeight * W / H : NewWidth != 0 ? std::llabs(int64_t(NewWidth)) : W);
  const int NH = Side(NewHeight == -1 ? NW * H / W : NewHeight != 0 ? std::llabs(int64_t(NewHeight)) : H);
  Target->Allocate(NW, NH, FWorkBitmap->GetPixelFormat());
  ResampleBitmap(FWorkBitmap, Target, Filter, this, OnProgress);
}

void TImgProc::Resample(int NewWidth, int NewHeight, TResampleFilter Filter) {
  if (!CheckPixelFormat() || FWorkBitmap->IsEmpty())
    return;
  TPxBitmap New;
  New.SetFileThreshold(FWorkBitmap->FileThreshold());
  New.SetRowAlignment(FWorkBitmap->RowAlignment());
  // ResampleTo saves the undo step, so none is saved here. It reports no failure; New staying
  // empty is the only sign, and then the image is kept.
  ResampleTo(&New, NewWidth, NewHeight, Filter);
  if (New.IsEmpty())
    return;
  TakeImage(FWorkBitmap, &New);
  NotifyImageChanged();
}

// Expects an angle that CanRotate has accepted, and leaves undo and notification to Rotate and
// RotateAndCrop.
void TImgProc::RotateImage(double Angle, bool AntiAlias, int Quality, TColor BackgroundColor) {
  // A quarter turn moves whole pixels and uncovers no corners, so it needs neither interpolation
  // nor a background colour.
  if (IsMultipleOf90(Angle)) {
    TurnQuarters(FWorkBitmap, QuarterTurnsOf(Angle));
    return;
  }
  // -1 asks for the engine's own background colour.
  if (BackgroundColor == -1)
    BackgroundColor = Background();
  // The alpha channel turns apart, with a transparent background, and comes back afterwards.
  std::unique_ptr<TPxBitmap> Alpha;
  if (FWorkBitmap->HasAlphaChannel()) {
    Alpha = std::make_unique<TPxBitmap>();
    Alpha->SetFileThreshold(FWorkBitmap->FileThreshold());
    // The copy must be made before the removal, which takes the channel away from the bitmap.
    Alpha->Assign(FWorkBitmap->GetAlphaChannel());
    FWorkBitmap->RemoveAlphaChannel();
  }
  const bool Mono = FWorkBitmap->GetPixelFormat() == px1Bit;
  // Interpolation needs AntiAlias, a Quality other than 0 and an image that is not 1-bit.
  // Everything else goes to the shear route, where the alpha of a 1-bit image is turned by nearest
  // pixel. Alpha and colours must turn by the same Angle to stay aligned.
  if (AntiAlias && Quality != 0 && !Mono) {
    if (Alpha)
      RotateInterpolated8(Alpha.get(), 0, Quality, Angle);
    RotateInterpolated24(FWorkBitmap, BackgroundColor, Quality, this, OnProgress, Angle);
  } else {
    if (Alpha && Mono)
      RotateNearest8(Alpha.get(), 0, Angle);
    else if (Alpha)
      RotateShear8(Alpha.get(), AntiAlias, 0, Angle, this, OnProgress);
    RotateShear24(FWorkBitmap, AntiAlias, ColorToRGBPixel(BackgroundColor), Angle, this, OnProgress);
  }
  if (Alpha)
    FWorkBitmap->GetAlphaChannel()->Assign(Alpha.get());
}

// Refuses 0, infinities and NaN, so callers save no undo step for a turn that would change nothing
// or has no meaning. Grey images, for example, pass at 90 or 180 degrees but not at 45.
bool TImgProc::CanRotate(double Angle) {
  if (Angle == 0 || !std::isfinite(Angle) || !CheckPixelFormat() || FWorkBitmap->IsEmpty())
    return false;
  // Other formats turn by quarter turns only.
  return IsMultipleOf90(Angle) || CheckPixelFormat({pxRGB24, px1Bit});
}

void TImgProc::Rotate(double Angle, bool AntiAlias, int Quality, TColor BackgroundColor) {
  if (!CanRotate(Angle))
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("Rotate ") + FloatToDotText(Angle), 1);
  RotateImage(Angle, AntiAlias, Quality, BackgroundColor);
  NotifyImageChanged();
}

void TImgProc::RotateAndCrop(double Angle, bool AntiAlias, int Quality, TColor BackgroundColor) {
  if (!CanRotate(Angle))
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("RotateAndCrop"), 1);
  // The size is read before the turn, because the crop search needs the original sides and
  // RotateImage changes them.
  const int W = FWorkBitmap->GetWidth(), H = FWorkBitmap->GetHeight();
  RotateImage(Angle, AntiAlias, Quality, BackgroundColor);
  // The crop is tried only up to the angle of the image's diagonal, about 36.9 degrees for 800 x
  // 600. The pair found is reduced by 2 on each side, never below 1, as the search accepts a
  // deviation of 1. ResizeImageCanvas is used so that no second undo step arises.
  int I = 0, M = 0;
  // Without a pair the image stays rotated and uncropped.
  if (W >= 2 && H >= 2 && std::fabs(Angle) <= std::atan(double(H) / W) * 180 / M_PI &&
      CropAfterRotation(W, H, Angle, I, M))
    ResizeImageCanvas(std::max(1, I - 2), std::max(1, M - 2), 1, 1);
  NotifyImageChanged();
}

void TImgProc::Crop(int X1, int Y1, int X2, int Y2) {
  if (!CheckPixelFormat() || FWorkBitmap->IsEmpty())
    return;
  // Clipped to the image; an empty rectangle changes nothing.
  X1 = std::max(X1, 0);
  Y1 = std::max(Y1, 0);
  X2 = std::min(X2, FWorkBitmap->GetWidth() - 1);
  Y2 = std::min(Y2, FWorkBitmap->GetHeight() - 1);
  if (X1 > X2 || Y1 > Y2)
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("Crop"), 1);
  // X2 and Y2 belong to the cropped area, hence the + 1: X1 = 10 and X2 = 19 give a width of 10.
  const int W = X2 - X1 + 1, H = Y2 - Y1 + 1;
  auto New = NewBitmapLike(FWorkBitmap, W, H, FWorkBitmap->GetPixelFormat());
  FWorkBitmap->CopyRectTo(New.get(), X1, Y1, 0, 0, W, H);
  if (FWorkBitmap->HasAlphaChannel()) {
    TPxBitmap *A = FWorkBitmap->GetAlphaChannel();
    A->CopyRectTo(New->GetAlphaChannel(), X1, Y1, 0, 0, W, H);
    // The flag is carried over, not recomputed: part of a fully opaque alpha is opaque too, while
    // a crop from a partly transparent image stays marked as not full even if its own values are
    // all 255.
    New->GetAlphaChannel()->SetFull(A->Full());
  }
  TakeImage(FWorkBitmap, New.get());
  NotifyImageChanged();
}
