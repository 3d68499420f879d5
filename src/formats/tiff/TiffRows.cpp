// The TIFF reader's rows: samples unpacked from their bits, the horizontal predictor undone,
// separate planes gathered into pixels, and the conversion table into the bitmap's format.

#include <cstring>

#include "formats/tiff/TiffDecode_p.h"
#include "imagecore/ColorConvert.h"
#include "imagecore/IOParamsVals.h"

namespace {

// Turns the decompressed bytes of one block row into a row of the bitmap, and of the alpha mask
// where there is one. Setup must succeed first: it checks that the mix of photometric, samples and
// bits is known, and sizes the buffers for a block's width. Convert then runs per row: bilevel
// rows are copied as bits, others pass through Samples8 or Samples16 for interleaved samples, and
// a switch on the kind writes the pixels. The buffers are reused by the next call, so one
// converter serves one row at a time.
enum TKind : int { rkNone, rkBilevel, rkRGB8, rkRGB16, rkRGB555, rkPalette, rkGrey, rkGrey16, rkCMYK8, rkCMYK16, rkLab };

// Setup and Convert both call this and have to reach the same kind, so it depends only on the tags
// and the layout.
TKind KindOf(const TTIFFVars &V, const TTIFFLayout &L) {
  const int S = L.Samples, B = L.Bits;
  switch (V.Photometric) {
  case 0:
  case 1:
    if (L.Bilevel)
      return rkBilevel;
    if (B <= 8 && (S == 1 || (S == 2 && B == 8)))
      return rkGrey;
    if (B > 8 && (S == 1 || S == 2))
      return rkGrey16;
    return rkNone;
  case 2:
    if (B == 8 && (S == 3 || S == 4))
      return rkRGB8;
    if (B == 16 && (S == 3 || S == 4))
      return rkRGB16;
    if (B == 16 && S == 1)
      return rkRGB555;
    return rkNone;
  case 3:
    // Convert falls back to entry 0 for an index past the map, so an empty map has to be refused
    // here.
    if (V.ColorMap.empty())
      return rkNone;
    return (S == 1 && B <= 8) || (S == 2 && B == 8) ? rkPalette : rkNone;
  case 5:
    if (B == 8 && S >= 4)
      return rkCMYK8;
    return B == 16 && S == 4 ? rkCMYK16 : rkNone;
  case 8: return B == 8 && S == 3 ? rkLab : rkNone;
  default: return rkNone;
  }
}

// Count samples of Bits bits (1..7), most significant first, into bytes.
void Unpack(const uint8_t *Src, int Bits, int64_t Count, uint8_t *Dst) {
  if (Bits == 4) {
    for (int64_t I = 0; I < Count; ++I)
      Dst[I] = uint8_t((I & 1) ? Src[I >> 1] & 0x0F : Src[I >> 1] >> 4);
    return;
  }
  const unsigned Mask = (1u << Bits) - 1;
  int64_t Bit = 0;
  for (int64_t I = 0; I < Count; ++I, Bit += Bits) {
    const int64_t Byte = Bit >> 3;
    // The second byte is read only when the sample crosses into it, so the last sample does not
    // read past the row. With 6 bits, sample 1 starts at bit 6, needs both bytes, and is shifted
    // down by 16 - 6 - 6 = 4.
    const unsigned Two = (unsigned(Src[Byte]) << 8) | ((Bit & 7) + Bits > 8 ? Src[Byte + 1] : 0);
    Dst[I] = uint8_t((Two >> (16 - (Bit & 7) - Bits)) & Mask);
  }
}

// Associated alpha: colours stored multiplied by their alpha.
inline uint8_t Unpremultiply(unsigned C, unsigned A) {
  if (A == 0)
    return 0;
  // A / 2 rounds to nearest: C 64 with A 128 gives 16384 / 128 = 128. A colour above its alpha can
  // pass 255 and is capped.
  const unsigned V = (C * 255 + A / 2) / A;
  return uint8_t(V > 255 ? 255 : V);
}

} // namespace

bool TTIFFRowConverter::Setup(const TTIFFVars &V, const TTIFFLayout &L, TPxPixelFormatId Format, bool WithMask,
                              bool LittleEndian, TIOParamsVals *Params) {
  // V is kept by pointer and has to outlive the converter; L is copied.
  FV = &V;
  FL = L;
  FFormat = Format;
  FMask = WithMask;
  FLittleEndian = LittleEndian;
  FParams = Params;
  const TKind K = KindOf(V, L);
  if (K == rkNone)
    return false;
  if (K == rkBilevel) {
    // px1Bit holds 1 for white; CCITT rows come decoded that way.
    const bool Fax = V.Compression >= 2 && V.Compression <= 4;
    // Photometric 0 stores white as 0, so plain rows of it need flipping; for fax rows the test is
    // the other way round.
    FInvertBits = Fax ? V.Photometric == 1 : V.Photometric == 0;
    return true;
  }
  if (K == rkGrey) {
    const int Max = (1 << L.Bits) - 1;
    for (int I = 0; I <= Max; ++I) {
      // With 4 bits, sample 5 becomes 5 * 255 / 15 = 85, or 170 when photometric 0 makes zero
      // white.
      const int G = I * 255 / Max;
      FGrey[I] = uint8_t(V.Photometric == 0 ? 255 - G : G);
    }
  }
  // Pages with this Software text get a shift of 4: a grey of 4080 becomes 255, where a shift of 8
  // would give 15.
  FShift16 = V.Software.startsWith(QLatin1String("Look@Molli v1.1")) ? 4 : 8;
  const size_t N = size_t(L.BlockWidth) * L.Samples;
  if (L.Bits > 8) {
    FS16.resize(N);
    if (L.Planar)
      FPlane16.resize(L.BlockWidth);
  } else {
    FS8.resize(N);
    if (L.Planar)
      FPlane8.resize(L.BlockWidth);
  }
  // Six bytes a pixel covers the widest use, three 16-bit samples; CMYK runs need four.
  FWork.resize(size_t(L.BlockWidth) * 6);
  return true;
}

const uint8_t *TTIFFRowConverter::Samples8(uint8_t *const *Rows, int Count) {
  const int N = FL.ChunkSamples;
  for (int P = 0; P < FL.Planes; ++P) {
    uint8_t *Plane;
    if (FL.Bits == 8) {
      Plane = Rows[P];
      // Each sample holds the difference from the same channel one pixel back. The sum runs left
      // to right over restored values and wraps at 256 (250 + 10 gives 4). It changes the caller's
      // row in place, so a row may pass through only once.
      if (FL.Predictor)
        for (int64_t I = N; I < int64_t(Count) * N; ++I)
          Plane[I] = uint8_t(Plane[I] + Plane[I - N]);
      if (!FL.Planar)
        return Plane;
    } else {
      Plane = FL.Planar ? FPlane8.data() : FS8.data();
      Unpack(Rows[P], FL.Bits, int64_t(Count) * N, Plane);
      if (!FL.Planar)
        return Plane;
    }
    // Samples of plane P go to places Samples apart: with 3 samples, pixel 2 of plane 1 lands at
    // 7.
    for (int X = 0; X < Count; ++X)
      FS8[size_t(X) * FL.Samples + P] = Plane[X];
  }
  return FS8.data();
}

const uint16_t *TTIFFRowConverter::Samples16(uint8_t *const *Rows, int Count) {
  const int N = FL.ChunkSamples;
  for (int P = 0; P < FL.Planes; ++P) {
    uint16_t *Plane = FL.Planar ? FPlane16.data() : FS16.data();
    const uint8_t *R = Rows[P];
    const int64_t Values = int64_t(Count) * N;
    if (FL.Bits != 16) {
      // 9 to 15 bits, packed most significant first, stretched to 16 bits.
      const uint32_t Max = (1u << FL.Bits) - 1;
      int64_t Bit = 0;
      for (int64_t I = 0; I < Values; ++I, Bit += FL.Bits) {
        const int64_t Byte = Bit >> 3;
        // A sample of 9 bits or more always reaches the second byte; the third is read only when
        // needed, so the row's end is not overrun. At 12 bits, sample 1 starts at bit 12, fits
        // bytes 1 and 2, and is shifted down by 8.
        const uint32_t Three = (uint32_t(R[Byte]) << 16) | (uint32_t(R[Byte + 1]) << 8) |
                               ((Bit & 7) + FL.Bits > 16 ? R[Byte + 2] : 0);
        const uint32_t V = (Three >> (24 - (Bit & 7) - FL.Bits)) & Max;
        // Rounded scaling: 12-bit 2048 becomes 32776. Even at 15 bits the product fits in 32 bits.
        Plane[I] = uint16_t((V * 65535 + Max / 2) / Max);
      }
    } else if (FLittleEndian)
      for (int64_t I = 0; I < Values; ++I)
        Plane[I] = uint16_t(R[2 * I] | (R[2 * I + 1] << 8));
    else
      for (int64_t I = 0; I < Values; ++I)
        Plane[I] = uint16_t((R[2 * I] << 8) | R[2 * I + 1]);
    if (FL.Predictor)
      for (int64_t I = N; I < Values; ++I)
        Plane[I] = uint16_t(Plane[I] + Plane[I - N]);
    if (!FL.Planar)
      return Plane;
    for (int X = 0; X < Count; ++X)
      FS16[size_t(X) * FL.Samples + P] = Plane[X];
  }
  return FS16.data();
}

void TTIFFRowConverter::Convert(uint8_t *const *Rows, int Count, uint8_t *Dst, uint8_t *MaskRow) {
  const TTIFFVars &V = *FV;
  const TKind K = KindOf(V, FL);
  const int S = FL.Samples;
  if (K == rkBilevel) {
    // A width of 13 takes 2 bytes; the unused bits of the last one are copied or flipped along.
    const int Bytes = (Count + 7) / 8;
    if (FInvertBits)
      for (int I = 0; I < Bytes; ++I)
        Dst[I] = uint8_t(~Rows[0][I]);
    else
      std::memcpy(Dst, Rows[0], size_t(Bytes));
    return;
  }
  uint8_t *Mask = FMask ? MaskRow : nullptr;
  const bool Associated = Mask && V.ExtraSamples == 1;
  if (FL.Bits > 8) {
    const uint16_t *P = Samples16(Rows, Count);
    switch (K) {
    case rkRGB16:
      if (FFormat == pxRGB48) {
        auto *D = reinterpret_cast<uint16_t *>(Dst);
        for (int X = 0; X < Count; ++X)
          std::memcpy(D + 3 * X, P + size_t(X) * S, 6);
      } else {
        auto *W = reinterpret_cast<uint16_t *>(FWork.data());
        for (int X = 0; X < Count; ++X)
          std::memcpy(W + 3 * X, P + size_t(X) * S, 6);
        ConvertColorRun(W, ccRGB48LE, Dst, FParams, Count, ccBGR24);
      }
      if (Mask && S == 4)
        for (int X = 0; X < Count; ++X) {
          Mask[X] = uint8_t(P[size_t(X) * 4 + 3] >> 8);
          // Division happens on the converted 8-bit colours and only in the three-byte format;
          // pxRGB48 rows keep their stored values.
          if (Associated && FFormat == pxRGB24)
            for (int C = 0; C < 3; ++C)
              Dst[3 * X + C] = Unpremultiply(Dst[3 * X + C], Mask[X]);
        }
      break;
    case rkRGB555:
      for (int X = 0; X < Count; ++X) {
        const unsigned C = P[X];
        // Five bits move to the top of each byte, so 31 becomes 248; the lowest five go first,
        // where the bitmap keeps blue.
        Dst[3 * X] = uint8_t((C & 31) << 3);
        Dst[3 * X + 1] = uint8_t(((C >> 5) & 31) << 3);
        Dst[3 * X + 2] = uint8_t(((C >> 10) & 31) << 3);
      }
      break;
    case rkGrey16:
      if (FFormat == px16Gray) {
        auto *D = reinterpret_cast<uint16_t *>(Dst);
        for (int X = 0; X < Count; ++X)
          D[X] = V.Photometric == 0 ? uint16_t(0xFFFF - P[X]) : P[X];
      } else {
        for (int X = 0; X < Count; ++X) {
          const uint16_t *Px = P + size_t(X) * S;
          const unsigned G = (V.Photometric == 0 ? 0xFFFFu - Px[0] : Px[0]) >> FShift16;
          uint8_t Grey = uint8_t(G > 255 ? 255 : G);
          if (Mask && S == 2) {
            Mask[X] = uint8_t(Px[1] >> 8);
            if (Associated)
              Grey = Unpremultiply(Grey, Mask[X]);
          }
          Dst[3 * X] = Dst[3 * X + 1] = Dst[3 * X + 2] = Grey;
        }
      }
      break;
    case rkCMYK16: {
      uint8_t *C = FFormat == pxCMYK ? Dst : FWork.data();
      for (int X = 0; X < Count; ++X)
        for (int I = 0; I < 4; ++I)
          C[4 * X + I] = uint8_t(255 - (P[size_t(X) * 4 + I] >> 8));
      if (FFormat != pxCMYK)
        ConvertColorRun(C, ccCMYK, Dst, FParams, Count, ccBGR24);
      break;
    }
    default: break;
    }
    return;
  }
  const uint8_t *P = Samples8(Rows, Count);
  switch (K) {
  case rkRGB8:
    // This path writes BGR itself, so FParams has no part in it; only runs without a mask go
    // through ConvertColorRun.
    if (Mask && S == 4) {
      for (int X = 0; X < Count; ++X) {
        const uint8_t A = P[4 * X + 3];
        Dst[3 * X] = Associated ? Unpremultiply(P[4 * X + 2], A) : P[4 * X + 2];
        Dst[3 * X + 1] = Associated ? Unpremultiply(P[4 * X + 1], A) : P[4 * X + 1];
        Dst[3 * X + 2] = Associated ? Unpremultiply(P[4 * X], A) : P[4 * X];
        Mask[X] = A;
      }
    } else {
      const uint8_t *Run = P;
      if (S == 4) {
        for (int X = 0; X < Count; ++X)
          std::memcpy(FWork.data() + 3 * X, P + 4 * X, 3);
        Run = FWork.data();
      }
      ConvertColorRun(Run, ccRGB24, Dst, FParams, Count, ccBGR24);
    }
    break;
  case rkPalette: {
    const std::vector<TPxPixelBGR24> &Map = V.ColorMap;
    for (int X = 0; X < Count; ++X) {
      const uint8_t I = P[size_t(X) * S];
      if (FFormat == px8Palette)
        Dst[X] = I < Map.size() ? I : 0;
      else
        std::memcpy(Dst + 3 * X, &Map[I < Map.size() ? I : 0], 3);
      if (Mask && S == 2)
        Mask[X] = P[2 * X + 1];
    }
    break;
  }
  case rkGrey:
    for (int X = 0; X < Count; ++X) {
      // FGrey already holds the scaling and any inversion.
      const uint8_t G = FGrey[P[size_t(X) * S]];
      if (FFormat == px8Gray)
        Dst[X] = G;
      else
        Dst[3 * X] = Dst[3 * X + 1] = Dst[3 * X + 2] = G;
      if (Mask && S == 2) {
        Mask[X] = P[2 * X + 1];
        if (Associated)
          Dst[3 * X] = Dst[3 * X + 1] = Dst[3 * X + 2] = Unpremultiply(G, Mask[X]);
      }
    }
    break;
  case rkCMYK8: {
    uint8_t *C = FFormat == pxCMYK ? Dst : FWork.data();
    for (int X = 0; X < Count; ++X)
      for (int I = 0; I < 4; ++I)
        C[4 * X + I] = uint8_t(255 - P[size_t(X) * S + I]);
    if (FFormat != pxCMYK)
      ConvertColorRun(C, ccCMYK, Dst, FParams, Count, ccBGR24);
    break;
  }
  case rkLab: ConvertColorRun(P, ccLab, Dst, FParams, Count, ccBGR24); break;
  default: break;
  }
}
