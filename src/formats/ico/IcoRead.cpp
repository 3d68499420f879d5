// Reading one image of an icon or cursor file: a double-height DIB (colour rows, then the
// 1-bit AND mask) or a PNG.

#include "formats/ico/icofilt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "formats/bmp/bmpfilt.h"
#include "formats/png/pngfilt.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxCodecIO.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxNumbers.h"

namespace {

// Decodes one directory entry of an icon or cursor into a bitmap, a mask and the parameters. Both
// public readers call ReadEntry, which differs by its Cursor flag. It reads the directory, moves
// to the chosen entry's data and hands PNG data on; otherwise it settles depth, size and palette
// from the entry and the DIB header, then decodes the rows. Params are filled before any pixel
// work, so ParamsOnly can stop there with the bitmap untouched.
int DpiOf(int32_t PixelsPerMetre, int Default) {
  // 3780 pixels per metre give 96.01, so 96; zero, negative or tiny values fall back to Default.
  const int V = int(std::lround(PixelsPerMetre * 0.0254));
  return V < 1 ? Default : V;
}

void ReadEntry(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool NoMask,
               std::unique_ptr<TPxMask> &Mask, TIOProgressState &Progress, bool ParamsOnly, bool Cursor) {
  const int64_t Start = Stream->Position();
  uint8_t Dir[6];
  if (Stream->Read(Dir, 6) != 6) {
    Progress.Abort();
    return;
  }
  if (!Cursor && Dir[0] == 'B' && Dir[1] == 'M') {
    // The BMP reader needs the signature bytes again, so the stream goes back to them first.
    Stream->SetPosition(Start);
    ReadBMPStream(Stream, Bitmap, Stream->Size() - Start, NoMask, Mask, false, ParamsOnly, Progress, Params);
    return;
  }
  const int Count = GetLE16(Dir + 4);
  const int Index = Cursor ? Params.CUR_IMAGEINDEX : Params.ICO_IMAGEINDEX;
  if (Index < 0 || Index >= Count)
    return;
  // Reads the entries that ICO_SIZES and ICO_BITCOUNT can list, or further if the chosen one lies
  // beyond. Index 20 of 30 images needs 21 entries.
  const int Entries = std::max(Index + 1, std::min(Count, 16));
  std::vector<uint8_t> Table(size_t(Entries) * 16);
  if (Stream->Read(Table.data(), int64_t(Table.size())) != int64_t(Table.size())) {
    Progress.Abort();
    return;
  }
  if (!Cursor) {
    // Clears what an earlier file left, as this one may list fewer images.
    for (TIcoSize &S : Params.ICO_SIZES)
      S = TIcoSize{};
    std::fill(std::begin(Params.ICO_BITCOUNT), std::end(Params.ICO_BITCOUNT), 0);
    for (int I = 0; I < std::min(Count, 16); ++I) {
      const uint8_t *E = &Table[size_t(I) * 16];
      Params.ICO_SIZES[I] = TIcoSize{E[0], E[1]};
      const int Bits = GetLE16(E + 6);
      // An entry without a bit count is judged by its colour count, and taken as 24 bits if that
      // is zero too.
      Params.ICO_BITCOUNT[I] = Bits ? Bits : E[2] ? MaskTopBit(E[2]) : 24;
    }
  }
  const uint8_t *E = &Table[size_t(Index) * 16];
  const int EntryW = E[0], EntryH = E[1], Colors = E[2];
  // In a cursor these two words are the hot spot; in an icon the second is the bit count. That is
  // why Bits starts at 0 for cursors further down.
  if (Cursor) {
    Params.CUR_XHOTSPOT = GetLE16(E + 4);
    Params.CUR_YHOTSPOT = GetLE16(E + 6);
  }
  const int64_t Offset = GetLE32(E + 12);
  const int64_t Size = Stream->Size();
  // Offsets count from the directory, not from the beginning of the stream, so an icon may start
  // at any position.
  if (Start + Offset >= Size) {
    Progress.Abort();
    return;
  }
  Stream->SetPosition(Start + Offset);

  uint8_t H[40];
  const int64_t Got = Stream->Read(H, 40);
  static const uint8_t PngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  // This test comes before the one for a full 40-byte header, because only 8 bytes are needed to
  // recognise a PNG.
  if (Got >= 8 && std::memcmp(H, PngSignature, 8) == 0) {
    // Entries of 256 pixels are mostly PNG files.
    Stream->SetPosition(Start + Offset);
    ReadPNGStream(Stream, Bitmap, Params, Progress, ParamsOnly, Mask, NoMask);
    return;
  }
  if (Got != 40) {
    Progress.Abort();
    return;
  }
  const int32_t HeaderW = int32_t(GetLE32(H + 4));
  const int32_t HeaderH = int32_t(GetLE32(H + 8));
  const int HeaderBits = GetLE16(H + 14);
  Params.DPIX = DpiOf(int32_t(GetLE32(H + 24)), DefaultDPIX);
  Params.DPIY = DpiOf(int32_t(GetLE32(H + 28)), DefaultDPIY);

  int Bits = Cursor ? 0 : GetLE16(E + 6);
  // The DIB header's depth wins over the directory's; the colour count is the last resort.
  if (HeaderBits != 0)
    Bits = HeaderBits;
  if (Bits == 0) {
    if (Colors == 0) {
      Progress.Abort();
      return;
    }
    Bits = MaskTopBit(uint32_t(Colors));
  }
  if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 24 && Bits != 32) {
    Progress.Abort();
    return;
  }
  Params.BITSPERSAMPLE = Bits <= 8 ? Bits : 8;
  Params.SAMPLESPERPIXEL = Bits <= 8 ? 1 : Bits == 32 ? 4 : 3;

  int W = EntryW ? EntryW : HeaderW;
  // The DIB height covers colour rows and mask. An entry size of 0 with a header of 256 x 512
  // gives 256 x 256.
  int Ht = EntryH ? EntryH : HeaderH / 2;
  // When an icon's entry and header disagree on the width, a header below 2048 is believed: entry
  // 16 with header 32 x 64 gives 32 x 32.
  if (!Cursor && EntryW != 0 && EntryW != HeaderW && HeaderW < 2048 && HeaderH < 2048) {
    W = HeaderW;
    Ht = HeaderH / 2;
  }

  Params.FreeColorMap();
  int PalCount = 0;
  if (Bits <= 8) {
    PalCount = 1 << Bits;
    if (Cursor && Colors != 0)
      PalCount = Colors == 255 ? 256 : Colors;
    std::vector<uint8_t> Pal(size_t(PalCount) * 4);
    const int64_t PalGot = std::max<int64_t>(0, Stream->Read(Pal.data(), int64_t(Pal.size())));
    TPxPixelBGR24 *Map = Params.AllocColorMap(PalCount);
    Params.COLORMAPCOUNT = PalCount;
    // Only palette entries that arrived whole are stored.
    for (int I = 0; I < PalCount && (I + 1) * 4 <= PalGot; ++I)
      Map[I] = TPxPixelBGR24{Pal[size_t(I) * 4], Pal[size_t(I) * 4 + 1], Pal[size_t(I) * 4 + 2]};
  }
  Params.WIDTH = W;
  Params.HEIGHT = Ht;
  if (ParamsOnly)
    return;

  const int64_t XorLen = CalcRowLen(std::max(W, 0), Bits), AndLen = CalcRowLen(std::max(W, 0), 1);
  const int64_t Remaining = Size - Stream->Position();
  // An eighth of the colour bytes is enough to go on, so cut files still show something, yet a few
  // bytes cannot demand a huge buffer. At 32 x 32 and 24 bits, 384 of 3072 bytes must remain.
  if (!ImageSizeAllowed(W, Ht) || Remaining < XorLen * Ht / 8) {
    Progress.Abort();
    return;
  }
  // The buffer starts zeroed, so mask bits missing from a short file read as opaque.
  std::vector<uint8_t> Data(static_cast<size_t>((XorLen + AndLen) * Ht));
  const int64_t DataGot = std::max<int64_t>(0, Stream->Read(Data.data(), int64_t(Data.size())));
  const int XorRows = int(std::min<int64_t>(Ht, DataGot / XorLen));

  Bitmap->Allocate(W, Ht, Bits == 1 ? px1Bit : pxRGB24);
  if (!NoMask) {
    if (!Mask)
      Mask = std::make_unique<TPxMask>();
    Mask->Allocate(W, Ht, 8);
    Mask->Fill(255);
  }
  const TPxPixelBGR24 Back = Cursor ? Params.CUR_BACKGROUND : Params.ICO_BACKGROUND;
  const bool WhiteBack = Back.r == 255 && Back.g == 255 && Back.b == 255;
  const TPxPixelBGR24 *Map = Params.ColorMap();
  StartProgress(Progress, Ht);
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  for (int K = 0; K < XorRows && !Progress.Aborted(); ++K) {
    // DIB rows run bottom to top: K = 0 is the lowest row of the bitmap.
    const int Y = Ht - 1 - K;
    const uint8_t *S = &Data[size_t(XorLen * K)];
    const uint8_t *And = &Data[size_t(XorLen * Ht + AndLen * K)];
    uint8_t *D = Bitmap->GetScanline(Y);
    uint8_t *A = Mask ? Mask->GetScanline(Y) : nullptr;
    auto Transparent = [&](int X) { return (And[X >> 3] & (0x80 >> (X & 7))) != 0; };
    switch (Bits) {
    case 1:
      std::memcpy(D, S, size_t(std::min<int64_t>(XorLen, Bitmap->GetRowLen())));
      for (int X = 0; X < W; ++X)
        if (Transparent(X)) {
          if (A)
            A[X] = 0;
          // Flipping turns a transparent pixel stored as 0 into 1.
          if (WhiteBack)
            D[X >> 3] ^= uint8_t(0x80 >> (X & 7));
        }
      break;
    case 4:
    case 8:
      for (int X = 0; X < W; ++X) {
        // With 4 bits the even pixel is in the high half: byte 0x5A holds index 5, then 10.
        const int I = Bits == 8 ? S[X] : X % 2 ? S[X / 2] & 15 : S[X / 2] >> 4;
        // A cursor palette may be shorter than the depth allows, so the index is checked before
        // the lookup.
        TPxPixelBGR24 C = I < PalCount ? Map[I] : TPxPixelBGR24{};
        if (Transparent(X)) {
          C = Back;
          if (A)
            A[X] = 0;
        }
        std::memcpy(D + 3 * size_t(X), &C, 3);
      }
      break;
    case 24: std::memcpy(D, S, size_t(W) * 3); break;
    case 32:
      for (int X = 0; X < W; ++X) {
        std::memcpy(D + 3 * size_t(X), S + 4 * size_t(X), 3);
        // The fourth byte is the mask value itself; the AND rows are not consulted at this depth.
        if (A)
          A[X] = S[4 * size_t(X) + 3];
      }
      break;
    default: break;
    }
    Progress.Advance();
  }
  if (Mask && !Cursor) {
    Mask->CheckFull();
    if (Mask->Full())
      Mask.reset();
  }
}

} // namespace

void ReadICOStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool NoMask,
                   std::unique_ptr<TPxMask> &Mask, TIOProgressState &Progress, bool ParamsOnly) {
  ReadEntry(Stream, Bitmap, Params, NoMask, Mask, Progress, ParamsOnly, false);
}

void ReadCURStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool NoMask,
                   std::unique_ptr<TPxMask> &Mask, TIOProgressState &Progress, bool ParamsOnly) {
  ReadEntry(Stream, Bitmap, Params, NoMask, Mask, Progress, ParamsOnly, true);
}
