// The image core's start and end around the suite, as main runs them. Started with TW_THUMB_CHILD
// set, the executable is a child process of the two-process test and does only its part.

#include <cstdlib>

#include <QDir>

#include "formats/ImageCoreInit.h"

int TwoProcessChild();

void TwSuiteStart() {
  InitImageCore();
  if (qEnvironmentVariableIsSet("TW_THUMB_CHILD")) {
    const int Code = TwoProcessChild();
    FinalizeImageCore();
    QDir(qEnvironmentVariable("TW_TEST_ROOT")).removeRecursively();
    std::exit(Code);
  }
}

void TwSuiteEnd() {
  FinalizeImageCore();
}
