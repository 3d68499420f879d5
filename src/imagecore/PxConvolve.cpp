/*
 * Filters a rectangle of a grey bitmap with a 3 x 3 kernel and supplies named kernels.
 * Convolve3x3Gray computes the whole result into its own buffer while reading the bitmap, then
 * copies it back in a second pass. The fixed Presets table feeds the two public lists, which are
 * filled and cleared together so that their indexes match.
 */
#include "imagecore/PxConvolve.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxRows_p.h"

std::vector<TPxConvolution3x3> ConvolutionPresets;
QStringList ConvolutionPresetNames;

namespace {

struct TPreset {
  const char *Name;
  TPxConvolution3x3 Kernel;
};

const TPreset Presets[] = {
    {"None", {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 0}},
    {"Blur", {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9}},
    {"Edges", {{1, 1, 1, 1, -8, 1, 1, 1, 1}, 1}},
    {"Emboss", {{-1, 0, 1, -1, 1, 1, -1, 0, 1}, 1}},
    {"High Pass 1", {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1}},
    {"High Pass 2", {{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1}},
    {"High Pass 3", {{1, -2, 1, -2, 5, -2, 1, -2, 1}, 1}},
    {"Low Pass 1", {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 10}},
    {"Low Pass 2", {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16}},
};

} // namespace

void InitConvolutionPresets() {
  // Clearing first keeps a repeated call from adding the presets twice.
  FreeConvolutionPresets();
  for (const TPreset &P : Presets) {
    ConvolutionPresets.push_back(P.Kernel);
    ConvolutionPresetNames.append(QString::fromLatin1(P.Name));
  }
}

void FreeConvolutionPresets() {
  ConvolutionPresets.clear();
  ConvolutionPresetNames.clear();
}

const TPxConvolution3x3 &BlurPreset() {
  // Tied to the table order: "Blur" must stay the second entry of Presets.
  return Presets[1].Kernel;
}

void Convolve3x3Gray(TPxBitmap *Bitmap, const TPxConvolution3x3 &Kernel, int X1, int Y1, int X2, int Y2) {
  if (!Bitmap || Bitmap->GetPixelFormat() != px8Gray || Bitmap->IsEmpty())
    return;
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2))
    return;
  // Products weight x value, one table of 256 per weight.
  std::vector<int32_t> Table(9 * 256);
  for (int K = 0; K < 9; ++K)
    for (int V = 0; V < 256; ++V)
      Table[K * 256 + V] = Kernel.Weights[K] * V;
  const int64_t Divisor = Kernel.Divisor == 0 ? 1 : Kernel.Divisor;
  // Results go to a separate plane so every pixel reads unchanged neighbours.
  const int RW = X2 - X1;
  std::vector<uint8_t> Out(static_cast<size_t>(RW) * (Y2 - Y1));
  {
    TPxRows Rows(Bitmap, pxaRead);
    for (int Y = Y1; Y < Y2; ++Y) {
      // Neighbours are limited by the image, not the rectangle, so pixels just outside the
      // rectangle still count. At the image border the edge row or column is repeated.
      const uint8_t *Lines[3] = {Rows[std::max(Y - 1, 0)], Rows[Y], Rows[std::min(Y + 1, H - 1)]};
      uint8_t *O = Out.data() + static_cast<int64_t>(Y - Y1) * RW;
      for (int X = X1; X < X2; ++X) {
        const int Cols[3] = {std::max(X - 1, 0), X, std::min(X + 1, W - 1)};
        int64_t Sum = 0;
        for (int J = 0; J < 3; ++J)
          for (int I = 0; I < 3; ++I)
            Sum += Table[(J * 3 + I) * 256 + Lines[J][Cols[I]]];
        // The sign is dropped before dividing: "Edges" on a lone 10 among zeros sums to -80 and
        // gives 80. "Low Pass 1" on an even 100 gives 900 / 10 = 90.
        O[X - X1] = static_cast<uint8_t>(std::clamp<int64_t>(std::llabs(Sum) / Divisor, 0, 255));
      }
    }
  }
  // Write access is opened only after the block above has ended the read access.
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  for (int Y = Y1; Y < Y2; ++Y)
    std::memcpy(Bitmap->GetScanline(Y) + X1, Out.data() + static_cast<int64_t>(Y - Y1) * RW,
                static_cast<size_t>(RW));
}
