#include "ImageCoreInit.h"

#include "imagecore/ColorConvert.h"
#include "imagecore/ImgIOUnit.h"

void InitImageCore() {
  ColorConvertProc = &ConvertColorRun;
  EnableColorManagement = false;
  InitImgIOUnit();
}

void FinalizeImageCore() {
  FinalizeImgIOUnit();
}
