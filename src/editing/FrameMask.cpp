/*
 * Finds, loads and applies mask pictures. ApplyFrameMask is the one-call form of LoadFrameMask
 * followed by CompositeFrameMask; a caller that holds a mask already can composite it directly.
 * The image is changed in place, while the mask is worked on as a copy.
 */
#include "editing/FrameMask.h"

#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxColorRoutines.h"
#include "platform/base/AppPaths.h"

QString FrameMaskFolder() {
  return DataFolder() + QStringLiteral("Mask/");
}

// Loads into a local bitmap and assigns it at the end, so a failure at any step leaves the
// caller's Mask alone. Exceptions become false.
bool LoadFrameMask(const QString &FileName, TPxBitmap &Mask) {
  try {
    TPxBitmap Loaded;
    TImgIO IO;
    IO.SetAttachedPxBitmap(&Loaded);
    IO.LoadFromFileAuto(FileName);
    IO.SetAttachedPxBitmap(nullptr);
    if (IO.AbortFlag() || Loaded.IsEmpty())
      return false;
    Loaded.RemoveAlphaChannel();
    if (Loaded.GetPixelFormat() != pxRGB24)
      Loaded.ConvertTo(pxRGB24);
    Mask.Assign(&Loaded);
    return true;
  } catch (...) {
    return false;
  }
}

void CompositeFrameMask(TPxBitmap &Image, TPxBitmap &Mask, TColor Color, bool Final) {
  if (Image.IsEmpty() || Mask.IsEmpty())
    return;
  const int W = Image.GetWidth(), H = Image.GetHeight();
  TPxBitmap Layer;
  Layer.Assign(&Mask);
  Layer.RemoveAlphaChannel();
  if (Layer.GetPixelFormat() != pxRGB24)
    Layer.ConvertTo(pxRGB24);
  {
    TImgProc Proc;
    Proc.SetAutoUndo(false);
    Proc.SetAttachedBitmap(&Layer);
    Proc.Negative();
    if (Layer.GetWidth() != W || Layer.GetHeight() != H)
      Proc.Resample(W, H, Final ? rfLanczos3 : rfFastLinear);
    Proc.SetAttachedBitmap(nullptr);
  }
  // The loop below reads Layer at Image's coordinates, so a size that still differs must not get
  // through.
  if (Layer.GetWidth() != W || Layer.GetHeight() != H)
    return;
  if (Image.GetPixelFormat() != pxRGB24)
    Image.ConvertTo(pxRGB24);
  const TPxPixelBGR24 C = ColorToRGBPixel(Color);
  const bool Alpha = Image.HasAlphaChannel();
  for (int Y = 0; Y < H; ++Y) {
    TPxPixelBGR24 *Px = Image.GetPixelRGB24Address(0, Y);
    const TPxPixelBGR24 *M = Layer.GetPixelRGB24Address(0, Y);
    for (int X = 0; X < W; ++X) {
      // The colour layer's alpha is the negated mask's red.
      const int A = M[X].r, K = 255 - A;
      // Adding 127 rounds to nearest. Mask red 64 gives A = 191 and K = 64, so colour 255 over a
      // pixel of 100 becomes 216.
      Px[X].r = uint8_t((C.r * A + Px[X].r * K + 127) / 255);
      Px[X].g = uint8_t((C.g * A + Px[X].g * K + 127) / 255);
      Px[X].b = uint8_t((C.b * A + Px[X].b * K + 127) / 255);
      if (Alpha)
        Image.SetAlpha(X, Y, uint8_t(A + (Image.GetAlpha(X, Y) * K + 127) / 255));
    }
  }
}

bool ApplyFrameMask(TPxBitmap &Image, const QString &MaskFile, TColor Color, bool Final) {
  TPxBitmap Mask;
  if (!LoadFrameMask(MaskFile, Mask))
    return false;
  CompositeFrameMask(Image, Mask, Color, Final);
  return true;
}
