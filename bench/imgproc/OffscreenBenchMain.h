#pragma once
// The main of the benchmarks that paint: an offscreen QApplication and the image core around
// Google Benchmark's run.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "formats/ImageCoreInit.h"

inline int RunOffscreenBenchmarks(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  InitImageCore();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FinalizeImageCore();
  return 0;
}
