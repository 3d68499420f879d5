#pragma once
// TImgProc: the processing engine. It works on one TPxBitmap at a time (WorkBitmap: its own,
// borrowed from an attached image view, wrapping an attached picture holder's platform bitmap,
// or given directly), keeps undo and redo stacks of image copies (in temporary files) and view
// selections with a caption each, and tells whatever shows the bitmap that it changed.
//
// Operations that honour the selection run inside BeginImageProcessing/EndImageProcessing:
// format check, undo entry with the operation's caption, a copy of the selection's bounding box
// to work on, and the merge back through the selection mask. Operations fail silently: a failed
// format check, a missing bitmap or an index out of range changes nothing. Exceptions from the
// bitmaps (a temporary file that cannot be written) pass to the caller.
// Progress: OnProgress(engine, percent) after each row when assigned; operations never cancel.
// Threads: one thread at a time; the attached view is touched on the calling thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <QString>

#include "imagecore/PxAttachment.h"
#include "imagecore/PxDefs.h"
#include "platform/Graphics.h"
#include "platform/base/Component.h"

class TBitmap;
class TIOAttachedView;
class TMemoryStream;
class TPxBitmap;
class TPxMask;
struct TPoint;

using TPxPreviewEvent = std::function<void(QObject *Sender, QObject *PreviewForm)>;

// Preview options (stored only).
constexpr uint8_t prppDefaultLockPreview = 1;

// One histogram entry: counts of a level in red, green, blue and grey.
struct TPxHistogramItem {
  uint32_t R = 0, G = 0, B = 0, Gray = 0;
};
using TPxHistogram = std::array<TPxHistogramItem, 256>;

// The selection as operations see it; the rectangle's right and bottom are exclusive.
struct TImgProcSelection {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  TPxMask *Mask = nullptr;
  const TPoint *Points = nullptr;
  int PointCount = 0;
};

// What an operation inside the bracket works on: Bitmap (the engine's bitmap, or Copy, a copy of
// the selection's bounding box) and the rectangle X1..X2 - 1, Y1..Y2 - 1 of it.
struct TImgProcWork {
  TPxBitmap *Bitmap = nullptr;
  TPxMask *Mask = nullptr;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::unique_ptr<TPxBitmap> Copy;
};

class TImgProc : public TComponent, protected TPxAttachment {
  Q_OBJECT
  Q_PROPERTY(bool AutoUndo READ AutoUndo WRITE SetAutoUndo)
  Q_PROPERTY(TColor Background READ Background WRITE SetBackground)
  Q_PROPERTY(qint32 UndoLimit READ UndoLimit WRITE SetUndoLimit)

public:
  explicit TImgProc(QObject *AOwner = nullptr);
  ~TImgProc() override;

  // Attachment (PxAttachment.h). A view or picture holder must outlive the attachment or be
  // destroyed (the engine then forgets it); a bitmap given to SetAttachedBitmap must outlive
  // its use. A view going away leaves no bitmap until the next attachment.
  using TPxAttachment::AttachedImg;
  using TPxAttachment::SetAttachedImg;
  using TPxAttachment::AttachedTImage;
  using TPxAttachment::SetAttachedTImage;
  // Nothing when Bitmap is nullptr while a view or picture holder is attached.
  void SetAttachedBitmap(TPxBitmap *Bitmap) { SetAttachedPxBitmap(Bitmap); }
  using TPxAttachment::WorkBitmap;
  // Called by the view: its bitmap object changed (false) or it lets go of its users (true).
  void ViewBitmapChanged(bool Destroying) { ViewChanged(Destroying); }

  bool AutoUndo() const { return FAutoUndo; }
  void SetAutoUndo(bool Value) { FAutoUndo = Value; }
  // The attached view's background, else the engine's own (black at first).
  TColor Background() const;
  void SetBackground(TColor Value);
  TColor ReadBackground() const { return Background(); }
  void AssignBackground(TColor Value) { SetBackground(Value); }
  TMsgLanguage MsgLanguage() const { return FMsgLanguage; }
  uint8_t PreviewsParams() const { return FPreviewsParams; }
  void SetPreviewsParams(uint8_t Value) { FPreviewsParams = Value; }
  void AssignPreviewsParams(uint8_t Value) { FPreviewsParams = Value; }
  const TFont &PreviewFont() const { return FPreviewFont; }
  void SetPreviewFont(const TFont &Value) { FPreviewFont = Value; }

  // Undo and redo. Index 0 is the newest entry. Source 1 is a copy of the image (nothing for an
  // image under 2 x 2 pixels), 2 the attached image view's selection; others do nothing. A push
  // drops the oldest entries beyond UndoLimit. Restoring never pops: the caller discards. A
  // restore that fails (an unreadable temporary file) raises and leaves the image as it was.
  virtual void SaveUndo(int Source);
  virtual void Undo();
  virtual void UndoAt(int Index);
  virtual void SaveRedo(int Source);
  virtual void DiscardLastRedo();
  virtual void Redo();
  virtual void RedoAt(int Index);
  void SaveUndoWithCaption(const QString &Caption, int Source);
  void SaveRedoWithCaption(const QString &Caption, int Source);
  // Restores undo entry Index into another view; both stacks stay; no format check.
  void UndoAtIntoView(int Index, TIOAttachedView *View);
  void DiscardLastUndo();
  void ClearUndo();
  void ClearRedo();
  bool CanUndo() const { return !FUndo.empty(); }
  int UndoCount() const { return static_cast<int>(FUndo.size()); }
  int RedoCount() const { return static_cast<int>(FRedo.size()); }
  // Empty out of range; SetUndoCaption ignores an index out of range.
  QString GetUndoCaption(int Index) const;
  QString GetRedoCaption(int Index) const;
  void SetUndoCaption(int Index, const QString &Caption);
  // Stored as max(1, Value).
  int UndoLimit() const { return FUndoLimit; }
  void SetUndoLimit(int Value) { FUndoLimit = Value < 1 ? 1 : Value; }
  void AssignUndoLimit(int Value) { SetUndoLimit(Value); }
  // Where image copies of the stacks live (pxTempFile; memory when no file can be made).
  TPxStorageLocation UndoLocation() const { return FUndoLocation; }
  void SetUndoLocation(TPxStorageLocation Value) { FUndoLocation = Value; }

  // False without a work bitmap; re-wraps a wrapped platform bitmap; with formats, true only for
  // those.
  bool CheckPixelFormat(std::initializer_list<TPxPixelFormatId> Formats = {}) {
    return MakeConsistentBitmap(Formats);
  }
  // After every change: drops the alpha a platform bitmap cannot hold, then tells the view
  // (update and image-changed notice) or marks the picture holder modified.
  void NotifyImageChanged() { UpdateAttached(); }
  // Fires OnProgress when assigned.
  void DoProgress(int Percent);

  // The bracket (ImgProcBracket.cpp). GetSelectionInfo: the whole image and no mask unless an
  // image view is attached; its mask (even when nothing is selected); with a selection, the
  // mask's box and the outline, and true.
  virtual bool GetSelectionInfo(TImgProcSelection &Selection);
  bool BeginImageProcessing(std::initializer_list<TPxPixelFormatId> Formats, const QString &Caption,
                            TImgProcWork &Work);
  // Merges a copy back through the mask (pixels, and alpha unless the copy's is fully opaque),
  // then NotifyImageChanged.
  void EndImageProcessing(TImgProcWork &Work);
  // The bracket without undo, merge or notice, for operations that only measure.
  bool BeginImageAnalysis(std::initializer_list<TPxPixelFormatId> Formats, TImgProcWork &Work);
  void EndImageAnalysis(TImgProcWork &Work);

  // Selection commands (ImgProcBracket.cpp) and clipboard commands (ImgProcClipboard.cpp).
  void Clear();
  void ClearSel();
  void CropSel();
  void SelCopyToClip();
  void SelCutToClip();
  void CopyToClipboard();
  // Replaces the image with the clipboard's bitmap (image/bmp first, else any image type).
  void PasteFromClipboard();

  // The background as a fill value of the work bitmap's pixel format (a grey level, a palette
  // index, a colour) for TPxBitmap::Fill and FillRect.
  double BackgroundFillValue();

  // Geometry (ImgProcGeometry.cpp): the whole image, selection ignored, own undo entry.
  // Canvas size, content placed by HorizAlign/VertAlign (0 left/top, 1 centre, 2 right/bottom),
  // new area Background (alpha 255); nothing for a size of 0 or below.
  void ImageResize(int NewWidth, int NewHeight, int HorizAlign, int VertAlign);
  // Direction 0 mirrors left to right, 1 top to bottom; any format, alpha along.
  void Flip(int Direction);
  // A size of -1 follows the other by the aspect ratio, 0 keeps it, others count by their
  // absolute value; both negative: nothing (ResampleTo still records its entry). Alpha along.
  void Resample(int NewWidth, int NewHeight, TResampleFilter Filter);
  // The same into Target; the image stays (its transparent pxRGB24 pixels turn grey).
  void ResampleTo(TPxBitmap *Target, int NewWidth, int NewHeight, TResampleFilter Filter);
  // Degrees, positive counter-clockwise. Multiples of 90 are lossless quarter turns in any
  // format; other angles turn pxRGB24 (Quality 1 bilinear, 2 bicubic with AntiAlias, else the
  // shear rotator) and px1Bit only. BackgroundColor -1 means Background. Alpha along.
  void Rotate(double Angle, bool AntiAlias, int Quality, TColor BackgroundColor);
  // Rotate, then the largest centred axis-parallel rectangle, in one undo entry.
  void RotateAndCrop(double Angle, bool AntiAlias, int Quality, TColor BackgroundColor);
  // Inclusive corners, clipped to the image; nothing when nothing is left.
  void Crop(int X1, int Y1, int X2, int Y2);

  // Colour (ImgProcColor.cpp): inside the selection bracket unless noted.
  void ConvertToGray();
  // Contrast against the whole image's mean colour (also with a selection).
  void Contrast(int Amount);
  void IntensityRGBall(int R, int G, int B);
  void HSLvar(int Hue, int Saturation, int Luminosity);
  void Negative();
  // pxRGB24; Channels: GammaRed | GammaGreen | GammaBlue (PxPixelOps.h).
  void GammaCorrect(double Gamma, int Channels);
  void SetTransparentColors(const TPxPixelBGR24 &MinColor, const TPxPixelBGR24 &MaxColor, int Alpha);
  void Sharpen(int Intensity, int Neighbourhood);
  void RemoveRedEyes();
  // Colour depth (whole image, own entry): below 3 colours black and white (threshold at the
  // mean grey, or dithered), up to 1024 a palette of NColors, above nothing.
  void ConvertTo(int NColors, bool ThresholdBW);
  void ConvertToBWThreshold(int Threshold);
  // px1Bit to pxRGB24 black and white (the alpha channel goes).
  void ConvertTo24Bit();
  // pxRGB24 only, over the selection (zeros otherwise).
  void GetHistogram(TPxHistogram &Histogram);
  // 2 for px1Bit, the distinct colours of the selection's box for pxRGB24, else 0.
  int CountColors();

  // Effects (ImgProcEffects.cpp).
  // px8Gray and pxRGB24, in the selection; Gaussian sigma Radius (nothing for 0 or below).
  void Blur(double Radius);
  // The whole image; Intensity in percent lightens the colour towards white below 100.
  void AddSoftShadow(double Radius, int OffsetX, int OffsetY, bool Enlarge, TColor ShadowColor, int Intensity,
                     bool ShadowOnly);
  // pxRGB24 to a px1Bit black-on-white edge map of the whole image.
  void EdgeDetect(int WindowSize, int ThinFactor, double Ratio, double Smoothing, bool Hysteresis);
  // Degrees the page (px1Bit or pxRGB24, the selection's box) is turned; 0 for other formats.
  // Nothing changes and nothing is recorded.
  double DetectSkewAngle(int ResizeWidth, int AngleRange, double Precision, bool EdgeDetect);
  void BumpMapping(int LightX, int LightY, int Width, int Height, int Opacity,
                   const TPxPixelBGR24 &LightColour);
  void Lens(int X, int Y, int Width, int Height, double Refraction);
  // px1Bit and pxRGB24 change; other formats record the entry only.
  void Closing(int Size);

  TPxProgressEvent OnProgress;
  TPxPreviewEvent OnPreview; // stored only

protected:
  void Notification(TComponent *AComponent, TOperation Operation) override;

private:
  struct TEntry {
    std::unique_ptr<TPxBitmap> Image;
    std::unique_ptr<TMemoryStream> Selection;
    QString Caption;
  };
  using TStack = std::vector<TEntry>;

  bool PushEntry(TStack &Stack, int Source);
  void RestoreEntry(TStack &Stack, int Index);
  static TEntry *EntryAt(TStack &Stack, int Index);
  static QString CaptionAt(const TStack &Stack, int Index);
  void SaveWithCaption(TStack &Stack, void (TImgProc::*Save)(int), const QString &Caption, int Source);
  // A copy of the selection's box (mask pixels from the image, the rest Background), or the
  // rectangle's block; the clipboard block of it.
  QByteArray SelectionDIB(const TImgProcSelection &S);
  // A bitmap of the mask's box in the work bitmap's format (palette too); the same filled with
  // the background.
  std::unique_ptr<TPxBitmap> MaskBox(TPxMask *Mask);
  std::unique_ptr<TPxBitmap> BackgroundBox(TPxMask *Mask);
  void PutOnClipboard(const QByteArray &Block);
  void FillUnderMask(TPxMask *Mask);
  // The angle and the work bitmap's format allow Rotate and RotateAndCrop.
  bool CanRotate(double Angle);
  // Rotate and ImageResize without check, entry or notice.
  void RotateImage(double Angle, bool AntiAlias, int Quality, TColor BackgroundColor);
  void ResizeImageCanvas(int NewWidth, int NewHeight, int HorizAlign, int VertAlign);

  bool FAutoUndo = true;
  TColor FBackground = 0;
  TMsgLanguage FMsgLanguage = msSystem;
  uint8_t FPreviewsParams = 0;
  TFont FPreviewFont;
  TStack FUndo;
  TStack FRedo;
  uint64_t FPushes = 0; // entries pushed so far, so a caption goes to the entry just pushed
  TPxStorageLocation FUndoLocation = pxTempFile;
  int FUndoLimit = 1;
};
