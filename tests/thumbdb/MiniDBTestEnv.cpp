// Starts the database engine once for the whole suite.

#include <gtest/gtest.h>

#include "thumbdb/engine/MiniDB.h"

namespace {

class TMiniDBEnvironment : public ::testing::Environment {
public:
  void SetUp() override { InitMiniDB(); }
  void TearDown() override { DoneMiniDB(); }
};

::testing::Environment *const Env = ::testing::AddGlobalTestEnvironment(new TMiniDBEnvironment);

} // namespace
