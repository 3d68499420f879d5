#pragma once
// Bands of output rows for the resamplers and renderers: one band function serves both the
// single-threaded call (one band of every row, on the calling thread) and the threaded one (bands
// shared by the calling thread and a pool of at most one worker per core). Bands write disjoint
// destination rows and read shared tables, so threaded output is the single-threaded output.

#include <cstdint>
#include <functional>
#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxDefs.h"

class QObject;

// Threading of the band runner; only tests and benchmarks change it (MinWork 0 threads tiny
// images, MaxThreads 1 keeps every job on its caller).
struct TBandSettings {
  int MaxThreads = 0;                 // 0: one thread per core
  int64_t MinWork = int64_t(1) << 20; // less work than this (pixels written) stays on the caller
  int BandsPerThread = 2;
};
TBandSettings &BandSettings();

// Threads for a job writing Work pixels (intermediate rows included): 1 below MinWork, else the
// cores (MaxThreads when set).
int BandThreadCount(int64_t Work);

// The progress values of a job, Value(0) .. Value(Count - 1), reported in order on the calling
// thread whatever the order in which bands finish. Nothing is reported without OnProgress.
class TProgressSteps {
public:
  TProgressSteps(QObject *Sender, const TPxProgressEvent &OnProgress, int Count,
                 std::function<int(int)> Value);
  // Reports every value before Index not yet reported.
  void Reach(int Index);
  void ReachFraction(double Fraction) { Reach(static_cast<int>(Fraction * FCount)); }
  void Finish() { Reach(FCount); }

private:
  QObject *FSender;
  const TPxProgressEvent &FOnProgress;
  int FCount;
  int FNext = 0;
  std::function<int(int)> FValue;
};

// Band(First, End, Steps) for consecutive bands covering rows 0 .. Rows - 1. With one thread it
// is called once for every row with Steps, and reports its own progress through it; with more,
// for about BandsPerThread bands per thread with Steps null, and the calling thread reports the
// share of bands done after each band it runs. Steps may be null. The first exception a band
// raises skips the bands not yet begun and is raised again once every running band has ended.
using TBandFunction = std::function<void(int First, int End, TProgressSteps *Steps)>;
void RunBands(int Rows, int Threads, const TBandFunction &Band, TProgressSteps *Steps = nullptr);

// The rows of a bitmap as bands read and write them, from (X, Y) on: Row(R) is row Y + R from
// column X (a 1-bit row from its first byte, the column then being FirstBit()). Rows of a bitmap
// in memory or in a platform bitmap are looked up once here, on the calling thread, so bands on
// other threads touch no bitmap state; a file-stored bitmap maps one row per call
// (GetScanline) and keeps its job on one thread.
class TBandRows {
public:
  explicit TBandRows(TPxBitmap *Bitmap, int X = 0, int Y = 0);
  bool Shared() const { return FShared; }
  uint8_t *Row(int R) const { return (FShared ? FRows[R] : FBitmap->GetScanline(FY + R)) + FOffset; }
  int FirstBit() const { return FFirstBit; }

private:
  TPxBitmap *FBitmap;
  bool FShared;
  int FY;
  int64_t FOffset = 0;
  int FFirstBit = 0;
  std::vector<uint8_t *> FRows;
};

// Threads for a job between Source and Dest: 1 unless both share their rows.
int BandThreadCount(const TBandRows &Source, const TBandRows &Dest, int64_t Work);

// Fn(Y, Row) for every row Y1 .. Y2 - 1 of Bitmap (Row its first byte), each row once, in bands on
// every core when the rows are shared and the job writes at least MinWork pixels (RowWork a row),
// under an access scope of Access. Each band calls NewRowFn() once for its own Fn (state a band
// keeps to itself). Progress gets Value(I) after row Y1 + I, in order, on the calling thread. For
// workers whose rows depend on nothing but themselves.
template <typename MakeRowFn>
void ForRowsInBandsWith(TPxBitmap *Bitmap, int Y1, int Y2, TPxScanlineAccess Access, int64_t RowWork,
                        const TPxProgressEvent &Progress, QObject *Sender, std::function<int(int)> Value,
                        const MakeRowFn &NewRowFn) {
  const int Rows = Y2 - Y1;
  if (Rows <= 0)
    return;
  TPxAccessScope Scope(Bitmap, Access);
  const TBandRows R(Bitmap, 0, Y1);
  TProgressSteps Steps(Sender, Progress, Rows, std::move(Value));
  const int Threads = R.Shared() ? BandThreadCount(RowWork * Rows) : 1;
  RunBands(
      Rows, Threads,
      [&](int First, int End, TProgressSteps *P) {
        auto Fn = NewRowFn();
        for (int I = First; I < End; ++I) {
          Fn(Y1 + I, R.Row(I));
          if (P)
            P->Reach(I + 1);
        }
      },
      &Steps);
  Steps.Finish();
}

// ForRowsInBandsWith with one Fn shared by every band.
template <typename RowFn>
void ForRowsInBands(TPxBitmap *Bitmap, int Y1, int Y2, TPxScanlineAccess Access, int64_t RowWork,
                    const TPxProgressEvent &Progress, QObject *Sender, std::function<int(int)> Value, RowFn Fn) {
  ForRowsInBandsWith(Bitmap, Y1, Y2, Access, RowWork, Progress, Sender, std::move(Value),
                     [&Fn] { return std::ref(Fn); });
}
