/*
 * Each draw steps the one shared seed and then scales it, so a fixed seed repeats its sequence and
 * Randomize starts another from the clock.
 */
#include "RandomGenerator.h"

#include <QDateTime>

int TRandomGenerator::Random(int N) {
  FSeed = FSeed * 134775813u + 1u;
  // The seed has moved on by now, so an empty range still shifts the draws that follow.
  if (N <= 0)
    return 0;
  return static_cast<int>((uint64_t(FSeed) * uint64_t(N)) >> 32);
}

void TRandomGenerator::Randomize() {
  FSeed = FClock ? FClock() : SystemTimeOfDay();
}

uint32_t TRandomGenerator::SystemTimeOfDay() {
  return static_cast<uint32_t>(QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay());
}

TRandomGenerator &RandomGenerator() {
  static TRandomGenerator Generator;
  return Generator;
}
