#include "WallpaperCompose.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "imagecore/PxBitmap.h"
#include "imagecore/Resample.h"

namespace wallpaper {

TColor ComposerStartColor(TColor Desktop) {
  return ColorToRGB(Desktop) == 0 ? RGB(0, 78, 152) : Desktop;
}

TResample AddedResample(QSize I) {
  if (int64_t(I.width()) * 3 < int64_t(I.height()) * 4)
    return {false, -1, 300};
  return {false, 400, -1};
}

QPoint AddedPosition(QSize Canvas, QSize Picture, int Count) {
  return {(Canvas.width() - Picture.width()) / 2 + 30 * Count, (Canvas.height() - Picture.height()) / 2 + 30 * Count};
}

double CanvasFitZoom(QSize Picture, QSize View) {
  if (Picture.isEmpty() || (Picture.width() <= View.width() && Picture.height() <= View.height()))
    return 100;
  const double Z = std::min(double(View.height() - 4) / Picture.height(), double(View.width() - 4) / Picture.width()) * 100;
  return std::clamp(Z, 0.01, 5000.0);
}

QStringList MaskFileList(const QString &Folder, const QStringList &UpperExtensions) {
  QStringList Files;
  if (Folder.isEmpty())
    return Files;
  const QFileInfoList Entries = QDir(Folder).entryInfoList(QDir::Files | QDir::Readable, QDir::NoSort);
  for (const QFileInfo &F : Entries)
    if (!F.suffix().isEmpty() && UpperExtensions.contains(u'.' + F.suffix().toUpper()))
      Files << F.absoluteFilePath();
  std::sort(Files.begin(), Files.end(), [](const QString &A, const QString &B) {
    return QFileInfo(A).fileName().compare(QFileInfo(B).fileName(), Qt::CaseInsensitive) < 0;
  });
  return Files;
}

bool ApplyMaskPixels(TPxBitmap *Image, TPxBitmap *Mask, TColor Background, bool HighQuality) {
  if (!Image || !Mask || Image->IsEmpty() || Mask->IsEmpty())
    return false;
  const int W = Image->GetWidth(), H = Image->GetHeight();
  TPxBitmap Source;
  Source.Assign(Mask);
  Source.RemoveAlphaChannel();
  if (Source.GetPixelFormat() != pxRGB24)
    Source.ConvertTo(pxRGB24);
  TPxBitmap Sized(W, H, pxRGB24);
  if (Source.GetWidth() == W && Source.GetHeight() == H)
    Sized.Assign(&Source);
  else
    ResampleBitmap(&Source, &Sized, HighQuality ? rfLanczos3 : rfFastLinear);
  if (Image->HasAlphaChannel())
    Image->RemoveAlphaChannel();
  if (Image->GetPixelFormat() != pxRGB24)
    Image->ConvertTo(pxRGB24);
  const int32_t C = ColorToRGB(Background);
  const int BR = GetRValue(C), BG = GetGValue(C), BB = GetBValue(C);
  for (int Y = 0; Y < H; ++Y) {
    TPxPixelBGR24 *P = Image->GetPixelRGB24Address(0, Y);
    const TPxPixelBGR24 *M = Sized.GetPixelRGB24Address(0, Y);
    for (int X = 0; X < W; ++X, ++P, ++M) {
      // The inverted mask's red value is the background's share.
      const int A = 255 - M->r;
      P->r = uint8_t((P->r * (255 - A) + BR * A + 127) / 255);
      P->g = uint8_t((P->g * (255 - A) + BG * A + 127) / 255);
      P->b = uint8_t((P->b * (255 - A) + BB * A + 127) / 255);
    }
  }
  return true;
}

} // namespace wallpaper
