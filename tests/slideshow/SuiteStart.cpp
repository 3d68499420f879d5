// The image core's start and end around the suite, as main runs them.

#include "formats/ImageCoreInit.h"

void TwSuiteStart() {
  InitImageCore();
}

void TwSuiteEnd() {
  FinalizeImageCore();
}
