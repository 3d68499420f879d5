/*
 * Lets a test build TIFF bytes with libtiff, then decode the same bytes twice, once by libtiff and
 * once by the engine, and compare the samples. A TPage goes through Write to a byte array, which
 * either Decode turns into chunky rows or Read hands to the engine's reader. Write and Decode both
 * open libtiff on a TMemFile through the callbacks below, so that object has to outlive the TIFF
 * handle. Pixels are chunky at both ends; planes and tiles exist only between the test and
 * libtiff.
 */
#pragma once
// libtiff as the TIFF tests' oracle: pages written through libtiff into memory with the layout a
// case asks for, pages decoded by libtiff into their raw samples, and the engine calls the
// tests share.

#include <cstdint>
#include <cstring>
#include <vector>

#include <QByteArray>

#include <tiffio.h>

#include "CodecFixtures.h"
#include "formats/tiff/tiffilt.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxMemStream.h"

namespace tifflib {

// A growable file in memory behind TIFFClientOpen.
struct TMemFile {
  std::vector<uint8_t> Data;
  toff_t Pos = 0;
};

// Returns fewer bytes than asked at the end of the data, which is how libtiff learns of a
// truncated file: with 10 bytes, Pos 8 and N 4 it copies 2. A position past the end gives 0,
// because the unsigned subtraction would otherwise wrap to a huge count.
inline tmsize_t MemRead(thandle_t H, void *B, tmsize_t N) {
  auto *F = static_cast<TMemFile *>(H);
  const tmsize_t Left = F->Pos >= F->Data.size() ? 0 : tmsize_t(F->Data.size() - F->Pos);
  const tmsize_t C = N < Left ? N : Left;
  std::memcpy(B, F->Data.data() + F->Pos, size_t(C));
  F->Pos += toff_t(C);
  return C;
}
inline tmsize_t MemWrite(thandle_t H, void *B, tmsize_t N) {
  auto *F = static_cast<TMemFile *>(H);
  // Grows only when the write passes the end, so libtiff can seek back and patch an offset without
  // shortening the file. A gap left by a seek past the end is filled with zeros by resize.
  if (F->Pos + N > F->Data.size())
    F->Data.resize(size_t(F->Pos + N));
  std::memcpy(F->Data.data() + F->Pos, B, size_t(N));
  F->Pos += toff_t(N);
  return N;
}
// toff_t is unsigned, so a negative relative offset arrives wrapped and the addition wraps it back
// to the right place. Seeking past the end is allowed; the size changes only at the next write.
inline toff_t MemSeek(thandle_t H, toff_t Off, int Whence) {
  auto *F = static_cast<TMemFile *>(H);
  if (Whence == SEEK_CUR)
    Off += F->Pos;
  else if (Whence == SEEK_END)
    Off += F->Data.size();
  F->Pos = Off;
  return Off;
}
// The bytes belong to the TMemFile and not to the handle, which lets Write copy them out after
// TIFFClose.
inline int MemClose(thandle_t) {
  return 0;
}
inline toff_t MemSize(thandle_t H) {
  return static_cast<TMemFile *>(H)->Data.size();
}
// Returning 0 says that mapping is not available, so libtiff falls back to the read and seek
// callbacks.
inline int NoMap(thandle_t, void **, toff_t *) {
  return 0;
}
inline void NoUnmap(thandle_t, void *, toff_t) {}

// libtiff keeps the address of F as its client handle: F must not move or die before TIFFClose.
// The result is null when the open fails, for example on a bad header in read mode.
inline TIFF *Open(TMemFile &F, const char *Mode) {
  return TIFFClientOpen("mem", Mode, &F, MemRead, MemWrite, MemSeek, MemClose, MemSize, NoMap, NoUnmap);
}

// One page as libtiff writes it. Pixels: chunky samples, rows of ceil(W * Spp * Bps / 8) bytes
// (16-bit samples in the machine's order).
struct TPage {
  int W = 8, H = 8;
  int Spp = 1, Bps = 8;
  int Photometric = PHOTOMETRIC_MINISBLACK;
  int Compression = COMPRESSION_NONE;
  int Predictor = 0;        // 0: not set
  // Pixels stay chunky even when this is set; Write does the splitting.
  bool Separate = false;
  int RowsPerStrip = 0;     // 0: libtiff's default
  int TileW = 0, TileH = 0; // tiled when set
  int FillOrder = 0;        // 0: not set
  // -1 means not set, since 0 is a valid value of the tag. ExtraSample uses -1 for the same
  // reason.
  int T4Options = -1;
  int ExtraSample = -1;     // EXTRASAMPLE_* for the last sample
  // Red, green and blue curves one after another, each of 1 << Bps entries: 768 values for 8 bits.
  std::vector<uint16_t> ColorMap;
  const char *Software = nullptr;
  int JpegQuality = 90;
  std::vector<uint8_t> Pixels;

  // Rows are padded to a whole byte: 10 pixels of one 1-bit sample are 10 bits and take (10 + 7) /
  // 8 = 2 bytes.
  int64_t RowBytes() const { return (int64_t(W) * Spp * Bps + 7) / 8; }
};

// The pixels of a page in libtiff's layout (separate planes split from the chunky pixels).
inline std::vector<uint8_t> PlaneRow(const TPage &P, const uint8_t *Row, int Plane) {
  // Needs samples of whole bytes, as B is 0 below 8 bits. With Spp 3 and 16 bits, plane 1 of pixel
  // 2 is read at (2 * 3 + 1) * 2 = byte 14.
  const int B = P.Bps / 8;
  std::vector<uint8_t> R(size_t(P.W) * B);
  for (int X = 0; X < P.W; ++X)
    std::memcpy(R.data() + size_t(X) * B, Row + (size_t(X) * P.Spp + Plane) * B, size_t(B));
  return R;
}

// Writes the pages (one IFD each); BigEndian selects "MM".
inline QByteArray Write(const std::vector<TPage> &Pages, bool BigEndian = false) {
  TMemFile F;
  TIFF *T = Open(F, BigEndian ? "wb" : "wl");
  if (!T)
    return QByteArray();
  for (const TPage &P : Pages) {
    TIFFSetField(T, TIFFTAG_IMAGEWIDTH, uint32_t(P.W));
    TIFFSetField(T, TIFFTAG_IMAGELENGTH, uint32_t(P.H));
    TIFFSetField(T, TIFFTAG_SAMPLESPERPIXEL, uint16_t(P.Spp));
    TIFFSetField(T, TIFFTAG_BITSPERSAMPLE, uint16_t(P.Bps));
    TIFFSetField(T, TIFFTAG_PHOTOMETRIC, uint16_t(P.Photometric));
    // Has to come before the predictor, Group 3 and JPEG tags: libtiff knows those only once the
    // codec that owns them is selected.
    TIFFSetField(T, TIFFTAG_COMPRESSION, uint16_t(P.Compression));
    TIFFSetField(T, TIFFTAG_PLANARCONFIG, uint16_t(P.Separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    if (P.Predictor)
      TIFFSetField(T, TIFFTAG_PREDICTOR, uint16_t(P.Predictor));
    if (P.FillOrder)
      TIFFSetField(T, TIFFTAG_FILLORDER, uint16_t(P.FillOrder));
    if (P.T4Options >= 0)
      TIFFSetField(T, TIFFTAG_GROUP3OPTIONS, uint32_t(P.T4Options));
    if (P.ExtraSample >= 0) {
      const uint16_t E = uint16_t(P.ExtraSample);
      TIFFSetField(T, TIFFTAG_EXTRASAMPLES, uint16_t(1), &E);
    }
    if (!P.ColorMap.empty()) {
      // libtiff reads 1 << BitsPerSample entries from each of the three pointers, so the bit depth
      // is set earlier and each third of ColorMap must have that length.
      const size_t N = P.ColorMap.size() / 3;
      TIFFSetField(T, TIFFTAG_COLORMAP, P.ColorMap.data(), P.ColorMap.data() + N, P.ColorMap.data() + 2 * N);
    }
    if (P.Software)
      TIFFSetField(T, TIFFTAG_SOFTWARE, P.Software);
    // With the RGB colour mode libtiff converts to YCbCr itself, so Pixels of such a page hold
    // RGB. It is set before any tile or strip size is asked for, because those sizes depend on the
    // mode.
    if (P.Compression == COMPRESSION_JPEG) {
      TIFFSetField(T, TIFFTAG_JPEGQUALITY, P.JpegQuality);
      if (P.Photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField(T, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (Pages.size() > 1) {
      TIFFSetField(T, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    }
    const int Planes = P.Separate ? P.Spp : 1;
    if (P.TileW) {
      TIFFSetField(T, TIFFTAG_TILEWIDTH, uint32_t(P.TileW));
      TIFFSetField(T, TIFFTAG_TILELENGTH, uint32_t(P.TileH));
      // Computed from the tags set so far, so it must follow all the layout tags.
      const tmsize_t TS = TIFFTileSize(T);
      std::vector<uint8_t> Tile(static_cast<size_t>(TS));
      const int B = std::max(1, P.Bps / 8);
      const int PS = P.Separate ? B : (P.Spp * P.Bps) / 8; // bytes per pixel in a tile (>= 8 bits)
      for (int Pl = 0; Pl < Planes; ++Pl)
        for (int Y0 = 0; Y0 < P.H; Y0 += P.TileH)
          for (int X0 = 0; X0 < P.W; X0 += P.TileW) {
            // The buffer is reused, and a tile over the right or bottom edge is only partly
            // filled. With W 20 and TileW 16 the second tile gets 4 columns, and the rest must be
            // zeros rather than the previous tile's pixels.
            std::fill(Tile.begin(), Tile.end(), 0);
            for (int Y = 0; Y < P.TileH && Y0 + Y < P.H; ++Y) {
              const uint8_t *Src = P.Pixels.data() + int64_t(Y0 + Y) * P.RowBytes();
              std::vector<uint8_t> Row = P.Separate ? PlaneRow(P, Src, Pl)
                                                    : std::vector<uint8_t>(Src, Src + P.RowBytes());
              const int Cols = std::min(P.TileW, P.W - X0);
              std::memcpy(Tile.data() + size_t(Y) * P.TileW * PS, Row.data() + size_t(X0) * PS, size_t(Cols) * PS);
            }
            TIFFWriteTile(T, Tile.data(), uint32_t(X0), uint32_t(Y0), 0, uint16_t(Pl));
          }
    } else {
      TIFFSetField(T, TIFFTAG_ROWSPERSTRIP, P.RowsPerStrip ? uint32_t(P.RowsPerStrip) : TIFFDefaultStripSize(T, 0));
      // Planes form the outer loop because compressed strips are written in sequence, and libtiff
      // stores all strips of one plane before the next.
      for (int Pl = 0; Pl < Planes; ++Pl)
        for (int Y = 0; Y < P.H; ++Y) {
          const uint8_t *Src = P.Pixels.data() + int64_t(Y) * P.RowBytes();
          // A copy, since libtiff may swap bytes in the caller's buffer when the file's order
          // differs from the machine's, and the page is const.
          std::vector<uint8_t> Row = P.Separate ? PlaneRow(P, Src, Pl) : std::vector<uint8_t>(Src, Src + P.RowBytes());
          TIFFWriteScanline(T, Row.data(), uint32_t(Y), uint16_t(Pl));
        }
    }
    // Ends this page and starts an empty directory, which is why every page sets all its tags
    // again.
    TIFFWriteDirectory(T);
  }
  // Closing flushes what is pending, so the bytes are taken only afterwards.
  TIFFClose(T);
  return QByteArray(reinterpret_cast<const char *>(F.Data.data()), int(F.Data.size()));
}

// What libtiff says of a page.
struct TInfo {
  uint32_t W = 0, H = 0;
  uint16_t Spp = 1, Bps = 1, Photometric = 0, Compression = 1, FillOrder = 1, Predictor = 1;
  std::vector<uint16_t> ColorMap; // red, green, blue curves
  std::vector<uint16_t> ExtraSamples;
};

// libtiff's decoded samples of a page as chunky rows of ceil(W * Spp * Bps / 8) bytes (JPEG
// YCbCr pages as RGB); empty when libtiff cannot read it.
inline std::vector<uint8_t> Decode(const QByteArray &File, int Page = 0, TInfo *Info = nullptr) {
  TMemFile F;
  F.Data.assign(File.begin(), File.end());
  TIFF *T = Open(F, "r");
  std::vector<uint8_t> Out;
  if (!T)
    return Out;
  // Page counts from 0; a page the file does not have gives an empty result.
  if (!TIFFSetDirectory(T, uint16_t(Page))) {
    TIFFClose(T);
    return Out;
  }
  uint32_t W = 0, H = 0;
  uint16_t Spp = 1, Bps = 1, Planar = 1, Photo = 0, Comp = 1;
  TIFFGetField(T, TIFFTAG_IMAGEWIDTH, &W);
  TIFFGetField(T, TIFFTAG_IMAGELENGTH, &H);
  // The defaulted getters supply the TIFF default for an absent tag, for example one sample of one
  // bit.
  TIFFGetFieldDefaulted(T, TIFFTAG_SAMPLESPERPIXEL, &Spp);
  TIFFGetFieldDefaulted(T, TIFFTAG_BITSPERSAMPLE, &Bps);
  TIFFGetFieldDefaulted(T, TIFFTAG_PLANARCONFIG, &Planar);
  TIFFGetFieldDefaulted(T, TIFFTAG_PHOTOMETRIC, &Photo);
  TIFFGetFieldDefaulted(T, TIFFTAG_COMPRESSION, &Comp);
  // Asked for before any size query, so that the buffers below are sized for full RGB rows and not
  // for subsampled YCbCr.
  if (Comp == COMPRESSION_JPEG && Photo == PHOTOMETRIC_YCBCR)
    TIFFSetField(T, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  if (Info) {
    Info->W = W;
    Info->H = H;
    Info->Spp = Spp;
    Info->Bps = Bps;
    Info->Photometric = Photo;
    Info->Compression = Comp;
    TIFFGetFieldDefaulted(T, TIFFTAG_FILLORDER, &Info->FillOrder);
    TIFFGetFieldDefaulted(T, TIFFTAG_PREDICTOR, &Info->Predictor);
    uint16_t *R = nullptr, *G = nullptr, *B = nullptr;
    // The three pointers belong to libtiff and end with the handle, so the curves are copied.
    if (Photo == PHOTOMETRIC_PALETTE && TIFFGetField(T, TIFFTAG_COLORMAP, &R, &G, &B)) {
      const size_t N = size_t(1) << Bps;
      Info->ColorMap.assign(R, R + N);
      Info->ColorMap.insert(Info->ColorMap.end(), G, G + N);
      Info->ColorMap.insert(Info->ColorMap.end(), B, B + N);
    }
    uint16_t Count = 0;
    uint16_t *Extra = nullptr;
    if (TIFFGetField(T, TIFFTAG_EXTRASAMPLES, &Count, &Extra))
      Info->ExtraSamples.assign(Extra, Extra + Count);
  }
  const int Planes = Planar == PLANARCONFIG_SEPARATE ? Spp : 1;
  const int ChunkSpp = Planes > 1 ? 1 : Spp;
  const int64_t RowBytes = (int64_t(W) * Spp * Bps + 7) / 8;
  Out.assign(size_t(RowBytes * H), 0);
  const int B = std::max(1, Bps / 8);
  // Places one decoded strip or tile in Out, dropping the padding beyond the right and bottom
  // edges. X0 must be less than W, or the unsigned column count wraps.
  auto Put = [&](const uint8_t *Src, int64_t SrcRowBytes, int Pl, uint32_t X0, uint32_t Y0, uint32_t BW, uint32_t BH) {
    for (uint32_t Y = 0; Y < BH && Y0 + Y < H; ++Y) {
      const uint32_t Cols = std::min(BW, W - X0);
      uint8_t *Dst = Out.data() + int64_t(Y0 + Y) * RowBytes;
      const uint8_t *S = Src + int64_t(Y) * SrcRowBytes;
      if (Planes == 1 && Bps < 8) {
        std::memcpy(Dst, S, size_t((int64_t(Cols) * Spp * Bps + 7) / 8)); // strips only
      } else if (Planes == 1) {
        std::memcpy(Dst + size_t(X0) * Spp * B, S, size_t(Cols) * Spp * B);
      } else {
        // Interleaves one plane into the chunky rows: with 3 samples of 8 bits, column 4 of plane
        // 2 goes to byte 4 * 3 + 2 = 14.
        for (uint32_t X = 0; X < Cols; ++X)
          std::memcpy(Dst + (size_t(X0 + X) * Spp + Pl) * B, S + size_t(X) * B, size_t(B));
      }
    }
  };
  if (TIFFIsTiled(T)) {
    uint32_t TW = 0, TH = 0;
    TIFFGetField(T, TIFFTAG_TILEWIDTH, &TW);
    TIFFGetField(T, TIFFTAG_TILELENGTH, &TH);
    std::vector<uint8_t> Tile(size_t(TIFFTileSize(T)));
    for (int Pl = 0; Pl < Planes; ++Pl)
      for (uint32_t Y0 = 0; Y0 < H; Y0 += TH)
        for (uint32_t X0 = 0; X0 < W; X0 += TW) {
          // One unreadable tile empties the whole result, so a test never compares against half a
          // page.
          if (TIFFReadTile(T, Tile.data(), X0, Y0, 0, uint16_t(Pl)) < 0) {
            Out.clear();
            TIFFClose(T);
            return Out;
          }
          // The source stride is the full tile width even for a tile cut by the edge.
          Put(Tile.data(), (int64_t(TW) * ChunkSpp * Bps + 7) / 8, Pl, X0, Y0, TW, TH);
        }
  } else {
    uint32_t RPS = H;
    TIFFGetFieldDefaulted(T, TIFFTAG_ROWSPERSTRIP, &RPS);
    // The tag's default is 2^32 - 1, with which the rounding below would overflow to 0 strips.
    // Clamped to H, a page of 2 rows gives (2 + 2 - 1) / 2 = 1.
    RPS = std::min(RPS, H);
    std::vector<uint8_t> Strip(size_t(TIFFStripSize(T)));
    const uint32_t PerPlane = (H + RPS - 1) / RPS;
    for (int Pl = 0; Pl < Planes; ++Pl)
      for (uint32_t S = 0; S < PerPlane; ++S) {
        // Strips are numbered through the planes: with 10 rows, 4 per strip, PerPlane is 3 and
        // plane 1 starts at strip 3.
        if (TIFFReadEncodedStrip(T, Pl * PerPlane + S, Strip.data(), tmsize_t(Strip.size())) < 0) {
          Out.clear();
          TIFFClose(T);
          return Out;
        }
        Put(Strip.data(), (int64_t(W) * ChunkSpp * Bps + 7) / 8, Pl, 0, S * RPS, W, RPS);
      }
  }
  TIFFClose(T);
  return Out;
}

// Reads page Index with the engine's reader (relative offsets, alpha wanted).
struct TRead {
  TPxBitmap Bitmap;
  TIOParamsVals Params;
  std::unique_ptr<TPxMask> Mask;
  bool Aborted = false;
  QString Reason; // the reader's, when it failed
  int Pages = 0;
};
// Fills R in place rather than returning a success value, so a test can still look at the page
// count and parameters of a failed read.
inline void Read(const QByteArray &File, TRead &R, int Index = 0, bool Native = false, bool IgnoreAlpha = false,
                 bool Thumbnail = false) {
  TPxMemStream S(File.constData(), File.size());
  codecfix::TProgress Pr;
  // The reason is written straight into R, which outlives the local progress object; the aborted
  // flag has to be copied out at the end.
  Pr.State.Reason = &R.Reason;
  R.Params.TIFF_IMAGEINDEX = Index;
  R.Params.NativePixelFormat = Native;
  ReadTIFFStream(&R.Bitmap, &S, R.Pages, &R.Params, Pr.State, false, &R.Mask, true, IgnoreAlpha, Thumbnail);
  R.Aborted = Pr.Aborted;
}

} // namespace tifflib
