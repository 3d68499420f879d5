/*
 * Applies one set of options to the picture held in a TConvertWork, with ApplyOperations as the
 * way in. Crop, adjustments, flip and rotate, resize, canvas, DPI, border, watermark, text and
 * colour depth run in a fixed order, all changing the same bitmap in place, so each step works on
 * the size and pixels the one before it left. An operation that throws is dropped and the later
 * ones still run. FullWidth and FullHeight may hold a size other than the bitmap's for the fit to
 * measure by; they hold until that fit or the end of the chain.
 */
#include "ConvertChain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include <QRegularExpression>

#include "app/InfoVariables.h"
#include "settings/OptionsInfo.h"
#include "batch/BatchOverlays.h"
#include "imagecore/BorderEffects.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxPixelOps.h"
#include "platform/base/Exceptions.h"

namespace {

// Halves to the even neighbour, saturated to the 32-bit range; NaN gives 0.
int RoundInt(double V) {
  // NaN would pass through the clamp, and casting it to int is undefined.
  if (std::isnan(V))
    return 0;
  // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The clamp must precede the cast,
  // as a double outside int's range has no defined conversion.
  return static_cast<int>(std::clamp(std::nearbyint(V), -2147483648.0, 2147483647.0));
}

int ClampInt(int64_t V) {
  return static_cast<int>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}

// Runs one operation of the chain; its failure is dropped and the chain goes on.
template <class F> void Guarded(TConvertWork &Work, const char *Step, F &&Operation) {
  // Nothing is rolled back: what the operation changed before it threw stays in the bitmap. OnStep
  // is inside the try too, so a throw from it skips the operation.
  try {
    if (Work.OnStep)
      Work.OnStep(Step);
    Operation();
  } catch (...) {
  }
}

// Refuses a target the engines could not hold, before anything is allocated.
void CheckTargetSize(int64_t W, int64_t H) {
  // The sizes come in 64 bits so that sums such as the canvas's arrive here without wrapping.
  // Inside the chain the exception only costs the step; a direct caller receives it.
  if (!ImageSizeAllowed(W, H))
    throw EInvalidArgument(QStringLiteral("Image size %1 x %2 is too large").arg(W).arg(H));
}

void Resample(TConvertWork &Work, int W, int H, TResampleFilter Filter) {
  CheckTargetSize(W, H);
  Work.Proc()->Resample(W, H, Filter);
}

bool IsPortrait(TConvertWork &Work) {
  return Work.Width() < Work.Height();
}

void SetAllDpi(TIOParamsVals *Params, int X, int Y) {
  Params->SetDpi(X);
  Params->SetDpiX(X);
  Params->SetDpiY(Y);
}

// Engine alignment (0 left or top, 1 centre, 2 right or bottom) of an option's side
// (0 left or top, 1 right or bottom, 2 both): the new space goes to the named side.
int ContentAlign(int Side) {
  // Space wanted on the left (0) means the picture moves to the right edge of the new canvas (2),
  // and the reverse; both sides means centred.
  switch (Side) {
  case 0: return 2;
  case 1: return 0;
  default: return 1;
  }
}

// Neutral values (0, 0 and 1.0) skip their engine call. The three share one guard in the chain, so
// a failing contrast also leaves out the gamma.
void AdjustBrightnessContrastGamma(TConvertWork &Work, int Brightness, int Contrast, double Gamma) {
  TImgProc *P = Work.Proc();
  if (Brightness != 0)
    P->IntensityRGBall(Brightness, Brightness, Brightness);
  if (Contrast != 0)
    P->Contrast(Contrast);
  if (Gamma != 1.0)
    P->GammaCorrect(Gamma, GammaRed | GammaGreen | GammaBlue);
}

// The sign picks the operation: 30 sharpens by 30, -30 blurs by 30. Pictures under 5 pixels on
// either side stay as they are.
void SharpenOrBlur(TConvertWork &Work, int Amount) {
  if (Work.Width() < 5 || Work.Height() < 5)
    return;
  if (Amount > 0)
    Work.Proc()->Sharpen(Amount, 4);
  else if (Amount < 0)
    Work.Proc()->Blur(-static_cast<double>(Amount));
}

void MakeSepia(TConvertWork &Work) {
  TPxBitmap *B = Work.Bitmap();
  if (B->IsEmpty())
    return;
  // The toning works on 24-bit pixels only.
  if (B->GetPixelFormat() != pxRGB24)
    B->ConvertTo(pxRGB24);
  ApplySepia(B, 0, 0, B->GetWidth(), B->GetHeight(), 40, 40, 8);
  // ApplySepia writes to the bitmap without going through the engine, so the engine has to be
  // told.
  Work.Proc()->NotifyImageChanged();
}

void Adjustments(TConvertWork &Work, const TOptionsInfo &I) {
  Guarded(Work, "BrightnessContrastGamma",
          [&] { AdjustBrightnessContrastGamma(Work, I.brightness, I.contrast, I.gamma); });
  Guarded(Work, "HSL", [&] {
    if (I.hue != 0 || I.saturation != 0 || I.lightness != 0)
      Work.Proc()->HSLvar(I.hue, I.saturation, I.lightness);
  });
  Guarded(Work, "RGB", [&] {
    if (I.red != 0 || I.green != 0 || I.blue != 0)
      Work.Proc()->IntensityRGBall(I.red, I.green, I.blue);
  });
  Guarded(Work, "SharpenOrBlur", [&] { SharpenOrBlur(Work, I.Sharpen); });
  if (I.grayScale)
    Guarded(Work, "GrayScale", [&] { Work.Proc()->ConvertToGray(); });
  if (I.Negative)
    Guarded(Work, "Negative", [&] { Work.Proc()->Negative(); });
  if (I.Sepia)
    Guarded(Work, "Sepia", [&] { MakeSepia(Work); });
}

// Pixels win over percentage, and one-side sizing is what remains when neither is set. Smart
// cropping takes no account of PreserveAspectRatio or ResizeOnlyLargerThan.
void Resize(TConvertWork &Work, const TOptionsInfo &I) {
  const TResampleFilter Filter = ResizeFilterOf(I.ResizeFilter);
  if (I.InPixel) {
    if (I.SmartCropping)
      ResizeSmartCrop(Work, I.resizeWidth, I.resizeHeight, I.SwitchWH, Filter);
    else
      ResizeToFit(Work, I.resizeWidth, I.resizeHeight, I.SwitchWH, I.PreserveAspectRatio,
                  I.ResizeOnlyLargerThan, Filter);
  } else if (I.InPercentage) {
    ResizeByPercent(Work, Filter, I.ResizePercentage);
  } else {
    ResizeOneSide(Work, I.BasedSideNo, I.BasedSize, Filter);
  }
}

// The watermark is read afresh for every image; one that fails to load leaves none behind.
void DrawWatermarkStep(TConvertWork &Work, const TOptionsInfo &I) {
  if (!Work.WatermarkBitmap)
    Work.WatermarkBitmap = std::make_unique<TPxBitmap>();
  if (LoadWatermarkImage(I.ImageFilename, *Work.WatermarkBitmap))
    DrawWatermark(Work.Bitmap(), Work.WatermarkBitmap.get(), WatermarkOverlayOf(I));
}

// The variables are expanded only now, so a width or height in the text is the one after resize,
// canvas and border.
void DrawTextStep(TConvertWork &Work, const TOptionsInfo &I) {
  DrawTextOverlay(Work.Bitmap(), ExpandTextVariables(Work, I.Text), TextOverlayOf(I));
}

void Chain(TConvertWork &Work, const TOptionsInfo &I, int OutputFormat) {
  if (I.UseCrop)
    Guarded(Work, "Crop", [&] {
      // For a paper size this also sets the DPI, so it changes Work even before the crop itself.
      const TCropRect R = CalcCropRect(Work, I);
      CropImage(Work, R.Left, R.Top, R.Width, R.Height);
    });
  // AdjustBeforeResize picks one of two places for the same adjustments; the conditions exclude
  // each other, so they run once at most.
  if (I.UseEffects && I.AdjustBeforeResize)
    Adjustments(Work, I);
  if (I.UseRotate)
    Guarded(Work, "FlipRotate",
            [&] { FlipRotate(Work, I.FlipHorizontal, I.FlipVertical, I.Rotate ? I.RotateIndex : 0); });
  if (I.UseResize)
    Guarded(Work, "Resize", [&] { Resize(Work, I); });
  if (I.UseEffects && !I.AdjustBeforeResize)
    Adjustments(Work, I);
  if (I.UseCanvasResize)
    Guarded(Work, "Canvas", [&] {
      ResizeCanvas(Work, I.canvasInPixel, I.canvasInPixel ? I.canvasW : I.canvasW2,
                   I.canvasInPixel ? I.canvasH : I.canvasH2, I.canvasBackgroundColor, I.canvasExpand,
                   I.canvasWAlign, I.canvasHAlign, I.canvasBasePortrait);
    });
  // Coming after the crop, this replaces a DPI worked out from a paper size. Both values must be
  // positive, or the earlier DPI stays.
  if (I.UseDPI && I.DPIX > 0 && I.DPIY > 0)
    Guarded(Work, "DPI", [&] { SetAllDpi(Work.Params(), I.DPIX, I.DPIY); });
  if (I.UseBorder)
    Guarded(Work, "Border", [&] { DrawBorder(Work, I); });
  if (I.UseWatermark)
    Guarded(Work, "Watermark", [&] { DrawWatermarkStep(Work, I); });
  if (I.UseText)
    Guarded(Work, "Text", [&] { DrawTextStep(Work, I); });
  // Last, so that border, watermark and text are reduced to the same colours as the picture.
  if (I.UseColorDepth)
    Guarded(Work, "ColorDepth", [&] { ChangeColorDepth(Work, I.colorDepthIndex, OutputFormat); });
}

} // namespace

// ---- work holder

TConvertWork::TConvertWork()
    : FBitmap(std::make_unique<TPxBitmap>()), FIO(std::make_unique<TImgIO>()),
      FProc(std::make_unique<TImgProc>()) {
  // Both engines get the same bitmap, so what one loads the other edits without a copy.
  FIO->SetAttachedPxBitmap(FBitmap.get());
  FProc->SetAttachedBitmap(FBitmap.get());
  FProc->SetAutoUndo(false);
  SetBackground(clWhite);
}

TConvertWork::~TConvertWork() {
  // Detaching first means neither engine still points at the bitmap while the members are
  // destroyed, whatever their order.
  FIO->SetAttachedPxBitmap(nullptr);
  FProc->SetAttachedBitmap(nullptr);
}

TIOParamsVals *TConvertWork::Params() const {
  return FIO->IOParams();
}

int TConvertWork::Width() const {
  return FBitmap->GetWidth();
}

int TConvertWork::Height() const {
  return FBitmap->GetHeight();
}

void TConvertWork::SetBackground(TColor Value) {
  FBackground = Value;
  FIO->SetBackground(Value);
  FProc->SetBackground(Value);
}

// Readies the holder for another picture. The background and the watermark bitmap are kept.
void TConvertWork::Clear() {
  FBitmap->FreeImage(true);
  FIO->IOParams()->SetDefaultParams();
  FullWidth = FullHeight = 0;
}

// ---- chain

void ApplyOperations(TConvertWork &Work, const TOptionsInfo &Info, int OutputFormat) {
  try {
    Chain(Work, Info, OutputFormat);
  } catch (...) {
  }
  // Also needed when no fit ran: the full size describes the picture before the chain and no
  // longer matches it.
  Work.FullWidth = Work.FullHeight = 0;
}

QStringList ExpandTextVariables(TConvertWork &Work, const QString &Text) {
  const QString Output = Work.OutputFile.isEmpty() ? Work.SourceFile : Work.OutputFile;
  // The pair comes first in the pattern so that a CR LF counts as one break; "A\r\nB" gives two
  // lines, not three. Blank lines are kept.
  static const QRegularExpression Breaks(QStringLiteral("\r\n|\n|\r"));
  return ExpandInfoVariables(Text, Work.Width(), Work.Height(), *Work.Params(), Work.SourceFile, Output)
      .split(Breaks);
}

// The position in the list is the stored option value, so the order must not change. An index
// outside it gives rfFastLinear.
TResampleFilter ResizeFilterOf(int Index) {
  static constexpr TResampleFilter List[] = {rfNone,    rfBell,       rfBicubic, rfBilinear,
                                             rfBSpline, rfFastLinear, rfHermite, rfLanczos3,
                                             rfLinear,  rfMitchell,   rfNearest, rfTriangle};
  if (Index < 0 || Index >= static_cast<int>(std::size(List)))
    return rfFastLinear;
  return List[Index];
}

// Foretells, from the full size alone, the size the chain's resize will reach. It answers false,
// leaving W and H alone, unless the resize is a plain fit in pixels with no crop, rotation or
// adjustment before it. Steps after the resize do not matter here.
bool FitResizeTarget(const TOptionsInfo &I, int FullW, int FullH, int &W, int &H) {
  if (!I.UseResize || !I.InPixel || I.SmartCropping || I.UseCrop || I.UseRotate ||
      (I.UseEffects && I.AdjustBeforeResize))
    return false;
  W = I.resizeWidth;
  H = I.resizeHeight;
  FitSize(FullW, FullH, W, H, I.SwitchWH, I.PreserveAspectRatio, I.ResizeOnlyLargerThan);
  return true;
}

TCropRect CalcCropRect(TConvertWork &Work, const TOptionsInfo &I) {
  const int iw = Work.Width(), ih = Work.Height();
  const bool Landscape = iw > ih, Portrait = ih > iw;
  TCropRect R;
  if (I.CropMethod == 0) {
    // A 1000 x 800 picture with a 300 x 400 crop gets 400 x 300. A square picture never turns the
    // crop.
    const bool Turn =
        I.CropSwitchWH && ((Landscape && I.CropW <= I.CropH) || (Portrait && I.CropW >= I.CropH));
    R.Width = std::min(iw, Turn ? I.CropH : I.CropW);
    R.Height = std::min(ih, Turn ? I.CropW : I.CropH);
    if (I.CropUseXY) {
      R.Left = I.CropX;
      R.Top = I.CropY;
      return R;
    }
  } else {
    const bool Paper = I.CropMethod == 1;
    double a = StrToFloatAnySep(Paper ? I.CropPW : I.CropRW, 1.0);
    double b = StrToFloatAnySep(Paper ? I.CropPH : I.CropRH, 1.0);
    if (I.CropSwitchWH && ((Landscape && a <= b) || (Portrait && a >= b)))
      std::swap(a, b);
    if (a == 0)
      a = 1;
    if (b == 0)
      b = 1;
    // Cross-multiplied test for a shape wider than the picture. For 4000 x 3000 and 16:9, 48000 >
    // 36000 keeps the width and cuts the height to 2250; for 1:1 the height stays and the width
    // becomes 3000.
    if (ih * a > iw * b) {
      R.Width = iw;
      R.Height = std::min(ih, RoundInt(iw * b / a));
    } else {
      R.Height = ih;
      R.Width = std::min(iw, RoundInt(ih * a / b));
    }
    if (Paper) {
      // The paper width in inches, after any swap: 4000 pixels on 10 inches give 400 DPI. A width
      // so small that the DPI would reach 5000 leaves the DPI unchanged.
      const double u = I.CropUnit == 1 ? a / 2.54 : a;
      if (u > 0 && iw / u < 5000) {
        const int Dpi = RoundInt(R.Width / u);
        SetAllDpi(Work.Params(), Dpi, Dpi);
      }
    }
  }
  // Centred; an odd spare pixel falls to the right or bottom.
  R.Left = (iw - R.Width) / 2;
  R.Top = (ih - R.Height) / 2;
  return R;
}

void CropImage(TConvertWork &Work, int Left, int Top, int Width, int Height) {
  if (Width < 1 || Height < 1)
    return;
  // The engine takes the last column and row, not the ones past them: Left 10 and Width 100 end at
  // 109. The sum is made in 64 bits so a large offset cannot wrap.
  Work.Proc()->Crop(Left, Top, ClampInt(int64_t(Left) + Width - 1), ClampInt(int64_t(Top) + Height - 1));
}

// The flips come before the rotation; swapping the order would give another picture at a quarter
// turn. The engine turns the opposite way to the option, hence the minus.
void FlipRotate(TConvertWork &Work, bool FlipH, bool FlipV, int Angle) {
  if (FlipH)
    Work.Proc()->Flip(0);
  if (FlipV)
    Work.Proc()->Flip(1);
  if (Angle != 0)
    Work.Proc()->Rotate(-static_cast<double>(Angle), true, 0, clWhite);
}

bool FitSize(int iw, int ih, int &W, int &H, bool SwitchWH, bool KeepAspect, bool OnlyLarger) {
  if (SwitchWH && ((iw >= ih && H > W) || (iw < ih && H <= W)))
    std::swap(W, H);
  // Keeps the divisions below from meeting a zero side.
  iw = std::max(iw, 2);
  ih = std::max(ih, 2);
  if (KeepAspect) {
    // The side with the smaller scale rules, so the result stays inside the box: 4000 x 3000 into
    // 800 x 800 gives 800 x 600.
    if (double(W) / iw > double(H) / ih)
      W = RoundInt(double(iw) * H / ih);
    else
      H = RoundInt(double(ih) * W / iw);
  }
  // Tested against the fitted size, and both sides must be smaller: 640 x 480 into 800 x 800 fits
  // to 800 x 600, so it stays 640 x 480 and the answer is false.
  const bool Resized = !(OnlyLarger && iw < W && ih < H);
  if (!Resized) {
    W = iw;
    H = ih;
  }
  // Very long pictures would shrink to almost nothing: 4000 x 10 fitted to 800 wide gives a height
  // of 2, raised to 5.
  W = std::max(W, 5);
  H = std::max(H, 5);
  return Resized;
}

void ResizeToFit(TConvertWork &Work, int W, int H, bool SwitchWH, bool KeepAspect, bool OnlyLarger,
                 TResampleFilter Filter) {
  const bool Full = Work.FullWidth > 0 && Work.FullHeight > 0;
  FitSize(Full ? Work.FullWidth : Work.Width(), Full ? Work.FullHeight : Work.Height(), W, H, SwitchWH,
          KeepAspect, OnlyLarger);
  // Cleared before the resample, so that even if it throws no later step measures by the old full
  // size.
  Work.FullWidth = Work.FullHeight = 0;
  Resample(Work, W, H, Filter);
}

void ResizeByPercent(TConvertWork &Work, TResampleFilter Filter, int Percent1000) {
  // The option counts thousandths of a percent: 50000 is 50%, which takes 4000 pixels to 2000.
  const double P = Percent1000 / 1000.0;
  ResizeToFit(Work, RoundInt(Work.Width() * P / 100.0), RoundInt(Work.Height() * P / 100.0), false, true,
              false, Filter);
}

void ResizeSmartCrop(TConvertWork &Work, int W, int H, bool SwitchWH, TResampleFilter Filter) {
  const int iw = std::max(Work.Width(), 2), ih = std::max(Work.Height(), 2);
  const bool Wide = Work.Width() >= Work.Height();
  if (SwitchWH && ((Wide && W < H) || (!Wide && W >= H)))
    std::swap(W, H);
  int SW, SH;
  // Takes the larger scale so the picture covers the whole target: 4000 x 3000 for 800 x 800
  // becomes 1067 x 800, and the canvas step below cuts the width to 800 about the centre.
  if (double(W) / iw >= double(H) / ih) {
    SW = W;
    SH = RoundInt(double(ih) * W / iw);
  } else {
    SH = H;
    SW = RoundInt(double(iw) * H / ih);
  }
  Resample(Work, std::max(SW, 5), std::max(SH, 5), Filter);
  if (Work.Width() != W || Work.Height() != H)
    ResizeCanvas(Work, true, W, H, clWhite, false, 2, 2, false);
}

void ResizeOneSide(TConvertWork &Work, int BasedSideNo, int Size, TResampleFilter Filter) {
  const int iw = Work.Width(), ih = Work.Height();
  if (iw < 1 || ih < 1)
    return;
  bool ByWidth;
  // 0 sizes by width, 1 by height, 2 by the longer side, 3 by the shorter; a square goes by width.
  // Size 1000 on the longer side of 4000 x 3000 gives 1000 x 750.
  switch (BasedSideNo) {
  case 0: ByWidth = true; break;
  case 1: ByWidth = false; break;
  case 2: ByWidth = iw >= ih; break;
  case 3: ByWidth = iw <= ih; break;
  default: return;
  }
  if (ByWidth)
    Resample(Work, Size, RoundInt(double(ih) * Size / iw), Filter);
  else
    Resample(Work, RoundInt(double(iw) * Size / ih), Size, Filter);
}

void ResizeCanvas(TConvertWork &Work, bool InPixel, int W, int H, TColor Background, bool Expand, int WAlign,
                  int HAlign, bool BasePortrait) {
  const int iw = Work.Width(), ih = Work.Height();
  const bool Turn = BasePortrait && IsPortrait(Work);
  if (!InPixel) {
    // Percentages are in thousandths, as in ResizeByPercent, and are swapped before use so that
    // each applies to the side it ends up on.
    const int PW = Turn ? H : W, PH = Turn ? W : H;
    W = RoundInt(iw * (PW / 1000.0) / 100.0);
    H = RoundInt(ih * (PH / 1000.0) / 100.0);
  } else if (Turn) {
    std::swap(W, H);
  }
  Work.SetBackground(Background);
  int64_t NW, NH;
  int HA = 1, VA = 1;
  // Without Expand, W and H are the final size and the picture is centred, whatever WAlign and
  // HAlign say. With it they are the space to add.
  if (!Expand) {
    NW = std::max(W, 3);
    NH = std::max(H, 3);
  } else {
    // When the sizes were turned, the sides turn with them.
    HA = ContentAlign(Turn ? HAlign : WAlign);
    VA = ContentAlign(Turn ? WAlign : HAlign);
    // Space on both sides counts twice: 4000 wide with W 100 gives 4200, against 4100 for one
    // side.
    NW = iw + (HA == 1 ? 2 * int64_t(W) : int64_t(W));
    NH = ih + (VA == 1 ? 2 * int64_t(H) : int64_t(H));
  }
  // Checked while still 64 bits wide, before the casts below narrow them.
  CheckTargetSize(NW, NH);
  Work.Proc()->ImageResize(static_cast<int>(NW), static_cast<int>(NH), HA, VA);
}

void DrawBorder(TConvertWork &Work, const TOptionsInfo &Info) {
  if (Work.Width() < 2 && Work.Height() < 2)
    return;
  DrawBorderEffects(Work.Proc(), BorderOptionsOf(Info));
}

void ChangeColorDepth(TConvertWork &Work, int Colors, int OutputFormat) {
  Work.Bitmap()->RemoveAlphaChannel();
  // 167 selects 24-bit colour; other values are the number of colours to reduce to.
  if (Colors == 167)
    Work.Proc()->ConvertTo24Bit();
  else
    Work.Proc()->ConvertTo(Colors, false);
  // For these two formats the bitmap is converted but the output parameters stay untouched.
  if (OutputFormat == bofJPEG || OutputFormat == bofJP2)
    return;
  TIOParamsVals *P = Work.Params();
  if (Colors == 167) {
    P->BITSPERSAMPLE = 8;
    P->SAMPLESPERPIXEL = 3;
    return;
  }
  // Finds the bits for a power of two: 16 colours give 4, 256 give 8. PNG gets 8 in each case, and
  // a count that is no such power leaves the parameters alone.
  for (int Bits = 1; Bits <= 8; ++Bits)
    if (Colors == 1 << Bits) {
      P->BITSPERSAMPLE = OutputFormat == bofPNG ? 8 : Bits;
      P->SAMPLESPERPIXEL = 1;
    }
}

void AdjustImage(TConvertWork &Work, const TOptionsInfo &Info) {
  Adjustments(Work, Info);
}

// Runs without the chain's guard, so a refused size reaches the caller as an exception;
// AdjustImage drops its failures step by step.
void ResizeImage(TConvertWork &Work, const TOptionsInfo &Info) {
  Resize(Work, Info);
}
