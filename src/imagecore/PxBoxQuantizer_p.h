#pragma once
// TPxBoxQuantizer: the box-splitting quantizer behind TPxQuantizer. A 32 x 32 x 32 histogram of
// 5-bit colour cells is cut into at most 256 boxes by repeatedly splitting the box of largest
// error; the box means become the palette, refined to the true means of the pixels mapped to
// each entry. Sizes are 32-bit and pixel counts 64-bit.

#include <array>
#include <cstdint>
#include <vector>

#include "imagecore/PxDefs.h"

class TPxBitmap;

class TPxBoxQuantizer {
public:
  static constexpr int MaxBoxes = 256;

  // Analyses Source (pxRGB24) into at most MaxColors boxes (kept within 1..256) and writes one
  // palette entry per box into Palette (nullptr: none); later entries are left alone.
  TPxBoxQuantizer(TPxBitmap *Source, int MaxColors, TPxPixelBGR24 *Palette);

  static int Cell(const TPxPixelBGR24 &C) { return (C.r >> 3) * 1024 + (C.g >> 3) * 32 + (C.b >> 3); }
  int Index(const TPxPixelBGR24 &C) const { return FCellMap[Cell(C)]; }
  int BoxCount() const { return FBoxCount; }

private:
  struct TBox {
    double Error = 0;
    double Mean[3] = {0, 0, 0}; // red, green, blue in cell units
    int64_t Count = 0;
    int64_t Hist[3][32] = {};
    int Lo[3] = {0, 0, 0}; // inclusive
    int Hi[3] = {0, 0, 0}; // exclusive
  };

  void BuildHistogram();
  void Statistics(TBox &B) const;
  bool SplitAxis(const TBox &B, int Axis, TBox &Lower, TBox &Upper) const;
  bool SplitBox(int Index, int NewIndex);
  void Shrink(TBox &B) const;
  void Refine(TPxPixelBGR24 *Palette);

  TPxBitmap *FSource;
  std::vector<uint32_t> FHistogram; // 32768 cells
  std::vector<TBox> FBoxes;
  std::vector<uint8_t> FCellMap; // 32768 box indices
  int64_t FPixelCount = 0;
  int FMaxColors = 1;
  int FBoxCount = 0;
  int FWidth = 0;
  int FHeight = 0;
};
