#pragma once
// TPxQuantizer: builds a palette of at most NColors colours for one TPxBitmap and maps colours to
// palette indices. Exact colours (in first-seen order) when a pxRGB24 image has no more than
// NColors; otherwise a box-splitting quantizer (at most 256 entries). Grey images get a grey
// ramp, px8Palette images their own palette.
// The source is not owned and must outlive the quantizer. NColors below 1 raises
// EInvalidArgument.

#include <cstdint>
#include <memory>
#include <vector>

#include "imagecore/PxDefs.h"

class TPxBitmap;
class TPxBoxQuantizer;

class TPxQuantizer {
public:
  // Writes the palette into Palette (room for NColors entries, or nullptr); entries it does not
  // produce keep their values.
  TPxQuantizer(TPxBitmap *Bitmap, int NColors, TPxPixelBGR24 *Palette);
  ~TPxQuantizer();
  TPxQuantizer(const TPxQuantizer &) = delete;
  TPxQuantizer &operator=(const TPxQuantizer &) = delete;

  // The palette index of a colour: its place among the exact colours (-1 when absent); for grey
  // images Trunc(R * NColors / 256); the box's index; for a px8Palette source the first identical
  // entry (the palette size when none); else 0.
  int RGBIndex(const TPxPixelBGR24 &Color);

  bool Gray() const { return FGray; }
  int NColors() const { return FNColors; }

private:
  TPxBitmap *FSource;
  bool FGray = false;
  std::unique_ptr<TPxBoxQuantizer> FBoxQuantizer;
  bool FHasExactColors = false;
  std::vector<TPxPixelBGR24> FExactColors;
  // Open-addressing map colour (red << 16 | green << 8 | blue) -> index of the exact colours.
  std::vector<uint32_t> FKeys;
  std::vector<int32_t> FIndices;
  int FNColors;
};
