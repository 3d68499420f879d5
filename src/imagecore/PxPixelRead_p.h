/*
 * Converts single pixels between storage formats through one reader type per source format, chosen
 * at compile time. The readers share static method names and signatures, so a conversion can be
 * written once as a template over the format. They keep no state: each call gets the row start,
 * the pixel index and a palette pointer. The free functions above them hold the grey weights and
 * depth changes, and PxRowToBGR at the end selects a reader at run time for a whole row.
 */
#pragma once
// Per-format pixel readers of the format conversions: pixel X of a row as 8-bit grey, 16-bit
// grey, float grey, blue-green-red or 16-bit red-green-blue, by the container's rules (grey
// weights 21/71/8, 8 to 16 bits by x 257, 16 to 8 bits by shr 8, float by truncation).
// Float values outside 0..1 are clamped.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxBitmap_p.h"
#include "imagecore/PxColorSpace.h"
#include "imagecore/PxDefs.h"

// Scales by Max and cuts the fraction: 0.5 gives 127 for Max 255 and 32767 for Max 65535.
inline int PxFloatTo(float F, int Max) {
  if (!(F > 0)) // NaN too
    return 0;
  // Catches infinity as well, before the cast to int, which would be undefined for it.
  if (F >= 1)
    return Max;
  return std::min(static_cast<int>(static_cast<double>(F) * Max), Max);
}
// The weights are 212, 713 and 75 times 257 and sum to 257000, so weighting and widening happen in
// one division and white gives exactly 65535. The largest sum, 255 x 257000 = 65535000, fits an
// int.
inline uint16_t PxGray16Of8(const TPxPixelBGR24 &P) {
  return static_cast<uint16_t>((P.r * 54484 + P.g * 183241 + P.b * 19275) / 1000);
}
// The weights sum to 1000, so equal channels keep their value: 65535 x 1000 / 1000 = 65535.
inline uint16_t PxGray16Of16(const TPxPixelRGB48 &P) {
  return static_cast<uint16_t>((P.r * 212 + P.g * 713 + P.b * 75) / 1000);
}
inline float PxFloatOf8(const TPxPixelBGR24 &P) {
  return static_cast<float>((P.r * 0.2126 + P.g * 0.7152 + P.b * 0.0722) / 255.0);
}
inline float PxFloatOf16(const TPxPixelRGB48 &P) {
  return static_cast<float>((P.r / 256.0 * 0.2126 + P.g / 256.0 * 0.7152 + P.b / 256.0 * 0.0722) / 255.0);
}
inline uint8_t PxGray8Of(const TPxPixelBGR24 &P) {
  return static_cast<uint8_t>(PxGray8(P.r, P.g, P.b));
}
// 257 is 0x101, so the byte is repeated in both halves: 0xAB becomes 0xABAB and 255 becomes 65535.
// Shifting right by 8 gives the original byte back.
inline uint16_t PxWide(uint8_t V) {
  return static_cast<uint16_t>(V * 257);
}

// Reader of one source format; Pal is the source palette (px8Palette only).
template <TPxPixelFormatId F> struct TPxRead;

// A set bit reads as white or full scale, a clear one as black or 0, in every output type.
template <> struct TPxRead<px1Bit> {
  static bool Bit(const uint8_t *R, int X) { return IsBitSet(R, X); }
  static uint8_t Gray8(const uint8_t *R, int X, const TPxPixelBGR24 *) { return Bit(R, X) ? 255 : 0; }
  static uint16_t Gray16(const uint8_t *R, int X, const TPxPixelBGR24 *) { return Bit(R, X) ? 65535 : 0; }
  static float Float(const uint8_t *R, int X, const TPxPixelBGR24 *) { return Bit(R, X) ? 1.0f : 0.0f; }
  static TPxPixelBGR24 BGR(const uint8_t *R, int X, const TPxPixelBGR24 *) {
    const uint8_t V = Bit(R, X) ? 255 : 0;
    return PxBGR(V, V, V);
  }
  static TPxPixelRGB48 RGB48(const uint8_t *R, int X, const TPxPixelBGR24 *) {
    const uint16_t V = Bit(R, X) ? 65535 : 0;
    return TPxPixelRGB48{V, V, V};
  }
};

// The pixel byte indexes Pal unchecked, so Pal must not be null and must have an entry for each
// index that occurs in the row. The grey and float results are computed from the palette colour,
// not from the index.
template <> struct TPxRead<px8Palette> {
  static TPxPixelBGR24 BGR(const uint8_t *R, int X, const TPxPixelBGR24 *Pal) { return Pal[R[X]]; }
  static uint8_t Gray8(const uint8_t *R, int X, const TPxPixelBGR24 *Pal) { return PxGray8Of(Pal[R[X]]); }
  static uint16_t Gray16(const uint8_t *R, int X, const TPxPixelBGR24 *Pal) { return PxGray16Of8(Pal[R[X]]); }
  static float Float(const uint8_t *R, int X, const TPxPixelBGR24 *Pal) { return PxFloatOf8(Pal[R[X]]); }
  static TPxPixelRGB48 RGB48(const uint8_t *R, int X, const TPxPixelBGR24 *Pal) {
    const TPxPixelBGR24 P = Pal[R[X]];
    return TPxPixelRGB48{PxWide(P.r), PxWide(P.g), PxWide(P.b)};
  }
};

// The stored byte is already grey, so no weights are applied; colour outputs repeat it in all
// three channels.
template <> struct TPxRead<px8Gray> {
  static uint8_t Gray8(const uint8_t *R, int X, const TPxPixelBGR24 *) { return R[X]; }
  static uint16_t Gray16(const uint8_t *R, int X, const TPxPixelBGR24 *) { return PxWide(R[X]); }
  static float Float(const uint8_t *R, int X, const TPxPixelBGR24 *) {
    return static_cast<float>(R[X] / 255.0);
  }
  static TPxPixelBGR24 BGR(const uint8_t *R, int X, const TPxPixelBGR24 *) { return PxBGR(R[X], R[X], R[X]); }
  static TPxPixelRGB48 RGB48(const uint8_t *R, int X, const TPxPixelBGR24 *) {
    const uint16_t V = PxWide(R[X]);
    return TPxPixelRGB48{V, V, V};
  }
};

// Each pixel takes two bytes. Gray8 keeps the high byte without rounding, so 0x12FF gives 0x12,
// and BGR is built from that; Gray16 and RGB48 keep the full value.
template <> struct TPxRead<px16Gray> {
  static uint16_t W(const uint8_t *R, int X) { return PxLoad<uint16_t>(R + 2 * X); }
  static uint8_t Gray8(const uint8_t *R, int X, const TPxPixelBGR24 *) {
    return static_cast<uint8_t>(W(R, X) >> 8);
  }
  static uint16_t Gray16(const uint8_t *R, int X, const TPxPixelBGR24 *) { return W(R, X); }
  static float Float(const uint8_t *R, int X, const TPxPixelBGR24 *) {
    return static_cast<float>(W(R, X) / 65535.0);
  }
  static TPxPixelBGR24 BGR(const uint8_t *R, int X, const TPxPixelBGR24 *P) {
    const uint8_t V = Gray8(R, X, P);
    return PxBGR(V, V, V);
  }
  static TPxPixelRGB48 RGB48(const uint8_t *R, int X, const TPxPixelBGR24 *) {
    const uint16_t V = W(R, X);
    return TPxPixelRGB48{V, V, V};
  }
};

// Each pixel takes three bytes, and the other outputs are derived from the colour that BGR loads.
template <> struct TPxRead<pxRGB24> {
  static TPxPixelBGR24 BGR(const uint8_t *R, int X, const TPxPixelBGR24 *) {
    return PxLoad<TPxPixelBGR24>(R + 3 * X);
  }
  static uint8_t Gray8(const uint8_t *R, int X, const TPxPixelBGR24 *P) { return PxGray8Of(BGR(R, X, P)); }
  static uint16_t Gray16(const uint8_t *R, int X, const TPxPixelBGR24 *P) {
    return PxGray16Of8(BGR(R, X, P));
  }
  static float Float(const uint8_t *R, int X, const TPxPixelBGR24 *P) { return PxFloatOf8(BGR(R, X, P)); }
  static TPxPixelRGB48 RGB48(const uint8_t *R, int X, const TPxPixelBGR24 *P) {
    const TPxPixelBGR24 C = BGR(R, X, P);
    return TPxPixelRGB48{PxWide(C.r), PxWide(C.g), PxWide(C.b)};
  }
};

// Each pixel is a four-byte float holding grey. BGR goes through Gray8 and RGB48 through Gray16,
// so a pixel of 0.5 gives channels of 127 or 32767.
template <> struct TPxRead<px32f> {
  static float F(const uint8_t *R, int X) { return PxLoad<float>(R + 4 * X); }
  static uint8_t Gray8(const uint8_t *R, int X, const TPxPixelBGR24 *) {
    return static_cast<uint8_t>(PxFloatTo(F(R, X), 255));
  }
  static uint16_t Gray16(const uint8_t *R, int X, const TPxPixelBGR24 *) {
    return static_cast<uint16_t>(PxFloatTo(F(R, X), 65535));
  }
  static float Float(const uint8_t *R, int X, const TPxPixelBGR24 *) { return F(R, X); }
  static TPxPixelBGR24 BGR(const uint8_t *R, int X, const TPxPixelBGR24 *P) {
    const uint8_t V = Gray8(R, X, P);
    return PxBGR(V, V, V);
  }
  static TPxPixelRGB48 RGB48(const uint8_t *R, int X, const TPxPixelBGR24 *P) {
    const uint16_t V = Gray16(R, X, P);
    return TPxPixelRGB48{V, V, V};
  }
};

// Offers BGR and Gray8 only; template code that asks this reader for another output does not
// compile. The four ink bytes are loaded as one 32-bit value for CMYKToBGR, and grey is weighted
// from the converted colour.
template <> struct TPxRead<pxCMYK> {
  static TPxPixelBGR24 BGR(const uint8_t *R, int X, const TPxPixelBGR24 *) {
    return CMYKToBGR(PxLoad<uint32_t>(R + 4 * X));
  }
  static uint8_t Gray8(const uint8_t *R, int X, const TPxPixelBGR24 *P) { return PxGray8Of(BGR(R, X, P)); }
};

// Each pixel takes six bytes. BGR and Gray8 start from channels cut to their high bytes, while
// Gray16 and Float weight the full 16-bit channels and so keep the finer steps.
template <> struct TPxRead<pxRGB48> {
  static TPxPixelRGB48 RGB48(const uint8_t *R, int X, const TPxPixelBGR24 *) {
    return PxLoad<TPxPixelRGB48>(R + 6 * X);
  }
  static TPxPixelBGR24 BGR(const uint8_t *R, int X, const TPxPixelBGR24 *P) {
    const TPxPixelRGB48 C = RGB48(R, X, P);
    return PxBGR(static_cast<uint8_t>(C.r >> 8), static_cast<uint8_t>(C.g >> 8),
                 static_cast<uint8_t>(C.b >> 8));
  }
  static uint8_t Gray8(const uint8_t *R, int X, const TPxPixelBGR24 *P) { return PxGray8Of(BGR(R, X, P)); }
  static uint16_t Gray16(const uint8_t *R, int X, const TPxPixelBGR24 *P) {
    return PxGray16Of16(RGB48(R, X, P));
  }
  static float Float(const uint8_t *R, int X, const TPxPixelBGR24 *P) { return PxFloatOf16(RGB48(R, X, P)); }
};

// Count pixels of a row of any format as blue-green-red.
inline void PxRowToBGR(TPxPixelFormatId Format, const uint8_t *Row, int Count, const TPxPixelBGR24 *Pal,
                       TPxPixelBGR24 *Out) {
  // The reader object is passed only for its type, through which the static BGR is called. The
  // format is thus decided once per row instead of once per pixel.
  auto Run = [&](auto Reader) {
    for (int X = 0; X < Count; ++X)
      Out[X] = decltype(Reader)::BGR(Row, X, Pal);
  };
  // Pal is handed to every reader, but only the px8Palette one reads it, so other formats may pass
  // null. Out needs room for Count pixels.
  switch (Format) {
  case px1Bit: Run(TPxRead<px1Bit>{}); break;
  case px8Palette: Run(TPxRead<px8Palette>{}); break;
  case px8Gray: Run(TPxRead<px8Gray>{}); break;
  case px16Gray: Run(TPxRead<px16Gray>{}); break;
  case pxRGB24: Run(TPxRead<pxRGB24>{}); break;
  case px32f: Run(TPxRead<px32f>{}); break;
  case pxCMYK: Run(TPxRead<pxCMYK>{}); break;
  case pxRGB48: Run(TPxRead<pxRGB48>{}); break;
  // A format without a reader still fills all Count pixels, so the caller does not go on with
  // uninitialised ones.
  default: std::fill(Out, Out + Count, TPxPixelBGR24{}); break;
  }
}
