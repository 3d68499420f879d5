// TPxBitmap: single pixels, alpha values, filling and whole-image checks.
#include "PxBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/PxBitmap_p.h"
#include "imagecore/PxColorSpace.h"
#include "imagecore/PxNumbers.h"
#include "platform/base/Colors.h"

namespace {

// A fill value taken as a colour (0x00BBGGRR; system colours resolved) as blue, green, red.
TPxPixelBGR24 ColorValue(int32_t V) {
  // The value is read as a colour, not as a brightness: 255 is 0x000000FF and gives pure red,
  // while white needs 0x00FFFFFF.
  const int32_t C = ColorToRGB(TColor(V));
  return PxBGR(GetRValue(C), GetGValue(C), GetBValue(C));
}

bool IsWhite(const TPxPixelBGR24 &P) {
  return P.r == 255 && P.g == 255 && P.b == 255;
}

// Writes one pixel of a fill value into a row at pixel X (byte formats).
void PutFillPixel(uint8_t *Row, int X, TPxPixelFormatId Format, int32_t V, float F) {
  switch (Format) {
  case px8Palette:
  case px8Gray: Row[X] = static_cast<uint8_t>(V); break;
  case px16Gray: PxStore<uint16_t>(Row + 2 * X, static_cast<uint16_t>(V)); break;
  case pxRGB24: PxStore(Row + 3 * X, ColorValue(V)); break;
  // The float comes in separately as F because V has already lost its fraction.
  case px32f: PxStore(Row + 4 * X, F); break;
  case pxCMYK: PxStore<uint32_t>(Row + 4 * X, PixelToCMYK(ColorValue(V))); break;
  case pxRGB48: {
    const TPxPixelBGR24 C = ColorValue(V);
    // Multiplying by 257 repeats the byte in both halves of the 16-bit channel, so 255 becomes
    // 65535 and 128 becomes 0x8080. The high byte that GetPixelAsRGB takes is then the original
    // value again.
    PxStore(Row + 6 * X, TPxPixelRGB48{static_cast<uint16_t>(C.r * 257), static_cast<uint16_t>(C.g * 257),
                                       static_cast<uint16_t>(C.b * 257)});
    break;
  }
  default: break;
  }
}

} // namespace

// X and Y go straight into the row address, here and in the accessors below, without a range
// check. The caller must keep them inside the image and pick the accessor that matches the pixel
// format, since that fixes the byte offset.
bool TPxBitmap::GetPixel1Bit(int X, int Y) {
  return IsBitSet(GetScanline(Y), X);
}

void TPxBitmap::SetPixel1Bit(int X, int Y, bool Value) {
  WriteBit(GetScanline(Y), X, Value);
  // Single-pixel writes can only clear FFull. Setting the last black pixel to white does not turn
  // it on again; that takes a whole-image Fill or a scan by UpdateFullyOpaque.
  if (!Value)
    FFull = false;
}

uint8_t TPxBitmap::GetPixel8(int X, int Y) {
  return GetScanline(Y)[X];
}

void TPxBitmap::SetPixel8(int X, int Y, uint8_t Value) {
  GetScanline(Y)[X] = Value;
  if (Value != 255)
    FFull = false;
}

uint16_t TPxBitmap::GetPixel16(int X, int Y) {
  return PxLoad<uint16_t>(GetScanline(Y) + 2 * X);
}

void TPxBitmap::SetPixel16(int X, int Y, uint16_t Value) {
  PxStore(GetScanline(Y) + 2 * X, Value);
  if (Value != 65535)
    FFull = false;
}

float TPxBitmap::GetPixelFloat(int X, int Y) {
  return PxLoad<float>(GetScanline(Y) + 4 * X);
}

void TPxBitmap::SetPixelFloat(int X, int Y, float Value) {
  PxStore(GetScanline(Y) + 4 * X, Value);
  // The negated comparison also clears the flag for NaN, which a plain Value < 1.0f would let
  // through.
  if (!(Value >= 1.0f))
    FFull = false;
}

uint32_t TPxBitmap::GetPixelCMYK(int X, int Y) {
  return PxLoad<uint32_t>(GetScanline(Y) + 4 * X);
}

void TPxBitmap::SetPixelCMYK(int X, int Y, uint32_t Value) {
  PxStore(GetScanline(Y) + 4 * X, Value);
}

TPxPixelBGR24 TPxBitmap::GetPixelRGB24(int X, int Y) {
  return PxLoad<TPxPixelBGR24>(GetScanline(Y) + 3 * X);
}

TPxPixelBGR24 *TPxBitmap::GetPixelRGB24Address(int X, int Y) {
  return reinterpret_cast<TPxPixelBGR24 *>(GetScanline(Y) + 3 * X);
}

TPxPixelRGB48 TPxBitmap::GetPixelRGB48(int X, int Y) {
  return PxLoad<TPxPixelRGB48>(GetScanline(Y) + 6 * X);
}

void TPxBitmap::SetPixelRGB48(int X, int Y, const TPxPixelRGB48 &Value) {
  PxStore(GetScanline(Y) + 6 * X, Value);
  if (Value.r != 65535 || Value.g != 65535 || Value.b != 65535)
    FFull = false;
}

// Each format is cut down to 8 bits per channel, so the result can be coarser than the stored
// pixel and writing it back may lose precision.
TPxPixelBGR24 TPxBitmap::GetPixelAsRGB(int X, int Y) {
  switch (GetPixelFormat()) {
  case px1Bit: {
    const uint8_t V = GetPixel1Bit(X, Y) ? 255 : 0;
    return PxBGR(V, V, V);
  }
  case px8Palette: return GetPaletteColor(GetPixel8(X, Y));
  case px8Gray: {
    const uint8_t V = GetPixel8(X, Y);
    return PxBGR(V, V, V);
  }
  case px16Gray: {
    // Keeps the high byte without rounding: 0x80FF becomes 0x80, which is 128.
    const auto V = static_cast<uint8_t>(GetPixel16(X, Y) >> 8);
    return PxBGR(V, V, V);
  }
  case pxRGB24: return GetPixelRGB24(X, Y);
  case px32f: {
    // Truncated first and clamped afterwards: 0.5 gives 127, 1.2 gives 306 and then 255, and -0.2
    // gives -51 and then 0.
    const auto V = static_cast<uint8_t>(std::clamp(TruncToInt32(GetPixelFloat(X, Y) * 255.0), 0, 255));
    return PxBGR(V, V, V);
  }
  case pxCMYK: return CMYKToBGR(GetPixelCMYK(X, Y));
  case pxRGB48: {
    const TPxPixelRGB48 P = GetPixelRGB48(X, Y);
    return PxBGR(static_cast<uint8_t>(P.r >> 8), static_cast<uint8_t>(P.g >> 8),
                 static_cast<uint8_t>(P.b >> 8));
  }
  default: return TPxPixelBGR24{};
  }
}

uint8_t TPxBitmap::GetAlpha(int X, int Y) {
  // An alpha channel is itself a TPxBitmap with 8-bit pixels, so it answers from its own rows
  // instead of asking for a further channel.
  if (FIsAlphaChannel)
    return GetPixel8(X, Y);
  return GetAlphaChannel()->GetPixel8(X, Y);
}

void TPxBitmap::SetAlpha(int X, int Y, uint8_t Value) {
  if (FIsAlphaChannel) {
    SetPixel8(X, Y, Value);
    return;
  }
  GetAlphaChannel()->SetPixel8(X, Y, Value);
  // SetPixel8 has updated the flag of the alpha bitmap only; the owning image keeps its own, which
  // must be cleared too.
  if (Value != 255)
    FFull = false;
}

// Builds one complete row in memory and copies it over every scanline. The same switch settles
// FFull from the value, so no scan of the pixels is needed afterwards.
void TPxBitmap::Fill(double Value) {
  if (IsEmpty())
    return;
  // The fraction is dropped here, so 0.5 fills a px1Bit image with zeros. Only px32f goes back to
  // Value itself.
  const int32_t V = TruncToInt32(Value);
  const TPxPixelFormatId Format = FPixelFormat;
  std::vector<uint8_t> Row(static_cast<size_t>(FRowLen), 0);
  switch (Format) {
  case px1Bit:
    std::fill(Row.begin(), Row.end(), V != 0 ? 0xFF : 0x00);
    FFull = V != 0;
    break;
  case px8Palette:
  case px8Gray:
    std::fill(Row.begin(), Row.end(), static_cast<uint8_t>(V));
    FFull = V == 255;
    break;
  case px16Gray: FFull = V == 65535; break;
  case pxRGB24:
  case pxCMYK:
  case pxRGB48: FFull = IsWhite(ColorValue(V)); break;
  case px32f: FFull = Value == 1.0; break;
  // An unhandled format leaves before anything is written, with FFull as it was.
  default: return;
  }
  // The three excluded formats had their row filled bytewise above; the others need their pixel
  // pattern laid out one by one.
  if (Format != px1Bit && Format != px8Palette && Format != px8Gray)
    for (int X = 0; X < FWidth; ++X)
      PutFillPixel(Row.data(), X, Format, V, static_cast<float>(Value));
  TPxAccessScope Scope(this, pxaWrite);
  for (int Y = 0; Y < FHeight; ++Y)
    std::memcpy(GetScanline(Y), Row.data(), Row.size());
}

void TPxBitmap::FillRect(int X1, int Y1, int X2, int Y2, double Value) {
  if (IsEmpty())
    return;
  // Both corners are inclusive, hence the -1 on the far edges. A rectangle outside the image ends
  // up inverted and is dropped: X1 = 50 in an image 40 wide leaves X2 = 39.
  X1 = std::max(X1, 0);
  Y1 = std::max(Y1, 0);
  X2 = std::min(X2, FWidth - 1);
  Y2 = std::min(Y2, FHeight - 1);
  if (X2 < X1 || Y2 < Y1)
    return;
  const int32_t V = TruncToInt32(Value);
  const TPxPixelFormatId Format = FPixelFormat;
  // Pixels of px1Bit share bytes, so they are set bit by bit and the neighbours in the first and
  // last byte survive.
  if (Format == px1Bit) {
    for (int Y = Y1; Y <= Y2; ++Y) {
      uint8_t *Row = GetScanline(Y);
      for (int X = X1; X <= X2; ++X)
        WriteBit(Row, X, V != 0);
    }
    return;
  }
  const int BPP = PxBytesPerPixel(Format);
  if (BPP == 0)
    return;
  // One pixel built once, then repeated across each row.
  uint8_t Pixel[8] = {};
  // X is 0, so the pixel lands at the start of the buffer; the widest format takes 6 of its 8
  // bytes.
  PutFillPixel(Pixel, 0, Format, V, static_cast<float>(V));
  for (int Y = Y1; Y <= Y2; ++Y) {
    uint8_t *Row = GetScanline(Y);
    for (int X = X1; X <= X2; ++X)
      std::memcpy(Row + static_cast<int64_t>(X) * BPP, Pixel, static_cast<size_t>(BPP));
  }
}

namespace {

// Tests whole rows of GetRowLen bytes, including bits or bytes past the last pixel, and stops at
// the first row that fails. With no rows the answer is true.
template <typename Pred> bool AllRowBytes(TPxBitmap *Bitmap, Pred P) {
  const int H = Bitmap->GetHeight(), Len = Bitmap->GetRowLen();
  TPxAccessScope Scope(Bitmap, pxaRead);
  for (int Y = 0; Y < H; ++Y) {
    const uint8_t *Row = Bitmap->GetScanline(Y);
    if (!std::all_of(Row, Row + Len, P))
      return false;
  }
  return true;
}

} // namespace

void UpdateFullyOpaque(TPxBitmap *Bitmap) {
  Bitmap->SetFull(AllRowBytes(Bitmap, [](uint8_t B) { return B == 255; }));
}

bool BitmapIsAllZero(TPxBitmap *Bitmap) {
  return AllRowBytes(Bitmap, [](uint8_t B) { return B == 0; });
}

bool BitmapIsGray(TPxBitmap *Bitmap) {
  switch (Bitmap->GetPixelFormat()) {
  case px8Palette:
    // Judges the palette table alone, so a coloured entry makes the image non-grey even if no
    // pixel uses it.
    for (int I = 0; I < Bitmap->GetPaletteCount(); ++I) {
      const TPxPixelBGR24 C = Bitmap->GetPaletteColor(I);
      if (C.r != C.g || C.g != C.b)
        return false;
    }
    return true;
  case pxRGB24: {
    const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
    TPxAccessScope Scope(Bitmap, pxaRead);
    for (int Y = 0; Y < H; ++Y) {
      const uint8_t *Row = Bitmap->GetScanline(Y);
      for (int X = 0; X < W; ++X, Row += 3)
        if (Row[0] != Row[1] || Row[1] != Row[2])
          return false;
    }
    return true;
  }
  default: return true;
  }
}
