// A 200-frame 500 x 500 animated GIF made in memory with giflib, decoded by giflib (DGifOpen and
// DGifSlurp) and by TGIFImage::LoadFromStream on the same bytes; and one walk decoding every
// frame with the I/O engine's GIFLZWDecode.

#include <cstring>
#include <stdexcept>
#include <vector>

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include "formats/gif/GIFImage.h"
#include "formats/gif/GIFSubImage.h"
#include "formats/gif/giflzw.h"
#include "platform/base/Stream.h"

namespace {

// Builds one animation with giflib's encoder, keeps it for the whole run, and times three ways of
// decoding the same bytes. Put and Get are giflib's write and read callbacks and find their buffer
// through UserData. The two benchmarks that decode whole files throw unless they see Frames
// images, so a partial decode cannot pass as a fast one. All three report throughput in bytes of
// the compressed file, which keeps their rates comparable.
constexpr int Size = 500;
constexpr int Frames = 200;

// giflib treats a count other than Length as a write error, so the whole block is appended and
// Length returned.
int Put(GifFileType *G, const GifByteType *Data, int Length) {
  auto *Out = static_cast<std::vector<uint8_t> *>(G->UserData);
  Out->insert(Out->end(), Data, Data + Length);
  return Length;
}

// Frames of moving gradients and shapes with some noise: what animations look like to LZW.
const std::vector<uint8_t> &Animation() {
  // A function-local static: the lambda runs on the first call, which each benchmark makes before
  // its timing loop.
  static const std::vector<uint8_t> File = [] {
    std::vector<uint8_t> Out;
    int Error = 0;
    GifFileType *G = EGifOpen(&Out, Put, &Error);
    GifColorType Colours[256];
    for (int I = 0; I < 256; ++I)
      Colours[I] = {GifByteType(I), GifByteType(255 - I), GifByteType((I * 7) & 255)};
    ColorMapObject *Map = GifMakeMapObject(256, Colours);
    EGifSetGifVersion(G, true);
    EGifPutScreenDesc(G, Size, Size, 8, 0, Map);
    GifFreeMapObject(Map);
    std::vector<GifByteType> Row(Size);
    uint32_t Seed = 1;
    for (int F = 0; F < Frames; ++F) {
      // Disposal 1 leaves the frame in place, the delay is 4 hundredths of a second, and -1 means
      // no transparent colour.
      GraphicsControlBlock B{1, false, 4, -1};
      GifByteType Ext[4];
      EGifGCBToExtension(&B, Ext);
      // A graphics control extension applies to the image that follows it, so it goes out before
      // the image descriptor.
      EGifPutExtension(G, GRAPHICS_EXT_FUNC_CODE, 4, Ext);
      EGifPutImageDesc(G, 0, 0, Size, Size, false, nullptr);
      for (int Y = 0; Y < Size; ++Y) {
        for (int X = 0; X < Size; ++X) {
          // Unsigned arithmetic wraps modulo 2^32, and the fixed seed makes the noise the same in
          // every run.
          Seed = Seed * 1103515245u + 12345u;
          // The disc's centre moves two pixels a frame and reaches X = 398 in frame 199, so the
          // modulo does not wrap with 200 frames.
          const int Dx = X - (F * 2) % Size, Dy = Y - Size / 2;
          int V = (X + Y + F * 3) / 4;
          if (Dx * Dx + Dy * Dy < 80 * 80)
            V = 200 + (F & 31);
          // About one pixel in 16 gets 0 to 7 added; the test and the amount use different bits of
          // Seed.
          if (((Seed >> 16) & 15) == 0)
            V += int((Seed >> 20) & 7);
          // The gradient can pass 255 and wraps: (499 + 499 + 597) / 4 = 398 is stored as 142.
          Row[size_t(X)] = GifByteType(V & 255);
        }
        EGifPutLine(G, Row.data(), Size);
      }
    }
    // Closing writes the 0x3B trailer through Put, so it must happen while Out is still alive and
    // before it is returned.
    EGifCloseFile(G, &Error);
    return Out;
  }();
  return File;
}

struct TRead {
  const std::vector<uint8_t> *Data;
  size_t Pos;
};

int Get(GifFileType *G, GifByteType *Buf, int Length) {
  auto *R = static_cast<TRead *>(G->UserData);
  // Near the end of the data the count is cut to what is left, and 0 at the end itself, so giflib
  // sees a short read.
  const size_t N = std::min(size_t(Length), R->Data->size() - R->Pos);
  std::memcpy(Buf, R->Data->data() + R->Pos, N);
  R->Pos += N;
  return int(N);
}

void Giflib(benchmark::State &State) {
  const std::vector<uint8_t> &File = Animation();
  for (auto _ : State) {
    TRead R{&File, 0};
    int Error = 0;
    GifFileType *G = DGifOpen(&R, Get, &Error);
    if (!G || DGifSlurp(G) != GIF_OK || G->ImageCount != Frames)
      throw std::runtime_error("giflib could not read the animation");
    benchmark::DoNotOptimize(G->SavedImages[Frames - 1].RasterBits[0]);
    DGifCloseFile(G, &Error);
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(File.size()));
}

void GraphicClass(benchmark::State &State) {
  const std::vector<uint8_t> &File = Animation();
  TMemoryStream S;
  S.WriteBuffer(File.data(), int64_t(File.size()));
  for (auto _ : State) {
    S.SetPosition(0);
    TGIFImage Image;
    Image.LoadFromStream(&S);
    if (Image.Count() != Frames)
      throw std::runtime_error("TGIFImage could not read the animation");
    benchmark::DoNotOptimize(Image.Frame(Frames - 1)->Data()[0]);
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(File.size()));
}

// Where each frame's LZW data begins (every image here is 500 x 500 without a local table).
std::vector<int64_t> DataPositions(const std::vector<uint8_t> &File) {
  std::vector<int64_t> P;
  // The first block follows the 6-byte signature, the 7-byte screen descriptor and a global table
  // of 256 colours of 3 bytes.
  size_t I = 13 + 768;
  while (I < File.size() && File[I] != 0x3B) {
    if (File[I] == 0x21) {
      // Skips the introducer and the label. Sub-blocks follow, each a length byte and that many
      // data bytes, up to a zero length: a graphics control block goes 2 + 5 + 1 = 8 bytes.
      I += 2;
      while (File[I] != 0)
        I += File[I] + 1u;
      ++I;
    } else {
      // The descriptor takes 10 bytes with its separator. The position kept is that of the minimum
      // code size byte, which stands before the sub-blocks.
      I += 10;
      P.push_back(int64_t(I));
      ++I;
      while (File[I] != 0)
        I += File[I] + 1u;
      ++I;
    }
  }
  return P;
}

void LzwWalk(benchmark::State &State) {
  const std::vector<uint8_t> &File = Animation();
  const std::vector<int64_t> Positions = DataPositions(File);
  TMemoryStream S;
  S.WriteBuffer(File.data(), int64_t(File.size()));
  // One byte per pixel, allocated once and overwritten by each frame.
  std::vector<uint8_t> Pixels(size_t(Size) * Size);
  for (auto _ : State)
    for (int64_t P : Positions) {
      S.SetPosition(P);
      GIFLZWDecode(&S, Size, Size, Pixels.data(), false);
      benchmark::DoNotOptimize(Pixels[0]);
    }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(File.size()));
}

} // namespace

BENCHMARK(Giflib)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphicClass)->Unit(benchmark::kMillisecond);
BENCHMARK(LzwWalk)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
