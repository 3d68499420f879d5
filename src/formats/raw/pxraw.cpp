#include "formats/raw/pxraw.h"

bool IsCameraRawStream(TStream *) {
  return false;
}
