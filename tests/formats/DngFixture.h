/*
 * Turns a TDngFields into the bytes of a little-endian DNG held in memory. BuildDng takes each
 * mosaic value from the Sample callback, or from DefaultSample when none is set, and wraps the
 * mosaic in the raw page's tags. With a preview, that page hangs under IFD0 as a SubIFD; without
 * one it is IFD0 itself. The camera and colour tags go into IFD0 either way.
 */
#pragma once
// Builds small DNG files for the RAW tests and benchmarks: IFD0 holds a JPEG preview (NewSubFileType
// 1, one strip, Compression 7) with the DNG tags, a SubIFD the 16-bit RGGB mosaic.

#include <cstdint>
#include <functional>

#include <QByteArray>

#include "TiffFixture.h"

namespace dngfix {

struct TDngFields {
  int Width = 96, Height = 64;    // the mosaic
  QByteArray PreviewJpeg;         // one strip; none: no preview page
  // Written to the preview page's tags as given, not read from PreviewJpeg, so they have to be set
  // along with it.
  int PreviewWidth = 0, PreviewHeight = 0;
  QByteArray Make = "Tallowick", Model = "Test DNG";
  uint32_t WhiteLevel = 65535;
  int Orientation = 1;
  // The mosaic value at (X, Y); RGGB: red at even X and even Y.
  std::function<uint16_t(int X, int Y)> Sample;
};

// A smooth, different ramp per colour with some texture.
inline uint16_t DefaultSample(int X, int Y) {
  const bool EvenX = X % 2 == 0, EvenY = Y % 2 == 0;
  int V;
  if (EvenX && EvenY)
    V = 6000 + X * 300;
  else if (!EvenX && !EvenY)
    V = 4000 + (X + Y) * 150;
  else
    V = 9000 + Y * 400;
  // Adds 0 to 5120. At (1, 1) the base is 4000 + 2 * 150 = 4300 and the texture 128 * 20 = 2560,
  // giving 6860.
  V += ((X * 37 + Y * 91) % 257) * 20;
  // A wide mosaic can pass 16 bits; without the limit the cast would wrap bright values to dark
  // ones.
  return uint16_t(V > 65535 ? 65535 : V);
}

inline QByteArray BuildDng(const TDngFields &S) {
  tifffix::TBuilder B(true);
  QByteArray Mosaic;
  Mosaic.reserve(S.Width * S.Height * 2);
  for (int Y = 0; Y < S.Height; ++Y)
    for (int X = 0; X < S.Width; ++X) {
      const uint16_t V = S.Sample ? S.Sample(X, Y) : DefaultSample(X, Y);
      // Low byte first, to match the byte order B was built with.
      Mosaic.append(char(V & 0xFF));
      Mosaic.append(char(V >> 8));
    }
  std::vector<tifffix::TEntry> Raw = {B.Long(254, {0}),
                                      B.Long(256, {uint32_t(S.Width)}),
                                      B.Long(257, {uint32_t(S.Height)}),
                                      B.Short(258, {16}),
                                      B.Short(259, {1}),
                                      B.Short(262, {32803}),
                                      B.Short(277, {1}),
                                      B.Long(278, {uint32_t(S.Height)}),
                                      B.Short(284, {1}),
                                      B.Short(33421, {2, 2}),
                                      B.Bytes(33422, 1, QByteArray("\x00\x01\x01\x02", 4)),
                                      B.Long(50717, {S.WhiteLevel})};
  for (auto &E : B.Strip(Mosaic))
    Raw.push_back(E);
  // Negative numerators pass through uint32_t as two's complement, -2000 as 0xFFFFF830, which type
  // 10 (signed rational) turns back into a negative value. The tag is fixed to the colour matrix,
  // 50721.
  auto SRational = [&](std::initializer_list<std::pair<int, int>> V) {
    tifffix::TEntry E{50721, 10, uint32_t(V.size()), {}, {}, {}};
    for (auto [N, D] : V)
      E.Data += B.U32(uint32_t(N)) + B.U32(uint32_t(D));
    return E;
  };
  // The neutral 1/2, 1, 2/3 amounts to white balance gains of 2, 1 and 1.5.
  std::vector<tifffix::TEntry> Dng = {
      B.Ascii(271, S.Make),
      B.Ascii(272, S.Model),
      B.Short(274, {uint32_t(S.Orientation)}),
      B.Bytes(50706, 1, QByteArray("\x01\x04\x00\x00", 4)),
      B.Ascii(50708, S.Make + " " + S.Model),
      SRational({{8000, 10000}, {-2000, 10000}, {-1000, 10000}, {-4000, 10000}, {12000, 10000},
                 {2000, 10000}, {-1000, 10000}, {2000, 10000}, {6000, 10000}}),
      B.Short(50778, {21}),
      B.Rational(50728, {{1, 2}, {1, 1}, {2, 3}}),
  };
  std::vector<tifffix::TEntry> Ifd0;
  if (S.PreviewJpeg.isEmpty()) {
    Ifd0 = Raw;
  } else {
    Ifd0 = {B.Long(254, {1}),
            B.Long(256, {uint32_t(S.PreviewWidth)}),
            B.Long(257, {uint32_t(S.PreviewHeight)}),
            B.Short(258, {8, 8, 8}),
            B.Short(259, {7}),
            B.Short(262, {6}),
            B.Short(277, {3}),
            B.Long(278, {uint32_t(S.PreviewHeight)}),
            B.Short(284, {1}),
            B.SubIfd(330, Raw)};
    for (auto &E : B.Strip(S.PreviewJpeg))
      Ifd0.push_back(E);
  }
  for (auto &E : Dng)
    Ifd0.push_back(E);
  return B.Build({Ifd0});
}

} // namespace dngfix
