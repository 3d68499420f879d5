/*
 * Copies pixels between TPxBitmap and QImage row by row, and words the reasons for failed saves
 * and loads. Both copies go through 24-bit colour stored blue, green, red, with alpha in a
 * separate bitmap of one byte per pixel. The save messages share one helper that takes the first
 * reason it finds.
 */
#include "tools/common/PxImageBridge.h"

#include <cstring>

#include <QColor>
#include <QFileInfo>

#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSaveStream.h"

QImage PxToQImage(TPxBitmap &Bitmap) {
  if (Bitmap.IsEmpty())
    return {};
  // Converts the caller's own bitmap in place, so it stays pxRGB24 afterwards.
  if (Bitmap.GetPixelFormat() != pxRGB24)
    Bitmap.SetPixelFormat(pxRGB24);
  const int W = Bitmap.GetWidth(), H = Bitmap.GetHeight();
  QImage Out(W, H, QImage::Format_ARGB32);
  TPxBitmap *Alpha = Bitmap.HasAlphaChannel() ? Bitmap.GetAlphaChannel() : nullptr;
  for (int Y = 0; Y < H; ++Y) {
    const uint8_t *Src = Bitmap.GetScanline(Y);
    const uint8_t *A = Alpha ? Alpha->GetScanline(Y) : nullptr;
    auto *Dst = reinterpret_cast<QRgb *>(Out.scanLine(Y));
    for (int X = 0; X < W; ++X)
      Dst[X] = qRgba(Src[3 * X + 2], Src[3 * X + 1], Src[3 * X], A ? A[X] : 255);
  }
  return Out;
}

void QImageToPx(const QImage &Image, TPxBitmap &Bitmap, bool WithAlpha) {
  // Converting first lets the loop read each pixel as one QRgb, whatever Image's format.
  const QImage Src = Image.convertToFormat(QImage::Format_ARGB32);
  const int W = Src.width(), H = Src.height();
  Bitmap.Allocate(W, H, pxRGB24);
  TPxBitmap *Alpha = WithAlpha ? Bitmap.GetAlphaChannel() : nullptr;
  for (int Y = 0; Y < H; ++Y) {
    const auto *S = reinterpret_cast<const QRgb *>(Src.constScanLine(Y));
    uint8_t *D = Bitmap.GetScanline(Y);
    for (int X = 0; X < W; ++X) {
      D[3 * X] = uint8_t(qBlue(S[X]));
      D[3 * X + 1] = uint8_t(qGreen(S[X]));
      D[3 * X + 2] = uint8_t(qRed(S[X]));
    }
    if (Alpha) {
      uint8_t *A = Alpha->GetScanline(Y);
      for (int X = 0; X < W; ++X)
        A[X] = uint8_t(qAlpha(S[X]));
    }
  }
  if (Alpha)
    Alpha->SetFull(false);
}

// Red sits in the low byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor ColorOfTColor(int Color) {
  return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

namespace {
// A null IO goes straight on to the save stream's reason.
QString SaveFailReasonOf(const TImgIO *IO, const QString &Otherwise) {
  if (IO && !IO->LastError().isEmpty())
    return IO->LastError();
  if (const QString Save = TPxSaveStream::LastError(); !Save.isEmpty())
    return Save;
  return Otherwise.isEmpty() ? QStringLiteral("the file could not be written") : Otherwise;
}
} // namespace

QString SaveFailReason(const TImgIO &IO, const QString &Otherwise) {
  return SaveFailReasonOf(&IO, Otherwise);
}

QString SaveFailText(const QString &Head, const TImgIO *IO, const QString &Otherwise) {
  return Head + u'\n' + SaveFailReasonOf(IO, Otherwise);
}

QString LoadFailReason(const TImgIO *IO, const QString &File) {
  const QFileInfo Info(File);
  // The file itself is checked before IO's message, so a missing or empty file gets the plain
  // reason even when IO has one of its own.
  if (!Info.isFile())
    return QStringLiteral("the file no longer exists");
  if (Info.size() == 0)
    return QStringLiteral("the file is empty");
  if (IO && !IO->LastError().isEmpty())
    return IO->LastError();
  return QStringLiteral("the file cannot be read as a picture");
}
