// The image core's start and end around the suite, as main runs them.

#include "imagecore/ImageCoreInit.h"

void TwSuiteStart() {
  InitImageCore();
}

void TwSuiteEnd() {
  FinalizeImageCore();
}
