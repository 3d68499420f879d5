// TPxBitmap: moving content between storage locations and following the platform bitmap.
#include "PxBitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "imagecore/PxBitmap_p.h"
#include "imagecore/PxFileBuffer.h"
#include "imagecore/PxNumbers.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/base/Exceptions.h"

// Hands over the storage without copying pixels and leaves this bitmap empty. FLocation,
// FRowAlignment and the black-and-white mode stay here as well as going to Dest, so a following
// Allocate works under the same settings. Called the other way round, it undoes a failed change.
void TPxBitmap::MoveContentTo(TPxBitmap *Dest) {
  if (!Dest || Dest == this)
    return;
  Dest->FreeImage(true);
  Dest->FWidth = std::exchange(FWidth, 0);
  Dest->FHeight = std::exchange(FHeight, 0);
  Dest->FBitCount = std::exchange(FBitCount, 0);
  Dest->FRowLen = std::exchange(FRowLen, 0);
  Dest->FPixelFormat = std::exchange(FPixelFormat, pxNoFormat);
  // Raw pointers are cleared here as they are passed on, so that one object holds the storage.
  // FCurrentRow and FRowCache point into that storage and must travel with it.
  Dest->FBits = std::exchange(FBits, nullptr);
  Dest->FMemory = std::exchange(FMemory, nullptr);
  Dest->FCurrentRow = std::exchange(FCurrentRow, nullptr);
  Dest->FPalette = std::move(FPalette);
  Dest->FPaletteCount = std::exchange(FPaletteCount, 0);
  Dest->FAlphaChannel = std::move(FAlphaChannel);
  Dest->FIsAlphaChannel = FIsAlphaChannel;
  Dest->FTBitmap = std::exchange(FTBitmap, nullptr);
  Dest->FRowCache = std::exchange(FRowCache, {});
  Dest->FLocation = FLocation;
  Dest->FFull = std::exchange(FFull, false);
  Dest->FTBitmapBorrowed = std::exchange(FTBitmapBorrowed, false);
  Dest->FMemoryBorrowed = std::exchange(FMemoryBorrowed, false);
  // This bitmap gets a fresh buffer rather than null, since other methods use FFileBuffer without
  // testing it.
  Dest->FFileBuffer = std::exchange(FFileBuffer, std::make_unique<TPxFileBuffer>());
  Dest->FMappedRows = std::exchange(FMappedRows, {});
  Dest->FBlackWhiteConversion = FBlackWhiteConversion;
  Dest->FRowAlignment = FRowAlignment;
}

// Copies the rows of a same-sized Source (min of the row lengths; the rest of a row zeroed).
// Narrow16Gray: Source is px16Gray and this px8Gray (word shr 8).
void TPxBitmap::CopyRowsFrom(TPxBitmap *Source, bool Narrow16Gray) {
  // When the sizes differ, the shared top left part is copied. Rows below it are not written here.
  const int Rows = std::min(FHeight, Source->FHeight);
  const int Len = std::min(FRowLen, Source->FRowLen);
  const int Width = std::min(FWidth, Source->FWidth);
  if (Len <= 0)
    return;
  TPxAccessScope SS(Source, pxaRead), SD(this, pxaWrite);
  for (int Y = 0; Y < Rows; ++Y) {
    const uint8_t *S = Source->GetScanline(Y);
    uint8_t *D = GetScanline(Y);
    if (Narrow16Gray) {
      for (int X = 0; X < Width; ++X)
        D[X] = static_cast<uint8_t>(PxLoad<uint16_t>(S + 2 * X) >> 8);
      // The rest is counted from Width, not Len, because one destination byte stands for two
      // source bytes.
      std::memset(D + Width, 0, static_cast<size_t>(FRowLen - Width));
    } else {
      std::memcpy(D, S, static_cast<size_t>(Len));
      std::memset(D + Len, 0, static_cast<size_t>(FRowLen - Len));
    }
  }
}

// Second half of a resize or a change of location: the caller has moved the content into Tmp, and
// this allocates anew and copies back what fits.
void TPxBitmap::RefillFrom(TPxBitmap &Tmp, int Width, int Height) {
  try {
    Allocate(Width, Height, Tmp.FPixelFormat);
    if (!IsEmpty()) {
      // Only a platform bitmap turns px16Gray into px8Gray.
      CopyRowsFrom(&Tmp, Tmp.FPixelFormat == px16Gray && FPixelFormat == px8Gray);
      for (int I = 0; I < std::min(FPaletteCount, Tmp.FPaletteCount); ++I)
        FPalette[I] = Tmp.FPalette[I];
      UpdateTBitmapPalette();
    }
  } catch (...) {
    // Nothing is lost: the content goes back where it was.
    Tmp.MoveContentTo(this);
    throw;
  }
  // Tmp keeps the alpha channel until the copy has succeeded, so the handler above can give
  // everything back.
  FIsAlphaChannel = Tmp.FIsAlphaChannel;
  FAlphaChannel = std::move(Tmp.FAlphaChannel);
  FFull = false;
}

void TPxBitmap::SetLocation(TPxStorageLocation NewLocation) {
  if (NewLocation == FLocation)
    return;
  // Checked while the content is still in place, before anything is moved.
  if (NewLocation == pxTBitmap)
    CheckTBitmapFormat(FPixelFormat);
  SyncWithTBitmap();
  TPxBitmap Tmp;
  MoveContentTo(&Tmp);
  // Has to stand between the two calls: MoveContentTo records the old location in Tmp, and
  // RefillFrom allocates in the new one.
  FLocation = NewLocation;
  RefillFrom(Tmp, Tmp.FWidth, Tmp.FHeight);
}

TPixelFormat TBitmapFormatOf(TPxPixelFormatId Format) {
  // Both 8-bit formats share pf8bit, so on the way back TakeTBitmapFormat needs FPixelFormat to
  // tell grey from palette.
  return Format == px1Bit ? pf1bit : Format == pxRGB24 ? pf24bit : pf8bit;
}

TBitmap *TPxBitmap::EnsureTBitmap() {
  if (!FTBitmap) {
    FTBitmap = new TBitmap;
    // A bitmap created here belongs to this object, unlike one passed to EncapsulateTBitmap.
    FTBitmapBorrowed = false;
  }
  return FTBitmap;
}

void TPxBitmap::ReshapeTBitmap(int Width, int Height, TPxPixelFormatId Format) {
  EnsureTBitmap();
  FTBitmap->SetSize(0, 0);
  FTBitmap->SetPixelFormat(TBitmapFormatOf(Format));
  FTBitmap->SetSize(Width, Height);
  // FPixelFormat is stored before TakeTBitmapFormat reads it; otherwise an 8-bit grey image could
  // come back as px8Palette.
  FPixelFormat = Format;
  FPalette.reset();
  FPaletteCount = 0;
  TakeTBitmapFormat();
}

TBitmap *TPxBitmap::GetVclBitmap() {
  // The content stays in the platform bitmap afterwards. Drawing through the returned object
  // changes pixels behind this class, which SyncWithTBitmap picks up later.
  SetLocation(pxTBitmap);
  return EnsureTBitmap();
}

TCanvas *TPxBitmap::GetCanvas() {
  return GetVclBitmap()->Canvas();
}

void TPxBitmap::EncapsulateTBitmap(TBitmap *Bitmap, bool FreeOld) {
  // Wrapping the bitmap already held must skip FreeImage; the alpha channel and the ownership flag
  // stay as they are.
  if (Bitmap && Bitmap == FTBitmap) {
    FLocation = pxTBitmap;
    TakeTBitmapFormat();
    return;
  }
  FreeImage(FreeOld);
  if (!Bitmap)
    return;
  FTBitmap = Bitmap;
  FTBitmapBorrowed = true;
  FLocation = pxTBitmap;
  TakeTBitmapFormat();
}

void TPxBitmap::EncapsulateMemory(void *Memory, int Width, int Height, TPxPixelFormatId PixelFormat,
                                  bool FreeOld) {
  // The pixels are used where they lie, without a copy. The caller's block must therefore hold
  // Height rows of the length computed from Width, the format and FRowAlignment.
  FreeImage(FreeOld);
  if (!Memory)
    return;
  const int Bits = PixelFormat <= pxRGB48 ? PxBitsPerPixel[PixelFormat] : 0;
  const int64_t Len = CalcRowLen(Width, Bits, FRowAlignment);
  // Tested on the 64-bit value, before the cast to int below could cut it.
  if (Len > std::numeric_limits<int32_t>::max())
    AllocationFailed(QStringLiteral("Image too large: %1 x %2").arg(Width).arg(Height));
  FWidth = Width;
  FHeight = Height;
  FPixelFormat = PixelFormat;
  FBitCount = Bits;
  FRowLen = static_cast<int>(Len);
  FBits = static_cast<uint8_t *>(Memory);
  FMemory = Memory;
  FMemoryBorrowed = true;
  FLocation = pxInMemory;
  if (PixelFormat == px8Palette) {
    // make_unique zeroes the array, so all colours are black until the caller sets them.
    FPalette = std::make_unique<TPxPixelBGR24[]>(256);
    FPaletteCount = 256;
  }
  FFull = false;
}

// Collects the row pointers of the platform bitmap. They hold until it is resized, converted or
// given other storage, so such steps must be followed by a rebuild.
void TPxBitmap::BuildScanlineCache() {
  if (!FTBitmap) {
    FRowCache.clear();
    return;
  }
  FTBitmap->EndPaint();
  const int H = FTBitmap->Height();
  FRowCache.assign(static_cast<size_t>(std::max(H, 0)), nullptr);
  for (int Y = 0; Y < H; ++Y)
    FRowCache[Y] = FTBitmap->ScanLine(Y);
}

// Size and format from the platform bitmap. Rows are read as 1, 8 or 24 bits only, so any other
// depth (what Qt usually hands out) is converted to 24 bits first.
void TPxBitmap::TakeTBitmapFormat() {
  FTBitmap->EndPaint();
  TPixelFormat PF = FTBitmap->PixelFormat();
  if (PF != pf1bit && PF != pf8bit && PF != pf24bit) {
    FTBitmap->SetPixelFormat(pf24bit);
    PF = pf24bit;
  }
  TPxPixelFormatId F = pxRGB24;
  if (PF == pf1bit)
    F = px1Bit;
  else if (PF == pf8bit)
    F = FIsAlphaChannel || FPixelFormat == px8Gray ? px8Gray : px8Palette;
  const int W = FTBitmap->Width(), H = FTBitmap->Height();
  FWidth = W;
  FHeight = H;
  FPixelFormat = F;
  FBitCount = PF == pf1bit ? 1 : PF == pf8bit ? 8 : 24;
  FRowLen = FTBitmap->Empty() ? 0 : FTBitmap->BytesPerLine();
  if (F == px8Palette) {
    // An existing palette is kept. Callers that want the colour table read again reset FPalette
    // first.
    if (!FPalette) {
      FPalette = std::make_unique<TPxPixelBGR24[]>(256);
      const QList<QRgb> Table = FTBitmap->ColorTable();
      for (int I = 0; I < std::min<int>(256, Table.size()); ++I)
        FPalette[I] = PxBGR(qRed(Table[I]), qGreen(Table[I]), qBlue(Table[I]));
    }
    FPaletteCount = 256;
  } else {
    FPalette.reset();
    FPaletteCount = 0;
  }
  if (FAlphaChannel && (FAlphaChannel->FWidth != W || FAlphaChannel->FHeight != H)) {
    // A resized alpha channel starts opaque, so the image stays visible.
    FAlphaChannel->Allocate(W, H, px8Gray);
    FAlphaChannel->Fill(255);
  }
  FFull = false;
  // Done last, because the conversion to 24 bits above may have replaced the rows.
  BuildScanlineCache();
}

void TPxBitmap::SyncWithTBitmap() {
  if (FLocation != pxTBitmap || !FTBitmap)
    return;
  const TPixelFormat PF = FTBitmap->PixelFormat();
  // Must follow the same rule as TakeTBitmapFormat. If the two disagreed, the comparison below
  // would fail on each call and the format would be taken over again every time.
  const TPxPixelFormatId F = PF == pf1bit ? px1Bit
                             : PF == pf8bit
                                 ? (FIsAlphaChannel || FPixelFormat == px8Gray ? px8Gray : px8Palette)
                                 : pxRGB24;
  if (PF == pf1bit || PF == pf8bit || PF == pf24bit) {
    if (FTBitmap->Width() == FWidth && FTBitmap->Height() == FHeight && F == FPixelFormat) {
      // The const view reads the image without making Qt detach it, which would itself move the
      // pixels.
      const QImage &Img = std::as_const(*FTBitmap).Image();
      // With size and format unchanged, the row pointers can still be stale: while painting, when
      // the image data is shared, or when the first row has moved. Rebuilding the cache is then
      // enough, and FFull is kept.
      if (FHeight > 0 && !FRowCache.empty() &&
          (FTBitmap->Painting() || !Img.isDetached() || Img.constBits() != FRowCache.front()))
        BuildScanlineCache();
      return;
    }
  }
  TakeTBitmapFormat();
}
