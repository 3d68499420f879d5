// Pixel-format conversion, the colour quantizer and the pixel-run colour converter.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "imagecore/ColorConvert.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxICC.h"
#include "imagecore/PxQuantizer.h"

namespace {

constexpr int Width = 2000;
constexpr int Height = 1500;

// Smooth gradients with a little noise, like a photograph; or a few flat colours, like a chart.
void MakeImage(TPxBitmap &B, bool FewColours) {
  B.SetFileThreshold(int64_t(1) << 40);
  B.Allocate(Width, Height, pxRGB24);
  uint32_t Seed = 12345;
  for (int Y = 0; Y < Height; ++Y) {
    uint8_t *P = B.GetScanline(Y);
    for (int X = 0; X < Width; ++X, P += 3) {
      Seed = Seed * 1103515245u + 12345u;
      // Takes bits 16 to 18, since the lowest bits of such a generator repeat after a few steps.
      const int Noise = static_cast<int>((Seed >> 16) & 7);
      if (FewColours) {
        // Squares of 100 pixels in 12 colours, equal along diagonals: X = 1150, Y = 250 gives (11
        // + 2) % 12 = 1, so the bytes are 20, 235, 7. The highest band, 11, gives 220, 35, 77, so
        // nothing wraps.
        const int Band = (X / 100 + Y / 100) % 12;
        P[0] = static_cast<uint8_t>(Band * 20);
        P[1] = static_cast<uint8_t>(255 - Band * 20);
        P[2] = static_cast<uint8_t>(Band * 7);
      } else {
        P[0] = static_cast<uint8_t>((X * 255 / Width + Noise) & 255);
        P[1] = static_cast<uint8_t>((Y * 255 / Height + Noise) & 255);
        P[2] = static_cast<uint8_t>(((X + Y) * 127 / (Width + Height) + 64 + Noise) & 255);
      }
    }
  }
}

void BM_ConvertFromRGB24(benchmark::State &State) {
  const auto Target = static_cast<TPxPixelFormatId>(State.range(0));
  TPxBitmap Source;
  MakeImage(Source, false);
  for (auto _ : State) {
    // ConvertTo changes the bitmap in place, so every pass needs a fresh RGB24 copy, made with the
    // clock stopped. B is destroyed at the end of the pass, when the clock is running again.
    State.PauseTiming();
    TPxBitmap B;
    B.SetFileThreshold(int64_t(1) << 40);
    B.Assign(&Source);
    B.SetBlackWhiteConversion(0);
    State.ResumeTiming();
    B.ConvertTo(Target);
    benchmark::DoNotOptimize(B.GetScanline(0)[0]);
  }
  State.SetItemsProcessed(State.iterations() * int64_t(Width) * Height);
}
BENCHMARK(BM_ConvertFromRGB24)
    ->Arg(px1Bit)
    ->Arg(px8Palette)
    ->Arg(px8Gray)
    ->Arg(px16Gray)
    ->Arg(px32f)
    ->Arg(pxCMYK)
    ->Arg(pxRGB48)
    ->Unit(benchmark::kMillisecond);

void BM_ConvertToRGB24(benchmark::State &State) {
  const auto From = static_cast<TPxPixelFormatId>(State.range(0));
  TPxBitmap Source;
  MakeImage(Source, false);
  // Converted once, before the loop; each pass copies this bitmap and times the way back to RGB24.
  Source.ConvertTo(From);
  for (auto _ : State) {
    State.PauseTiming();
    TPxBitmap B;
    B.SetFileThreshold(int64_t(1) << 40);
    B.Assign(&Source);
    State.ResumeTiming();
    B.ConvertTo(pxRGB24);
    benchmark::DoNotOptimize(B.GetScanline(0)[0]);
  }
  State.SetItemsProcessed(State.iterations() * int64_t(Width) * Height);
}
BENCHMARK(BM_ConvertToRGB24)->Arg(px8Gray)->Arg(pxCMYK)->Arg(pxRGB48)->Unit(benchmark::kMillisecond);

// Building the palette: range(0) colours asked for, range(1) 1 for a few-colour image.
void BM_Quantizer(benchmark::State &State) {
  TPxBitmap Source;
  MakeImage(Source, State.range(1) != 0);
  const int N = static_cast<int>(State.range(0));
  std::vector<TPxPixelBGR24> Palette(static_cast<size_t>(N));
  for (auto _ : State) {
    // The constructor is the work being measured. It gets a bare pointer and a count, so Palette
    // must hold N entries and outlive Q.
    TPxQuantizer Q(&Source, N, Palette.data());
    benchmark::DoNotOptimize(Q.RGBIndex(Palette[0]));
  }
  State.SetItemsProcessed(State.iterations() * int64_t(Width) * Height);
}
BENCHMARK(BM_Quantizer)->Args({256, 0})->Args({16, 0})->Args({256, 1})->Unit(benchmark::kMillisecond);

// One 2000-pixel row per call, as the codecs convert.
void BM_ColorRun(benchmark::State &State) {
  // The two cases do different jobs: 1 runs BGR24 to BGR24 with colour management on, 0 runs BGR24
  // to CMYK with it off. Their difference is therefore not the cost of colour management alone.
  const bool Managed = State.range(0) != 0;
  // Four bytes a pixel in Dst leave room for CMYK, the wider of the two outputs.
  std::vector<uint8_t> Src(size_t(Width) * 3), Dst(size_t(Width) * 4);
  for (size_t I = 0; I < Src.size(); ++I)
    Src[I] = static_cast<uint8_t>(I * 7);
  TPxICC In, Out;
  In.LoadSRGB();
  Out.LoadSRGB();
  EnableColorManagement = Managed;
  for (auto _ : State) {
    ConvertColorRun(Src.data(), ccBGR24, Dst.data(), &In, &Out, Width, Managed ? ccBGR24 : ccCMYK);
    benchmark::DoNotOptimize(Dst[0]);
  }
  // The flag outlives this function, so it is switched off again, or the next benchmark would run
  // with it on.
  EnableColorManagement = false;
  State.SetItemsProcessed(State.iterations() * Width);
}
BENCHMARK(BM_ColorRun)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
