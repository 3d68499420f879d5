// The image core's start for the whole suite, as main does it.
#include <gtest/gtest.h>

#include "imagecore/ImageCoreInit.h"

namespace {

class TImageCoreEnvironment : public ::testing::Environment {
public:
  void SetUp() override { InitImageCore(); }
};

const auto *const Environment = ::testing::AddGlobalTestEnvironment(new TImageCoreEnvironment);

} // namespace
