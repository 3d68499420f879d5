// The TIFF reader's checks of a page's layout before anything is allocated, and the bitmap
// format of a page.

#include <algorithm>

#include "formats/tiff/TiffDecode_p.h"
#include "imagecore/ImageLimits.h"

namespace {

// Tiles larger than this on either side are forged.
constexpr int64_t MaxTileSide = 65536;

// Pixels one byte of a compression's data can yield at most, for a pixel of BitsPerPixel.
double PixelsPerByte(int Compression, int64_t BitsPerPixel) {
  // Pixels per uncompressed byte: 8 for a bilevel page, 1/3 for 24-bit RGB. The byte ratios below
  // scale this figure.
  const double Raw = 8.0 / double(BitsPerPixel);
  switch (Compression) {
  case 1: return Raw;
  case 32773: return Raw * PackBitsBytesPerByte;
  case 5: return Raw * LzwBytesPerByte;
  case 8:
  case 32946: return Raw * DeflateBytesPerByte;
  case 7: return 64 * JpegHuffmanBlocksPerByte; // one component's 8 x 8 blocks
  // The 0 makes PlanTIFFLayout skip its test of the declared size.
  default: return 0;                             // CCITT: no bound
  }
}

} // namespace

// The order of the tests matters. JPEG pages come first because DecodeTIFFJpegBlocks accepts only
// pxRGB24 from its decoder, whatever the tags say. Bilevel pages stay packed even when Native is
// false, and whatever matches no case ends as pxRGB24.
TPxPixelFormatId TIFFPixelFormat(const TTIFFVars &V, bool Native) {
  const int S = V.SamplesPerPixel, B = V.BitsPerSample, P = V.Photometric;
  if (V.Compression == 7)
    return pxRGB24;
  if (S == 1 && B == 1 && P != 3)
    return px1Bit;
  if (!Native)
    return pxRGB24;
  if (P == 3 && S == 1 && B <= 8)
    return px8Palette;
  if (P == 1 && S == 1 && B == 8)
    return px8Gray;
  if (P == 1 && S == 1 && B == 16)
    return px16Gray;
  // 8-bit pages may carry extra samples after the four inks; 16-bit pages must have exactly four.
  if (P == 5 && ((B == 8 && S > 3) || (B == 16 && S == 4)))
    return pxCMYK;
  if (P == 2 && S == 3 && B == 16)
    return pxRGB48;
  return pxRGB24;
}

// L may be partly filled when this returns false, so it is usable only after true. Its Offsets and
// Counts point into V, which must therefore outlive L and keep those vectors unchanged.
bool PlanTIFFLayout(const TTIFFVars &V, int64_t StreamBytes, TTIFFLayout &L, QString *Why) {
  const auto Refuse = [Why](const QString &Reason) {
    if (Why)
      *Why = Reason;
    return false;
  };
  if (V.ImageWidth <= 0 || V.ImageLength <= 0)
    return Refuse(QStringLiteral("the page has no width or height"));
  if (!ImageSizeAllowed(V.ImageWidth, V.ImageLength))
    return Refuse(QStringLiteral("the page of %1 x %2 pixels is too large").arg(V.ImageWidth).arg(V.ImageLength));
  if (V.SampleFormat == 3)
    return Refuse(QStringLiteral("floating-point samples are not supported"));
  if (V.Compression == 34676 || V.Compression == 34677)
    return Refuse(QStringLiteral("SGILog (LogLuv) compression is not supported"));
  if (V.SamplesPerPixel < 1 || V.SamplesPerPixel > 16)
    return Refuse(QStringLiteral("%1 samples per pixel are not supported").arg(V.SamplesPerPixel));
  if (V.BitsPerSample < 1 || V.BitsPerSample > 16)
    return Refuse(QStringLiteral("%1-bit samples are not supported").arg(V.BitsPerSample));

  L.Width = int(V.ImageWidth);
  L.Height = int(V.ImageLength);
  L.Samples = V.SamplesPerPixel;
  L.Bits = V.BitsPerSample;
  // With one sample both arrangements store the same bytes, so such a page is handled as not
  // planar.
  L.Planar = V.PlanarConfig == 2 && V.SamplesPerPixel > 1;
  L.Planes = L.Planar ? L.Samples : 1;
  L.ChunkSamples = L.Planar ? 1 : L.Samples;
  L.Photometric = V.Photometric;
  L.Compression = V.Compression;
  L.Bilevel = L.Samples == 1 && L.Bits == 1 && V.Photometric != 3;
  // JPEG data goes to its own decoder with its bytes untouched.
  L.ReverseBits = V.FillOrder == 2 && V.Compression != 7;
  // For other compressions the predictor tag is ignored, so an odd value there does not refuse the
  // page.
  if (V.Compression == 5 || V.Compression == 8 || V.Compression == 32946) {
    if (V.Predictor == 2)
      L.Predictor = true;
    else if (V.Predictor != 1)
      return Refuse(QStringLiteral("predictor %1 is not supported").arg(V.Predictor));
    if (L.Predictor && L.Bits != 8 && L.Bits != 16)
      return Refuse(QStringLiteral("the predictor on %1-bit samples is not supported").arg(L.Bits));
  }
  switch (V.Compression) {
  case 1:
  case 2:
  case 3:
  case 4:
  case 5:
  case 7:
  case 8:
  case 32773:
  case 32946: break;
  default: return Refuse(QStringLiteral("compression %1 is not supported").arg(V.Compression));
  }
  // The fax decoders produce packed 1-bit rows, which only the bilevel path can take.
  if ((V.Compression >= 2 && V.Compression <= 4) && !L.Bilevel)
    return Refuse(QStringLiteral("fax compression of a page that is not bilevel is not supported"));
  if (V.Compression == 7 && L.Planar)
    return Refuse(QStringLiteral("JPEG compression of separate planes is not supported"));

  // -1 stands for an absent tag. One tile tag is enough to make the page tiled, and then both
  // sizes must be valid.
  L.Tiled = V.TileWidth != -1 || V.TileLength != -1;
  if (L.Tiled) {
    if (V.TileWidth <= 0 || V.TileLength <= 0 || V.TileWidth > MaxTileSide || V.TileLength > MaxTileSide)
      return Refuse(QStringLiteral("the tile size %1 x %2 is not valid").arg(V.TileWidth).arg(V.TileLength));
    L.BlockWidth = int(V.TileWidth);
    L.BlockHeight = int(V.TileLength);
    if (!V.TileOffsets.empty()) {
      L.Offsets = &V.TileOffsets;
      L.Counts = &V.TileByteCounts;
    } else {
      // Tiled pages may list their blocks under the strip tags instead.
      L.Offsets = &V.StripOffsets;
      L.Counts = &V.StripByteCounts;
    }
  } else {
    L.BlockWidth = L.Width;
    // A huge value, such as TIFF's default of 2^32 - 1 for a single strip, becomes the page
    // height. Values below 1 become 1, which keeps the division for Down valid.
    L.BlockHeight = int(std::clamp<int64_t>(V.RowsPerStrip, 1, L.Height));
    L.Offsets = &V.StripOffsets;
    L.Counts = &V.StripByteCounts;
  }
  if (L.Offsets->empty())
    return Refuse(QStringLiteral("the page has no image data"));
  // Rounded up so that a partial block at the edge counts: a width of 1000 with 256-pixel tiles
  // gives 1255 / 256 = 4.
  L.Across = (int64_t(L.Width) + L.BlockWidth - 1) / L.BlockWidth;
  L.Down = (int64_t(L.Height) + L.BlockHeight - 1) / L.BlockHeight;
  // Rows are padded to whole bytes: 10 bilevel pixels take (10 + 7) / 8 = 2 bytes. Tile rows have
  // the full tile width, also at the page's right edge.
  L.RowBytes = (int64_t(L.ChunkSamples) * L.BlockWidth * L.Bits + 7) / 8;

  // What the data after the header could hold at the compression's best ratio.
  const double PerByte = PixelsPerByte(V.Compression, int64_t(L.Samples) * L.Bits);
  // PerByte counts all samples of a pixel, also for planar pages, because StreamBytes covers every
  // plane. At 1/3 pixel per byte, 3000 bytes hold at most 1000 pixels.
  if (PerByte > 0 && !DeclaredSizeFits(L.Width, L.Height, StreamBytes, PerByte))
    return Refuse(QStringLiteral("the file is too short for its declared size (%1 x %2 pixels)")
                      .arg(L.Width)
                      .arg(L.Height));
  return true;
}
