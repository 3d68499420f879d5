/*
 * Converts pixel rows between bit depths and byte orders, and applies some of these conversions to
 * whole bitmaps. ConvertScanline picks one branch by the pair of depths and returns the bytes
 * written, with 0 meaning that nothing was done. The two mono expanders set up their target first
 * and then run ExpandBitsToRGB24 on each row, which copies ready-made pixels from a table built at
 * compile time. The row functions trust the caller for buffer sizes, as they receive only a pixel
 * count.
 */
#include "PxConvertRows.h"

#include <array>
#include <cstring>
#include <vector>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxQuantizer.h"
#include "platform/Bitmap.h"

namespace {

// For every byte value, its 8 pixels (most significant bit first) as 3-byte black or white.
constexpr std::array<std::array<uint8_t, 24>, 256> MakeExpansionTable() {
  std::array<std::array<uint8_t, 24>, 256> T{};
  for (int V = 0; V < 256; ++V)
    for (int Bit = 0; Bit < 8; ++Bit) {
      // Byte 0xA0 has bits 7 and 5 set, so its entry holds white, black, white and then five black
      // pixels.
      const uint8_t C = (V & (0x80 >> Bit)) ? 255 : 0;
      T[V][Bit * 3] = T[V][Bit * 3 + 1] = T[V][Bit * 3 + 2] = C;
    }
  return T;
}
constexpr auto ExpansionTable = MakeExpansionTable();

// Partial bytes round up: 10 pixels take 2 bytes at 1 bit and 5 at 4 bits. Other depths give 0,
// which also keeps a 32 to 32 request out of the copy branch in ConvertScanline.
int RowBytes(int Bits, int Count) {
  switch (Bits) {
  case 1: return (Count + 7) / 8;
  case 4: return (Count + 1) / 2;
  case 8: return Count;
  case 24: return 3 * Count;
  default: return 0;
  }
}

int IndexAt(const uint8_t *Row, int Bits, int X) {
  switch (Bits) {
  case 1: return IsBitSet(Row, X) ? 1 : 0;
  // The even pixel sits in the high half of the byte, the odd one in the low half.
  case 4: return (X & 1) ? Row[X >> 1] & 0x0F : Row[X >> 1] >> 4;
  default: return Row[X];
  }
}

void PutNibble(uint8_t *Row, int X, int V) {
  // The value is ORed in, so the row must be zeroed beforehand; old bits would otherwise mix with
  // the new index.
  Row[X >> 1] |= static_cast<uint8_t>((X & 1) ? (V & 0x0F) : (V & 0x0F) << 4);
}

} // namespace

int ConvertScanline(const uint8_t *Source, uint8_t *Destination, int SourceBits, TPxQuantizer *Quantizer,
                    int PaletteCount, const TPxPixelBGR24 *Palette, int Count, int DestBits) {
  if (!Source || !Destination || Count <= 0)
    return 0;
  const int Bytes = RowBytes(DestBits, Count);
  if (SourceBits == DestBits && Bytes > 0) {
    // memmove allows the source and destination rows to overlap.
    std::memmove(Destination, Source, static_cast<size_t>(Bytes));
    return Bytes;
  }
  if (SourceBits == 1 && DestBits == 4) {
    std::memset(Destination, 0, static_cast<size_t>(Bytes));
    for (int X = 0; X < Count; ++X)
      PutNibble(Destination, X, IndexAt(Source, 1, X));
    return Bytes;
  }
  if ((SourceBits == 1 || SourceBits == 4) && DestBits == 8) {
    for (int X = 0; X < Count; ++X)
      Destination[X] = static_cast<uint8_t>(IndexAt(Source, SourceBits, X));
    return Bytes;
  }
  if ((SourceBits == 1 || SourceBits == 4 || SourceBits == 8) && DestBits == 24) {
    for (int X = 0; X < Count; ++X) {
      const int I = IndexAt(Source, SourceBits, X);
      // Indexes come from unsigned bytes, so only the upper bound needs a test.
      const TPxPixelBGR24 C = Palette && I < PaletteCount ? Palette[I] : TPxPixelBGR24{};
      std::memcpy(Destination + 3 * X, &C, 3);
    }
    return Bytes;
  }
  if (SourceBits == 8 && DestBits == 1) {
    // Only set bits are written below, so the clear bits come from this fill.
    std::memset(Destination, 0, static_cast<size_t>(Bytes));
    for (int X = 0; X < Count; ++X)
      if (Source[X] != 0)
        WriteBit(Destination, X, true);
    return Bytes;
  }
  if (SourceBits == 24 && (DestBits == 4 || DestBits == 8)) {
    if (!Quantizer)
      return 0;
    if (DestBits == 4)
      std::memset(Destination, 0, static_cast<size_t>(Bytes));
    for (int X = 0; X < Count; ++X) {
      const TPxPixelBGR24 C{Source[3 * X], Source[3 * X + 1], Source[3 * X + 2]};
      const int I = Quantizer->RGBIndex(C);
      if (DestBits == 4)
        PutNibble(Destination, X, I);
      else
        Destination[X] = static_cast<uint8_t>(I);
    }
    return Bytes;
  }
  if (SourceBits == 32 && DestBits == 24) {
    // Works in place too: pixel X is written up to byte 3 * X + 2, before the next source pixel at
    // 4 * X + 4. The three bytes themselves can overlap, as for X = 1, hence memmove.
    for (int X = 0; X < Count; ++X)
      std::memmove(Destination + 3 * X, Source + 4 * X, 3);
    return Bytes;
  }
  return 0;
}

void ExpandBitsToRGB24(const uint8_t *Source, uint8_t *Destination, int Count) {
  if (!Source || !Destination || Count <= 0)
    return;
  const int Whole = Count / 8;
  for (int I = 0; I < Whole; ++I)
    std::memcpy(Destination + 24 * I, ExpansionTable[Source[I]].data(), 24);
  // A partial last byte copies only its used pixels: for Count = 10 one whole entry is followed by
  // 6 bytes. This keeps the write within 3 * Count bytes, and no extra source byte is read when
  // Count divides by 8.
  if (Count % 8)
    std::memcpy(Destination + 24 * Whole, ExpansionTable[Source[Whole]].data(),
                static_cast<size_t>(3 * (Count % 8)));
}

void ExpandMonoBitmap(TPxBitmap *Source, TPxBitmap *Target) {
  if (!Source || !Target || Source == Target || Source->GetPixelFormat() != px1Bit)
    return;
  const int W = Source->GetWidth(), H = Source->GetHeight();
  Target->Allocate(W, H, pxRGB24);
  if (Target->IsEmpty())
    return;
  // The buffer spans the full target row and starts at zero, so any alignment bytes after the 3 *
  // W pixel bytes are copied as 0.
  std::vector<uint8_t> Row(static_cast<size_t>(Target->GetRowLen()), 0);
  TPxAccessScope SS(Source, pxaRead), ST(Target, pxaWrite);
  for (int Y = 0; Y < H; ++Y) {
    ExpandBitsToRGB24(Source->GetScanline(Y), Row.data(), W);
    std::memcpy(Target->GetScanline(Y), Row.data(), Row.size());
  }
}

void ExpandMonoTBitmap(TBitmap *Source, TBitmap *Target) {
  if (!Source || !Target || Source->PixelFormat() != pf1bit)
    return;
  if (Source == Target) {
    // Resizing Target would destroy the source pixels when both are one bitmap, so a copy is read
    // instead. The copy is a different object, so the recursion goes one level deep.
    const auto Copy = CopyTBitmap(Source);
    ExpandMonoTBitmap(Copy.get(), Target);
    return;
  }
  Source->EndPaint();
  // Target is down to 1 x 1 when its format changes, so its old picture is not kept at full size.
  // Source is a separate bitmap here, and its size is still intact for the second SetSize.
  Target->SetSize(1, 1);
  Target->SetPixelFormat(pf24bit);
  Target->SetSize(Source->Width(), Source->Height());
  for (int Y = 0; Y < Source->Height(); ++Y)
    ExpandBitsToRGB24(Source->ConstScanLine(Y), Target->ScanLine(Y), Source->Width());
}

void InvertBitmapBits(TPxBitmap *Bitmap) {
  if (!Bitmap || Bitmap->IsEmpty())
    return;
  const int H = Bitmap->GetHeight(), Len = Bitmap->GetRowLen();
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  for (int Y = 0; Y < H; ++Y) {
    uint8_t *Row = Bitmap->GetScanline(Y);
    // Complements raw bytes whatever the pixel format, so 200 becomes 55; a second call restores
    // the row.
    for (int I = 0; I < Len; ++I)
      Row[I] = static_cast<uint8_t>(~Row[I]);
  }
  Bitmap->SetFull(false);
}

void SwapRedBlue(uint8_t *Pixels, int Count) {
  // Steps over 3 bytes per pixel without a row gap, so padded rows need one call per row.
  for (int I = 0; I < Count; ++I, Pixels += 3)
    std::swap(Pixels[0], Pixels[2]);
}

void SwapRedBlueRecords(TPxPixelBGR24 *Pixels, int Count) {
  for (int I = 0; I < Count; ++I)
    std::swap(Pixels[I].b, Pixels[I].r);
}

void CopySwapRedBlue(uint8_t *Destination, const uint8_t *Source, int Count) {
  for (int I = 0; I < Count; ++I, Source += 3, Destination += 3) {
    // All three bytes are read before any is written, so Destination may be the same buffer as
    // Source.
    const uint8_t A = Source[0], B = Source[1], C = Source[2];
    Destination[0] = C;
    Destination[1] = B;
    Destination[2] = A;
  }
}
