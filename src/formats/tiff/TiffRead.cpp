// The TIFF reader: page selection, parameters, the checks before allocating, and the dispatch
// to the strip and tile decoders.

#include <algorithm>

#include "formats/tiff/TiffDecode_p.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxExifOrientation.h"
#include "imagecore/PxICC.h"
#include "imagecore/PxMask.h"
#include "platform/base/Stream.h"

namespace {

// Turns one page of a TIFF stream into a bitmap, with an optional alpha mask beside it.
// ReadTIFFStream walks the directory chain to the wanted page, reads its tags, hands them to
// Params and then picks a decoder: old-style JPEG pages go their own way, the others through
// DecodePage. DecodePage plans the layout and sets up the row converter before it allocates, so an
// unsupported page costs no allocation. Orientation comes last, once pixels and mask are complete.
// Failures are reported through Progress.
constexpr int ThumbnailLimit = 400;

// Four samples are colour plus alpha when ExtraSamples is 2 or the page is RGB; a four-sample CMYK
// page without that tag value keeps its fourth sample as ink.
bool HasAlphaSample(const TTIFFVars &V) {
  return (V.SamplesPerPixel == 4 && (V.ExtraSamples == 2 || V.Photometric == 2)) ||
         (V.SamplesPerPixel == 2 && V.BitsPerSample >= 8);
}

// The mask turned as ApplyExifOrientation turns the bitmap.
void OrientMask(TPxMask &Mask, int Orientation) {
  // Orientation 1 needs no turning, and the copies below move one byte per pixel, so other depths
  // are left alone.
  if (Orientation < 2 || Orientation > 8 || Mask.BitsPerPixel() != 8)
    return;
  TPxBitmap B;
  B.Allocate(Mask.Width(), Mask.Height(), px8Gray);
  for (int Y = 0; Y < Mask.Height(); ++Y)
    std::copy_n(Mask.GetScanline(Y), Mask.Width(), B.GetScanline(Y));
  ApplyExifOrientation(&B, Orientation);
  // Orientations 5 to 8 swap width and height, so the mask takes its size from the turned bitmap.
  Mask.Allocate(B.GetWidth(), B.GetHeight(), 8);
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    std::copy_n(B.GetScanline(Y), B.GetWidth(), Mask.GetScanline(Y));
  Mask.UpdateBounds();
}

// The page's pixels into Bitmap; false when the layout cannot be decoded (nothing allocated,
// the reason in Why).
bool DecodePage(TStream *Stream, int64_t Base, bool LittleEndian, const TTIFFVars &V, TPxBitmap *Bitmap,
                TIOParamsVals *Params, std::unique_ptr<TPxMask> *AlphaMask, bool IgnoreAlpha,
                bool ThumbnailMode, TIOProgressState &Progress, QString &Why) {
  TTIFFLayout L;
  if (!PlanTIFFLayout(V, Stream->Size() - Base, L, &Why))
    return false;
  TTIFFLZWDecompressorProc LZW = nullptr;
  if (V.Compression == 5) {
    LZW = Params && Params->TIFF_LZWDECODER ? Params->TIFF_LZWDECODER : TIFFLZWDecompressor;
    if (!LZW) {
      Why = QStringLiteral("no LZW decoder is installed");
      return false;
    }
  }
  const bool Native = Params && Params->NativePixelFormat;
  const TPxPixelFormatId Format = TIFFPixelFormat(V, Native);
  // The JPEG branch below returns before a mask is made, so compression 7 rules one out here.
  const bool WithMask = HasAlphaSample(V) && !IgnoreAlpha && AlphaMask && V.Compression != 7;
  TTIFFRowConverter Converter;
  if (V.Compression != 7 && !Converter.Setup(V, L, Format, WithMask, LittleEndian, Params)) {
    Why = QStringLiteral("photometric interpretation %1 with %2 samples of %3 bits is not supported")
              .arg(V.Photometric)
              .arg(V.SamplesPerPixel)
              .arg(V.BitsPerSample);
    return false;
  }

  Bitmap->Allocate(L.Width, L.Height, Format);
  if (ThumbnailMode)
    Bitmap->Fill(0);
  if (Format == px8Palette)
    for (size_t I = 0; I < V.ColorMap.size() && I < 256; ++I)
      Bitmap->SetPaletteColor(int(I), V.ColorMap[I]);
  if (V.Compression == 7) {
    DecodeTIFFJpegBlocks(Stream, Base, V, L, Bitmap, Progress);
    return true;
  }
  TPxMask *Mask = nullptr;
  // The mask starts opaque, so rows that no block fills stay visible.
  if (WithMask) {
    if (!*AlphaMask)
      *AlphaMask = std::make_unique<TPxMask>();
    (*AlphaMask)->Allocate(L.Width, L.Height, 8);
    (*AlphaMask)->Fill(255);
    Mask = AlphaMask->get();
  }
  DecodeTIFFBlocks(Stream, Base, V, L, Converter, Bitmap, Mask, LZW, Progress);
  // A full mask is dropped, leaving the caller a null AlphaMask when there is no transparency to
  // apply.
  if (Mask) {
    Mask->CheckFull();
    if (Mask->Full())
      AlphaMask->reset();
    else
      Mask->UpdateBounds();
  }
  return true;
}

} // namespace

void ReadTIFFStream(TPxBitmap *Bitmap, TStream *Stream, int &ImageCount, TIOParamsVals *Params,
                    TIOProgressState &Progress, bool ParamsOnly, std::unique_ptr<TPxMask> *AlphaMask,
                    bool RelativeOffsets, bool IgnoreAlpha, bool ThumbnailMode) {
  ImageCount = 0;
  // With RelativeOffsets the TIFF begins at the stream's current position and its offsets count
  // from there.
  const int64_t Base = RelativeOffsets ? Stream->Position() : 0;
  TIFFIfdContext Page;
  const int Wanted = Params ? Params->TIFF_IMAGEINDEX : 0;
  const TTIFFChain Chain = WalkTIFFChain(Stream, Base, Wanted, &Page);
  if (!Chain.HeaderOk) {
    Progress.Fail(Chain.BigTIFF   ? QStringLiteral("BigTIFF files are not supported")
                  : Chain.Magic ? QStringLiteral("the file has no image directory")
                                : QStringLiteral("not a TIFF file"));
    return;
  }
  // The count goes out before the page is looked for, so a caller asking for a missing page still
  // learns how many there are.
  ImageCount = Chain.Count;
  if (Params)
    Params->SetImageCount(Chain.Count);
  TTIFFVars V;
  if (!Chain.Found) {
    Progress.Fail(QStringLiteral("page %1 is missing (the file has %2)").arg(Wanted + 1).arg(Chain.Count));
    return;
  }
  if (!ReadTIFFVars(Page, V)) {
    Progress.Fail(QStringLiteral("the samples of a pixel differ in size"));
    return;
  }
  if (Params)
    FillTIFFParams(Page, V, *Params);
  if (ParamsOnly || !Bitmap)
    return;

  // 400 by 400 still passes, 401 on either side fails; the check precedes FreeImage, so a refused
  // thumbnail leaves the bitmap untouched.
  if (ThumbnailMode && (V.ImageWidth > ThumbnailLimit || V.ImageLength > ThumbnailLimit)) {
    Progress.Fail(QStringLiteral("the thumbnail is larger than %1 pixels").arg(ThumbnailLimit));
    return;
  }
  if (ThumbnailMode)
    Bitmap->FreeImage(true);
  // JPEGInterchangeFormat alone marks no old-style JPEG page: cameras point it at a thumbnail.
  QString Why;
  if (V.Compression == 6 && V.JPEGProc <= 1) {
    ReadTIFFOldJpeg(Stream, Base, V, Bitmap, Progress);
  } else if (!DecodePage(Stream, Base, Page.LittleEndian, V, Bitmap, Params, AlphaMask, IgnoreAlpha,
                         ThumbnailMode, Progress, Why)) {
    Progress.Fail(Why);
    return;
  }
  // The mask is turned with the bitmap, or its pixels would no longer lie over theirs.
  if (Params && Params->TIFF_AUTOORIENT) {
    ApplyExifOrientation(Bitmap, V.Orientation);
    if (AlphaMask && *AlphaMask)
      OrientMask(**AlphaMask, V.Orientation);
  }
  if (Params && Params->InputICCProfile() && Params->InputICCProfile()->Applied())
    Params->InputICCProfile()->FreeTransform();
}
