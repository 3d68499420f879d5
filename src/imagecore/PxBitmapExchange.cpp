// TPxBitmap: exchange with platform bitmaps, DIB bitmaps and masks.
#include "PxBitmap.h"

#include <algorithm>
#include <cstring>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxBitmap_p.h"
#include "imagecore/PxDibbitmap.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxNumbers.h"
#include "platform/Bitmap.h"
#include "platform/base/Exceptions.h"

void TPxBitmap::Assign(TBitmap *Source) {
  CopyFromTBitmap(Source);
}

void TPxBitmap::CopyFromTBitmap(TBitmap *Bitmap) {
  if (!Bitmap)
    return;
  if (FLocation == pxTBitmap) {
    // When handed its own platform bitmap there is nothing to copy, and just the fields are
    // refreshed.
    if (Bitmap != EnsureTBitmap())
      CopyBitmapScanlines(Bitmap, FTBitmap);
    // TakeTBitmapFormat loads the colour table when FPalette is null, so the old palette has to go
    // first.
    FPalette.reset();
    FPaletteCount = 0;
    TakeTBitmapFormat();
    return;
  }
  Bitmap->EndPaint();
  const int W = Bitmap->Width(), H = Bitmap->Height();
  const int SrcLen = Bitmap->BytesPerLine();
  const QList<QRgb> Table = Bitmap->ColorTable();
  // The colour table may be shorter than Count; entries past its end are left as Allocate made
  // them.
  auto ReadPalette = [&](int Count) {
    for (int I = 0; I < std::min<int>(Count, Table.size()); ++I)
      FPalette[I] = PxBGR(qRed(Table[I]), qGreen(Table[I]), qBlue(Table[I]));
  };
  const TPixelFormat PF = Bitmap->PixelFormat();
  switch (PF) {
  case pf1bit:
    // px1Bit has no palette, so a two-coloured 1-bit bitmap is widened to px8Palette, with its
    // bits stored as indexes 0 and 1 and its two colours kept.
    Allocate(W, H, Bitmap->Monochrome() ? px1Bit : px8Palette);
    if (FPixelFormat == px8Palette)
      ReadPalette(2);
    break;
  case pf8bit:
    Allocate(W, H, px8Palette);
    ReadPalette(256);
    break;
  case pf15bit:
  case pf16bit:
  case pf24bit:
  case pf32bit: Allocate(W, H, pxRGB24); break;
  // Returns before Allocate, so the present content stays.
  default: return; // device-dependent or custom formats are not read
  }
  if (IsEmpty())
    return;
  TPxAccessScope Scope(this, pxaWrite);
  for (int Y = 0; Y < H; ++Y) {
    const uint8_t *S = Bitmap->ConstScanLine(Y);
    uint8_t *D = GetScanline(Y);
    // The two row lengths can differ, so the row is cleared first and the bytes not covered by the
    // copy stay zero.
    std::memset(D, 0, static_cast<size_t>(FRowLen));
    switch (PF) {
    case pf1bit:
      if (FPixelFormat == px1Bit)
        std::memcpy(D, S, static_cast<size_t>(std::min(FRowLen, SrcLen)));
      else
        for (int X = 0; X < W; ++X)
          D[X] = IsBitSet(S, X) ? 1 : 0;
      break;
    case pf8bit:
    case pf24bit: std::memcpy(D, S, static_cast<size_t>(std::min(FRowLen, SrcLen))); break;
    case pf15bit:
      for (int X = 0; X < W; ++X) {
        // Five bits a channel, shifted up to eight without filling the low bits: 31 becomes 248,
        // so full white arrives as 248, 248, 248.
        const uint16_t V = PxLoad<uint16_t>(S + 2 * X);
        PxStore(D + 3 * X,
                PxBGR(static_cast<uint8_t>(((V >> 10) & 31) << 3), static_cast<uint8_t>(((V >> 5) & 31) << 3),
                      static_cast<uint8_t>((V & 31) << 3)));
      }
      break;
    case pf16bit:
      for (int X = 0; X < W; ++X) {
        // Green has six bits here and is shifted by two, so its top value 63 becomes 252, while
        // red and blue end at 248.
        const uint16_t V = PxLoad<uint16_t>(S + 2 * X);
        PxStore(D + 3 * X,
                PxBGR(static_cast<uint8_t>((V >> 11) << 3), static_cast<uint8_t>(((V >> 5) & 63) << 2),
                      static_cast<uint8_t>((V & 31) << 3)));
      }
      break;
    case pf32bit:
      // The fourth byte of each pixel is dropped and does not reach the alpha channel.
      for (int X = 0; X < W; ++X)
        std::memcpy(D + 3 * X, S + 4 * X, 3);
      break;
    default: break;
    }
  }
  FFull = false;
}

void TPxBitmap::CopyToTBitmap(TBitmap *Bitmap) {
  if (!Bitmap)
    return;
  // The two unsupported formats throw before Bitmap is touched, so the caller's bitmap survives
  // the error.
  const TPxPixelFormatId F = GetPixelFormat();
  if (F == pxCMYK)
    throw EInvalidOperation(QStringLiteral("CMYK to TBitmap not supported"));
  if (F == pxRGB48)
    throw EInvalidOperation(QStringLiteral("RGB48 to TBitmap not supported"));
  if (Bitmap == FTBitmap)
    return;
  QList<QRgb> Table;
  TPixelFormat PF = pf24bit;
  switch (F) {
  case px1Bit:
    PF = pf1bit;
    Table = MonoColorTable();
    break;
  case px8Palette:
    PF = pf8bit;
    for (int I = 0; I < 256; ++I) {
      const TPxPixelBGR24 C = GetPaletteColor(I);
      Table.append(qRgb(C.r, C.g, C.b));
    }
    break;
  case px8Gray:
  case px16Gray:
  case px32f:
    // All three grey formats end as 8-bit indexes into a grey ramp, where index and level are the
    // same.
    PF = pf8bit;
    for (int I = 0; I < 256; ++I)
      Table.append(qRgb(I, I, I));
    break;
  default: break;
  }
  // Emptied before the format change, so the old pixels need not be converted just to be
  // overwritten.
  Bitmap->SetSize(0, 0);
  Bitmap->SetPixelFormat(PF);
  if (IsEmpty() || F == pxNoFormat) {
    // An image without pixels leaves a 1 x 1 bitmap behind, not an empty one.
    Bitmap->SetSize(1, 1);
    return;
  }
  Bitmap->SetSize(FWidth, FHeight);
  if (!Table.isEmpty())
    Bitmap->SetColorTable(Table);
  const int Len = std::min(FRowLen, Bitmap->BytesPerLine());
  TPxAccessScope Scope(this, pxaRead);
  for (int Y = 0; Y < FHeight; ++Y) {
    const uint8_t *S = GetScanline(Y);
    uint8_t *D = Bitmap->ScanLine(Y);
    if (F == px16Gray) {
      // Keeps the high byte: 65535 gives 255 and 0x80FF gives 128.
      for (int X = 0; X < FWidth; ++X)
        D[X] = static_cast<uint8_t>(PxLoad<uint16_t>(S + 2 * X) >> 8);
    } else if (F == px32f) {
      // Cut off, not rounded: 0.5 gives 127. Values outside 0 to 1 are clamped after scaling, so
      // 1.2 gives 306 and then 255.
      for (int X = 0; X < FWidth; ++X)
        D[X] = static_cast<uint8_t>(std::clamp(TruncToInt32(PxLoad<float>(S + 4 * X) * 255.0), 0, 255));
    } else {
      std::memcpy(D, S, static_cast<size_t>(Len));
    }
  }
}

void TPxBitmap::CopyFromDibBitmap(TPxDibbitmap *Dib) {
  if (!Dib || Dib->GetWidth() <= 0 || Dib->GetHeight() <= 0)
    return;
  const int W = Dib->GetWidth(), H = Dib->GetHeight(), Bits = Dib->GetBitCount();
  if (FLocation == pxTBitmap) {
    ReshapeTBitmap(W, H, Bits == 1 ? px1Bit : pxRGB24);
  } else {
    // An 8-bit DIB is taken as grey levels; no palette is read from it.
    Allocate(W, H, Bits == 1 ? px1Bit : Bits == 8 ? px8Gray : pxRGB24);
  }
  const int Len = std::min(FRowLen, Dib->GetRowLen());
  TPxAccessScope Scope(this, pxaWrite);
  for (int Y = 0; Y < H; ++Y) {
    uint8_t *D = GetScanline(Y);
    std::memcpy(D, Dib->GetScanline(Y), static_cast<size_t>(Len));
    std::memset(D + Len, 0, static_cast<size_t>(FRowLen - Len));
  }
}

void TPxBitmap::CopyFromMask(TPxMask *Mask) {
  // With no mask the bitmap keeps its size and is filled with 255 instead of being emptied.
  if (!Mask) {
    Fill(255);
    return;
  }
  if (Mask->BitsPerPixel() != 1 && Mask->BitsPerPixel() != 8)
    return;
  Allocate(Mask->Width(), Mask->Height(), Mask->BitsPerPixel() == 1 ? px1Bit : px8Gray);
  if (IsEmpty())
    return;
  const int Len = std::min(FRowLen, Mask->RowLength());
  TPxAccessScope Scope(this, pxaWrite);
  for (int Y = 0; Y < FHeight; ++Y) {
    uint8_t *D = GetScanline(Y);
    std::memcpy(D, Mask->GetScanline(Y), static_cast<size_t>(Len));
    std::memset(D + Len, 0, static_cast<size_t>(FRowLen - Len));
  }
  // Set after the rows are copied, when the pixels match those the mask's own flag describes.
  FFull = Mask->Full();
}

void TPxBitmap::CopyToMask(TPxMask *Mask) {
  if (!Mask)
    return;
  const TPxPixelFormatId F = GetPixelFormat();
  // These are the two formats CopyFromMask produces; for others the mask is left alone.
  if (F != px1Bit && F != px8Gray)
    return;
  Mask->Allocate(FWidth, FHeight, F == px1Bit ? 1 : 8);
  if (Mask->Width() == 0)
    return;
  // The mask may pad its rows differently, so the shorter length limits the copy on both sides.
  const int Len = std::min(FRowLen, Mask->RowLength());
  TPxAccessScope Scope(this, pxaRead);
  for (int Y = 0; Y < FHeight; ++Y)
    std::memcpy(Mask->GetScanline(Y), GetScanline(Y), static_cast<size_t>(Len));
  Mask->SetFull(FFull);
  // The box must describe the copied pixels, or the mask reads as empty.
  Mask->UpdateBounds();
}
