#include "ImageCoreInit.h"

#include "imagecore/BlendOps.h"
#include "imagecore/ColorConvert.h"

void InitImageCore() {
  ColorConvertProc = &ConvertColorRun;
  EnableColorManagement = false;
  BuildBlendTable();
}
