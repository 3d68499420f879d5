// TPxBitmap: conversion between pixel formats.
#include "PxBitmap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxBlackWhite.h"
#include "imagecore/PxConvertRows.h"
#include "imagecore/PxPixelRead_p.h"
#include "imagecore/PxQuantizer.h"
#include "platform/Bitmap.h"
#include "platform/base/Exceptions.h"

namespace {

// One row of W pixels from source format S into destination format D; returns the bytes
// written. px8Palette destinations get the index (grey level, or the bit of a px1Bit source).
template <TPxPixelFormatId S>
int ConvertRowFrom(TPxPixelFormatId D, const uint8_t *Src, uint8_t *Dst, int W, const TPxPixelBGR24 *Pal) {
  using R = TPxRead<S>;
  // Each case returns the bytes it wrote rather than W, because the caller clears the row from
  // that offset on.
  switch (D) {
  case px8Palette:
    // A px1Bit source keeps its bit as index 0 or 1, matching the palette ConvertPixelsFrom sets
    // up, where entry 1 is white. Other sources fall through and store their grey level, which is
    // also its index in a grey ramp.
    if constexpr (S == px1Bit) {
      for (int X = 0; X < W; ++X)
        Dst[X] = IsBitSet(Src, X) ? 1 : 0;
      return W;
    }
    [[fallthrough]];
  case px8Gray:
    for (int X = 0; X < W; ++X)
      Dst[X] = R::Gray8(Src, X, Pal);
    return W;
  case px16Gray:
    for (int X = 0; X < W; ++X)
      PxStore<uint16_t>(Dst + 2 * X, R::Gray16(Src, X, Pal));
    return 2 * W;
  case pxRGB24:
    for (int X = 0; X < W; ++X)
      PxStore(Dst + 3 * X, R::BGR(Src, X, Pal));
    return 3 * W;
  case px32f:
    for (int X = 0; X < W; ++X)
      PxStore<float>(Dst + 4 * X, R::Float(Src, X, Pal));
    return 4 * W;
  case pxCMYK:
    // The constexpr test keeps the CMYK store out of the other instantiations. They return 0, and
    // GoesThroughRGB24 sends such pairs through pxRGB24 beforehand.
    if constexpr (S == pxRGB24) {
      for (int X = 0; X < W; ++X)
        PxStore<uint32_t>(Dst + 4 * X, PixelToCMYK(R::BGR(Src, X, Pal)));
      return 4 * W;
    }
    return 0;
  case pxRGB48:
    for (int X = 0; X < W; ++X)
      PxStore(Dst + 6 * X, R::RGB48(Src, X, Pal));
    return 6 * W;
  default: return 0;
  }
}

// Turns the run-time source format into a template argument, so the format is chosen once a row
// and not once a pixel. A result of 0 means the pair is not handled here, and the caller then
// zeroes the whole row.
int ConvertRow(TPxPixelFormatId S, TPxPixelFormatId D, const uint8_t *Src, uint8_t *Dst, int W,
               const TPxPixelBGR24 *Pal) {
  switch (S) {
  case px1Bit: return ConvertRowFrom<px1Bit>(D, Src, Dst, W, Pal);
  case px8Palette: return ConvertRowFrom<px8Palette>(D, Src, Dst, W, Pal);
  case px8Gray: return ConvertRowFrom<px8Gray>(D, Src, Dst, W, Pal);
  case px16Gray: return ConvertRowFrom<px16Gray>(D, Src, Dst, W, Pal);
  case pxRGB24: return ConvertRowFrom<pxRGB24>(D, Src, Dst, W, Pal);
  case px32f: return ConvertRowFrom<px32f>(D, Src, Dst, W, Pal);
  case pxRGB48: return ConvertRowFrom<pxRGB48>(D, Src, Dst, W, Pal);
  case pxCMYK: // decoded only to pxRGB24; other targets go through it
    if (D != pxRGB24)
      return 0;
    for (int X = 0; X < W; ++X)
      PxStore(Dst + 3 * X, TPxRead<pxCMYK>::BGR(Src, X, Pal));
    return 3 * W;
  default: return 0;
  }
}

// Pairs that convert the source in place to pxRGB24 first and go on from there.
bool GoesThroughRGB24(TPxPixelFormatId S, TPxPixelFormatId D, int BlackWhiteConversion) {
  if (S == pxNoFormat || D == pxNoFormat || S == D)
    return false;
  // Black and white targets take the detour for two pairs: pxCMYK when dithering (mode 0) and
  // pxRGB48 when thresholding (mode 1).
  if (D == px1Bit)
    return (BlackWhiteConversion == 0 && S == pxCMYK) || (BlackWhiteConversion == 1 && S == pxRGB48);
  if (S == pxCMYK)
    return D != pxRGB24;
  if (D == pxCMYK)
    return S != pxRGB24;
  return S == pxRGB48 && D == px8Palette;
}

// A range test, so it depends on the order of the enum: accepted formats must lie between px1Bit
// and pxRGB48.
bool ValidFormat(TPxPixelFormatId F) {
  return F >= px1Bit && F <= pxRGB48;
}

} // namespace

// Fills this already allocated bitmap from a Source of the same size. Source is not left as it
// was: it may be turned into pxRGB24 and can lose its alpha channel, which is why ConvertTo passes
// a temporary.
void TPxBitmap::ConvertPixelsFrom(TPxBitmap *Source) {
  if (!Source || Source == this || FLocation == pxTBitmap)
    return;
  if (Source->GetWidth() != GetWidth() || Source->GetHeight() != GetHeight())
    return;
  const TPxPixelFormatId SF = Source->GetPixelFormat(), DF = GetPixelFormat();
  if (GoesThroughRGB24(SF, DF, FBlackWhiteConversion)) {
    // The recursion goes one level deep, since GoesThroughRGB24 is false for a pxRGB24 source. For
    // px8Gray to pxCMYK, Source first becomes pxRGB24 and the second call then writes the CMYK
    // rows.
    Source->ConvertTo(pxRGB24);
    ConvertPixelsFrom(Source);
    return;
  }
  if (SF != DF && SF != pxNoFormat && DF != pxNoFormat && !IsEmpty()) {
    const int W = FWidth, H = FHeight;
    if (DF == px1Bit) {
      if (FBlackWhiteConversion == 0)
        DitherBitmapToBW(Source, this);
      else if (FBlackWhiteConversion == 1)
        ConvertToBlackWhite(Source, this, BWThresholdMean);
    } else if (DF == px8Palette && SF == pxRGB24) {
      // The palette holds 256 entries, so no more colours are asked for.
      TPxPixelBGR24 Pal[256] = {};
      TPxQuantizer Quantizer(Source, std::clamp(FQuantizeColors, 1, 256), Pal);
      std::copy(std::begin(Pal), std::end(Pal), FPalette.get());
      TPxAccessScope SS(Source, pxaRead), SD(this, pxaWrite);
      for (int Y = 0; Y < H; ++Y) {
        const uint8_t *S = Source->GetScanline(Y);
        uint8_t *D = GetScanline(Y);
        for (int X = 0; X < W; ++X)
          D[X] =
              static_cast<uint8_t>(std::clamp(Quantizer.RGBIndex(PxLoad<TPxPixelBGR24>(S + 3 * X)), 0, 255));
        // Rows can be longer than their pixels: with W = 5 and FRowLen = 8, the three padding
        // bytes are cleared.
        std::memset(D + W, 0, static_cast<size_t>(FRowLen - W));
      }
    } else {
      if (DF == px8Palette) {
        for (int I = 0; I < 256; ++I) {
          const auto V = static_cast<uint8_t>(I);
          FPalette[I] = SF == px1Bit ? (I == 1 ? PxBGR(255, 255, 255) : TPxPixelBGR24{}) : PxBGR(V, V, V);
        }
      }
      const TPxPixelBGR24 *Pal = Source->Palette();
      TPxAccessScope SS(Source, pxaRead), SD(this, pxaWrite);
      for (int Y = 0; Y < H; ++Y) {
        uint8_t *D = GetScanline(Y);
        const int Used = ConvertRow(SF, DF, Source->GetScanline(Y), D, W, Pal);
        std::memset(D + Used, 0, static_cast<size_t>(FRowLen - Used));
      }
    }
    FFull = false;
  }
  // Reached even when the formats were equal and no pixels were converted. A bitmap that is itself
  // an alpha channel takes none, and Source then keeps its own.
  if (!FIsAlphaChannel && Source->FAlphaChannel)
    FAlphaChannel = std::move(Source->FAlphaChannel);
}

void TPxBitmap::ConvertTo(TPxPixelFormatId Format) {
  if (!ValidFormat(Format))
    throw EInvalidArgument(QStringLiteral("Invalid pixel format %1").arg(int(Format)));
  if (FLocation == pxTBitmap) {
    ConvertTBitmapTo(Format);
    return;
  }
  // The same format would come back without pixels: nothing to do.
  if (Format == FPixelFormat)
    return;
  // Read before MoveContentTo, which resets these fields to zero and pxNoFormat.
  const int W = FWidth, H = FHeight;
  const bool HadFormat = FPixelFormat != pxNoFormat;
  TPxBitmap Tmp;
  Tmp.SetFileThreshold(FFileThreshold);
  MoveContentTo(&Tmp);
  try {
    Allocate(W, H, Format);
    if (HadFormat)
      ConvertPixelsFrom(&Tmp);
  } catch (...) {
    // Nothing is lost: the content goes back (possibly already as pxRGB24).
    Tmp.MoveContentTo(this);
    throw;
  }
}

void TPxBitmap::SetPixelFormat(TPxPixelFormatId Format) {
  if (Format != GetPixelFormat())
    ConvertTo(Format);
}

// The platform bitmap keeps 1-, 8- and 24-bit pixels. 1 <-> 24 bits are converted on it; other
// pairs go through a memory copy and back.
void TPxBitmap::ConvertTBitmapTo(TPxPixelFormatId Format) {
  CheckTBitmapFormat(Format);
  // The platform bitmap may have been changed from outside, so FPixelFormat is refreshed before it
  // is compared with the target.
  SyncWithTBitmap();
  const TPxPixelFormatId Target = Format == px16Gray ? px8Gray : Format;
  if (Target == FPixelFormat && FTBitmap)
    return;
  EnsureTBitmap()->EndPaint();
  if (FTBitmap->Empty()) {
    FTBitmap->SetPixelFormat(TBitmapFormatOf(Target));
  } else if (FPixelFormat == px1Bit && Target == pxRGB24) {
    // ExpandMonoTBitmap writes into FTBitmap, so the 1-bit pixels are read from a separate copy.
    const std::unique_ptr<TBitmap> Copy = CopyTBitmap(FTBitmap);
    ExpandMonoTBitmap(Copy.get(), FTBitmap);
  } else if (FPixelFormat == pxRGB24 && Target == px1Bit &&
             (FBlackWhiteConversion == 0 || FBlackWhiteConversion == 1)) {
    TPxBitmap Wrap;
    Wrap.SetFileThreshold(FFileThreshold);
    // Wrap only borrows FTBitmap, so the black and white routine works directly on this object's
    // platform bitmap. The fields here are stale until TakeTBitmapFormat runs below.
    Wrap.EncapsulateTBitmap(FTBitmap, false);
    if (FBlackWhiteConversion == 0)
      DitherToBW(&Wrap);
    else
      ThresholdToMono(&Wrap, BWThresholdMean);
  } else {
    // AssignImage does not bring over the quantizer, threshold and black-and-white settings, so
    // they are set by hand before ConvertTo uses them.
    TPxBitmap Mem;
    Mem.SetFileThreshold(FFileThreshold);
    Mem.SetQuantizeColors(FQuantizeColors);
    Mem.AssignImage(this);
    Mem.SetBlackWhiteConversion(FBlackWhiteConversion);
    Mem.ConvertTo(Target);
    AssignImage(&Mem);
  }
  // Set before TakeTBitmapFormat, which looks at FPixelFormat to tell px8Gray from px8Palette when
  // the bitmap has 8 bits. Dropping the palette makes it read the colour table again instead of
  // keeping the old colours.
  FPixelFormat = Target;
  FPalette.reset();
  FPaletteCount = 0;
  TakeTBitmapFormat();
}
