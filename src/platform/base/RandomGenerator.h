#pragma once
// The process-wide pseudo-random generator: a linear congruential one (seed := seed x 134775813
// + 1 modulo 2^32) whose draw below n is the high 32 bits of the 64-bit product seed x n. The
// transitions' random points, boxes, shreds and speckles and the slideshow's shuffles share it.
// One thread only (the user-interface thread).

#include <cstdint>
#include <functional>

class TRandomGenerator {
public:
  // Milliseconds since midnight, UTC, for Randomize.
  using TClock = std::function<uint32_t()>;

  explicit TRandomGenerator(uint32_t Seed = 0) : FSeed(Seed) {}

  uint32_t Seed() const { return FSeed; }
  void SetSeed(uint32_t Value) { FSeed = Value; }

  // A uniform integer from 0 to N - 1; 0 when N is 0 or less. Every call advances the seed.
  int Random(int N);
  // Seeds from the clock: the UTC time of day in milliseconds.
  void Randomize();

  // Replaces the clock (tests); an empty function restores the system clock.
  void SetClock(TClock Clock) { FClock = std::move(Clock); }
  // ((hours x 60 + minutes) x 60 + seconds) x 1000 + milliseconds, UTC.
  static uint32_t SystemTimeOfDay();

private:
  uint32_t FSeed;
  TClock FClock;
};

// The one generator of the process.
TRandomGenerator &RandomGenerator();
