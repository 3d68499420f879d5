#pragma once
// Helpers of the RAW tests: JPEG bytes from our writer, the LibRaw command-line oracles and their
// PPM output.

#include <functional>

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

namespace rawtest {

// The RAW plug-in built beside the test executables.
inline QString RawPluginPath() {
  return QCoreApplication::applicationDirPath() + "/../bin/zuvodede01.so";
}

// A W x H JPEG of a colour ramp from our writer, with EXIF when Exif is given.
inline QByteArray JpegBytes(int W, int H, const std::function<void(TIOParamsVals &)> &Exif = {}, int Quality = 90) {
  TPxBitmap B;
  B.Allocate(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      uint8_t *P = B.GetScanline(Y) + 3 * X;
      P[0] = uint8_t(X * 4), P[1] = uint8_t(Y * 4), P[2] = 200;
    }
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.IOParams()->JPEG_QUALITY = Quality;
  if (Exif) {
    IO.IOParams()->EXIF_HASEXIF = true;
    Exif(*IO.IOParams());
  }
  TMemoryStream S;
  IO.SaveToStreamJpeg(&S);
  IO.SetAttachedPxBitmap(nullptr);
  return QByteArray(static_cast<const char *>(S.Memory()), int(S.Size()));
}

// Runs a tool; its standard output, or a null array when it is missing or fails.
inline QByteArray Run(const QString &Tool, const QStringList &Args) {
  const QString Exe = QStandardPaths::findExecutable(Tool);
  if (Exe.isEmpty())
    return QByteArray();
  QProcess P;
  P.start(Exe, Args);
  if (!P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0)
    return QByteArray();
  QByteArray Out = P.readAllStandardOutput();
  if (Out.isNull())
    Out = QByteArray("");
  return Out;
}

// An 8-bit binary PPM: its size and RGB bytes; false when it is not one.
inline bool ParsePpm(const QByteArray &Data, int &W, int &H, QByteArray &Rgb) {
  if (!Data.startsWith("P6"))
    return false;
  int Pos = 2, Fields[3] = {0, 0, 0};
  for (int &F : Fields) {
    while (Pos < Data.size() && QChar(Data[Pos]).isSpace())
      ++Pos;
    int V = 0;
    while (Pos < Data.size() && Data[Pos] >= '0' && Data[Pos] <= '9')
      V = V * 10 + (Data[Pos++] - '0');
    F = V;
  }
  ++Pos;
  W = Fields[0], H = Fields[1];
  if (Fields[2] != 255 || Data.size() - Pos < qsizetype(W) * H * 3)
    return false;
  Rgb = Data.mid(Pos, qsizetype(W) * H * 3);
  return true;
}

// The bitmap's pxRGB24 pixels as RGB bytes.
inline QByteArray RgbOf(TPxBitmap &B) {
  QByteArray Out;
  if (B.GetPixelFormat() != pxRGB24)
    return Out;
  Out.reserve(B.GetWidth() * B.GetHeight() * 3);
  for (int Y = 0; Y < B.GetHeight(); ++Y) {
    const uint8_t *P = B.GetScanline(Y);
    for (int X = 0; X < B.GetWidth(); ++X, P += 3) {
      Out.append(char(P[2]));
      Out.append(char(P[1]));
      Out.append(char(P[0]));
    }
  }
  return Out;
}

} // namespace rawtest
