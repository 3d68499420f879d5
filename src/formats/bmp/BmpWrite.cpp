// Writing BMP files of 1, 4, 8, 24 and 32 bits per pixel, optionally run-length encoded.

#include "formats/bmp/bmpfilt.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxCodecIO.h"
#include "imagecore/PxColorRoutines.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxQuantizer.h"

namespace {

// 72 dpi give 2834.6, so 2835, which the reader turns back into 72.
int PixelsPerMetre(int Dpi) {
  return int(std::lround(Dpi / 2.54 * 100));
}

// One row of indexes as RLE8 (Four false) or RLE4 codes, ended by 0 0.
void EncodeRLERow(const uint8_t *P, int W, bool Four, std::vector<uint8_t> &Out) {
  // Writes pixels that do not repeat, at most 255 per code. One or two pixels cannot use the 0 N
  // form, because 0 1 ends the bitmap and 0 2 is a delta; they go out as short runs instead.
  auto Literal = [&](int From, int Count) {
    while (Count > 0) {
      const int N = std::min(Count, 255);
      if (N == 1) {
        Out.insert(Out.end(), {1, uint8_t(Four ? P[From] << 4 | P[From] : P[From])});
      } else if (N == 2) {
        if (Four)
          Out.insert(Out.end(), {2, uint8_t(P[From] << 4 | P[From + 1])});
        else
          Out.insert(Out.end(), {1, P[From], 1, P[From + 1]});
      } else {
        Out.insert(Out.end(), {0, uint8_t(N)});
        int Bytes = 0;
        if (Four) {
          // With an odd count the last byte's low half is 0 and the reader ignores it.
          for (int K = 0; K < N; K += 2, ++Bytes)
            Out.push_back(uint8_t(P[From + K] << 4 | (K + 1 < N ? P[From + K + 1] : 0)));
        } else {
          Out.insert(Out.end(), P + From, P + From + N);
          Bytes = N;
        }
        // The reader skips to an even byte count after such a run, so the padding must be there.
        if (Bytes & 1)
          Out.push_back(0);
      }
      From += N;
      Count -= N;
    }
  };
  int Pending = 0; // literal pixels waiting before X
  int X = 0;
  while (X < W) {
    // Two equal pixels start a run, and the waiting literals go out first to keep the order. In
    // RLE8, 7 7 7 1 2 3 becomes 3 7, then 0 3 1 2 3 0, then the closing 0 0.
    if (X + 1 < W && P[X] == P[X + 1]) {
      Literal(X - Pending, Pending);
      Pending = 0;
      int N = 2;
      while (X + N < W && N < 255 && P[X + N] == P[X])
        ++N;
      Out.insert(Out.end(), {uint8_t(N), uint8_t(Four ? P[X] << 4 | P[X] : P[X])});
      X += N;
    } else {
      ++Pending;
      ++X;
    }
  }
  Literal(X - Pending, Pending);
  Out.insert(Out.end(), {0, 0});
}

} // namespace

// Writes the headers twice: first to take up their space, then, once the pixels are out, with the
// sizes and bit depth filled in. The stream must therefore allow seeking back. Output of 1, 4 or 8
// bits replaces the colour map and its count in Params.
void WriteBMPStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress) {
  TCodecWriter Out(Stream, Progress);
  // Owners of the converted copies. Work points to the given bitmap or to one of these, so they
  // must live until the last row is written.
  std::unique_ptr<TPxBitmap> Flat, Rgb, Mono;
  TPxBitmap *Work = FlattenedForWrite(Bitmap, Flat);
  const TPxPixelFormatId F0 = Work->GetPixelFormat();
  if (F0 != px1Bit && F0 != px8Palette && F0 != pxRGB24)
    Work = RGB24Form(Work, Rgb);
  // A sample depth of 1 or 4 outranks the sample count. Four samples without an alpha channel fall
  // back to 24 bits.
  int Bits = 24;
  if (Params.BITSPERSAMPLE == 1 || Params.BITSPERSAMPLE == 4)
    Bits = Params.BITSPERSAMPLE;
  else if (Params.SAMPLESPERPIXEL == 1)
    Bits = 8;
  else if (Work->HasAlphaChannel() && Params.SAMPLESPERPIXEL == 4 && Params.BITSPERSAMPLE == 8)
    Bits = 32;
  const int Version = Params.BMP_VERSION;
  // The 12-byte header has no compression field, so version 2 is written uncompressed.
  const bool Rle = Params.BMP_COMPRESSION == 1 && Version != 2 && (Bits == 4 || Bits == 8);
  const int W = Work->GetWidth(), H = Work->GetHeight();
  const int HeaderSize = Version == 2 ? 12 : Version == 3 ? 64 : 40;
  const int64_t Start = Stream->Position();

  uint8_t FileHeader[14] = {'B', 'M'};
  Out.Put(FileHeader, 14);
  uint8_t Info[64] = {};
  SetLE32(Info, HeaderSize);
  if (Version == 2) {
    SetLE16(Info + 4, W);
    SetLE16(Info + 6, H);
    SetLE16(Info + 8, 1);
  } else {
    SetLE32(Info + 4, W);
    // A positive height promises the bottom row first, as the row loop below delivers.
    SetLE32(Info + 8, H);
    SetLE16(Info + 12, 1);
    SetLE32(Info + 16, Rle ? (Bits == 8 ? 1 : 2) : 0);
    SetLE32(Info + 24, PixelsPerMetre(Params.DPIX));
    SetLE32(Info + 28, PixelsPerMetre(Params.DPIY));
    SetLE32(Info + 32, Bits <= 8 ? 1u << Bits : 0);
    // The remainder keeps the shift below 32, since shifting a 32-bit value by 32 is undefined: 24
    // gives 1 << 24, and 32 gives 1.
    SetLE32(Info + 36, 1u << (Bits % 32));
  }
  Out.Put(Info, HeaderSize);

  const int EntrySize = Version == 2 ? 3 : 4;
  // Takes the colours from Params, so the map must be filled before the call. Version 2 leaves out
  // the fourth byte of each entry.
  auto PutMap = [&](int Count) {
    const TPxPixelBGR24 *M = Params.ColorMap();
    for (int I = 0; I < Count; ++I) {
      const uint8_t E[4] = {M[I].b, M[I].g, M[I].r, 0};
      Out.Put(E, EntrySize);
    }
  };

  // The pixel source of 1-bit output, and of 4- and 8-bit output from 1-bit bitmaps.
  if (Bits == 1) {
    TPxPixelBGR24 *M = Params.AllocColorMap(2);
    Params.COLORMAPCOUNT = 2;
    M[0] = TPxPixelBGR24{0, 0, 0};
    M[1] = TPxPixelBGR24{255, 255, 255};
    if (Work->GetPixelFormat() != px1Bit) {
      TPxPixelBGR24 C1, C2;
      // A picture of two colours keeps them as its palette; without a result here, the picture is
      // converted to 1 bit with the black and white set above.
      Mono = TwoColorBitmapToMono(Work, C1, C2);
      if (Mono) {
        M[0] = C1;
        M[1] = C2;
      } else {
        Mono = std::make_unique<TPxBitmap>();
        Mono->Assign(Work);
        Mono->SetPixelFormat(px1Bit);
      }
      Work = Mono.get();
    }
    PutMap(2);
  } else if (Work->GetPixelFormat() == px1Bit || (Bits == 4 && Work->GetPixelFormat() == px8Palette) ||
             (Bits > 8 && Work->GetPixelFormat() != pxRGB24)) {
    // Mono merely holds the RGB copy here, as the 1-bit branch was not taken. An 8-bit palette
    // picture goes this way for 4-bit output because its indexes can exceed 15.
    Work = RGB24Form(Work, Mono);
  }
  std::unique_ptr<TPxQuantizer> Q;
  if (Bits == 4 || Bits == 8) {
    const int N = 1 << Bits;
    TPxPixelBGR24 *M = Params.AllocColorMap(N);
    Params.COLORMAPCOUNT = N;
    // The quantizer gets M to work with before PutMap writes it, and later maps each RGB pixel to
    // an index.
    Q = std::make_unique<TPxQuantizer>(Work, N, M);
    PutMap(N);
  }
  const int64_t DataStart = Stream->Position();

  const int64_t RowSize = CalcRowLen(W, Bits);
  std::vector<uint8_t> Row(static_cast<size_t>(RowSize) + 4), Index(static_cast<size_t>(W)), Code;
  StartProgress(Progress, H);
  TPxAccessScope Scope(Work, pxaRead);
  TPxBitmap *Alpha = Bits == 32 ? Work->GetAlphaChannel() : nullptr;
  TPxAccessScope AlphaScope(Alpha, pxaRead);
  for (int Y = H - 1; Y >= 0 && !Out.Stopped(); --Y) {
    const uint8_t *S = Work->GetScanline(Y);
    std::fill(Row.begin(), Row.end(), 0);
    if (Bits == 4 || Bits == 8) {
      for (int X = 0; X < W; ++X) {
        // Palette pixels are already indexes; a negative answer from the quantizer becomes 0.
        int I = Work->GetPixelFormat() == px8Palette ? S[X] : Q->RGBIndex(reinterpret_cast<const TPxPixelBGR24 *>(S)[X]);
        Index[size_t(X)] = uint8_t(I < 0 ? 0 : I);
      }
      if (Rle) {
        Code.clear();
        EncodeRLERow(Index.data(), W, Bits == 4, Code);
        Out.Put(Code.data(), int64_t(Code.size()));
      } else {
        for (int X = 0; X < W; ++X)
          if (Bits == 8)
            Row[size_t(X)] = Index[size_t(X)];
          else
            Row[size_t(X / 2)] |= uint8_t(X % 2 ? Index[size_t(X)] : Index[size_t(X)] << 4);
        Out.Put(Row.data(), RowSize);
      }
    } else if (Bits == 32) {
      const uint8_t *A = Alpha->GetScanline(Y);
      for (int X = 0; X < W; ++X) {
        std::memcpy(&Row[4 * size_t(X)], S + 3 * size_t(X), 3);
        Row[4 * size_t(X) + 3] = A[X];
      }
      Out.Put(Row.data(), RowSize);
    } else {
      // The two row lengths may differ; the smaller bounds the copy, and what is left of Row stays
      // 0.
      std::memcpy(Row.data(), S, size_t(std::min<int64_t>(RowSize, Work->GetRowLen())));
      Out.Put(Row.data(), RowSize);
    }
    Progress.Advance();
  }
  // Ends the bitmap, after the 0 0 that closed the last row.
  if (Rle)
    Out.Put("\0\1", 2);
  if (Out.Stopped())
    return;

  const int64_t End = Stream->Position();
  SetLE32(FileHeader + 2, uint32_t(End - Start));
  SetLE32(FileHeader + 10, uint32_t(DataStart - Start));
  if (Version == 2) {
    SetLE16(Info + 10, Bits);
  } else {
    SetLE16(Info + 14, Bits);
    SetLE32(Info + 20, uint32_t(End - DataStart));
  }
  // Goes back over the space taken at the start, then to the end again, so that whatever is
  // written next follows the picture.
  Stream->SetPosition(Start);
  Out.Put(FileHeader, 14);
  Out.Put(Info, HeaderSize);
  Stream->SetPosition(End);
}
