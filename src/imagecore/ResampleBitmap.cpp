// Resampling of a whole image in any pixel format, its alpha channel along.
#include "imagecore/Resample.h"

#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxPixelRead_p.h"
#include "imagecore/PxRows_p.h"
#include "imagecore/Resample_p.h"

namespace {

// A pxRGB24 copy of Source's pixels (no alpha).
std::unique_ptr<TPxBitmap> ColourCopy(TPxBitmap *Source) {
  const int W = Source->GetWidth(), H = Source->GetHeight();
  auto C = NewBitmapLike(Source, W, H, pxRGB24);
  std::vector<TPxPixelBGR24> Row(static_cast<size_t>(W));
  TPxAccessScope SS(Source, pxaRead), SC(C.get(), pxaWrite);
  for (int Y = 0; Y < H; ++Y) {
    // Each row is converted into a buffer before C's row is fetched, so the two bitmaps never need
    // a mapped row at the same moment.
    PxRowToBGR(Source->GetPixelFormat(), Source->GetScanline(Y), W, Source->Palette(), Row.data());
    std::memcpy(C->GetScanline(Y), Row.data(), static_cast<size_t>(W) * 3);
  }
  return C;
}

} // namespace

void FillTransparentPixels(TPxBitmap *Bitmap) {
  if (!Bitmap || Bitmap->GetPixelFormat() != pxRGB24 || !Bitmap->HasAlphaChannel())
    return;
  TPxBitmap *A = Bitmap->GetAlphaChannel();
  // The alpha channel may differ in size from the colours; only the area both cover is visited.
  const int W = std::min(Bitmap->GetWidth(), A->GetWidth()),
            H = std::min(Bitmap->GetHeight(), A->GetHeight());
  std::vector<uint8_t> Alpha(static_cast<size_t>(W));
  TPxAccessScope SA(A, pxaRead), SB(Bitmap, pxaReadWrite);
  for (int Y = 0; Y < H; ++Y) {
    // The alpha row is copied first because fetching the colour row may map another row when the
    // bitmaps are file-stored.
    std::memcpy(Alpha.data(), A->GetScanline(Y), Alpha.size());
    uint8_t *P = Bitmap->GetScanline(Y);
    for (int X = 0; X < W; ++X)
      if (Alpha[X] == 0)
        P[3 * X] = P[3 * X + 1] = P[3 * X + 2] = 128;
  }
}

void ResampleBitmap(TPxBitmap *Source, TPxBitmap *Target, TResampleFilter Filter, QObject *Sender,
                    const TPxProgressEvent &OnProgress) {
  // These checks come before anything is changed; with Source equal to Target, Prepare could
  // reallocate the pixels about to be read.
  if (!Source || !Target || Source == Target || Source->IsEmpty() || Target->IsEmpty())
    return;
  // Done before any filtering, since a kernel mixes neighbours and would draw the hidden colour of
  // transparent pixels into the visible edge. It runs for rfNone too.
  FillTransparentPixels(Source);
  const TPxPixelFormatId F = Source->GetPixelFormat();
  const int TW = Target->GetWidth(), TH = Target->GetHeight();
  // TW and TH were read beforehand, so a change of format keeps the size the caller chose.
  auto Prepare = [&](TPxPixelFormatId Format) {
    if (Target->GetPixelFormat() != Format)
      Target->Allocate(TW, TH, Format);
  };
  if (Filter == rfNone) {
    Prepare(F);
    StretchNearest(Source, Target, Sender, OnProgress);
  } else if (F == px1Bit) {
    Prepare(IsProjectionFilter(Filter) ? px1Bit : pxRGB24);
    Resample1Bit(Source, Target, Filter);
  } else if (F == pxRGB24) {
    Prepare(pxRGB24);
    ResampleRGB24(Source, Target, Filter, Sender, OnProgress);
  } else if (F == px8Gray) {
    Prepare(px8Gray);
    ResampleGray8(Source, Target, Filter);
  } else {
    // The filters take no other colour format, so the work runs between two pxRGB24 temporaries
    // and Target is replaced only at the end.
    auto Colour = ColourCopy(Source);
    auto Out = NewBitmapLike(Target, TW, TH, pxRGB24);
    ResampleRGB24(Colour.get(), Out.get(), Filter, Sender, OnProgress);
    if (F != px8Palette)
      Out->ConvertTo(F);
    TakeImage(Target, Out.get());
  }
  // Alpha comes after every step that may reallocate or replace Target, so the channel fetched
  // belongs to the final image. Its pass reports no progress.
  if (Source->HasAlphaChannel()) {
    TPxBitmap *SA = Source->GetAlphaChannel();
    TPxBitmap *TA = Target->GetAlphaChannel();
    if (Filter == rfNone)
      StretchNearest(SA, TA);
    else
      ResampleGray8(SA, TA, Filter);
    TA->SetFull(SA->Full());
  }
}

// Part and AlphaPart always describe the same area, either both in Source or both in Copy, which
// keeps colour and alpha aligned. Unlike ResampleBitmap, this leaves Source's transparent pixels
// as they are, so their colours take part in the filtering.
void ResampleRect(TPxBitmap *Source, int XSrc, int YSrc, int DXSrc, int DYSrc, TPxBitmap *Sized, int DXDst,
                  int DYDst, TResampleFilter Filter, bool WithAlpha) {
  const TPxPixelFormatId F = Source->GetPixelFormat();
  TPxBitmap *Alpha = WithAlpha ? Source->GetAlphaChannel() : nullptr;
  TSourcePart Part{Source, XSrc, YSrc, DXSrc, DYSrc};
  TSourcePart AlphaPart{Alpha, XSrc, YSrc, DXSrc, DYSrc};
  // The rectangle is read in place when it lies inside the image and is resampled; otherwise
  // from a copy (pixels outside the image 0, alpha 255), which a resample of its own size takes
  // whole.
  const bool Inside = XSrc >= 0 && YSrc >= 0 && DXSrc > 0 && DYSrc > 0 &&
                      int64_t(XSrc) + DXSrc <= Source->GetWidth() &&
                      int64_t(YSrc) + DYSrc <= Source->GetHeight();
  // Declared at function level because Part and AlphaPart may point into it until the last
  // resample.
  TPxBitmap Copy;
  // With a Source 100 wide, XSrc 90 and DXSrc 20 reach 110, so the copy is used; XSrc 80 ends
  // exactly at 100 and is read in place unless the size stays the same.
  if (!Inside || (DXSrc == DXDst && DYSrc == DYDst)) {
    Copy.Allocate(DXSrc, DYSrc, F);
    Source->CopyRectTo(&Copy, XSrc, YSrc, 0, 0, DXSrc, DYSrc);
    Part = WholeImage(&Copy);
    if (Alpha) {
      Alpha->CopyRectTo(Copy.GetAlphaChannel(), XSrc, YSrc, 0, 0, DXSrc, DYSrc);
      Copy.GetAlphaChannel()->SetFull(Alpha->Full());
      AlphaPart = WholeImage(Copy.GetAlphaChannel());
    }
  }
  if (F == px1Bit) {
    Sized->Allocate(DXDst, DYDst, IsProjectionFilter(Filter) ? px1Bit : pxRGB24);
    Resample1BitPart(Part, Sized, Filter);
  } else {
    Sized->Allocate(DXDst, DYDst, pxRGB24);
    ResampleRGB24Part(Part, Sized, Filter, nullptr, {});
  }
  // Follows the Allocate calls above, so the channel is filled for Sized in its final size and
  // format.
  if (Alpha) {
    ResampleGray8Part(AlphaPart, Sized->GetAlphaChannel(), Filter);
    Sized->GetAlphaChannel()->SetFull(Alpha->Full());
  }
}
