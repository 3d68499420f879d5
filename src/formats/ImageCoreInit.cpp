/*
 * Brings the image core up with the I/O engine last, and takes it down in the reverse order,
 * engine first.
 */
#include "formats/ImageCoreInit.h"

#include "formats/ImgIOUnit.h"
#include "imagecore/BlendOps.h"
#include "imagecore/ColorConvert.h"
#include "imagecore/PxConvolve.h"

void InitImageCore() {
  ColorConvertProc = &ConvertColorRun;
  EnableColorManagement = false;
  BuildBlendTable();
  InitConvolutionPresets();
  InitImgIOUnit();
}

void FinalizeImageCore() {
  FinalizeImgIOUnit();
  FreeConvolutionPresets();
}
