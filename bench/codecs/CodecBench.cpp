// Decoding speed of the JPEG reader (full size and at 1/8 scale, as thumbnails are made) and
// of the PNG reader, on large images made by the program's own writers.
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "formats/jpeg/jpegfilt.h"
#include "formats/png/pngfilt.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "platform/base/Stream.h"

namespace {

constexpr int JpegWidth = 4000, JpegHeight = 3000;
constexpr int PngWidth = 2000, PngHeight = 1500;

// A photograph-like picture: smooth gradients with a little noise.
void MakeImage(TPxBitmap &B, int W, int H) {
  // The cast comes first, as a 32-bit 1 can't be shifted by 40 places. The result is far above the
  // 36 MB of pixels in the larger image.
  B.SetFileThreshold(int64_t(1) << 40);
  B.Allocate(W, H, pxRGB24);
  // A fixed seed gives the same noise, and so the same picture, in every run.
  uint32_t Seed = 12345;
  for (int Y = 0; Y < H; ++Y) {
    uint8_t *P = B.GetScanline(Y);
    for (int X = 0; X < W; ++X, P += 3) {
      Seed = Seed * 1103515245u + 12345u;
      const int Noise = int((Seed >> 16) & 7);
      // The mask lets the bright end wrap: in the last of 4000 columns 3999 * 255 / 4000 = 254,
      // and with a noise of 7 the sum 261 is stored as 5. The third channel peaks at 126 + 64 + 7
      // = 197 and doesn't wrap.
      P[0] = uint8_t((X * 255 / W + Noise) & 255);
      P[1] = uint8_t((Y * 255 / H + Noise) & 255);
      P[2] = uint8_t(((X + Y) * 127 / (W + H) + 64 + Noise) & 255);
    }
  }
}

// Encodes on the first call only and hands out the same stream afterwards. Both JPEG benchmarks so
// read one file, and as they fetch it before their loops, the encoding isn't timed.
TMemoryStream &JpegFile() {
  static std::unique_ptr<TMemoryStream> S;
  if (!S) {
    S = std::make_unique<TMemoryStream>();
    TPxBitmap B;
    MakeImage(B, JpegWidth, JpegHeight);
    TIOParamsVals P;
    P.JPEG_QUALITY = 90;
    std::atomic<bool> Aborted{false};
    TIOProgressState Progress;
    Progress.Aborting = &Aborted;
    WriteJpegStream(S.get(), &B, P, Progress);
  }
  return *S;
}

TMemoryStream &PngFile() {
  static std::unique_ptr<TMemoryStream> S;
  if (!S) {
    S = std::make_unique<TMemoryStream>();
    TPxBitmap B;
    MakeImage(B, PngWidth, PngHeight);
    TIOParamsVals P;
    P.SAMPLESPERPIXEL = 3;
    P.PNG_COMPRESSION = 6;
    P.PNG_FILTER = 2;
    std::atomic<bool> Aborted{false};
    TIOProgressState Progress;
    Progress.Aborting = &Aborted;
    WritePNGStream(S.get(), &B, P, Progress, nullptr);
  }
  return *S;
}

// Scale is the reader's scale number, not a denominator: 1 is full size and 4 is 1/8.
void DecodeJpeg(benchmark::State &State, int Scale) {
  TMemoryStream &S = JpegFile();
  for (auto _ : State) {
    TPxBitmap B;
    B.SetFileThreshold(int64_t(1) << 40);
    TIOParamsVals P;
    P.JPEG_SCALE = uint8_t(Scale);
    std::atomic<bool> Aborted{false};
    TIOProgressState Progress;
    Progress.Aborting = &Aborted;
    // The stream is shared and an earlier pass has moved its position, so each decode has to
    // rewind it first.
    S.SetPosition(0);
    ReadJpegStream(&S, nullptr, &B, P, Progress, false, false, true, false, true);
    benchmark::DoNotOptimize(B.GetScanline(0));
  }
  // Counts the pixels of the file, not of the output: a 1/8 decode is also credited with 12
  // megapixels. Ten passes in 0.5 s give 240.
  State.counters["MPixel/s"] = benchmark::Counter(
      double(JpegWidth) * JpegHeight / 1e6 * double(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_JpegDecodeFull(benchmark::State &State) {
  DecodeJpeg(State, 1);
}
BENCHMARK(BM_JpegDecodeFull)->Unit(benchmark::kMillisecond);

void BM_JpegDecodeEighth(benchmark::State &State) {
  DecodeJpeg(State, 4);
}
BENCHMARK(BM_JpegDecodeEighth)->Unit(benchmark::kMillisecond);

void BM_PngDecode(benchmark::State &State) {
  TMemoryStream &S = PngFile();
  for (auto _ : State) {
    TPxBitmap B;
    B.SetFileThreshold(int64_t(1) << 40);
    TIOParamsVals P;
    // Made anew in each pass, so that no mask carries over from the one before.
    std::unique_ptr<TPxMask> Mask;
    std::atomic<bool> Aborted{false};
    TIOProgressState Progress;
    Progress.Aborting = &Aborted;
    S.SetPosition(0);
    ReadPNGStream(&S, &B, P, Progress, false, Mask, false);
    benchmark::DoNotOptimize(B.GetScanline(0));
  }
  State.counters["MPixel/s"] = benchmark::Counter(
      double(PngWidth) * PngHeight / 1e6 * double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
