// Writing icon files: one resampled image per size, as a double-height DIB with its AND mask.

#include "formats/ico/icofilt.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxCodecIO.h"
#include "imagecore/PxColorRoutines.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxQuantizer.h"
#include "imagecore/Resample.h"

namespace {

// Writes an icon file in two passes over the directory. It first reserves zeroed entries, then for
// each size resamples the source, converts it to the entry's depth and writes header, palette,
// colour rows and AND mask. Offsets and lengths are known only after that, so they are collected
// in Entries and the directory is filled in at the end. BitCountOf reads the sample values in
// Params, so these must be settled before the loop.
int BitCountOf(int Listed, const TIOParamsVals &P) {
  switch (Listed) {
  case 8: return 8;
  case 32: return 32;
  case 4: return 4;
  case 1: return 1;
  // A listed 0 means the depth follows the image's own samples: 3 of 8 bits give 24, and
  // combinations not named here give 8.
  case 0:
    if (P.SAMPLESPERPIXEL == 1 && P.BITSPERSAMPLE == 1)
      return 1;
    if (P.SAMPLESPERPIXEL == 1 && P.BITSPERSAMPLE == 4)
      return 4;
    if (P.SAMPLESPERPIXEL == 3 && P.BITSPERSAMPLE == 8)
      return 24;
    if (P.SAMPLESPERPIXEL == 4 && P.BITSPERSAMPLE == 8)
      return 32;
    return 8;
  default: return 24; // 2, 3, 5 and more, negative
  }
}

int PixelsPerMetre(int Dpi) {
  // 96 dpi give 3779.53, stored as 3780, which the reader turns back into 96.
  return int(std::lround(Dpi / 2.54 * 100));
}

// Start counts from the directory's first byte; Bytes covers header, palette, colour rows and
// mask.
struct TEntry {
  int W, H, Bits;
  int64_t Start, Bytes;
};

} // namespace

void WriteICOStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, const int32_t *BitCounts,
                    const TIcoSize *Sizes, int Count, TIOProgressState &Progress) {
  TCodecWriter Out(Stream, Progress);
  const int64_t DirStart = Stream->Position();
  Out.LE16(0);
  Out.LE16(1);
  Out.LE16(Count);
  Out.Zeros(16 * int64_t(Count));
  Params.FreeColorMap();
  // Makes a listed bit count of 0 resolve to 1 for such a bitmap.
  if (Bitmap->GetPixelFormat() != pxRGB24) {
    Params.BITSPERSAMPLE = 1;
    Params.SAMPLESPERPIXEL = 1;
  }
  // Resampling fills transparent pixels of its source: work on a copy of an image with alpha.
  TPxBitmap *Source = Bitmap;
  TPxBitmap Own;
  if (Bitmap->HasAlphaChannel()) {
    Own.Assign(Bitmap);
    Source = &Own;
  }
  std::vector<TEntry> Entries;
  StartProgress(Progress, Count);
  for (int K = 0; K < Count && !Out.Stopped(); ++K) {
    TEntry En{std::max(1, Sizes[K].Width), std::max(1, Sizes[K].Height), BitCountOf(BitCounts[K], Params),
              Stream->Position() - DirStart, 0};
    TPxBitmap Copy;
    Copy.Allocate(En.W, En.H, Source->GetPixelFormat());
    // A px1Bit image is resampled with rfNone, since blended values have no place in one bit.
    ResampleBitmap(Source, &Copy, Source->GetPixelFormat() == px1Bit ? rfNone : rfFastLinear);
    const bool HasAlpha = Copy.HasAlphaChannel();
    if (En.Bits == 1 && Copy.GetPixelFormat() != px1Bit) {
      TPxPixelBGR24 C1, C2;
      std::unique_ptr<TPxBitmap> Mono = TwoColorBitmapToMono(&Copy, C1, C2);
      if (Mono) {
        if (HasAlpha)
          Mono->GetAlphaChannel()->Assign(Copy.GetAlphaChannel());
        Copy.Assign(Mono.get());
      } else {
        Copy.SetPixelFormat(px1Bit);
      }
    } else if (En.Bits != 1 && Copy.GetPixelFormat() != pxRGB24) {
      // The row code below reads three bytes per pixel for every depth but 1, so the format must
      // be pxRGB24 here.
      Copy.SetPixelFormat(pxRGB24);
    }
    const int W = En.W, H = En.H;
    const int64_t XorLen = CalcRowLen(W, En.Bits), AndLen = CalcRowLen(W, 1);
    uint8_t Info[40] = {};
    SetLE32(Info, 40);
    SetLE32(Info + 4, W);
    SetLE32(Info + 8, 2 * H);
    SetLE16(Info + 12, 1);
    SetLE16(Info + 14, En.Bits);
    SetLE32(Info + 20, En.Bits >= 24 ? 0 : uint32_t(H * XorLen + int64_t(W) * H / 8));
    SetLE32(Info + 24, PixelsPerMetre(Params.DPIX));
    SetLE32(Info + 28, PixelsPerMetre(Params.DPIY));
    Out.Put(Info, 40);

    // Palette images keep entry 0 (black) for transparent pixels.
    std::unique_ptr<TPxQuantizer> Q;
    if (En.Bits == 1) {
      Out.Put("\0\0\0\0\xFF\xFF\xFF\0", 8);
    } else if (En.Bits <= 8) {
      const int N = 1 << En.Bits;
      TPxPixelBGR24 *Map = Params.AllocColorMap(N);
      Params.COLORMAPCOUNT = N;
      // The quantizer gets N - 1 colours and the map from its second entry on. At 4 bits that is
      // 15 colours in places 1 to 15.
      Q = std::make_unique<TPxQuantizer>(&Copy, N - 1, Map + 1);
      for (int I = 0; I < N; ++I) {
        const uint8_t E[4] = {Map[I].b, Map[I].g, Map[I].r, 0};
        Out.Put(E, 4);
      }
    }
    TPxBitmap *Alpha = HasAlpha ? Copy.GetAlphaChannel() : nullptr;
    std::vector<uint8_t> Row(static_cast<size_t>(XorLen));
    for (int Y = H - 1; Y >= 0; --Y) {
      const uint8_t *S = Copy.GetScanline(Y);
      const uint8_t *A = Alpha ? Alpha->GetScanline(Y) : nullptr;
      std::fill(Row.begin(), Row.end(), 0);
      if (En.Bits == 1) {
        std::memcpy(Row.data(), S, size_t(std::min<int64_t>(XorLen, Copy.GetRowLen())));
      } else if (En.Bits == 24) {
        std::memcpy(Row.data(), S, size_t(W) * 3);
      } else if (En.Bits == 32) {
        for (int X = 0; X < W; ++X) {
          std::memcpy(&Row[4 * size_t(X)], S + 3 * size_t(X), 3);
          Row[4 * size_t(X) + 3] = A ? A[X] : 255;
        }
      } else {
        for (int X = 0; X < W; ++X) {
          int I = 0;
          if (!A || A[X] == 255)
            I = std::max(0, Q->RGBIndex(reinterpret_cast<const TPxPixelBGR24 *>(S)[X])) + 1;
          if (En.Bits == 8)
            Row[size_t(X)] = uint8_t(I);
          else
            Row[size_t(X / 2)] |= uint8_t(X % 2 ? I : I << 4);
        }
      }
      Out.Put(Row.data(), XorLen);
    }
    for (int Y = H - 1; Y >= 0; --Y) {
      std::fill(Row.begin(), Row.end(), 0);
      const uint8_t *A = Alpha && En.Bits != 24 ? Alpha->GetScanline(Y) : nullptr;
      for (int X = 0; A && X < W; ++X)
        if (A[X] < 255)
          Row[size_t(X >> 3)] |= uint8_t(0x80 >> (X & 7));
      // Row is sized for colour rows and still suffices, as no depth is below the mask's 1 bit.
      Out.Put(Row.data(), AndLen);
    }
    En.Bytes = Stream->Position() - DirStart - En.Start;
    Entries.push_back(En);
    Progress.Advance();
  }
  if (Out.Stopped())
    return;
  const int64_t End = Stream->Position();
  Stream->SetPosition(DirStart + 6);
  for (const TEntry &En : Entries) {
    uint8_t D[16] = {};
    // A size of 256 becomes 0 in the byte, which is how icon directories express it.
    D[0] = uint8_t(En.W);
    D[1] = uint8_t(En.H);
    // Gives 2, 16 or 255 for 1, 4 or 8 bits, because 256 does not fit the byte.
    D[2] = uint8_t(En.Bits <= 8 ? std::min(1 << En.Bits, 255) : 0);
    if (En.Bits > 8) {
      SetLE16(D + 4, 1);
      SetLE16(D + 6, En.Bits);
    }
    SetLE32(D + 8, uint32_t(En.Bytes));
    SetLE32(D + 12, uint32_t(En.Start));
    Out.Put(D, 16);
  }
  // Leaves the stream behind the last image, not inside the directory.
  Stream->SetPosition(End);
}
