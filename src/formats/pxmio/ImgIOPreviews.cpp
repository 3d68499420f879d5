// TImgIO's opening of the format-options dialog (registered by the program's windows).

#include "formats/pxmio/IOPreviews.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"

// A handler that sets Handled replaces the dialog, and the answer is then true without any bitmap
// being prepared.
bool TImgIO::DoPreviews(int Pages) {
  if (OnDoPreviews) {
    bool Handled = false;
    OnDoPreviews(this, Handled);
    if (Handled)
      return true;
  }
  if (!MakeConsistentBitmap())
    return false;
  const TPxPixelFormatId F = FWorkBitmap->GetPixelFormat();
  // Converts the work bitmap itself, not a copy.
  if (F != pxRGB24 && F != px1Bit)
    FWorkBitmap->SetPixelFormat(pxRGB24);
  TIOPreviewsRequest R;
  R.Image = FWorkBitmap;
  R.Params = FParams.get();
  R.Pages = Pages;
  SetPreviewsOptions(R, FPreviewsParams, FSimplifiedParamsDialogs, FPreviewFont, 3.75);
  R.BWConversionMode = FBWConversionMode;
  if (OnIOPreview)
    R.OnShow = [this](QObject *Dialog) { OnIOPreview(this, Dialog); };
  const bool Ok = RunIOPreviews(R);
  // Runs after a cancel too, since the conversion above may already have changed the work bitmap.
  UpdateAttached();
  return Ok;
}
