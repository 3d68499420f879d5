#pragma once
// Band-runner settings for one test scope.

#include "imagecore/ResampleBands_p.h"

// Every job threaded (as many threads as allowed, tiny images too) in bands of about Rows /
// (MaxThreads * BandsPerThread) rows; MaxThreads 1 keeps every job on its caller.
class BandScope {
public:
  BandScope(int MaxThreads, int BandsPerThread) : FSaved(BandSettings()) {
    BandSettings().MaxThreads = MaxThreads;
    BandSettings().MinWork = 0;
    BandSettings().BandsPerThread = BandsPerThread;
  }
  ~BandScope() { BandSettings() = FSaved; }
  BandScope(const BandScope &) = delete;
  BandScope &operator=(const BandScope &) = delete;

private:
  TBandSettings FSaved;
};
