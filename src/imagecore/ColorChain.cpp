/*
 * Applies a colour chain to the engine's image by one of two routes, after leaving at once when
 * the chain would change nothing.
 */
#include "imagecore/ColorChain.h"

#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxPixelOps.h"

bool IsNeutral(const TColorChain &C) {
  return C.R == 0 && C.G == 0 && C.B == 0 && C.Contrast == 0 && C.Hue == 0 && C.Saturation == 0 &&
         C.Gamma == 1.0;
}

void ApplyColorChain(TImgProc &Proc, const TColorChain &C) {
  if (IsNeutral(C))
    return;
  if (!Proc.AutoUndo() && Proc.CheckPixelFormat({pxRGB24})) {
    // The bracket would work on the whole image: no mask, or an empty one.
    TImgProcSelection S;
    Proc.GetSelectionInfo(S);
    if (!S.Mask || S.Mask->IsEmpty()) {
      ColorChainBitmap(Proc.WorkBitmap(), C, Proc.OnProgress, &Proc);
      // The combined pass writes into the work bitmap directly, so the engine has to be told about
      // the change afterwards.
      Proc.NotifyImageChanged();
      return;
    }
  }
  // Neutral steps are skipped, so they cost no pass and leave no undo entry.
  if (C.R != 0 || C.G != 0 || C.B != 0)
    Proc.IntensityRGBall(C.R, C.G, C.B);
  if (C.Contrast != 0)
    Proc.Contrast(C.Contrast);
  if (C.Hue != 0 || C.Saturation != 0)
    Proc.HSLvar(C.Hue, C.Saturation, 0);
  if (C.Gamma != 1.0)
    Proc.GammaCorrect(C.Gamma, GammaRed | GammaGreen | GammaBlue);
}
