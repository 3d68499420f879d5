// Reading device-independent bitmap blocks and .bmp files into pixel containers.
#include "imagecore/DIB.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "imagecore/DIB_p.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/PxBitRows.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxDibbitmap.h"
#include "imagecore/PxNumbers.h"

namespace {

// Copies the bytes because header fields and pixels may lie at addresses not aligned for T.
template <typename T> T Read(const uint8_t *P) {
  T V;
  std::memcpy(&V, P, sizeof V);
  return V;
}

// What the header describes, every part checked to lie inside the data.
struct TLayout {
  int W = 0, H = 0;
  bool TopDown = false;
  int Bits = 0;
  uint32_t Compression = 0;
  // Table and Data point into the caller's memory, so a layout is usable just as long as that
  // block.
  const uint8_t *Table = nullptr;
  int64_t TableEntries = 0;
  uint32_t Masks[3] = {};
  const uint8_t *Data = nullptr;
};

// biBitCount of the header (0 when there is none); Ok when the layout is decoded and fits.
int ParseHeader(const uint8_t *Block, int64_t Length, const uint8_t *PixelData, int64_t PixelLength,
                TLayout &L, bool &Ok) {
  // L.Bits is filled in before the first rejection that follows the length check, so callers get
  // the bit count of a refused block too; Ok alone tells whether the rest of L may be used.
  Ok = false;
  if (!Block || Length < 40)
    return 0;
  const uint32_t BiSize = Read<uint32_t>(Block);
  const int32_t BiWidth = Read<int32_t>(Block + 4);
  const int32_t BiHeight = Read<int32_t>(Block + 8);
  L.Bits = Read<uint16_t>(Block + 14);
  L.Compression = Read<uint32_t>(Block + 16);
  const uint32_t ClrUsed = Read<uint32_t>(Block + 32);
  // INT_MIN is refused before std::abs sees it, since its negation does not fit an int.
  if (BiSize < 40 || BiSize > Length || BiHeight == INT_MIN || !ImageSizeAllowed(BiWidth, std::abs(BiHeight)))
    return L.Bits;
  L.W = BiWidth;
  L.H = BiHeight < 0 ? -BiHeight : BiHeight;
  L.TopDown = BiHeight < 0;

  if (L.Compression != 0 && L.Compression != 3) {
    // A YUV code (run-length compressions 1 and 2 and other codes are not decoded).
    if (BiHeight < 0)
      return L.Bits;
    // Unknown codes, run-length ones included, come back as -1 and are refused below. YUV data
    // starts right after the header, with no colour table between.
    const int64_t Need = YUVRequiredBytes(L.Compression, L.W, L.H);
    const uint8_t *Data = PixelData ? PixelData : Block + BiSize;
    const int64_t Avail = PixelData ? PixelLength : Length - BiSize;
    if (Need < 0 || Need > Avail)
      return L.Bits;
    L.Data = Data;
    Ok = true;
    return L.Bits;
  }

  if (L.Bits != 1 && L.Bits != 4 && L.Bits != 8 && L.Bits != 16 && L.Bits != 24 && L.Bits != 32)
    return L.Bits;
  if (L.Bits == 24 && L.Compression != 0)
    return L.Bits;
  // A count given in the header applies at every depth: a 24-bit block may carry a table too, and
  // its pixels start after it.
  const int64_t Entries = ClrUsed       ? int64_t(ClrUsed)
                          : L.Bits == 1 ? 2
                          : L.Bits == 4 ? 16
                          : L.Bits == 8 ? 256
                                        : 0;
  // The three masks follow a 40-byte header, before the colour table; larger headers hold them
  // at the same place.
  const bool Fields = L.Compression == 3 && (L.Bits == 16 || L.Bits == 32);
  const int64_t MaskBytes = Fields && BiSize < 52 ? 12 : 0;
  // The first test keeps the subtraction in the second from going negative. It also puts bytes 40
  // to 51, where the masks are read, inside the block.
  if (int64_t(BiSize) + MaskBytes > Length || Entries > (Length - BiSize - MaskBytes) / 4)
    return L.Bits;
  L.Table = Block + BiSize + MaskBytes;
  L.TableEntries = Entries;
  const int64_t Offset = BiSize + MaskBytes + 4 * Entries;
  if (Fields) {
    for (int I = 0; I < 3; ++I)
      L.Masks[I] = Read<uint32_t>(Block + 40 + 4 * I);
  } else if (L.Bits == 16) {
    // Without bit fields, a 16-bit pixel has 5 bits per channel, red highest, and the top bit is
    // unused.
    L.Masks[0] = 0x7C00;
    L.Masks[1] = 0x03E0;
    L.Masks[2] = 0x001F;
  }
  const uint8_t *Data = PixelData ? PixelData : Block + std::min(Offset, Length);
  // Pixels passed separately are measured by their own length; the header and table must still fit
  // in Block.
  const int64_t Avail = PixelData ? PixelLength : Length - Offset;
  const int64_t RowSize = CalcRowLen(L.W, L.Bits);
  // Dividing tests RowSize * H against Avail without a large product. With 100 bytes and 3 rows
  // the quotient is 33: rows of 32 bytes fit (96), rows of 36 do not (108).
  if (Avail < 0 || RowSize > Avail / L.H)
    return L.Bits;
  L.Data = Data;
  Ok = true;
  return L.Bits;
}

TPxPixelBGR24 TableColor(const TLayout &L, int Index) {
  if (Index >= L.TableEntries)
    return TPxPixelBGR24{};
  const uint8_t *E = L.Table + 4 * static_cast<int64_t>(Index);
  return TPxPixelBGR24{E[0], E[1], E[2]};
}

void DecodeRows(const TLayout &L, TPxBitmap *B) {
  const int64_t RowSize = CalcRowLen(L.W, L.Bits);
  const int RowLen = B->GetRowLen();
  TDIBRowLayout RL;
  RL.Bits = L.Bits;
  RL.Table = L.Table;
  RL.TableEntries = L.TableEntries;
  std::memcpy(RL.Masks, L.Masks, sizeof RL.Masks);
  // A 1-bit table whose first entry is the lighter one means set bits are dark.
  const bool InvertBits = L.Bits == 1 && L.TableEntries >= 2 && [&] {
    const TPxPixelBGR24 A = TableColor(L, 0), C = TableColor(L, 1);
    // The table's colours are not carried into the px1Bit result, just which entry is lighter. Two
    // entries of equal grey leave the bits as they are.
    return PxGray8(A.r, A.g, A.b) > PxGray8(C.r, C.g, C.b);
  }();
  TPxAccessScope Scope(B, pxaWrite);
  for (int R = 0; R < L.H; ++R) {
    const uint8_t *S = L.Data + RowSize * R;
    // For a bottom-up block the first stored row goes to the last scanline.
    uint8_t *D = B->GetScanline(L.TopDown ? R : L.H - 1 - R);
    std::memset(D, 0, static_cast<size_t>(RowLen));
    switch (L.Bits) {
    case 1:
      std::memcpy(D, S, static_cast<size_t>(std::min<int64_t>(RowSize, (int64_t(L.W) + 7) / 8)));
      if (InvertBits)
        for (int K = 0; K < (L.W + 7) / 8; ++K)
          D[K] = static_cast<uint8_t>(~D[K]);
      // Clears the bits past the width, which the source or the inversion may have set. For W = 10
      // the byte at index 1 is masked with 0xC0, keeping its top 2 bits.
      if (L.W % 8)
        D[(L.W - 1) / 8] &= static_cast<uint8_t>(0xFF << (8 - L.W % 8));
      break;
    default: DecodeDIBRow(RL, S, D, L.W); break;
    }
  }
}

} // namespace

uint8_t DIBMaskField(uint32_t V, uint32_t Mask) {
  // An empty mask has to leave here: its shift would come out as 32, which is undefined for a
  // 32-bit value.
  if (Mask == 0)
    return 0;
  const int Shift = std::countr_zero(Mask);
  const int Width = MaskBitWidth(Mask);
  const uint32_t F = (V & Mask) >> Shift;
  // A 10-bit field of 1023 is shifted right by 2 and gives 255.
  if (Width >= 8)
    return static_cast<uint8_t>(F >> (Width - 8));
  // Narrow fields repeat their bits downwards, so that the largest value is 255.
  uint32_t Out = 0;
  // Mask 0x7C00 on 0x5400 gives the 5-bit field 21. The loop runs with shifts 3 and -2, so the
  // result is 168 | 5 = 173. This inner Shift hides the one above.
  for (int Shift = 8 - Width; Shift > -Width; Shift -= Width)
    Out |= Shift >= 0 ? F << Shift : F >> -Shift;
  return static_cast<uint8_t>(Out);
}

void DecodeDIBRow(const TDIBRowLayout &L, const uint8_t *S, uint8_t *D, int W) {
  // Index is tested against the table's size because the pixel data may hold indexes beyond a
  // short table.
  auto Put = [&](int X, int64_t Index) {
    uint8_t *Q = D + 3 * int64_t(X);
    if (Index < L.TableEntries) {
      const uint8_t *E = L.Table + L.EntrySize * Index;
      Q[0] = E[0];
      Q[1] = E[1];
      Q[2] = E[2];
    } else {
      Q[0] = Q[1] = Q[2] = 0;
    }
  };
  auto PutMasked = [&](int X, uint32_t V) {
    uint8_t *Q = D + 3 * int64_t(X);
    Q[2] = DIBMaskField(V, L.Masks[0]);
    Q[1] = DIBMaskField(V, L.Masks[1]);
    Q[0] = DIBMaskField(V, L.Masks[2]);
  };
  switch (L.Bits) {
  case 1:
    // The leftmost pixel is the highest bit of its byte; at 4 bits it is the high half.
    for (int X = 0; X < W; ++X)
      Put(X, (S[X / 8] >> (7 - X % 8)) & 1);
    break;
  case 4:
    for (int X = 0; X < W; ++X)
      Put(X, X % 2 ? S[X / 2] & 15 : S[X / 2] >> 4);
    break;
  case 8:
    for (int X = 0; X < W; ++X)
      Put(X, S[X]);
    break;
  case 16:
    for (int X = 0; X < W; ++X)
      PutMasked(X, Read<uint16_t>(S + 2 * X));
    break;
  case 24: std::memcpy(D, S, static_cast<size_t>(W) * 3); break;
  case 32:
    // One mask that is set is enough to select masked decoding; a channel whose own mask is 0 then
    // comes out as 0.
    if (L.Masks[0] || L.Masks[1] || L.Masks[2]) {
      for (int X = 0; X < W; ++X)
        PutMasked(X, Read<uint32_t>(S + 4 * X));
      break;
    }
    for (int X = 0; X < W; ++X) {
      D[3 * X] = S[4 * X];
      D[3 * X + 1] = S[4 * X + 1];
      D[3 * X + 2] = S[4 * X + 2];
    }
    break;
  default: break;
  }
}

int DIBToBitmap(const uint8_t *Block, int64_t Length, TPxBitmap *Bitmap, bool *Decoded,
                const uint8_t *PixelData, int64_t PixelLength) {
  TLayout L;
  bool Ok = false;
  // Parsing is finished before Allocate is reached, which is how a refused block leaves Bitmap
  // untouched.
  const int Bits = ParseHeader(Block, Length, PixelData, PixelLength, L, Ok);
  if (Decoded)
    *Decoded = false;
  if (!Ok || !Bitmap)
    return Bits;
  // The compression is tested as well because a YUV header may claim 1 bit per pixel, while
  // DecodeYUV writes three bytes per pixel.
  Bitmap->Allocate(L.W, L.H, L.Bits == 1 && (L.Compression == 0 || L.Compression == 3) ? px1Bit : pxRGB24);
  if (L.Compression == 0 || L.Compression == 3)
    DecodeRows(L, Bitmap);
  else
    DecodeYUV(L.Compression, L.Data, L.W, L.H, Bitmap);
  if (Decoded)
    *Decoded = true;
  return Bits;
}

int DIBToDibBitmap(const uint8_t *Block, int64_t Length, TPxDibbitmap *DibBitmap, bool *Decoded,
                   const uint8_t *PixelData, int64_t PixelLength) {
  // Decodes into a temporary bitmap first, so DibBitmap is not reallocated for a block that fails.
  TPxBitmap B;
  bool Ok = false;
  const int Bits = DIBToBitmap(Block, Length, &B, &Ok, PixelData, PixelLength);
  if (Decoded)
    *Decoded = Ok;
  if (!Ok || !DibBitmap)
    return Bits;
  const bool Mono = B.GetPixelFormat() == px1Bit;
  DibBitmap->AllocateBits(B.GetWidth(), B.GetHeight(), Mono ? 1 : 24);
  // The two containers may pad their rows differently, so the shorter length bounds the copy.
  const size_t Len = static_cast<size_t>(std::min(B.GetRowLen(), DibBitmap->GetRowLen()));
  TPxAccessScope Scope(&B, pxaRead);
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    std::memcpy(DibBitmap->GetScanline(Y), B.GetScanline(Y), Len);
  return Bits;
}

bool BMPFileToBitmap(const QByteArray &File, TPxBitmap *Bitmap) {
  const int64_t Size = File.size();
  // The size test comes first, so the signature and header reads below stay inside the file.
  if (Size < BitmapFileHeaderSize + 40 || File[0] != 'B' || File[1] != 'M')
    return false;
  const auto *P = reinterpret_cast<const uint8_t *>(File.constData());
  const uint32_t OffBits = Read<uint32_t>(P + 10);
  const uint32_t BiSize = Read<uint32_t>(P + BitmapFileHeaderSize);
  // The pixels lie after the header (and whatever table follows it) and inside the file.
  if (OffBits < BitmapFileHeaderSize + int64_t(BiSize) || OffBits >= Size)
    return false;
  bool Ok = false;
  // The block is cut off at the pixel offset, so a colour table cannot reach into the pixels. For
  // an 8-bit file with offset 1078 it has 1064 bytes, exactly 40 + 1024. A gap between table and
  // pixels is accepted.
  DIBToBitmap(P + BitmapFileHeaderSize, OffBits - BitmapFileHeaderSize, Bitmap, &Ok, P + OffBits,
              Size - OffBits);
  return Ok;
}
