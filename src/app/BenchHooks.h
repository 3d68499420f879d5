#pragma once
// Start-up timing hooks, compiled only into the benchmark build (TW_BENCH_HOOKS). With
// TW_BENCH_STAMP naming a file and TW_BENCH_EXIT_AT naming a point, the program writes the
// CLOCK_MONOTONIC time in nanoseconds to the file at that point and exits at once:
//   "app"        the application object exists (the display is connected)
//   "quickframe" the quick full-screen launch's view has painted its image once (the stamp is
//                followed by a blank and the image's decoded size, "WxH")
// With TW_BENCH_TRACE naming a file, every point passed (these and the start-up's steps) appends
// a line "POINT NANOSECONDS" to it.

class TImgView;

// Appends Point and the time to the trace file, when there is one; nothing outside the benchmark
// build.
#ifdef TW_BENCH_HOOKS
void BenchTrace(const char *Point);
#else
inline void BenchTrace(const char *) {}
#endif
// Stamps and exits when Point is the one asked for; otherwise nothing.
void BenchStampAt(const char *Point);
// Arms the "quickframe" point on View.
void BenchStampOnFirstImagePaint(TImgView *View);
