// Reading Windows and OS/2 device-independent bitmaps: uncompressed, RLE4, RLE8 and bit fields.

#include "formats/bmp/bmpfilt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/DIB.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxCodecIO.h"
#include "imagecore/PxConvertRows.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxNumbers.h"

namespace {

// Put copies entries as 3 bytes and DecodeDIBRow gets the map as a raw table with 3-byte entries;
// padding would shift the colours.
static_assert(sizeof(TPxPixelBGR24) == 3, "colour-map entries are 3 bytes");

// 2835 pixels per metre give 72.009, so 72 dpi. Zero and negative values count as not set.
int DpiOf(int32_t PixelsPerMetre, int Default) {
  return PixelsPerMetre > 0 ? int(std::lround(PixelsPerMetre * 0.0254)) : Default;
}

// Where each decoded pixel goes: the index for px8Palette, the colour-map entry (black past
// the map) for pxRGB24.
class TIndexSink {
public:
  TIndexSink(TPxBitmap *B, const TIOParamsVals &P, int H, bool TopDown)
      : FB(B), FMap(P.ColorMap()), FCount(P.COLORMAPCOUNT), FH(H), FTopDown(TopDown),
        FPalette(B->GetPixelFormat() == px8Palette) {}
  // Does not check X or FileRow: the caller keeps them inside the bitmap. In a bottom-up file of
  // 10 rows, file row 0 lands in bitmap row 9.
  void Put(int X, int FileRow, int Index) {
    uint8_t *Row = FB->GetScanline(FTopDown ? FileRow : FH - 1 - FileRow);
    if (FPalette) {
      Row[X] = uint8_t(Index);
      return;
    }
    const TPxPixelBGR24 C = Index < FCount && FMap ? FMap[Index] : TPxPixelBGR24{};
    std::memcpy(Row + 3 * int64_t(X), &C, 3);
  }

private:
  TPxBitmap *FB;
  const TPxPixelBGR24 *FMap;
  int FCount, FH;
  bool FTopDown, FPalette;
};

// RLE8 (Four false) or RLE4 data into Sink. Pixels past the width are dropped (writers pad
// rows with them); nothing is read past the data or written past a row.
void DecodeRLE(const uint8_t *D, int64_t N, int W, int H, bool Four, TIndexSink &Sink, TIOProgressState &P) {
  int64_t I = 0;
  int X = 0, Y = 0;
  auto Paint = [&](int Index) {
    if (X < W)
      Sink.Put(X++, Y, Index);
  };
  // Stops at H even when a delta asks for more, and counts skipped rows as progress. X is left
  // alone, as a delta needs.
  auto NextRows = [&](int Rows) {
    for (int K = 0; K < Rows && Y < H; ++K, ++Y)
      P.Advance();
  };
  while (I + 1 < N && Y < H && !P.Aborted()) {
    const int C = D[I++];
    const int V = D[I++];
    // A run of C pixels. RLE4 alternates the two halves of V, high first: 5 and 0x3A paint 3, 10,
    // 3, 10, 3.
    if (C > 0) {
      for (int K = 0; K < C; ++K)
        Paint(Four ? (K % 2 ? V & 15 : V >> 4) : V);
      continue;
    }
    if (V == 0) { // end of line
      X = 0;
      NextRows(1);
    } else if (V == 1) { // end of bitmap
      break;
    } else if (V == 2) { // delta
      if (I + 2 > N)
        break;
      // A delta moves right and down without painting, so the skipped pixels keep what the bitmap
      // held.
      X += D[I];
      NextRows(D[I + 1]);
      I += 2;
    } else { // absolute run of V pixels, padded to 16 bits
      const int64_t Bytes = Four ? (V + 1) / 2 : V;
      const int64_t Have = std::min<int64_t>(Bytes, N - I);
      for (int K = 0; K < V; ++K) {
        const int64_t At = Four ? K / 2 : K;
        if (At >= Have)
          break;
        Paint(Four ? (K % 2 ? D[I + At] & 15 : D[I + At] >> 4) : D[I + At]);
      }
      I += Bytes + (Bytes & 1);
    }
  }
}

// 1 x 1, no pixels and no flag: the reader's answer to a header it does not believe.
void Implausible(TPxBitmap *Bitmap, TIOParamsVals &Params, bool ParamsOnly) {
  Params.WIDTH = 1;
  Params.HEIGHT = 1;
  if (!ParamsOnly)
    Bitmap->Allocate(1, 1, pxRGB24);
}

} // namespace

// Reads the headers into Params, then the palette, then the pixels. The order matters: the size,
// depth and layout checks come before the bitmap is allocated, and ParamsOnly returns after them,
// so an unsupported layout fails there too. Malformed headers abort through Progress, while an
// implausible size gives a 1 x 1 answer without an abort. Mask is created when the pixels may
// carry alpha and dropped again if that alpha says nothing.
void ReadBMPStream(TStream *Stream, TPxBitmap *Bitmap, int64_t DataLength, bool NoMask,
                   std::unique_ptr<TPxMask> &Mask, bool NoFileHeader, bool ParamsOnly,
                   TIOProgressState &Progress, TIOParamsVals &Params) {
  // The file's offsets count from here, so a bitmap may start in the middle of a stream.
  const int64_t Start = Stream->Position();
  const int64_t StreamSize = Stream->Size();
  uint32_t FileSize = uint32_t(std::min<int64_t>(StreamSize, UINT32_MAX));
  uint32_t DataOffset = 0;
  if (!NoFileHeader) {
    uint8_t F[14];
    if (Stream->Read(F, 14) != 14 || F[0] != 'B' || F[1] != 'M') {
      Progress.Abort();
      return;
    }
    FileSize = GetLE32(F + 2);
    DataOffset = GetLE32(F + 10);
  }
  // A DataLength of 0 means not given; the file header's size, or without that header the stream's
  // size, takes its place.
  if (DataLength == 0 && FileSize != 0)
    DataLength = FileSize;

  const int64_t HeaderStart = Stream->Position();
  // Zeroed so that fields beyond a short header read as 0: a 16-byte header ends before the
  // compression field and so counts as uncompressed.
  uint8_t H[64] = {};
  if (Stream->Read(H, 4) != 4) {
    Progress.Abort();
    return;
  }
  const uint32_t HeaderSize = GetLE32(H);
  Params.FreeColorMap();
  int W = 0, Ht = 0, Bits = 0;
  bool TopDown = false;
  uint32_t Compression = 0;
  uint32_t Masks[3] = {}, AlphaMask = 0;
  int64_t RleSize = 0;
  int EntrySize = 4, Entries = 0;
  // The 12-byte OS/2 header has 16-bit sizes, no compression or resolution fields and 3-byte
  // palette entries.
  if (HeaderSize == 12) {
    if (Stream->Read(H + 4, 8) != 8) {
      Progress.Abort();
      return;
    }
    Params.BMP_VERSION = 2;
    W = GetLE16(H + 4);
    Ht = GetLE16(H + 6);
    Bits = GetLE16(H + 10);
    Params.DPIX = DefaultDPIX;
    Params.DPIY = DefaultDPIY;
    EntrySize = 3;
    Entries = Bits <= 8 ? 1 << Bits : 0;
  } else {
    // Shorter headers than the fields read would take the palette for header bytes.
    if (HeaderSize < 16 || HeaderSize > uint32_t(StreamSize)) {
      Progress.Abort();
      return;
    }
    // At most 64 header bytes are kept; the seek below passes over the rest of a longer header to
    // reach what follows it.
    const int64_t Keep = std::min<uint32_t>(HeaderSize, 64);
    if (Stream->Read(H + 4, Keep - 4) != Keep - 4) {
      Progress.Abort();
      return;
    }
    Stream->SetPosition(HeaderStart + HeaderSize);
    // WriteBMPStream reads these numbers back: 2 gives a 12-byte header, 3 a 64-byte one, 0 and 1
    // the 40-byte one.
    Params.BMP_VERSION = HeaderSize == 64 ? 3 : HeaderSize == 40 ? 1 : 0;
    W = int32_t(GetLE32(H + 4));
    const int32_t RawH = int32_t(GetLE32(H + 8));
    // A negative height marks rows stored top first. INT32_MIN has no positive counterpart and
    // becomes 0, which later turns the call into ParamsOnly.
    TopDown = RawH < 0;
    Ht = RawH == INT32_MIN ? 0 : std::abs(RawH);
    Bits = GetLE16(H + 14);
    Compression = GetLE32(H + 16);
    RleSize = GetLE32(H + 20);
    Params.DPIX = DpiOf(int32_t(GetLE32(H + 24)), DefaultDPIX);
    Params.DPIY = DpiOf(int32_t(GetLE32(H + 28)), DefaultDPIY);
    uint32_t Used = GetLE32(H + 32);
    // A count above 256 is taken as not set: depths up to 8 bits then get their full palette, such
    // as 16 entries for 4 bits, and deeper ones get none.
    if (Used > 256)
      Used = 0;
    Entries = Used ? int(Used) : Bits <= 8 ? 1 << Bits : 0;
  }
  // Must come before Samples is indexed, which has entries for 0 to 32 only.
  if (Bits <= 0 || Bits > 32 || W < 0) {
    Progress.Abort();
    return;
  }
  if (Compression == 3) {
    // Headers of 52 bytes and more hold the masks (56 and more the alpha mask too); shorter ones
    // are followed by them, before the palette.
    uint8_t M[12] = {};
    if (HeaderSize >= 52)
      std::memcpy(M, H + 40, 12);
    else
      Stream->Read(M, 12);
    for (int I = 0; I < 3; ++I)
      Masks[I] = GetLE32(M + 4 * I);
    if (HeaderSize >= 56)
      AlphaMask = GetLE32(H + 52);
  } else if (Bits == 16) {
    // 16-bit pixels without bit fields hold 5 bits each of red, green and blue; the top bit is
    // unused.
    Masks[0] = 0x7C00;
    Masks[1] = 0x03E0;
    Masks[2] = 0x001F;
  }
  if (Entries > 0) {
    std::vector<uint8_t> Pal(size_t(Entries) * EntrySize);
    const int64_t Got = std::max<int64_t>(0, Stream->Read(Pal.data(), int64_t(Pal.size())));
    TPxPixelBGR24 *Map = Params.AllocColorMap(Entries);
    Params.COLORMAPCOUNT = Entries;
    // A palette cut short fills just the entries that were read whole.
    for (int I = 0; I < Entries && (I + 1) * EntrySize <= Got; ++I)
      Map[I] = TPxPixelBGR24{Pal[size_t(I) * EntrySize], Pal[size_t(I) * EntrySize + 1],
                             Pal[size_t(I) * EntrySize + 2]};
  }
  // Channels by bit depth: 1 for 1, 4 and 8 bits, 3 for 16 and 24, 4 for 32. A 0 marks a depth
  // that is refused below.
  static const int Samples[33] = {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3,
                                  0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 4};
  Params.BITSPERSAMPLE = Bits <= 8 ? Bits : Bits == 16 ? 5 : 8;
  Params.SAMPLESPERPIXEL = Samples[Bits];
  Params.BMP_COMPRESSION = Compression == 1 || Compression == 2 ? 1 : 0;
  // With an offset of 0, or without a file header, the pixels are taken to follow the palette
  // directly.
  if (DataOffset != 0)
    Stream->SetPosition(Start + DataOffset);
  const int64_t DataStart = Stream->Position();
  const int64_t Remaining = std::max<int64_t>(0, StreamSize - DataStart);
  // The data is what remains of the length after the headers: 5000 bytes with pixels at 1078 leave
  // 3922. Anything not positive or beyond the stream's end becomes the rest of the stream, so the
  // RLE buffer cannot outgrow the stream.
  if (DataLength > 0)
    RleSize = DataLength - (DataStart - Start);
  if (RleSize <= 0 || RleSize > Remaining)
    RleSize = Remaining;
  Params.WIDTH = W;
  Params.HEIGHT = Ht;
  if (W == 0 || Ht == 0)
    ParamsOnly = true;

  // For 100 x 100 pixels, a stream above 50000 bytes (5 per pixel) is refused, and so is an
  // uncompressed one below 1250 (one bit per pixel). The 30000 floor leaves room for headers and
  // palettes of tiny pictures.
  const int64_t Pixels = int64_t(W) * Ht;
  const bool Uncompressed = Compression == 0 || Compression == 3;
  if (Pixels > 200000000 || (StreamSize > 30000 && StreamSize > Pixels * 5) ||
      (Uncompressed && StreamSize < Pixels / 8)) {
    Implausible(Bitmap, Params, ParamsOnly);
    return;
  }
  // Layouts this reader cannot decode fail instead of reading as blank.
  const bool Decodable = (Bits == 1 && Compression == 0) || (Bits == 4 && (Compression == 0 || Compression == 2)) ||
                         (Bits == 8 && (Compression == 0 || Compression == 1)) ||
                         (Bits == 16 && Uncompressed) || (Bits == 24 && Compression == 0) ||
                         (Bits == 32 && Uncompressed);
  if (!Decodable || Samples[Bits] == 0) {
    Progress.Abort();
    return;
  }
  if (ParamsOnly)
    return;
  const int64_t RowSize = CalcRowLen(W, Bits);
  // The plausibility test above bounds the pixels a short file can ask for; a file cut short
  // shows the rows it holds.
  if (!ImageSizeAllowed(W, Ht)) {
    Progress.Abort();
    return;
  }

  // Native keeps palette indexes, one byte per pixel even for 4-bit files; otherwise the colours
  // are looked up into pxRGB24.
  const bool Native = Params.NativePixelFormat && (Bits == 4 || Bits == 8);
  // A 1-bit palette other than black and white keeps its colours.
  const TPxPixelBGR24 *Map = Params.ColorMap();
  const auto Is = [](const TPxPixelBGR24 &C, uint8_t V) { return C.r == V && C.g == V && C.b == V; };
  const bool BlackWhite = Params.COLORMAPCOUNT == 2 && Map && (Is(Map[0], 0) || Is(Map[0], 255)) &&
                          (Is(Map[1], 0) || Is(Map[1], 255)) && !(Is(Map[0], 0) && Is(Map[1], 0)) &&
                          !(Is(Map[0], 255) && Is(Map[1], 255));
  const bool Mono = Bits == 1 && (BlackWhite || Params.COLORMAPCOUNT < 2);
  Bitmap->Allocate(W, Ht, Mono ? px1Bit : Native ? px8Palette : pxRGB24);
  if (Native)
    for (int I = 0; I < Params.COLORMAPCOUNT; ++I)
      Bitmap->SetPaletteColor(I, Params.ColorMap()[I]);
  StartProgress(Progress, Ht);
  TPxAccessScope Scope(Bitmap, pxaReadWrite);

  // The Decodable test leaves just RLE4 and RLE8 here. The data is read in one piece because codes
  // have no fixed row length; a short read decodes as far as it goes.
  if (!Uncompressed) {
    std::vector<uint8_t> Data(static_cast<size_t>(RleSize));
    const int64_t Got = std::max<int64_t>(0, Stream->Read(Data.data(), RleSize));
    TIndexSink Sink(Bitmap, Params, Ht, TopDown);
    DecodeRLE(Data.data(), Got, W, Ht, Compression == 2, Sink, Progress);
    return;
  }

  TDIBRowLayout L;
  L.Bits = Bits;
  // Points into the map owned by Params, which must stay in place until the rows are decoded.
  L.Table = reinterpret_cast<const uint8_t *>(Params.ColorMap());
  L.TableEntries = Params.ColorMap() ? Params.COLORMAPCOUNT : 0;
  L.EntrySize = 3;
  std::memcpy(L.Masks, Masks, sizeof Masks);
  // Alpha through an alpha mask, else through the fourth byte of 32-bit pixels, unless bit fields
  // put colour there.
  const bool FourthByteAlpha =
      Bits == 32 && AlphaMask == 0 && (Compression == 0 || ((Masks[0] | Masks[1] | Masks[2]) >> 24) == 0);
  // Bit fields of 0xFF0000, 0xFF00 and 0xFF leave the top byte free, so it serves as alpha; a
  // colour mask of 0xFF000000 rules that out.
  const bool WantAlpha = !NoMask && (FourthByteAlpha || (Bits >= 16 && AlphaMask != 0));
  if (WantAlpha) {
    if (!Mask)
      Mask = std::make_unique<TPxMask>();
    Mask->Allocate(W, Ht, 8);
    // Rows that a cut file does not reach stay opaque.
    Mask->Fill(255);
  }
  // Stays true while each alpha value read is 0. Such a picture would be wholly invisible, so the
  // mask is dropped at the end.
  bool AllZero = true;
  std::vector<uint8_t> Row(static_cast<size_t>(RowSize));
  for (int K = 0; K < Ht && !Progress.Aborted(); ++K) {
    const int Y = TopDown ? K : Ht - 1 - K;
    uint8_t *D = Bitmap->GetScanline(Y);
    // 1-bit black-and-white and 24-bit rows already have the bitmap's layout and are read straight
    // into it; the others pass through Row.
    const bool Direct = Mono || Bits == 24;
    uint8_t *Target = Direct ? D : Row.data();
    const int64_t Want = Direct ? std::min<int64_t>(RowSize, Bitmap->GetRowLen()) : RowSize;
    if (Stream->Read(Target, Want) != Want)
      break;
    // Skips what the bitmap row had no room for, so that the next read starts at the next file
    // row.
    if (Direct && Want < RowSize)
      Stream->Seek(RowSize - Want, soCurrent);
    if (Bits == 4 || Bits == 8) {
      if (Native)
        for (int X = 0; X < W; ++X)
          D[X] = Bits == 8 ? Row[X] : X % 2 ? Row[X / 2] & 15 : Row[X / 2] >> 4;
      else
        DecodeDIBRow(L, Row.data(), D, W);
    } else if (!Direct) {
      DecodeDIBRow(L, Row.data(), D, W);
      if (WantAlpha && Mask) {
        uint8_t *A = Mask->GetScanline(Y);
        for (int X = 0; X < W; ++X) {
          A[X] = Bits == 16        ? DIBMaskField(GetLE16(&Row[2 * size_t(X)]), AlphaMask)
                 : FourthByteAlpha ? Row[4 * size_t(X) + 3]
                                   : DIBMaskField(GetLE32(&Row[4 * size_t(X)]), AlphaMask);
          AllZero = AllZero && A[X] == 0;
        }
      }
    }
    Progress.Advance();
  }
  // The bits were copied as stored; with white as entry 0 they mean the opposite of the bitmap's
  // own 0 for black.
  if (Mono && BlackWhite && Is(Map[0], 255))
    InvertBitmapBits(Bitmap);
  if (Mask && WantAlpha) {
    // A fully opaque mask adds nothing, so the picture is handed back without one.
    Mask->CheckFull();
    if (Mask->Full() || AllZero)
      Mask.reset();
  }
}
