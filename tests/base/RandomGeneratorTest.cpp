#include "platform/base/RandomGenerator.h"

#include <gtest/gtest.h>

// Known sequence of the generator from seed 0: the seeds are 1, 134775814, ... and each draw
// is the high half of seed x n.
TEST(RandomGenerator, SequenceFromKnownSeeds) {
  TRandomGenerator G(0);
  EXPECT_EQ(G.Random(1000), 0); // seed 1
  EXPECT_EQ(G.Seed(), 1u);
  EXPECT_EQ(G.Random(1000), int((uint64_t(134775814u) * 1000) >> 32));
  EXPECT_EQ(G.Seed(), 134775814u);
  G.SetSeed(0xFFFFFFFFu);
  // (2^32 - 1) x 134775813 + 1 wraps to 2^32 - 134775812.
  EXPECT_EQ(G.Random(100), int((uint64_t(0x100000000ull - 134775812u) * 100) >> 32));
}

TEST(RandomGenerator, DrawsStayBelowNAndZeroForEmptyRanges) {
  TRandomGenerator G(12345);
  for (int I = 0; I < 2000; ++I) {
    const int N = I % 17 + 1;
    const int V = G.Random(N);
    ASSERT_GE(V, 0);
    ASSERT_LT(V, N);
  }
  const uint32_t Before = G.Seed();
  EXPECT_EQ(G.Random(0), 0);
  EXPECT_EQ(G.Random(-5), 0);
  EXPECT_NE(G.Seed(), Before); // an empty draw still advances, as every draw does
}

TEST(RandomGenerator, RandomizeTakesTheClockAndTwoSeedingsInOneMillisecondAgree) {
  TRandomGenerator A, B;
  A.SetClock([] { return 45296789u; }); // 12:34:56.789
  B.SetClock([] { return 45296789u; });
  A.Randomize();
  B.Randomize();
  EXPECT_EQ(A.Seed(), 45296789u);
  for (int I = 0; I < 10; ++I)
    EXPECT_EQ(A.Random(1000), B.Random(1000));
}

TEST(RandomGenerator, SystemTimeOfDayIsWithinADay) {
  EXPECT_LT(TRandomGenerator::SystemTimeOfDay(), 86400000u);
  TRandomGenerator G;
  G.Randomize();
  EXPECT_LT(G.Seed(), 86400000u);
}
