// Writing the clipboard's device-independent bitmap block and .bmp files around it.
#include "imagecore/DIB.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBitmap_p.h"
#include "imagecore/PxDibbitmap.h"
#include "imagecore/PxNumbers.h"

QByteArray BitmapToDIB(TPxBitmap *Bitmap, int X1, int Y1, int Y2, int X2, int ScreenPixelsPerInch) {
  if (!Bitmap)
    return {};
  std::unique_ptr<TPxBitmap> Converted;
  TPxBitmap *B = Bitmap;
  const TPxPixelFormatId F0 = B->GetPixelFormat();
  if (!B->IsEmpty() && F0 != px1Bit && F0 != px8Palette && F0 != px8Gray && F0 != pxRGB24) {
    // The conversion works on a copy, so the caller's bitmap keeps its format. Converted owns that
    // copy until the function returns.
    Converted = std::make_unique<TPxBitmap>();
    Converted->Assign(B);
    Converted->ConvertTo(pxRGB24);
    B = Converted.get();
  }
  const TPxPixelFormatId F = B->GetPixelFormat();
  const int W = B->GetWidth(), H = B->GetHeight();
  if (Y2 == 0)
    Y2 = H;
  if (X2 == 0)
    X2 = W;
  // The lower edge is clamped first and then bounds the upper one, so a reversed rectangle becomes
  // empty instead of negative. In an image 100 wide, X1 = 50 and X2 = 20 give X2 = 50 and a width
  // of 0.
  X1 = std::clamp(X1, 0, W);
  X2 = std::clamp(X2, X1, W);
  Y1 = std::clamp(Y1, 0, H);
  Y2 = std::clamp(Y2, Y1, H);
  const int Wd = X2 - X1, Ht = Y2 - Y1;
  const int Bits = F == px1Bit ? 1 : (F == px8Gray || F == px8Palette) ? 8 : 24;
  const int64_t RowSize = CalcRowLen(Wd, Bits);
  const int Table = Bits == 1 ? 8 : Bits == 8 ? 1024 : 0;
  // The zero fill matters: row padding, the fourth byte of the grey and palette entries, the black
  // entry of a 1-bit table and the spare bytes are not written later.
  QByteArray Block(40 + Table + RowSize * Ht + 4, '\0');
  auto *P = reinterpret_cast<uint8_t *>(Block.data());

  TBitmapInfoHeader Hd;
  Hd.biWidth = Wd;
  Hd.biHeight = Ht;
  Hd.biBitCount = static_cast<uint16_t>(Bits);
  Hd.biSizeImage = Bits == 24 ? static_cast<uint32_t>(RowSize * Ht) : 0;
  // Inches to metres: 96 pixels per inch * 39.37 = 3779.52, stored as 3780.
  const int32_t PelsPerMeter = ScreenPixelsPerInch >= 1 && ScreenPixelsPerInch <= 999
                                   ? static_cast<int32_t>(std::nearbyint(ScreenPixelsPerInch * 39.37))
                                   : 0;
  Hd.biXPelsPerMeter = Hd.biYPelsPerMeter = PelsPerMeter;
  std::memcpy(P, &Hd, sizeof Hd);

  uint8_t *T = P + 40;
  if (Bits == 1) {
    // Entry 0 stays black from the zero fill; entry 1 becomes white.
    std::memset(T + 4, 0xFF, 4);
  } else if (Bits == 8) {
    // The table has 256 entries even for a shorter palette, because biClrUsed is left unset here;
    // the entries past the palette are black.
    for (int I = 0; I < 256; ++I) {
      const TPxPixelBGR24 C = F == px8Gray               ? PxBGR(uint8_t(I), uint8_t(I), uint8_t(I))
                              : I < B->GetPaletteCount() ? B->GetPaletteColor(I)
                                                         : TPxPixelBGR24{};
      T[4 * I] = C.b;
      T[4 * I + 1] = C.g;
      T[4 * I + 2] = C.r;
    }
  }
  uint8_t *Rows = T + Table;
  TPxAccessScope Scope(B, pxaRead);
  for (int I = 0; I < Ht; ++I) {
    // The block stores the bottom row first, so I = 0 reads row Y2 - 1.
    const uint8_t *S = B->GetScanline(Y2 - 1 - I);
    uint8_t *D = Rows + RowSize * I;
    // At 1 bit, X1 can fall inside a byte, so the run is copied by bit position; the other depths
    // start on a whole byte.
    if (Bits == 1)
      CopyBitRun(D, S, 0, RowSize, Wd, X1);
    else
      std::memcpy(D, S + static_cast<int64_t>(X1) * (Bits / 8), static_cast<size_t>(Wd) * (Bits / 8));
  }
  return Block;
}

QByteArray DIBToBMPFile(const QByteArray &Block) {
  if (Block.size() < 40)
    return {};
  uint32_t BiSize, Compression, ClrUsed;
  uint16_t BitCount;
  std::memcpy(&BiSize, Block.constData(), 4);
  std::memcpy(&BitCount, Block.constData() + 14, 2);
  std::memcpy(&Compression, Block.constData() + 16, 4);
  std::memcpy(&ClrUsed, Block.constData() + 32, 4);
  // A count of 0 means the full table for the depth. An 8-bit block with a 40-byte header thus
  // puts the pixels at 14 + 40 + 4 * 256 = 1078.
  const int64_t Entries = ClrUsed         ? ClrUsed
                          : BitCount == 1 ? 2
                          : BitCount == 4 ? 16
                          : BitCount == 8 ? 256
                                          : 0;
  // Headers of 52 bytes or more contain the masks themselves, so they add nothing to the offset.
  const int64_t Masks = Compression == 3 && BiSize < 52 ? 12 : 0;
  // Limited to the end of the file, in case the header claims a larger table than the block has.
  const int64_t Offset = std::min<int64_t>(BitmapFileHeaderSize + int64_t(BiSize) + Masks + 4 * Entries,
                                           BitmapFileHeaderSize + int64_t(Block.size()));
  const int64_t Size = BitmapFileHeaderSize + Block.size();
  QByteArray File(BitmapFileHeaderSize, '\0');
  auto *P = reinterpret_cast<uint8_t *>(File.data());
  P[0] = 'B';
  P[1] = 'M';
  const uint32_t FileSize = static_cast<uint32_t>(std::min<int64_t>(Size, UINT32_MAX));
  const uint32_t OffBits = static_cast<uint32_t>(Offset);
  std::memcpy(P + 2, &FileSize, 4);
  std::memcpy(P + 10, &OffBits, 4);
  return File + Block;
}
