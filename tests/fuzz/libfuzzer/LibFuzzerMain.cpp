// libFuzzer entry over every reader (configure with clang and -DTW_FUZZ=ON).

#include <cstddef>
#include <cstdint>

#include "../FuzzTarget.h"
#include "formats/ImageCoreInit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  static const bool Started = (InitImageCore(), true);
  (void)Started;
  TwFuzzOneInput(Data, Size);
  return 0;
}
