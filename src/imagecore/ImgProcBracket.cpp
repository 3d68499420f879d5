// TImgProc: the bracket around operations that honour the selection, and the selection
// commands.
#include "imagecore/ImgProc.h"

#include <algorithm>

#include "imagecore/IOAttachedView.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxColorRoutines.h"
#include "imagecore/PxMask.h"
#include "imagecore/SelectionBox.h"
#include "platform/base/Colors.h"

namespace {

// The copy's alpha into the image's alpha where the mask is set (an 8-bit mask blends by its
// strength); unselected pixels keep theirs.
void MergeAlphaThroughMask(TPxMask *Mask, TPxBitmap *Copy, TPxBitmap *Image) {
  TPxBitmap *SA = Copy->GetAlphaChannel();
  TPxBitmap *DA = Image->GetAlphaChannel();
  if (!SA || !DA)
    return;
  // SA covers only the mask's box while DA covers the whole image, so each has its own limits.
  const int SW = SA->GetWidth(), SH = SA->GetHeight(), DW = DA->GetWidth(), DH = DA->GetHeight();
  const bool Byte = Mask->BitsPerPixel() == 8;
  TPxAccessScope Scope(SA, pxaRead);
  // The mask's Y2 and X2 are inclusive, hence the <=. Mask rows and columns use image coordinates,
  // the copy's start at the box: with Y1 = 10, image row 12 reads copy row 2.
  for (int Y = std::max(Mask->Y1(), 0); Y <= std::min(Mask->Y2(), DH - 1); ++Y) {
    const int SY = Y - Mask->Y1();
    if (SY >= SH)
      break;
    const uint8_t *M = Mask->GetScanline(Y);
    const uint8_t *S = SA->GetScanline(SY);
    uint8_t *D = DA->GetScanline(Y);
    for (int X = std::max(Mask->X1(), 0); X <= std::min(Mask->X2(), DW - 1); ++X) {
      const int SX = X - Mask->X1();
      if (SX >= SW)
        break;
      // A 1-bit mask keeps its leftmost pixel in the highest bit: X = 10 tests 0x20 in byte 1.
      const int Strength = Byte ? M[X] : ((M[X >> 3] & (0x80 >> (X & 7))) ? 255 : 0);
      // Full strength is copied outright because the shift divides by 256: blending 0 towards 255
      // at strength 255 would stop at 254. At strength 128, 100 towards 200 gives 150.
      if (Strength == 255)
        D[X] = S[SX];
      else if (Strength > 0)
        D[X] = static_cast<uint8_t>(D[X] + (((S[SX] - D[X]) * Strength) >> 8));
    }
  }
  // The merged alpha may now hold values below 255, so it must not stay marked as fully opaque.
  DA->SetFull(false);
}

} // namespace

std::unique_ptr<TPxBitmap> TImgProc::MaskBox(TPxMask *Mask) {
  return NewMaskBox(FWorkBitmap, Mask);
}

std::unique_ptr<TPxBitmap> TImgProc::BackgroundBox(TPxMask *Mask) {
  std::unique_ptr<TPxBitmap> B = MaskBox(Mask);
  B->Fill(BackgroundFillValue());
  return B;
}

double TImgProc::BackgroundFillValue() {
  const TColor C = Background();
  const int32_t RGB = ColorToRGB(C);
  const int R = GetRValue(RGB), G = GetGValue(RGB), B = GetBValue(RGB);
  const int Grey = PxGray8(R, G, B);
  // The result's meaning depends on the format, so it must be computed again after a format
  // change. For grey 255, px16Gray gets 255 * 257 = 65535 and px32f gets 1.0.
  switch (FWorkBitmap ? FWorkBitmap->GetPixelFormat() : pxNoFormat) {
  case px1Bit: return Grey >= 128 ? 1 : 0;
  case px8Gray: return Grey;
  case px16Gray: return Grey * 257;
  case px32f: return Grey / 255.0;
  case px8Palette:
    return NearestPaletteIndex(FWorkBitmap->Palette(), FWorkBitmap->GetPaletteCount(),
                               PxBGR(uint8_t(R), uint8_t(G), uint8_t(B)));
  default: return RGB;
  }
}

bool TImgProc::GetSelectionInfo(TImgProcSelection &Selection) {
  MakeConsistentBitmap();
  Selection = TImgProcSelection();
  if (FWorkBitmap) {
    Selection.X2 = FWorkBitmap->GetWidth();
    Selection.Y2 = FWorkBitmap->GetHeight();
  }
  if (!FAttachedImg || !FAttachedImg->IsImageView())
    return false;
  // Mask is set even when the result is false, so callers that need only the mask test it and not
  // the result.
  Selection.Mask = FAttachedImg->SelectionMask();
  if (!FAttachedImg->Selected())
    return false;
  if (TPxMask *M = Selection.Mask; M && !M->IsEmpty()) {
    Selection.X1 = M->X1();
    Selection.Y1 = M->Y1();
    // The mask's inclusive edge becomes exclusive: columns 3 to 7 give X1 = 3 and X2 = 8, a width
    // of 5.
    Selection.X2 = M->X2() + 1;
    Selection.Y2 = M->Y2() + 1;
  }
  Selection.Points = FAttachedImg->SelectionPoints(Selection.PointCount);
  return true;
}

bool TImgProc::BeginImageAnalysis(std::initializer_list<TPxPixelFormatId> Formats, TImgProcWork &Work) {
  Work = TImgProcWork();
  if (!CheckPixelFormat(Formats))
    return false;
  TImgProcSelection S;
  GetSelectionInfo(S);
  Work.Mask = S.Mask;
  // With no mask or an empty one the operation works directly on the engine's bitmap, and Copy
  // stays null.
  if (!S.Mask || S.Mask->IsEmpty()) {
    Work.Bitmap = FWorkBitmap;
    Work.X1 = S.X1;
    Work.Y1 = S.Y1;
    Work.X2 = S.X2;
    Work.Y2 = S.Y2;
    return true;
  }
  // The copy holds every pixel of the box, selected or not; the mask takes effect only at the
  // merge. X1 and Y1 stay 0 from the reset, as the rectangle is now in the copy's coordinates,
  // while Work.Mask keeps the image's.
  Work.Copy = MaskBox(S.Mask);
  FWorkBitmap->CopyRectTo(Work.Copy.get(), S.Mask->X1(), S.Mask->Y1(), 0, 0, Work.Copy->GetWidth(),
                          Work.Copy->GetHeight());
  Work.Bitmap = Work.Copy.get();
  Work.X2 = Work.Copy->GetWidth();
  Work.Y2 = Work.Copy->GetHeight();
  return true;
}

bool TImgProc::BeginImageProcessing(std::initializer_list<TPxPixelFormatId> Formats, const QString &Caption,
                                    TImgProcWork &Work) {
  Work = TImgProcWork();
  // Checked before the undo entry is made, so an operation refused for its format records nothing.
  if (!CheckPixelFormat(Formats))
    return false;
  // The entry must be taken before the caller changes pixels, since without a mask it writes
  // straight into the work bitmap. An image under 2 x 2 pixels gets no entry but is still
  // processed.
  if (FAutoUndo)
    SaveUndoWithCaption(Caption, 1);
  return BeginImageAnalysis(Formats, Work);
}

void TImgProc::EndImageProcessing(TImgProcWork &Work) {
  // Without a copy the changes are already in the work bitmap, and only the notice remains.
  if (Work.Copy && Work.Mask && FWorkBitmap) {
    Work.Mask->CopyBitmapMasked(FWorkBitmap, Work.Copy.get(), false, true, false);
    if (Work.Copy->HasAlphaChannel() && !Work.Copy->GetAlphaChannel()->Full())
      MergeAlphaThroughMask(Work.Mask, Work.Copy.get(), FWorkBitmap);
  }
  // Frees the copy before the view is told, and leaves Work empty, so ending it twice merges
  // nothing more.
  Work = TImgProcWork();
  NotifyImageChanged();
}

void TImgProc::EndImageAnalysis(TImgProcWork &Work) {
  Work = TImgProcWork();
}

// Needs a work bitmap and a mask that is not empty; ClearSel checks both before calling.
void TImgProc::FillUnderMask(TPxMask *Mask) {
  Mask->CopyBitmapMasked(FWorkBitmap, BackgroundBox(Mask).get(), false, true, false);
}

void TImgProc::Clear() {
  if (!CheckPixelFormat())
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("Clear"), 1);
  FWorkBitmap->Fill(BackgroundFillValue());
  NotifyImageChanged();
}

void TImgProc::ClearSel() {
  if (!CheckPixelFormat())
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("ClearSel"), 1);
  // The mask alone decides here; Selected() is not asked, as it is in CropSel. With nothing to
  // fill, the undo entry and the notice still happen.
  TPxMask *M = FAttachedImg && FAttachedImg->IsImageView() ? FAttachedImg->SelectionMask() : nullptr;
  if (M && !M->IsEmpty())
    FillUnderMask(M);
  NotifyImageChanged();
}

void TImgProc::CropSel() {
  if (!CheckPixelFormat())
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("CropSel"), 1);
  TImgProcSelection S;
  if (GetSelectionInfo(S) && S.Mask && !S.Mask->IsEmpty()) {
    // The box starts filled with the background, so pixels the masked copy skips keep that colour.
    std::unique_ptr<TPxBitmap> Box = BackgroundBox(S.Mask);
    // Unselected pixels of the box come out transparent; a rectangle keeps no alpha at all.
    S.Mask->CopyBitmapMasked(Box.get(), FWorkBitmap, true, false, true);
    if (Box->HasAlphaChannel()) {
      UpdateFullyOpaque(Box->GetAlphaChannel());
      if (Box->GetAlphaChannel()->Full())
        Box->RemoveAlphaChannel();
    }
    // Assigning into the existing bitmap keeps FWorkBitmap the same object at its new size.
    FWorkBitmap->Assign(Box.get());
  }
  NotifyImageChanged();
}
