#include "imagecore/PxExifOrientation.h"

void ApplyExifOrientation(TPxBitmap *, int) {}
