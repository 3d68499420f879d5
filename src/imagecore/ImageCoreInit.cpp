/*
 * Hooks ConvertColorRun in before the I/O engine starts, with colour management off at first.
 */
#include "ImageCoreInit.h"

#include "imagecore/BlendOps.h"
#include "imagecore/ColorConvert.h"
#include "imagecore/ImgIOUnit.h"

void InitImageCore() {
  ColorConvertProc = &ConvertColorRun;
  EnableColorManagement = false;
  BuildBlendTable();
  InitImgIOUnit();
}

void FinalizeImageCore() {
  FinalizeImgIOUnit();
}
