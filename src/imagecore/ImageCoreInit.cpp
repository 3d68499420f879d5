#include "ImageCoreInit.h"

#include "imagecore/ColorConvert.h"

void InitImageCore() {
  ColorConvertProc = &ConvertColorRun;
  EnableColorManagement = false;
}
