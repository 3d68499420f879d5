// The TIFF reader: page selection, parameters, and the decoding of uncompressed 8-bit chunky
// strips and old-style JPEG pages.

#include <algorithm>
#include <cstring>

#include "formats/jpeg/jpegfilt.h"
#include "formats/tiff/tiffilt_p.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/ColorConvert.h"
#include "imagecore/PxICC.h"
#include "imagecore/PxExifOrientation.h"
#include "imagecore/PxMask.h"
#include "platform/base/Stream.h"

namespace {

constexpr int ThumbnailLimit = 400;

// The page's JPEG stream (old-style JPEG) decoded by the JPEG codec into Bitmap; without a
// stored length the stream runs to its EOI.
void ReadOldJpeg(TStream *Stream, int64_t Base, const TTIFFVars &V, TPxBitmap *Bitmap,
                 TIOProgressState &Progress) {
  int64_t Start = V.JPEGInterchangeFormat;
  if (Start == 0 && !V.StripOffsets.empty())
    Start = V.StripOffsets[0];
  Start += Base;
  const int64_t Size = Stream->Size();
  const TIOBuiltinCodec &Jpeg = BuiltinCodec(ioJPEG);
  if (!Jpeg.Read || Start <= Base || Start >= Size) {
    Progress.Abort();
    return;
  }
  int64_t Length = V.JPEGInterchangeFormatLength;
  if (Length <= 0 || Length > Size - Start) {
    Stream->SetPosition(Start);
    Length = JpegStreamLength(Stream);
  }
  TMemoryStream Data;
  Stream->SetPosition(Start);
  Data.CopyFrom(Stream, Length);
  Data.SetPosition(0);
  TIOParamsVals Scratch;
  TIOReadRequest Request;
  Jpeg.Read(&Data, Bitmap, Scratch, Progress, Request);
}

// Which pages the strip decoder handles: uncompressed 8-bit chunky strips of these layouts.
bool CanDecode(const TTIFFVars &V) {
  if (V.Compression != 1 || V.PlanarConfig != 1 || V.BitsPerSample != 8 || V.TileWidth > 0 ||
      V.TileLength > 0 || V.StripOffsets.empty())
    return false;
  const int S = V.SamplesPerPixel;
  switch (V.Photometric) {
  case 0:
  case 1: return S == 1 || S == 2;
  case 2: return S == 3 || S == 4;
  case 3: return (S == 1 || S == 2) && !V.ColorMap.empty();
  case 5: return S >= 4;
  case 8: return S == 3;
  default: return false;
  }
}

TPxPixelFormatId PixelFormatOf(const TTIFFVars &V, bool Native) {
  if (Native) {
    if (V.Photometric == 3 && V.SamplesPerPixel == 1)
      return px8Palette;
    if (V.Photometric == 1 && V.SamplesPerPixel == 1)
      return px8Gray;
    if (V.Photometric == 5 && V.SamplesPerPixel > 3)
      return pxCMYK;
  }
  return pxRGB24;
}

// One file row (S bytes per pixel) into the bitmap row and the alpha row (nullptr: none); Work
// holds 4 bytes per pixel.
void ConvertRow(const TTIFFVars &V, const uint8_t *Src, int Width, TPxPixelFormatId Format, uint8_t *Dst,
                uint8_t *Alpha, TIOParamsVals *Params, std::vector<uint8_t> &Work) {
  const int S = V.SamplesPerPixel;
  switch (V.Photometric) {
  case 0:
  case 1:
    for (int X = 0; X < Width; ++X) {
      const uint8_t G = V.Photometric == 0 ? uint8_t(255 - Src[X * S]) : Src[X * S];
      if (Format == px8Gray)
        Dst[X] = G;
      else
        Dst[3 * X] = Dst[3 * X + 1] = Dst[3 * X + 2] = G;
      if (Alpha && S == 2)
        Alpha[X] = Src[X * S + 1];
    }
    break;
  case 2:
    if (Alpha && S == 4) {
      for (int X = 0; X < Width; ++X) {
        Dst[3 * X] = Src[4 * X + 2];
        Dst[3 * X + 1] = Src[4 * X + 1];
        Dst[3 * X + 2] = Src[4 * X];
        Alpha[X] = Src[4 * X + 3];
      }
    } else {
      const uint8_t *Run = Src;
      if (S == 4) {
        for (int X = 0; X < Width; ++X)
          std::memcpy(Work.data() + 3 * X, Src + 4 * X, 3);
        Run = Work.data();
      }
      ConvertColorRun(Run, ccRGB24, Dst, Params, Width, ccBGR24);
    }
    break;
  case 3:
    for (int X = 0; X < Width; ++X) {
      const uint8_t I = Src[X * S];
      if (Format == px8Palette) {
        Dst[X] = I;
      } else {
        const TPxPixelBGR24 C = I < V.ColorMap.size() ? V.ColorMap[I] : TPxPixelBGR24();
        std::memcpy(Dst + 3 * X, &C, 3);
      }
      if (Alpha && S == 2)
        Alpha[X] = Src[X * S + 1];
    }
    break;
  case 5:
    // The complement of the file's C, M, Y, K is the container's CMYK layout.
    for (int X = 0; X < Width; ++X)
      for (int K = 0; K < 4; ++K)
        Work[4 * X + K] = uint8_t(255 - Src[X * S + K]);
    if (Format == pxCMYK)
      std::memcpy(Dst, Work.data(), size_t(4) * Width);
    else
      ConvertColorRun(Work.data(), ccCMYK, Dst, Params, Width, ccBGR24);
    break;
  case 8: ConvertColorRun(Src, ccLab, Dst, Params, Width, ccBGR24); break;
  default: break;
  }
}

void DecodeStrips(TStream *Stream, int64_t Base, const TTIFFVars &V, TPxBitmap *Bitmap, TPxMask *Mask,
                  TIOParamsVals *Params, TIOProgressState &Progress) {
  const int Width = int(V.ImageWidth);
  const int Height = int(V.ImageLength);
  const int64_t RowLen = int64_t(V.SamplesPerPixel) * Width;
  const int64_t Size = Stream->Size();
  const TPxPixelFormatId Format = Bitmap->GetPixelFormat();
  Progress.Done = 0;
  Progress.PerUnit = 100.0 / Height;
  TPxAccessScope Scope(Bitmap, pxaWrite);
  std::vector<uint8_t> Strip;
  std::vector<uint8_t> Work(size_t(4) * Width);
  for (size_t I = 0; I < V.StripOffsets.size() && !Progress.Aborted(); ++I) {
    const int64_t FirstRow = int64_t(I) * V.RowsPerStrip;
    if (FirstRow >= Height)
      break;
    const int64_t Offset = Base + V.StripOffsets[I];
    if (Offset < 0 || Offset >= Size)
      continue;
    int64_t Length = I < V.StripByteCounts.size() ? V.StripByteCounts[I] : 0;
    if (Length <= 0 || Length > Size - Offset)
      Length = Size - Offset;
    const int64_t Rows = std::min<int64_t>(V.RowsPerStrip, Height - FirstRow);
    Length = std::min(Length, Rows * RowLen);
    Strip.resize(size_t(Length));
    if (!TIFFReadAt(Stream, Offset, Strip.data(), Length))
      continue;
    for (int64_t R = 0; R < Rows && !Progress.Aborted(); ++R) {
      if ((R + 1) * RowLen > Length)
        break; // the rows the strip's bytes do not cover stay as they are
      const int Y = int(FirstRow + R);
      ConvertRow(V, Strip.data() + R * RowLen, Width, Format, Bitmap->GetScanline(Y),
                 Mask ? Mask->GetScanline(Y) : nullptr, Params, Work);
      Progress.Advance();
    }
  }
}

} // namespace

void ReadTIFFStream(TPxBitmap *Bitmap, TStream *Stream, int &ImageCount, TIOParamsVals *Params,
                    TIOProgressState &Progress, bool ParamsOnly, std::unique_ptr<TPxMask> *AlphaMask,
                    bool RelativeOffsets, bool IgnoreAlpha, bool ThumbnailMode) {
  ImageCount = 0;
  const int64_t Base = RelativeOffsets ? Stream->Position() : 0;
  TIFFIfdContext Page;
  const TTIFFChain Chain = WalkTIFFChain(Stream, Base, Params ? Params->TIFF_IMAGEINDEX : 0, &Page);
  if (!Chain.HeaderOk) {
    Progress.Abort();
    return;
  }
  ImageCount = Chain.Count;
  if (Params)
    Params->SetImageCount(Chain.Count);
  TTIFFVars V;
  if (!Chain.Found || !ReadTIFFVars(Page, V)) {
    Progress.Abort();
    return;
  }
  if (Params)
    FillTIFFParams(Page, V, *Params);
  if (ParamsOnly || !Bitmap)
    return;

  if (ThumbnailMode && (V.ImageWidth > ThumbnailLimit || V.ImageLength > ThumbnailLimit)) {
    Progress.Abort();
    return;
  }
  if (ThumbnailMode)
    Bitmap->FreeImage(true);
  if ((V.Compression == 6 || V.JPEGInterchangeFormat != 0) && V.JPEGProc <= 1) {
    ReadOldJpeg(Stream, Base, V, Bitmap, Progress);
  } else {
    if (!CanDecode(V) ||
        // Uncompressed rows cannot take more bytes than the stream holds: a forged size.
        !DeclaredSizeFits(V.ImageWidth, V.ImageLength, Stream->Size() - Base, 1.0 / V.SamplesPerPixel)) {
      Progress.Abort();
      return;
    }
    const bool Native = Params && Params->NativePixelFormat;
    Bitmap->Allocate(int(V.ImageWidth), int(V.ImageLength), PixelFormatOf(V, Native));
    if (Bitmap->GetPixelFormat() == px8Palette)
      for (size_t I = 0; I < V.ColorMap.size() && I < 256; ++I)
        Bitmap->SetPaletteColor(int(I), V.ColorMap[I]);
    const bool HasAlpha = (V.SamplesPerPixel == 4 && V.Photometric == 2) ||
                          (V.SamplesPerPixel == 2 && (V.Photometric <= 1 || V.Photometric == 3));
    TPxMask *Mask = nullptr;
    if (HasAlpha && !IgnoreAlpha && AlphaMask) {
      if (!*AlphaMask)
        *AlphaMask = std::make_unique<TPxMask>();
      (*AlphaMask)->Allocate(Bitmap->GetWidth(), Bitmap->GetHeight(), 8);
      (*AlphaMask)->Fill(255);
      Mask = AlphaMask->get();
    }
    DecodeStrips(Stream, Base, V, Bitmap, Mask, Params, Progress);
    if (Mask) {
      Mask->CheckFull();
      if (Mask->Full())
        AlphaMask->reset();
      else
        Mask->UpdateBounds();
    }
  }
  if (Params && Params->TIFF_AUTOORIENT)
    ApplyExifOrientation(Bitmap, V.Orientation);
  if (Params && Params->InputICCProfile() && Params->InputICCProfile()->Applied())
    Params->InputICCProfile()->FreeTransform();
}
