/*
 * Sorts a source image into one of several palette strategies on construction, then answers colour
 * lookups with the strategy chosen. A non-grey 24-bit image is scanned into a hash map of its
 * distinct colours; if they outnumber the limit, the map is dropped and a box quantizer takes
 * over. Grey and palette images need no scan: their lookups come from arithmetic or from the
 * source's own palette, which is read again on each call.
 */
#include "PxQuantizer.h"

#include <algorithm>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxBoxQuantizer_p.h"
#include "platform/base/Exceptions.h"

namespace {

constexpr uint32_t NoKey = 0xFFFFFFFFu; // never a 24-bit colour

uint32_t ColorKey(const TPxPixelBGR24 &C) {
  return (uint32_t(C.r) << 16) | (uint32_t(C.g) << 8) | C.b;
}

// The mask only works because table sizes are powers of two: 64 at first, then doubled.
size_t Slot(uint32_t Key, size_t Mask) {
  return static_cast<size_t>((Key * 2654435761u) ^ (Key >> 13)) & Mask;
}

// Index of Key in the map, or the empty slot where it belongs.
size_t Probe(const std::vector<uint32_t> &Keys, uint32_t Key) {
  const size_t Mask = Keys.size() - 1;
  size_t I = Slot(Key, Mask);
  // Linear probing with wrap-around. It ends because the constructor keeps at least half of the
  // slots empty.
  while (Keys[I] != NoKey && Keys[I] != Key)
    I = (I + 1) & Mask;
  return I;
}

} // namespace

TPxQuantizer::TPxQuantizer(TPxBitmap *Bitmap, int NColors, TPxPixelBGR24 *Palette)
    : FSource(Bitmap), FNColors(NColors) {
  if (NColors < 1)
    throw EInvalidArgument(QStringLiteral("A palette needs at least one colour"));
  if (!Bitmap)
    throw EInvalidArgument(QStringLiteral("No image to build a palette from"));
  FGray = BitmapIsGray(Bitmap);
  const TPxPixelFormatId Format = Bitmap->GetPixelFormat();
  if (!FGray && Format == pxRGB24) {
    // Exact colours, first seen first, abandoned once there are more than NColors.
    FKeys.assign(64, NoKey);
    FIndices.assign(64, 0);
    bool TooMany = false;
    const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
    uint32_t Last = NoKey;
    TPxAccessScope Scope(Bitmap, pxaRead);
    for (int Y = 0; Y < H && !TooMany; ++Y) {
      const uint8_t *P = Bitmap->GetScanline(Y);
      for (int X = 0; X < W; ++X, P += 3) {
        const TPxPixelBGR24 C{P[0], P[1], P[2]};
        const uint32_t Key = ColorKey(C);
        // A run of equal pixels costs one lookup. Last starts as NoKey, which no pixel can equal,
        // so the first pixel is always looked up.
        if (Key == Last)
          continue;
        Last = Key;
        size_t I = Probe(FKeys, Key);
        if (FKeys[I] == Key)
          continue;
        // Tested before inserting, so an image with exactly NColors colours still counts as exact.
        if (static_cast<int64_t>(FExactColors.size()) >= NColors) {
          TooMany = true;
          break;
        }
        // Keeps the table at most half full: with 64 slots, the 33rd colour gives 66 > 64 and
        // doubles it to 128.
        if ((FExactColors.size() + 1) * 2 > FKeys.size()) {
          std::vector<uint32_t> Keys(FKeys.size() * 2, NoKey);
          std::vector<int32_t> Indices(Keys.size(), 0);
          for (size_t J = 0; J < FKeys.size(); ++J)
            if (FKeys[J] != NoKey) {
              const size_t K = Probe(Keys, FKeys[J]);
              Keys[K] = FKeys[J];
              Indices[K] = FIndices[J];
            }
          FKeys.swap(Keys);
          FIndices.swap(Indices);
          // The slot found earlier belongs to the old table, so the key is probed again in the new
          // one.
          I = Probe(FKeys, Key);
        }
        FKeys[I] = Key;
        FIndices[I] = static_cast<int32_t>(FExactColors.size());
        FExactColors.push_back(C);
      }
    }
    if (TooMany) {
      FExactColors = {};
      FKeys = {};
      FIndices = {};
      FBoxQuantizer = std::make_unique<TPxBoxQuantizer>(Bitmap, NColors, Palette);
    } else {
      FHasExactColors = true;
      if (Palette)
        std::copy(FExactColors.begin(), FExactColors.end(), Palette);
    }
  } else if (Format == px8Palette) {
    if (Palette)
      for (int I = 0; I < std::min(NColors, Bitmap->GetPaletteCount()); ++I)
        Palette[I] = Bitmap->GetPaletteColor(I);
  } else if (FGray && Palette) {
    for (int I = 0; I < NColors; ++I) {
      // With 16 colours the step is 16, so the ramp runs 0, 16, ... 240 and does not reach 255.
      const auto V = static_cast<uint8_t>(static_cast<int64_t>(256.0 / NColors * I));
      Palette[I] = PxBGR(V, V, V);
    }
  }
}

TPxQuantizer::~TPxQuantizer() = default;

int TPxQuantizer::RGBIndex(const TPxPixelBGR24 &Color) {
  if (FHasExactColors) {
    if (FKeys.empty())
      return -1;
    const uint32_t Key = ColorKey(Color);
    const size_t I = Probe(FKeys, Key);
    return FKeys[I] == Key ? FIndices[I] : -1;
  }
  // Red stands for the grey level. With 16 colours, 200 gives 3200 / 256 = 12; even 255 stays
  // below FNColors.
  if (FGray)
    return static_cast<int>(static_cast<int64_t>(Color.r) * FNColors / 256);
  if (FBoxQuantizer)
    return FBoxQuantizer->Index(Color);
  if (FSource->GetPixelFormat() == px8Palette) {
    const int Count = FSource->GetPaletteCount();
    for (int I = 0; I < Count; ++I)
      if (FSource->GetPaletteColor(I) == Color)
        return I;
    return Count;
  }
  return 0;
}
