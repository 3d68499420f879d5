/*
 * Cuts the selected part of an image out into a bitmap of its own: one function allocates the box,
 * the other fills it with the background and then copies the masked pixels in.
 */
#include "imagecore/SelectionBox.h"

#include <algorithm>

#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"

std::unique_ptr<TPxBitmap> NewMaskBox(TPxBitmap *Image, TPxMask *Mask) {
  // Both corners belong to the box, so X1 = 3 and X2 = 7 give 5 columns.
  auto B = std::make_unique<TPxBitmap>(Mask->X2() - Mask->X1() + 1, Mask->Y2() - Mask->Y1() + 1,
                                       Image->GetPixelFormat());
  for (int I = 0; I < std::min(Image->GetPaletteCount(), B->GetPaletteCount()); ++I)
    B->SetPaletteColor(I, Image->GetPaletteColor(I));
  return B;
}

std::unique_ptr<TPxBitmap> SelectionBoxBitmap(TImgProc &Proc) {
  TImgProcSelection S;
  if (!Proc.CheckPixelFormat() || !Proc.GetSelectionInfo(S) || !S.Mask || S.Mask->IsEmpty())
    return nullptr;
  TPxBitmap *Image = Proc.WorkBitmap();
  std::unique_ptr<TPxBitmap> Box = NewMaskBox(Image, S.Mask);
  Box->Fill(Proc.BackgroundFillValue());
  S.Mask->CopyBitmapMasked(Box.get(), Image, false, false, true);
  return Box;
}
