#pragma once
// The batch converter's chain of operations (crop, adjustments, flip and rotate, resize,
// canvas, resolution, border, watermark, text, colour depth) on a work holder: a pixel container with the I/O
// and processing engines attached and a background colour, no widget. Each operation runs under
// its own guard: one that throws leaves the chain going on with the next step, and nothing is
// reported. One thread at a time per holder; holders on different threads are independent.

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "batch/BatchTypes.h"
#include "imagecore/PxDefs.h"
#include "platform/base/Colors.h"

class TImgIO;
class TImgProc;
class TIOParamsVals;
class TOptionsInfo;
class TPxBitmap;

// The hidden work image of the convert page: the loaded image, its parameters (IO()->IOParams())
// and the background that canvas and border steps fill with. The processing engine keeps no
// undo history.
class TConvertWork {
public:
  TConvertWork();
  ~TConvertWork();
  TConvertWork(const TConvertWork &) = delete;
  TConvertWork &operator=(const TConvertWork &) = delete;

  TPxBitmap *Bitmap() const { return FBitmap.get(); }
  TImgIO *IO() const { return FIO.get(); }
  TImgProc *Proc() const { return FProc.get(); }
  TIOParamsVals *Params() const;
  int Width() const;
  int Height() const;

  // White at first.
  TColor Background() const { return FBackground; }
  void SetBackground(TColor Value);

  // Empties the image and resets the parameters to their defaults.
  void Clear();

  // The size the file holds when the image was decoded reduced (see FitResizeTarget); 0 when
  // the image has its full size. The chain's fit resize takes its target from it, then clears it.
  int FullWidth = 0;
  int FullHeight = 0;

  // The files of the image being converted, for the text overlay's variables.
  QString SourceFile, OutputFile;
  // The watermark of the overlay step, read afresh for each image.
  std::unique_ptr<TPxBitmap> WatermarkBitmap;

  // Called with the step's name before each guarded operation of the chain (tests inject
  // failures here); may throw like the operation itself.
  std::function<void(const char *Step)> OnStep;

private:
  std::unique_ptr<TPxBitmap> FBitmap;
  std::unique_ptr<TImgIO> FIO;
  std::unique_ptr<TImgProc> FProc;
  TColor FBackground = clWhite;
};

// The chain in its fixed order, reading Info (the batch settings' advanced options). OutputFormat
// (TBatchOutputFormat) decides the save parameters of the colour-depth step.
void ApplyOperations(TConvertWork &Work, const TOptionsInfo &Info, int OutputFormat);

// True when the chain's first pixel step is a fit resize (no crop, no adjustments or turns before
// it), with W x H the size it makes of a FullW x FullH image: a JPEG may then be decoded at a
// reduced scale that stays at least W x H, FullWidth and FullHeight set to the file's size.
bool FitResizeTarget(const TOptionsInfo &Info, int FullW, int FullH, int &W, int &H);

// The overlay text's lines with the variables filled from the work image, SourceFile (dates,
// EXIF) and OutputFile (the names; SourceFile when empty).
QStringList ExpandTextVariables(TConvertWork &Work, const QString &Text);

// The crop rectangle of Info on the current image; a paper-size crop also sets the resolution.
struct TCropRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  friend bool operator==(const TCropRect &, const TCropRect &) = default;
};
TCropRect CalcCropRect(TConvertWork &Work, const TOptionsInfo &Info);

// The index of the advanced options' filter list as a resampling filter (rfFastLinear for an
// index outside the list).
TResampleFilter ResizeFilterOf(int Index);

// The chain's adjustment block and its resize step on their own (the adjustments preview).
void AdjustImage(TConvertWork &Work, const TOptionsInfo &Info);
void ResizeImage(TConvertWork &Work, const TOptionsInfo &Info);

// The size a fit resize makes of an iw x ih image into W x H (both changed); false when
// OnlyLarger keeps a smaller image as it is.
bool FitSize(int iw, int ih, int &W, int &H, bool SwitchWH, bool KeepAspect, bool OnlyLarger);

// The chain's operations, also usable one by one. Sizes as the options hold them.
void CropImage(TConvertWork &Work, int Left, int Top, int Width, int Height);
void FlipRotate(TConvertWork &Work, bool FlipH, bool FlipV, int Angle);
void ResizeToFit(TConvertWork &Work, int W, int H, bool SwitchWH, bool KeepAspect, bool OnlyLarger,
                 TResampleFilter Filter);
void ResizeByPercent(TConvertWork &Work, TResampleFilter Filter, int Percent1000);
void ResizeSmartCrop(TConvertWork &Work, int W, int H, bool SwitchWH, TResampleFilter Filter);
// BasedSideNo: 0 width, 1 height, 2 long side, 3 short side; others leave the image.
void ResizeOneSide(TConvertWork &Work, int BasedSideNo, int Size, TResampleFilter Filter);
// WAlign 0 left, 1 right, 2 both; HAlign 0 top, 1 bottom, 2 both. W, H in pixels, or percent
// times 1000 when InPixel is off.
void ResizeCanvas(TConvertWork &Work, bool InPixel, int W, int H, TColor Background, bool Expand, int WAlign,
                  int HAlign, bool BasePortrait);
void DrawBorder(TConvertWork &Work, const TOptionsInfo &Info);
// Colors: 167 for 16.7 million colours, else 256 down to 2.
void ChangeColorDepth(TConvertWork &Work, int Colors, int OutputFormat);
