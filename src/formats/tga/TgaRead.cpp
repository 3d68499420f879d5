// Reading Truevision Targa images: colour-mapped, true-colour and grey, raw or run-length.

#include "formats/tga/pxtgafil.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBufferedReadStream.h"
#include "imagecore/PxCodecIO.h"
#include "imagecore/PxMask.h"
#include "platform/base/DateTime.h"

namespace {

// Decodes a Targa stream into a bitmap and an optional alpha mask, and fills the TGA parameters.
// ReadTGAStream looks at the footer and extension area at the stream's end first, then returns to
// the start for the header, id text and colour map, and stops there when just the parameters are
// wanted. Pixels pass through TColorA, a colour with its alpha, before they are split between
// bitmap and mask; 1-bit rows go straight into the bitmap. An unusable header aborts, while pixel
// data that ends early keeps what was decoded.
struct TColorA {
  TPxPixelBGR24 C;
  uint8_t A = 255;
};

// Five bits each for blue, green and red from the lowest bit up; the top bit is ignored. The shift
// leaves the low three bits zero, so 0x7FFF gives 248 for each colour, not 255.
TColorA From16(uint16_t V) {
  return TColorA{TPxPixelBGR24{uint8_t((V & 31) << 3), uint8_t(((V >> 5) & 31) << 3), uint8_t(((V >> 10) & 31) << 3)}, 255};
}

// Stops at a zero byte or at Max, so a field filled to its end needs no terminator.
QString Text(const uint8_t *P, int Max) {
  int N = 0;
  while (N < Max && P[N])
    ++N;
  return QString::fromLatin1(reinterpret_cast<const char *>(P), N);
}

// A zero in either half means no value: 22 over 10 gives 2.2, 22 over 0 gives Default.
double Ratio(const uint8_t *P, double Default) {
  const int N = GetLE16(P), D = GetLE16(P + 2);
  return N && D ? double(N) / D : Default;
}

// Returns without touching Params when the footer or the extension area is missing or does not
// fit, so the defaults set by ReadTGAStream stay.
void ReadExtension(TStream *Stream, int64_t Start, int64_t Size, TIOParamsVals &Params) {
  if (Size - Start < 26 + 18)
    return;
  uint8_t F[26];
  Stream->SetPosition(Size - 26);
  if (Stream->Read(F, 26) != 26 || std::memcmp(F + 8, "TRUEVISION-XFILE.\0", 18) != 0)
    return;
  const int64_t Ext = GetLE32(F);
  uint8_t E[495];
  // The offset counts from the image's start, which need not be the stream's start; the footer,
  // though, is looked for at the stream's very end.
  if (Ext == 0 || Start + Ext + 495 > Size)
    return;
  Stream->SetPosition(Start + Ext);
  if (Stream->Read(E, 495) != 495)
    return;
  Params.TGA_AUTHOR = Text(E + 2, 41);
  Params.TGA_IMAGENAME = Text(E + 379, 41);
  Params.TGA_BACKGROUND = TPxPixelBGR24{E[473], E[472], E[471]};
  Params.TGA_ASPECTRATIO = Ratio(E + 474, 1.0);
  Params.TGA_GAMMA = Ratio(E + 478, 2.2);
  const int Mo = GetLE16(E + 367), Da = GetLE16(E + 369), Ye = GetLE16(E + 371);
  const int Ho = GetLE16(E + 373), Mi = GetLE16(E + 375), Se = GetLE16(E + 377);
  TDateTime D = 0, T = 0;
  // The range checks come first, then TryEncodeDate turns down days the month does not have. On
  // failure TGA_DATE keeps the current date set by the caller.
  if (Mo && Da && Ye && Ye < 2500 && Mo < 13 && Da < 32 && Ho < 24 && Mi < 60 && Se < 60 &&
      TryEncodeDate(Ye, Mo, Da, D) && TryEncodeTime(Ho, Mi, Se, 0, T))
    Params.TGA_DATE = D + T;
}

} // namespace

void ReadTGAStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool NoMask,
                   std::unique_ptr<TPxMask> &Mask, bool ParamsOnly, TIOProgressState &Progress) {
  const int64_t Start = Stream->Position();
  const int64_t Size = Stream->Size();
  Params.TGA_AUTHOR.clear();
  Params.TGA_IMAGENAME.clear();
  Params.TGA_DATE = Date();
  Params.TGA_BACKGROUND = TPxPixelBGR24{};
  Params.TGA_ASPECTRATIO = 1.0;
  Params.TGA_GAMMA = 2.2;
  ReadExtension(Stream, Start, Size, Params);
  // ReadExtension may have left the position near the end, so it is reset before In starts on the
  // header.
  Stream->SetPosition(Start);
  TPxBufferedReadStream In(Stream, 8192);
  uint8_t H[18];
  if (In.Read(H, 18) != 18) {
    Progress.Abort();
    return;
  }
  const int Type = H[2], Depth = H[16], Desc = H[17];
  const int W = GetLE16(H + 12), Ht = GetLE16(H + 14);
  Params.TGA_XPOS = GetLE16(H + 8);
  Params.TGA_YPOS = GetLE16(H + 10);
  const bool TypeOk = (Type >= 1 && Type <= 3) || (Type >= 9 && Type <= 11);
  const bool Rle = Type >= 9;
  // 4-bit images and run-length 1-bit images are not decoded: they fail rather than read blank.
  if (!TypeOk || H[1] > 1 || W == 0 || Ht == 0 ||
      !(Depth == 1 || Depth == 8 || Depth == 16 || Depth == 24 || Depth == 32) || (Depth == 1 && Rle)) {
    Progress.Abort();
    return;
  }
  std::vector<uint8_t> Id(H[0]);
  In.Read(Id.data(), H[0]);
  Params.TGA_DESCRIPTOR = Text(Id.data(), H[0]);
  TColorA Pal[256];
  // Fallback colours for indexes the file's map does not set: the two low bits choose blue, the
  // next three green, the top three red. Index 0 gives blue 60, green 28, red 28; index 255 gives
  // 252 for all three.
  for (int I = 0; I < 256; ++I)
    Pal[I].C = TPxPixelBGR24{uint8_t((I % 4) * 64 + 60), uint8_t(((I / 4) % 8) * 32 + 28), uint8_t((I / 32) * 32 + 28)};
  bool PaletteAlpha = false;
  Params.FreeColorMap();
  if (H[1] == 1) {
    const int First = GetLE16(H + 3), Length = GetLE16(H + 5), Bits = H[7];
    const int Bytes = (Bits + 7) / 8;
    if (Bytes < 2 || Bytes > 4) {
      Progress.Abort();
      return;
    }
    for (int I = 0; I < Length; ++I) {
      uint8_t E[4] = {};
      // Entries are read even when they will be dropped, because the pixel data starts after the
      // whole map.
      if (In.Read(E, Bytes) != Bytes)
        break;
      // Entries past 255 have no place in the palette.
      if (First + I > 255)
        continue;
      TColorA &P = Pal[First + I];
      if (Bytes == 2)
        P = From16(GetLE16(E));
      else
        P = TColorA{TPxPixelBGR24{E[0], E[1], E[2]}, uint8_t(Bytes == 4 ? E[3] : 255)};
      PaletteAlpha = PaletteAlpha || Bytes == 4;
    }
    const int Count = std::min(Length, 256);
    if (Count > 0) {
      TPxPixelBGR24 *Map = Params.AllocColorMap(Count);
      for (int I = 0; I < Count; ++I)
        Map[I] = Pal[I].C;
      Params.COLORMAPCOUNT = Count;
    }
    Params.TGA_GRAYLEVEL = false;
  } else if (Depth == 8) {
    for (int I = 0; I < 256; ++I)
      Pal[I].C = TPxPixelBGR24{uint8_t(I), uint8_t(I), uint8_t(I)};
    Params.TGA_GRAYLEVEL = true;
  } else if (Depth == 1) {
    Pal[0].C = TPxPixelBGR24{0, 0, 0};
    Pal[1].C = TPxPixelBGR24{255, 255, 255};
  }
  Params.TGA_COMPRESSED = Rle;
  Params.WIDTH = W;
  Params.HEIGHT = Ht;
  Params.DPIX = DefaultDPIX;
  Params.DPIY = DefaultDPIY;
  Params.BITSPERSAMPLE = Depth == 16 ? 5 : Depth == 1 ? 1 : 8;
  Params.SAMPLESPERPIXEL = Depth <= 8 ? 1 : Depth == 32 ? 4 : 3;
  if (ParamsOnly)
    return;

  const int Bpp = Depth == 1 ? 0 : Depth / 8;
  const int64_t RowBytes = Depth == 1 ? (int64_t(W) + 7) / 8 : int64_t(W) * Bpp;
  // Densest run-length packet: 128 pixels in 1 + Bpp bytes.
  const int64_t Remaining = Size - In.Position();
  // Refuses sizes the remaining data cannot support before memory is allocated. For 1000 x 1000 at
  // 24 bits the raw size is 3,000,000 bytes and the least accepted is an eighth, 375,000;
  // run-length data needs 3,000,000 / 128 / 8, about 2,929. The margin lets a truncated image load
  // in part.
  if (!ImageSizeAllowed(W, Ht) || Remaining < RowBytes * Ht / (Rle ? 128 : 1) / 8) {
    Progress.Abort();
    return;
  }
  Bitmap->Allocate(W, Ht, Depth == 1 ? px1Bit : pxRGB24);
  // Alpha in 32-bit pixels counts when bit 3 of the descriptor is set. An 8-bit image takes it
  // from a colour map with 4-byte entries.
  const bool WantAlpha = !NoMask && ((Depth == 32 && (Desc & 8)) || (PaletteAlpha && Depth == 8));
  if (WantAlpha) {
    if (!Mask)
      Mask = std::make_unique<TPxMask>();
    Mask->Allocate(W, Ht, 8);
    // Starts opaque, so rows the data never reaches are not masked out.
    Mask->Fill(255);
  }
  const bool TopFirst = Desc & 0x20, RightToLeft = Desc & 0x10;
  std::vector<uint8_t> Row(static_cast<size_t>(RowBytes));
  std::vector<TColorA> Px(static_cast<size_t>(W));
  int Packet = 0; // pixels left in the current packet
  bool Repeat = false;
  uint8_t Value[4] = {};
  auto Decode = [&](const uint8_t *S) -> TColorA {
    switch (Depth) {
    case 8: return Pal[S[0]];
    case 16: return From16(GetLE16(S));
    case 24: return TColorA{TPxPixelBGR24{S[0], S[1], S[2]}, 255};
    default: return TColorA{TPxPixelBGR24{S[0], S[1], S[2]}, S[3]};
    }
  };
  StartProgress(Progress, Ht);
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  for (int K = 0; K < Ht && !Progress.Aborted(); ++K) {
    const int Y = TopFirst ? K : Ht - 1 - K;
    uint8_t *D = Bitmap->GetScanline(Y);
    if (Depth == 1) {
      if (In.Read(D, RowBytes) != RowBytes)
        break;
      Progress.Advance();
      continue;
    }
    int X = 0;
    bool Short = false;
    if (!Rle) {
      // A raw row that ends early is dropped whole, as X stays 0; a run-length row keeps the
      // pixels decoded before the end.
      Short = In.Read(Row.data(), RowBytes) != RowBytes;
      for (; !Short && X < W; ++X)
        Px[size_t(X)] = Decode(&Row[size_t(X) * Bpp]);
    } else {
      // Packets run on from one row into the next.
      while (X < W) {
        if (Packet == 0) {
          uint8_t B;
          // A repeat packet's value is read once, here; a literal packet reads one value per pixel
          // below.
          if (In.Read(&B, 1) != 1 || (B & 0x80 && In.Read(Value, Bpp) != Bpp)) {
            Short = true;
            break;
          }
          // Byte 0x83 gives 3 + 1 = 4 pixels with Repeat set; 0x03 gives 4 literal pixels.
          Packet = (B & 127) + 1;
          Repeat = B & 0x80;
        }
        if (!Repeat && In.Read(Value, Bpp) != Bpp) {
          Short = true;
          break;
        }
        Px[size_t(X++)] = Decode(Value);
        --Packet;
      }
    }
    if (RightToLeft)
      std::reverse(Px.begin(), Px.begin() + X);
    uint8_t *A = Mask && WantAlpha ? Mask->GetScanline(Y) : nullptr;
    for (int I = 0; I < X; ++I) {
      std::memcpy(D + 3 * size_t(I), &Px[size_t(I)].C, 3);
      if (A)
        A[I] = Px[size_t(I)].A;
    }
    if (Short)
      break;
    Progress.Advance();
  }
  if (Mask && WantAlpha) {
    Mask->UpdateBounds();
    Mask->CheckFull();
    // An empty or completely full mask is dropped, so the caller gets none. Bounds and fullness
    // must be brought up to date first.
    if (Mask->IsEmpty() || Mask->Full())
      Mask.reset();
  }
}
