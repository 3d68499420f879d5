// The engine figures side by side: the JPEG reader into a TPxBitmap against a plain
// libjpeg-turbo loop into one malloc'd BGR buffer at scales 1, 2, 4 and 8, and resampling and
// fit rendering of pixels already in memory on every core against one thread.
//
//   tw_bench_engine [--jpeg=FILE] [benchmark options]
// Without --jpeg, a 4032 x 3024 photo-like JPEG is made with the program's writer.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <sys/resource.h>

#include "PhotoImage.h"
#include "formats/jpeg/jpegfilt.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/Resample.h"
#include "imagecore/ResampleBands_p.h"
#include "platform/base/Stream.h"

namespace {

std::string JpegPath;

TMemoryStream &JpegFile() {
  static std::unique_ptr<TMemoryStream> S;
  if (S)
    return *S;
  S = std::make_unique<TMemoryStream>();
  if (!JpegPath.empty()) {
    S->LoadFromFile(QString::fromStdString(JpegPath));
    return *S;
  }
  TPxBitmap B;
  MakePhotoImage(B, 4032, 3024, false);
  TIOParamsVals P;
  P.JPEG_QUALITY = 92;
  std::atomic<bool> Aborted = false;
  TIOProgressState Progress;
  Progress.Aborting = &Aborted;
  WriteJpegStream(S.get(), &B, P, Progress);
  return *S;
}

// JPEG_SCALE of a denominator.
int ScaleIndex(int Denominator) {
  return Denominator == 8 ? 4 : Denominator == 4 ? 3 : Denominator == 2 ? 2 : 1;
}

void OursJpeg(benchmark::State &State, int Denominator) {
  TMemoryStream &S = JpegFile();
  for (auto _ : State) {
    TPxBitmap B;
    B.SetFileThreshold(int64_t(1) << 40);
    TIOParamsVals P;
    P.JPEG_SCALE = uint8_t(ScaleIndex(Denominator));
    std::atomic<bool> Aborted = false;
    TIOProgressState Progress;
    Progress.Aborting = &Aborted;
    S.SetPosition(0);
    ReadJpegStream(&S, nullptr, &B, P, Progress, false, false, true, false, true);
    if (Aborted || B.IsEmpty())
      State.SkipWithError("the reader failed");
    benchmark::DoNotOptimize(B.GetScanline(0));
  }
}

// The floor: libjpeg-turbo decoding straight into one buffer, nothing else.
void PlainJpeg(benchmark::State &State, int Denominator) {
  TMemoryStream &S = JpegFile();
  for (auto _ : State) {
    jpeg_decompress_struct C;
    jpeg_error_mgr E;
    C.err = jpeg_std_error(&E);
    jpeg_create_decompress(&C);
    jpeg_mem_src(&C, static_cast<const unsigned char *>(S.Memory()), static_cast<unsigned long>(S.Size()));
    jpeg_read_header(&C, TRUE);
    C.out_color_space = JCS_EXT_BGR;
    C.scale_num = 1;
    C.scale_denom = unsigned(Denominator);
    jpeg_start_decompress(&C);
    const size_t Stride = size_t(C.output_width) * 3;
    auto *Pixels = static_cast<unsigned char *>(std::malloc(Stride * C.output_height));
    while (C.output_scanline < C.output_height) {
      JSAMPROW Row = Pixels + Stride * C.output_scanline;
      jpeg_read_scanlines(&C, &Row, 1);
    }
    jpeg_finish_decompress(&C);
    jpeg_destroy_decompress(&C);
    benchmark::DoNotOptimize(Pixels[0]);
    std::free(Pixels);
  }
}

// One thread or every core for a scope.
class Threads {
public:
  explicit Threads(bool All) : FSaved(BandSettings()) { BandSettings().MaxThreads = All ? 0 : 1; }
  ~Threads() { BandSettings() = FSaved; }

private:
  TBandSettings FSaved;
};

// Processor time of every thread of the process, in seconds.
double ProcessCpuSeconds() {
  rusage U{};
  getrusage(RUSAGE_SELF, &U);
  return double(U.ru_utime.tv_sec + U.ru_stime.tv_sec) + (U.ru_utime.tv_usec + U.ru_stime.tv_usec) / 1e6;
}

void Resample(benchmark::State &State, TResampleFilter Filter, bool Threaded) {
  TPxBitmap &S = PhotoSource();
  const Threads T(Threaded);
  // Cores the run had: processor time of all threads over wall time (a loaded machine gives a
  // threaded run fewer than it asks for).
  const double Cpu = ProcessCpuSeconds();
  const auto Start = std::chrono::steady_clock::now();
  for (auto _ : State) {
    TPxBitmap D;
    D.SetFileThreshold(int64_t(1) << 40);
    D.Allocate(1920, 1280, pxRGB24);
    ResampleRGB24(&S, &D, Filter);
    benchmark::DoNotOptimize(D.GetScanline(0)[0]);
  }
  const double Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  State.counters["cores"] = Wall > 0 ? (ProcessCpuSeconds() - Cpu) / Wall : 0;
}

// The whole image fitted into a 1920 x 1080 back buffer, as a view paints it.
void RenderFit(benchmark::State &State, TResampleFilter Filter, bool Alpha, bool Threaded) {
  TPxBitmap &S = PhotoSource(Alpha);
  const Threads T(Threaded);
  TPxBitmap Buffer;
  Buffer.SetFileThreshold(int64_t(1) << 40);
  Buffer.Allocate(1920, 1080, pxRGB24);
  for (auto _ : State) {
    TPxRowTable Rows;
    TPxLookup XL, YL;
    S.RenderToTPxBitmap(&Buffer, Rows, XL, YL, nullptr, 150, 0, 1620, 1080, 0, 0, PhotoWidth, PhotoHeight,
                        Alpha, true, 255, Filter, true, 0);
    benchmark::DoNotOptimize(Buffer.GetScanline(540)[0]);
  }
}

void Register() {
  for (int D : {1, 2, 4, 8}) {
    benchmark::RegisterBenchmark(("Jpeg/ours/1:" + std::to_string(D)).c_str(), OursJpeg, D)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("Jpeg/libjpeg/1:" + std::to_string(D)).c_str(), PlainJpeg, D)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  const std::pair<TResampleFilter, const char *> Filters[] = {{rfLanczos3, "Lanczos3"},
                                                              {rfHermite, "Hermite"},
                                                              {rfFastLinear, "FastLinear"},
                                                              {rfBilinear, "Bilinear"}};
  for (const auto &[F, Name] : Filters)
    for (bool Threaded : {true, false})
      benchmark::RegisterBenchmark(
          (std::string("Resample/") + Name + (Threaded ? "/threaded" : "/single")).c_str(), Resample, F,
          Threaded)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
  for (TResampleFilter F : {rfHermite, rfLanczos3})
    for (bool Alpha : {false, true})
      for (bool Threaded : {true, false})
        benchmark::RegisterBenchmark((std::string("RenderFit/") + (F == rfHermite ? "Hermite" : "Lanczos3") +
                                      (Alpha ? "/alpha" : "/opaque") + (Threaded ? "/threaded" : "/single"))
                                         .c_str(),
                                     RenderFit, F, Alpha, Threaded)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

} // namespace

int main(int argc, char **argv) {
  std::vector<char *> Args;
  for (int I = 0; I < argc; ++I) {
    if (std::strncmp(argv[I], "--jpeg=", 7) == 0)
      JpegPath = argv[I] + 7;
    else
      Args.push_back(argv[I]);
  }
  int Count = static_cast<int>(Args.size());
  benchmark::Initialize(&Count, Args.data());
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
