#pragma once
// The colour dialog's chain (TColorChain) on a processing engine's image. With automatic undo off,
// no selection and a pxRGB24 image it is one pass in bands of rows (ColorChainBitmap); otherwise
// IntensityRGBall, Contrast, HSLvar and GammaCorrect run one after the other, each with its own
// undo entry. The same bytes either way. GUI thread.

#include "imagecore/PxColorAdjust.h"

class TImgProc;

bool IsNeutral(const TColorChain &Chain);
void ApplyColorChain(TImgProc &Proc, const TColorChain &Chain);
