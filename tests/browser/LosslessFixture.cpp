/*
 * Builds JPEG inputs with predictable pixels and metadata, then reads results back so tests can
 * compare them. Images are written and decoded through TImgIO, which works on a bitmap attached to
 * it for the call. Decoded bitmaps are brought to pxRGB24 because the comparison and crop helpers
 * address pixels in that layout.
 */
#include "LosslessFixture.h"

#include <algorithm>
#include <cstdlib>

#include <QFile>

#include "formats/exif/ImgData.h"
#include "app/JpegFileRoutines.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"

namespace losslesstest {

void MakeBlockJpeg(const QString &FileName, const TJpegShape &Shape) {
  TPxBitmap B(Shape.Width, Shape.Height, pxRGB24);
  for (int Y = 0; Y < Shape.Height; ++Y)
    for (int X = 0; X < Shape.Width; ++X) {
      // The pixel at (16, 32) is in block I = 1, J = 2 and gets 85, 160, 65; the pattern repeats
      // after 12 blocks across or 3 down.
      const int I = X / 16, J = Y / 16;
      *B.GetPixelRGB24Address(X, Y) = PxBGR(uint8_t(30 + 55 * (I % 4)), uint8_t(20 + 70 * (J % 3)),
                                           uint8_t(240 - 35 * ((I + 2 * J) % 6)));
    }
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  TIOParamsVals &P = *IO.IOParams();
  P.JPEG_QUALITY = 100;
  P.JPEG_CROMASUBSAMPLING = 0;
  // DateTaken is written only along with an orientation above 0.
  if (Shape.Orientation > 0) {
    P.EXIF_HASEXIF = true;
    P.SetEXIFOrientation(Shape.Orientation);
    P.EXIF_DATETIMEORIGINAL = Shape.DateTaken;
  }
  if (!Shape.Comment.isEmpty()) {
    const QByteArray C = Shape.Comment.toLatin1();
    P.JPEG_MARKERS.AddMarker(0xFE, C.constData(), int(C.size()));
  }
  IO.SaveToFileJpeg(FileName);
  IO.SetAttachedPxBitmap(nullptr);
}

std::unique_ptr<TPxBitmap> DecodeStored(const QString &FileName, bool Oriented) {
  auto B = std::make_unique<TPxBitmap>();
  TImgIO IO;
  IO.SetAttachedPxBitmap(B.get());
  IO.IOParams()->JPEG_ENABLEADJUSTORIENTATION = Oriented;
  IO.LoadFromFileFormat(FileName, ioJPEG);
  IO.SetAttachedPxBitmap(nullptr);
  // An empty bitmap skips the conversion and is returned as it is, so callers get an object, not
  // null.
  if (!B->IsEmpty() && B->GetPixelFormat() != pxRGB24)
    B->ConvertTo(pxRGB24);
  return B;
}

int ExifOrientationOf(const QString &FileName) {
  TimgData D;
  if (!ReadFileMetadata(D, FileName) || !D.HasExif())
    return 0;
  return D.ExifObj()->GetTagInteger(QStringLiteral("Orientation"));
}

// Both bitmaps must be pxRGB24. A result of 255 can also come from equal sizes with one fully
// opposite channel.
int MaxDifference(TPxBitmap &A, TPxBitmap &B) {
  if (A.GetWidth() != B.GetWidth() || A.GetHeight() != B.GetHeight())
    return 255;
  int Max = 0;
  for (int Y = 0; Y < A.GetHeight(); ++Y)
    for (int X = 0; X < A.GetWidth(); ++X) {
      const TPxPixelBGR24 P = *A.GetPixelRGB24Address(X, Y), Q = *B.GetPixelRGB24Address(X, Y);
      Max = std::max({Max, std::abs(P.r - Q.r), std::abs(P.g - Q.g), std::abs(P.b - Q.b)});
    }
  return Max;
}

// Corners must lie inside B; Left 16 and Right 31 give a width of 16.
std::unique_ptr<TPxBitmap> CropOf(TPxBitmap &B, int Left, int Top, int Right, int Bottom) {
  auto C = std::make_unique<TPxBitmap>(Right - Left + 1, Bottom - Top + 1, pxRGB24);
  for (int Y = Top; Y <= Bottom; ++Y)
    for (int X = Left; X <= Right; ++X)
      *C->GetPixelRGB24Address(X - Left, Y - Top) = *B.GetPixelRGB24Address(X, Y);
  return C;
}

QString MakeScript(const QString &Folder, const QString &Name, const QString &Body) {
  const QString Path = Folder + "/" + Name;
  QFile F(Path);
  F.open(QIODevice::WriteOnly);
  F.write(("#!/bin/sh\n" + Body + "\n").toUtf8());
  F.close();
  F.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return Path;
}

TFileStamp SetKnownStamp(const QString &FileName) {
  TFileStamp S;
  S.Sec = 1600000000;
  S.NSec = 123456789;
  S.Valid = true;
  WriteFileStamp(FileName, S);
  // Read back rather than returning S, so callers compare with what the file system actually kept.
  return ReadFileStamp(FileName);
}

} // namespace losslesstest
