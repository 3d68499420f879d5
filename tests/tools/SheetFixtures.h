#pragma once
// Tiny images made in the tests of the contact sheet and the multi-page builder.

#include <QColor>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"

namespace sheettest {

// The standard output of Program run with Args (at most a minute).
inline QString RunTool(const QString &Program, const QStringList &Args) {
  QProcess P;
  P.start(Program, Args);
  P.waitForFinished(60000);
  return QString::fromUtf8(P.readAllStandardOutput());
}

// A W x H image of one colour saved as File (the type by the extension).
inline bool MakeSolid(const QString &File, int W, int H, QRgb Colour) {
  TPxBitmap B(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      TPxPixelBGR24 *P = B.GetPixelRGB24Address(X, Y);
      P->r = uint8_t(qRed(Colour));
      P->g = uint8_t(qGreen(Colour));
      P->b = uint8_t(qBlue(Colour));
    }
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.IOParams()->JPEG_QUALITY = 95;
  IO.SaveToFile(File);
  return !IO.AbortFlag();
}

// A 40 x 30 TIFF of three pages: red, green, blue.
inline bool MakeThreePageTiff(const QString &File) {
  const QRgb Colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
  TPxBitmap B(40, 30, pxRGB24);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  for (int Page = 0; Page < 3; ++Page) {
    B.Fill(double(uint32_t(qBlue(Colours[Page]) << 16 | qGreen(Colours[Page]) << 8 | qRed(Colours[Page]))));
    IO.IOParams()->TIFF_IMAGEINDEX = Page;
    if (Page == 0)
      IO.SaveToFileTIFF(File);
    else if (IO.InsertToFileTIFF(File) != Page + 1)
      return false;
  }
  return !IO.AbortFlag();
}

// Colours equal within Tolerance per channel.
inline bool Near(QRgb A, QRgb B, int Tolerance) {
  return std::abs(qRed(A) - qRed(B)) <= Tolerance && std::abs(qGreen(A) - qGreen(B)) <= Tolerance &&
         std::abs(qBlue(A) - qBlue(B)) <= Tolerance;
}

} // namespace sheettest
