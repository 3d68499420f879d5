// TPxMask: storage, pixels, spans, bounds, inversion, resizing and masked copies.
#include "PxMask.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBitmap_p.h"
#include "imagecore/PxNumbers.h"
#include "platform/base/Exceptions.h"

void TPxMask::Allocate(int Width, int Height, int BitsPerPixel) {
  FreeBits();
  if (Width <= 0 || Height <= 0 || (BitsPerPixel != 1 && BitsPerPixel != 8))
    return;
  const int64_t Len = CalcRowLen(Width, BitsPerPixel, 32);
  // The row length is stored in an int, so a longer row has to be refused before the cast further
  // down could truncate it.
  if (Len > INT_MAX)
    throw EOutOfMemory(QStringLiteral("Mask too large: %1 x %2").arg(Width).arg(Height));
  try {
    FBits.assign(static_cast<size_t>(Len * Height), 0);
  } catch (const std::bad_alloc &) {
    OutOfMemoryError();
  }
  FWidth = Width;
  FHeight = Height;
  FBitsPerPixel = BitsPerPixel;
  FRowLength = static_cast<int>(Len);
  EmptyBox();
  FFull = false;
}

void TPxMask::FreeBits() {
  FOutline.clear();
  FOutlineWidth = FOutlineHeight = 0;
  FBits.clear();
  FBits.shrink_to_fit();
  FWidth = FHeight = FBitsPerPixel = FRowLength = 0;
}

// INT_MAX in X1 marks the empty box, and these start values let plain min and max build a box: the
// first pixel (5, 3) gives min(INT_MAX, 5) = 5 and max(0, 5) = 5, so both corners land on it.
void TPxMask::EmptyBox() {
  FX1 = FY1 = INT_MAX;
  FX2 = FY2 = 0;
}

// The empty test must come first: clamping INT_MAX would turn an empty box into one at the last
// column and row.
void TPxMask::ClampBox() {
  if (IsEmpty())
    return;
  FX1 = std::clamp(FX1, 0, std::max(FWidth - 1, 0));
  FX2 = std::clamp(FX2, 0, std::max(FWidth - 1, 0));
  FY1 = std::clamp(FY1, 0, std::max(FHeight - 1, 0));
  FY2 = std::clamp(FY2, 0, std::max(FHeight - 1, 0));
}

int TPxMask::GetPixel(int X, int Y) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight)
    return 0;
  const uint8_t *Row = GetScanline(Y);
  if (FBitsPerPixel == 8)
    return Row[X];
  return Row[X >> 3] & (0x80 >> (X & 7));
}

void TPxMask::SetPixel(int X, int Y, int Value) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight)
    return;
  if (Value != 0) {
    FX1 = std::min(FX1, X);
    FY1 = std::min(FY1, Y);
    FX2 = std::max(FX2, X);
    FY2 = std::max(FY2, Y);
    ClampBox();
  }
  // A write can end the Full state but not bring it about; that takes a scan by CheckFull. For
  // 8-bit masks the low byte decides because that is what gets stored: 200 ends Full, 511 is
  // stored as 255 and keeps it.
  if (FFull)
    FFull = FBitsPerPixel == 8 ? (Value & 255) == 255 : Value != 0;
  uint8_t *Row = GetScanline(Y);
  if (FBitsPerPixel == 8)
    Row[X] = static_cast<uint8_t>(Value);
  else
    WriteBit(Row, X, Value != 0);
}

int TPxMask::SetRowSpan(int Value, int XFrom, int Y, int XTo) {
  if (FBits.empty())
    return 0;
  XFrom = std::max(XFrom, 0);
  XTo = std::min(XTo, FWidth - 1);
  // A row outside the mask is moved to the nearest one, not skipped: Y = -3 writes row 0.
  Y = std::clamp(Y, 0, FHeight - 1);
  if (XTo < XFrom)
    return 0;
  if (FFull)
    FFull = FBitsPerPixel == 8 ? (Value & 255) == 255 : Value != 0;
  uint8_t *Row = GetScanline(Y);
  if (FBitsPerPixel == 8) {
    std::memset(Row + XFrom, static_cast<uint8_t>(Value), static_cast<size_t>(XTo - XFrom + 1));
  } else {
    for (int X = XFrom; X <= XTo;) {
      // Whole bytes are written at once where the span covers them. Span 3..17 sets pixels 3 to 7
      // singly, 8 to 15 as one byte, then 16 and 17 singly.
      if ((X & 7) == 0 && X + 7 <= XTo) {
        Row[X >> 3] = 0xFF;
        X += 8;
      } else {
        WriteBit(Row, X++, true);
      }
    }
  }
  // AddPolygon sums these counts to learn whether its fill touched the mask at all.
  return XTo - XFrom + 1;
}

// Value is a raw byte pattern, also for 1-bit masks: 255 selects all pixels there, while 1 selects
// just the last pixel of each group of eight. The padding at the row ends is written too.
void TPxMask::Fill(int Value) {
  std::fill(FBits.begin(), FBits.end(), static_cast<uint8_t>(Value));
  FFull = Value == 255;
}

void TPxMask::Clear() {
  Fill(0);
  EmptyBox();
}

// Rebuilds the box from the pixels. Needed after SetRowSpan or Fill, which leave the box alone,
// and after clearing pixels with SetPixel, which does not shrink it.
void TPxMask::UpdateBounds() {
  EmptyBox();
  for (int Y = 0; Y < FHeight; ++Y) {
    const uint8_t *Row = GetScanline(Y);
    for (int X = 0; X < FWidth; ++X) {
      const bool Set = FBitsPerPixel == 8 ? Row[X] != 0 : IsBitSet(Row, X);
      if (Set) {
        FX1 = std::min(FX1, X);
        FY1 = std::min(FY1, Y);
        FX2 = std::max(FX2, X);
        FY2 = std::max(FY2, Y);
      }
    }
  }
  ClampBox();
}

void TPxMask::CheckFull() {
  for (int Y = 0; Y < FHeight; ++Y) {
    const uint8_t *Row = GetScanline(Y);
    if (FBitsPerPixel == 8) {
      if (!std::all_of(Row, Row + FWidth, [](uint8_t B) { return B == 255; })) {
        FFull = false;
        return;
      }
      continue;
    }
    // Whole bytes are compared first and the remaining pixels one by one, so that padding bits
    // have no say. At width 20 that is bytes 0 and 1, then pixels 16 to 19.
    const int Whole = FWidth / 8;
    if (!std::all_of(Row, Row + Whole, [](uint8_t B) { return B == 255; })) {
      FFull = false;
      return;
    }
    for (int X = Whole * 8; X < FWidth; ++X)
      if (!IsBitSet(Row, X)) {
        FFull = false;
        return;
      }
  }
  FFull = true;
}

void TPxMask::Invert(int Value) {
  if (IsEmpty())
    return;
  FFull = false;
  // The box is regrown from the new pixels in the same pass, so inverting a completely selected
  // mask ends with an empty box.
  EmptyBox();
  for (int Y = 0; Y < FHeight; ++Y) {
    uint8_t *Row = GetScanline(Y);
    for (int X = 0; X < FWidth; ++X) {
      const bool Set = FBitsPerPixel == 8 ? Row[X] != 0 : IsBitSet(Row, X);
      // Strengths are not mirrored: with Value 255 a pixel of strength 40 becomes 0, not 215.
      const int New = Set ? 0 : Value;
      if (FBitsPerPixel == 8)
        Row[X] = static_cast<uint8_t>(New);
      else
        WriteBit(Row, X, New != 0);
      if (New != 0) {
        FX1 = std::min(FX1, X);
        FY1 = std::min(FY1, Y);
        FX2 = std::max(FX2, X);
        FY2 = std::max(FY2, Y);
      }
    }
  }
}

void TPxMask::Resize(int NewWidth, int NewHeight) {
  if (FBitsPerPixel == 0)
    return;
  // An empty size drops the pixels but keeps the depth. FreeBits zeroes the depth, and a later
  // Resize would then return at once instead of allocating.
  if (NewWidth <= 0 || NewHeight <= 0) {
    const int Bpp = FBitsPerPixel;
    FreeBits();
    FBitsPerPixel = Bpp;
    EmptyBox();
    return;
  }
  const int64_t Len = CalcRowLen(NewWidth, FBitsPerPixel, 32);
  if (Len > INT_MAX)
    throw EOutOfMemory(QStringLiteral("Mask too large: %1 x %2").arg(NewWidth).arg(NewHeight));
  std::vector<uint8_t> New;
  try {
    New.assign(static_cast<size_t>(Len * NewHeight), 0);
  } catch (const std::bad_alloc &) {
    OutOfMemoryError();
  }
  const int Rows = std::min(FHeight, NewHeight);
  const int Bytes = std::min<int>(FRowLength, static_cast<int>(Len));
  for (int Y = 0; Y < Rows; ++Y) {
    // Rows lie bottom-up, so a new height shifts the offset of each row and the buffer cannot be
    // copied in one block: row 0 starts at 9 * Len in a mask 10 high, at 11 * Len in one 12 high.
    uint8_t *D = New.data() + static_cast<int64_t>(NewHeight - Y - 1) * Len;
    std::memcpy(D, GetScanline(Y), static_cast<size_t>(Bytes));
    // Pixels beyond the new width must not come back when the mask grows again.
    if (FBitsPerPixel == 8)
      std::memset(D + std::min(NewWidth, Bytes), 0, static_cast<size_t>(Len - std::min(NewWidth, Bytes)));
    else
      for (int64_t X = NewWidth; X < Len * 8; ++X)
        WriteBit(D, X, false);
  }
  FBits = std::move(New);
  FWidth = NewWidth;
  FHeight = NewHeight;
  FRowLength = static_cast<int>(Len);
  FOutline.clear();
  FOutlineWidth = FOutlineHeight = 0;
  // The box is cut, not rescanned, so it may be larger than what is left of the selection until
  // UpdateBounds runs.
  if (!IsEmpty()) {
    FX1 = std::min(FX1, NewWidth - 1);
    FX2 = std::min(FX2, NewWidth - 1);
    FY1 = std::min(FY1, NewHeight - 1);
    FY2 = std::min(FY2, NewHeight - 1);
  }
}

void TPxMask::CopyBitmapMasked(TPxBitmap *Destination, TPxBitmap *Source, bool WithAlpha,
                               bool SourceIsCropped, bool DestinationIsCropped) {
  if (IsEmpty() || !Destination || !Source || Destination == Source || FBits.empty())
    return;
  const TPxPixelFormatId Format = Source->GetPixelFormat();
  // Differing pixel formats skip the colour copy, but the alpha step at the end still runs.
  if (Format == Destination->GetPixelFormat() && Format != pxNoFormat) {
    const int SW = Source->GetWidth(), SH = Source->GetHeight();
    const int DW = Destination->GetWidth(), DH = Destination->GetHeight();
    const int BPP = PxBytesPerPixel(Format);
    bool Changed = false;
    TPxAccessScope Scope(Source, pxaRead);
    for (int Y = FY1; Y <= FY2; ++Y) {
      // A cropped bitmap has its origin at the box corner: with Y1 = 20, mask row 25 is its row 5.
      // Columns follow the same rule, and positions outside either bitmap are skipped.
      const int SY = SourceIsCropped ? Y - FY1 : Y, DY = DestinationIsCropped ? Y - FY1 : Y;
      if (SY < 0 || SY >= SH || DY < 0 || DY >= DH)
        continue;
      const uint8_t *M = GetScanline(Y);
      const uint8_t *S = Source->GetScanline(SY);
      uint8_t *D = Destination->GetScanline(DY);
      for (int X = FX1; X <= FX2; ++X) {
        const int SX = SourceIsCropped ? X - FX1 : X, DX = DestinationIsCropped ? X - FX1 : X;
        if (SX < 0 || SX >= SW || DX < 0 || DX >= DW)
          continue;
        const int Strength = FBitsPerPixel == 8 ? M[X] : (IsBitSet(M, X) ? 255 : 0);
        if (Strength == 0)
          continue;
        Changed = true;
        // A single bit cannot be blended, so any non-zero strength copies it whole.
        if (Format == px1Bit) {
          WriteBit(D, DX, IsBitSet(S, SX));
        } else if (FBitsPerPixel == 1) {
          std::memcpy(D + static_cast<int64_t>(DX) * BPP, S + static_cast<int64_t>(SX) * BPP,
                      static_cast<size_t>(BPP));
        } else if (Format == pxRGB24) {
          for (int C = 0; C < 3; ++C) {
            // Moves the old value towards the source by Strength / 256, as * 1024 >> 18 equals >>
            // 8. From 100 to 200 at strength 128: 100 * 128 * 1024 >> 18 = 50, giving 150. The
            // product stays below 2^26, so int is wide enough.
            uint8_t &DC = D[DX * 3 + C];
            DC = static_cast<uint8_t>(DC + (((S[SX * 3 + C] - DC) * Strength * 1024) >> 18));
          }
        } else if (Format == px8Gray || Format == px8Palette) {
          D[DX] = static_cast<uint8_t>(D[DX] + (((S[SX] - D[DX]) * Strength) >> 8));
        }
      }
    }
    if (Changed)
      Destination->SetFull(false);
  }
  if (WithAlpha)
    CopyAlphaMasked(Destination, Source, SourceIsCropped, DestinationIsCropped);
}

// Unlike the colour copy, this also writes the unselected pixels inside the box: they get alpha 0.
// Alpha outside the box keeps its value.
void TPxMask::CopyAlphaMasked(TPxBitmap *Destination, TPxBitmap *Source, bool SourceIsCropped,
                              bool DestinationIsCropped) {
  if (IsEmpty() || !Destination || !Source || FBits.empty())
    return;
  TPxBitmap *DA = Destination->GetAlphaChannel();
  if (!DA)
    return;
  TPxBitmap *SA = Source->HasAlphaChannel() ? Source->GetAlphaChannel() : nullptr;
  // One bitmap as both ends: read from a copy, since a file-stored channel maps one row at a time.
  std::unique_ptr<TPxBitmap> Copy;
  if (SA == DA) {
    Copy = std::make_unique<TPxBitmap>();
    Copy->Assign(SA);
    SA = Copy.get();
  }
  const int SW = Source->GetWidth(), SH = Source->GetHeight();
  const int DW = DA->GetWidth(), DH = DA->GetHeight();
  TPxAccessScope Scope(SA, pxaRead);
  for (int Y = FY1; Y <= FY2; ++Y) {
    const int SY = SourceIsCropped ? Y - FY1 : Y, DY = DestinationIsCropped ? Y - FY1 : Y;
    if (DY < 0 || DY >= DH)
      continue;
    const bool SourceRow = SY >= 0 && SY < SH;
    const uint8_t *M = GetScanline(Y);
    const uint8_t *S = SA && SourceRow ? SA->GetScanline(SY) : nullptr;
    uint8_t *D = DA->GetScanline(DY);
    for (int X = FX1; X <= FX2; ++X) {
      const int SX = SourceIsCropped ? X - FX1 : X, DX = DestinationIsCropped ? X - FX1 : X;
      if (DX < 0 || DX >= DW)
        continue;
      const bool InSource = SourceRow && SX >= 0 && SX < SW;
      // Positions beyond the source count as transparent, while a source without an alpha channel
      // counts as opaque.
      const int SourceAlpha = !InSource ? 0 : S ? S[SX] : 255;
      // The strength caps the alpha instead of scaling it: source 200 with strength 120 gives 120,
      // source 80 with strength 120 stays 80.
      if (FBitsPerPixel == 8)
        D[DX] = static_cast<uint8_t>(M[X] != 0 ? std::min<int>(SourceAlpha, M[X]) : 0);
      else
        D[DX] = static_cast<uint8_t>(IsBitSet(M, X) ? SourceAlpha : 0);
    }
  }
  DA->SetFull(false);
}
