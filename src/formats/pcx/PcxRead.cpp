// Reading ZSoft PCX images: 1, 4 and 8 bits in one plane, 24 bits in three, 16 colours in four.

#include "formats/pcx/pcxfilter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxCodecIO.h"

namespace {

// Unpacks run-length data line by line; a run that does not fit one row buffer goes on in the
// next, and nothing is read past the data.
class TRunReader {
public:
  // Data is borrowed, not copied, and must outlive the reader.
  TRunReader(const uint8_t *Data, int64_t Size, bool Rle) : FData(Data), FSize(Size), FRle(Rle) {}
  // Fills Count bytes; false when the data ran out first (the rest is left as it was).
  bool Fill(uint8_t *Out, int64_t Count) {
    int64_t N = 0;
    while (N < Count) {
      // An unfinished run survives between calls: with 3 bytes left in a row, a run of 5 writes 3
      // now and 2 at the start of the next row.
      if (FRun > 0) {
        const int64_t K = std::min<int64_t>(FRun, Count - N);
        std::memset(Out + N, FValue, size_t(K));
        N += K;
        FRun -= int(K);
        continue;
      }
      if (FPos >= FSize)
        return false;
      const uint8_t B = FData[FPos++];
      // The low six bits are the run length, so 0xC5 repeats the next byte 5 times. A plain value
      // of 192 or more must itself be written as a run of 1, and a run of 0 writes nothing.
      if (FRle && B >= 192) {
        if (FPos >= FSize)
          return false;
        FRun = B & 63;
        FValue = FData[FPos++];
      } else {
        Out[N++] = B;
      }
    }
    return true;
  }

private:
  const uint8_t *FData;
  int64_t FSize, FPos = 0;
  bool FRle;
  int FRun = 0;
  uint8_t FValue = 0;
};

} // namespace

void ReadPCXStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TIOProgressState &Progress, int64_t DataLength) {
  const int64_t Start = Stream->Position();
  const int64_t Avail = Stream->Size() - Start;
  // A length that is missing or larger than the stream means everything up to its end.
  if (DataLength <= 0 || DataLength > Avail)
    DataLength = Avail;
  uint8_t H[128];
  if (DataLength < 128 || Stream->Read(H, 128) != 128 || H[0] != 10 || H[3] > 8 || H[2] > 1) {
    Progress.Abort();
    return;
  }
  const int Bits = H[3], Planes = H[65], Bpl = GetLE16(H + 66);
  // The header stores inclusive corners, so 0 to 639 is 640 pixels.
  const int W = int(GetLE16(H + 8)) - GetLE16(H + 4) + 1;
  const int Ht = int(GetLE16(H + 10)) - GetLE16(H + 6) + 1;
  const int Dx = GetLE16(H + 12), Dy = GetLE16(H + 14);
  const bool Supported = (Planes == 1 && (Bits == 1 || Bits == 4 || Bits == 8)) || (Planes == 3 && Bits == 8) ||
                         (Planes == 4 && Bits == 1);
  // The line length test keeps the pixel loops below inside the row buffer: 100 pixels of 4 bits
  // need 400 bits, so at least 50 bytes per plane.
  if (W <= 0 || Ht <= 0 || !Supported || int64_t(Bpl) * 8 < int64_t(W) * Bits ||
      (Planes == 1 && Bits > 4 && DataLength < 128 + 768)) {
    Progress.Abort();
    return;
  }
  Params.DPIX = Dx && Dy ? Dx : DefaultDPIX;
  Params.DPIY = Dx && Dy ? Dy : DefaultDPIY;
  TPxPixelBGR24 Pal16[16], Pal256[256];
  for (int I = 0; I < 16; ++I)
    Pal16[I] = TPxPixelBGR24{H[16 + 3 * I + 2], H[16 + 3 * I + 1], H[16 + 3 * I]};
  if (Planes == 1 && Bits > 4) {
    uint8_t P[768];
    // The 256-colour palette is the last 768 bytes of the data, red first. The stream then has to
    // go back to byte 128, where the pixel data starts.
    Stream->SetPosition(Start + DataLength - 768);
    if (Stream->Read(P, 768) != 768) {
      Progress.Abort();
      return;
    }
    for (int I = 0; I < 256; ++I)
      Pal256[I] = TPxPixelBGR24{P[3 * I + 2], P[3 * I + 1], P[3 * I]};
    Stream->SetPosition(Start + 128);
  }
  Params.BITSPERSAMPLE = Bits;
  Params.SAMPLESPERPIXEL = Planes;
  Params.WIDTH = W;
  Params.HEIGHT = Ht;
  Params.PCX_VERSION = H[1];
  Params.FreeColorMap();
  const TPxPixelBGR24 *Map = nullptr;
  int MapCount = 0;
  if (Bits == 8 && Planes == 1) {
    Map = Pal256;
    MapCount = 256;
  } else if (Bits == 1 && Planes == 4) {
    // Four one-bit planes together form one index from 0 to 15, so the image is reported as a
    // single 4-bit sample.
    Map = Pal16;
    MapCount = 16;
    Params.BITSPERSAMPLE = 4;
    Params.SAMPLESPERPIXEL = 1;
  } else if (Bits < 8) {
    Map = Pal16;
    MapCount = 1 << Bits;
  }
  if (Map) {
    std::copy(Map, Map + MapCount, Params.AllocColorMap(MapCount));
    Params.COLORMAPCOUNT = MapCount;
  }
  if (ParamsOnly)
    return;

  // Densest run-length code: 63 bytes of a line in 2 bytes.
  const int64_t LineBytes = int64_t(Bpl) * Planes;
  const int64_t DataBytes = DataLength - 128;
  // Tested before the large buffers are allocated, with a margin of 8 that lets shortened files
  // through. For 640 x 480 in 8 bits, 307200 / 31 / 8 asks for at least 1238 bytes when packed.
  if (!ImageSizeAllowed(W, Ht) || DataBytes < LineBytes * Ht / (H[2] ? 31 : 1) / 8) {
    Progress.Abort();
    return;
  }
  std::vector<uint8_t> Data(static_cast<size_t>(DataBytes));
  const int64_t Got = std::max<int64_t>(0, Stream->Read(Data.data(), DataBytes));
  TRunReader Runs(Data.data(), Got, H[2] == 1);
  Bitmap->Allocate(W, Ht, Bits == 1 && Planes == 1 ? px1Bit : pxRGB24);
  std::vector<uint8_t> Line(static_cast<size_t>(LineBytes));
  StartProgress(Progress, Ht);
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  for (int Y = 0; Y < Ht && !Progress.Aborted(); ++Y) {
    // A row cut off by the end of the data is not drawn, and the rows decoded before it stay.
    if (!Runs.Fill(Line.data(), LineBytes))
      break;
    uint8_t *D = Bitmap->GetScanline(Y);
    const uint8_t *L = Line.data();
    auto Put = [&](int X, const TPxPixelBGR24 &C) { std::memcpy(D + 3 * size_t(X), &C, 3); };
    if (Planes == 1 && Bits == 8) {
      for (int X = 0; X < W; ++X)
        Put(X, Pal256[L[X]]);
    } else if (Planes == 1 && Bits == 4) {
      // The left pixel of each pair is in the high four bits.
      for (int X = 0; X < W; ++X)
        Put(X, Pal16[X % 2 ? L[X / 2] & 15 : L[X / 2] >> 4]);
    } else if (Planes == 1) {
      // One-bit rows stay packed; their two colours go only into the colour map of Params.
      std::memcpy(D, L, size_t((W + 7) / 8));
    } else if (Planes == 3) {
      // Each line holds its red, green and blue planes one after another, Bpl bytes apart.
      for (int X = 0; X < W; ++X)
        Put(X, TPxPixelBGR24{L[2 * Bpl + X], L[Bpl + X], L[X]});
    } else {
      for (int X = 0; X < W; ++X) {
        int I = 0;
        // Plane P supplies bit P of the index: bits set in planes 0 and 2 give 1 + 4, colour 5.
        for (int P = 0; P < 4; ++P)
          if (L[P * Bpl + X / 8] & (0x80 >> (X % 8)))
            I |= 1 << P;
        Put(X, Pal16[I]);
      }
    }
    Progress.Advance();
  }
}
